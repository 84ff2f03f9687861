/*
 * Works out the figures of a decoded image and writes them as text. ComputeMemory sorts the blocks
 * into the head and the screens, and ComputePolls groups a screen's commands by controller and
 * looks for the command behind each list condition. PrintMemory and PrintPolls lay those results
 * out, while PrintListing goes through the Dump itself. The Dump is read and not changed; Memory
 * holds pointers into it, so the Dump must outlive it and keep its block vector as it is.
 */
#include "dump/report.h"

#include <algorithm>
#include <cstdio>

#include "binding/com.h"
#include "dump/fields.h"
#include "image/blocknames.h"
#include "image/flashimage.h"
#include "image/hexwriter.h"
#include "source/projekt.h"

namespace dump {

namespace {

// Width of the key column, counted from the end of the indent. A key of 18 characters or more
// pushes its value to the right.
constexpr int kKeyWidth = 18;

// A text that fills its column still gets one space, so it cannot run into the next one: "480 x
// 320" padded to 8 comes out 10 wide.
std::string pad(const std::string& s, std::size_t width) { return s.size() >= width ? s + " " : s + std::string(width - s.size(), ' '); }
// Unlike pad() this adds no space to a text that is too long, so the column before it has to end
// in one.
std::string right(const std::string& s, std::size_t width) { return s.size() >= width ? s : std::string(width - s.size(), ' ') + s; }

void print_fields(std::ostream& out, const std::vector<Field>& fields, const std::string& indent) {
  for (const Field& f : fields) out << indent << pad(f.key, kKeyWidth) << f.text << "\n";
}

std::string users(const Block& b) {
  std::string out;
  for (const std::string& u : b.users) out += (out.empty() ? "" : ", ") + u;
  return out;
}

// A name that begins with '<' is printed bare, any other in quotes. No block, or one without a
// name, gives the fallback as it stands; that test comes first because front() needs a character.
std::string quoted_name(const Block* b, const std::string& fallback) {
  if (!b || b->name.empty()) return fallback;
  return b->name.front() != '<' ? "\"" + b->name + "\"" : b->name;
}

}  // namespace

// There is no default case, so a compiler that warns about unhandled enumerators points here when
// a Part is added. Count and values outside the enum end at "?".
const char* PartName(Part part) {
  switch (part) {
    case Part::ObjectTable: return "object_table";
    case Part::Records: return "records";
    case Part::Pictures: return "pictures";
    case Part::Lists: return "lists";
    case Part::PollList: return "poll_list";
    case Part::Unknown: return "unknown";
    case Part::Count: break;
  }
  return "?";
}

// 100.0 makes the product a double: in 32 bits 100 x part would wrap from 42949673 bytes on, and
// an integer division would lose the decimals.
std::string Percent(std::uint32_t part) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3f", 100.0 * part / FLASH_BUDGET);
  return text;
}

