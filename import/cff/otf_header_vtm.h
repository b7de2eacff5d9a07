// VTM lines of an OpenType font taken from its SFNT tables ('head', 'OS/2',
// 'hhea', 'name', 'post'), prepared before its CFF data is read. The CFF
// import's VTM writer copies the slots it wants and falls back on some of
// them (bezk.h, bezk_write_vtm).
//
//   VtmHeaderLines* lines = otf_header_vtm_lines(path, 1000);
//   if (lines && lines->slot(30)[0]) ...   // "FamilyName Cantarell"
//   free_vtm_header_lines(lines);
//
// 52 slots, each one VTM line without a line end (a name's line breaks
// as blanks, its text whole), empty when its value is not available; the slot numbers are fixed (slot
// 0 "Copyright", 1 "Version %6.4f", 2 "FontName", ... 47 "FsType", 48
// "FsSelection", 49 "XHeight" and 50 "CapHeight", these two from an OS/2
// table of version 2 or later that gives them, 51 "NotdefWidth", glyph 0's
// advance). Values
// scaled by f = body size / head.unitsPerEm (body size below 1: 15000; no
// 'head' or unitsPerEm 0: / 1000), rounded half away from zero. Names are
// the last record of platform 3, encoding 1, language 1033, bytes of 0x80
// or above as blanks; a name slot is filled only when its text is not empty.
//
// Returns null when the file cannot be read as an SFNT font (a line
// "\n>>> ERROR: Cannot read OTF File\n" on standard output) or a present
// table is rejected by its reader (no message). A missing table prints the
// TrueType VTM writer's warning on standard output and leaves its slots
// empty. Slot 17 ("PitchAndFamily Dontcare") is always filled.
#pragma once

#include <cstddef>
#include <string>
#include <utility>

#include "import/sfnt/tt_tables.h"

struct VtmHeaderLines {
  static constexpr int kSlots = 52;
  std::string text[kSlots];
  const char* slot(int k) const { return text[k].c_str(); }
  void set(int k, std::string line) { text[k] = std::move(line); }
};

VtmHeaderLines* otf_header_vtm_lines(const char* path, int body_size);
void free_vtm_header_lines(VtmHeaderLines* lines);

// Clears dst, then copies the text of every record of platform 3, encoding
// 1, language 1033 and this name ID into it in turn (the last one wins),
// bytes of 0x80 or above as blanks, cut to dst_size - 1.
void get_name_entry(const NameTable* t, int name_id, char* dst, std::size_t dst_size);
