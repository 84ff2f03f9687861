// vxc-lint: a table of mistaken projects, each the small project
// tests/fixtures/lint_base with the files of one tests/fixtures/lint_<case>
// laid over it, with the exact lines the checker must print; every other
// fixture project and examples/demo with the findings it is meant to show.
#include "lint/lint.h"

#include <nlohmann/json.hpp>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "imagefile.h"
#include "linttest.h"
#include "lint/values.h"
#include "lists/bmpfile.h"
#include "lint/project.h"
#include "lint/shadow.h"
#include "testutil.h"

namespace {

namespace fs = std::filesystem;
using vxctest::read_file;

using Lint = vxctest::RunResult;

// Runs vxc-lint with `args` in `cwd`.
Lint lint(const fs::path& cwd, const std::string& args = "") { return vxctest::run_program(cwd, VXC_LINT_BINARY, args); }

// The base project with the files of one case laid over it.
void lay_out(const std::string& mistake, const fs::path& dir) {
  vxctest::copy_fixture("lint_base", dir);
  if (!mistake.empty()) vxctest::copy_fixture(mistake, dir);
}

std::map<std::string, fs::file_time_type> listing(const fs::path& dir) {
  std::map<std::string, fs::file_time_type> m;
  for (const auto& e : fs::directory_iterator(dir)) m[e.path().filename().string()] = e.last_write_time();
  return m;
}

class LintTest : public vxctest::TempDirTest {};

struct Mistake {
  const char* label;
  const char* fixture;
  int status;
  const char* expected;  // standard error, line by line
};

const Mistake kMistakes[] = {
    {"colour_component_out_of_range", "lint_kolor_256", 1,
     "ekran0.txt:9: error: KOLOR: green 256 is out of range 0..255\n"
     "ekran0.txt:9: note: the compiler stores green 0\n"},
    {"condition_with_double_equals", "lint_enable_eqeq", 1,
     "ekran0.txt:11: error: ENABLE: '==' is not a comparison sign\n"
     "ekran0.txt:11: note: the compiler reads '=' and then the value '=1' as 0, so the condition compares with 0; "
     "write a single '='\n"},
    {"condition_with_greater_or_equal", "lint_enable_ge", 1,
     "ekran0.txt:11: error: ENABLE: '>=' is not a comparison sign\n"
     "ekran0.txt:11: note: there is no '>='; write '>' with the value less one\n"},
    // The sign read first decides the note, in either order of the two.
    {"condition_with_less_or_equal", "lint_enable_le", 1,
     "ekran0.txt:11: error: ENABLE: '<=' is not a comparison sign\n"
     "ekran0.txt:11: note: there is no '<='; write '<' with the value plus one\n"
     "ekran0.txt:22: error: ENABLE: '=<' is not a comparison sign\n"
     "ekran0.txt:22: note: there is no '<='; write '<' with the value plus one\n"},
    {"condition_without_value", "lint_enable_no_value", 1,
     "ekran0.txt:11: error: ENABLE: no value after '='\n"
     "ekran0.txt:11: note: the compiler compares with 0\n"},
    // Without a sign the condition parser takes a ';' for '=', and without
    // either it refuses the condition.
    {"condition_with_semicolon", "lint_enable_semicolon", 0,
     "ekran0.txt:11: warning: ENABLE: ';' is read as '='\n"
     "ekran0.txt:11: note: write '='\n"},
    {"condition_without_sign", "lint_enable_no_sign", 1,
     "ekran0.txt:11: error: ENABLE: no comparison sign (=, !, <, >) after the register\n"},
    {"key_found_inside_another_key", "lint_posx", 1,
     "ekran0.txt:5: error: key 'POSX=' is not 'X=' (parameter 2 of TXT)\n"
     "ekran0.txt:5: note: the compiler finds 'X=' inside the line and reads X=240\n"},
    {"number_that_wraps", "lint_x_wrap", 1,
     "ekran0.txt:5: error: X: 65556 is out of range 0..480\n"
     "ekran0.txt:5: note: the compiler keeps the low 16 bits of the number and stores 20\n"},
    {"characters_after_a_number", "lint_x_trailing", 1,
     "ekran0.txt:5: error: X: ',0' after the number 2 is ignored\n"
     "ekran0.txt:5: note: the compiler stores 2\n"},
    {"lines_out_of_order", "lint_key_order", 1,
     "ekran0.txt:5: error: expected 'X=' (parameter 2 of TXT), found 'Y='\n"
     "ekran0.txt:5: note: 'Y=' is parameter 3 of TXT; every line has its fixed place\n"
     "ekran0.txt:6: error: expected 'Y=' (parameter 3 of TXT), found 'X='\n"
     "ekran0.txt:6: note: 'X=' is parameter 2 of TXT; every line has its fixed place\n"},
    // The compiler stores code 0 for a word it does not know, and says so.
    {"word_in_capitals", "lint_mag_case", 0,
     "ster0.txt:8: warning: MAG: 'LAN' is not one of com, lan\n"
     "ster0.txt:8: note: did you mean 'lan'? values are compared exactly, letter case and blanks included\n"},
    {"word_with_trailing_blank", "lint_rownaj_blank", 0,
     "ekran0.txt:7: warning: ROWNAJ: 'do lewej ' is not one of do lewej, do prawej, centralnie\n"
     "ekran0.txt:7: note: did you mean 'do lewej'? values are compared exactly, letter case and blanks included\n"},
    {"serial_format_in_capitals", "lint_com_data", 1,
     "projekt.txt:11: error: COM_DATA: '8N1' is not one of 8n1, 8e1, 8o1\n"
     "projekt.txt:11: note: did you mean '8n1'? values are compared exactly, letter case and blanks included\n"},
    // The image holds the box as written: what the panel shows past its
    // edge is the firmware's business.
    {"bitmap_past_the_screen_edge", "lint_edge", 0,
     "ekran0.txt:17: warning: BMP 'Pasek' runs past the right edge of the screen: it spans x=400..599, the screen "
     "0..479\n"
     "ekran0.txt:17: note: the image holds X= and W= as written; the firmware decides what it shows past the edge\n"},
    {"utf8_text", "lint_utf8", 0,
     "ekran0.txt:4: warning: UTF-8 character '\xC5\x82' is not in the panel's character set, printable ASCII (2 such "
     "characters on this line)\n"
     "ekran0.txt:4: note: the panel shows each of its 2 bytes as a character of its own\n"
     "ekran0.txt:4: note: write 'l'\n"},
    // Harmless in projekt.txt, whose keys are found anywhere in a line.
    {"byte_order_mark", "lint_bom", 0,
     "projekt.txt:1: warning: UTF-8 byte-order mark at the start of the file\n"
     "projekt.txt:1: note: the compiler reads its three bytes as part of line 1; save the file without a BOM\n"},
    // The register list is checked from its first line.
    {"register_list_line_without_separator", "lint_register_line1", 0,
     "rejestry.txt:1: warning: no ';' between name and address\n"},
    {"register_not_in_list", "lint_register_missing", 1,
     "ekran0.txt:11: error: ENABLE: 'PALNIKK' is not in rejestry.txt\n"
     "ekran0.txt:11: note: did you mean 'PALNIK'?\n"},
    {"register_found_in_a_longer_name", "lint_register_substring", 1,
     "ekran0.txt:11: error: ENABLE: 'PALNIK' is not a name in rejestry.txt; the compiler takes line 1 of "
     "rejestry.txt ('PALNIK2;1001;drugi palnik') because it holds 'PALNIK'\n"
     "ekran0.txt:11: note: 'PALNIK' itself is on line 2, which the compiler never reaches; move it above line 1 or "
     "rename one of them\n"
     "rejestry.txt:2: warning: the compiler never finds 'PALNIK' here: line 1 ('PALNIK2;1001;drugi palnik') holds "
     "the name too and comes first\n"
     "rejestry.txt:2: note: a name is looked up as any text of a line; move this line up or rename\n"},
    {"bmp_with_124_byte_header", "lint_bmp_124", 1,
     "ekran0.txt:20: error: BMP: 'pasek.bmp' has a 124-byte header; the compiler reads only BMP files with the "
     "40-byte header (BMP3)\n"
     "ekran0.txt:20: note: ImageMagick writes a 124-byte header unless the output is named with BMP3:\n"
     "ekran0.txt:20: note: ImageMagick makes it fit: convert pasek.bmp -type TrueColor BMP3:pasek.bmp\n"},
    {"bmp_of_one_bit", "lint_bmp_depth", 1,
     "ekran0.txt:20: error: BMP: 'pasek.bmp' has 1 bits per pixel; the panel needs 24\n"
     "ekran0.txt:20: note: ImageMagick makes it fit: convert pasek.bmp -type TrueColor BMP3:pasek.bmp\n"},
    {"picture_name_in_other_case", "lint_picture_case", 1,
     "ekran0.txt:20: error: BMP: picture 'Pasek.bmp' is missing\n"
     "ekran0.txt:20: note: did you mean 'pasek.bmp'? file names are case-sensitive\n"
     "pasek.bmp: warning: picture pasek.bmp is not used by any object\n"},
    // The compiler's own messages about a controller file carry the last
    // screen's line; here each finding stands at its own file and line, and
    // what follows from the bad line is told where it shows.
    {"controller_file_line", "lint_ster_line", 1,
     "ekran0.txt:11: error: ENABLE: address 1000 is neither a register (empty) nor a flag (empty) of controller 0\n"
     "ekran0.txt:11: note: the compiler could not read the controller's file\n"
     "ster0.txt:4: error: SL_DSIZE: '1OO' is not an integer\n"
     "ster0.txt:7: error: ADR_STATUS: 0 is not a register of this controller (empty)\n"
     "ster0.txt:7: note: the compiler stops reading ster0.txt here\n"},
    {"type_in_lower_case", "lint_typ_case", 1,
     "ekran0.txt:3: error: unknown object type 'txt'\n"
     "ekran0.txt:3: note: did you mean 'TXT'?\n"
     "ekran0.txt:3: note: the compiler compiles no further object of this screen\n"},
    // Reported on the header's own line.
    {"block_with_no_lines", "lint_block_empty", 1,
     "ekran0.txt:13: error: block 'Pusty' is empty\n"
     "ekran0.txt:13: note: its first line must be TYP=; the compiler compiles no further object of this screen\n"},
    {"block_without_type_line", "lint_block_no_typ", 1,
     "ekran0.txt:14: error: expected 'TYP=' (the first line of a block), found 'X='\n"
     "pasek.bmp: warning: picture pasek.bmp is not used by any object\n"},
    {"blank_line_in_block", "lint_blank_in_block", 1,
     "ekran0.txt:7: error: blank line inside block 'Napis' takes the place of parameter 4 of TXT (ROWNAJ=)\n"
     "ekran0.txt:7: note: parameters are positional, one line each: TXT= X= Y= ROWNAJ= FONT= KOLOR= STER= ENABLE=\n"
     "ekran0.txt:8: error: expected 'FONT=' (parameter 5 of TXT), found 'ROWNAJ='\n"
     "ekran0.txt:8: note: 'ROWNAJ=' is parameter 4 of TXT; every line has its fixed place\n"
     "ekran0.txt:9: error: expected 'KOLOR=' (parameter 6 of TXT), found 'FONT='\n"
     "ekran0.txt:9: note: 'FONT=' is parameter 5 of TXT; every line has its fixed place\n"
     "ekran0.txt:10: error: expected 'STER=' (parameter 7 of TXT), found 'KOLOR='\n"
     "ekran0.txt:10: note: 'KOLOR=' is parameter 6 of TXT; every line has its fixed place\n"
     "ekran0.txt:11: error: expected 'ENABLE=' (parameter 8 of TXT), found 'STER='\n"
     "ekran0.txt:11: note: 'STER=' is parameter 7 of TXT; every line has its fixed place\n"
     "ekran0.txt:12: warning: line ignored: TXT has 8 parameters (TXT= X= Y= ROWNAJ= FONT= KOLOR= STER= ENABLE=)\n"},
    {"comment_line_in_block", "lint_comment_in_block", 1,
     "ekran0.txt:10: error: comment line inside block 'Napis' takes the place of parameter 7 of TXT (STER=)\n"
     "ekran0.txt:10: note: parameters are positional, one line each: TXT= X= Y= ROWNAJ= FONT= KOLOR= STER= ENABLE=\n"
     "ekran0.txt:11: error: expected 'ENABLE=' (parameter 8 of TXT), found 'STER='\n"
     "ekran0.txt:11: note: 'STER=' is parameter 7 of TXT; every line has its fixed place\n"
     "ekran0.txt:12: warning: line ignored: TXT has 8 parameters (TXT= X= Y= ROWNAJ= FONT= KOLOR= STER= ENABLE=)\n"},
    {"block_ends_too_early", "lint_missing_line", 1,
     "ekran0.txt:21: error: block 'Pasek' (BMP) ends after 6 of its 7 required parameters; missing: STER=\n"},
    // The screen reader's syntax errors, at the lines where the compiler
    // reports them, and a text that ends its block.
    {"screen_syntax", "lint_syntax", 1,
     "ekran0.txt:23: error: a line starting with a single '/'\n"
     "ekran0.txt:23: note: comment lines start with '//'\n"
     "ekran0.txt:24: error: block header '<Bez' has no '>'\n"
     "ekran0.txt:25: error: '</>' outside a block\n"
     "ekran0.txt:28: warning: '</>' inside this line ends block 'Druga'; the rest of the line is not read\n"
     "ekran0.txt:28: error: block 'Druga' (TXT) ends after 0 of its 7 required parameters; missing: TXT= X= Y= "
     "ROWNAJ= FONT= KOLOR= STER=\n"},
    // Inside a block too, as the compiler's first scan of the screen: a
    // header without its '>' and a line starting with a single '/'.
    {"screen_syntax_inside_blocks", "lint_syntax_block", 1,
     "ekran0.txt:11: error: block header inside block 'Napis' (line 2), which has no '</>' before it\n"
     "ekran0.txt:11: error: expected 'ENABLE=' (parameter 8 of TXT), found '<Pasek'\n"
     "ekran0.txt:22: error: a line starting with a single '/'\n"
     "ekran0.txt:22: note: comment lines start with '//'\n"
     "ekran0.txt:22: error: '/' before ENABLE= (parameter 8 of BMP)\n"
     "ekran0.txt:22: note: the compiler finds 'ENABLE=' inside the line and reads ENABLE=0,PALNIK=1\n"},
    // A file that ends with a block's header: the block has neither a type
    // line nor an end.
    {"text_after_a_header", "lint_header_text", 0, "ekran0.txt:2: warning: text after '>' is ignored\n"},
    {"header_on_the_last_line", "lint_header_last", 1,
     "ekran0.txt:23: error: block 'Ostatni' has no '</>'\n"},
    {"font_size_rounded", "lint_font", 0,
     "ekran0.txt:8: warning: FONT: 14 is not a font size (8, 12, 16, 20, 24, 36, 45)\n"
     "ekran0.txt:8: note: the compiler uses 12\n"},
    {"controller_that_does_not_exist", "lint_ster_bad", 1,
     "ekran0.txt:10: error: STER: controller 3 does not exist\n"
     "ekran0.txt:10: note: the project's controllers are 0..0; 8 is the panel's own area\n"},
    // A name of one letter is a file of its kind; ".txt" and ".bmp" alone are
    // no names.
    {"files_nothing_uses", "lint_unused", 0,
     "ekran1.txt: warning: screen file ekran1.txt is not used: projekt.txt has EKRANY=1\n"
     "n.txt: warning: file n.txt is not used by the project (no object names it as a list)\n"
     "notatki.txt: warning: file notatki.txt is not used by the project (no object names it as a list)\n"
     "s.bmp: warning: picture s.bmp is not used by any object\n"
     "stary.bmp: warning: picture stary.bmp is not used by any object\n"
     "ster1.txt: warning: controller file ster1.txt is not used: projekt.txt has STER=1\n"},
    // The control, decoration and list types: their own lines and what the
    // type code decides.
    {"number_limits_beyond_the_format", "lint_var16_limits", 0,
     "ekran0.txt:31: warning: FORMAT: fx3 shows -99..999; MIN=-1000 (line 29) is below it\n"
     "ekran0.txt:31: note: the compiler raises MIN to -99\n"
     "ekran0.txt:31: warning: FORMAT: fx3 shows -99..999; MAX=2000 (line 30) is above it\n"
     "ekran0.txt:31: note: the compiler lowers MAX to 999\n"},
    {"number_field_with_cedit", "lint_var16_cedit", 0,
     "ekran0.txt:34: warning: AKCJA: 'cedit' is not an action of VAR16 (brak, edit)\n"
     "ekran0.txt:34: note: a number field is edited plainly: the compiler uses edit\n"},
    {"format_in_capitals", "lint_format_word", 0,
     "ekran0.txt:31: warning: FORMAT: 'FX3' is not one of fx1..fx9, fx01..fx09, fx1.1..fx9.1, fx01.1..fx09.1\n"
     "ekran0.txt:31: note: did you mean 'fx3'? values are compared exactly, letter case and blanks "
     "included\n"},
    {"address_name_not_in_list", "lint_adr_not_in_list", 1,
     "ekran0.txt:36: error: ADR: 'TEMPP' is not in rejestry.txt\n"
     "ekran0.txt:36: note: did you mean 'TEMP'?\n"},
    // Address 0 is checked against the areas as any other.
    {"condition_on_address_0_outside_the_controller", "lint_enable_address0", 1,
     "ekran0.txt:11: error: ENABLE: address 0 is neither a register (1..100) nor a flag (1000..1063) of "
     "controller 0\n"},
    {"address_outside_the_controller", "lint_adr_outside", 1,
     "ekran0.txt:36: error: ADR: address 500 is neither a register (0..99) nor a flag (1000..1063) of "
     "controller 0\n"},
    {"program_bar_given_a_flag", "lint_program_flag", 1,
     "ekran0.txt:32: error: ADR_G11: address 1000 is a flag of controller 0; PROGRAM needs a register "
     "(0..99)\n"},
    {"flag_action_given_a_register", "lint_flag_mode_register", 1,
     "ekran0.txt:32: error: ADR: address 10 is a register of controller 0; AKCJA_FLAG_SET needs a flag "
     "(1000..1063)\n"},
    {"screen_change_to_no_screen", "lint_screen_value", 1,
     "ekran0.txt:30: error: EKRAN: screen 1 does not exist (projekt.txt has EKRANY=1)\n"},
    // The image holds the condition as its line says; no line gives the
    // target.
    {"condition_in_place_of_the_target", "lint_target_condition", 0,
     "ekran0.txt:32: warning: a condition stands in place of the target ADR=: AKCJA_SET acts on register 0\n"
     "ekran0.txt:32: note: write ADR= here and the condition on the next line\n"},
    {"value_key_of_another_mode", "lint_value_key", 1,
     "ekran0.txt:30: error: expected 'MAX=' (parameter 6 of AKCJA_INC), found 'SET='\n"
     "ekran0.txt:30: note: 'SET=' is the value line of AKCJA_SET, AKCJA_FLAG_SET; AKCJA_INC takes MAX=\n"},
    // A mode's value key in the place of another parameter is only out of
    // place: the note on the value lines of other modes is not given.
    {"value_key_in_the_place_of_another_line", "lint_value_key_place", 1,
     "ekran0.txt:25: error: expected 'X=' (parameter 1 of AKCJA_INC), found 'SET='\n"},
    {"condition_on_the_target_replaced", "lint_condition_replaced", 0,
     "ekran0.txt:33: warning: ENABLE: this condition replaces the one on line 32\n"},
    {"condition_on_the_target_dropped", "lint_condition_dropped", 1,
     "ekran0.txt:33: error: blank line inside block 'Dotyk' where the optional ENABLE= may stand\n"
     "ekran0.txt:33: note: it drops the condition of line 32\n"},
    {"flag_set_to_two", "lint_flag_value", 0,
     "ekran0.txt:33: warning: SET: 2 is out of range 0..1\n"
     "ekran0.txt:33: note: a flag is set to 0 or 1: the compiler stores 1\n"},
    {"frame_narrower_than_10", "lint_frame_w9", 1,
     "ekran0.txt:28: error: W: 9 is out of range 10..480\n"},
    {"onoff_icon_past_the_edge", "lint_onoff_width", 1,
     "ekran0.txt:27: error: W: 81 is out of range 1..80: the icon must end on the screen (X=400)\n"},
    {"second_address_given_a_name", "lint_if_adr_name", 1,
     "ekran0.txt:37: error: IF_ADR: 'TEMP' is not a number\n"
     "ekran0.txt:37: note: IF_ADR= takes an address as a number, or -1 for none; names from rejestry.txt "
     "are not looked up on this line\n"},
    {"blink_above_1", "lint_blink", 0,
     "ekran0.txt:30: warning: BLINK: 2 is out of range 0..1\n"
     "ekran0.txt:30: note: the compiler stores 0\n"},
    {"list_file_missing", "lint_list_missing", 1,
     "ekran0.txt:32: error: LISTA: list file 'stan.txt' is missing\n"
     "ekran0.txt:32: note: did you mean 'stany.txt'?\n"
     "ekran0.txt:32: note: the object shows an empty list\n"
     "stany.txt: warning: file stany.txt is not used by the project (no object names it as a list)\n"},
    {"list_entry_without_separator", "lint_list_separator", 1,
     "stany.txt:2: error: no ';' after the value\n"
     "stany.txt:2: note: an entry of a bitmap list is value;picture\n"
     "stany.txt:2: note: the compiler stops reading stany.txt here and stores no table: the list is empty\n"
     "stany.txt:3: error: blank line: every line of a list file is an entry\n"
     "stany.txt:3: note: an entry of a bitmap list is value;picture\n"},
    {"bitmap_list_of_16_entries", "lint_list_too_many", 0,
     "stany.txt:16: warning: 16 entries; a bitmap list holds at most 15\n"
     "stany.txt:16: note: the compiler keeps the first 15\n"},
    {"list_text_too_long", "lint_list_text_long", 0,
     "tryby.txt:2: warning: text: 22 characters, more than 20\n"
     "tryby.txt:2: note: the compiler keeps the first 21\n"},
    {"edited_text_list_of_8_entries", "lint_list_edit_many", 0,
     "tryby.txt:8: warning: 8 entries; a text list edited by the operator (AKCJA=edit) holds at most 7\n"
     "tryby.txt:8: note: the compiler keeps the first 7\n"},
    {"text_lists_of_two_sizes", "lint_list_sizes", 0,
     "ekran0.txt:33: warning: LISTA_EDIT: 'opisy.txt' has 2 entries, 'tryby.txt' 3\n"
     "ekran0.txt:33: note: the compiler gives both lists 2 entries\n"},
    {"list_read_in_two_forms", "lint_list_kinds", 0,
     "ekran0.txt:45: warning: LISTA: 'stany.txt' is read as a text list here and as a bitmap list at "
     "ekran0.txt:32\n"
     "ekran0.txt:45: note: the image holds its table once, in the form read first\n"},
    {"alert_entries", "lint_alert_entries", 1,
     "alarmy.txt:2: error: controller: 3 does not exist\n"
     "alarmy.txt:2: note: the project's controllers are 0..0; list entries cannot name the panel's own "
     "area 8\n"
     "alarmy.txt:2: note: the compiler rejects the object that names alarmy.txt\n"
     "alarmy.txt:3: error: address 500 is neither a register (0..99) nor a flag (1000..1063) of "
     "controller 0\n"
     "alarmy.txt:4: error: address: 'TEMPP' is not in rejestry.txt\n"
     "alarmy.txt:4: note: did you mean 'TEMP'?\n"
     "alarmy.txt:5: warning: value: 2 is out of range 0..1: address 1000 is a flag\n"
     "alarmy.txt:5: note: the compiler stores 1\n"
     "alarmy.txt:6: warning: text: 43 characters, more than 29\n"
     "alarmy.txt:6: note: the compiler keeps the first 30\n"},
    {"dynamic_list_entries", "lint_dyn_entries", 1,
     "lampy.txt:2: error: '<=' is not a comparison sign\n"
     "lampy.txt:2: note: the compiler takes the '=' and looks up the address 'TEMP<' in rejestry.txt; use "
     "one of =, !, <, >\n"
     "lampy.txt:2: note: the compiler rejects the object that names lampy.txt\n"
     "lampy.txt:3: warning: blink: 2 is out of range 0..1\n"
     "lampy.txt:3: note: the compiler stores 0\n"
     "lampy.txt:4: error: no picture after the blink\n"
     "lampy.txt:4: note: the entry shows no picture\n"
     "lampy.txt:5: error: no comparison sign (=, !, <, >) after the address\n"
     "lampy.txt:5: note: an entry of a dynamic bitmap list is controller;address=value;blink;picture (= "
     "or !, <, >)\n"},
    {"icon_list_colours", "lint_icon_colour", 1,
     "ikony.txt:2: error: colour: green 256 is out of range 0..255\n"
     "ikony.txt:2: note: the compiler stores green 0\n"
     "ikony.txt:3: error: colour: '255,0' is not a colour red,green,blue\n"
     "ikony.txt:3: note: write three numbers 0..255 separated by commas, e.g. 255,128,0\n"},
    {"key_past_the_screen_edge", "lint_key_edge", 0,
     "ekran0.txt:28: warning: KLAWISZ_EKRAN 'Menu' runs past the right edge of the screen: it spans "
     "x=400..499, the screen 0..479\n"
     "ekran0.txt:28: note: the image holds X= and W= as written; the firmware decides what it shows past the edge\n"},
    // A key drawn and touched over another: the later block names the
    // earlier one; the two boxes share x=380..399, y=140..149.
    {"keys_that_overlap", "lint_overlap_keys", 0,
     "ekran0.txt:36: warning: KLAWISZ_EKRAN 'Start' overlaps KLAWISZ_EKRAN 'Menu' (line 23): both take touches "
     "at x=380..399, y=140..149\n"
     "ekran0.txt:36: note: the firmware decides which of the two acts on a touch there\n"},
    // 14 characters of 14 pixels at FONT=24 from X=470.
    {"text_past_the_right_edge", "lint_text_offscreen", 0,
     "ekran0.txt:4: warning: TXT 'Napis': text 'Palnik pracuje' at FONT=24 runs past the right edge of the "
     "screen: it spans x=470..665, the screen 0..479\n"
     "ekran0.txt:4: note: the checker takes 14 pixels a character at FONT=24 and X=470 as the text's left edge "
     "(ROWNAJ=do lewej); the firmware decides\n"},
    // The firmware's own areas and texts drawn over each other: each
    // fixture holds a pair one pixel apart, sharing one row or column of
    // pixels, and a pair that only touches, which is not reported.
    // A text at y=31..46 under the band (y=0..31); an action area at
    // x=31..40 under the left icon (x=0..31), one at x=32 not; no right icon.
    {"object_under_the_title_bar", "lint_title_bar", 0,
     "ekran0.txt:9: warning: TXT 'Pod' lies under the title bar (NAGLOWEK 'Tytul', line 2): they share "
     "x=100..109, y=31..31\n"
     "ekran0.txt:9: note: the checker takes the title bar as a band 32 pixels high across the top of the screen, "
     "with a 32 x 32 square at each end for an icon; the firmware decides\n"
     "ekran0.txt:29: warning: AKCJA_EKRAN 'Lewa' lies under the title bar's left icon (NAGLOWEK 'Tytul', line 2): "
     "they share x=31..31, y=0..9\n"
     "ekran0.txt:29: note: a touch there jumps to the icon's screen or acts, as the firmware decides\n"
     "ekran0.txt:29: note: the checker takes the title bar as a band 32 pixels high across the top of the screen, "
     "with a 32 x 32 square at each end for an icon; the firmware decides\n"},
    // Status squares 16 pixels wide from x=100 and x=300; frames from x=116
    // and x=315.
    {"status_indicator_under_a_frame", "lint_status", 0,
     "ekran0.txt:20: warning: STATUS_COM 'S2' and RAMKA 'R2' (line 26) are drawn in one place: they share "
     "x=315..315, y=100..115\n"
     "ekran0.txt:20: note: the checker takes the status indicator as a 16 x 16 square from X, Y; the firmware "
     "decides\n"},
    // The alert box at x=40..439, y=110..209; keys at x=0..39 and x=0..40.
    {"key_inside_the_alert_box", "lint_alert_box", 0,
     "ekran0.txt:20: warning: KLAWISZ_EKRAN 'Wchodzi' takes touches inside the alert box (BOX_ALERT 'Okno', line "
     "2): they share x=40..40, y=200..209\n"
     "ekran0.txt:20: note: the checker takes the alert box to open at x=40..439, y=110..209 over the screen while "
     "an alert holds; the firmware decides\n"},
    // fx3 at FONT=16 from x=100: x=100..129; 'Temp:' aligned right, 50
    // pixels, ends at x=100 from X=101 and at x=99 from X=100.
    {"label_over_its_number", "lint_text_overlap", 0,
     "ekran0.txt:17: warning: TXT 'E1' and VAR16 'T1' (line 2) draw their texts over each other: they share "
     "x=100..100, y=100..115\n"
     "ekran0.txt:17: note: the checker takes 10 pixels a character at FONT=16 and 10 at FONT=16, each as high as "
     "its size; the firmware decides\n"},
    // Frames at x=100..199 whose line leaves x=101..198 inside; 9 characters
    // of 10 pixels from x=110 end at x=199, from x=109 at x=198.
    {"text_past_its_frame", "lint_text_frame", 0,
     "ekran0.txt:16: warning: TXT 'T1': text 'ABCDEFGHI' at FONT=16 runs past its frame RAMKA 'R1' (line 2): it "
     "spans x=110..199, y=110..125, inside the frame's line x=101..198, y=101..148\n"
     "ekran0.txt:16: note: the checker takes 10 pixels a character at FONT=16 and the frame's line 1 pixel wide "
     "inside its W x H; the firmware decides\n"},
    {"comment_line_in_number_field", "lint_comment_in_var16", 1,
     "ekran0.txt:32: error: comment line inside block 'Temp' takes the place of parameter 8 of VAR16 "
     "(FONT=)\n"
     "ekran0.txt:32: note: parameters are positional, one line each: NAZWA= X= Y= ROWNAJ= MIN= MAX= "
     "FORMAT= FONT= KOLOR= AKCJA= STER= ADR= ENABLE=\n"
     "ekran0.txt:33: error: expected 'KOLOR=' (parameter 9 of VAR16), found 'FONT='\n"
     "ekran0.txt:33: note: 'FONT=' is parameter 8 of VAR16; every line has its fixed place\n"
     "ekran0.txt:34: error: expected 'AKCJA=' (parameter 10 of VAR16), found 'KOLOR='\n"
     "ekran0.txt:34: note: 'KOLOR=' is parameter 9 of VAR16; every line has its fixed place\n"
     "ekran0.txt:35: error: expected 'STER=' (parameter 11 of VAR16), found 'AKCJA='\n"
     "ekran0.txt:35: note: 'AKCJA=' is parameter 10 of VAR16; every line has its fixed place\n"
     "ekran0.txt:36: error: expected 'ADR=' (parameter 12 of VAR16), found 'STER='\n"
     "ekran0.txt:36: note: 'STER=' is parameter 11 of VAR16; every line has its fixed place\n"
     "ekran0.txt:37: warning: line ignored where the optional ENABLE= may stand\n"},
};

class LintMistakeTest : public vxctest::TempDirTest, public ::testing::WithParamInterface<Mistake> {};

TEST_P(LintMistakeTest, ReportsTheMistakeAtItsLine) {
  const Mistake& m = GetParam();
  lay_out(m.fixture, dir_);
  const auto before = listing(dir_);
  const Lint r = lint(dir_);
  EXPECT_EQ(linttest::without_ids(r.err), m.expected);
  EXPECT_EQ(r.status, m.status);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(listing(dir_), before) << "the checker writes nothing";
}

INSTANTIATE_TEST_SUITE_P(Table, LintMistakeTest, ::testing::ValuesIn(kMistakes),
                         [](const auto& i) { return std::string(i.param.label); });

TEST_F(LintTest, LintBaseProjectIsCleanAndCompiles) {
  lay_out("", dir_);
  const Lint r = lint(dir_);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(vxctest::run_vxc(dir_).status, 0);
}

// Mistakes the compiler lets through without a word: an error where the
// image holds something other than what a line says, a warning where it
// holds exactly what the lines say.
TEST_F(LintTest, LintFindsWhatTheCompilerPassesSilently) {
  const struct {
    const char* fixture;
    int status;
  } silent[] = {{"lint_kolor_256", 1}, {"lint_enable_eqeq", 1}, {"lint_posx", 1}, {"lint_x_wrap", 1},
                {"lint_x_trailing", 1}, {"lint_register_substring", 1}, {"lint_condition_dropped", 1},
                {"lint_edge", 0}, {"lint_key_edge", 0}, {"lint_bom", 0}, {"lint_target_condition", 0}};
  for (const auto& m : silent) {
    SCOPED_TRACE(m.fixture);
    const fs::path d = dir_ / m.fixture;
    fs::create_directory(d);
    lay_out(m.fixture, d);
    const vxctest::RunResult c = vxctest::run_vxc(d);
    EXPECT_EQ(c.status, 0) << "the compiler accepts it";
    EXPECT_NE(c.out.find("WARNING=0\nERROR=0"), std::string::npos) << "without a word";
    const Lint r = lint(d);
    EXPECT_EQ(r.status, m.status);
    EXPECT_NE(r.err, "") << "the checker finds it";
  }
}

struct Project {
  const char* label;
  const char* dir;  // under tests/fixtures, or "demo" for examples/demo
  int status;
  const char* expected;
};

const Project kProjects[] = {
    // The firmware's own areas: the status square (440..455, 4..19) under
    // the right icon (448..479, 0..31), two action areas where the icons
    // are, and the edited text list ('Wylaczony', 9 characters of 14 pixels
    // at FONT=24: 16..141, 96..119) inside the alert box (40..439,
    // 110..209).
    {"demo", "demo", 0,
     "ekran0.txt:52: warning: STATUS_COM 'Lacze' lies under the title bar's right icon (NAGLOWEK 'Naglowek', line "
     "2): they share x=448..455, y=4..19\n"
     "ekran0.txt:52: note: the checker takes the title bar as a band 32 pixels high across the top of the screen, "
     "with a 32 x 32 square at each end for an icon; the firmware decides\n"
     "ekran2.txt:242: warning: AKCJA_EKRAN 'DoAlarmow' lies under the title bar's right icon (NAGLOWEK 'Naglowek', "
     "line 3): they share x=448..479, y=0..31\n"
     "ekran2.txt:242: note: a touch there jumps to the icon's screen or acts, as the firmware decides\n"
     "ekran2.txt:242: note: the checker takes the title bar as a band 32 pixels high across the top of the screen, "
     "with a 32 x 32 square at each end for an icon; the firmware decides\n"
     "ekran2.txt:253: warning: AKCJA_NC_EKRAN 'Powrot' lies under the title bar's left icon (NAGLOWEK 'Naglowek', "
     "line 3): they share x=0..31, y=0..31\n"
     "ekran2.txt:253: note: a touch there jumps to the icon's screen or acts, as the firmware decides\n"
     "ekran2.txt:253: note: the checker takes the title bar as a band 32 pixels high across the top of the screen, "
     "with a 32 x 32 square at each end for an icon; the firmware decides\n"
     "ekran3.txt:36: warning: LISTA_TXT 'Tryb' takes touches inside the alert box (BOX_ALERT 'OknoAlarmow', line "
     "70): they share x=40..141, y=110..119\n"
     "ekran3.txt:36: note: the checker takes the alert box to open at x=40..439, y=110..209 over the screen while "
     "an alert holds; the firmware decides\n"},
    {"empty", "empty", 0, ""},
    // 'Alarm!' aligned right at X=0: 6 characters of 7 pixels at FONT=12.
    {"screens2", "screens2", 0,
     "ekran1.txt:3: warning: TXT 'Alarm': text 'Alarm!' at FONT=12 runs past the left edge of the screen: it "
     "spans x=-42..-1, the screen 0..479\n"
     "ekran1.txt:3: note: the checker takes 7 pixels a character at FONT=12 and X=0 as the text's right edge "
     "(ROWNAJ=do prawej); the firmware decides\n"},
    {"pictures", "pictures", 0, ""},
    {"project_11_lines", "project_11_lines", 1,
     "projekt.txt:11: error: projekt.txt ends after 11 of its 12 lines; 'COM_V=' is missing\n"},
    {"project_com_v_57600", "project_com_v_57600", 1,
     "projekt.txt:12: error: COM_V: 57600 is not one of 1200, 2400, 4800, 9600, 19200, 38400\n"},
    {"controllers3", "controllers3", 1,
     "ster1.txt:1: error: SL_ADR: 300 is out of range 0..255\n"
     "ster1.txt:1: note: the compiler keeps the low 8 bits: 44\n"
     "ster1.txt:4: warning: SL_DSIZE: 5000 is out of range 0..4095\n"
     "ster1.txt:4: note: the compiler uses 4095\n"
     "ster1.txt:6: warning: SL_FSIZE: 2000 is out of range 0..1023\n"
     "ster1.txt:6: note: the compiler uses 1023\n"
     "ster1.txt:6: warning: the register area 200..4294 and the flag area 100..1122 overlap\n"
     "ster1.txt:6: note: the compiler cuts the flag area to 100 flags\n"
     "ster1.txt:9: error: TOUT: 20000 is out of range 0..10000\n"
     "ster1.txt:9: note: the compiler stores 10000, without a message\n"
     "ster2.txt:1: error: SL_ADR: -1 is out of range 0..255\n"
     "ster2.txt:1: note: the compiler keeps the low 8 bits: 255\n"
     "ster2.txt:6: warning: the register area 0..99 and the flag area 100..115 touch\n"
     "ster2.txt:9: error: TOUT: -5 is out of range 0..10000\n"},
    // The warnings these projects are made to draw from the compiler.
    // The number of fx3.1 is 5 characters, 60 pixels at FONT=20, aligned
    // right at X=20.
    {"controls", "controls", 0,
     "ekran0.txt:29: warning: FORMAT: fx3.1 shows -999..9999; MIN=-1000 (line 27) is below it\n"
     "ekran0.txt:29: note: the compiler raises MIN to -999\n"
     "ekran0.txt:29: warning: VAR16 'Temp': the number of FORMAT=fx3.1 (5 characters) at FONT=20 runs past the "
     "left edge of the screen: it spans x=-40..19, the screen 0..479\n"
     "ekran0.txt:29: note: the checker takes 12 pixels a character at FONT=20 and X=20 as the text's right edge "
     "(ROWNAJ=do prawej); the firmware decides\n"
     // Its right end, x=19, lies inside the frame's line (x=11..208): the
     // number starts in the frame and leaves it on the left.
     "ekran0.txt:29: warning: VAR16 'Temp': the number of FORMAT=fx3.1 (5 characters) at FONT=20 runs past its "
     "frame RAMKA 'Ramka' (line 2): it spans x=-40..19, y=40..59, inside the frame's line x=11..208, y=21..118\n"
     "ekran0.txt:29: note: the checker takes 12 pixels a character at FONT=20 and the frame's line 1 pixel wide "
     "inside its W x H; the firmware decides\n"
     "ekran0.txt:32: warning: AKCJA: 'cedit' is not an action of VAR16 (brak, edit)\n"
     "ekran0.txt:32: note: a number field is edited plainly: the compiler uses edit\n"
     "ekran1.txt:53: warning: SET: 5 is out of range 0..1\n"
     "ekran1.txt:53: note: a flag is set to 0 or 1: the compiler stores 1\n"},
    // The widest entry, 'Serwis', 60 pixels at FONT=16 centred on X=10.
    {"lists_e2e", "lists_e2e", 0,
     "ekran0.txt:37: warning: LISTA_TXT 'Tryb': entry 'Serwis' (teksty.txt:3) at FONT=16 runs past the left edge "
     "of the screen: it spans x=-20..39, the screen 0..479\n"
     "ekran0.txt:37: note: the checker takes 10 pixels a character at FONT=16 and X=10 as the text's middle "
     "(ROWNAJ=centralnie); the firmware decides\n"
     "ekran0.txt:37: note: 3 of the 3 entries of teksty.txt run past the edge\n"
     "ikony.txt:16: warning: 16 entries; an icon list holds at most 15\n"
     "ikony.txt:16: note: the compiler keeps the first 15\n"},
};

class LintProjectTest : public vxctest::TempDirTest, public ::testing::WithParamInterface<Project> {};

TEST_P(LintProjectTest, ShowsWhatTheProjectIsMeantToShow) {
  const Project& p = GetParam();
  if (std::string(p.dir) == "demo")
    fs::copy(fs::path(VXC_EXAMPLES) / "demo", dir_, fs::copy_options::recursive);
  else
    vxctest::copy_fixture(p.dir, dir_);
  if (std::string(p.dir) == "pictures") {
    // The pictures this fixture's compiler test makes.
    vxctest::magick("duzy", 200, 120, "-seed 7 xc: +noise Random");
    vxctest::magick("ikona", 16, 16, "xc:white -fill black -draw 'rectangle 2,2 13,13'");
    for (const char* extra : {"duzy.rgb", "ikona.rgb"}) fs::remove(extra);
  }
  if (std::string(p.dir) == "lists_e2e") {
    // The pictures this fixture's compiler test makes.
    vxctest::write_bmp("off", 2, 2, 0x808080);
    vxctest::write_bmp("on", 2, 2, 0x00FF00);
    vxctest::write_bmp("ik", 8, 2, [](int x, int) { return x < 4 ? 0x000000u : 0xFFFFFFu; });
  }
  const Lint r = lint(dir_);
  EXPECT_EQ(linttest::without_ids(r.err), p.expected);
  EXPECT_EQ(r.status, p.status);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, LintProjectTest, ::testing::ValuesIn(kProjects),
                         [](const auto& i) { return std::string(i.param.label); });

// Layout: texts at their font size against the screen's edges and their
// object's box, and objects that take touches in one place. Each case is
// the base project with ekran0.txt (and ekran1.txt, list files) replaced.
struct Layout {
  const char* label;
  std::vector<std::pair<std::string, std::string>> files;
  std::string expected;
};

std::string key(const std::string& name, int x, int y, int w, int h, const std::string& enable = "",
                const std::string& caption = "K") {
  return "<" + name + ">\nTYP=KLAWISZ_EKRAN\nNAZWA=" + caption + "\nX=" + std::to_string(x) + "\nY=" +
         std::to_string(y) + "\nW=" + std::to_string(w) + "\nH=" + std::to_string(h) +
         "\nROWNAJ=centralnie\nKOLOR=255,255,255\nKOLOR_ON=0,0,0\nEKRAN=0\nSTER=0\n" +
         (enable.empty() ? "" : "ENABLE=" + enable + "\n") + "</>\n";
}

// Key Ka at x=100..149, y=100..149 (header line 1, its condition on line 13).
std::vector<std::pair<std::string, std::string>> two_keys(int bx, int by, const std::string& a_enable = "",
                                                          const std::string& b_enable = "") {
  return {{"ekran0.txt", key("Ka", 100, 100, 50, 50, a_enable) + key("Kb", bx, by, 50, 50, b_enable)}};
}

std::string txt(const std::string& text, int x, int y, const std::string& rownaj, int font) {
  return "<Tx>\nTYP=TXT\nTXT=" + text + "\nX=" + std::to_string(x) + "\nY=" + std::to_string(y) + "\nROWNAJ=" + rownaj +
         "\nFONT=" + std::to_string(font) + "\nKOLOR=0,255,0\nSTER=0\n</>\n";
}

std::string var16(const std::string& name, int x, int y, const std::string& akcja) {
  return "<" + name + ">\nTYP=VAR16\nNAZWA=Temp\nX=" + std::to_string(x) + "\nY=" + std::to_string(y) +
         "\nROWNAJ=do lewej\nMIN=0\nMAX=100\nFORMAT=fx3.1\nFONT=16\nKOLOR=0,255,0\nAKCJA=" + akcja +
         "\nSTER=0\nADR=TEMP\n</>\n";
}

std::string frame(int w) {
  return "<Ra>\nTYP=RAMKA\nNAZWA=Kociol\nX=0\nY=0\nW=" + std::to_string(w) +
         "\nH=100\nROWNAJ=do lewej\nFONT=20\nKOLOR=0,255,0\nSTER=0\n</>\n";
}

std::string text_list(int x) {
  return "<Li>\nTYP=LISTA_TXT\nNAZWA=Tryb\nX=" + std::to_string(x) +
         "\nY=100\nROWNAJ=do lewej\nFONT=12\nKOLOR=0,255,0\nAKCJA=brak\nLISTA=tryby\nLISTA_EDIT=opisy\nSTER=0\n"
         "ADR=TEMP\n</>\n";
}

std::string alert_list(int x) {
  return "<Al>\nTYP=LISTA_ALERT\nX=" + std::to_string(x) +
         "\nY=100\nROWNAJ=do lewej\nFONT=8\nKOLOR=255,0,0\nBLINK=0\nLISTA=alarmy\n</>\n";
}

const char* kOverlapAB =
    "ekran0.txt:14: warning: KLAWISZ_EKRAN 'Kb' overlaps KLAWISZ_EKRAN 'Ka' (line 1): both take touches at ";
const char* kFirmware = "ekran0.txt:14: note: the firmware decides which of the two acts on a touch there\n";
// Kb at x=120, y=120 after A with a condition: Kb's header is line 15, its
// condition line 27.
const std::string kOverlapAB120 =
    "ekran0.txt:15: warning: KLAWISZ_EKRAN 'Kb' overlaps KLAWISZ_EKRAN 'Ka' (line 1): both take touches at "
    "x=120..149, y=120..149\n"
    "ekran0.txt:15: note: the firmware decides which of the two acts on a touch there\n";
const std::string kBothHold = "ekran0.txt:15: note: their display conditions (lines 13 and 27) can hold at the same time\n";

const std::string kTxtWidth14 = "the checker takes 14 pixels a character at FONT=24 and ";

const Layout kLayouts[] = {
    // Boxes that touch edge to edge do not overlap; one pixel more does, on
    // every side.
    {"keys_touch_on_the_right", two_keys(150, 100), ""},
    {"keys_overlap_by_one_pixel_on_the_right", two_keys(149, 100),
     (std::string(kOverlapAB) + "x=149..149, y=100..149\n" + kFirmware)},
    {"keys_touch_on_the_left", two_keys(50, 100), ""},
    {"keys_overlap_by_one_pixel_on_the_left", two_keys(51, 100),
     (std::string(kOverlapAB) + "x=100..100, y=100..149\n" + kFirmware)},
    {"keys_touch_below", two_keys(100, 150), ""},
    {"keys_overlap_by_one_pixel_below", two_keys(100, 149),
     (std::string(kOverlapAB) + "x=100..149, y=149..149\n" + kFirmware)},
    {"keys_touch_above", two_keys(100, 50), ""},
    {"keys_overlap_by_one_pixel_above", two_keys(100, 51),
     (std::string(kOverlapAB) + "x=100..149, y=100..100\n" + kFirmware)},
    {"keys_on_two_screens",
     {{"projekt.txt", "ID=1\nNAZWA=Lint\nWERSJA=1.0\nPASS1=1\nPASS2=2\nPASS3=3\nKOLOR_TLO=0,0,0\n"
                      "KOLOR_SYS=255,255,255\nEKRANY=2\nSTER=1\nCOM_DATA=8n1\nCOM_V=9600\n"},
      {"ekran0.txt", key("Ka", 100, 100, 50, 50)},
      {"ekran1.txt", key("Kb", 100, 100, 50, 50)}},
     ""},
    // Display conditions that never hold together keep two keys apart.
    {"conditions_on_a_flag_0_and_1", two_keys(120, 120, "0,PALNIK=1", "0,PALNIK=0"), ""},
    {"conditions_equal_and_not_equal", two_keys(120, 120, "0,TEMP=1", "0,TEMP!1"), ""},
    {"conditions_below_5_and_above_4", two_keys(120, 120, "0,TEMP<5", "0,TEMP>4"), ""},
    {"conditions_below_5_and_above_3", two_keys(120, 120, "0,TEMP<5", "0,TEMP>3"),
     (kOverlapAB120 + kBothHold)},
    // Apart when the register is compared signed (-2 and less, 6 and
    // more), together when unsigned (6..65534): the checker does not know.
    {"conditions_apart_only_when_signed", two_keys(120, 120, "0,TEMP<-1", "0,TEMP>5"),
     (kOverlapAB120 + kBothHold)},
    {"conditions_on_two_registers", two_keys(120, 120, "0,TEMP=1", "0,PALNIK=1"),
     (kOverlapAB120 + kBothHold)},
    {"condition_on_one_key", two_keys(120, 120, "0,TEMP=1"),
     (kOverlapAB120 +
      "ekran0.txt:15: note: only KLAWISZ_EKRAN 'Ka' has a display condition (line 13); they overlap while it "
      "holds\n")},
    // What is drawn under or around a key takes no touches.
    {"frame_around_a_key",
     {{"ekran0.txt", "<Ra>\nTYP=RAMKA\nNAZWA=\nX=90\nY=90\nW=100\nH=100\nROWNAJ=do lewej\nFONT=16\n"
                     "KOLOR=0,255,0\nSTER=0\n</>\n" + key("Ka", 100, 100, 50, 50)}},
     ""},
    {"text_on_a_key", {{"ekran0.txt", key("Ka", 100, 100, 50, 50) + txt("AB", 110, 110, "do lewej", 16)}}, ""},
    // A number field is touched when the operator edits it: its box is its
    // number, fx3.1 at FONT=16, 5 characters of 10 pixels from X=24.
    {"edited_number_under_an_action",
     {{"ekran0.txt", var16("Zadana", 24, 104, "edit") +
                         "<Cieplej>\nTYP=AKCJA_INC\nX=60\nY=110\nW=100\nH=32\nROWNAJ=do lewej\nMAX=100\nSTER=0\n"
                         "ADR=TEMP\n</>\n"}},
     "ekran0.txt:16: warning: AKCJA_INC 'Cieplej' overlaps VAR16 'Zadana' (line 1): both take touches at "
     "x=60..73, y=110..119\n"
     "ekran0.txt:16: note: the firmware decides which of the two acts on a touch there\n"},
    {"shown_number_under_an_action",
     {{"ekran0.txt", var16("Zadana", 24, 104, "brak") +
                         "<Cieplej>\nTYP=AKCJA_INC\nX=60\nY=110\nW=100\nH=32\nROWNAJ=do lewej\nMAX=100\nSTER=0\n"
                         "ADR=TEMP\n</>\n"}},
     ""},

    // Text widths, one pair of cases a type: a text that ends on the last
    // column (or row) of the screen or its box, and one a pixel past it.
    // TXT, 5 characters of 14 pixels at FONT=24, X its left edge.
    {"txt_ends_on_the_right_edge", {{"ekran0.txt", txt("ABCDE", 410, 0, "do lewej", 24)}}, ""},
    {"txt_one_pixel_past_the_right_edge", {{"ekran0.txt", txt("ABCDE", 411, 0, "do lewej", 24)}},
     ("ekran0.txt:3: warning: TXT 'Tx': text 'ABCDE' at FONT=24 runs past the right edge of the screen: it spans "
      "x=411..480, the screen 0..479\n"
      "ekran0.txt:3: note: " + kTxtWidth14 + "X=411 as the text's left edge (ROWNAJ=do lewej); the firmware decides\n")},
    // Centred: 56 pixels, 28 of them left of X.
    {"centred_txt_ends_on_the_right_edge", {{"ekran0.txt", txt("ABCD", 452, 0, "centralnie", 24)}}, ""},
    {"centred_txt_one_pixel_past_the_right_edge", {{"ekran0.txt", txt("ABCD", 453, 0, "centralnie", 24)}},
     ("ekran0.txt:3: warning: TXT 'Tx': text 'ABCD' at FONT=24 runs past the right edge of the screen: it spans "
      "x=425..480, the screen 0..479\n"
      "ekran0.txt:3: note: " + kTxtWidth14 + "X=453 as the text's middle (ROWNAJ=centralnie); the firmware decides\n")},
    // Aligned right: X is one past its right edge.
    {"right_aligned_txt_starts_on_the_left_edge", {{"ekran0.txt", txt("ABCD", 56, 0, "do prawej", 24)}}, ""},
    {"right_aligned_txt_one_pixel_past_the_left_edge", {{"ekran0.txt", txt("ABCD", 55, 0, "do prawej", 24)}},
     ("ekran0.txt:3: warning: TXT 'Tx': text 'ABCD' at FONT=24 runs past the left edge of the screen: it spans "
      "x=-1..54, the screen 0..479\n"
      "ekran0.txt:3: note: " + kTxtWidth14 + "X=55 as the text's right edge (ROWNAJ=do prawej); the firmware decides\n")},
    // 24 pixels high at FONT=24.
    {"txt_ends_on_the_bottom_edge", {{"ekran0.txt", txt("A", 0, 296, "do lewej", 24)}}, ""},
    {"txt_one_pixel_past_the_bottom_edge", {{"ekran0.txt", txt("A", 0, 297, "do lewej", 24)}},
     "ekran0.txt:3: warning: TXT 'Tx': text 'A' at FONT=24 runs past the bottom edge of the screen: it spans "
     "y=297..320, the screen 0..319\n"
     "ekran0.txt:3: note: the checker takes a text at FONT=24 as 24 pixels high from Y=297; the firmware decides\n"},
    // VAR16: fx3.1 is 5 characters, 50 pixels at FONT=16.
    {"number_ends_on_the_right_edge", {{"ekran0.txt", var16("Va", 430, 0, "brak")}}, ""},
    {"number_one_pixel_past_the_right_edge", {{"ekran0.txt", var16("Va", 431, 0, "brak")}},
     "ekran0.txt:9: warning: VAR16 'Va': the number of FORMAT=fx3.1 (5 characters) at FONT=16 runs past the right "
     "edge of the screen: it spans x=431..480, the screen 0..479\n"
     "ekran0.txt:9: note: the checker takes 10 pixels a character at FONT=16 and X=431 as the text's left edge "
     "(ROWNAJ=do lewej); the firmware decides\n"},
    // LISTA_TXT: its widest entry, 9 characters of 7 pixels at FONT=12; the
    // second list's entries are short.
    {"text_list_ends_on_the_right_edge",
     {{"ekran0.txt", text_list(417)}, {"tryby.txt", "0;Lato\n1;Wylaczony\n"}, {"opisy.txt", "0;a\n1;b\n"}},
     ""},
    {"text_list_one_pixel_past_the_right_edge",
     {{"ekran0.txt", text_list(418)}, {"tryby.txt", "0;Lato\n1;Wylaczony\n"}, {"opisy.txt", "0;a\n1;b\n"}},
     "ekran0.txt:10: warning: LISTA_TXT 'Li': entry 'Wylaczony' (tryby.txt:2) at FONT=12 runs past the right edge "
     "of the screen: it spans x=418..480, the screen 0..479\n"
     "ekran0.txt:10: note: the checker takes 7 pixels a character at FONT=12 and X=418 as the text's left edge "
     "(ROWNAJ=do lewej); the firmware decides\n"},
    // LISTA_ALERT: 12 characters of 5 pixels at FONT=8.
    {"alert_list_ends_on_the_right_edge",
     {{"ekran0.txt", alert_list(420)}, {"alarmy.txt", "0;TEMP;1;Alarm ogolny\n"}},
     ""},
    {"alert_list_one_pixel_past_the_right_edge",
     {{"ekran0.txt", alert_list(421)}, {"alarmy.txt", "0;TEMP;1;Alarm ogolny\n"}},
     "ekran0.txt:9: warning: LISTA_ALERT 'Al': entry 'Alarm ogolny' (alarmy.txt:1) at FONT=8 runs past the right "
     "edge of the screen: it spans x=421..480, the screen 0..479\n"
     "ekran0.txt:9: note: the checker takes 5 pixels a character at FONT=8 and X=421 as the text's left edge "
     "(ROWNAJ=do lewej); the firmware decides\n"},
    // A key's caption at FONT=16: 'Start' is 50 pixels wide, 16 high.
    {"caption_as_wide_as_its_key", {{"ekran0.txt", key("Kl", 0, 0, 50, 16, "", "Start")}}, ""},
    {"caption_one_pixel_wider_than_its_key", {{"ekran0.txt", key("Kl", 0, 0, 49, 16, "", "Start")}},
     "ekran0.txt:3: warning: KLAWISZ_EKRAN 'Kl': caption 'Start' at FONT=16 is 50 pixels wide, wider than its W=49 "
     "(line 6)\n"
     "ekran0.txt:3: note: the checker takes a key's caption at FONT=16 and 10 pixels a character; the firmware "
     "decides\n"},
    {"caption_one_pixel_higher_than_its_key", {{"ekran0.txt", key("Kl", 0, 0, 50, 15, "", "Start")}},
     "ekran0.txt:3: warning: KLAWISZ_EKRAN 'Kl': caption 'Start' at FONT=16 is 16 pixels high, higher than its H=15 "
     "(line 7)\n"
     "ekran0.txt:3: note: the checker takes a key's caption at FONT=16 and 10 pixels a character; the firmware "
     "decides\n"},
    // A frame's name, 'Kociol' at FONT=20: 72 pixels.
    {"frame_name_as_wide_as_its_frame", {{"ekran0.txt", frame(72)}}, ""},
    {"frame_name_one_pixel_wider_than_its_frame", {{"ekran0.txt", frame(71)}},
     "ekran0.txt:3: warning: RAMKA 'Ra': name 'Kociol' at FONT=20 is 72 pixels wide, wider than its W=71 (line 6)\n"
     "ekran0.txt:3: note: the checker takes 12 pixels a character at FONT=20; the firmware decides\n"},
};

class LintLayoutTest : public vxctest::TempDirTest, public ::testing::WithParamInterface<Layout> {};

TEST_P(LintLayoutTest, ReportsTextsPastTheirEdgesAndOverlappingTouches) {
  const Layout& c = GetParam();
  lay_out("", dir_);
  for (const auto& [name, text] : c.files) vxctest::write_file(dir_ / name, text);
  const Lint r = lint(dir_, "--disable=unused");
  EXPECT_EQ(linttest::without_ids(r.err), c.expected);
  EXPECT_EQ(r.status, 0);
}

INSTANTIATE_TEST_SUITE_P(Table, LintLayoutTest, ::testing::ValuesIn(kLayouts),
                         [](const auto& i) { return std::string(i.param.label); });

// errors_over_32: a project with 8 controller files of nine lines that hold
// no key at all; every line is one finding, well past the compiler's 32.
TEST_F(LintTest, LintReportsEveryLinePastTheCompilersLimit) {
  vxctest::copy_fixture("errors_over_32", dir_);
  const Lint r = lint(dir_);
  std::string expected =
      "projekt.txt:1: error: expected 'ID=' (line 1 of projekt.txt), found 'ID'\n"
      "projekt.txt:1: note: the key is 'ID=', with its '='\n"
      "projekt.txt:2: error: expected 'NAZWA=' (line 2 of projekt.txt), found 'NAZWA'\n"
      "projekt.txt:2: note: the key is 'NAZWA=', with its '='\n";
  const char* keys[] = {"SL_ADR=", "SL_DFORMAT=", "SL_DADR=", "SL_DSIZE=", "SL_FADR=",
                        "SL_FSIZE=", "ADR_STATUS=", "MAG=", "TOUT="};
  for (int s = 0; s < 8; ++s)
    for (int l = 0; l < 9; ++l) {
      const std::string f = "ster" + std::to_string(s) + ".txt";
      expected += f + ":" + std::to_string(l + 1) + ": error: expected '" + keys[l] + "' (line " +
                  std::to_string(l + 1) + " of " + f + "), found 'brak'\n";
    }
  EXPECT_EQ(linttest::without_ids(r.err), expected);
  EXPECT_EQ(r.status, 1);
}

// Every parameter row of the type table has its value checked: by a common
// handler the checker knows or by a row of its hooks.
TEST(LintRows, EveryRowOfTheTypeTableIsChecked) { EXPECT_EQ(LINT_RowsWithoutCheck(), std::vector<std::string>{}); }

TEST_F(LintTest, LintJsonHoldsTheSameFindings) {
  lay_out("lint_kolor_256", dir_);
  vxctest::write_file("notatki.txt", "x\n");
  const Lint r = lint(dir_, "--format=json");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "");
  const auto doc = nlohmann::json::parse(r.out);
  EXPECT_EQ(doc["tool"], "vxc-lint");
  EXPECT_EQ(doc["errors"], 1);
  EXPECT_EQ(doc["warnings"], 1);
  ASSERT_EQ(doc["findings"].size(), 2u);
  const auto& f = doc["findings"][0];
  EXPECT_EQ(f["file"], "ekran0.txt");
  EXPECT_EQ(f["line"], 9);
  EXPECT_EQ(f["severity"], "error");
  EXPECT_EQ(f["check"], "colour");
  EXPECT_EQ(f["message"], "KOLOR: green 256 is out of range 0..255");
  EXPECT_EQ(f["notes"], nlohmann::json::array({"the compiler stores green 0"}));
  EXPECT_EQ(doc["findings"][1]["line"], 0);
  EXPECT_EQ(doc["findings"][1]["severity"], "warning");
}

