// The compiler side of an OpenType run: see hot_callbacks.h.
#include "truetype/otf/hot_callbacks.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <system_error>

#include "import/type1/type1_reader.h"
#include "platform/core/child_process.h"

namespace orl::truetype {
namespace {

// unique_ptr does not call its deleter for null, so a failed fopen never reaches fclose.
struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// The compiler may run long on a big font; a hung one is stopped.
constexpr int kCompilerTimeLimitMs = 10 * 60 * 1000;

// Plain ranges instead of the C library's tests: the result does not depend on the locale, and
// bytes above 127 that are negative as char simply fail.
bool is_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; }

// One glyph name of an alias line at p; its end, or null when malformed.
const char* scan_alias_name(const char* p) {
  const char* start = p;
  if (!(is_letter(*p) || *p == '_' || *p == '.')) return nullptr;
  // A name that begins with a dot needs a letter or underscore somewhere after it: ".notdef"
  // passes, while "." and ".1" do not. Others are complete from their first character.
  bool reached = *p != '.';
  for (++p; is_letter(*p) || is_digit(*p) || *p == '_' || *p == '.'; ++p)
    if (!reached && (is_letter(*p) || *p == '_')) reached = true;
  // At most 31 characters. The caller must check what follows the returned end, as the scan just
  // stops at the first foreign character.
  if (!reached || p - start > 31) return nullptr;
  return p;
}

[[noreturn]] void file_error(HotCallbackContext& ctx, int err, const std::string& path) {
  hotcb_abort(ctx, "file error <" + std::string(std::strerror(err)) + "> [" + path + "]");
}

// Reads up to 255 characters, through a line end when one comes first.
bool read_piece(std::FILE* f, std::string* piece) {
  piece->clear();
  // c is an int so that byte 0xFF is not taken for EOF. False comes back only when nothing was
  // read, and the caller tells end of file from a read error with ferror.
  for (int c; piece->size() < 255 && (c = std::getc(f)) != EOF;) {
    piece->push_back(static_cast<char>(c));
    if (c == '\n') break;
  }
  return !piece->empty();
}

// The style words of font names and their abbreviations, in search order.
constexpr const char* kShortNames[][2] = {
    {"Bold", "Bd"},      {"Book", "Bk"},     {"Demi", "Dm"},      {"Nord", "Nd"},       {"Semi", "Sm"},
    {"Thin", "Th"},      {"Black", "Blk"},   {"Extra", "X"},      {"Heavy", "Hv"},      {"Light", "Lt"},
    {"Roman", "Rm"},     {"Super", "Su"},    {"Swash", "Sw"},     {"Ultra", "Ult"},     {"Expert", "Exp"},
    {"Italic", "It"},    {"Kursiv", "Ks"},   {"Medium", "Md"},    {"Narrow", "Nr"},     {"Poster", "Po"},
    {"Script", "Scr"},   {"Shaded", "Sh"},   {"Sloped", "Sl"},    {"Compact", "Ct"},    {"Display", "DS"},
    {"Oblique", "Obl"},  {"Outline", "Ou"},  {"Regular", "Rg"},   {"Rounded", "Rd"},    {"Slanted", "Sl"},
    {"Titling", "Ti"},   {"Upright", "Up"},  {"Extended", "Ex"},  {"Inclined", "Ic"},   {"Alternate", "Alt"},
    {"Condensed", "Cn"}, {"Oldstyle", "OS"}, {"Ornaments", "Or"}, {"Compressed", "Cm"},
};

}  // namespace

std::unique_ptr<HotCallbackContext> hotcb_new(const std::string& run_name, const HotDirectories& dirs,
                                              std::string* log) {
  // Only the pointer to the log is kept, so the string must outlive the context. With a null log
  // the run is silent, but fatal errors still throw.
  auto ctx = std::make_unique<HotCallbackContext>();
  ctx->run_name = run_name;
  ctx->font_dir = dirs.font_dir;
  ctx->second_dir = dirs.second_dir;
  ctx->output_dir = dirs.output_dir;
  ctx->cmap_dir = dirs.cmap_dir;
  ctx->feature_dir = dirs.feature_dir;
  ctx->log = log;
  return ctx;
}

