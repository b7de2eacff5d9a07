// The pipeline driver with fake engines: every conversion and export kind
// (step, arguments, listing), the staging of outputs, the Export Fonts
// dialog answered by the test, and the real importers on Debian's fonts.
#include "pipeline/run/conversion_pipeline.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "pipeline/basetool/wrxbase_dlg.h"
#include "fontfiles/record_font.h"
#include "import/truetype/ttf2bezk.h"
#include "pipeline/dialogs/export_fonts_dlg.h"
#include "pipeline/font_info.h"
#include "platform/core/msgbox.h"
#include "platform/gui/harness.h"

namespace fs = std::filesystem;

namespace {

// A missing file reads as an empty string, so comparing with "old" also proves that the file is
// still there.
std::string read_file(const std::string& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}
// Replaces an existing file. An empty path or a missing directory writes nothing and reports
// nothing.
void write_file(const std::string& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }
bool exists(const std::string& p) { return fs::exists(p); }

// Deletes what an earlier run left, so a test may rely on files being absent. The result ends in a
// slash because callers append bare file names to it.
std::string fresh_dir(const std::string& name) {
  const fs::path d = fs::path(ORL_BINARY_DIR) / "test-output" / "pipeline_run" / name;
  fs::remove_all(d);
  fs::create_directories(d);
  return d.string() + "/";
}

// Files in `dir` whose names start with '~' (staging leftovers).
std::vector<std::string> leftovers(const std::string& dir) {
  // rfind with position 0 can match only at the start of the name, so a '~' further in does not
  // count.
  std::vector<std::string> out;
  for (const auto& e : fs::directory_iterator(dir))
    if (e.path().filename().string().rfind('~', 0) == 0) out.push_back(e.path().filename().string());
  return out;
}

// The base dialog with the suite's font formats in its filters.
class Tool : public CWRXBaseDlg {
 public:
  void CreateFileFilters() override {
    SetFontFileFilters();
    CWRXBaseDlg::CreateFileFilters();
  }
};

const std::string kLayout = std::string(ORL_BINARY_DIR) + "/bin/glimret.cha";

// Each test fills the dialog's path fields, builds a ConversionPipeline on the dialog and reads
// back three things: the steps recorded in `calls`, the listing, and the files in `dir`. The fake
// engines replace the font work, so results depend only on the driver.
class Pipeline : public ::testing::Test {
 protected:
  // Every test gets its own directory and settings file, both named after the test. The settings
  // file is deleted as well, so nothing saved by an earlier run reaches the dialog.
  void SetUp() override {
    orl::gui::test::InitApplication();
    const std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    dir = fresh_dir(test);
    dlg.SetSettingsFileName(("WRXBase-pipeline-" + test + ".prf").c_str());
    ::unlink(dlg.m_strSettingsFile);
  }

  // Runs `body` inside the open dialog (the listing exists only then).
  void in_dialog(const std::function<void()>& body) {
    orl::gui::test::RunModal(dlg, [&](orl::gui::test::DialogDriver& d) {
      // The log list is used only from here on, as it exists only while the dialog is open. The
      // IDs belong to the listing lines for layout, key, output directory and export format.
      dlg.m_nListingIds[kListLayoutFile] = 106;
      dlg.m_nListingIds[kListEncodingKey] = 107;
      dlg.m_nListingIds[kListOutputDir] = 108;
      dlg.m_nListingIds[kListExportFormat] = 254;
      dlg.m_pLogList->Begin();
      body();
      // A failed ASSERT or a skip inside `body` returns from `body` alone, so Quit is still
      // clicked and the modal loop ends.
      d.Click(kIdQuit);
    });
  }
  std::vector<std::string> listing() const {
    std::vector<std::string> out;
    for (int i = 0; i < dlg.m_pLogList->GetCount(); ++i) out.push_back(dlg.m_pLogList->GetEntry(i).str());
    return out;
  }
  // Conversion paths for `source` into dir/out.<ext>.
  void conversion_paths(const std::string& source, const char* ext) {
    // The companions share the stem "out" with the target, so tests can check them by extension.
    // Standard layout is switched off, which keeps the layout and key set here in force.
    dlg.m_strSourceA = source.c_str();
    dlg.m_strTargetDir = dir.c_str();
    dlg.m_strTargetPath = (dir + "out" + ext).c_str();
    dlg.m_strVtmPath = (dir + "out.vtm").c_str();
    dlg.m_strTfmPath = (dir + "out.tfm").c_str();
    dlg.m_strParPath = (dir + "out.par").c_str();
    dlg.m_strLayoutPath = kLayout.c_str();
    dlg.m_strEncodingKey = "ANNumLat1";
    dlg.m_bUseStandardLayout = 0;
    // The file that the Macintosh steps write and the following import reads; its name appears in
    // the expected calls.
    dlg.m_strTempFiles[0] = (dir + "intermediate").c_str();
  }

