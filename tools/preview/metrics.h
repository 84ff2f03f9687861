// What the panel shows that the image does not say: every measure the
// preview has to take for granted, in this one table. Each row is the
// preview's assumption about a choice the firmware makes.
#pragma once

#include "preview/canvas.h"

namespace preview {

struct Metrics {
  // The firmware decides; the preview assumes a frame is an outline one
  // pixel wide, drawn inside its W x H box from X, Y.
  int frame_line;
  // The firmware decides; the preview assumes a separator is two lines across
  // the whole screen: the first KOLOR= colour on row Y, the second on row Y + 1.
  int separator_rows;
  // The firmware decides; the preview assumes a picture's top left pixel is
  // at X, Y whatever its ROWNAJ= alignment.
  bool pictures_from_xy;
  // The firmware decides (each type draws itself); the preview, until it
  // draws a type, shows its X, Y, W x H box as a one-pixel outline in this
  // neutral grey, so that no object is silently missing.
  Rgb placeholder;
  // The firmware decides; the preview assumes an object whose display
  // condition (ENABLE=) is set is shown: no register values are known.
  bool conditions_met;
};

inline constexpr Metrics METRICS{
    .frame_line = 1,
    .separator_rows = 2,
    .pictures_from_xy = true,
    .placeholder = {128, 128, 128},
    .conditions_met = true,
};

}  // namespace preview
