// The project as the checker sees it: the folder's files read once, the
// counts and controller areas as the compiler left them after its own run,
// and which files the project uses.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "base/infile.h"
#include "lists/wpisy.h"

#include "lint/findings.h"
#include "lint/values.h"
#include "resources/picture.h"

// The lines of a text file, kept in one buffer: a file of many short lines
// (a register list of a million names) costs its bytes and four more a line.
class Lines {
 public:
  std::size_t size() const { return start_.empty() ? 0 : start_.size() - 1; }
  bool empty() const { return size() == 0; }
  std::string_view view(std::size_t k) const {
    return std::string_view(text_).substr(start_[k], start_[k + 1] - start_[k] - 1);
  }
  std::string operator[](std::size_t k) const { return std::string(view(k)); }
  // All lines, each followed by a line feed.
  const std::string& text() const { return text_; }
  // Line k holds the byte at `offset` of text().
  std::size_t line_at(std::size_t offset) const;
  // `text` holds the lines, each ended by a line feed; `start` where each
  // begins, then the end of the last.
  void assign(std::string text, std::vector<std::uint32_t> start) {
    text_ = std::move(text);
    start_ = std::move(start);
  }

 private:
  std::string text_;
  std::vector<std::uint32_t> start_;  // start of each line, then the end
};

// A text file read the way the compiler reads it: lines of at most 1023
// characters, a longer one ending the reading. An input that is not a
// regular file is not read at all, and a regular one only up to
// LINT_MAX_BYTES and LINT_MAX_LINES, so that memory stays bounded.
inline constexpr std::size_t LINT_MAX_BYTES = std::size_t{48} << 20;
inline constexpr std::size_t LINT_MAX_LINES = std::size_t{1} << 22;
struct TextFile {
  bool exists = false;
  InBlad why = InBlad::NieMa;  // why it could not be opened
  int err = 0;                 // and the system's error then
  Lines lines;
  bool bom = false;       // a UTF-8 byte-order mark before line 1
  int too_long = 0;       // the line (from 1) the compiler stops at, or 0
  int cut = 0;            // the first line (from 1) the checker does not read, or 0
};

// What keeps a file from being read: "is missing", "cannot be opened: not a
// regular file (a folder, FIFO or device)", ... for "<the file> ...".
std::string LINT_Unread(const TextFile& f);
std::string LINT_Unread(InBlad why, int err);

// Where an object named a list file: the compiler reports what is wrong in
// the list at the object's line, the checker at the list's own lines.
struct ListRef {
  std::string file;  // the screen file
  int line;          // the object's list line
  std::string list;  // the list file
};

// What one run of the checker has read and learnt. The list and register
// checks keep state of their own, which their modules define.
struct LintListState;
struct LintRegisterState;
// The head of a picture file as opened once in a run: many objects show
// the same picture.
struct PictureHead {
  bool opened = false;
  InBlad why = InBlad::Brak;  // why it could not be opened
  int err = 0;
  std::size_t got = 0;        // header bytes read
  unsigned char bytes[BMP_NAGLOWEK] = {};
  std::uint64_t size = 0;     // of the file
};
struct LintState {
  std::map<std::string, TextFile> files;  // every file read, by name
  std::set<std::string> used;             // files the project uses
  // Block spans of a screen file: [header line, end line] of each block,
  // for placing the compiler's messages.
  std::map<std::string, std::vector<std::pair<int, int>>> blocks;
  std::vector<ListRef> list_refs;  // every list line, in reading order
  std::shared_ptr<LintListState> lists;
  std::shared_ptr<LintRegisterState> registers;
  std::map<std::string, PictureHead> pictures;  // by file name
};

// One run of the checker: its findings and its state. Every check takes the
// run; nothing of a run outlives it, so one process checks any number of
// projects one after the other.
class LintRun : public Findings {
 public:
  LintRun() : LintRun(std::make_shared<LintState>()) {}
  // A run with no findings of its own over the same state: for findings a
  // check looks at before it gives them.
  LintRun scratch() const { return LintRun(state_); }

 private:
  explicit LintRun(std::shared_ptr<LintState> s)
      : state_(std::move(s)),
        files(state_->files),
        used(state_->used),
        blocks(state_->blocks),
        list_refs(state_->list_refs),
        lists(state_->lists),
        registers(state_->registers),
        pictures(state_->pictures) {}
  std::shared_ptr<LintState> state_;

