// Feature-file fragments (BASE, name, head, OS/2) from a VTM file.
#include "fontfiles/vtm2feat.h"

#include <algorithm>
#include <climits>
#include <cstdarg>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "fontfiles/fortran_style.h"
#include "platform/core/safe_write.h"
#include "fontfiles/vtm_file.h"
#include "fontfiles/zi_file.h"

namespace {

// Holds the last warning of a run. The next run clears it, so a caller that wants to keep the text
// has to copy it.
char g_message[256] = "";

// Replaces the text before it, so of several warnings only the last can be read.
void warn(const char* text) { std::snprintf(g_message, sizeof g_message, "%s", text); }

// Item numbers count from 1; Items::get subtracts one to index the table.
constexpr int kBodysize = 71, kFsType = 277, kTTBase = 284, kTTName = 285, kVersion = 26,
              kTypoAscender = 261, kTypoDescender = 262, kXHeight = 31, kCapHeight = 30,
              kPCWeight = 129, kWidthClass = 256, kPanose = 258;

// A read-only view of the table, which must outlive it. An item counts as present when its data
// length is not zero. number, bytes and text use the result of get unchecked, so call them only
// after get has returned an item.
struct Items {
  const FontInfoTable& t;
  const FontInfoItem* get(int k) const {
    if (k < 1 || size_t(k) > t.items.size()) return nullptr;
    const FontInfoItem& it = t.items[size_t(k - 1)];
    return it.data_length != 0 ? &it : nullptr;
  }
  int32_t number(int k) const { return int32_t(get(k)->number); }
  // The item's text up to its last nonzero byte (FINF pads with zeros).
  std::string_view bytes(int k) const {
    const FontInfoItem* it = get(k);
    // The shorter of the stated length and the bytes really held, so a too large length cannot
    // read past the data.
    size_t n = std::min<size_t>(it->data_length, it->bytes.size());
    const char* b = reinterpret_cast<const char*>(it->bytes.data());
    while (n > 0 && b[n - 1] == '\0') --n;
    // Points into the table and is no longer valid once zi_info_free has run.
    return {b, n};
  }
  // Texts are used up to 255 characters.
  std::string text(int k) const {
    std::string s(bytes(k).substr(0, 255));
    // bytes removes only trailing zeros; this also ends the text at a zero in the middle.
    return s.substr(0, std::strlen(s.c_str()));
  }
};

std::string format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
std::string format(const char* fmt, ...) {
  // Results longer than 511 characters are cut.
  char buf[512];
  va_list ap;
  va_start(ap, fmt);
  std::vsnprintf(buf, sizeof buf, fmt, ap);
  va_end(ap);
  return buf;
}

// Each fragment replaces its file only once it is completely written.
bool write_out(const std::string& path, const std::string& text) {
  orl::SafeFileWriter w(path, "_REO");
  // The chain stops at the first failure, so commit is not reached after a failed open or write.
  return w.open() && w.write(text.data(), text.size()) && w.commit();
}

// The position of a name line's comment: the last '#' behind the last
// double quote, or npos.
size_t comment_start(std::string_view line) {
  // In 1 "a#b" # note the second '#' is found. In 1 "a#b" the only '#' lies before the closing
  // quote, so it is text and the result is npos.
  const size_t hash = line.rfind('#');
  const size_t quote = line.rfind('"');
  if (hash == std::string_view::npos) return hash;
  if (quote != std::string_view::npos && hash < quote) return std::string_view::npos;
  return hash;
}

void copy_cut(char* out, int size, std::string_view s) {
  if (out == nullptr || size <= 0) return;
  // One place is kept for the terminator: with size 5, "abcdefg" becomes "abcd".
  const size_t n = std::min<size_t>(s.size(), size_t(size - 1));
  if (n > 0) std::memcpy(out, s.data(), n);
  out[n] = '\0';
}

// Reads a number in C notation (decimal, 0x hex, leading-0 octal).
bool read_number(std::string_view tok, int& v) {
  // strtol needs a terminated string, which a view into the line is not.
  std::string s(tok);
  char* end = nullptr;
  // Base 0 picks the notation from the prefix: 0x409 gives 1033 and 010 gives 8. Characters after
  // the digits are ignored.
  long n = std::strtol(s.c_str(), &end, 0);
  if (end == s.c_str()) return false;
  v = int(n);
  return true;
}

}  // namespace

const char* vtm2feat_message() { return g_message; }

int split_lines(const char* text, int length, char** lines, int max) {
  if (text == nullptr || lines == nullptr || length <= 0) return 0;
  int count = 0;
  int i = 0;
  // Lets an empty line through on the first pass only. "\nA\n\nB\n" gives "", "A" and "B": later
  // passes start on a character that is not a newline, so their lines are not empty.
  bool first = true;
  while (i < length && count < max) {
    int j = i;
    while (j < length && text[j] != '\n') ++j;
    if (j > i || first) {
      char* s = static_cast<char*>(std::malloc(size_t(j - i) + 1));
      if (s != nullptr) {
        std::memcpy(s, text + i, size_t(j - i));
        s[j - i] = '\0';
        // The count grows only for a stored line, so the array has no gaps even after a failed
        // allocation.
        lines[count++] = s;
      }
    }
    first = false;
    i = j;
    while (i < length && text[i] == '\n') ++i;  // a run of newlines is one separator
  }
  return count;
}

