// Glimret's settings and their INI profile.
//
// The editor keeps its display switches and colours, guide lines, print
// options, construction parameters and background fonts in its profile (the
// application's INI file in the per-user settings folder; sections
// GuideLines, COLOR, PrintOptions, Settings and Backgrounds). The values are
// read once at start-up, held in the application while it runs and all
// written back at exit.
//
// Rules of the file:
//   - integer keys are written as decimal numbers and read as the profile's
//     integer read does (sign, leading digits, "0x" hexadecimal);
//   - float keys are written with "%f" and read through atof (text that is
//     not a number reads 0);
//   - GuideLineAngle is written as a whole number (truncated toward zero);
//   - a missing key gives its start value, a missing file all of them;
//   - guide-line counts are held to 0..10000; keys beyond the count are
//     left in the file and ignored;
//   - a background font is taken only when its file still exists.
//
// The loader reads each section of the file once and the writer rewrites
// each section once (keeping keys it does not know), so the profile stays
// quick with thousands of guide lines.
#pragma once

#include <climits>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/core/windef.h"
#include "platform/core/winmem.h"

namespace glimret {
class IniSnapshot;
}

// The display switches, sizes and colours: 39 words. The application holds
// a current and a default copy; every character editor copies the current
// one when it opens. Words without a profile key are marked "no key".
struct DisplaySettings {
  std::int32_t IsXMinMaxSet = 0;           // 0
  COLORREF XMinMax = 0;                    // 1
  std::int32_t IsYMinMaxSet = 0;           // 2
  COLORREF YMinMax = 0;                    // 3
  std::int32_t IsBaseLineSet = 0;          // 4
  COLORREF BaseLine = 0;                   // 5
  std::int32_t IsFrame15000Set = 0;        // 6
  COLORREF Frame15000 = 0;                 // 7
  std::int32_t IsSideBearingSet = 0;       // 8
  COLORREF SideBearing = 0;                // 9
  std::int32_t IsGridsSet = 0;             // 10
  COLORREF Grids = 0;                      // 11
  std::int32_t IsFillDisplaySet = 0;       // 12
  COLORREF FillDisplay = 0;                // 13
  std::int32_t IsCrossCursorSet = 0;       // 14
  COLORREF CrossCursor = 0;                // 15
  std::int32_t ShowVertGuideLines = 0;     // 16 no key
  std::int32_t Word17 = 0;                 // 17 no key, read by nothing
  std::int32_t ShowHorzGuideLines = 0;     // 18 no key
  std::int32_t Word19 = 0;                 // 19 no key, read by nothing
  std::int32_t IsLSBRSBGuideLineSet = 0;   // 20
  COLORREF LSBRSBGuideLine = 0;            // 21
  std::int32_t Word22 = 0;                 // 22 no key
  std::int32_t Word23 = 0;                 // 23 no key
  std::int32_t DisplayFrameSize = 0;       // 24 body size in font units
  std::int32_t IsMarksSet = 0;             // 25
  std::int32_t GridSteps = 0;              // 26
  std::int32_t IsShiftVGuideLineSet = 0;   // 27
  float iSensitiveOfSelection = 0;         // 28 pick distance in pixels
  float GuideLineAngle = 0;                // 29 degrees
  std::int32_t iDisconnectorOverlap = 0;   // 30 font units
  std::int32_t CoordinatePopup = 0;        // 31 no key
  std::int32_t ShowPreviewChar = 0;        // 32 no key
  std::int32_t ShiftStep = 0;              // 33 font units
  std::int32_t StarCorners = 0;            // 34 (section Settings)
  std::int32_t PolygonConer = 0;           // 35 (section Settings)
  float fZoomFactor = 0;                   // 36
  std::int32_t MeasureCursor = 0;          // 37
  COLORREF MeasureCursorColor = 0;         // 38
};
static_assert(sizeof(DisplaySettings) == 39 * 4);

// The twelve colours of the editors (section COLOR), in this order.
struct DisplayColours {
  COLORREF PointSelCol = 0;
  COLORREF OutlineColor = 0;
  COLORREF FitToGuideLine = 0;  // key "Fit To Guide Line"
  COLORREF BackgroundSC = 0;
  COLORREF BackgroundZK = 0;
  COLORREF StartColor = 0;
  COLORREF CornerColor = 0;
  COLORREF TangentColor = 0;
  COLORREF CurveColor = 0;
  COLORREF OverlapColor = 0;
  COLORREF PreviewCharBKColor = 0;
  COLORREF colPreviewCharTxt = 0;
};
static_assert(sizeof(DisplayColours) == 12 * 4);

// Every profile-backed value of the application (CGlimretApp derives from
// it, so the members carry the names of their keys).
struct GlimretSettings {
  // Print options (section PrintOptions).
  float CharSize = 0, SeveralCharSize = 0, LineSpacing = 0, CharSpacing = 0;
  std::int32_t UseVerticalSetting = 0, PrintFillMode = 0, PrintMarks = 0, PrintBoundingBox = 0,
               PrintEMSquare = 0, PrintLSBRSB = 0, SecondRectangle = 0;
  float SecondRectPercent = 0, TextHeight = 0;
  std::int32_t PrintInHex = 0, PrintCharNumber = 0;

  // Background fonts (section Backgrounds); 0 ZK, 1 ZI, 2 SC, 3 BE.
  char ZKBackgroundFileName[PATH_MAX] = {};
  std::int32_t ZKBackgroundCharNum = 0;
  char BEBackgroundFileName[PATH_MAX] = {};
  std::int32_t BEBackgroundCharNum = 0;
  char SCBackgroundFileName[PATH_MAX] = {};
  std::int32_t SCBackgroundCharNum = 0;
  std::int32_t CurrentFormat = 3;

