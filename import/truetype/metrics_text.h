// Shared by the VTM and TFM writers of the TrueType import: the "_1" rule
// for an existing target, formatted appending to the text, rounding and
// the tables both read.
#pragma once

#include <string>

#include "import/sfnt/sfnt_file.h"
#include "import/sfnt/tt_tables.h"
#include "outside/contourcheck/records.h"

namespace orl::ttimport {

// The file a metrics writer creates for `path`: the path itself, or
// "<path>_1" when a file exists there (reported as "<who>: <path> exists
// already, trying to create <path>_1", and "<who>: overwriting <path>_1"
// when that one exists too).
std::string metrics_target(const std::string& path, const char* who, MsgProcedure cb);

// printf-style append.
void appendf(std::string& out, const char* fmt, ...) __attribute__((format(printf, 2, 3)));

// Appends v as %d writes it (the lines written for every glyph and every
// kerning pair, without a format parsed for each).
void append_int(std::string& out, long v);

// Rounding half away from zero.
int nearest(double v);

// Reads the tables a metrics writer needs, one call a table, until one fails
// to parse: a missing table is reported with its warning (none when null)
// and left null; a table that does not parse sets `bad` and reports
// ">>> ERROR: during processing ! (status) ".
struct MetricsTableReader {
  const SfntFile* font;
  MsgProcedure cb;
  TtStatus bad = 0;

  template <class Parser, class Record>
  void operator()(const char (&tag)[5], const char* warning, Parser parser, Record** rec) {
    SfntTable* t = nullptr;
    if (bad) return;
    if (!find_sfnt_table(font, sfnt_tag(tag), &t)) {
      if (warning && cb) cb(0, warning);
      return;
    }
    if (TtStatus st = parser(t->data, t->length, rec)) {
      bad = st;
      const std::string text = ">>> ERROR: during processing ! (" + std::to_string(st) + ") \n";
      if (cb) cb(0, text.c_str());
    }
  }

  // The tables both metrics writers take, with their warnings; the caller
  // frees what was read.
  void read_common(HeadRecord** head, Os2Record** os2, HheaRecord** hhea, NameTable** name, PostRecord** post) {
    (*this)("head", "Warning: cannot get Font Header Table !!!\n", parse_head_table, head);
    (*this)("OS/2", "Warning: cannot get OS/2 Table !!!\n", parse_os2_table, os2);
    (*this)("hhea", "Warning: cannot get HHEA Table !!!\n", parse_hhea_table, hhea);
    (*this)("name", "Warning: cannot get NAME Table !!!\n", parse_name_table, name);
    (*this)("post", "Warning: cannot get POST Table !!!\n", parse_post_table, post);
  }
};

}  // namespace orl::ttimport