  // Fakes that record their call and write each file they are given.
  PipelineEngines fakes(int status = 0) {
    // Starting from the defaults leaves any engine not replaced below as the real one. The lambdas
    // hold `this`, so the engines must not outlive the fixture.
    PipelineEngines e = PipelineEngines::Defaults();
    e.convert_bezk = [this, status](const std::string& in, const std::string& out, const std::string& a,
                                    const std::string& b, int units, const std::vector<int>&,
                                    const PipelineEngines::Message& m) {
      calls.push_back("convert " + a + " " + b + " " + std::to_string(units) + " " + name(in));
      // The output is written even when `status` reports a failure. That lets the failure tests
      // show that a half-done result never replaces the old file.
      write_file(out, "new font");
      m("engine says hello");
      return status;
    };
    e.import_type1 = [this, status](const std::string& in, const std::string& out, const std::string& layout,
                                    const std::string& vtm, int units, const std::string& f,
                                    const PipelineEngines::Message&) {
      calls.push_back("type1 " + f + " " + std::to_string(units) + " " + name(in) + " " + name(layout));
      write_file(out, "new font");
      write_file(vtm, "");
      return status;
    };
    // The layout comes before the output here, unlike in import_type1 and import_truetype.
    e.import_otf = [this, status](const std::string& in, const std::string& layout, const std::string& out,
                                  const std::string& vtm, const std::string& f, int units,
                                  const PipelineEngines::Message&) {
      calls.push_back("otf " + f + " " + std::to_string(units) + " " + name(in) + " " + name(layout));
      write_file(out, "new font");
      write_file(vtm, "");
      return status;
    };
    e.import_truetype = [this, status](const std::string& in, const std::string& out, const std::string& layout,
                                       const std::string& vtm, const std::string& tfm, int units,
                                       const std::string& f, const PipelineEngines::Message&) {
      calls.push_back("ttf " + f + " " + std::to_string(units) + " " + name(in) + " " + name(layout));
      write_file(out, "new font");
      write_file(vtm, "new vtm");
      // Only this importer writes a TFM, which is what the `tfm` column of the conversion table
      // expects.
      write_file(tfm, "new tfm");
      return status;
    };
    // The Macintosh steps succeed whatever `status` is, so the import that follows them is
    // reached.
    e.mac_type1_to_pc_type1 = [this](const std::string& s, const std::string& i) {
      calls.push_back("mac1 " + name(s) + " " + name(i));
      return 0;
    };
    e.mac_sfnt_to_ttf = [this](const std::string& s, const std::string& i) {
      calls.push_back("macsfnt " + name(s) + " " + name(i));
      return 0;
    };
    // Makes one recording export engine per label. The record holds the zk and OpenType flags, the
    // output name and the encoding key, for example "t1 zk=0 otf=1 f.otf ANNumLat1".
    auto exporter = [this, status](const char* what) {
      return [this, status, what](const ExportRequest& r, const PipelineEngines::Message&) {
        calls.push_back(std::string(what) + " zk=" + std::to_string(r.zk) + " otf=" + std::to_string(r.opentype) +
                        " " + name(r.output) + " " + r.key);
        // Noted during the call, because the tests must know whether VTM and PAR existed when the
        // export began, not merely afterwards.
        vtm_at_export = exists(r.vtm);
        par_at_export = r.record != nullptr && exists(r.record->ParPath.str());
        write_file(r.output, "exported");
        return status;
      };
    };
    e.export_truetype = exporter("tt");
    e.export_type1 = exporter("t1");
    // Stands in for the modal dialog: it keeps the offered font name, then lets the test's
    // `answer` change the fields and choose the result. Without an answer it counts as confirmed.
    e.export_dialog = [this](CExportFontsDlg& d) {
      dialog_font_name = d.m_strFontName.str();
      if (answer) return answer(d);
      return IDOK;
    };
    return e;
  }
  // Without a slash, find_last_of gives npos, and npos + 1 wraps to 0, so the whole string is
  // returned.
  static std::string name(const std::string& p) { return p.substr(p.find_last_of('/') + 1); }