  DisplaySettings m_currentDisplay;
  DisplaySettings m_defaultDisplay;
  // Guide lines: int32 positions in global-memory blocks of 4 bytes a line
  // (null when there are none).
  HGLOBAL m_hHorzGuideLines = nullptr;
  std::int32_t m_nHorzGuideLines = 0;
  HGLOBAL m_hVertGuideLines = nullptr;
  std::int32_t m_nVertGuideLines = 0;
  DisplayColours m_currentColours;
  DisplayColours m_defaultColours;

  GlimretSettings() = default;
  GlimretSettings(const GlimretSettings&) = delete;
  GlimretSettings& operator=(const GlimretSettings&) = delete;
  virtual ~GlimretSettings();

  // Reads every key from the INI file `path` (a missing file gives the start
  // values). Guide-line blocks held before are freed first.
  void LoadProfileSettings(const std::string& path);
  // The same from a file already read.
  void LoadProfileSettings(const glimret::IniSnapshot& ini);
  // Writes every key to `path`; false when the file could not be written
  // (it is then unchanged).
  bool SaveProfileSettings(const std::string& path) const;
  // Fills m_defaultDisplay and m_defaultColours with the "Back to Default"
  // values.
  void SetDefaultSettings();
  // "Back to Default": the fixed print values (PrintCharNumber stays), then
  // the default blocks over the current ones. Guide lines and backgrounds
  // stay.
  void RestoreDefaultSettings();

  // Replaces a guide-line list (positions copied into a new block).
  void SetHorzGuideLines(const std::vector<std::int32_t>& ys);
  void SetVertGuideLines(const std::vector<std::int32_t>& xs);
  std::vector<std::int32_t> HorzGuideLines() const;
  std::vector<std::int32_t> VertGuideLines() const;
  void FreeGuideLines();

  static constexpr int kMaxGuideLines = 10000;
};

namespace glimret {

// The sections of an INI file read at once: section -> key -> value, with
// sections and keys compared without regard to ASCII case. Values lose a
// pair of enclosing quotes, as the profile's string read has it.
class IniSnapshot {
 public:
  // Reads the file (missing or unreadable: empty).
  explicit IniSnapshot(const std::string& path);
  IniSnapshot() = default;
  // Parses INI text (the same rules; for the fuzz target and tests).
  static IniSnapshot FromText(const std::string& text);

  bool Has(const std::string& section, const std::string& key) const;
  std::string String(const std::string& section, const std::string& key, const std::string& def) const;
  // The profile's integer read: optional sign, leading digits ("0x" hex);
  // missing or empty gives `def`.
  int Int(const std::string& section, const std::string& key, int def) const;
  // atof of the string (default text `def` when missing).
  float Float(const std::string& section, const std::string& key, const char* def) const;

 private:
  struct Less {
    bool operator()(const std::string& a, const std::string& b) const;
  };
  using Section = std::map<std::string, std::string, Less>;
  std::map<std::string, Section, Less> sections_;
  void AddLines(const std::string& section, const char* lines);
};

// The profile's integer rule on one text.
int ParseProfileInt(const std::string& text, int def);

// "%f" of a value, as the profile stores floats.
std::string FormatProfileFloat(float v);

// Collects keys per section and writes each section once, merged into what
// the file holds there (keys not set here stay, in their place).
class IniWriter {
 public:
  void Int(const std::string& section, const std::string& key, int value);
  void String(const std::string& section, const std::string& key, const std::string& value);
  void Float(const std::string& section, const std::string& key, float value);
  // Writes every section into `path`; false on a write failure.
  bool Commit(const std::string& path) const;

 private:
  std::vector<std::pair<std::string, std::vector<std::pair<std::string, std::string>>>> sections_;
  std::vector<std::pair<std::string, std::string>>& SectionFor(const std::string& name);
};

}  // namespace glimret

// A private profile file held in memory (a class the program keeps but does
// not create): directory + "/" + name + ".ini", every section with its keys
// and values loaded on construction (each line split at its first '='; at
// most 10240 bytes of names and of each section are read) and every section
// written back on destruction. A current section is chosen by name (added
// when missing); getters read its keys with defaults, setters replace or
// append.
class CProfileFile {
 public:
  CProfileFile(const std::string& directory, const std::string& name);
  ~CProfileFile();
  CProfileFile(const CProfileFile&) = delete;
  CProfileFile& operator=(const CProfileFile&) = delete;

  void SelectSection(const std::string& name);
  int CurrentSection() const { return m_nCurrent; }
  bool GetBool(const std::string& key, bool def) const;   // atoi, nonzero is true
  int GetInt(const std::string& key, int def) const;      // atoi
  std::string GetString(const std::string& key, const std::string& def = {}) const;
  void SetBool(const std::string& key, bool value);        // "1" or "0"
  void SetInt(const std::string& key, int value);          // "%d"
  void SetString(const std::string& key, const std::string& value);
  // Writes every section now (also done by the destructor).
  bool Flush();
  const std::string& Path() const { return m_strPath; }

  static constexpr int kBufferSize = 10240;

 private:
  struct Section {
    std::string name;
    std::vector<std::string> keys;
    std::vector<std::string> values;
  };
  const std::string* Find(const std::string& key) const;
  void Set(const std::string& key, const std::string& value);
  std::string m_strPath;
  std::vector<Section> m_sections;
  int m_nCurrent = -1;
};