void hotcb_message(HotCallbackContext& ctx, int type, const std::string& text) {
  static constexpr const char* kLevels[] = {" [NOTE] ", " [WARNING] ", " [ERROR] ", " [FATAL] "};
  // A type outside 0 to 3 is logged as a note, which keeps the index within the table.
  if (ctx.log == nullptr) return;
  *ctx.log += ctx.run_name;
  *ctx.log += kLevels[type >= 0 && type <= 3 ? type : 0];
  *ctx.log += text;
  *ctx.log += '\n';
}

void hotcb_warn(HotCallbackContext& ctx, const std::string& text) { hotcb_message(ctx, 1, text); }

void hotcb_abort(HotCallbackContext& ctx, const std::string& text) {
  // The message is logged before the throw, because HotFatal itself carries only a number. Control
  // never returns to the caller.
  hotcb_message(ctx, 3, text);
  throw HotFatal{1};
}

// A path such as "-a.txt" would be read as an option, so it is passed as "./-a.txt".
std::string hotcb_compiler_arg(const std::string& path) { return !path.empty() && path[0] == '-' ? "./" + path : path; }

// No separator is inserted, so a directory must bring its own at the end: "out" and "a.otf" give
// "outa.otf". Only a leading ".\" of either part and the last backslash of the directory are
// turned round; backslashes further inside stay.
std::string hotcb_join(const std::string& dir, const std::string& name) {
  // A rooted name ignores the directory.
  if (!name.empty() && (name[0] == '/' || name[0] == '\\')) return "/" + name.substr(1);
  std::string d = dir;
  if (d.size() >= 2 && d[0] == '.' && d[1] == '\\') d[1] = '/';
  if (!d.empty() && d.back() == '\\') d.back() = '/';
  std::string n = name;
  if (n.size() >= 2 && n[0] == '.' && n[1] == '\\') n[1] = '/';
  return d + n;
}

void hotcb_read_alias_db(HotCallbackContext& ctx, const char* path) {
  // A second call replaces the records of the first. Two lists are filled: aliases sorted by
  // source name for lookup, alias_file_order as written for the compiler.
  ctx.aliases.clear();
  ctx.alias_file_order.clear();
  File f(std::fopen(hotcb_join("", path).c_str(), "rb"));
  if (!f) file_error(ctx, errno, path);
  int line_no = 0;
  std::string piece;
  while (read_piece(f.get(), &piece)) {
    ++line_no;
    // A piece of 255 characters without a line end is part of a longer
    // line. A shorter last line without one is a whole line.
    if (piece.back() != '\n' && piece.size() >= 255)
      hotcb_abort(ctx, "line too long [" + std::string(path) + " " + std::to_string(line_no) + "]");
    // A NUL byte makes the line malformed instead of ending it early.
    std::replace(piece.begin(), piece.end(), '\0', '\x01');
    const char* buf = piece.c_str();
    const char* p = buf;
    while (is_blank(*p)) ++p;
    if (*p == '\0' || *p == '#') continue;
    // A record is the final name, blanks, the source name and an optional comment. q and
    // source_end are null for a malformed name, so each step below runs only while ok holds.
    const char* final_end = scan_alias_name(p);
    const char* q = final_end;
    bool ok = q != nullptr && is_blank(*q);
    const char* source = nullptr;
    const char* source_end = nullptr;
    if (ok) {
      while (is_blank(*q)) ++q;
      source = q;
      source_end = scan_alias_name(q);
      ok = source_end != nullptr;
    }
    if (ok) {
      const char* r = source_end;
      while (is_blank(*r)) ++r;
      // Nothing but a comment may follow the source name: "A a # x" is accepted, "A a b" and "A
      // a#x" are not.
      ok = *r == '\0' || *r == '#';
      // A comment must be set off from the source name.
      if (ok && *r == '#' && r == source_end) ok = false;
    }
    // A bad record costs only a warning with its line number; overlong lines and read errors end
    // the run.
    auto skipped = [&](const char* why) {
      hotcb_warn(ctx, std::string(why) + " [" + path + ":" + std::to_string(line_no) + "] (record skipped)");
    };
    if (!ok) {
      skipped("syntax error");
      continue;
    }
    HotAliasRecord rec{std::string(source, source_end), std::string(p, final_end)};
    // Finds the place that keeps the list sorted by source, on which the binary search of
    // hotcb_final_glyph_name depends. The lines "B b" and "A a" end up as a, b here and as b, a in
    // the file order.
    auto it = std::lower_bound(ctx.aliases.begin(), ctx.aliases.end(), rec.source,
                               [](const HotAliasRecord& a, const std::string& s) { return a.source < s; });
    // The first record of a source name wins. Only the source is checked, so two sources may share
    // a final name.
    if (it != ctx.aliases.end() && it->source == rec.source) {
      skipped("duplicate name");
      continue;
    }
    ctx.aliases.insert(it, rec);
    // The insertion above copied the record, so it can be moved from here; the iterator is no
    // longer valid after it.
    ctx.alias_file_order.push_back(std::move(rec));
  }
  // read_piece ends alike at the end of the file and on an error, so the error is told apart here.
  if (std::ferror(f.get())) file_error(ctx, errno, path);
}