// Every finding line ends in its check's ID, and every check is in the
// documentation's table of checks, which names no other.
TEST_F(LintTest, FindingsNameTheirCheckAsTheDocsDo) {
  lay_out("lint_kolor_256", dir_);
  const Lint r = lint(dir_);
  EXPECT_EQ(r.err,
            "ekran0.txt:9: error: KOLOR: green 256 is out of range 0..255 [colour]\n"
            "ekran0.txt:9: note: the compiler stores green 0\n");
  const std::string docs = read_file(fs::path(VXC_TESTS) / ".." / "docs" / "lint.md");
  std::vector<std::string> table;
  for (std::size_t at = 0; (at = docs.find("\n| `", at)) != std::string::npos;) {
    at += 4;
    table.push_back(docs.substr(at, docs.find('`', at) - at));
  }
  std::vector<std::string> checks;
  for (int i = 0; i < LINT_CHECK_COUNT; ++i) checks.push_back(LINT_CHECKS[i].id);
  EXPECT_EQ(table, checks);
}

// --disable leaves out the findings of the checks named, also for the exit
// status; a name that is no check is a wrong command line.
TEST_F(LintTest, DisabledChecksAreLeftOut) {
  lay_out("lint_kolor_256", dir_);
  vxctest::write_file("notatki.txt", "x\n");
  Lint r = lint(dir_, "--disable=colour");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err,
            "notatki.txt: warning: file notatki.txt is not used by the project (no object names it as a list) "
            "[unused]\n");
  r = lint(dir_, "--disable=unused,colour --format=json");
  EXPECT_EQ(r.status, 0);
  const auto doc = nlohmann::json::parse(r.out);
  EXPECT_EQ(doc["findings"].size(), 0u);
  EXPECT_EQ(doc["errors"], 0);
  EXPECT_EQ(doc["warnings"], 0);
  for (const char* bad : {"--disable=kolor", "--disable=colour,", "--disable="}) {
    r = lint(dir_, bad);
    EXPECT_EQ(r.status, 2) << bad;
    EXPECT_EQ(r.err.substr(0, 25), "vxc-lint: unknown check '") << bad;
  }
}

