// Record fields by name. Object records are named through the compiler's
// type table: each parameter row gives the key, the field's offset and size
// and the handler that filled it, so a new object type decodes without a
// second copy of its layout. A few fields need a display of their own; they
// are the hooks in fields.cpp.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "dump/model.h"
#include "objects/typy.h"

namespace dump {

std::uint16_t Le16(const std::uint8_t* p);
std::uint32_t Le32(const std::uint8_t* p);

// Builders for the fields of records read through their structs; `rec` is
// the record's first byte.
Field NumberField(const std::string& key, const std::uint8_t* rec, std::size_t offset, std::size_t size,
                  bool is_signed);
Field TextField(const std::string& key, const std::uint8_t* rec, std::size_t offset, std::size_t size);
Field ColourField(const std::string& key, const std::uint8_t* rec, std::size_t offset);
Field ConditionField(const std::string& key, const std::uint8_t* rec, std::size_t offset);
Field WordField(const std::string& key, const std::uint8_t* rec, std::size_t offset, std::size_t size,
                const char* word);
Field AddressField(const std::string& key, const std::uint8_t* rec, std::size_t offset);
Field RegisterField(const std::string& key, const std::uint8_t* rec, std::size_t offset, std::size_t size);
Field RawField(const std::string& key, const std::uint8_t* rec, std::size_t offset, std::size_t size);

// A list kind: how the list object's header is laid out and what its table
// entries hold. A list object's record carries the 8-byte list header
// (entries, longest text, table address); the entries' layout depends on the
// kind. Each kind is one row in fields.cpp, given by the list object's type
// and the key of its list line, with offsets taken from the list module's
// own structs. No list compiler is registered yet, so there are no rows and
// list objects decode from their type table rows like any other object.
struct ListEntryField {
  const char* name;
  std::uint16_t offset;
  std::uint16_t size;
  Kind kind;             // Number, Text, Colour, Register, Word (comparison) or Picture
  BlockKind picture;     // Picture: Bitmap or Icon
  bool is_signed;
};
struct ListKind {
  const char* type;            // TYP= of the list object
  const char* key;             // key of the line that names the list file
  std::uint16_t count_at;      // offsets in the list header
  std::uint16_t longest_at;
  std::uint16_t address_at;
  std::uint16_t entry_size;
  const ListEntryField* fields;
  std::size_t field_count;
};
const ListKind* FindListKind(const char* type, const char* key);

// A block that a record points at: a picture with the size its object
// declares, or a list table.
struct Reference {
  std::uint32_t address = 0;
  BlockKind kind = BlockKind::Unknown;
  std::uint16_t width = 0;
  std::uint16_t height = 0;
  const ListKind* list = nullptr;
  std::uint16_t entries = 0;  // lists: from the header
};

// The fields of an object record of type `type` (whose row has its
// compiler), named by the row's parameter rows in line order. Bytes that no
// row explains are shown raw when they are not 0. The blocks the record
// points at are added to `refs`.
std::vector<Field> ObjectFields(const TypObiektu& type, const std::uint8_t* rec, std::vector<Reference>& refs);

// The fields of one list table entry of kind `list`.
std::vector<Field> ListEntryFields(const ListKind& list, const std::uint8_t* entry, std::uint16_t width,
                                   std::uint16_t height, std::vector<Reference>& refs);

// A text as the listing quotes it: printable characters as they are,
// quotes, backslashes and control characters escaped.
std::string Quote(const std::string& text);

}  // namespace dump
