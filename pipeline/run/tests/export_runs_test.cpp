// The export runs with fake engines: the files the engines read (byte for
// byte), the engines' file block, the order of the steps, the results put
// in place, the overwrite question, failures that keep the old results, the
// messages-file rule, the work directory left empty and the current
// directory restored; the feature files; the table move on real fonts.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "pipeline/basetool/wrxbase_dlg.h"
#include "cmdsys/blocks.h"
#include "fontfiles/record_font.h"
#include "import/sfnt/sfnt_file.h"
#include "pipeline/font_info.h"
#include "pipeline/run/conversion_pipeline.h"
#include "platform/core/child_process.h"
#include "platform/core/msgbox.h"
#include "platform/core/winmem.h"
#include "platform/gui/harness.h"

namespace fs = std::filesystem;
namespace cs = orl::cmdsys;

namespace {

// A path that cannot be opened gives an empty string, not an error, so comparing with "" does not
// tell a missing file from an empty one. Where that difference counts, the callers ask exists
// first, as engine_step does for "all.bw".
std::string read_file(const std::string& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}
// Replaces the content of an existing file but creates no directories, so the folder has to exist
// first. Relative names land in the current directory, which is how the fake engines put their
// results into the work directory.
void write_file(const std::string& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }
bool exists(const std::string& p) { return fs::exists(p); }
std::string cwd() { return fs::current_path().string(); }

// Removes what an earlier run of the same test left, since old outputs would raise the overwrite
// question and spoil the directory listings. The returned path ends in a slash, so callers append
// a file name directly.
std::string fresh_dir(const std::string& name) {
  const fs::path d = fs::path(ORL_BINARY_DIR) / "test-output" / "export_runs" / name;
  fs::remove_all(d);
  fs::create_directories(d);
  return d.string() + "/";
}

// Sorted because a directory iterator gives its entries in no fixed order, while the tests compare
// whole lists. Names of subdirectories are included too.
std::vector<std::string> files_in(const std::string& dir) {
  std::vector<std::string> out;
  for (const auto& e : fs::directory_iterator(dir)) out.push_back(e.path().filename().string());
  std::sort(out.begin(), out.end());
  return out;
}

// An iofile field up to its terminating zero (or the whole field).
std::string field(const char* f, std::size_t size = cs::kPathLength) {
  std::size_t n = 0;
  while (n < size && f[n] != '\0') ++n;
  // Blanks are not trimmed: a field filled with blanks comes back at its full length, which is
  // what the expected blank parameter of the hinting step relies on.
  return std::string(f, n);
}

// The base dialog under test, with its font file filters set before the base class builds the
// filter list from them.
class Tool : public CWRXBaseDlg {
 public:
  void CreateFileFilters() override {
    SetFontFileFilters();
    CWRXBaseDlg::CreateFileFilters();
  }
};

const std::string kLayout = std::string(ORL_BINARY_DIR) + "/bin/glimret.cha";

// Pairs of work file name and exact text, for a body size of 15000 and a run that hints every
// character. "groups.da" names the next four files in the order of their group numbers, so
// "all.bf" is group 3; "prep.bf" is not named there. engine_step reads the files by these names
// while the hinting runs.
const char* const kGroupFiles[][2] = {
    {"groups.da", "typ ,measure.bf,\nrun\ntyp ,white.bf,\nrun\ntyp ,all.bf,\nrun\ntyp ,keychar.bf,\nrun\nend\n"},
    {"measure.bf", "chi\nchg 101,126\nchg 304,326\nchg 1701,1794\nend\n"},
    {"white.bf", "chi\nchs 313\nend\n"},
    {"all.bf", "chi\ncha\nend\n"},
    {"keychar.bf", "chi\nchs 101\nend\n"},
    {"prep.bf",
     "tvx\nxsm 1.200,30.000\nysm 1.200,30.000\nxcm 1.200,30.000\nycm 1.200,30.000\nslm 1.200,30.000\n"
     "xbm 150.000,200.000\nybm 150.000,200.000\nend\n"},
};

// Returns the exit code of the child. When asked, `out` receives the standard output followed by
// the error output, so that a failed script shows its traceback in the test message.
int python(const std::vector<std::string>& args, std::string* out = nullptr) {
  std::vector<std::string> argv = {"/usr/bin/python3"};
  argv.insert(argv.end(), args.begin(), args.end());
  const orl::ChildRun r = orl::run_child(argv);
  if (out) *out = r.out + r.err;
  return r.exit_code;
}

const std::string kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const std::string kLiberation = "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf";

// Liberation Sans without its layout tables, made in `dir`; "" when the
// fonts are not installed.
std::string font_without_layout_tables(const std::string& dir) {
  // Stays empty unless the script succeeds. Fonts that are not installed give "" without a
  // failure, while a script that fails is also recorded as a failure of the test.
  std::string made;
  if (!exists(kDejaVu) || !exists(kLiberation)) return made;
  const std::string path = dir + "plain.ttf";
  std::string text;
  // The three layout tables are dropped because move_sfnt_table refuses, with 7001, to add a table
  // the target already holds. A font stripped this way can take GSUB and GPOS from another one.
  const int code = python({"-c",
                           "import sys\nfrom fontTools.ttLib import TTFont\nf=TTFont(sys.argv[1])\n"
                           "[f.__delitem__(t) for t in ('GSUB','GPOS','GDEF') if t in f]\nf.save(sys.argv[2])",
                           kLiberation, path},
                          &text);
  EXPECT_EQ(code, 0) << text;
  if (code == 0) made = path;
  return made;
}

// Runs the exports in a live dialog with engines that record what they were given. The fakes
// capture the fixture itself, so their records collect in its fields across pipelines, and a test
// with several runs clears the fields it compares. Whatever the engines read has to be captured
// during the call, because the work directory is emptied when the run ends.
class ExportRun : public ::testing::Test {
 protected:
  void SetUp() override {
    orl::gui::test::InitApplication();
    const std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    // A folder named after the test keeps the tests of this fixture from seeing each other's
    // files.
    dir = fresh_dir(test);
    work = dir + "work/";
    fs::create_directories(work);
    fs::create_directories(dir + "out");
    // The name has to be set before the unlink, which takes the path from the dialog. Removing the
    // file keeps settings saved by an earlier run out of this one.
    dlg.SetSettingsFileName(("WRXBase-export-" + test + ".prf").c_str());
    ::unlink(dlg.m_strSettingsFile);
    source = dir + "font.be";
    // Plain text, not a record font, so the choice of characters falls back to "cha", every
    // character. Tests that need a real character set overwrite this file with write_be_font.
    write_file(source, "source font");
    vtm = dir + "font.vtm";
    write_file(vtm, "StartFontMetrics\nEndFontMetrics\n");
    // An empty name selects the built-in main feature text, which FeatureFilesOfTheOpenTypeFormats
    // compares as kDefault.
    record.FeatureFile = "";
    start_dir = cwd();
  }
  // Runs after each test of the fixture, so the failing, refused and cancelled exports are held to
  // the same rule as the successful ones.
  void TearDown() override { EXPECT_EQ(cwd(), start_dir) << "the current directory is restored"; }

  // Runs `body` inside the dialog's modal loop, because the pipeline writes its lines to the
  // dialog's log list. Begin starts an empty listing. An ASSERT or a skip in `body` returns from
  // that lambda alone, so the quit click still follows and the modal loop ends.
  void in_dialog(const std::function<void()>& body) {
    orl::gui::test::RunModal(dlg, [&](orl::gui::test::DialogDriver& d) {
      dlg.m_pLogList->Begin();
      body();
      d.Click(kIdQuit);
    });
  }
  std::vector<std::string> listing() const {
    std::vector<std::string> out;
    for (int i = 0; i < dlg.m_pLogList->GetCount(); ++i) out.push_back(dlg.m_pLogList->GetEntry(i).str());
    return out;
  }
  bool listed(const std::string& line) const {
    const auto l = listing();
    return std::find(l.begin(), l.end(), line) != l.end();
  }

