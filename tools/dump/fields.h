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
struct EntryCondition;
// The condition of a list entry, "ster,adr op value" over `size` bytes at
// `offset` (an alert entry, which stores no comparison, with "=").
Field EntryConditionField(const std::string& key, const EntryCondition& c, const std::uint8_t* entry,
                          std::size_t offset, std::size_t size);
Field RawField(const std::string& key, const std::uint8_t* rec, std::size_t offset, std::size_t size);

// List tables. A list object's record carries the header of its list
// (entries, for the alert lists the longest text, the table's address); the
// table's entries are laid out by the list's kind. Offsets are taken with
// offsetof from the list module's own structs (lists/listy.h,
// objects/listy_obj.h), in the rows of fields.cpp.

// One field of a table entry.
struct ListEntryField {
  const char* name;       // the entry struct's field name
  std::uint16_t offset;
  std::uint16_t size;
  Kind kind;              // Number, Text, Colour, Condition or Picture
  BlockKind picture;      // Picture: Bitmap or Icon
  bool is_signed;
};

// What a conditional entry tests: a register or flag of a controller
// against its value, with a comparison of its own or (alert entries)
// without one, shown as "=".
struct EntryCondition {
  std::uint16_t ster_at;
  std::uint16_t adr_at;
  std::uint16_t value_at;
  int op_at;  // -1: no comparison stored
};

// The table entries of one list kind.
struct ListLayout {
  const char* name;          // "bitmap list", for the listing
  const char* id;            // "bitmap", for JSON
  std::uint16_t entry_size;
  std::uint16_t most;        // entries a table of this kind holds at most
  const ListEntryField* fields;
  std::size_t field_count;
  const EntryCondition* condition;  // conditional entries (polled); nullptr for plain ones
};

// One list line of a list object type: where its header lies in the
// record and the kind of the table it points at.
struct ListKind {
  const char* type;          // TYP= of the list object
  const char* key;           // key of the line that names the list file
  std::uint16_t at, size;    // the bytes the line's field spans in the record
  std::uint16_t count_at;    // offsets in the record
  int longest_at;            // -1: the record keeps no longest text
  std::uint16_t address_at;
  const ListLayout* layout;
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

// The fields of the list header of `list` in the record `rec`; the table it
// points at is added to `refs` (with the object's W and H for the entries'
// pictures).
Field ListField(const std::string& key, const ListKind& list, const std::uint8_t* rec, std::uint16_t width,
                std::uint16_t height, std::vector<Reference>& refs);

// The fields of an object record of type `type` (whose row has its
// compiler), named by the row's parameter rows in line order. Bytes that no
// row explains are shown raw when they are not 0. The blocks the record
// points at are added to `refs`.
std::vector<Field> ObjectFields(const TypObiektu& type, const std::uint8_t* rec, std::vector<Reference>& refs);

// The fields of one list table entry laid out as `layout`; bytes no field
// explains are shown raw when they are not 0. Pictures are added to `refs`
// with the size `width` x `height` of the list object.
std::vector<Field> ListEntryFields(const ListLayout& layout, const std::uint8_t* entry, std::uint16_t width,
                                   std::uint16_t height, std::vector<Reference>& refs);

// A text as the listing quotes it: printable characters as they are,
// quotes, backslashes and control characters escaped.
std::string Quote(const std::string& text);

}  // namespace dump