  // Members are constructed in the order they are declared, so `init` has to stay above `dlg`; a
  // dialog built first would have no application. SetUp runs too late for this.
  struct AppInit {
    AppInit() { orl::gui::test::InitApplication(); }
  } init;  // the Qt application before the dialog
  Tool dlg;
  std::string dir;
  std::vector<std::string> calls;
  std::function<int(CExportFontsDlg&)> answer;
  std::string dialog_font_name;
  bool vtm_at_export = false, par_at_export = false;
};

// Kinds 0 to 6 make BE fonts and 7 to 13 repeat the same sources for ZK. Comparing the whole call
// list checks the order of two-step conversions too: the Macintosh step must come before the
// import that reads its intermediate file.
TEST_F(Pipeline, EveryConversionKindRunsItsStepsAndPlacesTheOutput) {
  struct Case {
    int kind;
    std::vector<std::string> calls;
    bool tfm;  // the step writes a TFM
  };
  const std::vector<Case> cases = {
      {0, {"convert be be 1000 src.x"}, false},
      {1, {"convert zk be 1000 src.x"}, false},
      {2, {"type1 be 1000 src.x glimret.cha"}, false},
      {3, {"mac1 src.x intermediate", "type1 be 1000 intermediate glimret.cha"}, false},
      {4, {"ttf be 1000 src.x glimret.cha"}, true},
      {5, {"macsfnt src.x intermediate", "ttf be 1000 intermediate glimret.cha"}, true},
      {6, {"otf be 1000 src.x glimret.cha"}, false},
      {7, {"convert be zk 1000 src.x"}, false},
      {8, {"convert zk zk 1000 src.x"}, false},
      {9, {"type1 zk 1000 src.x glimret.cha"}, false},
      {10, {"mac1 src.x intermediate", "type1 zk 1000 intermediate glimret.cha"}, false},
      {11, {"ttf zk 1000 src.x glimret.cha"}, true},
      {12, {"macsfnt src.x intermediate", "ttf zk 1000 intermediate glimret.cha"}, true},
      {13, {"otf zk 1000 src.x glimret.cha"}, false},
  };
  in_dialog([&] {
    for (const Case& c : cases) {
      SCOPED_TRACE("kind " + std::to_string(c.kind));
      write_file(dir + "src.x", "source");
      // From kind 7 on the target is a ZK font, so the output extension changes with it.
      conversion_paths(dir + "src.x", c.kind >= 7 ? ".zk" : ".be");
      // An earlier conversion's files: all of them are replaced or removed.
      for (const char* ext : {".be", ".zk", ".vtm", ".tfm", ".par"}) write_file(dir + "out" + ext, "old");
      calls.clear();
      ConversionPipeline p(dlg, fakes());
      EXPECT_EQ(p.RunConversion(c.kind), 0);
      EXPECT_EQ(calls, c.calls);
      EXPECT_EQ(read_file(dlg.m_strTargetPath.str()), "new font");
      EXPECT_EQ(exists(dir + "out.tfm"), c.tfm) << "an old TFM the step did not write is removed";
      // None of the fakes writes a PAR file, so an old one must be gone after success: it would
      // describe the replaced font.
      EXPECT_FALSE(exists(dir + "out.par"));
      EXPECT_TRUE(leftovers(dir).empty());
    }
  });
}

// The fakes write their outputs before returning 5, so this holds only if outputs are staged and
// put in place after success. The target is out.be for the ZK kinds as well, as only its survival
// matters here.
TEST_F(Pipeline, AFailingStepKeepsTheOldOutputAndCompanions) {
  in_dialog([&] {
    for (int kind : {0, 2, 4, 6, 9, 11}) {
      SCOPED_TRACE("kind " + std::to_string(kind));
      write_file(dir + "src.x", "source");
      conversion_paths(dir + "src.x", ".be");
      for (const char* ext : {".be", ".vtm", ".tfm", ".par"}) write_file(dir + "out" + ext, "old");
      dlg.m_pLogList->Begin();
      ConversionPipeline p(dlg, fakes(5));
      EXPECT_EQ(p.RunConversion(kind), 5);
      for (const char* ext : {".be", ".vtm", ".tfm", ".par"}) EXPECT_EQ(read_file(dir + "out" + ext), "old") << ext;
      EXPECT_TRUE(leftovers(dir).empty());
    }
  });
}

TEST_F(Pipeline, ProcessFileListsEngineMessagesAndTheFailure) {
  in_dialog([&] {
    write_file(dir + "src.be", "source");
    conversion_paths(dir + "src.be", ".be");
    ConversionPipeline p(dlg, fakes(1003));
    EXPECT_EQ(p.ProcessFile(), 1003);
    // The engine's own text is listed first, and the closing failure line follows when ProcessFile
    // sees the status.
    EXPECT_EQ(listing(), (std::vector<std::string>{"engine says hello", "*** error : conversion failed ***"}));
  });
}

// Both refusals come before any engine runs: `calls` stays empty and the four old files keep their
// text. Check-only still returns 0, while the unknown source returns its own code.
TEST_F(Pipeline, CheckOnlyAndUnknownKindTouchNothing) {
  in_dialog([&] {
    write_file(dir + "src.zi", "source");
    conversion_paths(dir + "src.zi", ".be");
    for (const char* ext : {".be", ".vtm", ".tfm", ".par"}) write_file(dir + "out" + ext, "old");
    ConversionPipeline p(dlg, fakes());
    dlg.m_bCheckOnly = 1;
    EXPECT_EQ(p.ProcessFile(), 0);
    EXPECT_EQ(listing(), (std::vector<std::string>{"*** error: check only flag set for font conversion ***"}));
    dlg.m_bCheckOnly = 0;
    // Starts the listing afresh, so the next comparison sees only the second run's lines.
    dlg.m_pLogList->Begin();
    EXPECT_EQ(p.ProcessFile(), ConversionPipeline::kUnsupportedSource);  // a ZI source: kind 14
    EXPECT_EQ(listing(), (std::vector<std::string>{"*** sorry, conversion of unknown format not supported ***"}));
    EXPECT_TRUE(calls.empty());
    for (const char* ext : {".be", ".vtm", ".tfm", ".par"}) EXPECT_EQ(read_file(dir + "out" + ext), "old");
  });
}

TEST_F(Pipeline, MacintoshStepsFailOnThisPlatform) {
  struct Case {
    int kind;
    const char* text;
  };
  const Case cases[] = {
      {3, "*** error: Macintosh Type 1 to intermediate PC Type 1 conversion failed ***"},
      {5, "*** error reading Macintosh 'sfnt' resource ***"},
      {10, "*** error: Macintosh Type 1 to intermediate PC Type 1 conversion failed ***"},
      {12, "*** error reading Macintosh 'sfnt' resource ***"},
  };
  in_dialog([&] {
    for (const Case& c : cases) {
      write_file(dir + "src.x", "source");
      conversion_paths(dir + "src.x", ".be");
      dlg.m_pLogList->Begin();
      // Only the two Macintosh engines are the real ones. The import stays fake, so if it ran
      // after the failed first step, it would show up as an output file.
      PipelineEngines e = fakes();
      const PipelineEngines d = PipelineEngines::Defaults();
      e.mac_type1_to_pc_type1 = d.mac_type1_to_pc_type1;
      e.mac_sfnt_to_ttf = d.mac_sfnt_to_ttf;
      ConversionPipeline p(dlg, e);
      EXPECT_NE(p.RunConversion(c.kind), 0) << c.kind;
      // The whole listing is compared, so exactly one line may appear: RunConversion does not add
      // the general failure line that ProcessFile does.
      EXPECT_EQ(listing(), (std::vector<std::string>{c.text})) << c.kind;
      EXPECT_FALSE(exists(dlg.m_strTargetPath.str()));
    }
  });
}

// Each import status gets its own text, followed by the general failure line. Status 12 stands for
// the codes that have no text and fall back to "unknown".
TEST_F(Pipeline, Type1ImportStatusTexts) {
  const std::pair<int, const char*> cases[] = {
      {1, "*** conversion error: not enough memory ***"},
      {4, "*** conversion error: open T1 file failed ***"},
      {5, "*** conversion error: BE file input or output failed ***"},
      {8, "*** conversion error: open CHA file failed ***"},
      {9, "*** conversion error: open VTM file failed ***"},
      {12, "*** conversion error: unknown ***"},
  };
  in_dialog([&] {
    for (const auto& [status, text] : cases) {
      write_file(dir + "src.pfb", "source");
      conversion_paths(dir + "src.pfb", ".be");
      dlg.m_pLogList->Begin();
      ConversionPipeline p(dlg, fakes(status));
      EXPECT_EQ(p.ProcessFile(), status);
      EXPECT_EQ(listing(), (std::vector<std::string>{text, "*** error : conversion failed ***"}));
    }
  });
}

// The AFM is looked for beside the source under the same stem, so src.pfb goes with src.afm and
// the copy becomes out.afm. If it is missing, the font is still placed and the result stays 0.
TEST_F(Pipeline, AfmBesideTheType1SourceIsCopiedAndAMissingOneOnlyWarns) {
  in_dialog([&] {
    write_file(dir + "src.pfb", "source");
    conversion_paths(dir + "src.pfb", ".be");
    ConversionPipeline p(dlg, fakes());
    EXPECT_EQ(p.ProcessFile(), 0);
    EXPECT_EQ(listing(), (std::vector<std::string>{"*** warning: unable to copy AFM file ***"}));
    EXPECT_EQ(read_file(dir + "out.be"), "new font");
    write_file(dir + "src.afm", "StartFontMetrics 2.0\n");
    dlg.m_pLogList->Begin();
    EXPECT_EQ(p.ProcessFile(), 0);
    EXPECT_TRUE(listing().empty());
    EXPECT_EQ(read_file(dir + "out.afm"), "StartFontMetrics 2.0\n");
  });
}

TEST_F(Pipeline, StandardLayoutLinesAreListedWhenForced) {
  in_dialog([&] {
    write_file(dir + "src.be", "source");
    conversion_paths(dir + "src.be", ".be");
    dlg.m_bUseStandardLayout = 1;
    ConversionPipeline p(dlg, fakes());
    EXPECT_EQ(p.RunConversion(0), 0);
    // The standard layout is expected in the same directory as kLayout. The forced key ANNum
    // replaces the ANNumLat1 that conversion_paths set.
    const std::string std_layout = kLayout.substr(0, kLayout.find_last_of('/') + 1) + "brennootf.cha";
    EXPECT_EQ(listing(), (std::vector<std::string>{"* character layout file is \"" + std_layout + "\"",
                                                   "* encoding key is \"ANNum\"", "engine says hello"}));
  });
}

// ---- export mode ----

class PipelineExport : public Pipeline {
 protected:
  // Writes a dummy source and points the dialog at it, which is enough because the fakes do not
  // read it. This overwrites `source`, so a test with a real font must pass another path. Layout
  // and key are set on the selector here, not in the path fields used by conversions.
  void export_setup(const std::string& source) {
    write_file(source, "source");
    dlg.m_strSourceA = source.c_str();
    dlg.m_bExportMode = 1;
    dlg.m_strTargetDir = (dir + "target/").c_str();
    fs::create_directories(dir + "target");
    // Left empty so that the pipeline has to fall back to the target directory.
    dlg.m_strExportDir = "";
    dlg.m_bUseStandardLayout = 0;
    dlg.m_pLayoutSelector->SetChaPath(kLayout.c_str());
    dlg.m_pLayoutSelector->SetEncodingKey("ANNumLat1");
    dlg.m_strTempDir = (dir + "work/").c_str();
  }
};

// The format number picks both engine and OpenType flag: 0 is tt, 1 is t1, 2 is t1 with otf=1, 3
// is tt with otf=1. The source extension decides only the zk flag. A ZI source still goes through
// the dialog but reaches no engine.
TEST_F(PipelineExport, EveryExportKindRunsItsStep) {
  struct Case {
    const char* source;
    int format;
    const char* call;  // empty: no step
    const char* format_name;
  };
  const Case cases[] = {
      {"f.be", 0, "tt zk=0 otf=0 f.ttf ANNumLat1", "TrueType Format"},
      {"f.zk", 0, "tt zk=1 otf=0 f.ttf ANNumLat1", "TrueType Format"},
      {"f.be", 1, "t1 zk=0 otf=0 f.pfb ANNumLat1", "PostScript Type 1 Format"},
      {"f.zk", 1, "t1 zk=1 otf=0 f.pfb ANNumLat1", "PostScript Type 1 Format"},
      {"f.be", 2, "t1 zk=0 otf=1 f.otf ANNumLat1", "OpenType (CFF)"},
      {"f.zk", 2, "t1 zk=1 otf=1 f.otf ANNumLat1", "OpenType (CFF)"},
      {"f.be", 3, "tt zk=0 otf=1 f.ttf ANNumLat1", "OpenType (TT outlines)"},
      {"f.zk", 3, "tt zk=1 otf=1 f.ttf ANNumLat1", "OpenType (TT outlines)"},
      {"f.zi", 1, "", "PostScript Type 1 Format"},
  };
  in_dialog([&] {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.source) + " " + std::to_string(c.format));
      export_setup(dir + c.source);
      answer = [&](CExportFontsDlg& d) {
        d.m_nFormat = c.format;
        return IDOK;
      };
      calls.clear();
      dlg.m_pLogList->Begin();
      ConversionPipeline p(dlg, fakes());
      // An empty `call` marks the row without a step, so its first character is the terminating
      // zero and the unsupported code is expected.
      EXPECT_EQ(p.ProcessFile(), *c.call ? 0 : ConversionPipeline::kUnsupportedSource);
      // These lines are due even for the unsupported source, as the dialog is answered before the
      // source kind is refused. The space at the end of the first line is part of the text.
      std::vector<std::string> want = {"+ do font export dialog ", "- font export dialog done",
                                       "* output directory is \"" + dir + "target/\"",
                                       std::string("* export format is \"") + c.format_name + "\""};
      if (*c.call == '\0') want.push_back("*** sorry, conversion of unknown format not supported ***");
      EXPECT_EQ(listing(), want);
      EXPECT_EQ(calls, *c.call ? std::vector<std::string>{c.call} : std::vector<std::string>{});
      if (*c.call) {
        EXPECT_TRUE(vtm_at_export && par_at_export) << "VTM and PAR are written before the export";
        EXPECT_EQ(dlg.m_strExportDir.str(), dir + "target") << "an empty export directory is the target";
        EXPECT_EQ(dlg.m_nExportFormat, c.format);
      }
    }
  });
}