  // Engines that record their calls, the files they read and the file
  // block, and write what the real ones would. `fail` names a step that
  // writes nothing; `messages` one that also leaves a messages file.
  PipelineEngines fakes() {
    // Starts from the default engines, so an engine that is not replaced below remains the default
    // one.
    PipelineEngines e = PipelineEngines::Defaults();
    // Appends the target units to the source text, so "source font" becomes "source font at 15000"
    // and a test can tell a converted work file from a copied one. The character list is kept as
    // given; an empty list stands for every character.
    e.convert_bezk = [this](const std::string& in, const std::string& out, const std::string& a, const std::string& b,
                            int units, const std::vector<int>& characters, const PipelineEngines::Message&) {
      calls.push_back("convert " + a + " " + b + " " + std::to_string(units));
      converted = characters;
      write_file(out, read_file(in) + " at " + std::to_string(units));
      return 0;
    };
    // Builds either hinting engine from a step name and an extension. The result is written to the
    // current directory and its name is handed back through `target`, for example "wrxfont.zb" for
    // bezb.
    auto hint = [this](const char* what, const char* ext) {
      return [this, what, ext](char* target, const PipelineEngines::Message& m) {
        engine_step(what);
        m("hinting message");
        // The failing case still returns 0 and has already sent its message; the absent result is
        // the only sign. The pipeline therefore has to check for the output and not just the
        // return value.
        if (fail == what) return 0;
        write_file(std::string("wrxfont") + ext, "hinted");
        std::snprintf(target, 260, "wrxfont%s", ext);
        return 0;
      };
    };
    e.bezb = hint("bezb", ".zb");
    e.zi1 = hint("zi1", ".zi");
    // Builds both TrueType generators. They return nothing, so a failure shows only in the files
    // they leave.
    auto tt = [this](const char* what) {
      return [this, what](const PipelineEngines::Message&) {
        engine_step(what);
        if (fail == what) return;
        // This list gives the font the glyphs A and B but no Z, so a kerning pair naming Z refers
        // to a glyph the font lacks.
        write_file("wrxfont.n2g", "0; .notdef\n1; A\n2; B\n");
        // A run that combines layout tables with the outlines needs a real font here; the other
        // runs just compare the text "new ttf" at the output path.
        if (!ttf_source.empty())
          fs::copy_file(ttf_source, "wrxfont.ttf", fs::copy_options::overwrite_existing);
        else
          write_file("wrxfont.ttf", "new ttf");
      };
    };
    e.call_tt1 = tt("tt1");
    e.call_zbtt = tt("zbtt");
    e.t1gen = [this](const PipelineEngines::Message&) {
      engine_step("t1gen");
      if (fail == "t1gen") return;
      write_file("wrxfont.pfb", "new pfb");
      // Names A and B as the font's glyphs, the Type 1 counterpart of the name list the TrueType
      // generators write.
      write_file("wrxfont.afm", "C 65 ; WX 500 ; N A ; B 0 0 1 1 ;\nC 66 ; WX 500 ; N B ; B 0 0 1 1 ;\n");
      write_file("wrxfont.pfm", "new pfm");
    };
    e.make_otf_font = [this](const PipelineEngines::OtfFontArgs& a, const PipelineEngines::Message&) {
      // Folder, feature file, menu database and log are absolute and shorten to "W/...", while
      // font_file and otf_file are bare names. Writing a.otf_file below therefore depends on the
      // current directory being the work directory.
      calls.push_back("make_otf_font " + rel(a.directory) + " " + rel(a.feature_file) + " " + rel(a.font_menu_db) +
                      " " + a.font_file + " " + a.otf_file + " " + rel(a.log_file) + " " +
                      std::to_string(a.options) + " " + std::to_string(a.style));
      seen["features.txt"] = read_file(a.feature_file);
      seen["featkern.txt"] = read_file(work + "featkern.txt");
      // Unlike the hinting engines and the generators, this one reports failure through its return
      // value.
      if (fail == "make_otf_font") return 1;
      write_file(a.otf_file, "new otf");
      return 0;
    };
    // Replaced by a stub that reports success, since the results of the fakes are mostly plain
    // text and not fonts that could take metrics.
    e.set_record_metrics = [](const std::string&, const FontInfoRecord&) { return 0; };
    e.make_tt_features = [this](const std::string& d, const std::string& f, const std::string& n2g,
                                const std::string& log, const PipelineEngines::Message&) {
      calls.push_back("make_tt_features " + rel(d) + " " + rel(f) + " " + rel(n2g) + " " + rel(log));
      seen["features.txt"] = read_file(f);
      seen["featkern.txt"] = read_file(d + "featkern.txt");
      seen["featos2.txt"] = read_file(d + "featos2.txt");
      if (fail == "make_tt_features") return 1;
      // copy_file without an overwrite option throws when the target exists, so a "features.otf"
      // left behind by an earlier run in the same test would show up here.
      if (!features_source.empty()) fs::copy_file(features_source, d + "features.otf");
      return 0;
    };
    // An empty `afm` means there is no kerning source and gives an empty feature file. Otherwise
    // the text is fixed, whatever the AFM holds: the pair A B can stay, and A Z names a glyph that
    // the generated fonts lack.
    e.afm_kern_to_feature = [this](const std::string& afm, const std::string& out, int units) {
      calls.push_back("afm_kern " + (afm.empty() ? std::string("-") : rel(afm)) + " " + rel(out) + " " +
                      std::to_string(units));
      seen["afm"] = afm.empty() ? std::string() : read_file(afm);
      write_file(out, afm.empty() ? "" : "feature kern {\npos A B -50;\npos A Z -20;\n} kern;\n");
      return 0;
    };
    return e;
  }
  // A path relative to the work directory ("W/..." inside it).
  std::string rel(const std::string& p) const {
    // With work "/t/work/", "/t/work/features.txt" becomes "W/features.txt" and "/t/work" without
    // its slash becomes "W/". Other paths, and bare names such as "wrxfont.pfb", are returned
    // unchanged.
    if (p.rfind(work, 0) == 0) return "W/" + p.substr(work.size());
    if (p + "/" == work) return "W/";
    return p;
  }
  // Common start of the hinting and generator fakes. It copies the shared file block and the
  // command file at the moment of the call, because both belong to the running step and the next
  // one replaces the block.
  void engine_step(const std::string& what) {
    EXPECT_EQ(cwd() + "/", work) << what << " runs in the work directory";
    calls.push_back(what);
    const std::string title = field(cs::iofile.title);
    blocks[what] = {title, field(cs::iofile.command), field(cs::iofile.parameter), field(cs::iofile.unit_digits, cs::kRecordLength)};
    seen[what] = read_file(field(cs::iofile.command));
    // The messages file carries the step's title as its name, "ZB Processing" for bezb, in the
    // current directory. The length 23 is given because the text holds a zero byte: 11 characters
    // up to the first line feed, 6 for "second", the zero, and 5 for the rest. Without it the
    // string would end at that zero.
    if (messages == what) write_file(title, std::string("first line\nsecond\0line\n", 23));
    if (what == "bezb" || what == "zi1") {
      for (const auto& g : kGroupFiles) seen[g[0]] = read_file(g[0]);
      // The marker separates a file that was not written from an empty one, since read_file
      // returns "" for both.
      seen["all.bw"] = exists("all.bw") ? read_file("all.bw") : std::string("(none)");
      // The work blocks are global and set for the duration of a run, so they can only be looked
      // at from inside an engine. The tests check for their release after the run.
      work_blocks_set = cs::workblk.block[0] != nullptr && cs::workblk.block[9] != nullptr &&
                        cs::workblk.capacity[1] == 300000;
    }
  }