// Each block is added either to the head or to one screen's total and one of its parts, so the
// parts of a screen add up to its total.
Memory ComputeMemory(const Dump& d) {
  Memory m;
  // The screens come first because the block loop indexes m.screens by b.screen; a screen without
  // blocks keeps a row of zeros.
  for (const Screen& s : d.screens) {
    ScreenMemory sm;
    sm.screen = s.index;
    m.screens.push_back(sm);
  }
  for (const Block& b : d.blocks) {
    // With three screens, blocks of screen 0 to 2 pass and those of -1 or 3 are counted in the
    // head. This also keeps the index below in range.
    if (b.screen < 0 || b.screen >= static_cast<int>(m.screens.size())) {
      m.head.push_back(&b);
      m.head_total.add(b);
      continue;
    }
    // Kinds the switch does not name stay Unknown, so their bytes still show up in the screen's
    // parts.
    Part part = Part::Unknown;
    switch (b.kind) {
      case BlockKind::ObjectTable: part = Part::ObjectTable; break;
      case BlockKind::Record: part = Part::Records; break;
      case BlockKind::Bitmap:
      case BlockKind::Icon: part = Part::Pictures; break;
      case BlockKind::ListTable: part = Part::Lists; break;
      case BlockKind::PollList: part = Part::PollList; break;
      default: break;
    }
    ScreenMemory& sm = m.screens[b.screen];
    sm.parts[static_cast<int>(part)].add(b);
    sm.total.add(b);
    // A shared block is counted once, for the screen it is stored for, and listed here so that the
    // report can name its other users. Blocks of the head have left the loop before this test.
    if ((b.kind == BlockKind::Bitmap || b.kind == BlockKind::Icon || b.kind == BlockKind::ListTable) &&
        b.users.size() > 1)
      m.shared.push_back(&b);
  }
  m.used = d.size;
  // Compared before subtracting: the result is unsigned, and an image one byte too large would
  // otherwise show 4294967295 bytes free.
  m.free = d.size < FLASH_BUDGET ? FLASH_BUDGET - d.size : 0;
  // Blocks that take no room in the image are left out of the ranking.
  for (const Block& b : d.blocks)
    if (b.padded) m.largest.push_back(&b);
  // Stable, so blocks of equal size keep the order of d.blocks and the report comes out the same
  // on each run.
  std::stable_sort(m.largest.begin(), m.largest.end(), [](const Block* x, const Block* y) { return x->padded > y->padded; });
  // The test matters: resize() on a shorter vector would append null pointers, which PrintMemory
  // dereferences.
  if (m.largest.size() > LARGEST_BLOCKS) m.largest.resize(LARGEST_BLOCKS);
  return m;
}

// A range of one address is written as one number, and no ranges at all as "-", so the poll line
// never has a gap.
std::string Ranges(const std::vector<Range>& ranges) {
  std::string out;
  for (const Range& r : ranges) {
    out += out.empty() ? "" : ", ";
    out += r.first == r.last ? std::to_string(r.first) : std::to_string(r.first) + "-" + std::to_string(r.last);
  }
  return out.empty() ? "-" : out;
}

namespace {

// Returns the first table at the address, as a pointer into d.lists, or nullptr when none starts
// there.
const ListTable* table_at(const Dump& d, std::uint32_t address) {
  for (const ListTable& t : d.lists)
    if (t.address == address) return &t;
  return nullptr;
}

// The conditional list entries of the objects of screen `s`, each with the
// command that reads what it tests.
std::vector<PolledEntry> polled_entries(const Dump& d, const Screen& s) {
  // The way goes from a list field by its address to the table, from there to the table's note of
  // this very use, which gives count and layout, and at last from each condition to a command.
  std::vector<PolledEntry> out;
  for (const Object& o : s.objects)
    for (const Field& f : o.fields) {
      if (f.kind != Kind::List || !f.ref) continue;
      const ListTable* t = table_at(d, f.ref);
      if (!t) continue;
      // Object and key are both compared, since one object can point at the same table from two
      // lines with different counts.
      const ListUse* use = nullptr;
      for (const ListUse& u : t->users)
        if (u.object == o.name && u.key == f.key) use = &u;
      // Only a list read with the layout it was stored with has entries to test.
      if (!use || use->layout != t->layout || !t->layout->condition) continue;
      // The smaller count ends the loop: a header that claims 12 entries of a table with 10
      // decoded ones has 10 tested.
      for (std::size_t i = 0; i < use->entries && i < t->entries.size(); ++i)
        for (const Field& c : t->entries[i]) {
          // The value must be an object before "ster" and "adr" are looked up in it.
          if (c.kind != Kind::Condition || !c.value.is_object()) continue;
          PolledEntry e;
          e.object = o.name;
          e.list = t->name;
          e.entry = i;
          e.condition = c.text;
          e.controller = c.value["ster"];
          e.address = c.value["adr"];
          // Stays 0, and e.area nullptr, when the controller is not in the table or the address is
          // in neither of its areas.
          std::uint8_t function = 0;
          if (e.controller < d.controllers.size()) {
            const Controller& k = d.controllers[e.controller];
            // The end is exclusive: an area from 100 with size 50 holds 149 but not 150. Registers
            // are tried first, so an address in both areas counts as a register.
            if (e.address >= k.dadr && e.address < unsigned{k.dadr} + k.dsize) {
              e.area = "register";
              function = READ_REGISTERS;
            } else if (e.address >= k.fadr && e.address < unsigned{k.fadr} + k.fsize) {
              e.area = "flag";
              function = READ_FLAGS;
            }
          }
          // Stops at the first command that covers the address, since e.command starts at -1.
          // Function and controller must match too: a command with start 40 and count 2 covers 40
          // and 41.
          for (std::size_t n = 0; n < s.commands.size() && e.command < 0; ++n) {
            const Command& cmd = s.commands[n];
            if (cmd.function == function && cmd.controller == e.controller && e.address >= cmd.start &&
                e.address < unsigned{cmd.start} + cmd.count)
              e.command = static_cast<int>(n);
          }
          // Added even when no command was found, because that is the case the report has to show.
          out.push_back(e);
        }
    }
  return out;
}

}  // namespace