// Three runs share one pipeline: Quit, then a confirmed dialog that sets the skip flag, then a run
// without a dialog.
TEST_F(PipelineExport, QuitCancelsAndSkipFlagSkipsTheDialog) {
  in_dialog([&] {
    const std::string source = dir + "A_source_name_of_thirty_charsX.be";
    // The stem must be exactly 30 characters, so that the 27 expected below show a cut name and
    // not a short one.
    ASSERT_EQ(fs::path(source).stem().string().size(), 30u);
    export_setup(source);
    answer = [](CExportFontsDlg&) { return IDCANCEL; };
    ConversionPipeline p(dlg, fakes());
    EXPECT_EQ(p.ProcessFile(), 0);
    EXPECT_EQ(dlg.m_bCancel, 1);
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(dialog_font_name, "A_source_name_of_thirty_cha");
    EXPECT_FALSE(exists(dir + "A_source_name_of_thirty_charsX.vtm")) << "nothing is written after Quit";

    // The cancel flag is cleared by hand, so the next run starts as a new batch would.
    dlg.m_bCancel = 0;
    answer = [](CExportFontsDlg& d) {
      d.m_bSkip = 1;
      d.m_nFormat = 1;
      return IDOK;
    };
    dlg.m_pLogList->Begin();
    EXPECT_EQ(p.ProcessFile(), 0);
    EXPECT_EQ(dlg.m_bSkipExportDialog, 1);
    // Cleared so that it stays empty unless the fake dialog is called again.
    dialog_font_name.clear();
    dlg.m_pLogList->Begin();
    EXPECT_EQ(p.ProcessFile(), 0);
    EXPECT_TRUE(dialog_font_name.empty()) << "the dialog is not opened again";
    ASSERT_FALSE(listing().empty());
    EXPECT_EQ(listing()[0], "* skipping font export dialog");
    // One export for each of the two runs after Quit; the cancelled run added none.
    EXPECT_EQ(calls.size(), 2u);
  });
}

