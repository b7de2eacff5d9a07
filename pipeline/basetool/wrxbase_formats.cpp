// The base tool dialog's file formats, conversion and export kinds,
// character layout, target and companion paths, standard format filters and
// guide values.
#include <cstring>

#include "pipeline/basetool/wrxbase_dlg.h"
#include "import/cff_table.h"
#include "outside/zeprin/zeprin.h"
#include "pipeline/font_info.h"

namespace {

struct Filter {
  const char* description;
  const char* pattern;
};

constexpr Filter kInputFilters[] = {
    {"Brenno Bezier Format (*.be)", "*.be;BEFO"},
    {"Brenno Tormane Format (*.zk)", "*.zk;ZKFN;ZKFO"},
    {"PostScript Type 1 Format (*.pfb)", "*.pfb;LWFN"},
    {"TrueType Format (*.ttf)", "*.ttf;FFIL;tfil;sfnt"},
    {"OpenType Format (*.otf)", "*.otf;sfnt"},
    {"All fonts (*.be,*.zk,*.pfb,*.ttf,*.otf)", "*.be;BEFO;*.zk;ZKFN;ZKFO;*.pfb;LWFN;*.ttf;*.otf;FFIL;tfil;sfnt"},
    {"All files (*.*)", "*.*;****"},
};
// The order matters: GetConversionKind and MakeOutputPaths take the chosen index less one as 0 for
// BE and 1 for ZK. The third entry gives 2, which has no conversion kind.
constexpr Filter kOutputFilters[] = {
    {"BE Format", "*.be;BEFO"},
    {"ZK Format", "*.zk;ZKFN;ZKFO"},
    {"BE,ZK Format", "*.be;BEFO;*.zk;ZKFN;ZKFO"},
};

// Upper-case copy of an ASCII text.
CString upper(const char* s) {
  // A null text becomes an empty one, which has neither prefix, so GetCodePageKind then ends at 2.
  CString u(s != nullptr ? s : "");
  u.MakeUpper();
  return u;
}

bool starts_with(const CString& s, const char* prefix) { return s.Left(static_cast<int>(std::strlen(prefix))) == prefix; }

}  // namespace

// Goes by the extension, ignoring case, and looks into the file just for ".ttf" and ".otf". A null
// path, a missing file or an unlisted extension gives kFormatNone, which the kind functions below
// turn into their unsupported codes.
int CWRXBaseDlg::GetInputFormat(const char* path) const {
  if (path == nullptr || !Tesmor::DoesFileExist(path)) return kFormatNone;
  CString dir, name, ext;
  Tesmor::SplitPath(path, dir, name, ext);
  struct Ext {
    const char* ext;
    int format;
  };
  static constexpr Ext kExts[] = {{".be", kFormatBE},   {".zk", kFormatZK},       {".zi", kFormatZI},
                                  {".pfb", kFormatPFB}, {".t1", kFormatT1},       {".ttf", kFormatTrueType},
                                  {".otf", kFormatTrueType}};
  for (const Ext& e : kExts) {
    if (ext.CompareNoCase(e.ext) != 0) continue;
    if (e.format == kFormatTrueType) {
      std::int32_t offset = 0, length = 0;
      // The table decides, not the extension: a ".ttf" with a 'CFF ' table counts as OpenType CFF,
      // and an ".otf" without one stays TrueType. Offset and length are required by the call but
      // not used here.
      if (find_cff_table(path, &offset, &length) == 0) return kFormatOpenTypeCFF;
    }
    return e.format;
  }
  return kFormatNone;
}

int CWRXBaseDlg::GetConversionKind() const {
  const int f = GetInputFormat(m_strSourceA);
  // The filter index counts from 1. Without an output filter, BE output is assumed.
  const int e = m_pOutputFilter ? m_pOutputFilter->GetFltIndex() - 1 : 0;
  if (e != 0 && e != 1) return kUnsupportedConversion;
  // BE-output kind per source format; the ZK output adds 7.
  int base = -1;
  switch (f) {
    case kFormatBE: base = 0; break;
    case kFormatZK: base = 1; break;
    case kFormatPFB: base = 2; break;
    case kFormatMacType1: base = 3; break;
    case kFormatTrueType: base = 4; break;
    case kFormatMacSfnt: base = 5; break;
    case kFormatOpenTypeCFF: base = 6; break;
    // Sources in ".zi" and ".t1" form are recognized by GetInputFormat but have no conversion
    // kind, so they end here too.
    default: return kUnsupportedConversion;
  }
  // Kinds 0 to 6 write BE and 7 to 13 write ZK, which keeps 14 free as the unsupported code. A PFB
  // source with ZK output gives 2 + 7 * 1 = 9.
  return base + 7 * e;
}

