/*
 * Turns a decoded Dump into one JSON document. ToJson copies the source, project, controllers,
 * screens, lists and blocks from the Dump, then adds the memory and poll sections from what
 * ComputeMemory and ComputePolls derive from it. Small helpers give fields, byte counts and block
 * references the same shape wherever they occur, and ObjectToJson does so for an object and can be
 * called on its own. A name that is absent or made up by the decoder is mostly written as null, so
 * that a reader does not take it for a real one.
 */
#include "dump/json.h"

#include "binding/com.h"
#include "dump/fields.h"
#include "dump/report.h"
#include "image/flashimage.h"

namespace dump {

namespace {

// Built member by member: a JSON initializer list copies every value it
// holds, which for a whole image is most of the work.
Json fields(const std::vector<Field>& list) {
  // Starts as an array so that an empty list gives [] and not null. This holds for the other
  // Json::array() starts below as well.
  Json out = Json::array();
  for (const Field& f : list) {
    // The reference points into `out` and is good only until the next emplace_back, which may move
    // the elements; it is used within one pass only.
    Json& j = out.emplace_back(Json::object());
    // Matches the six members set below; a new member should raise it, or the object grows and
    // copies once more.
    j.get_ref<Json::object_t&>().reserve(6);
    j["key"] = f.key;
    j["offset"] = f.offset;
    j["size"] = f.size;
    j["kind"] = KindName(f.kind);
    j["value"] = f.value;
    j["text"] = f.text;
  }
  return out;
}

// No name: the object's entry was made up by the decoder ("<...>").
bool unnamed(const std::string& name) { return name.empty() || name.front() == '<'; }

Json bytes(const Bytes& b) { return {{"data", b.data}, {"image", b.image}}; }

// The address is written even when no block of this kind is found there; only the name turns null
// then, or when the block has no name of its own.
Json block_ref(const Dump& d, std::uint32_t address, BlockKind kind) {
  const Block* b = d.block_at(address, kind);
  return {{"name", b && b->named ? Json(b->name) : Json()}, {"address", address}};
}

}  // namespace

Json ObjectToJson(const Object& o) {
  Json j = Json::object();
  j.get_ref<Json::object_t&>().reserve(8);  // members copied whenever their vector grows
  j["index"] = o.index;
  j["code"] = o.code;
  // A "?" type becomes null, while `code` above still tells which code the record had.
  j["type"] = o.type == "?" ? Json() : Json(o.type);
  j["name"] = unnamed(o.name) ? Json() : Json(o.name);
  j["address"] = o.address;
  j["size"] = o.size;
  j["decoded"] = o.decoded;
  j["fields"] = fields(o.fields);
  return j;
}

Json ToJson(const Dump& d) {
  // Starts as null and becomes an object with the first member assigned.
  Json doc;
  doc["format"] = "vxc-dump";
  doc["schema"] = JSON_SCHEMA;
  doc["source"] = {{"image", d.image_file},
                   {"from", d.from == Image::From::Hex ? "hex" : "kavon.bin"},
                   {"names", d.names_file.empty() ? Json() : Json(d.names_file)},
                   {"names_set_aside", d.names_set_aside.empty() ? Json() : Json(d.names_set_aside)}};
  // Both members come from the same string, so `stale` is true exactly when a reason is given.
  doc["stale"] = !d.stale.empty();
  doc["stale_reason"] = d.stale.empty() ? Json() : Json(d.stale);
  doc["image"] = {{"size", d.size}, {"flash", FLASH_BUDGET}};

  doc["project"] = {{"block", block_ref(d, FLASH_START, BlockKind::Project)},
                    {"fields", fields(d.project)}};
  Json controllers = Json::array();
  for (const Controller& c : d.controllers) controllers.push_back({{"index", c.index}, {"fields", fields(c.fields)}});
  doc["controllers"] = {{"table", block_ref(d, d.controller_table, BlockKind::ControllerTable)},
                        {"entries", controllers}};

  Json screens = Json::array();
  for (const Screen& s : d.screens) {
    Json objects = Json::array();
    for (const Object& o : s.objects) objects.push_back(ObjectToJson(o));
    Json commands = Json::array();
    for (const Command& c : s.commands)
      commands.push_back({{"function", c.function}, {"controller", c.controller}, {"start", c.start}, {"count", c.count}});
    // Added only once its objects and commands are complete; these are then moved in, since an
    // object array holds all fields of the screen's objects and would be costly to copy.
    Json& j = screens.emplace_back(Json::object());
    j["index"] = s.index;
    j["object_table"] = block_ref(d, s.object_table, BlockKind::ObjectTable);
    j["objects"] = std::move(objects);
    j["poll_list"] = block_ref(d, s.poll_list, BlockKind::PollList);
    j["commands"] = std::move(commands);
  }
  doc["screens"] = std::move(screens);

  Json lists = Json::array();
  for (const ListTable& t : d.lists) {
    Json entries = Json::array();
    // An entry is itself an array of fields, so `entries` is an array of arrays in table order.
    for (const auto& e : t.entries) entries.push_back(fields(e));
    Json users = Json::array();
    // Entry count and kind are written per user, from the user's own header and layout, next to
    // the kind of the table itself.
    for (const ListUse& u : t.users)
      users.push_back({{"object", unnamed(u.object) ? Json() : Json(u.object)},
                       {"key", u.key},
                       {"entries", u.entries},
                       {"kind", u.layout->id}});
    const Block* b = d.block_at(t.address, BlockKind::ListTable);
    lists.push_back({{"name", b && b->named ? Json(t.name) : Json()},
                     {"address", t.address},
                     {"type", t.kind},
                     {"kind", t.layout->id},
                     {"entry_size", t.layout->entry_size},
                     {"screen", t.screen},
                     {"counted", t.counted},
                     {"users", users},
                     {"shared", t.shared()},
                     {"entries", entries}});
  }
  doc["lists"] = lists;

  Json blocks = Json::array();
  for (const Block& b : d.blocks) {
    // A negative screen number means the block belongs to no single screen and is written as null;
    // screen 0 stays 0.
    Json j = {{"name", b.named ? Json(b.name) : Json()},
              {"address", b.address},
              {"kind", BlockKindId(b.kind)},
              {"size", b.size},
              {"padded", b.padded},
              {"screen", b.screen < 0 ? Json() : Json(b.screen)}};
    // These members are left out for other kinds of block, not set to null, so a reader must test
    // for them. With one user `shared` is false, with two it is true.
    if (b.kind == BlockKind::Bitmap || b.kind == BlockKind::Icon || b.kind == BlockKind::ListTable) {
      j["users"] = b.users;
      j["shared"] = b.users.size() > 1;
    }
    if (b.kind == BlockKind::Bitmap || b.kind == BlockKind::Icon) {
      j["width"] = b.width;
      j["height"] = b.height;
    }
    if (!b.note.empty()) j["note"] = b.note;
    blocks.push_back(j);
  }
  doc["blocks"] = blocks;

  const Memory m = ComputeMemory(d);
  Json head = Json::array();
  for (const Block* b : m.head) head.push_back({{"name", b->name}, {"data", b->size}, {"image", b->padded}});
  Json mem_screens = Json::array();
  for (const ScreenMemory& s : m.screens) {
    Json j = {{"screen", s.screen}};
    // Member names come from PartName, so a part added before Part::Count appears here without a
    // change. Its name must differ from the other parts and from "screen" and "total", or one
    // value would overwrite another.
    for (int p = 0; p < static_cast<int>(Part::Count); ++p) j[PartName(static_cast<Part>(p))] = bytes(s.parts[p]);
    j["total"] = bytes(s.total);
    mem_screens.push_back(j);
  }
  Json shared = Json::array();
  for (const Block* b : m.shared) shared.push_back(b->name);
  Json largest = Json::array();
  for (const Block* b : m.largest)
    largest.push_back({{"name", b->name}, {"address", b->address}, {"kind", BlockKindId(b->kind)}, {"image", b->padded}});
  doc["memory"] = {{"flash", FLASH_BUDGET}, {"used", m.used}, {"free", m.free},
                   {"used_percent", Percent(m.used)}, {"free_percent", Percent(m.free)},
                   {"head", {{"blocks", head}, {"total", bytes(m.head_total)}}},
                   {"screens", mem_screens}, {"shared", shared}, {"largest", largest}};

  Json polls = Json::array();
  // One element per PollUse: `reads` sums up the ranges by controller, `list_entries` names the
  // single entries behind polled lists, and `limit` stands beside `used` so that a reader needs no
  // constant of its own.
  for (const PollUse& u : ComputePolls(d)) {
    Json reads = Json::array();
    for (const ControllerReads& r : u.reads) {
      // Writes a range as a pair of numbers: first 4 and last 7 become [4, 7].
      auto ranges = [](const std::vector<Range>& rs) {
        Json a = Json::array();
        for (const Range& x : rs) a.push_back({x.first, x.last});
        return a;
      };
      reads.push_back({{"controller", r.controller},
                       {"registers", ranges(r.registers)},
                       {"register_count", r.register_count},
                       {"flags", ranges(r.flags)},
                       {"flag_count", r.flag_count}});
    }
    Json entries = Json::array();
    // A command number below 0 becomes null, so 0 remains a valid number; an unset area is null
    // too.
    for (const PolledEntry& e : u.entries)
      entries.push_back({{"object", e.object.front() == '<' ? Json() : Json(e.object)},
                         {"list", e.list.front() == '<' ? Json() : Json(e.list)},
                         {"entry", e.entry},
                         {"controller", e.controller},
                         {"address", e.address},
                         {"area", e.area ? Json(e.area) : Json()},
                         {"command", e.command < 0 ? Json() : Json(e.command)}});
    polls.push_back({{"screen", u.screen},
                     {"used", u.used},
                     {"limit", COM_MAX_ROZKAZOW},
                     {"reads", reads},
                     {"list_entries", entries}});
  }
  doc["polls"] = polls;
  return doc;
}

}  // namespace dump