// A font whose characters the layout does not all hold: the listing says
// how many the export leaves out (Liberation Serif imported whole, a
// layout of its Latin-1 characters alone).
TEST_F(PipelineExport, CharactersOutsideTheLayoutAreCounted) {
  const std::string serif = "/usr/share/fonts/truetype/liberation2/LiberationSerif-Regular.ttf";
  if (!exists(serif)) GTEST_SKIP() << serif << " not installed";
  in_dialog([&] {
    const std::string source = dir + "serif.be";
    char fmt[3] = "be";
    // Keeps the importer's console output out of the test's own.
    testing::internal::CaptureStdout();
    ttf2bezk(serif.c_str(), source.c_str(), "", "", "", 1000, fmt, nullptr);
    testing::internal::GetCapturedStdout();
    std::ostringstream layout;
    layout << "Version 002.000\nStarttable\nBrennoNum;PSName;ANNumLat1\n";
    // Gives rows to the 95 codes 0x20 to 0x7E only; every other character of the font must be
    // counted as left out.
    for (int code = 0x20; code < 0x7F; ++code) layout << code << ";n" << code << ";" << code << "\n";
    layout << "Endtable\n";
    const std::string cha = dir + "latin.cha";
    write_file(cha, layout.str());
    // export_setup writes dummy text to the path it is given, which would destroy the font just
    // imported. It therefore gets a throwaway name, and the real source is set afterwards.
    export_setup(source + ".unused");
    dlg.m_strSourceA = source.c_str();
    dlg.m_pLayoutSelector->SetChaPath(cha.c_str());
    answer = [](CExportFontsDlg& d) {
      d.m_nFormat = 1;
      return IDOK;
    };
    dlg.m_pLogList->Begin();
    ConversionPipeline p(dlg, fakes());
    EXPECT_EQ(p.ProcessFile(), 0);
    orl::rws::RecordFont font(12);
    ASSERT_EQ(font.open(source, true), 0);
    // Counts the characters independently of the pipeline by walking the font with "NEXT" until it
    // returns nonzero. The expected line is built from these totals, so it does not depend on the
    // installed font's exact size.
    int all = 0, inside = 0, number = -1;
    orl::rws::Character c;
    while (font.be("NEXT", &number, c, true) == 0) ++all, inside += number >= 0x20 && number < 0x7F;
    font.close();
    const std::string want = "* " + std::to_string(all - inside) + " of the font's " + std::to_string(all) +
                             " characters have no row in the character layout and are not exported";
    const auto lines = listing();
    EXPECT_NE(std::find(lines.begin(), lines.end(), want), lines.end()) << want;
    // Makes sure the case is a real one: a font with few characters outside the layout would prove
    // little.
    EXPECT_GT(all - inside, 2000);
  });
}

