// The features-only compilation: see features_only.h.
#include "truetype/otf/features_only.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <system_error>

#include "fontfiles/type1_cipher.h"
#include "import/sfnt/sfnt_file.h"
#include "platform/core/safe_write.h"
#include "truetype/otf/name2gid.h"

namespace orl::truetype {
namespace {

// The stand-in's font name, which the compiler's messages show: the name
// of the font the tables are for, as far as it is a plain PostScript name.
std::string standin_font_name(const std::string& font_name) {
  // The name is later put unescaped into PostScript text and between the brackets of the database
  // section, so spaces, parentheses, slashes and brackets must not get through: "Foo (Bar)-Bold"
  // becomes "FooBar-Bold".
  std::string name;
  for (char c : font_name)
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_')
      name.push_back(c);
  if (name.size() > 63) name.resize(63);
  return name.empty() ? "Features" : name;
}

void put_u16(std::string& s, std::uint16_t v) {
  // High byte first, the byte order of sfnt files; put_u32 builds on it with the high half first.
  s.push_back(static_cast<char>(v >> 8));
  s.push_back(static_cast<char>(v & 0xFF));
}
void put_u32(std::string& s, std::uint32_t v) {
  put_u16(s, static_cast<std::uint16_t>(v >> 16));
  put_u16(s, static_cast<std::uint16_t>(v & 0xFFFF));
}

// Removes the folder on every way out, also when HotFatal unwinds. An empty path means that no
// folder was made and nothing is removed.
struct TempDir {
  std::filesystem::path path;
  ~TempDir() {
    std::error_code ec;
    if (!path.empty()) std::filesystem::remove_all(path, ec);
  }
};

[[noreturn]] void file_error(HotCallbackContext& ctx, int err, const std::string& path) {
  // hotcb_abort throws, which is what makes the noreturn promise hold. Callers must pass errno
  // before another call can change it.
  hotcb_abort(ctx, "file error <" + std::string(std::strerror(err)) + "> [" + path + "]");
}

void write_private_file(HotCallbackContext& ctx, const std::filesystem::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
  // Buffered text may reach the disk only at the close, so the stream is tested after it; a full
  // disk would otherwise go unnoticed.
  out.close();
  if (!out) file_error(ctx, errno, path.string());
}

}  // namespace

bool hot_usable_glyph_name(const std::string& name) {
  if (name.empty() || name.size() > 63) return false;
  if ((name[0] >= '0' && name[0] <= '9') || name[0] == '-') return false;
  for (char c : name) {
    // strchr also finds the terminating zero of its list, so a NUL character passes this test and
    // is refused separately below.
    const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                    std::strchr("._*+-:^|~", c) != nullptr;
    if (!ok || c == '\0') return false;
  }
  return true;
}

std::vector<std::string> hot_standin_glyph_names() {
  const auto& order = name2gid_table().gid_order;
  // Relies on gid_order being in ascending GID order: the last entry gives the highest GID. An
  // empty table gives a font of .notdef alone.
  const std::int32_t last = order.empty() ? 0 : std::max(0, order.back().gid);
  std::set<std::string> table_names;
  // Holds every name of the table, also the ones refused below, so that a made-up name cannot
  // equal any of them.
  for (const auto& e : order) table_names.insert(e.name);
  std::vector<std::string> names(static_cast<std::size_t>(last) + 1);
  // Reserved from the start: a table that gives ".notdef" to another GID gets a made-up name
  // there, and the name stays unique.
  std::set<std::string> used{".notdef"};
  names[0] = ".notdef";
  for (const auto& e : order) {
    // GID 0 is fixed already, and the first accepted name of a GID wins over later ones.
    if (e.gid <= 0 || !names[static_cast<std::size_t>(e.gid)].empty()) continue;
    // The name is entered into the used set only after it proves usable. With "a" at GIDs 4 and 7,
    // GID 4 keeps it and 7 is left empty for the next loop.
    if (hot_usable_glyph_name(e.name) && used.insert(e.name).second) names[static_cast<std::size_t>(e.gid)] = e.name;
  }
  for (std::size_t gid = 1; gid < names.size(); ++gid) {
    // If the table itself holds "n2g_gid7" and GID 7 has no usable name, GID 7 becomes
    // "n2g_gid7_".
    if (!names[gid].empty()) continue;
    // A made-up name never hides a name of the table.
    std::string synthetic = "n2g_gid" + std::to_string(gid);
    while (table_names.count(synthetic) != 0 || !used.insert(synthetic).second) synthetic += "_";
    names[gid] = synthetic;
  }
  return names;
}

std::string hot_standin_pfa(const std::vector<std::string>& glyph_names, const std::string& font_name) {
  // 0 500 hsbw endchar, behind the four leading bytes.
  static const std::string kGlyph{"\0\0\0\0\x8b\xf8\x88\x0d\x0e", 9};
  // .notdef spans the em (a box from -250 to 750), so that the font's
  // vertical metrics derived from the outlines are sound:
  // 0 500 hsbw 50 -250 rmoveto 400 0 rlineto 0 1000 rlineto -400 0 rlineto
  // closepath endchar.
  static const std::string kNotdef{
      "\0\0\0\0\x8b\xf8\x88\x0d"
      "\xbd\xfb\x8e\x15"
      "\xf8\x24\x8b\x05"
      "\x8b\xfa\x7c\x05"
      "\xfc\x24\x8b\x05"
      "\x09\x0e",
      26};
  std::string charstring, notdef;
  // Each charstring starts from a fresh key, as a reader decrypts each one by itself. All glyphs
  // but .notdef are the same, so one encryption serves them all.
  std::uint16_t cs = type1cipher::kCharstringKey;
  type1cipher::encrypt_append(kGlyph, cs, charstring);
  std::uint16_t cn = type1cipher::kCharstringKey;
  type1cipher::encrypt_append(kNotdef, cn, notdef);

  std::string priv =
      "dup /Private 8 dict dup begin\n"
      "/RD{string currentfile exch readstring pop}executeonly def\n"
      "/ND{noaccess def}executeonly def\n"
      "/NP{noaccess put}executeonly def\n"
      "/MinFeature{16 16}def\n"
      "/password 5839 def\n"
      "/BlueValues [] def\n"
      "/Subrs 0 array\n";
  // "2 index" reaches past the Private dictionary and its key to the font dictionary, where
  // CharStrings belongs. The dictionary is sized by the number of names, which are expected to be
  // distinct.
  priv += "2 index /CharStrings " + std::to_string(glyph_names.size()) + " dict dup begin\n";
  for (const auto& name : glyph_names) {
    const std::string& glyph = name == ".notdef" ? notdef : charstring;
    // RD reads exactly this many binary bytes after a single space, so the count must be that of
    // the encrypted string and nothing may be added between them.
    priv += "/" + name + " " + std::to_string(glyph.size()) + " RD ";
    priv += glyph;
    priv += " ND\n";
  }
  priv +=
      "end\nend\nreadonly put\nnoaccess put\n"
      "dup /FontName get exch definefont pop\n"
      "mark currentfile closefile\n";
  std::string encrypted;
  std::uint16_t ee = type1cipher::kEexecKey;
  // A reader drops the first four bytes of an eexec section. The same ee goes through both calls
  // because the section is one continuous cipher stream.
  type1cipher::encrypt_append(std::string(4, '\0'), ee, encrypted);
  type1cipher::encrypt_append(priv, ee, encrypted);

  std::string out = "%!PS-AdobeFont-1.0: " + font_name + " 001.000\n";
  out +=
      "11 dict begin\n"
      "/FontInfo 2 dict dup begin /version (001.000) readonly def /FullName (" +
      font_name +
      ") readonly def end readonly def\n"
      "/FontName /" +
      font_name +
      " def\n"
      "/Encoding StandardEncoding def\n"
      "/PaintType 0 def\n"
      "/FontType 1 def\n"
      "/FontMatrix [0.001 0 0 0.001 0 0] readonly def\n"
      "/FontBBox {0 -250 500 750} readonly def\n"
      "currentdict end\n"
      "currentfile eexec\n";
  static constexpr char kHex[] = "0123456789abcdef";
  for (std::size_t i = 0; i < encrypted.size(); ++i) {
    const auto b = static_cast<std::uint8_t>(encrypted[i]);
    out.push_back(kHex[b >> 4]);
    out.push_back(kHex[b & 0xF]);
    // 32 bytes make a line of 64 hexadecimal digits; eexec skips the line ends.
    if (i % 32 == 31) out.push_back('\n');
  }
  out += "\n";
  // 8 lines of 64 make the 512 zeros that end a Type 1 font; cleartomark then discards what they
  // leave, down to the mark set at the end of the private part.
  for (int i = 0; i < 8; ++i) out += std::string(64, '0') + "\n";
  out += "cleartomark\n";
  return out;
}

SfntSearchFields hot_features_directory(std::uint16_t table_count) {
  std::uint16_t p = 1, log2p = 0;
  // The product is not stored back before the test, so for counts from 32768 on the loop ends at
  // 65536 instead of p wrapping to 0. Three tables give p = 2: range 32, selector 1, shift 16.
  while (p * 2u <= table_count) {
    p = static_cast<std::uint16_t>(p * 2);
    ++log2p;
  }
  SfntSearchFields f;
  f.search_range = static_cast<std::uint16_t>(16 * p);
  f.entry_selector = log2p;
  f.range_shift = static_cast<std::uint16_t>(16 * table_count - f.search_range);
  return f;
}

std::string hot_raw_sfnt(std::vector<RawTable> tables) {
  // Readers search the directory by bisection, so the entries must ascend by tag. The vector is a
  // copy, and the caller's order is not changed.
  std::sort(tables.begin(), tables.end(), [](const RawTable& a, const RawTable& b) { return a.tag < b.tag; });
  const auto n = static_cast<std::uint16_t>(tables.size());
  const SfntSearchFields fields = hot_features_directory(n);
  std::string out;
  put_u32(out, sfnt_tag("OTTO"));
  put_u16(out, n);
  put_u16(out, fields.search_range);
  put_u16(out, fields.entry_selector);
  put_u16(out, fields.range_shift);
  // The data starts behind the 12-byte header and 16 bytes per entry. With two tables of 10 and 8
  // bytes the offsets are 44 and 56, as the first is padded to 12.
  std::uint32_t offset = 12 + 16u * n;
  std::string body;
  for (const auto& t : tables) {
    std::vector<std::uint8_t> padded(t.data.begin(), t.data.end());
    padded.resize((padded.size() + 3) & ~std::size_t{3}, 0);
    // The directory states the length without padding, while the offset below advances by the
    // padded size.
    const auto length = static_cast<std::uint32_t>(t.data.size());
    put_u32(out, t.tag);
    put_u32(out, sfnt_checksum(padded.data(), length));
    put_u32(out, offset);
    put_u32(out, length);
    body.append(padded.begin(), padded.end());
    offset += static_cast<std::uint32_t>(padded.size());
  }
  return out + body;
}

void hotcb_convert_features(HotCallbackContext& ctx, const char* feature_file, const std::string& font_name) {
  if (ctx.log != nullptr) *ctx.log += ".\n";
  // "features" is under the length limit of hotcb_otf_name, so it is never shortened and no
  // warning is logged.
  const std::string target = hotcb_otf_name(ctx, "features");

  TempDir dir;
  std::string tmpl = (std::filesystem::temp_directory_path() / "orl_hot_XXXXXX").string();
  // mkdtemp writes the real name into tmpl. The path goes to dir only after success, so a failure
  // leaves nothing to remove.
  if (::mkdtemp(tmpl.data()) == nullptr) file_error(ctx, errno, tmpl);
  dir.path = tmpl;
  const std::vector<std::string> names = hot_standin_glyph_names();
  std::string order;
  // Both columns hold the same name, so nothing is renamed; the line order alone carries the GIDs.
  for (const auto& n : names) order += n + "\t" + n + "\n";
  const auto font = dir.path / "standin.pfa";
  const auto order_file = dir.path / "order.txt";
  const auto db = dir.path / "db.txt";
  const auto output = dir.path / "features.otf";
  const std::string standin_name = standin_font_name(font_name);
  write_private_file(ctx, font, hot_standin_pfa(names, standin_name));
  write_private_file(ctx, order_file, order);
  write_private_file(ctx, db, "[" + standin_name + "]\nf=" + standin_name + "\n");

  std::vector<std::string> args{"-f", font.string(), "-o", output.string()};
  if (feature_file != nullptr) args.insert(args.end(), {"-ff", hotcb_compiler_arg(hotcb_join("", feature_file))});
  // -ga with the glyph order file keeps every glyph at its GID.
  args.insert(args.end(), {"-mf", db.string(), "-ga", "-gf", order_file.string(), "-shw"});
  // The stand-in's cmap is thrown away: what the compiler says about the
  // Unicode values it derives from the glyph names concerns nobody.
  const bool ran = hotcb_run_compiler(
      ctx, args, [](const std::string& line) { return line.find("not encoded in Unicode cmap") == std::string::npos; });
  std::error_code ec;
  const auto size = std::filesystem::file_size(output, ec);
  // A failing exit code, a missing file and an empty one all end the run here, before the target
  // is touched.
  if (!ran || ec || size == 0) hotcb_abort(ctx, "no OpenType layout tables written [" + target + "]");

  SfntFile* built = nullptr;
  const TtStatus st = open_sfnt_file(&built, output.string().c_str());
  // Declared after dir and so destroyed before it: the sfnt file is released before its folder is
  // removed, also when an abort below throws.
  struct Freer {
    SfntFile** f;
    ~Freer() { free_sfnt_file(f); }
  } freer{&built};
  // The statuses for a missing head, hhea or maxp table are let through, as only GSUB and GPOS are
  // taken from the file.
  if (built == nullptr || (st != 0 && st != kTtNoHead && st != kTtNoHhea && st != kTtNoMaxp))
    hotcb_abort(ctx, "unreadable compiler output [" + output.string() + "]");
  // The entries only view the data of the opened file, so built must stay open until hot_raw_sfnt
  // has copied them.
  std::vector<RawTable> tables;
  for (std::uint32_t tag : {sfnt_tag("GSUB"), sfnt_tag("GPOS")}) {
    SfntTable* t = nullptr;
    if (find_sfnt_table(built, tag, &t) && t->length > 0) tables.push_back({tag, {t->data, t->length}});
  }
  const std::string bytes = hot_raw_sfnt(tables);
  SafeFileWriter w(target);
  if (!w.open()) file_error(ctx, w.error(), target);
  w.write(bytes.data(), bytes.size());
  // A commit can fail without an error number; EIO then stands in, so that the message does not
  // report success.
  if (!w.commit()) file_error(ctx, w.error() != 0 ? w.error() : EIO, target);
}

}  // namespace orl::truetype