int CWRXBaseDlg::GetExportKind(int exportFormat) const {
  const int f = GetInputFormat(m_strSourceA);
  if ((f != kFormatBE && f != kFormatZK) || exportFormat < 0 || exportFormat > 3) return kUnsupportedExport;
  // Even kinds read BE and odd ones ZK, so the range is 0 to 7 and 8 means unsupported. A ZK
  // source exported to OpenType CFF gives 2 * 2 + 1 = 5.
  return 2 * exportFormat + (f == kFormatZK ? 1 : 0);
}

int CWRXBaseDlg::GetCodePageKind(const FontInfoRecord& record, const char* encodingKey) {
  const int v = record.CodePageKind;
  // A kind of 2 or less in the font's own record settles the matter; the encoding key is consulted
  // just for higher values.
  if (v <= 2) return v;
  const CString key = upper(encodingKey);
  const bool qd = starts_with(key, "QDNUM");
  const bool an = starts_with(key, "ANNUM");
  if (qd && !an) return 0;
  if (an && !qd) return 1;
  return 2;
}

void CWRXBaseDlg::GetStandardLayout(CString& layoutPath, CString& encodingKey, int useStandard, int exportFlag,
                                    int kind) {
  if (useStandard == 0) return;
  CString dir, name, ext;
  Tesmor::SplitPath(layoutPath, dir, name, ext);
  // Export kinds 4 to 7 are the two OpenType formats of GetExportKind; TrueType and Type 1 (0 to
  // 3) take the other layout. For conversions, 0 to 13 covers each supported kind of
  // GetConversionKind.
  const bool otf = exportFlag != 0 ? (kind >= 4 && kind <= 7) : (kind >= 0 && kind <= 13);
  // The folder of the path passed in is kept and its file name replaced, so the caller must supply
  // the layout folder.
  layoutPath = dir + (otf ? "brennootf.cha" : "glimret.cha");
  encodingKey = otf ? "ANNum" : "ANNumLat1";
}

int CWRXBaseDlg::CheckTargetPath() {
  m_strTargetDir.Empty();
  m_strTargetName.Empty();
  int r = 0;
  if (m_pOutputSel) {
    m_strTargetDir = m_pOutputSel->SaveGetPath();
    if (m_strTargetDir.IsEmpty()) {
      // An empty target is accepted in check-only mode; otherwise it makes the result 1.
      if (m_bCheckOnly == 0) r = 1;
    } else if (Tesmor::CheckPathName(m_strTargetDir, 1, 1) == 0) {
      if (m_strTargetDir.Right(1) != "/") m_strTargetDir += "/";
    } else if (Tesmor::CheckPathName(m_strTargetDir, 0, 0) == 0) {
      CString dir, name, ext;
      Tesmor::SplitPath(m_strTargetDir, dir, name, ext);
      // The entry names a file, so it is split. A non-empty m_strTargetName makes MakeOutputPaths
      // use that name instead of deriving one from the source.
      m_strTargetDir = dir;
      m_strTargetName = name + ext;
    } else {
      r = 1;
    }
  }
  return r;
}

void CWRXBaseDlg::UpdateTargetName() {}

int CWRXBaseDlg::MakeOutputPaths() {
  if (m_strTargetName.IsEmpty()) {
    const int e = m_pOutputFilter ? m_pOutputFilter->GetFltIndex() - 1 : 0;
    // Any output filter other than the first gives ".zk" here.
    m_strTargetPath = Tesmor::BuildOutputPath(m_strSourceA, m_strTargetDir, e == 0 ? ".be" : ".zk");
  } else {
    m_strTargetPath = m_strTargetDir + m_strTargetName;
  }
  // The companions take their name from the target path, so it has to be complete before these
  // three calls.
  m_strVtmPath = Tesmor::BuildOutputPath(m_strTargetPath, m_strTargetDir, ".vtm");
  m_strTfmPath = Tesmor::BuildOutputPath(m_strTargetPath, m_strTargetDir, ".tfm");
  m_strParPath = Tesmor::BuildOutputPath(m_strTargetPath, m_strTargetDir, ".par");
  return 0;
}