// --format=sarif: a SARIF 2.1.0 log valid under the schema of the objects
// it writes, with every check a rule and every finding a result at its file
// (a URI, blanks encoded) and line.
TEST_F(LintTest, SarifLogIsValidAndHoldsTheFindings) {
  fs::create_directory("p q");
  lay_out("lint_kolor_256", dir_ / "p q");
  vxctest::write_file(dir_ / "p q" / "notatki.txt", "x\n");
  const Lint r = lint(dir_, "--format=sarif \"p q\"");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "");
  vxctest::write_file(dir_ / "log.sarif", r.out);
  const Lint v = vxctest::run_program(dir_, "/usr/bin/python3",
                                      vxctest::quote_arg(std::string(VXC_TESTS) + "/lint/validate_sarif.py") + " " +
                                          vxctest::quote_arg(std::string(VXC_TESTS) +
                                                             "/lint/data/sarif-2.1.0-core.schema.json") +
                                          " log.sarif");
  EXPECT_EQ(v.status, 0) << v.err;
  const auto log = nlohmann::json::parse(r.out);
  EXPECT_EQ(log["version"], "2.1.0");
  const auto& run = log["runs"][0];
  EXPECT_EQ(run["tool"]["driver"]["name"], "vxc-lint");
  ASSERT_EQ(run["tool"]["driver"]["rules"].size(), static_cast<std::size_t>(LINT_CHECK_COUNT));
  ASSERT_EQ(run["results"].size(), 2u);
  const auto& e = run["results"][0];
  EXPECT_EQ(e["ruleId"], "colour");
  EXPECT_EQ(run["tool"]["driver"]["rules"][e["ruleIndex"].get<int>()]["id"], "colour");
  EXPECT_EQ(e["level"], "error");
  EXPECT_EQ(e["message"]["text"], "KOLOR: green 256 is out of range 0..255\nnote: the compiler stores green 0");
  EXPECT_EQ(e["locations"][0]["physicalLocation"]["artifactLocation"]["uri"], "p%20q/ekran0.txt");
  EXPECT_EQ(e["locations"][0]["physicalLocation"]["region"]["startLine"], 9);
  const auto& w = run["results"][1];
  EXPECT_EQ(w["level"], "warning");
  EXPECT_EQ(w["locations"][0]["physicalLocation"]["artifactLocation"]["uri"], "p%20q/notatki.txt");
  EXPECT_FALSE(w["locations"][0]["physicalLocation"].contains("region"));  // the file as a whole
}