// The first pass writes one note per use, empty when the header agrees with the table; the second
// joins the uses object by object. notes[i] belongs to t.users[i], so both must keep the same
// order.
std::string ListUsers(const ListTable& t) {
  const std::size_t stored = t.entries.size() * t.layout->entry_size;
  std::vector<std::string> notes;
  for (const ListUse& u : t.users) {
    std::string note;
    // Layouts are compared by address, so two uses agree when they point at the same layout
    // object.
    if (u.layout != t.layout) {
      note = " as a ";
      note += u.layout->name;
      note += " of ";
      note += std::to_string(u.entries);
      note += " x ";
      note += std::to_string(u.layout->entry_size);
      note += " bytes";
    } else if (u.entries != t.entries.size()) {
      note = ": ";
      note += std::to_string(u.entries);
      note += " entries";
    }
    // Compares bytes, as the entry sizes may differ: with 10 entries of 8 bytes stored, a use of 5
    // x 20 bytes reads 100 of 80 and gets the remark.
    if (std::size_t{u.entries} * u.layout->entry_size > stored) note += ", past the table's end";
    notes.push_back(note);
  }
  // The lines of one object in one pair of brackets, apart by "; " when
  // they carry notes.
  std::string out;
  // Neighbouring uses of one object form a group, and i jumps to its end. One note in the group
  // changes its separator, as in "E1 (LISTA: 5 entries; LISTA_EDIT)". The inner loop takes at
  // least users[i] itself, so the outer one always moves on.
  for (std::size_t i = 0; i < t.users.size();) {
    std::size_t end = i;
    bool noted = false;
    for (; end < t.users.size() && t.users[end].object == t.users[i].object; ++end) noted |= !notes[end].empty();
    if (!out.empty()) out += ", ";
    out += t.users[i].object;
    out += " (";
    for (std::size_t k = i; k < end; ++k) {
      if (k > i) out += noted ? "; " : ", ";
      out += t.users[k].key;
      out += notes[k];
    }
    out += ")";
    i = end;
  }
  return out;
}

// Gives one PollUse per screen, in the order of d.screens, also for a screen without commands.
std::vector<PollUse> ComputePolls(const Dump& d) {
  std::vector<PollUse> out;
  for (const Screen& s : d.screens) {
    PollUse u;
    u.screen = s.index;
    u.used = static_cast<unsigned>(s.commands.size());
    for (const Command& c : s.commands) {
      auto it = std::find_if(u.reads.begin(), u.reads.end(), [&](const ControllerReads& r) { return r.controller == c.controller; });
      if (it == u.reads.end()) {
        ControllerReads r;
        r.controller = c.controller;
        u.reads.push_back(r);
        // Taken anew because push_back may move the elements and leave the old iterator invalid.
        it = u.reads.end() - 1;
      }
      // Whatever is not READ_FLAGS is counted with the registers.
      const bool registers = c.function != READ_FLAGS;
      auto& ranges = registers ? it->registers : it->flags;
      (registers ? it->register_count : it->flag_count) += c.count;
      // The last address is inclusive: start 40 and count 2 give 41.
      const auto last = static_cast<std::uint16_t>(c.start + c.count - 1);
      // A command that starts right behind the range before it extends that range: 10-19 and then
      // 20-24 become 10-24. Other ranges stay apart, even when they overlap, and the counts above
      // add each command in full. The sum is an int, so 65535 + 1 does not wrap to 0.
      if (!ranges.empty() && ranges.back().last + 1 == c.start)
        ranges.back().last = last;
      else
        ranges.push_back({c.start, last});
    }
    // So far the controllers stand in the order of their first command.
    std::stable_sort(u.reads.begin(), u.reads.end(), [](const ControllerReads& x, const ControllerReads& y) { return x.controller < y.controller; });
    u.entries = polled_entries(d, s);
    out.push_back(u);
  }
  return out;
}