std::string hotcb_final_glyph_name(const HotCallbackContext& ctx, const std::string& name) {
  auto it = std::lower_bound(ctx.aliases.begin(), ctx.aliases.end(), name,
                             [](const HotAliasRecord& a, const std::string& s) { return a.source < s; });
  // lower_bound may stop at the next greater name, hence the test for equality. A name without a
  // record is its own final name.
  if (it != ctx.aliases.end() && it->source == name) return it->final_name;
  return name;
}

void hotcb_read_fcdb(HotCallbackContext& ctx, const char* path) {
  std::ifstream in(hotcb_join("", path), std::ios::binary);
  if (!in) file_error(ctx, errno, path);
  // A non-empty path is how hotcb_convert knows that a database was read, even one without any
  // font.
  ctx.fcdb_path = hotcb_join("", path);
  std::string line;
  while (std::getline(in, line)) {
    // Only section heads count: " [Foo-Bold] x" adds "Foo-Bold". Other lines, and heads without a
    // closing bracket, are passed over. The names are added to those of earlier calls.
    std::size_t p = line.find_first_not_of(" \t\r");
    if (p == std::string::npos || line[p] != '[') continue;
    std::size_t close = line.find(']', p + 1);
    if (close == std::string::npos) continue;
    ctx.fcdb_fonts.push_back(line.substr(p + 1, close - p - 1));
  }
  if (in.bad()) file_error(ctx, errno, path);
}

bool hotcb_fcdb_has_font(const HotCallbackContext& ctx, const std::string& font_name) {
  return std::find(ctx.fcdb_fonts.begin(), ctx.fcdb_fonts.end(), font_name) != ctx.fcdb_fonts.end();
}

std::string hot_shorten_font_name(const std::string& font_name, bool* edited) {
  std::string name = font_name;
  *edited = true;
  // Each pass shortens the first occurrence of the first table word found, then starts again at
  // the top. "SampleProCondensedBoldItalic" has 28 characters; Bold becomes Bd, which makes 26,
  // and the loop stops. It must end because every abbreviation is shorter than its word, a rule
  // that new entries have to keep.
  while (name.size() > 27) {
    bool replaced = false;
    for (const auto& entry : kShortNames) {
      std::size_t at = name.find(entry[0]);
      if (at == std::string::npos) continue;
      name.replace(at, std::strlen(entry[0]), entry[1]);
      replaced = true;
      break;
    }
    if (!replaced) {
      // No word is left to shorten, so the rest is cut. The caller then hears "truncated", even if
      // earlier passes had replaced words.
      name.resize(27);
      *edited = false;
    }
  }
  return name;
}

std::string hotcb_otf_name(HotCallbackContext& ctx, const std::string& font_name) {
  // 27 characters and ".otf" make a file name of 31 at most. A font name of 28 or more goes
  // through the shortening, with a warning that shows both names.
  if (font_name.size() < 28) return hotcb_join(ctx.output_dir, font_name + ".otf");
  bool edited = true;
  std::string short_name = hot_shorten_font_name(font_name, &edited);
  hotcb_warn(
      ctx, "filename too long [" + font_name + "]; " + (edited ? "edited" : "truncated") + " to [" + short_name + "]");
  return hotcb_join(ctx.output_dir, short_name + ".otf");
}