// Texts in project files need not be UTF-8; the document stays valid JSON.
TEST_F(LintTest, LintJsonSurvivesBytesThatAreNotUtf8) {
  lay_out("", dir_);
  std::string ekran = read_file("ekran0.txt");
  ekran.replace(ekran.find("Palnik pracuje"), 14, "Palnik \xB3\xB9" "czy");
  vxctest::write_file("ekran0.txt", ekran);
  const Lint r = lint(dir_, "--format=json");
  EXPECT_EQ(r.status, 0);
  const auto doc = nlohmann::json::parse(r.out);
  EXPECT_EQ(doc["findings"][0]["message"],
            "byte 0xB3 is not in the panel's character set, printable ASCII (2 such characters on this line)");
}

TEST_F(LintTest, LintWerrorCountsWarnings) {
  lay_out("lint_font", dir_);
  EXPECT_EQ(lint(dir_).status, 0);
  EXPECT_EQ(lint(dir_, "--werror").status, 1);
}

TEST_F(LintTest, LintCommandLine) {
  fs::create_directory("p");
  lay_out("lint_kolor_256", dir_ / "p");
  Lint r = lint(dir_, "p");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err.substr(0, 32), "p/ekran0.txt:9: error: KOLOR: gr");
  r = lint(dir_, "--help");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out.substr(0, 16), "Usage: vxc-lint ");
  r = lint(dir_, "--version");
  EXPECT_EQ(r.out, "vxc-lint v7.00 28022025\n");
  for (const std::string bad : {"--bogus", "--format=xml p", "p p", "nie_ma"}) {
    SCOPED_TRACE(bad);
    r = lint(dir_, bad);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err.substr(0, 10), "vxc-lint: ");
  }
}

