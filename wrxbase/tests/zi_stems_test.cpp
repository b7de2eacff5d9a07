// zi1's horizontal stems against the stem hints of OpenType CFF fonts made
// by hand: Cantarell and Latin Modern Roman converted to ZK and exported as
// TrueType by the program's pipeline in this process (zi1, then tt1), the ZI typeface that
// the TrueType generator reads kept, and the horizontal stems of its hint
// lists on H I l n o E T m A O d p b x compared with the font's own hstems
// (tests/export_oracle.py zistems): every bar and serif stem of the font is
// one of ours within 2 units (an edge tied to a zone stands for every edge
// in that zone within 4 units: a cupped foot's middle), but for the stated
// differences. Figures per glyph in test-output/wrxbase-export/zistems-FONT.txt.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "fontfiles/zi_char.h"
#include "fontfiles/zi_file.h"
#include "pipeline/run/conversion_pipeline.h"
#include "platform/core/msgbox.h"
#include "platform/gui/harness.h"
#include "wrxbase/tests/export_runs.h"
#include "wrxbase/wrxbase_app.h"

namespace {

namespace fs = std::filesystem;
using namespace orl::wrxbase::test;

// The hint entries of the sample letters that place horizontal edges, as
// text: "char CODE", then "stem KIND Y0 Y1" for the line and curve stems
// (moved point, reference point) and "zone Y" for the points tied to a
// zone; y in the typeface's units.
std::string dump_y_hints(const std::string& zi, const std::string& out) {
  std::int32_t fn = 4, size = 0, st = 0;
  ZiFile* f = nullptr;
  zi_file(fn, f, zi.c_str(), size, st);
  if (st != 0 || f == nullptr) return "cannot open " + zi;
  std::ofstream o(out);
  std::string why;
  for (const char* c = "HIlnoETmAOdpbx"; *c; ++c) {
    const std::uint32_t code = *c >= 'a' ? 301 + (*c - 'a') : 101 + (*c - 'A');
    auto ch = zi_char_new(1, 1);
    std::uint32_t k = code;
    if (!ch || zi_char_access(1, *f, *ch, k) != 0) {
      why = "cannot read character " + std::to_string(code);
      break;
    }
    o << "char " << *c << "\n";
    if (ch->hints) {
      const auto y = [&](int p) { return p >= 0 && p < ch->points.count ? ch->points.y[p] : 1e9f; };
      for (int kind : {RELHORIZLINE, RELHORCURVE}) {
        const ZiHintList& l = (*ch->hints)[kind - 1];
        for (int e = 0; e < l.count; ++e)
          o << "stem " << kind << " " << y(l.entries[e * 3]) << " " << y(l.entries[e * 3 + 1]) << "\n";
      }
      for (int kind : {RELLINEFOGL, RELCURVFOGL}) {
        const ZiHintList& l = (*ch->hints)[kind - 1];
        for (int e = 0; e < l.count; ++e) o << "zone " << y(l.entries[e * 2]) << "\n";
      }
    }
    zi_char_free(*ch);
  }
  fn = 6;
  zi_file(fn, f, "", size, st);
  return why;
}

struct Case {
  const char* font;
  const char* otf;
  std::vector<std::string> known;  // stated differences: GLYPH:Y0:Y1
};
void PrintTo(const Case& c, std::ostream* os) { *os << c.font; }

class ZiStems : public ::testing::TestWithParam<Case> {};

TEST_P(ZiStems, BarsAndSerifsOfTheFontsOwnHintsArePlaced) {
  const Case& c = GetParam();
  const std::string source = converted(std::string(c.font) + ".zk");
  if (source.empty() || !fs::exists(c.otf)) GTEST_SKIP() << c.font << " is not installed";
  const std::string dir = kRoot + "zistems-" + c.font + "/";
  fs::remove_all(dir);
  fs::create_directories(dir);
  orl::gui::test::InitApplication();
  PipelineEngines engines = PipelineEngines::Defaults();
  std::vector<std::string> kept;
  engines.call_tt1 = [real = engines.call_tt1, &kept, dir](const PipelineEngines::Message& m) {
    // The generator runs in the work directory on the hinted typeface.
    for (const auto& f : fs::directory_iterator(fs::current_path()))
      if (f.path().extension() == ".zi") {
        fs::copy_file(f.path(), dir + f.path().filename().string(), fs::copy_options::overwrite_existing);
        kept.push_back(dir + f.path().filename().string());
      }
    real(m);
  };
  ConversionPipeline::Install(engines);
  const orl::MessageBoxHook old = orl::SetMessageBoxHook([](const orl::MessageBoxRequest&) { return IDCANCEL; });
  ::wrxbase::BatchRequest r;
  r.batch = r.export_mode = r.standard = r.skip_dialog = true;
  r.format = 0;
  r.to = dir;
  r.fonts = {source};
  {
    ::wrxbase::CWrxBaseTool tool(&r);
    tool.SetSettingsFileName("WRXBase-zistems-test.prf");
    tool.DoModal();
    EXPECT_EQ(tool.failed_files(), 0);
  }
  orl::SetMessageBoxHook(old);
  ConversionPipeline::Uninstall();
  ASSERT_EQ(kept.size(), 1u);
  ASSERT_EQ(dump_y_hints(kept[0], dir + "hints.txt"), "");
  std::vector<std::string> args = {"zistems", c.otf, dir + "hints.txt"};
  args.insert(args.end(), c.known.begin(), c.known.end());
  const Verdict v = oracle(args);
  std::ofstream(kRoot + "zistems-" + c.font + ".txt") << v.text;
  EXPECT_TRUE(v.ok) << v.text;
  std::cout << tail(v.text, 2);
}

// The stated differences, each left to interpolation because the TrueType
// instructions, rounding Latin Modern's 31-unit serif thickness to nothing
// below 16 ppem, would place it farther from its design position than
// interpolation does:
// - the high ends (694) of the slanted ascender tops of l, d, b, hinted
//   from the top's low end (652 to 683): the high end is a left edge of the
//   stem in x, which the instructions hold at least a pixel above the
//   serif's foot while the low end rounds onto it, so the top would step by
//   a pixel at 10-15 ppem;
// - the spurs of b and d (72 to 114, 87 to 118: where the stem's sides run
//   into the bowl and the bracket; b's 72 a joint of two curves the ZK
//   outline keeps no point of its own for) and x's serif brackets (31 to
//   62, 369 to 400, beside its 0 to 31 and 400 to 431), whose points lie on
//   no edge the instructions round: a stem from them rounds its depth like
//   the serif's, to nothing or to a pixel, where interpolation keeps them
//   within a third of a pixel.
// Placed among the others: E's hint from its top barb's foot to the bar
// serif's top (455 to 486); every stem of Cantarell's (A's apex, 623 to
// 694, and its l's tail, -6 to 58, among them).
INSTANTIATE_TEST_SUITE_P(
    Fonts, ZiStems,
    ::testing::Values(Case{"Cantarell-Regular", "/usr/share/fonts/opentype/cantarell/Cantarell-Regular.otf", {}},
                      Case{"lmroman10-regular", "/usr/share/texmf/fonts/opentype/public/lm/lmroman10-regular.otf",
                           {"l:652:694", "d:652:694", "b:652:694", "b:72:114", "d:87:118", "x:31:62",
                            "x:369:400"}}),
    [](const ::testing::TestParamInfo<Case>& i) {
      std::string n = i.param.font;
      n.erase(std::remove(n.begin(), n.end(), '-'), n.end());
      return n;
    });

}  // namespace