// Gives up to two lines, each with its own line end, so callers print the text as it is. Names set
// aside are reported first, whatever d.stale says.
std::string StaleLine(const Dump& d) {
  std::string out;
  if (!d.names_set_aside.empty())
    out += "WARNING: " + d.names_set_aside + ": it is set aside, and the blocks are shown without names\n";
  if (d.stale.empty()) return out;
  if (!d.no_project)
    return out + "WARNING: " + d.image_file + " may not match the project files (" + d.stale + "): compile again\n";
  // A user who lost the project cannot compile again: say what is missing
  // and what that costs.
  std::string missing = PROJEKT_FILE;
  // Compares the whole text of d.stale, so the wording here must stay the same as where that text
  // is made.
  if (d.stale == std::string(HEX_FILE) + " is missing") missing += std::string(", ") + HEX_FILE;
  // Names that were set aside do not count as missing: their file is there, and the first warning
  // has dealt with it.
  const bool names = d.names_file.empty() && d.names_set_aside.empty();
  if (names) missing += std::string(", ") + ADRESY_FILE;
  out += "WARNING: " + d.image_file + " is read without its project (" + missing + " missing): nothing tells whether it is the last compile";
  if (names) out += ", and objects, pictures and lists are shown without their names";
  return out + "\n";
}