  // Each call makes a new pipeline with new fakes, while the records stay in the fixture.
  // ExportType1 takes the record before `zk` and `opentype`; ExportTrueType takes it after them.
  int export_type1(int zk, int opentype, const std::string& output) {
    ConversionPipeline p(dlg, fakes());
    return p.ExportType1(source, kLayout, "ANNumLat1", vtm, record, zk, opentype, output, work);
  }
  int export_truetype(int zk, int opentype, const std::string& output) {
    ConversionPipeline p(dlg, fakes());
    return p.ExportTrueType(source, kLayout, "ANNumLat1", vtm, zk, opentype, record, output, work);
  }

  // Members are constructed in the order of their declaration, so this one, standing before `dlg`,
  // initialises the application before the dialog exists. The call in SetUp would come too late
  // for that.
  struct AppInit {
    AppInit() { orl::gui::test::InitApplication(); }
  } init;
  Tool dlg;
  // 15000 is the size the engines work at, so by default the source is copied and convert_bezk is
  // not called. Tests of the conversion set Bodysize to 1000.
  FontInfoRecord record{15000};
  std::string dir, work, source, vtm, start_dir;
  std::vector<std::string> calls;
  // Keyed by work file name for the files the engines read, and by step name, such as "bezb" or
  // "t1gen", for that step's command file. A later call overwrites the earlier text.
  std::map<std::string, std::string> seen;
  struct Block {
    std::string title, command, parameter, units;
    bool operator==(const Block&) const = default;
  };
  // The file block as each step found it, keyed by step name.
  std::map<std::string, Block> blocks;
  // `fail` and `messages` hold a step name, and an empty string matches no step. The two sources
  // are real fonts that the fakes copy in place of their usual result.
  std::string fail, messages, ttf_source, features_source;
  std::vector<int> converted;  // the characters the last conversion was given
  bool work_blocks_set = false;
};

TEST_F(ExportRun, EveryFormatRunsItsStepsAndPlacesItsResults) {
  struct Case {
    const char* name;
    int truetype, zk, opentype;
    std::vector<std::string> calls;
    std::vector<std::string> outputs;
  };
  const std::string blanks(cs::kPathLength, ' ');  // a blank parameter path field
  // The three numbers of a row are truetype, zk and opentype. A BE source goes through bezb to a
  // ".zb" file and then zbtt; a ZK source goes through zi1 to a ".zi" file and then tt1. t1gen
  // serves both kinds.
  const Case cases[] = {
      {"TrueType from BE", 1, 0, 0, {"bezb", "zbtt"}, {"f.ttf"}},
      {"TrueType from ZK", 1, 1, 0, {"zi1", "tt1"}, {"f.ttf"}},
      {"Type 1 from BE", 0, 0, 0, {"bezb", "t1gen"}, {"f.afm", "f.pfb", "f.pfm"}},
      {"Type 1 from ZK", 0, 1, 0, {"zi1", "t1gen"}, {"f.afm", "f.pfb", "f.pfm"}},
      {"OpenType-CFF",
       0,
       0,
       1,
       {"bezb", "t1gen", "afm_kern - W/featkern.txt 1000",
        "make_otf_font W/ W/features.txt W/fdb.txt wrxfont.pfb wrxfont.otf W/hotlog.txt 0 0"},
       {"f.otf"}},
  };
  in_dialog([&] {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      calls.clear();
      blocks.clear();
      // Emptied before each case, because results left from the case before would raise the
      // overwrite question and add to the listing.
      fs::remove_all(dir + "out");
      fs::create_directories(dir + "out");
      const std::string output = dir + "out/f" + (c.truetype ? ".ttf" : c.opentype ? ".otf" : ".pfb");
      const int status = c.truetype ? export_truetype(c.zk, c.opentype, output) : export_type1(c.zk, c.opentype, output);
      EXPECT_EQ(status, 0);
      EXPECT_EQ(calls, c.calls);
      // A Type 1 export names one output, "f.pfb", and also places the AFM and PFM beside it. The
      // OpenType-CFF run makes the same three files on the way but delivers just the OTF.
      EXPECT_EQ(files_in(dir + "out"), c.outputs);
      EXPECT_TRUE(files_in(work).empty()) << ::testing::PrintToString(files_in(work));
      EXPECT_TRUE(work_blocks_set) << "the work blocks are set while the engines run";
      EXPECT_EQ(cs::workblk.block[0], nullptr) << "and cleared after the run";
      const std::string hinter = c.zk ? "zi1" : "bezb";
      const std::string ext = c.zk ? ".zi" : ".zb";
      EXPECT_EQ(blocks[hinter], (Block{c.zk ? "ZI Processing" : "ZB Processing", "wrxfont.bef", blanks, " "}));
      if (c.truetype) {
        // c.calls[1] is the generator, the second step of either TrueType row. Its parameter is
        // the layout path, where the hinting step had blanks.
        EXPECT_EQ(blocks[c.calls[1]], (Block{"TT Processing", "wrxfont_TT.bef", kLayout, " "}));
        EXPECT_EQ(read_file(output), "new ttf");
      } else {
        EXPECT_EQ(blocks["t1gen"], (Block{"T1 Processing", "wrxfont_T1.bef", kLayout, " "}));
        // The middle field of the "typ" line stays empty because no kerning source is set; an AFM
        // source would put its work copy there.
        EXPECT_EQ(seen["t1gen"], "l\narc 9999,9999,9999\ntyp wrxfont" + ext + ",,wrxfont.t1\ncto  25.0\nfli 0\n"
                                 "cin ANNumLat1\nrun\nend\n");
      }
      const std::vector<std::string> want = {
          "+ autohinting process is being started", "hinting message", "- autohinting process has been finished",
          c.truetype ? "+ TrueType conversion is being started" : "+ T1 conversion is being started",
          c.truetype ? "- TrueType conversion has been finished" : "- T1 conversion has been finished"};
      auto l = listing();
      // The bound keeps the end iterator inside a listing shorter than five lines, which then
      // fails the comparison instead of reading past the end.
      EXPECT_EQ(std::vector<std::string>(l.begin(), l.begin() + std::min<std::size_t>(5, l.size())), want);
      dlg.m_pLogList->Begin();
    }
  });
}

