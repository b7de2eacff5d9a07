// The name-to-GID table: see name2gid.h.
#include "truetype/otf/name2gid.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>

namespace orl::truetype {
namespace {

// Lines of the form "GID;name" are parsed into this table, which then answers lookups in both
// directions. Loading empties the table, appends the valid lines, sorts the entries by name and
// keeps a second copy sorted by GID. Both lookups are binary searches, so they depend on those two
// orders.
Name2GidTable g_table;

bool is_space(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

void say(std::string* messages, const std::string& text) {
  if (messages != nullptr)
    messages->append(text);
  else
    std::fputs(text.c_str(), stderr);
}

// Formats in two passes: the first call only measures, the second writes. The extra byte in the
// second size lets the terminating zero land on the string's own terminator.
std::string format(const char* fmt, auto... args) {
  int n = std::snprintf(nullptr, 0, fmt, args...);
  std::string s(static_cast<std::size_t>(n > 0 ? n : 0), '\0');
  std::snprintf(s.data(), s.size() + 1, fmt, args...);
  return s;
}

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};

}  // namespace

Name2GidTable& name2gid_table() { return g_table; }

// Accepts "12;A.alt rest" as GID 12 and name "A.alt": the semicolon must directly follow the
// number, and the name ends at the next blank. On false, neither output is touched.
bool name2gid_parse_line(const char* line, std::int32_t* gid, std::string* name) {
  const char* p = line;
  while (is_space(*p)) ++p;
  const char* digits = p;
  if (*digits == '+' || *digits == '-') ++digits;
  if (!std::isdigit(static_cast<unsigned char>(*digits))) return false;
  // strtoll sets errno on overflow but does not clear it on success, so a stale ERANGE would spoil
  // a good number.
  errno = 0;
  char* end = nullptr;
  long long v = std::strtoll(p, &end, 10);
  if (*end != ';') return false;
  p = end + 1;
  while (is_space(*p)) ++p;
  const char* start = p;
  while (*p != '\0' && !is_space(*p)) ++p;
  if (p == start) return false;
  // Out-of-range numbers are kept out of range (the caller rejects them).
  if (errno == ERANGE || v > INT32_MAX) v = INT32_MAX;
  if (v < INT32_MIN) v = INT32_MIN;
  *gid = static_cast<std::int32_t>(v);
  name->assign(start, p);
  return true;
}

// Appends without sorting, so name lookups hold only after the sort in name2gid_load.
int name2gid_add(const char* name, std::int32_t gid) {
  try {
    g_table.entries.push_back({name, gid});
  } catch (const std::bad_alloc&) {
    return 1;
  }
  return 0;
}

int name2gid_load(const char* path, std::string* messages) {
  // Emptied before the file is opened, so a failed load leaves no entries of an earlier one.
  name2gid_free();
  std::unique_ptr<std::FILE, FileCloser> f(path != nullptr ? std::fopen(path, "r") : nullptr);
  if (!f) return 1;
  char buf[256];
  int line_no = 0;
  bool line_start = true;
  std::string name;
  while (std::fgets(buf, sizeof buf, f.get()) != nullptr) {
    // A piece that does not end a line is a line of its own; only the first
    // piece of a line counts for the line number.
    if (line_start) ++line_no;
    std::size_t len = std::char_traits<char>::length(buf);
    line_start = len > 0 && buf[len - 1] == '\n';
    std::int32_t gid = 0;
    // Lines that do not parse are skipped without a message, but still count in the line number.
    if (!name2gid_parse_line(buf, &gid, &name)) continue;
    if (gid < 0 || gid > 0xFFFF) {
      say(messages,
          format("[ERROR] GID %d of glyph \"%s\" out of range (line %d skipped)\n", gid, name.c_str(), line_no));
      continue;
    }
    if (name2gid_add(name.c_str(), gid) != 0) {
      name2gid_free();
      return 1;
    }
  }
  auto& e = g_table.entries;
  // Being stable, the sort keeps file order among equal names, so a lookup finds the GID given
  // first.
  std::stable_sort(e.begin(), e.end(), [](const Name2GidEntry& a, const Name2GidEntry& b) { return a.name < b.name; });
  try {
    g_table.gid_order = e;
    // Starts from name order, so with "5;b" and "5;a" GID 5 gives "a".
    std::stable_sort(g_table.gid_order.begin(), g_table.gid_order.end(),
                     [](const Name2GidEntry& a, const Name2GidEntry& b) { return a.gid < b.gid; });
  } catch (const std::bad_alloc&) {
    g_table.gid_order.clear();  // GID lookups then find nothing
  }
  // Equal names are now neighbours; three of them give two notes.
  for (std::size_t i = 1; i < e.size(); ++i)
    if (e[i - 1].name == e[i].name)
      say(messages,
          format("[NOTE] GIDs %d and %d share the same name \"%s\"\n", e[i - 1].gid, e[i].gid, e[i].name.c_str()));
  const auto& g = g_table.gid_order;
  for (std::size_t i = 1; i < g.size(); ++i)
    if (g[i - 1].gid == g[i].gid)
      say(messages, format("[NOTE] Glyphs \"%s\" and \"%s\" share the same GID %d\n", g[i - 1].name.c_str(),
                           g[i].name.c_str(), g[i].gid));
  return 0;
}

std::uint16_t name2gid_gid(const char* name) {
  const auto& e = g_table.entries;
  auto it = std::lower_bound(e.begin(), e.end(), name,
                             [](const Name2GidEntry& a, const char* n) { return a.name.compare(n) < 0; });
  if (it == e.end() || it->name != name) return 0xFFFF;
  return static_cast<std::uint16_t>(it->gid);
}

// The pointer refers into the table and lasts only until the next load or free.
const char* name2gid_name(std::uint16_t gid) {
  const auto& g = g_table.gid_order;
  auto it = std::lower_bound(g.begin(), g.end(), static_cast<std::int32_t>(gid),
                             [](const Name2GidEntry& a, std::int32_t v) { return a.gid < v; });
  if (it == g.end() || it->gid != gid) return "name2gid_noname";
  return it->name.c_str();
}

void name2gid_free() {
  g_table.entries.clear();
  g_table.entries.shrink_to_fit();
  g_table.gid_order.clear();
  g_table.gid_order.shrink_to_fit();
}

}  // namespace orl::truetype