// The compiler's own run places every message at the file and line it was
// reading, also the parsers' messages about a controller file, which the
// compiler itself prints with the last screen's line.
TEST_F(LintTest, ShadowRunPlacesTheCompilersMessages) {
  lay_out("lint_ster_line", dir_);
  vxctest::copy_fixture("lint_register_missing", dir_);
  const ShadowRun run = LINT_Shadow();
  std::vector<std::string> got;
  for (const CompilerMessage& m : run.messages)
    got.push_back(std::string(m.error ? "E " : "W ") + m.file + ":" + std::to_string(m.line) + " " + m.text);
  EXPECT_EQ(got, (std::vector<std::string>{
                     "E ster0.txt:4 ster0.txt (L=3) - niepoprawny argument 1OO - wymagana liczba calkowita",
                     "E ster0.txt:7 ster0.txt - niepoprawny adres rejestru 0 ?   0 < ADR < 0",
                     "E ekran0.txt:11 E0L2->Napis (L=11) - niepoprawny argument PALNIKK - wymagana liczba calkowita",
                 }));
  EXPECT_TRUE(run.text_files.count("rejestry.txt"));
  EXPECT_TRUE(run.pictures.count("pasek.bmp"));
}

// One process checks one project after another, each run with its own
// state: the findings of each are those of vxc-lint alone on it, whatever
// was checked before (a list, a register list, a picture read by an earlier
// run is read again).
TEST_F(LintTest, RunsInOneProcessDoNotShareState) {
  const std::vector<std::string> cases = {"lint_register_missing", "lint_kolor_256", "", "lint_register_missing"};
  std::vector<std::string> alone;
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const fs::path p = dir_ / ("p" + std::to_string(i));
    vxctest::copy_fixture("lint_base", p);
    if (!cases[i].empty()) vxctest::copy_fixture(cases[i], p);
    alone.push_back(lint(p).err);
  }
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i]);
    fs::current_path(dir_ / ("p" + std::to_string(i)));
    const Findings found = LINT_Run();
    std::FILE* text = std::tmpfile();
    ASSERT_NE(text, nullptr);
    LINT_PrintText(text, found, "");
    std::rewind(text);
    std::string got;
    for (int c; (c = std::fgetc(text)) != EOF;) got += static_cast<char>(c);
    std::fclose(text);
    EXPECT_EQ(got, alone[i]);
  }
  fs::current_path(dir_);
  EXPECT_NE(alone[0], "");
  EXPECT_EQ(alone[2], "");
}