TEST_F(ExportRun, GroupCommandAndJobFilesAreTheEnginesInput) {
  in_dialog([&] {
    // The TrueType run of a BE font: every file the engines read.
    record.RasterSize = 2048;
    // The AFM reaches the generator as the work copy "wrxfont.af", the second name in the "typ"
    // line expected from zbtt.
    record.KerningSource = (dir + "font.afm").c_str();
    write_file(dir + "font.afm", "KPX A B -50\n");
    ASSERT_EQ(export_truetype(0, 0, dir + "out/f.ttf"), 0);
    for (const auto& g : kGroupFiles) EXPECT_EQ(seen[g[0]], g[1]) << g[0];
    const std::string common = "sgr 4\npgr 2048,2048\npto  10.0\npsh 1.0\nfli 11\nfst 1\npbm   5.0\n";
    // The command file holds two passes over the same files, "ppa 13" and then "ppa 25". With
    // baselines in use, "fhl 0" stands in the first pass alone. The raster size 2048 shows as "pgr
    // 2048,2048".
    EXPECT_EQ(seen["bezb"], "arc 9999,9999,9999\ntyp wrxfont.be,groups.da,wrxfont.zb\nchs 3\nppa 13\n" + common +
                                "fhl 0\nrun\nchi\narc 9999,9999,9999\ntyp wrxfont.be,groups.da,wrxfont.zb\nppa 25\n"
                                "chs 3\n" + common + "run\nend\n");
    EXPECT_EQ(seen["zbtt"],
              "arc 9999,9999,9999\ntyp wrxfont.zb,wrxfont.af,\nfli 0\nsgr 2048,2048\ntab 0\ncto  25.0\nkli   0.0\n"
              "dou 36\nxsm   0.0\nysm   0.0\ntxs  0.75\ntys  0.75\nxss 1\nyss 1\ncut ANNumLat1\nlng ENG\nver 1\n"
              "run\nend\n");

    // The Type 1 run of a ZK font with baselines ignored and other values.
    record.IgnoreBaselines = 1;
    record.StemTolerance = 12.5f;
    record.MinStemLength = 750.0f;
    record.HintingMode = 2;
    record.MaxBezierDeviation = 70.0f;
    record.KerningSource = (dir + "kern.fea").c_str();
    write_file(dir + "kern.fea", "feature kern { pos A B -50; } kern;\n");
    source = dir + "font.zk";
    write_file(source, "zk font");
    ASSERT_EQ(export_type1(1, 0, dir + "out/f.pfb"), 0);
    // RasterSize is still 2048 from the run above, yet the Type 1 run has 1000 in "pgr".
    // StemTolerance 12.5 appears unchanged in "pto", and MinStemLength 750 appears as 7.5 in
    // "pbm".
    const std::string c2 = "sgr 4\npgr 1000,1000\npto  12.5\npsh 1.0\nfli 11\nfst 1\npbm   7.5\n";
    // Ignoring the baselines puts "fhl 1" into both passes. The second pass has "ppa 24" here,
    // where the TrueType run has 25.
    EXPECT_EQ(seen["zi1"], "arc 9999,9999,9999\ntyp wrxfont.zk,groups.da,wrxfont.zi\nchs 3\nppa 13\n" + c2 +
                               "fhl 1\nrun\nchi\narc 9999,9999,9999\ntyp wrxfont.zk,groups.da,wrxfont.zi\nppa 24\n"
                               "chs 3\n" + c2 + "fhl 1\nrun\nend\n");
    // MaxBezierDeviation 70 becomes "cto  70.0" and HintingMode 2 becomes "fli 2".
    EXPECT_EQ(seen["t1gen"], "l\narc 9999,9999,9999\ntyp wrxfont.zi,,wrxfont.t1\ncto  70.0\nfli 2\ncin ANNumLat1\n"
                             "run\nend\n")
        << "a feature file as kerning source leaves the second typeface empty";
  });
}

TEST_F(ExportRun, HintParametersFollowTheBodySize) {
  in_dialog([&] {
    // Twice the 15000 units behind kGroupFiles, so each value of "prep.bf" doubles: 1.200 becomes
    // 2.400, 30.000 becomes 60.000, and 150.000,200.000 becomes 300.000,400.000.
    FontInfoRecord r(30000);
    ConversionPipeline p(dlg, fakes());
    ASSERT_EQ(p.WriteGroupFiles(work, r), 0);
    EXPECT_EQ(read_file(work + "prep.bf"),
              "tvx\nxsm 2.400,60.000\nysm 2.400,60.000\nxcm 2.400,60.000\nycm 2.400,60.000\nslm 2.400,60.000\n"
              "xbm 300.000,400.000\nybm 300.000,400.000\nend\n");
    // The folder held nothing before WriteGroupFiles, so an empty listing afterwards shows that
    // the removal covers every file the writing made.
    ConversionPipeline::RemoveGroupFiles(work);
    EXPECT_TRUE(files_in(work).empty());
  });
}

// A BE font holding a square under each number, its header with cap
// height, x-height and descender unless `heights` is false.
void write_be_font(const std::string& path, const std::vector<int>& numbers, bool heights = true) {
  orl::rws::RecordFont f(12);
  ASSERT_EQ(f.create(path, "FONT", "be"), 0);
  if (heights) f.header()[59] = 700, f.header()[61] = 500, f.header()[62] = -200;
  for (int n : numbers) {
    orl::rws::Character c;
    c.header[orl::rws::kSlotNumber] = static_cast<float>(n);
    c.add(12, 0, 0);
    // Four points bring the outline back to its start at 0,0. The first pair is written with its
    // type so that the element type of the braced list can be deduced.
    for (const auto& [x, y] : {std::pair{100, 0}, {100, 100}, {0, 100}, {0, 0}}) c.add(13, x, y);
    c.header[orl::rws::kSlotXMax] = c.header[orl::rws::kSlotYMax] = 100;
    c.header[orl::rws::kSlotAdvance] = 200;
    // The record call takes the number through a pointer, so it gets its own copy and `n` stays as
    // it was for the failure text.
    int number = n;
    ASSERT_EQ(f.be("WRITE", &number, c, true), 0) << n;
  }
  ASSERT_EQ(f.save(), 0);
  ASSERT_EQ(f.close(), 0);
}

// Writes a layout around the given rows, whose six fields follow the heading: "999;D;150;;68;68"
// is number 999 with component 150 and no vertical variant. Returning the path lets a call stand
// directly in a case table.
std::string layout_file(const std::string& path, const std::string& rows) {
  write_file(path, "Version 002.000\nStarttable\nBrennoNum;PSName;BrennoComp;BrennoVNum;ANNumLat1;UNINum\n" + rows +
                       "Endtable\n");
  return path;
}

