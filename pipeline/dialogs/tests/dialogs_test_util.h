// Shared pieces of the font information dialog tests: scratch files, a
// record with values other than the defaults, and the record's sheet
// fields as text for comparing.
#pragma once

#include <sys/stat.h>

#include <sstream>
#include <string>
#include <vector>

#include "pipeline/dialogs/font_info_dialogs.h"
#include "pipeline/font_info.h"
#include "pipeline/tests/pipeline_test_util.h"
#include "platform/gui/harness.h"

// Scratch files: the pipeline tests' folder, with a prefix of these tests.
inline std::string dialogs_scratch(const std::string& name) { return pipeline_scratch("dialogs_" + name); }

// PNG grabs are written here to be looked at.
inline std::string dialogs_png(const std::string& name) {
  // ORL_BINARY_DIR has to be defined by the build as a string literal. The result of mkdir is not
  // looked at: from the second call on the folder exists and the call simply fails. Only the last
  // level is created, so the build folder itself must be there.
  std::string dir = std::string(ORL_BINARY_DIR) + "/pipeline_dialogs_png";
  ::mkdir(dir.c_str(), 0700);
  return dir + "/" + name;
}

// The application comes first because registering the dialogs also registers the logo, which is
// drawn with a font and needs a GUI application. Call this before opening one of the dialogs in a
// test.
inline void init_dialogs() {
  orl::gui::test::InitApplication();
  RegisterFontInfoDialogs();
}

// A record without layout tables (identity code tables).
inline FontInfoRecord plain_record() { return FontInfoRecord(15000, dialogs_scratch("absent.cha").c_str()); }

// Every field the sheet shows set to a value other than its default.
inline FontInfoRecord odd_record() {
  // Starts from plain_record, so a field not assigned below keeps what the constructor gave it.
  // Bodysize is one of these; the sheet shows it read-only.
  FontInfoRecord r = plain_record();
  r.FontName = "Corvina-BoldItalic";
  r.Version = "002.010";
  r.Copyright = "Copyright Brenno";
  r.UnderlinePosition = -133;
  r.UnderlineThickness = 53;
  r.SubScript = 11;
  r.SuperScript = 5001;
  // Related metrics get values that differ by one, here 8001 and 8002, so a test that compares
  // them notices when two fields are swapped.
  r.SubScriptSize = 8001;
  r.SuperScriptSize = 8002;
  r.StrikeOutOffset = 3999;
  r.StrikeOutWidth = 701;
  r.IsFixedPitch = 1;
  r.MacStyle = 3;
  r.PCWeight = 7;
  r.FamilyName = "Corvina";
  r.FaceName = "Corvina Face";
  r.Weight = "Bold";
  r.FullName = "Corvina Bold Italic";
  r.Notice = "A notice";
  // Two lines with "\r\n" between them, the line break a multi-line edit control uses, so the text
  // can pass through the control unchanged.
  r.Comment = "first\r\nsecond";
  r.UniqueID = 4123456;
  r.Slant = -12;
  r.InternalLeading = 301;
  r.ExternalLeading = 302;
  r.FontFamilyName = "Corvina TT";
  r.TrueTypeID = "Corvina:2";
  r.SubfamilyName = "Bold Italic";
  r.TTName9 = "Designer";
  r.TTName11 = "http://vendor";
  r.TTName14 = "http://licence";
  r.AscenderHHEA = 11001;
  // Negative values, here and in the other descenders, make sure the sign survives the way through
  // a text field.
  r.DescenderHHEA = -3701;
  r.LineGapHHEA = 17;
  r.TypoAscender = 11002;
  r.TypoDescender = -3702;
  r.TypoLineGap = 18;
  r.WinAscent = 11003;
  r.WinDescent = 3703;
  r.SubscriptXSize = 9901;
  r.SuperscriptXSize = 9902;
  r.VendID = "BRNO";
  r.FirstCharIndex = 32;
  r.WidthClass = 3;
  r.FamilyClass[0] = 8;
  r.FamilyClass[1] = 9;
  // Gives 1, 2, 3, 4, 5 and then 1 to 5 again, so i = 7 gets 3. Neighbouring digits differ and
  // none is 0.
  for (int i = 0; i < 10; ++i) r.Panose[i] = (i % 5) + 1;
  r.Subroutinize = 1;
  r.FeatureFile = "/fonts/corvina.fea";
  r.FondName = "Corvina Fond";
  r.FondID = 2345;
  r.FondAscender = 11111;
  r.FondDescender = -3333;
  r.FondLeading = 444;
  r.Type1IconFile = "/icons/t1.rsrc";
  r.TrueTypeIconFile = "/icons/tt.rsrc";
  r.CodePageKind = 1;
  r.MakeFontFamily = 1;
  // The fractions here and below (.5, .25) are exact in binary, so they can be turned into text
  // and back without a rounding difference.
  r.MaxBezierDeviation = 12.5f;
  r.HintingMode = 2;
  r.StemTolerance = 7.25f;
  r.MinStemLength = 333.5f;
  r.IgnoreBaselines = 1;
  r.RasterSize = 1000;
  r.DropoutPpem = 20;
  r.SingleWidthVertical = 1.5f;
  r.SingleWidthHorizontal = 2.5f;
  r.CutInVertical = 0.5f;
  r.CutInHorizontal = 1.25f;
  r.MinBlackDistVertical = 2;
  r.MinBlackDistHorizontal = 3;
  // This limit and the table number after it sit in hidden controls of the "PAR" page. They are
  // set here so that a test can see whether they come through the sheet unchanged.
  r.KerningLimit = 250.0f;
  r.SpacingTableNumber = 4;
  r.KerningSource = "/fonts/corvina.afm";
  return r;
}

