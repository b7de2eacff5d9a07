// The PAR file: the conversion parameters of the record as an archive
// stream behind a fixed header text and the body size of its lengths.
#include <vector>

#include "outside/tesmor/tesmor.h"
#include "pipeline/font_info.h"
#include "pipeline/font_info_internal.h"
#include "platform/core/archive.h"
#include "platform/core/paths.h"

namespace {

constexpr const char* kParHeader = "TVX Puvik Conversion Parameter File V 1.05";
constexpr int kArchiveBuffer = 4096;

// Fields 3 to 24 in stream order; the same walk stores and loads them.
template <typename Params, typename Text>
void serialize_fields(CArchive& ar, Params& p, Text& kerning_source) {
  auto io = [&ar](auto& v) {
    if (ar.IsStoring()) ar << v;
    else ar >> v;
  };
  io(p.RasterSize);
  io(p.MaxBezierDeviation);
  io(p.StemTolerance);
  io(p.MinStemLength);
  io(p.IgnoreBaselines);
  io(p.KerningLimit);
  io(kerning_source);
  io(p.SpacingTableNumber);
  io(p.DropoutPpem);
  io(p.SingleWidthVertical);
  io(p.SingleWidthHorizontal);
  io(p.CutInVertical);
  io(p.CutInHorizontal);
  io(p.MinBlackDistVertical);
  io(p.MinBlackDistHorizontal);
  io(p.HintingMode);
  io(p.Subroutinize);
  io(p.FeatureFile);
  io(p.Type1IconFile);
  io(p.TrueTypeIconFile);
  io(p.CodePageKind);
  io(p.MakeFontFamily);
}

}  // namespace

int FontInfoRecord::WritePar(const char* path) const {
  if (path == nullptr || *path == '\0') return 1;
  std::vector<std::uint8_t> bytes;
  try {
    CArchive ar(bytes);
    ar << CString(kParHeader) << Bodysize;
    ConversionParameters copy = *this;
    CString kerning = KerningSource;
    serialize_fields(ar, copy, kerning);
    ar.Close();
  } catch (const CArchiveException&) {
    return 1;
  }
  const std::string_view data(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  return orl::ReplaceFileContents(path, data) ? 0 : 1;
}

int FontInfoRecord::ReadPar(const char* path) {
  CFile file;
  if (path == nullptr || !file.Open(path, CFile::modeRead)) return 1;
  // Every field is read into a copy; the record takes them only when the
  // whole stream has been read.
  ConversionParameters p = *this;
  CString kerning;
  int file_body = 0;
  try {
    CArchive ar(&file, CArchive::load, kArchiveBuffer);
    CString header;
    ar >> header;
    // Another program's or version's file: its layout is not known, so
    // none of its values can be taken.
    if (header != kParHeader) return 3;
    ar >> file_body;
    serialize_fields(ar, p, kerning);
  } catch (const CArchiveException&) {
    return 2;
  }
  const double f = static_cast<double>(orl::pipeline::usable_bodysize(Bodysize)) /
                   orl::pipeline::usable_bodysize(file_body);
  for (float ConversionParameters::*len : {&ConversionParameters::MaxBezierDeviation,
                                           &ConversionParameters::StemTolerance,
                                           &ConversionParameters::MinStemLength,
                                           &ConversionParameters::KerningLimit})
    p.*len = static_cast<float>(p.*len * f);
  // A kerning source that no longer exists leaves the record's.
  p.KerningSource = kerning.IsEmpty() || Tesmor::DoesFileExist(kerning) ? kerning : KerningSource;
  static_cast<ConversionParameters&>(*this) = p;
  return 0;
}