TEST_F(ExportRun, TheTrueTypeExportsHintOnlyTheCharactersTheyWrite) {
  // The layout's rows (101, 102, 999), a row's component (150) and
  // vertical variant (702), the generators' reference characters (505);
  // 998 is not in the font, 103, 700 and 701 are in no row.
  write_be_font(source, {101, 102, 103, 150, 505, 700, 701, 702, 999});
  const std::string layout =
      layout_file(dir + "some.cha", "101;A;;;65;65\n102;B;;;66;66\n999;D;150;;68;68\n998;E;;702;69;69\n");
  // Ranges join characters that are neighbours in the font, not consecutive numbers. 103 is not
  // chosen and ends the first range; 150 and 505 follow each other in the font and form the
  // second; 700 and 701 are passed over; 702 and 999 form the third. 702 counts although its row's
  // own character, 998, is not in the font.
  const std::string ranges = "chi\nchg 101,102\nchg 150,505\nchg 702,999\nend\n";
  EXPECT_EQ(ConversionPipeline::ExportCharacterGroup(source, layout), ranges);
  struct Case {
    const char* name;
    std::string font, layout, group;
  };
  const std::string every = "chi\ncha\nend\n";
  // The first layout covers all nine characters: six by rows, 701 as a component, 702 as a variant
  // and 505 as a reference character. The other cases lack something needed to choose, and the
  // answer is then every character. The last case writes its layout inside a comma expression that
  // yields the path.
  const Case cases[] = {
      {"a layout naming every character", source,
       layout_file(dir + "all.cha", "101;A;;;65;65\n102;B;;;66;66\n103;C;;;67;67\n700;D;701;;68;68\n999;E;;702;69;69\n"
                                    "150;F;;;70;70\n"),
       every},
      {"a font that is no record file", vtm, layout, every},
      {"a missing font", dir + "none.be", layout, every},
      {"a missing layout", source, dir + "none.cha", every},
      {"a layout without BrennoNum", source, (write_file(dir + "nonum.cha", "Version 002.000\nStarttable\nPSName;UNINum\n"
                                                                             "A;65\nEndtable\n"),
                                              dir + "nonum.cha"),
       every},
  };
  for (const Case& c : cases) EXPECT_EQ(ConversionPipeline::ExportCharacterGroup(c.font, c.layout), c.group) << c.name;

  // More ranges than a character selection holds: every character.
  std::vector<int> many;
  std::string rows;
  // The font holds 1 to 2000 but only the even numbers get a row, so the characters named there
  // have no chosen neighbour to join and the number of ranges grows with the rows.
  for (int n = 1; n <= 2000; ++n) {
    many.push_back(n);
    if (n % 2 == 0) rows += std::to_string(n) + ";g" + std::to_string(n) + ";;;;\n";
  }
  write_be_font(dir + "many.be", many);
  EXPECT_EQ(ConversionPipeline::ExportCharacterGroup(dir + "many.be", layout_file(dir + "many.cha", rows)), every);

  // What the hinting reads: the ranges' characters and those of the other
  // groups (103 is one of the measure's); every character when the header
  // lacks its heights (the hinting then reads the key characters' file).
  std::vector<int> read;
  ConversionPipeline::ExportCharacterGroup(source, layout, &read);
  // 103 comes in although no row names it, because "measure.bf" asks for 101 to 126. 700 and 701
  // belong to no group and stay out.
  EXPECT_EQ(read, (std::vector<int>{101, 102, 103, 150, 505, 702, 999}));
  write_be_font(dir + "bare.be", {101, 102, 103, 150, 505, 700, 701, 702, 999}, false);
  EXPECT_EQ(ConversionPipeline::ExportCharacterGroup(dir + "bare.be", layout, &read), ranges);
  // `read` still held seven numbers from the call before, so finding it empty shows that the call
  // clears it. An empty list means every character, while the group text keeps its ranges.
  EXPECT_TRUE(read.empty());

  // The TrueType run (OpenType-TT's too) measures and hints the ranges and
  // brings only those characters to 15000 units.
  record.Bodysize = 1000;
  in_dialog([&] {
    ConversionPipeline p(dlg, fakes());
    // Called directly, because the fixture's helper passes kLayout and this test needs its own
    // layout.
    ASSERT_EQ(p.ExportTrueType(source, layout, "ANNumLat1", vtm, 0, 0, record, dir + "out/f.ttf", work), 0);
    EXPECT_EQ(seen["all.bf"], ranges);
    EXPECT_EQ(seen["all.bw"], "(none)");
    // The list is the one found for reading, not the group's ranges: 103 has to be converted as
    // well, since the measuring group uses it. The conversion step runs at all because Bodysize is
    // 1000.
    EXPECT_EQ(converted, (std::vector<int>{101, 102, 103, 150, 505, 702, 999}));
  });
}

TEST_F(ExportRun, TheType1ExportsHintOnlyTheCharactersTheyWrite) {
  // The Type 1 and OpenType-CFF runs, from BE and from ZK: the statistics
  // run measures every character ("all.bf", group 3, the whole font at
  // 15000 units), the hinting run hints the ranges ("all.bw", group 5,
  // whose stem data is the statistics run's "all.pa"). A layout naming
  // every character hints every one, as before.
  write_be_font(source, {101, 102, 103, 150, 505, 700, 701, 702, 999});
  const std::string layout =
      layout_file(dir + "some.cha", "101;A;;;65;65\n102;B;;;66;66\n999;D;150;;68;68\n998;E;;702;69;69\n");
  const std::string whole =
      layout_file(dir + "all.cha", "101;A;;;65;65\n102;B;;;66;66\n103;C;;;67;67\n700;D;701;;68;68\n999;E;;702;69;69\n"
                                   "150;F;;;70;70\n505;G;;;71;71\n");
  const std::string ranges = "chi\nchg 101,102\nchg 150,505\nchg 702,999\nend\n";
  const std::string every = "chi\ncha\nend\n";
  const std::string groups = "typ ,measure.bf,\nrun\ntyp ,white.bf,\nrun\ntyp ,all.bf,\nrun\ntyp ,keychar.bf,\nrun\n";
  in_dialog([&] {
    // Two sources, two formats and two layouts make eight runs.
    for (int zk : {0, 1})
      for (int opentype : {0, 1})
        for (const std::string& cha : {layout, whole}) {
          SCOPED_TRACE(std::to_string(zk) + " " + std::to_string(opentype) + " " + cha);
          // Set again for each run, because an export that converts its source leaves 15000 in the
          // record and the next run would then just copy.
          record.Bodysize = 1000;
          seen.clear();
          // A marker that no conversion would pass. Finding the list empty afterwards proves that
          // the conversion ran with an empty list, not that it was left out.
          converted = {-1};
          ConversionPipeline q(dlg, fakes());
          ASSERT_EQ(q.ExportType1(source, cha, "ANNumLat1", vtm, record, zk, opentype,
                                  dir + (opentype ? "out/f.otf" : "out/f.pfb"), work),
                    0);
          const bool some = cha == layout;
          // The partial layout adds "all.bw" as a fifth "typ" line, which makes it group 5. With
          // the whole layout the file is neither named nor written.
          EXPECT_EQ(seen["groups.da"], groups + (some ? "typ ,all.bw,\nrun\nend\n" : "end\n"));
          EXPECT_EQ(seen["all.bf"], every);
          EXPECT_EQ(seen["all.bw"], some ? ranges : "(none)");
          EXPECT_TRUE(converted.empty()) << "every character at 15000 units";
          const std::string command = seen[zk ? "zi1" : "bezb"];
          EXPECT_NE(command.find("chs 3\nppa 13\n"), std::string::npos) << command;
          // The second pass selects group 5 when there are ranges and group 3, the whole font,
          // when there are none. The first pass selects group 3 in both cases.
          EXPECT_NE(command.find(some ? "ppa 24\nchs 5\n" : "ppa 24\nchs 3\n"), std::string::npos) << command;
          EXPECT_TRUE(files_in(work).empty()) << ::testing::PrintToString(files_in(work));
        }
  });
}

TEST_F(ExportRun, SourcesAreBroughtTo15000Units) {
  in_dialog([&] {
    ASSERT_EQ(export_type1(0, 0, dir + "out/f.pfb"), 0);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "convert be be 15000"), 0) << "15000 units: copied";

    calls.clear();
    record.Bodysize = 1000;
    record.CapHeight = 700;
    std::string staged;
    PipelineEngines e = fakes();
    // The fake is copied before it is replaced, since the wrapper would otherwise call itself.
    auto t1 = e.t1gen;
    e.t1gen = [&](const PipelineEngines::Message& m) {
      // Read inside the engine call, as the work files are gone when ExportType1 returns.
      staged = read_file("wrxfont.be");
      seen["vtm"] = read_file("wrxfont.vtm");
      t1(m);
    };
    ConversionPipeline p(dlg, e);
    ASSERT_EQ(p.ExportType1(source, kLayout, "ANNumLat1", vtm, record, 0, 0, dir + "out/f.pfb", work), 0);
    EXPECT_EQ(calls.front(), "convert be be 15000");
    EXPECT_EQ(staged, "source font at 15000");
    // The metrics are scaled with the outlines: 700 at 1000 units is 700 * 15 = 10500 at 15000
    // units.
    EXPECT_NE(seen["vtm"].find("CapHeight 10500"), std::string::npos) << seen["vtm"];
    // The caller's record is changed by the run, so a second export with it finds its size already
    // at 15000.
    EXPECT_EQ(record.Bodysize, 15000);
  });
}