// The fields the sheet edits, one "name=value" each.
inline std::vector<std::string> sheet_fields(const FontInfoRecord& r) {
  // The entries come in a fixed order, so the lists of two records can be compared as a whole, and
  // the name in each entry tells which field differs. A field added to the sheet needs a line
  // here, or a comparison will not notice it.
  std::vector<std::string> out;
  // Takes whatever type a stream can print. Floating-point values come out with the stream's
  // default of six significant digits: 333.5f gives "MinStemLength=333.5", while a difference
  // beyond the sixth digit would not show.
  auto add = [&](const char* n, const auto& v) {
    std::ostringstream s;
    s << n << "=" << v;
    out.push_back(s.str());
  };
  // CString fields go through str() to reach the stream. A text with line breaks, such as Comment,
  // stays one entry with the breaks inside it.
  auto str = [&](const char* n, const CString& v) { add(n, v.str()); };
  add("Bodysize", r.Bodysize);
  str("FontName", r.FontName);
  str("Version", r.Version);
  str("Copyright", r.Copyright);
  add("UnderlinePosition", r.UnderlinePosition);
  add("UnderlineThickness", r.UnderlineThickness);
  add("SubScript", r.SubScript);
  add("SuperScript", r.SuperScript);
  add("SubScriptSize", r.SubScriptSize);
  add("SuperScriptSize", r.SuperScriptSize);
  add("StrikeOutOffset", r.StrikeOutOffset);
  add("StrikeOutWidth", r.StrikeOutWidth);
  add("IsFixedPitch", r.IsFixedPitch);
  add("MacStyle", r.MacStyle);
  add("PCWeight", r.PCWeight);
  str("FamilyName", r.FamilyName);
  str("FaceName", r.FaceName);
  str("Weight", r.Weight);
  str("FullName", r.FullName);
  str("Notice", r.Notice);
  str("Comment", r.Comment);
  add("UniqueID", r.UniqueID);
  add("Slant", r.Slant);
  add("InternalLeading", r.InternalLeading);
  add("ExternalLeading", r.ExternalLeading);
  str("FontFamilyName", r.FontFamilyName);
  str("TrueTypeID", r.TrueTypeID);
  str("SubfamilyName", r.SubfamilyName);
  str("TTName9", r.TTName9);
  str("TTName11", r.TTName11);
  str("TTName14", r.TTName14);
  add("AscenderHHEA", r.AscenderHHEA);
  add("DescenderHHEA", r.DescenderHHEA);
  add("LineGapHHEA", r.LineGapHHEA);
  add("TypoAscender", r.TypoAscender);
  add("TypoDescender", r.TypoDescender);
  add("TypoLineGap", r.TypoLineGap);
  add("WinAscent", r.WinAscent);
  add("WinDescent", r.WinDescent);
  add("SubscriptXSize", r.SubscriptXSize);
  add("SuperscriptXSize", r.SuperscriptXSize);
  str("VendID", r.VendID);
  add("FirstCharIndex", r.FirstCharIndex);
  add("WidthClass", r.WidthClass);
  add("FamilyClass0", r.FamilyClass[0]);
  add("FamilyClass1", r.FamilyClass[1]);
  // Gives "Panose0=1", "Panose1=2" and so on for odd_record. The temporary name string lives until
  // the call returns, and add has copied it by then.
  for (int i = 0; i < 10; ++i) add(("Panose" + std::to_string(i)).c_str(), r.Panose[i]);
  add("Subroutinize", r.Subroutinize);
  str("FeatureFile", r.FeatureFile);
  str("FondName", r.FondName);
  add("FondID", r.FondID);
  add("FondAscender", r.FondAscender);
  add("FondDescender", r.FondDescender);
  add("FondLeading", r.FondLeading);
  str("Type1IconFile", r.Type1IconFile);
  str("TrueTypeIconFile", r.TrueTypeIconFile);
  add("CodePageKind", r.CodePageKind);
  add("MakeFontFamily", r.MakeFontFamily);
  add("MaxBezierDeviation", r.MaxBezierDeviation);
  add("HintingMode", r.HintingMode);
  add("StemTolerance", r.StemTolerance);
  add("MinStemLength", r.MinStemLength);
  add("IgnoreBaselines", r.IgnoreBaselines);
  add("RasterSize", r.RasterSize);
  add("DropoutPpem", r.DropoutPpem);
  add("SingleWidthVertical", r.SingleWidthVertical);
  add("SingleWidthHorizontal", r.SingleWidthHorizontal);
  add("CutInVertical", r.CutInVertical);
  add("CutInHorizontal", r.CutInHorizontal);
  add("MinBlackDistVertical", r.MinBlackDistVertical);
  add("MinBlackDistHorizontal", r.MinBlackDistHorizontal);
  // Listed although the sheet hides these two, so that a change to them on the way through the
  // sheet shows up as well.
  add("KerningLimit", r.KerningLimit);
  add("SpacingTableNumber", r.SpacingTableNumber);
  str("KerningSource", r.KerningSource);
  return out;
}
