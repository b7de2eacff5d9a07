// Rakvin: writes a BE character as an EPS file (optionally a DOS-EPS file
// with a TIFF preview). Loaded by name ("Rakvin.DLL") when the export runs.
//
// The EPS holds the outline as a PostScript path in font units under a
// scale and a translation, filled (non-zero winding), so that the em square
// of the font is the bounding box:
//   size mode 0: the em is `width` millimetres wide (and high);
//   size mode 1: the em square is fitted into width x height millimetres.
// %%BoundingBox (whole points, rounded outward) and %%HiResBoundingBox both
// give the em square at that scale, from the origin. The em square runs from
// the left side-bearing line over the body size, and from `depth` below the
// base line up to body size - depth.
//
// With the TIFF preview the file is a DOS-EPS file: the 30-byte binary
// header (C5 D0 D3 C6, PostScript offset and length, no metafile, TIFF
// offset and length, checksum FFFF), the PostScript, then a TIFF of the em
// square at `resolution` dpi: 8-bit grey, black outline on white, one strip,
// uncompressed or PackBits (row by row); "transparent" adds an alpha
// sample that drops the white.
//
// Every file is written through a temporary file renamed over the target
// on success (platform/core safe_write): a failed write leaves no EPS (and
// an older file at the path untouched).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#define RAKVIN_API __attribute__((visibility("default")))

struct EpsExportOptions {
  float width;        // millimetres
  float height;       // millimetres
  float resolution;   // dpi of the TIFF preview
  float sizeMode;     // 0 em width, 1 fitted into width x height
  float tiff;         // 1: DOS-EPS with a TIFF preview
  float compression;  // 1: PackBits
  float transparent;  // 1: the preview's white is transparent
};

namespace rakvin {

constexpr int kMaxPoints = 30000;

enum Status : int {
  kOk = 0,
  kTooManyPoints = 1,  // more than kMaxPoints: refused, nothing written
  kBadInput = 2,       // missing arrays or path, counts that disagree, non-finite values
  kWriteFailed = 3,    // the file could not be written (nothing left behind)
  kExists = 4          // zktoeps_interface: a file is there and overwriting is off
};

// One character's BE outline, font units.
struct Outline {
  std::vector<std::int16_t> kinds;  // 12 start, 13/15 anchors, 14 cubic controls
  std::vector<float> x, y;
  std::vector<int> counts;          // points of each contour
  double leftLine = 0;              // x of the left side-bearing line
};

// The em square: body size and depth below the base line, font units.
struct EmSquare {
  double body = 1000;
  double depth = 200;
};

// The EPS file's bytes for one or more outlines (each at its own x shift in
// font units), and the TIFF preview in it when asked. Sets *status.
std::string EpsBytes(const std::vector<Outline>& outlines, const std::vector<double>& shifts, const EmSquare& em,
                     double emCountX, double emCountY, const EpsExportOptions& o, int* status);

// EpsBytes written to `path` through the safe writer.
RAKVIN_API int WriteEps(const std::string& path, const std::vector<Outline>& outlines, const EmSquare& em,
                        const EpsExportOptions& o);

// The status of the last Rakvin_Convert (the editor does not read one).
RAKVIN_API int LastConvertStatus();

}  // namespace rakvin

extern "C" {
// The editor's export of one character, 20 arguments: x, y, kinds (30000
// entries each), ten work arrays (not read), the options, the contour
// headers (Plindo_CopyContourHeader), the 400-byte character header
// (Plindo_CopyCharHeader: 19 words, then the left and right side-bearing
// lines as int32; optional int32 body size at byte 48 and depth at byte 52,
// else the body is 1000, or 15000 for a character reaching beyond 2000
// units, and the depth a fifth of it), the EPS path, the raster table paths
// (not read) and 1. A character of more than 30000 points is refused with a
// message box; nothing is written.
RAKVIN_API void Rakvin_Convert(float* x, float* y, std::int16_t* kinds, void* w1, void* w2, void* w3, void* w4,
                               void* w5, void* w6, void* w7, void* w8, void* w9, void* w10,
                               EpsExportOptions* options, void* contourHeaders, void* charHeader,
                               const char* epsPath, const char* rasterTab, const char* rasterColorTab, int one);

// EPS files of the characters of a BE font: selection 0 every character, 1
// the one numbered `from`, 2 those numbered from..to; with oneFile 0 one
// file each, "<basePath><number>.eps", else one file "<basePath>eps" holding
// them side by side on a grid of em squares. With allowOverwrite 0 a file
// already there is kept (status kExists, the others still written). The em
// square is the font's body size (header word 60) with the depth of word 62
// (a fifth of the body when 0). The five blocks and ten arrays are the
// caller's work memory and are not read. *status: 0, or the last failure.
RAKVIN_API void zktoeps_interface(const char* fontPath, int selection, int oneFile, int from, int to,
                                  int allowOverwrite, const char* basePath, const EpsExportOptions* options,
                                  void* b1, void* b2, void* b3, void* b4, void* b5, void* a1, void* a2, void* a3,
                                  void* a4, void* a5, void* a6, void* a7, void* a8, void* a9, void* a10, int one,
                                  int* status);
}