TEST_F(ExportRun, AFailingStepKeepsTheOldResultsAndCleansUp) {
  struct Case {
    const char* fail;
    const char* messages;
    int truetype, opentype;
    const char* failure_line;
  };
  // A row names either a step that fails or one that does its work but leaves a messages file;
  // such a file alone counts as failure. make_otf_font has an empty failure line, for which no
  // listing entry is checked.
  const Case cases[] = {
      {"bezb", "", 0, 0, "*** error: autohinting process failed ***"},
      {"", "bezb", 1, 0, "*** error: autohinting process failed ***"},
      {"t1gen", "", 0, 0, "*** error: T1 conversion failed ***"},
      {"", "t1gen", 0, 0, "*** error: T1 conversion failed ***"},
      {"zbtt", "", 1, 0, "*** error: TrueType conversion failed ***"},
      {"", "zbtt", 1, 0, "*** error: TrueType conversion failed ***"},
      {"make_otf_font", "", 0, 1, ""},
      {"make_tt_features", "", 1, 1, "*** error: TrueType conversion failed ***"},
  };
  in_dialog([&] {
    // The cleanup has to remove the run's files one by one: a file it did not make must survive,
    // so emptying the whole folder would break this test.
    write_file(work + "keep.me", "the tool's own file");
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.fail) + c.messages);
      fail = c.fail;
      messages = c.messages;
      const std::string ext = c.truetype ? ".ttf" : c.opentype ? ".otf" : ".pfb";
      const std::string output = dir + "out/f" + ext;
      // All five kinds are filled before each case, so the check below also catches a result
      // placed before a later step failed or beside the requested output.
      for (const char* e : {".ttf", ".otf", ".pfb", ".afm", ".pfm"}) write_file(dir + "out/f" + e, "old");
      // Old files exist in every case, and this setting keeps the overwrite question from being
      // asked.
      dlg.m_bOverwriteAll = 1;
      dlg.m_pLogList->Begin();
      const int status = c.truetype ? export_truetype(0, c.opentype, output) : export_type1(0, c.opentype, output);
      EXPECT_NE(status, 0);
      for (const char* e : {".ttf", ".otf", ".pfb", ".afm", ".pfm"}) EXPECT_EQ(read_file(dir + "out/f" + e), "old") << e;
      EXPECT_EQ(files_in(work), std::vector<std::string>{"keep.me"});
      if (*c.failure_line) EXPECT_TRUE(listed(c.failure_line));
      if (*c.messages) {
        const auto l = listing();
        const auto at = std::find(l.begin(), l.end(), "*** warning : messages received from conversion module ***");
        ASSERT_NE(at, l.end());
        // The heading and the four lines after it have to be there before at + 5 is formed. The
        // empty third line is what follows the last line feed of the messages.
        ASSERT_GE(l.end() - at, 5);
        // Split at line feeds, a zero byte read as a blank.
        EXPECT_EQ(std::vector<std::string>(at + 1, at + 5),
                  (std::vector<std::string>{"first line", "second line", "", "*** end of messages ***"}));
      }
    }
  });
}

TEST_F(ExportRun, OverwriteQuestion) {
  in_dialog([&] {
    // Only the AFM exists: a Type 1 export asks; Cancel touches nothing.
    write_file(dir + "out/f.afm", "old afm");
    {
      // The recorder stands in for the message box while it is in scope: it hands out the listed
      // answers and keeps each box's text and type.
      orl::MessageBoxRecorder boxes({IDCANCEL});
      // A refusal is not an error: the status is 0, and the caller learns of it from m_bCancel,
      // checked below.
      EXPECT_EQ(export_type1(0, 0, dir + "out/f.pfb"), 0);
      ASSERT_EQ(boxes.boxes().size(), 1u);
      EXPECT_EQ(boxes.boxes()[0].text,
                "One or more of the target files are already existing. Do you want to overwrite existing files?");
      EXPECT_EQ(boxes.boxes()[0].type & MB_TYPEMASK, static_cast<UINT>(MB_OKCANCEL));
    }
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(files_in(dir + "out"), std::vector<std::string>{"f.afm"});
    EXPECT_EQ(read_file(dir + "out/f.afm"), "old afm");
    EXPECT_TRUE(listed("*** note: user refused to overwrite existing target files ***"));
    EXPECT_EQ(dlg.m_bCancel, 1);
    EXPECT_TRUE(files_in(work).empty());

    // OpenType-CFF asks only for its own output.
    dlg.m_bCancel = 0;
    {
      // "f.afm" still exists, but an OpenType-CFF run does not place an AFM, so no box may appear.
      orl::MessageBoxRecorder boxes;
      EXPECT_EQ(export_type1(0, 1, dir + "out/f.otf"), 0);
      EXPECT_TRUE(boxes.boxes().empty());
    }

    // Several files left with the dialog skipped: OK answers for the batch.
    dlg.m_nFilesALeft = 3;
    dlg.m_bSkipExportDialog = 1;
    {
      // One answer for two runs. By now "f.afm" and "f.otf" both exist, so the second run would
      // ask too if the first OK had not set m_bOverwriteAll.
      orl::MessageBoxRecorder boxes({IDOK});
      EXPECT_EQ(export_type1(0, 0, dir + "out/f.pfb"), 0);
      EXPECT_EQ(export_type1(0, 1, dir + "out/f.otf"), 0);
      ASSERT_EQ(boxes.boxes().size(), 1u) << "no further question in this batch";
      EXPECT_EQ(boxes.boxes()[0].text,
                "One or more of the target files are already existing. Do you want to overwrite all existing files in "
                "batch processing without asking again?");
    }
    EXPECT_EQ(dlg.m_bOverwriteAll, 1);
    EXPECT_EQ(read_file(dir + "out/f.pfb"), "new pfb");
    EXPECT_EQ(read_file(dir + "out/f.otf"), "new otf");
  });
}

TEST_F(ExportRun, NoWorkDirectoryOrNoMemoryRunsNoEngine) {
  in_dialog([&] {
    write_file(dir + "out/f.pfb", "old");
    // With overwriting allowed no question comes up, so the old text that survives below shows
    // that the run itself placed nothing.
    dlg.m_bOverwriteAll = 1;
    ConversionPipeline p(dlg, fakes());
    EXPECT_EQ(p.ExportType1(source, kLayout, "ANNumLat1", vtm, record, 0, 0, dir + "out/f.pfb", dir + "missing/"), -1);
    EXPECT_TRUE(calls.empty());
    EXPECT_TRUE(listed("*** error: unable to enter the work directory \"" + dir + "missing/\" ***"));

    const long live = orl::winmem::live_blocks();
    // Lets three allocations succeed and fails the next one, so the run has to give back blocks it
    // already holds. The call with zeros below restores normal allocation before anything else
    // asks for memory.
    orl::winmem::fail_allocations(3, 1);  // the fourth work block
    EXPECT_NE(export_type1(0, 0, dir + "out/f.pfb"), 0);
    orl::winmem::fail_allocations(0, 0);
    EXPECT_TRUE(calls.empty());
    EXPECT_TRUE(listed("*** error: not enough memory for the engines' work blocks ***"));
    EXPECT_EQ(orl::winmem::live_blocks(), live) << "every block that was had is freed";
    EXPECT_EQ(read_file(dir + "out/f.pfb"), "old");
    EXPECT_TRUE(files_in(work).empty());
  });
}

