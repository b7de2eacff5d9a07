// WRX Base's command line: its parsing, and whole batches of the program
// with the real importers on Debian's fonts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "pipeline/dialogs/font_info_dialogs.h"
#include "platform/core/child_process.h"
#include "platform/gui/resources.h"
#include "wrxbase/tests/export_runs.h"
#include "wrxbase/wrxbase_app.h"

namespace fs = std::filesystem;

namespace {

const std::string kProgram = std::string(ORL_BINARY_DIR) + "/bin/wrxbase";
const std::string kPfb = "/usr/share/fonts/X11/Type1/lmr10.pfb";
const std::string kAfm = "/usr/share/fonts/X11/Type1/lmr10.afm";
const std::string kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const std::string kCantarell = "/usr/share/fonts/opentype/cantarell/Cantarell-Regular.otf";

std::string fresh_dir(const std::string& name) {
  const fs::path d = fs::path(ORL_BINARY_DIR) / "test-output" / "wrxbase" / name;
  fs::remove_all(d);
  fs::create_directories(d);
  return d.string() + "/";
}
std::string read_file(const std::string& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Environment variables set (a null value: removed) for the life of the
// object, then put back.
class ScopedEnv {
 public:
  explicit ScopedEnv(std::vector<std::pair<std::string, const char*>> vars) {
    for (const auto& [name, value] : vars) {
      const char* old = std::getenv(name.c_str());
      saved_.push_back({name, old ? old : "", old != nullptr});
      if (value != nullptr) {
        ::setenv(name.c_str(), value, 1);
      } else {
        ::unsetenv(name.c_str());
      }
    }
  }
  ~ScopedEnv() {
    for (const Saved& v : saved_) {
      if (v.set) {
        ::setenv(v.name.c_str(), v.value.c_str(), 1);
      } else {
        ::unsetenv(v.name.c_str());
      }
    }
  }

 private:
  struct Saved {
    std::string name, value;
    bool set;
  };
  std::vector<Saved> saved_;
};

// The program as a child, with the environment as it is.
orl::ChildRun bare(std::vector<std::string> args) {
  args.insert(args.begin(), kProgram);
  orl::ChildOptions o;
  o.time_limit_ms = 240000;
  return orl::run_child(args, o);
}

orl::ChildRun run(std::vector<std::string> args) {
  args.insert(args.begin(), kProgram);
  ::setenv("QT_QPA_PLATFORM", "offscreen", 1);  // the program inherits it: no display needed
  orl::ChildOptions o;
  o.time_limit_ms = 240000;
  return orl::run_child(args, o);
}

TEST(WrxBaseArguments, RequestsAndRefusals) {
  struct Case {
    std::vector<std::string> args;
    bool ok;
    const char* error;
  };
  const Case cases[] = {
      {{}, true, ""},
      {{"--convert", "zk", "--to", "/o", "a.be", "b.be"}, true, ""},
      {{"--export", "2", "--to", "/o", "--standard", "--skip-dialog", "--overwrite", "f.zk"}, true, ""},
      {{"--export", "1", "--to", "/o", "--layout", "x.cha", "--key", "ANNum", "f.be"}, true, ""},
      {{"--export", "4", "--to", "/o", "f.be"}, false, "export format must be 0, 1, 2 or 3"},
      {{"--convert", "ttf", "--to", "/o", "f.be"}, false, "conversion target must be be or zk"},
      {{"--convert", "be", "--export", "1", "--to", "/o", "f.be"}, false, "give one of --export and --convert"},
      {{"--convert", "be", "f.be"}, false, "--to DIR is needed"},
      {{"--convert", "be", "--to", "/o"}, false, "no font given"},
      {{"--convert", "be", "--to", "/o", "--layout", "x.cha", "f.be"}, false, "--layout and --key go together"},
      {{"--convert", "be", "--to", "/o", "--standard", "--key", "K", "--layout", "x", "f.be"}, false,
       "give --layout and --key or --standard"},
      {{"--convert", "be", "--to"}, false, "missing value after --to"},
      {{"--frobnicate"}, false, "unknown option --frobnicate"},
      {{"f.be"}, false, "give --export or --convert for a batch"},
  };
  for (const Case& c : cases) {
    wrxbase::BatchRequest r;
    std::string error;
    EXPECT_EQ(wrxbase::ParseArguments(c.args, r, error), c.ok) << c.error;
    EXPECT_EQ(error, c.error);
  }
  wrxbase::BatchRequest r;
  std::string error;
  ASSERT_TRUE(wrxbase::ParseArguments({"--export", "3", "--to", "/o", "--skip-dialog", "a.zk", "b.zk"}, r, error));
  EXPECT_TRUE(r.batch && r.export_mode && r.skip_dialog && !r.overwrite && !r.standard);
  EXPECT_EQ(r.format, 3);
  EXPECT_EQ(r.to, "/o");
  EXPECT_EQ(r.fonts, (std::vector<std::string>{"a.zk", "b.zk"}));
}

TEST(WrxBaseProgram, BadCommandLineAndMissingFont) {
  const orl::ChildRun bad = run({"--convert", "ttf", "--to", "/tmp", "x.be"});
  ASSERT_TRUE(bad.started) << bad.error;
  EXPECT_EQ(bad.exit_code, 2);
  EXPECT_NE(bad.err.find("conversion target must be be or zk"), std::string::npos) << bad.err;

  const std::string dir = fresh_dir("missing");
  const orl::ChildRun missing = run({"--convert", "be", "--to", dir, dir + "nothere.pfb"});
  ASSERT_TRUE(missing.started) << missing.error;
  EXPECT_EQ(missing.exit_code, 1) << missing.out << missing.err;
}

TEST(WrxBaseProgram, RealConversionsToBeAndZk) {
  for (const std::string& f : {kPfb, kAfm, kDejaVu, kCantarell})
    if (!fs::exists(f)) GTEST_SKIP() << f << " not installed";
  struct Case {
    std::string font;
    const char* target;
    const char* output;
  };
  const Case cases[] = {
      {kPfb, "be", "lmr10.be"},
      {kDejaVu, "be", "DejaVuSans.be"},
      {kDejaVu, "zk", "DejaVuSans.zk"},
      {kCantarell, "be", "Cantarell-Regular.be"},
      {kPfb, "zk", "lmr10.zk"},
      {kCantarell, "zk", "Cantarell-Regular.zk"},
  };
  const std::string src = fresh_dir("real/src");
  for (const std::string& f : {kPfb, kAfm, kDejaVu, kCantarell}) fs::copy_file(f, src + fs::path(f).filename().string());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.output);
    const std::string out = fresh_dir(std::string("real/") + c.output);
    const std::string input = src + fs::path(c.font).filename().string();
    const orl::ChildRun r = run({"--convert", c.target, "--to", out, "--standard", input});
    ASSERT_TRUE(r.started) << r.error;
    EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("+ input: \"" + input + "\""), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("*** error"), std::string::npos) << r.out;
    EXPECT_GT(fs::file_size(out + c.output), 10000u);
    const std::string stem = fs::path(c.output).stem().string();
    EXPECT_TRUE(fs::exists(out + stem + ".vtm"));
    if (c.font == kPfb) {
      EXPECT_EQ(read_file(out + "lmr10.afm"), read_file(kAfm)) << "the AFM goes with the BE font";
    }
    // The listing names the files made, not the names they were written
    // under.
    EXPECT_EQ(r.out.find("/~"), std::string::npos) << r.out;
    // Every quote the listing opens it closes on the same line.
    std::istringstream lines(r.out);
    for (std::string line; std::getline(lines, line);)
      EXPECT_EQ(std::count(line.begin(), line.end(), '"') % 2, 0) << "a quote left open: " << line;
    // Nothing of the staging is left beside the outputs.
    for (const auto& e : fs::directory_iterator(out)) EXPECT_NE(e.path().filename().string()[0], '~');
  }
}

