// The compiler side of an OpenType run: the run's context, its messages,
// the alias and FontMenuNameDB files, the Type 1 font checks, the output
// file name, and the conversion by the font development kit's OpenType
// compiler (makeotfexe, found through orl::afdko_tool).
//
//   std::string log;
//   auto ctx = hotcb_new("HOT", dirs, &log);     // dirs: font, second, output, CMap, feature
//   try {
//     hotcb_read_fcdb(*ctx, "work/fdb.txt");
//     hotcb_convert(*ctx, params);               // runs the compiler
//   } catch (const HotFatal& f) { result = f.value; }   // "HOT [FATAL] ..." is in the log
//
// Every message goes into the run's log text as "<run> [NOTE] ",
// "[WARNING] ", "[ERROR] " or "[FATAL] " + text + line end. A fatal error
// writes its message and throws HotFatal, which the front end
// (hot_front.h) catches; nothing else throws out of this layer.
//
// Directories are joined to file names without a separator (a directory
// ends with its separator). A name beginning with "/" (or "\", read as
// "/") is used as it stands; a leading ".\" reads as "./".
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace orl::truetype {

// The fatal exit of a run: carries the front end's result (1).
struct HotFatal {
  int value = 1;
};

struct HotAliasRecord {
  std::string source;  // the name used in the font and the feature file
  std::string final_name;
};

struct HotCallbackContext {
  std::string run_name;
  std::string font_dir, second_dir, output_dir, cmap_dir, feature_dir;
  std::string* log = nullptr;
  // Alias records sorted by source name, and the same in file order.
  std::vector<HotAliasRecord> aliases;
  std::vector<HotAliasRecord> alias_file_order;
  // The PostScript font names that have a section in a FontMenuNameDB read
  // by hotcb_read_fcdb, with the database's path.
  std::vector<std::string> fcdb_fonts;
  std::string fcdb_path;
};

// The five directories of a run, as the caller gives them.
struct HotDirectories {
  std::string font_dir, second_dir, output_dir, cmap_dir, feature_dir;
};

std::unique_ptr<HotCallbackContext> hotcb_new(const std::string& run_name, const HotDirectories& dirs,
                                              std::string* log);

// type 0 NOTE, 1 WARNING, 2 ERROR, 3 FATAL (other types write NOTE).
void hotcb_message(HotCallbackContext& ctx, int type, const std::string& text);
void hotcb_warn(HotCallbackContext& ctx, const std::string& text);
// Writes the text as a FATAL message and throws HotFatal{1}.
[[noreturn]] void hotcb_abort(HotCallbackContext& ctx, const std::string& text);

// A file name in a directory (see above); names given without one (the
// feature, database and alias files) go through hotcb_join("", name).
std::string hotcb_join(const std::string& dir, const std::string& name);
// A path as an argument of the compiler: one that begins with "-" gets
// "./" in front, so that it cannot be taken for an option.
std::string hotcb_compiler_arg(const std::string& path);

// Reads an alias file: one record per line, the final name, then the source
// name, blank-separated, optionally followed by a "#" comment; empty lines
// and "#" lines are skipped. A glyph name starts with a letter, "_" or ".",
// goes on with letters, digits, "_" and ".", has at most 31 characters, and
// one starting with "." reaches a letter or "_". A malformed line gives the
// warning "<why> [%s:%d] (record skipped)" with "syntax error", a source
// name seen before the same with "duplicate name". A line of 255 or more
// characters before its line end is fatal: "line
// too long [%s %d]" (the last line may lack its line end). An unreadable
// file is fatal ("file error <%s> [%s]").
void hotcb_read_alias_db(HotCallbackContext& ctx, const char* path);
// The final name of an alias record for `name`, else `name` itself.
std::string hotcb_final_glyph_name(const HotCallbackContext& ctx, const std::string& name);

// Reads a FontMenuNameDB file: the names of its "[PSName]" sections. An
// unreadable file is fatal.
void hotcb_read_fcdb(HotCallbackContext& ctx, const char* path);
// True when a database read by hotcb_read_fcdb has a section of the font.
bool hotcb_fcdb_has_font(const HotCallbackContext& ctx, const std::string& font_name);

// The OpenType file of a font name: output directory + name + ".otf"; a
// name of 28 or more characters is shortened first (style words replaced
// by their abbreviations, in the order of the table, until the name has
// at most 27 characters, else cut to 27) with the warning "filename too
// long [%s]; %s to [%s]" ("edited" or "truncated").
std::string hotcb_otf_name(HotCallbackContext& ctx, const std::string& font_name);
// The shortening alone: the new name and whether only the table was used.
std::string hot_shorten_font_name(const std::string& font_name, bool* edited);

// What the checks of a Type 1 font file learned.
struct HotFontInfo {
  std::string font_name;  // /FontName, "" when not found
  bool cid = false;       // a CID-keyed font
};

// Reads and checks the font file: its first bytes are "%!" (PFA) or
// 0x80 0x01 (PFB), the PFB segments are sound. Fatal otherwise ("unknown
// file type [%s]", "invalid segment [%s]", "file error <%s> [%s]").
HotFontInfo hotcb_read_font(HotCallbackContext& ctx, const std::string& path);

// The parameters of a full conversion (the caller's names; null: not given).
struct HotConvertParams {
  const char* font_file = nullptr;
  const char* otf_file = nullptr;
  const char* feature_file = nullptr;
  const char* unicode_cmap = nullptr;
  const char* vertical_cmap = nullptr;
  const char* mac_cmap = nullptr;
  std::uint16_t convert_flags = 0;  // 0x20: subroutinize the charstrings
  std::uint16_t other_flags = 0;    // 0x1 bold, 0x10 italic
  bool use_alias = false;           // an alias file was read: its records rename and order the glyphs
};

// The full conversion of one Type 1 font into an OpenType font:
// "." to the log, the font checks, a CID font's CMaps ("Unicode CMap not
// specified [%s]", "Macintosh CMap not specified [%s]"), the database
// lookup ("not in database [%s]" when the font has no section, and the
// compiler then runs without the database), the output name, then
//   makeotfexe -f <font> -o <temporary> [-ff F] [-mf fdb] [-ch/-cv/-cm CMAP]
//              [-gf alias -ga] [-b] [-i] [-S|-nS] -r [-nga]
// The compiler's lines go into the log with their leading "makeotfexe "
// replaced by the run name. The temporary file beside the target replaces
// it only when the compiler ended with status 0 and wrote something; any
// other end is fatal and leaves the target as it was.
void hotcb_convert(HotCallbackContext& ctx, const HotConvertParams& params);

// Runs the compiler with `args` (after the program path) and copies its
// lines into the log, those for which `keep` (when given) says true. True
// when it ended by itself with status 0; a compiler that cannot be started,
// is stopped at the time limit or ends by a signal is fatal.
bool hotcb_run_compiler(HotCallbackContext& ctx, const std::vector<std::string>& args,
                        const std::function<bool(const std::string&)>& keep = {});
// The copying alone: each line of `text` (LF or CRLF; a NUL becomes "?"),
// its leading "makeotfexe " replaced by the run name and a blank.
void hotcb_copy_compiler_lines(HotCallbackContext& ctx, const std::string& text,
                               const std::function<bool(const std::string&)>& keep = {});

}  // namespace orl::truetype