 public:
  std::map<std::string, TextFile>& files;
  std::set<std::string>& used;
  std::map<std::string, std::vector<std::pair<int, int>>>& blocks;
  std::vector<ListRef>& list_refs;
  std::shared_ptr<LintListState>& lists;
  std::shared_ptr<LintRegisterState>& registers;
  std::map<std::string, PictureHead>& pictures;
};

// Reads `name` from the current folder once in a run; later calls give the
// same.
const TextFile& LINT_Read(LintRun& run, const std::string& name);

// The register list rejestry.txt and its look-ups with the compiler's rules.
struct Lookup {
  bool found = false;         // the compiler finds an address
  long address = 0;
};
// Looks a register name up as the compiler does (the first line that holds
// the name anywhere) and reports at `file`:`line` every way the result may
// differ from what the user meant.
Lookup LINT_Register(LintRun& out, const std::string& file, int line, const std::string& label,
                     const std::string& name);
// Checks the lines of rejestry.txt itself.
void LINT_CheckRegisterList(LintRun& out);

// What an address line must name in its controller: the address parser
// takes a register or a flag; some lines then take only one of them.
enum class Need { Either, Register, Flag };
// An address in controller `controller` against the areas the compiler
// computed for it; `who` names what needs a register or a flag ("PROGRAM").
// Gives true when the address fits.
bool LINT_Area(LintRun& out, const std::string& file, int line, const std::string& label, int controller,
               long address, Need need = Need::Either, const std::string& who = "");
// An address text as the address parsers read it: digits only (none too)
// are a number, anything else a name from rejestry.txt; then LINT_Area when
// the controller is known (>= 0). Gives the address when one was found.
std::optional<long> LINT_Address(const Place& at, const std::string& text, int controller,
                                 Need need = Need::Either, const std::string& who = "");
// "the project's controllers are 0..N-1; 8 is the panel's own area".
std::string LINT_ControllersNote(bool panel = true);

// List files: the five list readers, whose entry lines lists/wpisy.h takes apart.
using ListKind = RodzajListy;
// One list line of an object: the list file `name`.txt named at file:line,
// read as a list of `kind` with at most `most` entries, its pictures at
// w x h (0 when not known). Gives the number of entries the compiler's
// table gets, or nothing when it stores no table.
std::optional<int> LINT_CheckList(LintRun& out, const std::string& file, int line, const std::string& label,
                                  const std::string& name, ListKind kind, int most, int w, int h);

// The parameter rows of the type table whose value the checker cannot
// check, as "TYPE KEY": empty when every row is understood.
std::vector<std::string> LINT_RowsWithoutCheck();

// Checks projekt.txt and the controller files.
void LINT_CheckProject(LintRun& out);
// Checks the screen files.
void LINT_CheckScreens(LintRun& out);
// Checks the picture `base`.bmp named at file:line by an object of w x h
// (0 when not known); `label` ("BMP:") begins the messages, or nothing.
void LINT_CheckPicture(LintRun& out, const std::string& file, int line, const std::string& label,
                       const std::string& base, int w, int h);
// Files of the folder that nothing uses.
void LINT_CheckUnused(LintRun& out);
// Text files the compiler read that the checks above did not (list files):
// their byte-order mark, long lines and character set.
void LINT_CheckOtherText(LintRun& out, const std::set<std::string>& opened);

// One positional line: `keys` are the keys of the file's or the block's
// lines in order and `index` is this line's. Reports a key that is not
// exactly the expected one and gives the value the compiler reads, or
// nothing when the compiler finds no key. `position(j)` names position j
// ("line 3 of projekt.txt", "parameter 3 of TXT").
std::optional<std::string> LINT_KeyLine(LintRun& out, const std::string& file, int line, const std::string& text,
                                        const std::vector<std::string>& keys, std::size_t index,
                                        const std::function<std::string(std::size_t)>& position);
// The common check of every text line the compiler reads: its character set.
void LINT_TextLine(LintRun& out, const std::string& file, int line, const std::string& text);
// The byte-order mark and an over-long line of a file.
void LINT_TextFile(LintRun& out, const std::string& file, const TextFile& f);
