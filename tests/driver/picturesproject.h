// A project of one screen that shows large pictures: BMP objects, each with
// its own picture file of one colour. Its image size follows from the
// pictures alone, so a test can aim at any size up to and past the flash.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "testutil.h"

namespace vxctest {

// Width and height of each picture, in object order.
using PictureSizes = std::vector<std::pair<int, int>>;

// Writes "<name>.bmp" of one colour, quickly: one row made once.
inline void write_solid_bmp(const std::string& name, int w, int h, std::uint32_t rgb) {
  const auto le = [](std::string& s, std::uint32_t v, int n) {
    for (int i = 0; i < n; ++i) s += static_cast<char>(v >> (8 * i) & 0xFF);
  };
  const int rowlen = (w * 3 + 3) / 4 * 4;
  std::string s = "BM";
  le(s, 54 + static_cast<std::uint32_t>(rowlen * h), 4);
  le(s, 0, 4);
  le(s, 54, 4);
  le(s, 40, 4);
  le(s, static_cast<std::uint32_t>(w), 4);
  le(s, static_cast<std::uint32_t>(h), 4);
  le(s, 1, 2);
  le(s, 24, 2);
  s += std::string(24, '\0');
  std::string row;
  for (int x = 0; x < w; ++x) le(row, rgb, 3);  // blue, green, red
  row.resize(static_cast<std::size_t>(rowlen), '\0');
  for (int y = 0; y < h; ++y) s += row;
  write_file(name + ".bmp", s);
}

// The project in the current folder: no controller, one screen with one
// BMP object per picture (controller 8, so no poll list).
inline void write_pictures_project(const PictureSizes& sizes) {
  write_file("projekt.txt",
             "ID=1\nNAZWA=Obrazy\nWERSJA=1.0\nPASS1=1\nPASS2=2\nPASS3=3\nKOLOR_TLO=0,0,0\n"
             "KOLOR_SYS=255,255,255\nEKRANY=1\nSTER=0\nCOM_DATA=8n1\nCOM_V=19200\n");
  std::string ekran;
  for (std::size_t i = 0; i < sizes.size(); ++i) {
    const std::string n = std::to_string(i);
    const auto [w, h] = sizes[i];
    ekran += "<Obraz" + n + ">\nTYP=BMP\nX=0\nY=0\nW=" + std::to_string(w) + "\nH=" + std::to_string(h) +
             "\nROWNAJ=do lewej\nBMP=p" + n + "\nSTER=8\n</>\n";
    write_solid_bmp("p" + n, w, h, 0x102030u * static_cast<std::uint32_t>(i + 1));
  }
  write_file("ekran0.txt", ekran);
}

}  // namespace vxctest