TEST_F(ExportRun, OneRunAtATime) {
  in_dialog([&] {
    PipelineEngines e = fakes();
    // Keeps the usual fake, so that the outer run can finish its hinting after the inner attempt.
    auto hint = e.bezb;
    // The start value differs from the expected 1, so a wrapper that was not called cannot pass
    // for a refused run.
    int inner = -1;
    // The wrapper is part of the engines the pipeline is built from, so the pipeline does not
    // exist yet; the pointer is filled in before the run starts.
    ConversionPipeline* outer = nullptr;
    e.bezb = [&](char* target, const PipelineEngines::Message& m) {
      // A second run started while this one works (a message pump could).
      inner = outer->ExportType1(source, kLayout, "ANNumLat1", vtm, record, 0, 0, dir + "out/g.pfb", work);
      return hint(target, m);
    };
    ConversionPipeline p(dlg, e);
    outer = &p;
    // The refused inner call uses the same work directory, so the outer run succeeds only if the
    // refusal leaves its files and shared blocks alone.
    EXPECT_EQ(p.ExportType1(source, kLayout, "ANNumLat1", vtm, record, 0, 0, dir + "out/f.pfb", work), 0);
    EXPECT_EQ(inner, 1);
    EXPECT_TRUE(listed("*** error: another export run is active in this program ***"));
    EXPECT_FALSE(exists(dir + "out/g.pfb"));
    EXPECT_EQ(read_file(dir + "out/f.pfb"), "new pfb");
    EXPECT_TRUE(files_in(work).empty());
  });
}

TEST_F(ExportRun, LongLayoutPathsAndUnwritableWorkFiles) {
  in_dialog([&] {
    // Two folder names of 120 characters, since a file system limits the length of a single name.
    // With their slashes they add 242 characters to `dir`, enough for both length checks below.
    const std::string deep = dir + std::string(120, 'd') + "/" + std::string(120, 'e') + "/";
    fs::create_directories(deep);
    const std::string layout = deep + "layout.cha";
    fs::copy_file(kLayout, layout);
    ASSERT_GT(layout.size(), 240u);
    ConversionPipeline p(dlg, fakes());
    ASSERT_EQ(p.ExportType1(source, layout, "ANNumLat1", vtm, record, 0, 0, dir + "out/f.pfb", work), 0);
    EXPECT_EQ(blocks["t1gen"].parameter, layout) << "the path whole, never cut";
    EXPECT_TRUE(files_in(work).empty());

    // A work folder deeper than 200 characters runs every step there.
    calls.clear();
    blocks.clear();
    dlg.m_bOverwriteAll = 1;
    const std::string deep_work = deep + "work/";
    fs::create_directories(deep_work);
    ASSERT_GT(deep_work.size(), 200u);
    const std::string kept_work = work;
    // engine_step compares the current directory with this field, so it has to follow the folder
    // passed to the export and is put back right after.
    work = deep_work;  // where the fake engines expect to run
    EXPECT_EQ(p.ExportTrueType(source, layout, "ANNumLat1", vtm, 1, 0, record, dir + "out/f.ttf", deep_work), 0);
    work = kept_work;
    // The command field holds a bare name that is resolved in the current directory, so the depth
    // of the work folder does not use up the field.
    EXPECT_EQ(blocks["zi1"].command, "wrxfont.bef");
    EXPECT_EQ(blocks["tt1"].parameter, layout);
    EXPECT_TRUE(fs::exists(dir + "out/f.ttf"));
    EXPECT_TRUE(files_in(deep_work).empty()) << "the deep work folder is left as it was found";

    // A path longer than any path may be is refused by name, never cut.
    calls.clear();
    blocks.clear();
    dlg.m_bOverwriteAll = 1;
    // The file name part alone fills the path field, so folder and extension push the path past it
    // whatever the length of `dir`.
    const std::string endless = deep + std::string(cs::kPathLength, 'l') + ".cha";
    EXPECT_NE(p.ExportType1(source, endless, "ANNumLat1", vtm, record, 0, 0, dir + "out/f.pfb", work), 0);
    EXPECT_TRUE(listed("*** error: the path \"" + endless + "\" is too long for the engines' file fields ***"));
    EXPECT_EQ(blocks.count("t1gen"), 0u) << "the generator does not run";
    EXPECT_TRUE(files_in(work).empty());

    // A group file that cannot be written fails the run with its name.
    calls.clear();
    // A directory under the file's name makes opening it for writing fail, without depending on
    // access rights.
    fs::create_directory(work + "white.bf");
    dlg.m_bOverwriteAll = 1;
    EXPECT_NE(export_type1(0, 0, dir + "out/f.pfb"), 0);
    // The group files are written before the first engine is called, so a failed write stops the
    // run with nothing hinted.
    EXPECT_TRUE(calls.empty());
    EXPECT_TRUE(listed("*** error: unable to write the work file \"" + work + "white.bf\" ***"));
    fs::remove(work + "white.bf");
  });
}

TEST_F(ExportRun, FeatureFilesOfTheOpenTypeFormats) {
  // The main feature text written when the record names no feature file. It includes the kerning,
  // head, name and OS/2 parts from files beside it.
  const std::string kDefault =
      "# --- POSITIONING\n\ninclude (featkern.txt);\n\n# --- TABLE DATA\n\ninclude (feathead.txt);\n\n"
      "include (featname.txt);\n\ninclude (featos2.txt);\n";
  in_dialog([&] {
    // CFF with an AFM kerning source (upper-case extension), subroutinized
    // and bold italic; the pair of a glyph the font lacks is left out.
    write_file(dir + "font.AFM", "StartFontMetrics 2.0\nKPX A B -50\nEndFontMetrics\n");
    record.KerningSource = (dir + "font.AFM").c_str();
    record.Subroutinize = 1;
    record.MacStyle = 3;
    ASSERT_EQ(export_type1(0, 1, dir + "out/f.otf"), 0);
    EXPECT_EQ(calls[2], "afm_kern W/wrxfont.af W/featkern.txt 1000");
    // Subroutinize 1 arrives as option value 32 and MacStyle 3 as style 3; the plain OpenType-CFF
    // run above passes 0 0.
    EXPECT_EQ(calls[3], "make_otf_font W/ W/features.txt W/fdb.txt wrxfont.pfb wrxfont.otf W/hotlog.txt 32 3");
    EXPECT_EQ(seen["features.txt"], kDefault);
    // The AFM names no units, so the work copy gets a "Comment UnitsPerEm 1000" line after its
    // first line. Its capital extension is accepted as that of an AFM.
    EXPECT_EQ(seen["afm"], "StartFontMetrics 2.0\nComment UnitsPerEm 1000\nKPX A B -50\nEndFontMetrics\n")
        << "the work copy names the AFM's units";
    // The fake wrote the pairs A B and A Z. The Type 1 generator's AFM lists A and B only, so A Z
    // is taken out before the font is made, and the warning counts 1.
    EXPECT_EQ(seen["featkern.txt"], "feature kern {\npos A B -50;\n} kern;\n");
    EXPECT_TRUE(listed("*** warning: 1 kerning pairs name glyphs that are not in the font and are left out ***"));
    EXPECT_TRUE(files_in(work).empty());

    // TrueType outlines with a feature file as kerning source and the
    // shipped main feature file: both used unchanged, no conversion.
    calls.clear();
    seen.clear();
    write_file(dir + "kern.fea", "feature kern { pos A B -7; } kern;\n");
    write_file(dir + "main.fea", "include (featkern.txt);\n");
    record.KerningSource = (dir + "kern.fea").c_str();
    record.FeatureFile = (dir + "main.fea").c_str();
    dlg.m_bOverwriteAll = 1;
    // The features engine then leaves a real font with layout tables, and the generator one
    // without them, so the tables can be moved across without a duplicate.
    features_source = kDejaVu;
    ttf_source = font_without_layout_tables(dir);
    // Skips the rest of this lambda; the CFF checks above have run by then.
    if (ttf_source.empty()) GTEST_SKIP() << "Debian's fonts are not installed";
    ASSERT_EQ(export_truetype(0, 1, dir + "out/f.ttf"), 0);
    // No afm_kern call appears: a feature file is taken over as it is, while an AFM has to be
    // converted.
    EXPECT_EQ(calls, (std::vector<std::string>{"bezb", "zbtt", "make_tt_features W/ W/features.txt W/wrxfont.n2g W/hotlog.txt"}));
    EXPECT_EQ(seen["features.txt"], "include (featkern.txt);\n");
    EXPECT_EQ(seen["featkern.txt"], "feature kern { pos A B -7; } kern;\n");
    EXPECT_EQ(seen["featos2.txt"], "# hatch features dummy OS/2-table include file\n");
    EXPECT_TRUE(files_in(work).empty());

    // No kerning source: an empty kerning feature at the raster size.
    calls.clear();
    record.KerningSource = "";
    record.RasterSize = 4096;
    record.FeatureFile = "";
    ASSERT_EQ(export_truetype(0, 1, dir + "out/f.ttf"), 0);
    // The TrueType format passes the raster size, 4096, as the units of the kerning, where the CFF
    // format passes 1000. The dash stands for an empty AFM name.
    EXPECT_EQ(calls[2], "afm_kern - W/featkern.txt 4096");
    EXPECT_EQ(seen["featkern.txt"], "");
    EXPECT_EQ(seen["features.txt"], kDefault);
  });
}

