// What a touch on an object of the shown screen, or a value entered into
// one, does on the panel: the screen it changes to and the registers and
// flags it writes. Decided from the object's record and the values last
// read; the Panel carries it out.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "dump/image.h"
#include "dump/model.h"
#include "preview/values.h"

namespace sim {

// One write the panel makes: function 6 (a register) or 5 (a flag).
struct WriteRequest {
  int controller = 0;
  bool flag = false;
  std::uint16_t address = 0;
  std::uint16_t value = 0;
};

// A register's number and its 16 bits, by its controller's data format
// (two's complement, or sign and magnitude with SL_DFORMAT=zm): every value
// the simulator shows, steps or writes goes through these two. A number
// from the format's least up to 32767 is written in that format; 32768 to
// 65535 are bits as they are (a list's value, stored unsigned). False when
// no bits hold the number (-32768 in sign and magnitude, or past 16 bits).
int RegisterNumber(const dump::Dump& d, int controller, std::uint16_t bits);
bool RegisterBits(const dump::Dump& d, int controller, long number, std::uint16_t& bits);

struct Decision {
  bool ok = false;      // false: the object takes no touch or no such value
  std::string message;  // what happened, or why nothing did
  int screen = -1;      // the screen to change to; -1: stays
  std::vector<WriteRequest> writes;
};

// A touch on object `object` of screen `screen`; `part` counts the icons a
// title bar has, from the left (so with only a right icon, 0 is that one),
// and is -1 for every other touch.
Decision DecideTouch(const dump::Image& img, const dump::Dump& d, int screen, int object, int part,
                     const preview::Values& values);
// `value` entered into object `object` of screen `screen`: an editable
// numeric field or list, or the password object.
Decision DecideEnter(const dump::Image& img, const dump::Dump& d, int screen, int object, int value,
                     const preview::Values& values);

}  // namespace sim