// The summary says how many fonts the import corrected: lmr10's contours
// run against the BE convention and are turned, while the small fonts of
// tests/test_fonts.py (boxes drawn in each format's own direction, no point
// doubled) need nothing.
TEST(WrxBaseProgram, SummaryCountsTheFontsTheImportCorrected) {
  if (!fs::exists(kPfb)) GTEST_SKIP() << kPfb << " not installed";
  const std::string src = fresh_dir("corrected/src");
  for (const char* kind : {"ttf", "t1"}) {
    const orl::ChildRun made = orl::run_child({orl::wrxbase::test::kPython, std::string(ORL_TEST_DIR) + "/test_fonts.py", kind,
                                               src + (std::string(kind) == "ttf" ? "Probe.ttf" : "Box.pfb")});
    ASSERT_EQ(made.exit_code, 0) << made.out << made.err;
  }
  fs::copy_file(kPfb, src + "lmr10.pfb");
  struct Case {
    std::vector<std::string> fonts;
    const char* summary;
  };
  const Case cases[] = {
      {{"Probe.ttf", "Box.pfb"}, "= 2 files done, 0 corrected, 0 failed"},
      {{"Probe.ttf", "lmr10.pfb", "Box.pfb"}, "= 3 files done, 1 corrected, 0 failed"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args{"--convert", "be", "--to", fresh_dir("corrected/out"), "--standard"};
    for (const std::string& f : c.fonts) args.push_back(src + f);
    const orl::ChildRun r = run(args);
    ASSERT_TRUE(r.started) << r.error;
    EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
    EXPECT_NE(r.out.find(std::string("\n") + c.summary + "\n"), std::string::npos) << c.summary << "\n" << r.out;
  }
}

TEST(WrxBaseProgram, ExportOfADamagedFontFailsAndKeepsTheRecordAndTheOldExport) {
  const std::string dir = fresh_dir("export");
  std::ofstream(dir + "f.be") << "not really a font";
  fs::create_directories(dir + "out");
  std::ofstream(dir + "out/f.pfb") << "old export";
  const orl::ChildRun r =
      run({"--export", "1", "--to", dir + "out", "--standard", "--skip-dialog", "--overwrite", dir + "f.be"});
  ASSERT_TRUE(r.started) << r.error;
  EXPECT_EQ(r.exit_code, 1) << r.out << r.err;
  EXPECT_NE(r.out.find("* skipping font export dialog"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("*** error : conversion failed ***"), std::string::npos) << r.out;
  EXPECT_TRUE(fs::exists(dir + "f.vtm") && fs::exists(dir + "f.par")) << "the record is written before the export";
  EXPECT_EQ(read_file(dir + "out/f.pfb"), "old export");
}

// An export takes BE and ZK fonts only: a TrueType font given to it is
// named failed, and the run says it wrote nothing.
TEST(WrxBaseProgram, AnExportOfAFontNoStepTakesFails) {
  const std::string dir = fresh_dir("unsupported");
  const orl::ChildRun r = run({"--export", "0", "--to", dir + "out", "--standard", "--skip-dialog", kDejaVu});
  ASSERT_TRUE(r.started) << r.error;
  EXPECT_EQ(r.exit_code, 1) << r.out << r.err;
  EXPECT_NE(r.out.find("*** sorry, conversion of unknown format not supported ***"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("= 0 files done, 1 failed: \"" + kDejaVu + "\""), std::string::npos) << r.out;
  EXPECT_FALSE(fs::exists(dir + "out/DejaVuSans.ttf"));
}

// Without --overwrite the batch answers the overwrite question with Cancel:
// nothing is touched and the batch stops.
TEST(WrxBaseProgram, AnExistingExportIsNotOverwrittenUnlessAsked) {
  const std::string dir = fresh_dir("refused");
  std::ofstream(dir + "f.be") << "not really a font";
  fs::create_directories(dir + "out");
  std::ofstream(dir + "out/f.afm") << "old metrics";
  const orl::ChildRun r = run({"--export", "1", "--to", dir + "out", "--standard", "--skip-dialog", dir + "f.be"});
  ASSERT_TRUE(r.started) << r.error;
  EXPECT_EQ(r.exit_code, 1) << "nothing asked for was written\n" << r.out << r.err;
  EXPECT_NE(r.out.find("= 0 files done, 1 failed: \"" + dir + "f.be\""), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("*** note: user refused to overwrite existing target files ***"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("+ autohinting process is being started"), std::string::npos) << r.out;
  EXPECT_EQ(read_file(dir + "out/f.afm"), "old metrics");
  EXPECT_FALSE(fs::exists(dir + "out/f.pfb"));
}

// Without a display (and no platform chosen) the program runs on its own:
// --help prints every option and the export formats by name, and a batch
// into an output folder that does not exist makes the folder, writes the
// font there and sums the batch up in one line.
TEST(WrxBaseProgram, HelpAndABatchWithoutADisplayIntoANewFolder) {
  if (!fs::exists(kPfb)) GTEST_SKIP() << kPfb << " not installed";
  std::optional<ScopedEnv> no_display(std::in_place, std::vector<std::pair<std::string, const char*>>{
                                          {"DISPLAY", nullptr}, {"WAYLAND_DISPLAY", nullptr}, {"QT_QPA_PLATFORM", nullptr}});
  const orl::ChildRun help = bare({"--help"});
  ASSERT_TRUE(help.started) << help.error;
  EXPECT_EQ(help.exit_code, 0) << help.err;
  for (const char* part : {"--convert be|zk", "--export N", "--to DIR", "--layout CHA", "--key KEY", "--standard",
                           "--skip-dialog", "--overwrite", "0  TrueType", "1  Type 1", "2  OpenType CFF",
                           "3  OpenType TrueType"})
    EXPECT_NE(help.out.find(part), std::string::npos) << part << "\n" << help.out;

  const std::string dir = fresh_dir("nodisplay");
  fs::copy_file(kPfb, dir + "lmr10.pfb");
  fs::copy_file(kAfm, dir + "lmr10.afm");
  const std::string out = dir + "new/folder";
  const orl::ChildRun r = bare({"--convert", "be", "--to", out, "--standard", dir + "lmr10.pfb"});
  no_display.reset();
  ASSERT_TRUE(r.started) << r.error;
  EXPECT_EQ(r.signal, 0) << r.err;
  EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
  EXPECT_TRUE(fs::exists(out + "/lmr10.be")) << r.out;
  EXPECT_NE(r.out.find("= 1 file done, 1 corrected, 0 failed"), std::string::npos) << r.out;
}

// A batch that shows no dialog (a conversion, an export with
// --skip-dialog, and a bad command line) never starts the window system:
// with no display and a window platform that cannot start, where a
// program that makes its GUI application ends at once (status 134), each
// runs to its usual end, and nothing reads the font configuration (with
// its file missing, fontconfig would say so on standard error).
TEST(WrxBaseProgram, ABatchWithoutADialogNeedsNoWindowSystem) {
  if (!fs::exists(kPfb)) GTEST_SKIP() << kPfb << " not installed";
  const std::string dir = fresh_dir("nowindows");
  fs::copy_file(kPfb, dir + "lmr10.pfb");
  fs::copy_file(kAfm, dir + "lmr10.afm");
  const std::string fonts_conf = dir + "no-fonts.conf";
  const ScopedEnv env({{"DISPLAY", nullptr},
                       {"WAYLAND_DISPLAY", nullptr},
                       {"QT_QPA_PLATFORM", "no-such-platform"},
                       {"FONTCONFIG_FILE", fonts_conf.c_str()}});
  auto no_window_system = [](const orl::ChildRun& r) {
    EXPECT_EQ(r.signal, 0) << r.err;
    EXPECT_EQ(r.err.find("qt.qpa"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("Fontconfig"), std::string::npos) << r.err;
  };

  const orl::ChildRun convert = bare({"--convert", "be", "--to", dir + "be", "--standard", dir + "lmr10.pfb"});
  ASSERT_TRUE(convert.started) << convert.error;
  no_window_system(convert);
  EXPECT_EQ(convert.exit_code, 0) << convert.out << convert.err;
  EXPECT_NE(convert.out.find("= 1 file done, 1 corrected, 0 failed"), std::string::npos) << convert.out;
  ASSERT_TRUE(fs::exists(dir + "be/lmr10.be")) << convert.out;

  for (const char* format : {"0", "1"}) {
    const orl::ChildRun e = bare({"--export", format, "--to", dir + "out" + format, "--standard", "--skip-dialog",
                                  dir + "be/lmr10.be"});
    ASSERT_TRUE(e.started) << e.error;
    no_window_system(e);
    EXPECT_EQ(e.exit_code, 0) << format << "\n" << e.out << e.err;
    EXPECT_NE(e.out.find("= 1 file done, 0 failed"), std::string::npos) << e.out;
  }
  EXPECT_TRUE(fs::exists(dir + "out0/lmr10.ttf"));
  EXPECT_TRUE(fs::exists(dir + "out1/lmr10.pfb"));
  EXPECT_TRUE(fs::exists(dir + "out1/lmr10.afm"));

  // A second export, refused: the batch's question goes to standard error.
  const orl::ChildRun again = bare({"--export", "1", "--to", dir + "out1", "--standard", "--skip-dialog",
                                    dir + "be/lmr10.be"});
  no_window_system(again);
  EXPECT_EQ(again.exit_code, 1) << again.out << again.err;
  EXPECT_NE(again.err.find("[WRX Base]"), std::string::npos) << again.err;

  const orl::ChildRun wrong = bare({"--convert", "ttf", "--to", dir, dir + "lmr10.pfb"});
  no_window_system(wrong);
  EXPECT_EQ(wrong.exit_code, 2) << wrong.err;
}

}  // namespace

// The tool dialog as the program opens it (the grab lands in test-output).
#include "platform/gui/harness.h"
#include "platform/gui/resources.h"

namespace {

TEST(WrxBaseDialog, OpensWithTheBaseToolFrame) {
  orl::gui::test::InitApplication();
  wrxbase::CWrxBaseTool tool;
  tool.SetSettingsFileName("WRXBase-wrxbase-test.prf");
  orl::gui::test::RunModal(tool, [&](orl::gui::test::DialogDriver& d) {
    EXPECT_TRUE(d.Visible(kIdApplyTool));
    EXPECT_TRUE(d.Visible(kIdResultList));
    EXPECT_EQ(d.Text(kIdApplyTool), "Apply Tool");
    const std::string out = std::string(ORL_BINARY_DIR) + "/test-output/wrxbase";
    std::error_code ec;
    std::filesystem::create_directories(out, ec);
    EXPECT_TRUE(d.SavePng(out + "/dialog.png"));
    d.Click(kIdQuit);
  });
}

// The base frame's template holds only the buttons, the logo and the
// listing: its dialog items (selector A, output and standard selectors,
// layout selector, filters) are all created, but none is bound to a control
// (their control ids stay -1), so the area right of the button column and
// above the listing stays empty until a tool's own template supplies the
// selector controls. Every template control is shown at its place and size.
TEST(WrxBaseDialog, FrameControlsShownAtTheirTemplatePlaces) {
  orl::gui::test::InitApplication();
  wrxbase::CWrxBaseTool tool;
  tool.SetSettingsFileName("WRXBase-wrxbase-test.prf");
  const orl::res::DialogTemplate* tpl = orl::res::FindDialog(kBaseDialogTemplate);
  ASSERT_NE(tpl, nullptr);
  orl::gui::test::RunModal(tool, [&](orl::gui::test::DialogDriver& d) {
    EXPECT_TRUE(tool.m_pLogList && tool.m_pInputSelA && tool.m_pOutputSel && tool.m_pStandardSel &&
                tool.m_pLayoutSelector && tool.m_pInputFilter && tool.m_pOutputFilter);
    EXPECT_FALSE(tool.m_pInputSelB);
    for (int id : tool.m_nOutputSelIds) EXPECT_EQ(id, -1);
    for (int id : tool.m_nLayoutSelIds) EXPECT_EQ(id, -1);
    EXPECT_EQ(tool.m_nInputFormatId, -1);
    EXPECT_EQ(tool.m_nOutputFormatId, -1);

    const std::vector<int> frame = {kIdApplyTool,   kIdDelete,     kIdSaveListing, kIdPrintListing, kIdViewListing,
                                    kIdResultList, kIdAbout,      kIdQuit,        kIdResultGroup,  kIdLogo};
    ASSERT_EQ(tpl->items.size(), frame.size());
    for (const orl::res::DialogItem& item : tpl->items) {
      SCOPED_TRACE(item.id);
      EXPECT_NE(std::find(frame.begin(), frame.end(), item.id), frame.end());
      ASSERT_TRUE(d.Visible(item.id));
      const QRect g = d.Geometry(item.id);
      EXPECT_GT(g.width(), 0);
      EXPECT_GT(g.height(), 0);
      RECT r{item.x, item.y, item.x + item.cx, item.y + item.cy};
      tool.MapDialogRect(&r);
      EXPECT_EQ(g.left(), r.left);
      EXPECT_EQ(g.top(), r.top);
      if (item.cx > 0) {  // a bitmap takes its picture's size
        EXPECT_EQ(g.width(), r.right - r.left);
        EXPECT_EQ(g.height(), r.bottom - r.top);
      }
    }
    // The window's children are exactly the template's controls.
    EXPECT_EQ(tool.GetChildren().size(), frame.size());
    d.Click(kIdQuit);
  });
}

// The base dialog and the Export Fonts dialog show one logo, bitmap 134:
// whichever registers its resources first, the picture is the same, and a
// later registration keeps the one there.
TEST(WrxBaseDialog, OneLogoForTheBaseDialogAndTheExportFontsDialog) {
  orl::gui::test::InitApplication();
  std::vector<QImage> logos;
  for (bool base_first : {true, false}) {
    SCOPED_TRACE(base_first ? "base tool first" : "font information dialogs first");
    orl::res::ClearAll();
    if (base_first) RegisterBaseToolResources();
    RegisterFontInfoDialogs();
    RegisterBaseToolResources();
    const orl::res::BitmapResource* logo = orl::res::FindBitmap(134);
    ASSERT_NE(logo, nullptr);
    EXPECT_EQ(logo->image.size(), QSize(114, 25));
    EXPECT_EQ(logo->bitsPerPixel, 8);
    const qint64 key = logo->image.cacheKey();
    RegisterFontInfoDialogs();
    ASSERT_EQ(orl::res::FindBitmap(134), logo);
    EXPECT_EQ(logo->image.cacheKey(), key);
    logos.push_back(logo->image.convertToFormat(QImage::Format_RGB32));
  }
  EXPECT_TRUE(logos[0] == logos[1]);
}

}  // namespace