TEST_F(ExportRun, SourcesThatCannotBeCopied) {
  in_dialog([&] {
    // A kerning source that is gone only warns.
    record.KerningSource = (dir + "gone.afm").c_str();
    // Kerning is optional, so the export goes on without it and delivers its result. A feature
    // file that was named but cannot be had ends the export below.
    ASSERT_EQ(export_type1(0, 0, dir + "out/f.pfb"), 0);
    EXPECT_TRUE(listed("*** warning: unable to copy Spacing file \"" + dir + "gone.afm\" ***"));
    EXPECT_EQ(read_file(dir + "out/f.pfb"), "new pfb");

    // A feature file that is gone fails the OpenType export.
    record.KerningSource = "";
    record.FeatureFile = (dir + "gone.fea").c_str();
    EXPECT_NE(export_type1(0, 1, dir + "out/f.otf"), 0);
    EXPECT_TRUE(listed("*** error : unable to copy feature file \"" + dir + "gone.fea\" ***"));
    EXPECT_FALSE(exists(dir + "out/f.otf"));
    EXPECT_TRUE(files_in(work).empty());
  });
}

// ---- the table move on real fonts, judged by fontTools ----

TEST(MoveSfntTable, CopiesLayoutTablesAndRefusesDuplicates) {
  const std::string dir = fresh_dir("move");
  const std::string plain = font_without_layout_tables(dir);
  if (plain.empty()) GTEST_SKIP() << "Debian's fonts are not installed";
  const std::string dejavu = kDejaVu;
  const std::string target = dir + "target.ttf";
  // The moves change their target in place, so they work on a copy.
  fs::copy_file(plain, target);
  std::string text;
  EXPECT_EQ(move_sfnt_table(sfnt_tag("GSUB"), dejavu.c_str(), target.c_str()), 0);
  EXPECT_EQ(move_sfnt_table(sfnt_tag("GPOS"), dejavu.c_str(), target.c_str()), 0);
  // Compares the raw bytes of both tables with the source font and then has GPOS parsed.
  // checkChecksums=2 makes fontTools raise an error on a wrong table checksum instead of just
  // warning.
  const std::string check =
      "import sys\nfrom fontTools.ttLib import TTFont\nf=TTFont(sys.argv[1], checkChecksums=2)\n"
      "g=TTFont(sys.argv[2])\nfor t in ('GSUB','GPOS'):\n  assert f.reader[t]==g.reader[t], t\n"
      "f['GPOS'].table\nprint('ok')";
  EXPECT_EQ(python({"-c", check, target, dejavu}, &text), 0) << text;

  const std::string before = read_file(target);
  // GPOS was added above, so a second move finds the tag already present.
  EXPECT_EQ(move_sfnt_table(sfnt_tag("GPOS"), dejavu.c_str(), target.c_str()), 7001);
  EXPECT_EQ(read_file(target), before) << "a refused move leaves the target as it was";
  EXPECT_EQ(move_sfnt_table(sfnt_tag("ZZZZ"), dejavu.c_str(), target.c_str()), 0) << "no such table: nothing to do";
  EXPECT_EQ(read_file(target), before);
  EXPECT_EQ(move_sfnt_table(sfnt_tag("GSUB"), (dir + "none.otf").c_str(), target.c_str()), 7003);
  // Four bytes hold the tag of an OpenType file but no complete header. The code differs from
  // 7003, which stands for a source that cannot be opened.
  write_file(dir + "short.otf", "OTTO");
  EXPECT_EQ(move_sfnt_table(sfnt_tag("GSUB"), (dir + "short.otf").c_str(), target.c_str()), 7004);
  EXPECT_EQ(read_file(target), before);
}

}  // namespace

namespace {

TEST(KerningText, PairsOfGlyphsTheFontLacksAreLeftOut) {
  const std::string feature = "feature kern {\npos A B -50;\npos A Z -20;\npos Z B 5;\n} kern;\n";
  // B has code -1, no encoding, and still counts as a glyph. The KPX line mentions Z but defines
  // no glyph. The first line ends in a carriage return and line feed, so both line endings occur.
  const std::string afm = "C 65 ; WX 500 ; N A ; B 0 0 1 1 ;\r\nC -1 ; WX 500 ; N B ; B 0 0 1 1 ;\nKPX A Z -20\n";
  // The second blank before B must not become part of the name, and the row "x; Z" has no glyph
  // number and does not count, so Z is not in the font.
  const std::string n2g = "# glyph order\n0; .notdef\n1; A\n2;  B\nx; Z\n";
  struct Case {
    const char* what;
    std::string names;
    bool afm;
    std::string kept;
    int dropped;
  };
  // With A and B known, the pairs A Z and Z B go and 2 are counted. An empty name list gives
  // nothing to judge by, so the text stays whole. The last row adds a line for Z, after which all
  // three pairs stay.
  const Case cases[] = {
      {"AFM names", afm, true, "feature kern {\npos A B -50;\n} kern;\n", 2},
      {"name-to-GID names", n2g, false, "feature kern {\npos A B -50;\n} kern;\n", 2},
      {"no list: kept as it is", "", true, feature, 0},
      {"every glyph present", afm + "C 90 ; WX 1 ; N Z ;\n", true, feature, 0},
  };
  for (const Case& c : cases) {
    // Starts at -1, so a result of 0 shows that the function set the count itself.
    int dropped = -1;
    EXPECT_EQ(KeepPairsOfFont(feature, c.names, c.afm, dropped), c.kept) << c.what;
    EXPECT_EQ(dropped, c.dropped) << c.what;
  }
}

TEST(KerningText, AnAfmWithoutUnitsIsNamedThousandths) {
  // The added line ends in a plain line feed even where the file uses carriage returns. A file
  // that already names its units, one that does not begin as an AFM, and a first line without a
  // line end come back unchanged.
  const std::pair<std::string, std::string> cases[] = {
      {"StartFontMetrics 2.0\nKPX A B -50\n", "StartFontMetrics 2.0\nComment UnitsPerEm 1000\nKPX A B -50\n"},
      {"StartFontMetrics 2.0\r\nKPX A B -50\r\n", "StartFontMetrics 2.0\r\nComment UnitsPerEm 1000\nKPX A B -50\r\n"},
      {"StartFontMetrics 2.0\nComment UnitsPerEm 2048\n", "StartFontMetrics 2.0\nComment UnitsPerEm 2048\n"},
      {"not an AFM\n", "not an AFM\n"},
      {"StartFontMetrics", "StartFontMetrics"},
  };
  for (const auto& [in, want] : cases) EXPECT_EQ(NameAfmUnits(in), want) << in;
}

}  // namespace