// A message of the compiler that no finding explains is reported as it
// stands; one that a finding of the same block explains is not repeated.
TEST_F(LintTest, MergeReportsWhatNoFindingExplains) {
  lay_out("", dir_);
  LintRun f;
  f.blocks["ekran0.txt"] = {{2, 12}, {13, 22}};
  f.error("ekran0.txt", 5, "number", "X: 'a' is not an integer");
  ShadowRun run;
  run.messages = {{true, "ekran0.txt", 9, "explained by line 5"},
                  {true, "ekran0.txt", 14, "E0L13->Pasek - unexplained"},
                  {false, "ekran0.txt", 3, "warning explained by an error"},
                  {true, "nie_ma.txt", 7, "about a file that is not there"}};
  LINT_Merge(f, run);
  std::vector<std::string> got;
  for (const Finding& g : f.all())
    got.push_back(g.file + ":" + std::to_string(g.line) + " " + g.check + " " + g.message);
  EXPECT_EQ(got, (std::vector<std::string>{"ekran0.txt:5 number X: 'a' is not an integer",
                                           "ekran0.txt:14 compiler the compiler reports: E0L13->Pasek - unexplained",
                                           "nie_ma.txt:0 compiler the compiler reports: about a file that is not there"}));
}

}  // namespace

TEST(LintDistance, EditsBetweenTwoWords) {
  const struct {
    const char* a;
    const char* b;
    int d;
  } cases[] = {{"", "", 0}, {"", "abc", 3}, {"abc", "", 3}, {"abc", "abc", 0}, {"kitten", "sitting", 3},
               {"TEMP", "TMEP", 2}, {"X", "XY", 1}};
  for (const auto& c : cases) EXPECT_EQ(LINT_Distance(c.a, c.b), c.d) << c.a << " " << c.b;
}