int free_lines(char** lines, int count) {
  for (int i = 0; lines != nullptr && i < count; ++i) {
    std::free(lines[i]);
    // A cleared entry makes a second call harmless, since free accepts null.
    lines[i] = nullptr;
  }
  return 0;
}

int parse_name_entry(const char* line, int* name_id, int* platform, int* encoding, int* language, char* text,
                     int text_size, char* comment, int comment_size) {
  int id = 0, plat = 3, enc = 1, lang = 1033;
  // Runs once with the defaults, so that each early return leaves defined values, and again after
  // the numbers are read. Any output pointer may be null.
  auto put = [&] {
    if (name_id) *name_id = id;
    if (platform) *platform = plat;
    if (encoding) *encoding = enc;
    if (language) *language = lang;
  };
  put();
  copy_cut(text, text_size, "");
  copy_cut(comment, comment_size, "");
  if (line == nullptr) return 0;
  const std::string_view l(line);
  const size_t c = comment_start(l);
  // Copied before the text is examined, so the comment is delivered even when the result is 0.
  if (c != std::string_view::npos) copy_cut(comment, comment_size, l.substr(c));
  const std::string_view body = l.substr(0, c);
  const size_t q1 = body.find('"'), q2 = body.rfind('"');
  // With a single quote both searches find the same position, and there is no text.
  if (q1 == std::string_view::npos || q2 == q1) return 0;
  const std::string_view t = body.substr(q1 + 1, q2 - q1 - 1);
  copy_cut(text, text_size, t);
  if (t.empty()) return 0;
  // The numbers before the text.
  std::string_view nums = body.substr(0, q1);
  int values[4];
  int n = 0;
  while (n < 4) {
    while (!nums.empty() && (nums.front() == ' ' || nums.front() == '\t')) nums.remove_prefix(1);
    if (nums.empty()) break;
    size_t e = 0;
    while (e < nums.size() && nums[e] != ' ' && nums[e] != '\t') ++e;
    // The first unreadable token ends the list, and the numbers before it still count.
    if (!read_number(nums.substr(0, e), values[n])) break;
    ++n;
    nums.remove_prefix(e);
  }
  if (n == 0) return 0;
  id = values[0];
  if (n > 1) {
    plat = values[1];
    // Set before the third and fourth numbers are looked at, so explicit values still win. The
    // numbers 1 1 give encoding 0 and language 0, while 1 3 1 0x411 gives language 1041.
    if (plat == 1) enc = lang = 0;
  }
  if (n > 2) enc = values[2];
  if (n > 3) lang = values[3];
  put();
  return 1;
}

