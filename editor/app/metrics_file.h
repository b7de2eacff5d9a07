// Side-bearing files of the Metrics command: the reader of AFM and PAR
// files, and the writer of the TXT and AFM export files.
//
//   MetricsList list;
//   int st = ReadMetricsFile(list, "/fonts/lmr10.afm", "/layouts/lmr10.cha");
//   std::int32_t lsb, rsb, width;
//   if (st == 0 && FindMetrics(list, 65, lsb, rsb, width)) ...
//   FreeMetricsList(list);
//
//   CMetricsWriter w("/out/font.afm", doc->m_fontHeader);
//   w.WriteHeader(llx, lly, urx, ury);
//   w.WriteAfmChar(ch, "A", 65);          // per character
//   w.WriteTrailer();
//   if (!w.Close()) ...                   // nothing replaced the old file
//
// Character metrics follow the record's header words: total width = LSB +
// width + RSB, left line x = XMin - LSB, right line x = XMax + RSB.
//
// The files are outside data. Lines are read up to their own line end (CR,
// LF or both); a field that does not parse, a character number outside
// 0..65534 or a side bearing or width outside the 16-bit range makes the
// line count as no character line. An announced count is only a limit: the
// entries are allocated as the lines are found.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>

#include "platform/core/safe_write.h"

class ZKCharData;
class CGlimretDoc;

// One character's metrics: its number (the layout's BrennoNum column), LSB,
// RSB and a width: the advance (total) width for AFM and PAR input, -1 for
// a PAR line without it, the outline's width in a list made from a BE font.
struct MetricsEntry {
  std::int32_t number;
  std::int32_t lsb;
  std::int32_t rsb;
  std::int32_t width;
};

// count entries sorted by number, one entry a number (the first line read
// for a number wins). Owned by the list; FreeMetricsList releases them.
struct MetricsList {
  std::int32_t count = 0;
  MetricsEntry* entries = nullptr;
};

// ReadMetricsFile statuses.
constexpr int kMetricsRead = 0;
constexpr int kMetricsBadFile = 101;      // extension neither .AFM nor .PAR, or the file cannot be read
constexpr int kMetricsBadAfm = 102;       // no StartCharMetrics, or more lines than it announces
constexpr int kMetricsNoWidth = 103;      // a PAR line "number,LSB,RSB" without the width (the line counts)
constexpr int kMetricsBadLayout = 104;    // AFM: layout unreadable, or without BrennoNum or PSName
constexpr int kMetricsNoMemory = 105;

// Empties `list`, then reads `path`: its kind by the extension (".afm" or
// ".par", any case). AFM character lines "C c ; WX w ; N name ; B llx lly
// urx ury" whose name the layout's PSName column holds give (BrennoNum of
// the first such row, llx, w - urx, w); PAR lines " n;lsb;rsb;width" (three
// values give width -1 and status 103) or " n,lsb,rsb" give (n, lsb, rsb,
// width). With 0, 103, and 102 after too many lines the list holds the
// entries read; after any other status it is empty. The layout is read for
// AFM only.
int ReadMetricsFile(MetricsList& list, const char* path, const char* layoutPath);

// As ReadMetricsFile with the kind given instead of taken from the
// extension: `afm` true for AFM, false for the PAR line forms (a text file
// of the TXT export, whatever its name).
int ReadMetricsFileAs(MetricsList& list, const char* path, const char* layoutPath, bool afm);

// Binary search by number: 1 and the entry's values, or 0 and three zeros.
int FindMetrics(const MetricsList& list, std::int32_t number, std::int32_t& lsb, std::int32_t& rsb,
                std::int32_t& width);

// Frees the entries; the count becomes 0.
void FreeMetricsList(MetricsList& list);

// The start of the line after the one `text` is in: past the first CR (or,
// when the rest holds no CR, the first LF) and every CR and LF after it.
// Null when there is no line end, or nothing follows it.
const char* NextTextLine(const char* text);

// The AFM notice text when the profile sets none (profile section
// "Settings", key "AFMNotice").
constexpr const char* kDefaultAfmNotice = "Copyright (c)";

// Writes a TXT or AFM export file of a BE font. The file is built beside
// its target and replaces it only when Close succeeds; a writer that could
// not make its file (IsOpen false) writes nothing. AFM values are scaled by
// 1000 / em (em = header word 60; 1.0 when it is 0) and truncated toward
// zero. The character box is given in AFM terms, from the left line:
// llx = XMin - left line = LSB, urx = XMax - left line = LSB + width.
class CMetricsWriter {
 public:
  // `header` is the font's 72-word header (copied).
  CMetricsWriter(const char* path, const std::uint16_t* header);
  // The document's font header (metrics_command.cpp).
  CMetricsWriter(const char* path, const CGlimretDoc* doc);
  ~CMetricsWriter();  // closes (commits) when Close was not called
  CMetricsWriter(const CMetricsWriter&) = delete;
  CMetricsWriter& operator=(const CMetricsWriter&) = delete;

  bool IsOpen() const { return m_open; }
  float Scale() const { return m_fScale; }

  // The AFM header up to the character count: the font box in font units,
  // from the left lines (scaled here).
  void WriteHeader(std::int32_t llx, std::int32_t lly, std::int32_t urx, std::int32_t ury);
  // " number;LSB;RSB;total\n" (number and total unsigned 16-bit, the side
  // bearings signed), unscaled.
  void WriteTxtLine(const ZKCharData& ch);
  // "C code ; WX total ; N name ; B llx lly urx ury ;" (scaled).
  void WriteAfmChar(const ZKCharData& ch, const char* name, int code);
  // "StartCharMetrics n" with n the character lines written, those lines,
  // "EndCharMetrics" and "EndFontMetrics".
  void WriteTrailer();
  // Puts the file in place; false when any write failed (the old file, if
  // any, stays as it was).
  bool Close();
  // Drops everything written: the target is left as it was.
  void Abandon();

  int CharLines() const { return m_nCharLines; }

  std::string m_strNotice = kDefaultAfmNotice;  // the Comment and Notice text
  std::time_t m_time = 0;                       // the creation time (0: now)

 private:
  void Put(const std::string& text);
  std::int32_t Scaled(double v) const;

  orl::SafeFileWriter m_file;
  bool m_open = false;
  bool m_closed = false;
  bool m_ok = true;
  float m_fScale = 1.0f;
  std::uint16_t m_header[72] = {};
  std::string m_charLines;
  int m_nCharLines = 0;
};

namespace glimret {
// The character-box values of a character in AFM terms, font units.
struct AfmBox {
  std::int32_t llx, lly, urx, ury;
};
AfmBox AfmCharBox(const ZKCharData& ch);
}  // namespace glimret