// Letter case is no edit, and a count past its cap stops at cap + 1: the
// register list's "did you mean" passes the best distance found so far.
TEST(LintDistance, CaseFoldedAndCapped) {
  EXPECT_EQ(LINT_Distance("Temp", "tEMP"), 0);
  EXPECT_EQ(LINT_Distance("TEMQ", "temp"), 1);
  EXPECT_EQ(LINT_Distance("kitten", "sitting", 3), 3);
  EXPECT_EQ(LINT_Distance("kitten", "sitting", 2), 3);
  EXPECT_EQ(LINT_Distance("abcdef", "uvwxyz", 1), 2);
}

// "Did you mean" names the nearest name, the first of those equally near,
// and nothing when every name is too far.
TEST(LintNearest, TheFirstOfTheNearestNames) {
  EXPECT_EQ(LINT_Nearest("TEMQ", {"TEMP", "TEMR", "TEMPO"}), "TEMP");
  EXPECT_EQ(LINT_Nearest("TEMQ", {"TEMR", "TEMP"}), "TEMR");
  EXPECT_EQ(LINT_Nearest("TEMP", {"TXT", "TEMPO", "TEMP1"}), "TEMPO");
  EXPECT_EQ(LINT_Nearest("ABCDEF", {"XYZ"}), "");
}

