// The glyph order of a TrueType font, loaded from its name-to-GID file
// (".n2g", written beside every generated font) for the features-only
// compilation of its OpenType layout tables.
//
//   std::string log;
//   if (name2gid_load("out/font.n2g", &log) != 0) ...   // notes about duplicates in log
//   std::uint16_t f = name2gid_gid("f");                 // 0xFFFF when absent
//   const char* n = name2gid_name(5);                    // "name2gid_noname" when absent
//   name2gid_free();
//
// The table is one static table of the process: one features-only run at a
// time. A line of the file is "gid; name" ("%d; %s": a decimal number, a
// semicolon, optional blanks, a name that ends at white space); every other
// line (the header and trailer lines) is skipped. Lines are read in pieces
// of at most 255 characters, each piece taken as a line.
//
// A GID outside 0..65535 cannot name a glyph of an sfnt font: such a line is
// rejected with "[ERROR] GID %d of glyph \"%s\" out of range (line %d
// skipped)\n" instead of being cut to its low 16 bits.
//
// After loading, neighbours of equal name and of equal GID are reported
// ("[NOTE] GIDs %d and %d share the same name \"%s\"\n", "[NOTE] Glyphs
// \"%s\" and \"%s\" share the same GID %d\n"); duplicates stay in the table
// and a lookup finds any one of them. The messages go to `messages` when
// given, else to the standard error stream.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace orl::truetype {

struct Name2GidEntry {
  std::string name;
  std::int32_t gid = 0;
};

struct Name2GidTable {
  std::vector<Name2GidEntry> entries;    // sorted by name (byte-wise) after loading
  std::vector<Name2GidEntry> gid_order;  // the entries sorted by GID (stable: file order within a GID)
};

// The process's table.
Name2GidTable& name2gid_table();

// 0, or 1 when the file cannot be opened (the table is then empty).
int name2gid_load(const char* path, std::string* messages = nullptr);
// Appends one entry (loading order); 0, or 1 when memory runs out.
int name2gid_add(const char* name, std::int32_t gid);
// The GID of a name (binary search over the name order), 0xFFFF when the
// table is empty or has no such name.
std::uint16_t name2gid_gid(const char* name);
// The name of a GID, "name2gid_noname" when there is none.
const char* name2gid_name(std::uint16_t gid);
// Empties the table.
void name2gid_free();

// The parsing of one line: true with the GID and the name when it matches
// "%d; %s" (no blank before the semicolon).
bool name2gid_parse_line(const char* line, std::int32_t* gid, std::string* name);

}  // namespace orl::truetype
