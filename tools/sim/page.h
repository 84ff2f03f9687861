// The page vxc-sim serves at "/": the shown screen as the server draws it
// (/screen.png), redrawn whenever the state that /events streams changes;
// the objects that take a touch or a value outlined over it; the links'
// states, the simulated memory (with --simulate, editable), the writes and
// what the last touch did beside it. One document with its style and script
// inline: it fetches nothing but this server's own endpoints, and puts every
// text from the image or the panel into the page as text, never as HTML.
#pragma once

#include <string>

namespace sim {

const std::string& Page();

}  // namespace sim