// The header row of this layout has no PSName column. The export has to stop before any engine is
// called, which is why the old f.pfb is still intact.
TEST_F(PipelineExport, ALayoutWithoutPostScriptNamesStopsTheExport) {
  in_dialog([&] {
    export_setup(dir + "f.be");
    const std::string bad = dir + "bad.cha";
    write_file(bad, "Version 002.000\nStarttable\nBrennoNum;ANNumLat1;INDEX\n999;32;0\n65;65;1\nEndtable\n");
    write_file(dir + "target/f.pfb", "old export");
    dlg.m_pLayoutSelector->SetChaPath(bad.c_str());
    dlg.m_pLayoutSelector->SetEncodingKey("ANNumLat1");
    answer = [](CExportFontsDlg& d) {
      d.m_nFormat = 1;
      return IDOK;
    };
    ConversionPipeline p(dlg, fakes());
    EXPECT_EQ(p.ProcessFile(), 1);
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(listing().back(), "*** error : conversion failed ***");
    EXPECT_EQ(read_file(dir + "target/f.pfb"), "old export") << "a failed export keeps the old output";
  });
}

TEST_F(PipelineExport, TheExportFontsDialogAnsweredByStartAndQuit) {
  in_dialog([&] {
    export_setup(dir + "f.be");
    // The fake answer is not used in this test, so the Type 1 format has to come from the dialog's
    // preset value.
    dlg.m_nExportFormat = 1;
    PipelineEngines e = fakes();
    int result = -1;
    e.export_dialog = [&](CExportFontsDlg& d) {  // the real dialog, answered by the script
      result = PipelineEngines::Defaults().export_dialog(d);
      return result;
    };
    ConversionPipeline p(dlg, e);
    std::string button;
    // Has to be set up before ProcessFile, which does not return until the modal dialog is closed.
    // The button text is read before the click that closes the dialog.
    orl::gui::test::ExpectModal([&](orl::gui::test::DialogDriver& d) {
      button = d.Text(IDOK);
      d.Click(IDOK);
    });
    EXPECT_EQ(p.ProcessFile(), 0);
    EXPECT_EQ(button, "Start");
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(calls, (std::vector<std::string>{"t1 zk=0 otf=0 f.pfb ANNumLat1"}));
    EXPECT_TRUE(vtm_at_export && par_at_export);
    EXPECT_EQ(dlg.m_bCancel, 0);

    calls.clear();
    orl::gui::test::ExpectModal([](orl::gui::test::DialogDriver& d) { d.Click(IDCANCEL); });
    EXPECT_EQ(p.ProcessFile(), 0);
    EXPECT_EQ(result, IDCANCEL);
    // The real dialog's Cancel must stop the run before the export, just as the faked answer does
    // in the earlier test.
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(dlg.m_bCancel, 1) << "Quit ends the batch";
  });
}

