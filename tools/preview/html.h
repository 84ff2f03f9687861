// The page index.html that vxc-preview writes beside its pictures: every
// screen drawn, each object's area outlined over the picture; a click on an
// object shows its fields (those of `vxc-dump --json`) in a side panel, and
// an object that changes screens leads to its target screen. One file with
// its style and script inline: it opens from the disk with nothing fetched.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "dump/model.h"
#include "image/outfile.h"

namespace preview {

struct Values;

inline constexpr const char* PAGE_FILE = "index.html";

// The name of screen `index`'s picture: ekran<N>.png.
std::string PictureName(int index);

// The page showing `screens` (indices into d.screens, in that order) of the
// decoded image `d`, each with its picture PictureName(i) beside the page;
// an object that `values` (none: every value 0) hide is outlined dashed.
std::string Page(const dump::Dump& d, const std::vector<int>& screens, const Values* values = nullptr);

// Writes a page's `text` as the file `name` of `folder` in the way WritePng
// writes a picture: "" when written, else why not.
std::string WritePageText(const std::string& text, const OutFolder& folder, const std::string& name);

}  // namespace preview