int vtm2feat(const char* vtm_path, const char* out_dir) {
  g_message[0] = '\0';
  FontInfoTable table;
  if (int s = vtm_read(vtm_path, 0, table)) {
    // The table is released on this path as well as at the end.
    zi_info_free(table);
    return s;
  }
  const Items it{table};
  // The order matters when several keywords are missing: the last one in this list supplies the
  // message.
  const struct { int item; const char* text; } checks[] = {
      {kBodysize, "vtm2feat warning: missing VTM keyword 'Bodysize' (using 15000 in default)\n"},
      {kFsType, "vtm2feat warning: missing VTM keyword 'FsType'\n"},
      {kTTBase, "vtm2feat warning: missing VTM keyword 'TTBase'\n"},
      {kTTName, "vtm2feat warning: missing VTM keyword 'TTName'\n"},
      {kVersion, "vtm2feat warning: missing VTM keyword 'Version'\n"},
      {kTypoAscender, "vtm2feat warning: missing VTM keyword 'TypoAscender'\n"},
      {kTypoDescender, "vtm2feat warning: missing VTM keyword 'TypoDescender'\n"},
      {kXHeight, "vtm2feat warning: missing VTM keyword 'XHeight'\n"},
      {kCapHeight, "vtm2feat warning: missing VTM keyword 'CapHeight'\n"},
      {kPCWeight, "vtm2feat warning: missing VTM keyword 'PCWeight'\n"},
      {kWidthClass, "vtm2feat warning: missing VTM keyword 'WidthClass'\n"},
      {kPanose, "vtm2feat warning: missing VTM keyword 'Panose'\n"}};
  for (const auto& c : checks)
    if (!it.get(c.item)) warn(c.text);

  double f = 1;
  // Bodysize 15000 gives a factor of 1/15, so an ascender of 13200 becomes 880. A size of 1000,
  // zero or less leaves the factor at 1.
  if (!it.get(kBodysize)) f = 1000.0 / 15000.0;
  else if (it.number(kBodysize) > 0 && it.number(kBodysize) != 1000) f = 1000.0 / it.number(kBodysize);
  auto scaled = [f](double v) { return orl::ftn::nint(v * f); };

  // Output paths: the directory, '/', the name; never cut, refused when too long.
  std::string dir = out_dir ? out_dir : "";
  // An empty directory gets no slash, so the files go to the current directory and not to the
  // root.
  if (!dir.empty() && dir.back() != '/') dir += '/';
  auto path_of = [&](const char* name, std::string& p) {
    p = dir + name;
    // PATH_MAX counts the terminator, hence less than and not equal.
    return p.size() < PATH_MAX;
  };

  int status = 0;
  std::string p;
  // BASE
  {
    std::string out;
    if (it.get(kTTBase)) {
      float a = 0, b = 0;
      // BASE coordinates are 16-bit values; anything beyond them is not a baseline.
      auto in_range = [&](float v) { return std::fabs(static_cast<double>(v) * f) <= 32767.0; };
      // The range is checked on the scaled values, before they are turned into integers.
      if (std::sscanf(it.text(kTTBase).c_str(), "%f %f", &a, &b) != 2 || !in_range(a) || !in_range(b)) {
        warn("vtm2feat warning: invalid 'TTBase' entry\n");
        status = 1;
      } else {
        // The vertical axis gets the pair negated and swapped, which keeps the smaller value
        // first: -120 880 becomes -880 120.
        const int A = scaled(a), B = scaled(b);
        const char* scripts[5][2] = {{"hani", "ideo"}, {"kana", "ideo"}, {"latn", "romn"}, {"cyrl", "romn"}, {"grek", "romn"}};
        out += "table BASE {\n";
        out += "  HorizAxis.BaseTagList              ideo romn;\n";
        for (int i = 0; i < 5; ++i)
          out += format(i == 0 ? "  HorizAxis.BaseScriptList %s %s %d %d%s\n" : "                           %s %s %d %d%s\n",
                        scripts[i][0], scripts[i][1], A, B, i == 4 ? ";" : ",");
        out += "  VertAxis.BaseTagList               ideo romn;\n";
        for (int i = 0; i < 5; ++i)
          out += format(i == 0 ? "  VertAxis.BaseScriptList  %s %s %d %d%s\n" : "                           %s %s %d %d%s\n",
                        scripts[i][0], scripts[i][1], -B, -A, i == 4 ? ";" : ",");
        out += "} BASE;\n";
      }
    }
    // A bad TTBase still writes this file, but empty, so no older table stays behind. The status
    // of 1 then skips the remaining fragments. A missing TTBase also gives an empty file, but the
    // run goes on.
    if (!path_of("base_table.txt", p) || !write_out(p, status == 0 ? out : std::string())) status = 1;
  }
  // name
  if (status == 0) {
    std::string out = "table name {\n";
    if (it.get(kTTName)) {
      const std::string_view b = it.bytes(kTTName);
      // Lines beyond the 256th are dropped.
      char* lines[256];
      const int n = split_lines(b.data(), int(b.size()), lines, 256);
      for (int i = 0; i < n; ++i) {
        std::string_view l(lines[i]);
        // Cuts at the comment or at 255 characters, whichever comes first; without a comment the
        // npos loses to 255.
        l = l.substr(0, std::min<size_t>(comment_start(l), 255));
        out += "  nameid " + std::string(l) + "\n";
      }
      free_lines(lines, n);
    }
    out += "} name;\n";
    // A failure here stops the later fragments, while files already written stay in place.
    if (!path_of("name_table.txt", p) || !write_out(p, out)) status = 1;
  }
  // head
  if (status == 0) {
    std::string out = "table head {\n";
    if (it.get(kVersion)) out += "  FontRevision " + it.text(kVersion) + ";\n";
    out += "} head;\n";
    if (!path_of("head_table.txt", p) || !write_out(p, out)) status = 1;
  }
  // OS/2
  if (status == 0) {
    std::string out = "table OS/2 {\n";
    // Only these four are in body units and need scaling; the class, Panose and type values below
    // are written without the factor.
    const struct { int item; const char* name; } scaled_items[] = {
        {kTypoAscender, "TypoAscender"}, {kTypoDescender, "TypoDescender"}, {kXHeight, "XHeight"}, {kCapHeight, "CapHeight"}};
    for (const auto& s : scaled_items)
      if (it.get(s.item)) out += format("  %s %d;\n", s.name, scaled(it.number(s.item)));
    // In 64 bits, so that an absurd weight is written as it is instead of wrapping.
    if (it.get(kPCWeight)) out += format("  WeightClass %lld;\n", static_cast<long long>(it.number(kPCWeight)) * 100);
    if (it.get(kWidthClass)) out += format("  WidthClass %d;\n", it.number(kWidthClass));
    if (it.get(kPanose)) out += "  Panose " + it.text(kPanose) + ";\n";
    if (it.get(kFsType)) out += format("  FSType %d;\n", it.number(kFsType));
    out += "} OS/2;\n";
    if (!path_of("os_2_table.txt", p) || !write_out(p, out)) status = 1;
  }
  // Comes after the last use of the item views, which point into the table.
  zi_info_free(table);
  return status;
}
