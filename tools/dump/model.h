// What vxc-dump finds in an image: the project record, the controller and
// screen tables, every object record field by field, the poll lists and the
// blocks that tile the image.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "dump/image.h"

namespace dump {

using Json = nlohmann::ordered_json;

// How a field is shown.
enum class Kind {
  Number,     // decimal
  Text,       // quoted
  Colour,     // R,G,B
  Condition,  // ster,adr op value, or none
  Word,       // the word of a code (alignment, format, bus, ...)
  Picture,    // flash address of a bitmap or icon block
  Address,    // flash address, hex
  Register,   // register or flag number of a controller, decimal
  Jump,       // screen an icon jumps to, -1 for none
  Ip,         // a.b.c.d
  List,       // list header: entries and table address
  Raw,        // bytes no field explains, hex
};
const char* KindName(Kind kind);

struct Field {
  std::string key;  // the project file key without "=", or the record field's name
  std::uint16_t offset = 0;
  std::uint16_t size = 0;
  Kind kind = Kind::Number;
  std::string text;  // as the listing shows it
  Json value;
  std::uint32_t ref = 0;  // Picture, List: the block pointed at (0: none)
};

enum class BlockKind {
  ParameterSector,
  Project,
  ControllerTable,
  ScreenTable,
  ObjectTable,
  Record,
  Bitmap,
  Icon,
  ListTable,
  PollList,
  Unknown,  // bytes no decoded record points at
};
const char* BlockKindName(BlockKind kind);  // for the listing: "object record"
const char* BlockKindId(BlockKind kind);    // for JSON: "record"

struct Block {
  BlockKind kind = BlockKind::Unknown;
  std::string name;    // from adresy.h; else the name the format gives it, or a description in <>
  bool named = false;  // the name comes from adresy.h
  std::uint32_t address = 0;
  std::uint32_t size = 0;    // data bytes
  std::uint32_t padded = 0;  // bytes it takes in the image
  int screen = -1;           // the screen it was first stored for; -1 for the head of the image
  std::vector<std::string> users;  // pictures and lists: the objects pointing at it
  std::uint16_t width = 0;   // pictures: the size its first user declares
  std::uint16_t height = 0;
  std::string note;
  bool sized = true;  // false until its size is known from the layout
  std::uint32_t declared = 0;  // pictures: the size their user's W and H give
};

struct Object {
  int index = 0;
  std::uint8_t code = 0;
  std::string type;  // TYP= name; "?" for a code the type table lacks
  std::string name;  // E<screen>L<line>-><Name>
  std::uint32_t address = 0;
  std::uint32_t size = 0;
  bool decoded = false;  // false: a code no type has, shown as raw bytes
  std::vector<Field> fields;
};

// Modbus function codes of the poll commands.
inline constexpr std::uint8_t READ_REGISTERS = 3;
inline constexpr std::uint8_t READ_FLAGS = 1;

struct Command {
  std::uint8_t function = 0;
  std::uint8_t controller = 0;
  std::uint16_t start = 0;
  std::uint16_t count = 0;
};

struct Screen {
  int index = 0;
  std::uint32_t object_table = 0;
  std::string table_name;
  std::uint32_t poll_list = 0;
  std::string poll_name;
  std::vector<Object> objects;
  std::vector<Command> commands;
};

struct Controller {
  int index = 0;
  std::uint16_t dadr = 0, dsize = 0, fadr = 0, fsize = 0;
  std::uint8_t dformat = 0;  // SL_DFORMAT= code: how its registers hold numbers (STER_Liczba)
  std::vector<Field> fields;
};

struct ListLayout;  // dump/fields.h

// A list line pointing at a list table.
struct ListUse {
  std::string object;         // the list object
  std::string key;            // its list line's key, without "="
  std::uint16_t entries = 0;  // the count its header gives
  const ListLayout* layout = nullptr;  // the kind it reads the table as
};

// One list table with its entries, each entry's fields.
struct ListTable {
  std::uint32_t address = 0;
  std::string name;
  std::string kind;  // TYP= of the list object that stored it
  const ListLayout* layout = nullptr;
  int screen = -1;   // the screen it was stored for
  std::uint16_t counted = 0;  // the largest count its users' headers give
  std::uint16_t width = 0;    // the size its first user gives the entries' pictures
  std::uint16_t height = 0;
  std::vector<std::vector<Field>> entries;  // all the table holds: past `counted` when a user counts fewer
  std::vector<ListUse> users;  // in the order of the objects and their lines
  std::size_t objects() const;  // the objects using it
  bool shared() const { return objects() > 1; }
};

struct Dump {
  std::string image_file;
  Image::From from = Image::From::FlashFile;
  std::string names_file;  // empty: no adresy.h
  std::string stale;       // why the image may not be that of the project files; empty: no sign of it
  std::string names_set_aside;  // why an adresy.h of another compile was not used; empty: none
  bool no_project = false;      // the folder holds no projekt.txt to compile the image again from
  std::uint32_t size = 0;  // image bytes, padding included
  std::vector<Field> project;
  std::uint32_t controller_table = 0;
  std::vector<Controller> controllers;
  std::uint32_t screen_table = 0;
  std::vector<Screen> screens;
  std::vector<Block> blocks;  // in address order; they tile the image from 0 to `size`
  std::vector<ListTable> lists;

  const Block* block_at(std::uint32_t address, BlockKind kind) const;
};

}  // namespace dump