// Goes from the head of the image through the screens to the lists, pictures and unknown blocks.
// Block names are looked up by address and kind, and quoted_name() fills in where no block is
// found.
void PrintListing(std::ostream& out, const Dump& d) {
  out << "vxc-dump: " << d.image_file;
  if (!d.names_file.empty()) out << " with " << d.names_file;
  out << "\nImage: " << d.size << " bytes (" << Percent(d.size) << " % of " << FLASH_BUDGET << "), " << d.blocks.size()
      << " blocks\n";
  if (d.names_file.empty()) out << "No adresy.h: objects and pictures are shown without their names.\n";

  // Can be null; address and size are then printed as 0.
  const Block* projekt = d.block_at(FLASH_START, BlockKind::Project);
  out << "\nProject record " << quoted_name(projekt, BLOK_PROJEKT) << " at " << Hex32(projekt ? projekt->address : 0)
      << ", " << (projekt ? projekt->size : 0) << " bytes\n";
  print_fields(out, d.project, "  ");

  out << "\nController table " << quoted_name(d.block_at(d.controller_table, BlockKind::ControllerTable), BLOK_TAB_STER)
      << " at " << Hex32(d.controller_table) << ": " << d.controllers.size() << " x 28 bytes\n";
  for (const Controller& c : d.controllers) {
    out << "  Controller " << c.index << "\n";
    print_fields(out, c.fields, "    ");
  }

  out << "\nScreen table " << quoted_name(d.block_at(d.screen_table, BlockKind::ScreenTable), BLOK_TAB_EKRANOW) << " at "
      << Hex32(d.screen_table) << ": " << d.screens.size() << " x 16 bytes\n";
  if (!d.screens.empty()) {
    out << "  screen  objects  object table  commands  poll list\n";
    for (const Screen& s : d.screens)
      out << "  " << right(std::to_string(s.index), 6) << "  " << right(std::to_string(s.objects.size()), 7) << "  "
          << right(Hex32(s.object_table), 12) << "  " << right(std::to_string(s.commands.size()), 8) << "  "
          << Hex32(s.poll_list) << "\n";
  }

  for (const Screen& s : d.screens) {
    out << "\nScreen " << s.index << ": object table " << quoted_name(d.block_at(s.object_table, BlockKind::ObjectTable), s.table_name)
        << " at " << Hex32(s.object_table) << ", " << s.objects.size() << " objects\n";
    for (const Object& o : s.objects) {
      out << "  Object " << o.index << "  " << o.type << " (" << static_cast<int>(o.code) << ")  " << o.name << "  at "
          << Hex32(o.address) << ", " << o.size << " bytes";
      if (!o.decoded) out << ", a code no type has: raw";
      out << "\n";
      print_fields(out, o.fields, "    ");
    }
    out << "  Poll list " << quoted_name(d.block_at(s.poll_list, BlockKind::PollList), s.poll_name) << " at "
        << Hex32(s.poll_list) << ": " << s.commands.size() << " of " << COM_MAX_ROZKAZOW << " commands\n";
    if (!s.commands.empty()) {
      out << "    function  controller  start  count\n";
      for (const Command& c : s.commands)
        out << "    " << right(std::to_string(c.function), 8) << "  " << right(std::to_string(c.controller), 10) << "  "
            << right(std::to_string(c.start), 5) << "  " << right(std::to_string(c.count), 5) << "\n";
    }
  }

  if (!d.lists.empty()) {
    out << "\nLists: " << d.lists.size() << "\n";
    for (const ListTable& t : d.lists) {
      out << "  " << t.name << " at " << Hex32(t.address) << ": " << t.layout->name << ", " << t.entries.size()
          << " x " << t.layout->entry_size << " bytes, stored for screen " << t.screen;
      if (t.shared()) out << "  [shared by " << t.objects() << "]";
      out << "\n    used by " << ListUsers(t) << "\n";
      for (std::size_t i = 0; i < t.entries.size(); ++i) {
        out << "    [" << i << "]";
        for (const Field& f : t.entries[i]) out << "  " << f.key << " " << f.text;
        // With 10 entries stored and 8 counted, [8] and [9] carry this remark.
        if (i >= t.counted) out << "  (past the " << t.counted << " entries the headers count)";
        out << "\n";
      }
    }
  }

  // Collected before printing because each heading gives the count ahead of its rows.
  std::vector<const Block*> pictures, unknown;
  for (const Block& b : d.blocks) {
    if (b.kind == BlockKind::Bitmap || b.kind == BlockKind::Icon) pictures.push_back(&b);
    if (b.kind == BlockKind::Unknown) unknown.push_back(&b);
  }
  out << "\nPictures: " << pictures.size() << "\n";
  if (!pictures.empty()) {
    out << "  address       bytes  in image  kind    declared  screen  block, users\n";
    for (const Block* b : pictures) {
      out << "  " << Hex32(b->address) << "  " << right(std::to_string(b->size), 7) << "  " << right(std::to_string(b->padded), 8)
          << "  " << pad(BlockKindName(b->kind), 6) << "  "
          << pad(std::to_string(b->width) + " x " + std::to_string(b->height), 8) << "  "
          << right(std::to_string(b->screen), 6) << "  " << b->name << ": " << users(*b);
      if (b->users.size() > 1) out << "  [shared by " << b->users.size() << "]";
      if (!b->note.empty()) out << "  (" << b->note << ")";
      out << "\n";
    }
  }
  // Left out when empty, while the pictures heading is printed even for 0.
  if (!unknown.empty()) {
    out << "\nBlocks no decoded record points at: " << unknown.size() << "\n";
    for (const Block* b : unknown) {
      out << "  " << Hex32(b->address) << "  " << right(std::to_string(b->padded), 8) << "  " << b->name;
      if (!b->note.empty()) out << "  (" << b->note << ")";
      out << "\n";
    }
  }
}