int CWRXBaseDlg::MakeExportPaths(const char* exportDir, int exportFormat) {
  CString dir, name, ext;
  Tesmor::SplitPath(m_strSourceA, dir, name, ext);
  if (exportDir != nullptr) {
    // The slash is added unconditionally, so exportDir is passed without one. With a null
    // exportDir the target directory and path keep their earlier values.
    const CString d = CString(exportDir) + "/";
    m_strTargetDir = d;
    static constexpr const char* kExportExt[] = {".ttf", ".pfb", ".otf", ".ttf"};
    // Directory "out", source name "f" and format 2 give "out/f.otf". A format outside 0 to 3
    // leaves the name without an extension.
    m_strTargetPath = d + name + (exportFormat >= 0 && exportFormat <= 3 ? kExportExt[exportFormat] : "");
  }
  if (m_pLayoutSelector) {
    m_strLayoutPath = m_pLayoutSelector->GetChaPath();
    m_strEncodingKey = m_pLayoutSelector->GetEncodingKey();
  }
  // The companions are read beside the source font.
  m_strVtmPath = Tesmor::BuildOutputPath(m_strSourceA, dir, ".vtm");
  m_strParPath = Tesmor::BuildOutputPath(m_strSourceA, dir, ".par");
  return 0;
}

void CWRXBaseDlg::SetFontFileFilters() {
  m_nInputCount = static_cast<int>(std::size(kInputFilters));
  m_nOutputCount = static_cast<int>(std::size(kOutputFilters));
  m_nInputInitial = 0;
  m_nOutputInitial = 0;
  // Emptying the lists first lets the function be called again without doubling the entries, which
  // would no longer match the counts above.
  m_InputPatterns.clear();
  m_InputDescriptions.clear();
  m_OutputPatterns.clear();
  m_OutputDescriptions.clear();
  for (const Filter& f : kInputFilters) {
    m_InputPatterns.emplace_back(f.pattern);
    m_InputDescriptions.emplace_back(f.description);
  }
  for (const Filter& f : kOutputFilters) {
    m_OutputPatterns.emplace_back(f.pattern);
    m_OutputDescriptions.emplace_back(f.description);
  }
}

// Fills the guides from the header words first, then overwrites them with values measured on the
// characters. A character that is not found therefore leaves the header value in its slot.
int CWRXBaseDlg::GetGuideLines(BrennoFileAccessParam* access, const std::uint16_t* header, float* guides, int& count,
                               int maximum) {
  count = maximum < 4 ? maximum : 4;
  int result = 1;
  if (header != nullptr && guides != nullptr) {
    if (maximum > 0) guides[0] = 0.0f;
    if (maximum > 1) guides[1] = static_cast<float>(header[59]);
    if (maximum > 2) guides[2] = static_cast<float>(header[61]);
    if (maximum > 3) guides[3] = -static_cast<float>(header[62]);
  }
  // Without an open font the header values stay in place, but the result is 0 because no character
  // was checked.
  if (access == nullptr || guides == nullptr) return 0;
  std::memcpy(access->m_szMode, "read ", 5);
  ZKCharData ch;
  struct Guide {
    int number;
    int slot;
  };
  static constexpr Guide kGuides[] = {{108, 1}, {324, 2}, {316, 3}};
  for (const Guide& g : kGuides) {
    // Reset before each read, so that a read which stores nothing cannot pass for a success with
    // the previous character's number.
    ch.m_header[ZKCharData::kCharNumber] = 65535;
    Zeprin_GetCharKXY(access, g.number, &ch);
    if (ch.m_header[ZKCharData::kCharNumber] != g.number) {
      result = 0;
      continue;
    }
    // The character is looked up even when its slot lies beyond maximum, so the result covers all
    // three whatever the array size.
    if (maximum > g.slot) {
      // The descender is the lowest point of 'p', a signed value below the baseline, which matches
      // the negated header word. The other two guides are the tops of their characters.
      guides[g.slot] = g.number == 316 ? static_cast<float>(ch.SignedWord(ZKCharData::kYMin))
                                       : static_cast<float>(ch.m_header[ZKCharData::kYMax]);
    }
  }
  return result;
}

// Macintosh resource forks do not exist on this platform: both steps fail,
// so that no import reads a missing or stale intermediate file.
int CWRXBaseDlg::mac_type1_to_pc_type1(const char*, const char*) { return 1; }
int CWRXBaseDlg::mac_sfnt_to_ttf(const char*, const char*) { return 1; }
int CWRXBaseDlg::set_mac_file_type(const char*, const char*, const char*) { return 0; }