HotFontInfo hotcb_read_font(HotCallbackContext& ctx, const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) file_error(ctx, errno, path);
  std::vector<std::uint8_t> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) file_error(ctx, errno, path);
  // A PFA is known by "%!" and a PFB by the bytes 0x80 0x01 of its first segment; files under two
  // bytes are neither.
  const bool pfa = data.size() >= 2 && data[0] == '%' && data[1] == '!';
  const bool pfb = data.size() >= 2 && data[0] == 0x80 && data[1] == 0x01;
  if (!pfa && !pfb) hotcb_abort(ctx, "unknown file type [" + path + "]");
  // The segments are unwrapped before the keys are searched for, so that no segment header lies
  // within the text.
  if (pfb && unwrap_pfb(data.data(), static_cast<long>(data.size())) != 0)
    hotcb_abort(ctx, "invalid segment [" + path + "]");
  HotFontInfo info;
  const long length = static_cast<long>(data.size());
  long pos = 0;
  char value[256];
  auto value_after = [&](const char* key) -> std::string {
    // find_key gives 0 when the key is absent and otherwise leaves its place in the shared pos;
    // the value is read from n bytes behind that.
    int n = find_key(data.data(), length, key, &pos);
    if (n == 0) return {};
    const long at = pos + n;
    key_value_text(reinterpret_cast<const char*>(data.data()) + at, length - at, value, sizeof value);
    return value;
  };
  info.cid = find_key(data.data(), length, "/CIDFontType", &pos) != 0 ||
             find_key(data.data(), length, "/CIDFontName", &pos) != 0;
  // A CID font is named by /CIDFontName, with /FontName as the fallback. The name stays empty when
  // neither gives a value.
  info.font_name = info.cid ? value_after("/CIDFontName") : "";
  if (info.font_name.empty()) info.font_name = value_after("/FontName");
  return info;
}

void hotcb_copy_compiler_lines(HotCallbackContext& ctx, const std::string& text,
                               const std::function<bool(const std::string&)>& keep) {
  static const std::string kPrefix = "makeotfexe ";
  std::size_t pos = 0;
  while (pos < text.size()) {
    // A last line without a line end is still copied, while a final line end adds no empty line.
    std::size_t nl = text.find('\n', pos);
    std::size_t end = nl == std::string::npos ? text.size() : nl;
    std::string line = text.substr(pos, end - pos);
    pos = end + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // The log is text: a stray NUL would cut the line short for a reader.
    std::replace(line.begin(), line.end(), '\0', '?');
    // The filter sees the line without its CR but still with the compiler's own prefix.
    if (keep && !keep(line)) continue;
    // The compiler's lines take the form of hotcb_message: for a run named "RUN", "makeotfexe
    // [WARNING] x" becomes "RUN [WARNING] x".
    if (line.compare(0, kPrefix.size(), kPrefix) == 0) line = ctx.run_name + " " + line.substr(kPrefix.size());
    if (ctx.log != nullptr) *ctx.log += line + '\n';
  }
}

bool hotcb_run_compiler(HotCallbackContext& ctx, const std::vector<std::string>& args,
                        const std::function<bool(const std::string&)>& keep) {
  std::vector<std::string> argv{afdko_tool("makeotfexe")};
  argv.insert(argv.end(), args.begin(), args.end());
  ChildOptions options;
  options.time_limit_ms = kCompilerTimeLimitMs;
  ChildRun r = run_child(argv, options);
  if (!r.started) hotcb_abort(ctx, "cannot run <" + r.error + "> [" + argv[0] + "]");
  // The output is copied before the time limit and signal are checked, so the log shows what the
  // compiler said before it was stopped. All of its standard output comes before its error output.
  hotcb_copy_compiler_lines(ctx, r.out, keep);
  hotcb_copy_compiler_lines(ctx, r.err, keep);
  if (r.timed_out) hotcb_abort(ctx, "the compiler did not finish in time [" + argv[0] + "]");
  if (r.signal != 0) hotcb_abort(ctx, "the compiler was ended by signal " + std::to_string(r.signal));
  // A failing exit code is returned, not fatal here: the callers first look at the output file and
  // name the target in their own message.
  return r.exit_code == 0;
}