void PrintMemory(std::ostream& out, const Dump& d) {
  const Memory m = ComputeMemory(d);
  // The indent is taken off the label's width, so the numbers line up at column 30 whatever the
  // depth.
  auto row = [&](const std::string& label, const Bytes& b, const std::string& indent) {
    out << indent << pad(label, 30 - indent.size()) << right(std::to_string(b.data), 9) << right(std::to_string(b.image), 11) << "\n";
  };
  out << "Memory report: " << d.image_file << "\n\n";
  out << pad("", 30) << right("data", 9) << right("in image", 11) << "\n";
  row("head of the image", m.head_total, "  ");
  for (const Block* b : m.head) {
    // Wraps a single block in Bytes so that row() can print it like a sum.
    Bytes one;
    one.add(*b);
    row(b->name, one, "    ");
  }
  // In the order of Part, which indexes it below: a new Part needs its label at the same place.
  const char* labels[] = {"object table", "object records", "pictures", "lists", "poll list", "unknown"};
  for (const ScreenMemory& s : m.screens) {
    row("screen " + std::to_string(s.screen), s.total, "  ");
    // The unknown row appears when it takes room in the image; the other parts are shown even at
    // 0, so the screens compare line by line.
    for (int p = 0; p < static_cast<int>(Part::Count); ++p)
      if (p != static_cast<int>(Part::Unknown) || s.parts[p].image) row(labels[p], s.parts[p], "    ");
  }
  out << "  " << std::string(38, '-') << "\n";
  // The data column stays blank, as Memory has no data sum for the whole image.
  out << "  " << pad("image", 28) << right("", 9) << right(std::to_string(m.used), 11) << "\n\n";
  out << "  Flash    " << right(std::to_string(FLASH_BUDGET), 8) << " bytes\n";
  out << "  Used     " << right(std::to_string(m.used), 8) << " bytes  " << Percent(m.used) << " %\n";
  out << "  Free     " << right(std::to_string(m.free), 8) << " bytes  " << Percent(m.free) << " %\n";
  if (m.used >= FLASH_BUDGET) out << "  The image does not fit the flash.\n";

  out << "\nShared blocks (stored once, used by several objects): " << m.shared.size() << "\n";
  for (const Block* b : m.shared)
    out << "  " << pad(b->name, 24) << right(std::to_string(b->padded), 8) << "  stored for screen " << b->screen
        << ", used by " << users(*b) << "\n";
  out << "\nLargest blocks\n";
  for (const Block* b : m.largest)
    out << "  " << pad(b->name, 24) << Hex32(b->address) << right(std::to_string(b->padded), 9) << "  "
        << BlockKindName(b->kind) << "\n";
}

void PrintPolls(std::ostream& out, const Dump& d) {
  out << "Poll report: " << d.image_file << "\n";
  for (const PollUse& u : ComputePolls(d)) {
    // Uses the screen's number as its position, so Screen::index must match the place in
    // d.screens.
    const Screen& s = d.screens[u.screen];
    out << "\nScreen " << u.screen << ": " << u.used << " of " << COM_MAX_ROZKAZOW << " commands ("
        << s.poll_name << " at " << Hex32(s.poll_list) << ")\n";
    for (const ControllerReads& r : u.reads)
      out << "  controller " << r.controller << ": registers " << Ranges(r.registers) << " (" << r.register_count
          << " read); flags " << Ranges(r.flags) << " (" << r.flag_count << " read)\n";
    // The [n] printed here is the number that "read by [n]" refers to further down.
    for (std::size_t n = 0; n < s.commands.size(); ++n) {
      const Command& c = s.commands[n];
      out << "    [" << n << "] function " << static_cast<int>(c.function) << "  controller "
          << static_cast<int>(c.controller) << "  start " << c.start << "  count " << c.count << "\n";
    }
    if (u.entries.empty()) continue;
    out << "  alert and dynamic list entries: " << u.entries.size() << "\n";
    for (const PolledEntry& e : u.entries) {
      out << "    " << e.object << "  " << e.list << " [" << e.entry << "]  " << e.condition << "  ";
      if (!e.area) out << "outside the areas of controller " << e.controller;
      else out << e.area << " " << e.address;
      if (e.command >= 0) out << ", read by [" << e.command << "]\n";
      else out << ", READ BY NO COMMAND\n";
    }
  }
}

}  // namespace dump