// A name is near when at most a third of the longer word differs, at least
// one letter and never more than three: each bound on both sides.
TEST(LintNearest, AtMostAThirdOfTheWordAndThreeLetters) {
  const struct {
    const char* word;
    const char* name;
    bool near;
  } cases[] = {
      {"AB", "AC", true},                       // 2 letters: one may differ
      {"AB", "CD", false},
      {"ABCDEF", "ABCDXY", true},               // 6 letters: two
      {"ABCDEF", "ABCXYZ", false},
      {"ABCDEFGHIJKL", "ABCDEFGHIXYZ", true},   // 12 letters: a third would be four, three at most
      {"ABCDEFGHIJKL", "ABCDEFGHWXYZ", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(LINT_Nearest(c.word, {c.name}), c.near ? c.name : "") << c.word << " " << c.name;
}

// A line without a name is no entry of the index, yet the compiler finds a
// name inside it: "A" on line 1 inside "XAB", before the line "A;2" itself.
class LintRegisterIndexTest : public vxctest::TempDirTest {};
TEST_F(LintRegisterIndexTest, ANameInsideALineWithoutAName) {
  vxctest::write_file("rejestry.txt", ";1;XAB\nA;2\nXAB;3\n");
  LintRun run;
  const Lookup r = LINT_Register(run, "ekran0.txt", 5, "ADR:", "A");
  EXPECT_TRUE(r.found);
  EXPECT_EQ(r.address, 1);
}

// A register name is found in the first line that holds it anywhere, also
// inside a longer text that is no name of the list ("XAB" of "XABY").
class LintRegisterLookupTest : public vxctest::TempDirTest {};
TEST_F(LintRegisterLookupTest, TheFirstLineThatHoldsTheName) {
  vxctest::write_file("rejestry.txt", "XABY;1\nAB;2\nXABC;3\nB;4\n");
  LintRun run;
  const struct {
    const char* name;
    long address;
  } cases[] = {{"AB", 1}, {"XABC", 3}, {"B", 1}, {"ABC", 3}, {"Y", 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Lookup r = LINT_Register(run, "ekran0.txt", 5, "ADR:", c.name);
    EXPECT_TRUE(r.found);
    EXPECT_EQ(r.address, c.address);
  }
}