void hotcb_convert(HotCallbackContext& ctx, const HotConvertParams& params) {
  if (ctx.log != nullptr) *ctx.log += ".\n";
  const std::string input = hotcb_join(ctx.font_dir, params.font_file != nullptr ? params.font_file : "");
  HotFontInfo font = hotcb_read_font(ctx, input);
  if (font.cid) {
    // A CID font needs both the Unicode and the Macintosh CMap; the vertical one is optional. This
    // is checked before anything is created.
    if (params.unicode_cmap == nullptr) hotcb_abort(ctx, "Unicode CMap not specified [" + input + "]");
    if (params.mac_cmap == nullptr) hotcb_abort(ctx, "Macintosh CMap not specified [" + input + "]");
  }
  std::vector<std::string> args{"-f", hotcb_compiler_arg(input)};
  const std::string target =
      params.otf_file != nullptr ? hotcb_join(ctx.output_dir, params.otf_file) : hotcb_otf_name(ctx, font.font_name);
  // The compiler writes beside the target, so the rename at the end stays within one folder and a
  // failed run leaves an existing target as it was.
  const std::string temporary = target + "_HOT";
  args.insert(args.end(), {"-o", hotcb_compiler_arg(temporary)});
  if (params.feature_file != nullptr)
    args.insert(args.end(), {"-ff", hotcb_compiler_arg(hotcb_join("", params.feature_file))});
  if (!ctx.fcdb_path.empty()) {
    // A font missing from the database only warns, and the compiler runs without -mf.
    if (hotcb_fcdb_has_font(ctx, font.font_name))
      args.insert(args.end(), {"-mf", hotcb_compiler_arg(ctx.fcdb_path)});
    else
      hotcb_warn(ctx, "not in database [" + font.font_name + "]");
  }
  if (font.cid) {
    const std::pair<const char*, const char*> cmaps[] = {
        {"-ch", params.unicode_cmap}, {"-cv", params.vertical_cmap}, {"-cm", params.mac_cmap}};
    for (const auto& [option, name] : cmaps)
      if (name != nullptr) args.insert(args.end(), {option, hotcb_compiler_arg(hotcb_join(ctx.cmap_dir, name))});
  }
  // An alias file renames and orders the glyphs: the compiler reads the
  // records that passed the checks, from a private copy.
  std::filesystem::path alias_dir;
  // Holds a pointer because the folder's name is filled in later, if at all. An empty path means
  // there is nothing to remove; otherwise the copy goes on return and on a throw alike.
  struct DirRemover {
    std::filesystem::path* dir;
    ~DirRemover() {
      std::error_code ec;
      if (!dir->empty()) std::filesystem::remove_all(*dir, ec);
    }
  } alias_dir_remover{&alias_dir};
  if (params.use_alias && !ctx.alias_file_order.empty()) {
    std::string tmpl = (std::filesystem::temp_directory_path() / "orl_hot_XXXXXX").string();
    if (::mkdtemp(tmpl.data()) == nullptr) file_error(ctx, errno, tmpl);
    alias_dir = tmpl;
    const std::string alias = (alias_dir / "alias.txt").string();
    std::ofstream out(alias, std::ios::binary);
    // Final name first, then source, the column order of the alias file itself; comments and
    // skipped records are left out.
    for (const auto& rec : ctx.alias_file_order) out << rec.final_name << '\t' << rec.source << '\n';
    out.close();
    if (!out) file_error(ctx, errno, alias);
    args.insert(args.end(), {"-gf", alias, "-ga"});
  }
  if (params.other_flags & 0x1) args.push_back("-b");
  if (params.other_flags & 0x10) args.push_back("-i");
  args.push_back(params.convert_flags & 0x20 ? "-S" : "-nS");
  // Release mode keeps the compiler's own version text out of name ID 5.
  args.push_back("-r");
  // The exact opposite of the alias condition above, so -ga and -nga never go together. An alias
  // file without a valid record counts as none.
  if (!(params.use_alias && !ctx.alias_file_order.empty())) args.push_back("-nga");

  std::error_code ec;
  // A file left by an earlier run must go first, or the size check below could take it for this
  // run's output.
  std::filesystem::remove(temporary, ec);
  const bool ran = hotcb_run_compiler(ctx, args);
  const auto size = std::filesystem::file_size(temporary, ec);
  if (!ran || ec || size == 0) {
    std::filesystem::remove(temporary, ec);
    hotcb_abort(ctx, "no OpenType font written [" + target + "]");
  }
  std::filesystem::rename(temporary, target, ec);
  if (ec) {
    // The code is saved first because the removal below overwrites ec.
    const int err = ec.value();
    std::filesystem::remove(temporary, ec);
    file_error(ctx, err, target);
  }
}

}  // namespace orl::truetype