// The name depends on the source's extension, whatever its case. "/a.afm/kern" shows that a dot in
// a directory name is not taken for an extension, and an empty source gives an empty name.
TEST(PipelineKerning, KerningFileNames) {
  const std::pair<const char*, const char*> cases[] = {
      {"", ""}, {"/a/b.afm", "wrxfont.af"}, {"/a/b.AFM", "wrxfont.af"}, {"/a/b.tfm", "wrxfont.tf"},
      {"/a/kern.fea", "featkern.txt"}, {"/a.afm/kern", "featkern.txt"},
  };
  for (const auto& [source, want] : cases) {
    FontInfoRecord r(15000);
    r.KerningSource = source;
    EXPECT_EQ(ConversionPipeline::GetKerningFileName(r), want) << source;
  }
}

// ---- the real importers ----

TEST_F(Pipeline, RealImportsOfDebianFonts) {
  struct Case {
    const char* source;
    int kind;
    const char* ext;
  };
  const Case cases[] = {
      {"/usr/share/fonts/X11/Type1/lmr10.pfb", 2, ".be"},
      {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 4, ".be"},
      {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 11, ".zk"},
  };
  in_dialog([&] {
    for (const Case& c : cases) {
      // Skipping returns from the body, so the first font that is not installed also ends the
      // cases after it.
      if (!exists(c.source)) GTEST_SKIP() << c.source << " not installed";
      SCOPED_TRACE(c.source);
      // Works on a copy in the test directory, so that the AFM can lie beside the source, where
      // the pipeline looks for it.
      const std::string copy = dir + fs::path(c.source).filename().string();
      fs::copy_file(c.source, copy, fs::copy_options::overwrite_existing);
      if (c.kind == 2) {
        fs::copy_file("/usr/share/fonts/X11/Type1/lmr10.afm", dir + "lmr10.afm",
                      fs::copy_options::overwrite_existing);
      }
      conversion_paths(copy, c.ext);
      dlg.m_strLayoutPath = kLayout.c_str();
      dlg.m_pLogList->Begin();
      // No engines are passed, so this pipeline runs the real importers.
      ConversionPipeline p(dlg);
      ASSERT_EQ(p.RunConversion(c.kind), 0);
      // A loose lower bound that rules out an empty or stub output without fixing the exact size,
      // which may differ between font releases.
      EXPECT_GT(fs::file_size(dlg.m_strTargetPath.str()), 10000u);
      // Reads the body size back from the written font, which shows that the 1000 units of the
      // import reached its header.
      EXPECT_EQ(dlg.GetFontBodySize(dlg.m_strTargetPath), 1000);
      EXPECT_TRUE(exists(dir + "out.vtm"));
      if (c.kind == 2) {
        EXPECT_EQ(read_file(dir + "out.afm"), read_file(dir + "lmr10.afm"));
      }
      EXPECT_TRUE(leftovers(dir).empty());
    }
  });
}

}  // namespace
