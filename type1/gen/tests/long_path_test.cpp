// The engines on a job whose folder path is longer than 300 characters, so
// that every path of the job (command files, the typefaces built from an
// archive folder, the group and parameter files, the layout, the targets)
// is too: zi1 and bezb hint a small DejaVu Sans subset (imported by
// ttf2bezk) into ZI and ZB typefaces, tt1 and zbtt make TrueType fonts of
// them (judged by ots-sanitize and FreeType) and t1gen a Type 1 font. The current folder is elsewhere, so nothing
// is found through a relative path. The job folder lives under the test's
// own scratch folder: nothing here depends on where the checkout lies.
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "cmdsys/hinting/tests/hint_run.h"
#include "cmdsys/typeface.h"
#include "import/truetype/ttf2bezk.h"
#include "platform/core/child_process.h"
#include "platform/core/registry.h"
#include "truetype/job/generate/tests/generator_fixture.h"
#include "type1/gen/t1gen.h"

namespace orl::truetype::testing {
namespace {

namespace fs = std::filesystem;
namespace cst = orl::cmdsys::testing;

constexpr const char* kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

void quiet(int, const char*) {}

std::vector<std::string>& said() {
  static std::vector<std::string> v;
  return v;
}
void collect(int, const char* text) { said().push_back(text); }

class LongPathJob : public GeneratorTest {
 protected:
  void SetUp() override {
    GeneratorTest::SetUp();
    // The registry store of this test alone, below its scratch folder.
    const char* root = std::getenv("ORL_CONFIG_ROOT");
    old_root_ = root != nullptr ? root : "";
    had_root_ = root != nullptr;
    ::setenv("ORL_CONFIG_ROOT", (dir_ / "config").c_str(), 1);
    job_ = dir_;
    // Over 300 characters: past the 255 that record files once allowed too.
    for (int k = 0; job_.string().size() <= 300; ++k)
      job_ /= "a folder of a family's sources, level " + std::to_string(k) + " of a deep tree";
    fs::create_directories(job_);
    // Archive 0061 is the job folder.
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyEx(HKEY_LOCAL_MACHINE, "SOFTWARE\\Brenno\\Tormane\\ARCHIVES", 0, nullptr, 0,
                             KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    const std::string folder = job_.string();
    ASSERT_EQ(RegSetValueEx(key, "AR0061", 0, REG_SZ, reinterpret_cast<const BYTE*>(folder.c_str()),
                            static_cast<DWORD>(folder.size() + 1)),
              ERROR_SUCCESS);
    RegCloseKey(key);
  }
  void TearDown() override {
    if (had_root_) ::setenv("ORL_CONFIG_ROOT", old_root_.c_str(), 1);
    else ::unsetenv("ORL_CONFIG_ROOT");
    GeneratorTest::TearDown();
  }
  std::string at(const std::string& name) const { return (job_ / name).string(); }
  // Names a path field of the file block (NUL-terminated).
  static void path_field(char (&field)[cmdsys::kPathLength], const std::string& path) {
    cst::set_field(field, path, true);
  }

  fs::path job_;
  std::string old_root_;
  bool had_root_ = false;
};

// The pipeline's command file of one autohinting run, with every typeface
// in archive 0061 instead of the current folder.
std::string hint_commands(const std::string& source, bool zi) {
  std::string text = cst::hint_command_file(source, zi, true);
  for (std::size_t at; (at = text.find("arc 9999,9999,9999")) != std::string::npos;)
    text.replace(at, 18, "arc 0061,0061,0061");
  return text;
}

TEST_F(LongPathJob, EveryEngineWritesItsTarget) {
  if (!fs::exists(kDejaVu)) GTEST_SKIP() << kDejaVu << " is not installed";
  ASSERT_GT(job_.string().size(), 300u);

  // A BE font of A B C m n o (numbered as the group files expect), its VTM,
  // and the ZK conversion of it.
  const ChildRun sub = run_child({"/usr/bin/python3", "-m", "fontTools.subset", kDejaVu,
                                  "--unicodes=U+0041-0043,U+006D-006F", "--output-file=" + at("source.ttf"),
                                  "--glyph-names", "--notdef-outline", "--no-hinting", "--layout-features="});
  ASSERT_TRUE(sub.ok()) << sub.out << sub.err;
  const std::string rows =
      "101;65;A;65\n102;66;B;66\n103;67;C;67\n313;109;m;109\n314;110;n;110\n315;111;o;111\n";
  cst::write_file(job_ / "import.cha", "Version 002.000\nStarttable\nBrennoNum;UNINum;PSName\n" + [&] {
    std::string r;
    for (std::size_t a = 0, b; (b = rows.find('\n', a)) != std::string::npos; a = b + 1) {
      const std::string row = rows.substr(a, b - a);
      r += row.substr(0, row.rfind(';')) + "\n";
    }
    return r;
  }() + "Endtable\n");
  char format[3] = "be";
  ASSERT_EQ(ttf2bezk(at("source.ttf").c_str(), at("wrxfont.be").c_str(), at("import.cha").c_str(),
                     at("wrxfont.vtm").c_str(), "", 15000, format, quiet),
            0);
  std::string why;
  ASSERT_FALSE(cst::convert_to_zk(at("wrxfont.be"), at("wrxfont.zk"), why).empty()) << why;
  fs::copy_file(at("wrxfont.be"), at("wrxzb.be"));
  fs::copy_file(at("wrxfont.vtm"), at("wrxzb.vtm"));
  cst::write_group_files(job_);
  cst::write_file(job_ / "layout.cha",
                  "Version 002.000\nStarttable\nBrennoNum;UNINum;PSName;PSNum\n" + rows + "Endtable\n");

  // zi1 and bezb: the command file, the typefaces, the group and parameter
  // files in the deep folder; the whole target path handed back.
  struct Hint {
    bool zb;
    const char* command;
    const char* source;
    const char* target;
  } hints[] = {{false, "zi.bef", "wrxfont.zk", "wrxfont.zi"}, {true, "zb.bef", "wrxzb.be", "wrxzb.zb"}};
  for (const Hint& h : hints) {
    SCOPED_TRACE(h.zb ? "bezb" : "zi1");
    cst::write_file(job_ / h.command, hint_commands(h.source, !h.zb));
    std::string terminal;
    cst::reset_front_end();
    cmdsys::terminal_capture(&terminal);
    const cst::RunResult r = cst::run_program(h.zb, at(h.command), false);
    cmdsys::unit_close_all();
    cmdsys::terminal_reset();
    EXPECT_EQ(r.result, 0) << terminal.substr(0, 2000);
    EXPECT_EQ(r.target, at(h.target)) << "the target path whole";
    EXPECT_TRUE(fs::exists(at(h.target))) << terminal.substr(0, 2000);
    EXPECT_EQ(terminal.find("cannot be opened"), std::string::npos) << terminal.substr(0, 2000);
    cst::ZiReader z(at(h.target));
    ASSERT_TRUE(z.ok());
    EXPECT_GE(z.codes().size(), 6u) << "every character hinted";
  }

  // tt1 and zbtt: the job file and the layout named by their whole paths.
  struct Generate {
    bool zb;
    const char* job;
    const char* source;
    const char* target;
  } generators[] = {{false, "tt.bef", "wrxfont.zi", "wrxfont.ttf"}, {true, "zbtt.bef", "wrxzb.zb", "wrxzb.ttf"}};
  for (const Generate& g : generators) {
    SCOPED_TRACE(g.zb ? "zbtt" : "tt1");
    cst::write_file(job_ / g.job, std::string("arc 0061,0061,0061\ntyp ") + g.source + ",,\nsgr 2048\nfli 0\nrun\nend\n");
    std::memset(&cmdsys::iofile, ' ', sizeof cmdsys::iofile);
    cst::set_field(cmdsys::iofile.title, "TT Processing", true);
    path_field(cmdsys::iofile.command, at(g.job));
    path_field(cmdsys::iofile.parameter, at("layout.cha"));
    cmdsys::init_units();
    cmdsys::init_command_tables();
    cmdsys::init_stem_capacity();
    callback_texts().clear();
    ::testing::internal::CaptureStdout();
    if (g.zb) cmdsys::call_zbtt(&GeneratorTest::callback);
    else cmdsys::call_tt1(&GeneratorTest::callback);
    const std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("successful completion."), std::string::npos) << out.substr(0, 3000);
    ASSERT_TRUE(fs::exists(at(g.target))) << out.substr(0, 3000);
    const FontFacts f = font_facts(at(g.target));
    EXPECT_TRUE(f.ok);
    EXPECT_GE(f.rows("cmap").size(), 6u) << "the six characters, mapped";
    EXPECT_EQ(ots_verdict(at(g.target)), "");
    EXPECT_EQ(freetype_verdict(at(g.target)), "");
  }

  // t1gen: the job file, the layout and the Type 1 files.
  cst::write_file(job_ / "t1.bef", "l\narc 0061,0061,0061\ntyp wrxfont.zi,,wrxfont.t1\ncto  70.0\nfli 0\n"
                                   "cin PSNum\nrun\nend\n");
  std::memset(&cmdsys::iofile, ' ', sizeof cmdsys::iofile);
  cst::set_field(cmdsys::iofile.title, "T1 Processing", true);
  path_field(cmdsys::iofile.command, at("t1.bef"));
  path_field(cmdsys::iofile.parameter, at("layout.cha"));
  cmdsys::init_units();
  cmdsys::init_command_tables();
  cmdsys::init_stem_capacity();
  said().clear();
  std::string terminal;
  cmdsys::terminal_capture(&terminal);
  orl::type1::t1gen(collect);
  cmdsys::terminal_reset();
  std::string messages;
  for (const std::string& m : said()) messages += m;
  for (const char* made : {"wrxfont.pfb", "wrxfont.afm", "wrxfont.pfm"})
    EXPECT_TRUE(fs::exists(at(made))) << made << "\n" << messages.substr(0, 3000) << terminal.substr(0, 2000);
}

}  // namespace
}  // namespace orl::truetype::testing
