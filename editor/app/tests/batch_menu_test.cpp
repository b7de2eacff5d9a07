// The Batch menu run through the font administration window on a BE font
// of lmr10 glyphs: the selection as the loop's operand, the dialogs' values
// in and out, Scale, Italic, Rotate, the Mirrors, Contouring, Merge
// Composites (dialog and file, bad input listed, cells rebuilt) and EPS
// Output judged by Ghostscript against FreeType.
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <QImage>
#include <cmath>

#include "editor/app/batch_menu.h"
#include "editor/app/tests/app_fixture.h"
#include "editor/app/tests/font_admin_fixture.h"
#include "outside/jastro/jastro_edit.h"
#include "outside/molvar/molvar_contouring.h"
#include "outside/molvar/molvar_edit.h"
#include "platform/core/child_process.h"

namespace glimret::test {
namespace {

constexpr int kNo = 7, kCancel = 2;
constexpr const char* kLmrPfb = "/usr/share/texmf/fonts/type1/public/lm/lmr10.pfb";

// The glyphs of the test font: the letters under their ASCII codes, the
// digits, and two accents under 776 (dieresis) and 777 (ring).
std::map<int, std::string> GlyphNumbers() {
  std::map<int, std::string> out;
  for (char c = 'A'; c <= 'Z'; ++c) out[c] = std::string(1, c);
  for (char c = 'a'; c <= 'z'; ++c) out[c] = std::string(1, c);
  out[776] = "dieresis";
  out[777] = "ring";
  return out;
}

// The BE font of those lmr10 glyphs (em 1000, depth 200), made once; the
// side-bearing lines at 0 and at FreeType's advance of the glyph.
std::string LmrFont() {
  static std::string made;
  if (!made.empty()) return made;
  const std::string path = ScratchDir() + "/lmr_batch.be";
  std::map<std::string, contourcheck::test::Glyph> byName;
  for (auto& g : contourcheck::test::load_dump(contourcheck::test::font_dump("lmr10"))) byName[g.name] = g;
  BrennoFileAccessParam rec;
  rec.m_nFileKind = kFileKindBE;
  std::strncpy(rec.m_szFilePath, path.c_str(), sizeof rec.m_szFilePath - 1);
  rec.m_nUnit = 61;
  rec.m_nFlag = 1;
  std::uint16_t header[72] = {};
  HGLOBAL index = nullptr;
  int count = 0;
  EXPECT_EQ(OpenFont(rec, header, index, count), 0);
  header[60] = 1000;
  header[62] = 200;
  EXPECT_EQ(UpdateHeader(rec, header), 0);
  FT_Library lib = nullptr;
  EXPECT_EQ(FT_Init_FreeType(&lib), 0);
  FT_Face face = nullptr;
  EXPECT_EQ(FT_New_Face(lib, kLmrPfb, 0, &face), 0);
  for (const auto& [number, name] : GlyphNumbers()) {
    auto it = byName.find(name);
    EXPECT_NE(it, byName.end()) << name;
    if (it == byName.end()) continue;
    ZKCharData ch;
    EXPECT_TRUE(contourcheck::store_points(ch, contourcheck::Format::BE, it->second.points));
    ch.m_header[ZKCharData::kCharNumber] = static_cast<std::uint16_t>(number);
    EXPECT_EQ(FT_Load_Glyph(face, FT_Get_Name_Index(face, const_cast<char*>(name.c_str())), FT_LOAD_NO_SCALE), 0);
    ch.m_leftLine = 0;
    ch.m_rightLine = static_cast<std::int32_t>(face->glyph->advance.x);
    EXPECT_GT(ch.m_rightLine, 0) << name;
    EXPECT_EQ(AddChar(rec, 1, number, ch), 0);
  }
  FT_Done_Face(face);
  FT_Done_FreeType(lib);
  CloseFont(rec, index);
  made = path;
  return path;
}

// Character `number` of a font file read through Zeprin (read-only), with
// `change` applied; its points.
contourcheck::PointArrays Expected(const std::string& path, int number,
                                   const std::function<void(ZKCharData&)>& change = {}) {
  contourcheck::PointArrays out;
  BrennoFileAccessParam rec;
  rec.m_nFileKind = kFileKindBE;
  std::strncpy(rec.m_szFilePath, path.c_str(), sizeof rec.m_szFilePath - 1);
  rec.m_nUnit = FreeUnit(35);
  rec.m_nFlag = 4;
  std::uint16_t header[72] = {};
  HGLOBAL index = nullptr;
  int count = 0;
  if (OpenFont(rec, header, index, count) != 0) return out;
  ZKCharData ch;
  if (ReadChar(rec, number, ch) == 0) {
    if (change) change(ch);
    contourcheck::load_points(ch, out);
  }
  CloseFont(rec, index);
  return out;
}

std::map<int, StoredChar> Stored(const std::string& path) {
  std::map<int, StoredChar> out;
  for (auto& [n, c] : StoredChars(path)) out[n] = c;
  return out;
}

// An anchor's smooth mark (15 against 13) may change when a moved outline
// is stored at whole units; the point's role may not.
int Anchor(int kind) { return kind == 15 ? 13 : kind; }

// The largest distance between corresponding points; infinity when the
// kinds differ.
double Distance(const StoredChar& s, const contourcheck::PointArrays& e) {
  if (s.codes.size() != e.kinds.size() || s.x.size() != e.x.size()) return INFINITY;
  double d = 0;
  for (std::size_t k = 0; k < s.x.size(); ++k) {
    if (Anchor(s.codes[k]) != Anchor(e.kinds[k])) return INFINITY;
    d = std::max({d, double(std::fabs(s.x[k] - e.x[k])), double(std::fabs(s.y[k] - e.y[k]))});
  }
  return d;
}

class BatchMenuTest : public FontAdminTest {
 protected:
  void SetUp() override {
    FontAdminTest::SetUp();
    oldBatch = BatchQuestions();
    oldMemory = BatchMemory();
    BatchMemory() = BatchRemembered{};
  }
  void TearDown() override {
    BatchQuestions() = oldBatch;
    BatchMemory() = oldMemory;
    FontAdminTest::TearDown();
  }
  FontAdminFrm* Admin(const std::string& name) {
    std::vector<LayoutRow> rows;
    for (const auto& [n, g] : GlyphNumbers()) rows.push_back({n, g, n < 256 ? n : 0x300 + n - 768, n < 256 ? n : -1, -1});
    WriteLayout(LayoutPath(), rows);
    CGlimretView* view = nullptr;
    path = CopyFont(LmrFont(), name);
    Open(path, &view);
    FontAdminFrm* w = OpenAdmin(view);
    EXPECT_NE(w, nullptr);
    return w;
  }
  static void Select(FontAdminFrm* w, std::vector<int> cells) {
    for (int& s : w->m_bSelected) s = 0;
    for (int c : cells) w->m_bSelected[c] = 1;
  }
  static void Run(FontAdminFrm* w, UINT id) {
    w->SendMessage(WM_COMMAND, id);
    orl::gui::test::Pump();
  }
  std::string path;
  BatchDialogs oldBatch;
  BatchRemembered oldMemory;
};

// No selection: every character of the font goes through the operation;
// mirroring twice gives every outline back.
TEST_F(BatchMenuTest, MirrorsWithoutSelectionChangeEveryCharacterAndTwiceRestoreIt) {
  FontAdminFrm* w = Admin("mirror.be");
  ASSERT_NE(w, nullptr);
  const auto before = Stored(path);
  ASSERT_EQ(before.size(), GlyphNumbers().size());
  const std::string pristine = LmrFont();
  for (UINT id : {kCmdBatchMirrorX, kCmdBatchMirrorY}) {
    SCOPED_TRACE(id);
    Run(w, id);
    const auto once = Stored(path);
    ASSERT_EQ(once.size(), before.size());
    for (const auto& [n, c] : once) {
      const auto expected = Expected(pristine, n, [&](ZKCharData& ch) {
        if (id == kCmdBatchMirrorX) Molvar_MirrorX(&ch);
        else Molvar_MirrorY(&ch);
      });
      EXPECT_LE(Distance(c, expected), 0.51) << "character " << n;
      EXPECT_FALSE(c == before.at(n)) << "character " << n << " was not mirrored";
    }
    Run(w, id);
    for (const auto& [n, c] : Stored(path))
      EXPECT_LE(Distance(c, Expected(pristine, n)), 0.51) << "character " << n << " not restored";
  }
}

// With a selection only the selected cells' characters change, in any
// order; an empty cell and a number the font lacks are passed over.
TEST_F(BatchMenuTest, RotateChangesOnlyTheSelectedCharacters) {
  FontAdminFrm* w = Admin("rotate.be");
  ASSERT_NE(w, nullptr);
  Select(w, {'B', 'q', 0, '0'});  // cell 0 has no number, '0' is not in the font
  EXPECT_EQ(SelectedNumbers(w), (std::vector<int>{'0', 'B', 'q'}));  // cell order
  float proposed = -1;
  BatchQuestions().rotate = [&](float* a) {
    proposed = *a;
    *a = 30.7f;
    return IDOK;
  };
  const auto before = Stored(path);
  Run(w, kCmdBatchRotate);
  EXPECT_EQ(proposed, 0.0f);
  EXPECT_EQ(BatchMemory().rotationAngle, 30);
  const auto after = Stored(path);
  ASSERT_EQ(after.size(), before.size());
  for (const auto& [n, c] : after) {
    if (n == 'B' || n == 'q') {
      EXPECT_LE(Distance(c, Expected(LmrFont(), n, [](ZKCharData& ch) { Molvar_RotateChar(&ch, 30.7f); })), 1.0);
      EXPECT_FALSE(c == before.at(n));
    } else {
      EXPECT_TRUE(c == before.at(n)) << "character " << n << " changed";
    }
  }
  // Cancel changes nothing and keeps the remembered angle.
  BatchQuestions().rotate = [](float* a) {
    *a = 90;
    return IDCANCEL;
  };
  Run(w, kCmdBatchRotate);
  EXPECT_EQ(BatchMemory().rotationAngle, 30);
  for (const auto& [n, c] : Stored(path)) EXPECT_TRUE(c == after.at(n)) << n;
}

TEST_F(BatchMenuTest, ScaleByOneHundredPercentLeavesEveryCharacterAsItWas) {
  FontAdminFrm* w = Admin("scale100.be");
  ASSERT_NE(w, nullptr);
  ScaleParams seen;
  BatchQuestions().scale = [&](ScaleParams* p) {
    seen = *p;
    p->scaleSidebearings = true;
    return IDOK;
  };
  const auto before = Stored(path);
  Run(w, kCmdBatchScale);
  EXPECT_EQ(seen.x, 100.0f);
  EXPECT_EQ(seen.y, 100.0f);
  EXPECT_EQ(seen.origin, 1);
  const auto after = Stored(path);
  ASSERT_EQ(after.size(), before.size());
  for (const auto& [n, c] : after) EXPECT_TRUE(c == before.at(n)) << "character " << n << " changed";
}

// The em square's centre of a font with em 1000 is (500, 500); the values
// entered are proposed by the next Scale.
TEST_F(BatchMenuTest, ScaleAboutTheEmSquareCentreAndRememberTheValues) {
  FontAdminFrm* w = Admin("scaleem.be");
  ASSERT_NE(w, nullptr);
  Select(w, {'H', 'o'});
  BatchQuestions().scale = [](ScaleParams* p) {
    p->x = 50, p->y = 200, p->origin = 3;
    return IDOK;
  };
  Run(w, kCmdBatchScale);
  for (int n : {'H', 'o'}) {
    const auto original = Expected(LmrFont(), n);
    const auto stored = Stored(path);
    const StoredChar& c = stored.at(n);
    ASSERT_EQ(c.x.size(), original.x.size());
    for (std::size_t k = 0; k < c.x.size(); ++k) {
      EXPECT_NEAR(c.x[k], 500 + (original.x[k] - 500) * 0.5, 0.51) << n << " point " << k;
      EXPECT_NEAR(c.y[k], 500 + (original.y[k] - 500) * 2.0, 0.51) << n << " point " << k;
    }
  }
  ScaleParams seen;
  BatchQuestions().scale = [&](ScaleParams* p) {
    seen = *p;
    return IDCANCEL;
  };
  Run(w, kCmdBatchScale);
  EXPECT_EQ(seen.x, 50.0f);
  EXPECT_EQ(seen.y, 200.0f);
  EXPECT_EQ(seen.origin, 3);
}

// Italic slants by the angle entered; the next dialog proposes its whole part.
TEST_F(BatchMenuTest, ItalicSlantsByTheEnteredAngleAndProposesItsWholePartNext) {
  FontAdminFrm* w = Admin("italic.be");
  ASSERT_NE(w, nullptr);
  Select(w, {'I', 'l'});
  std::vector<float> proposed;
  BatchQuestions().italic = [&](float* a) {
    proposed.push_back(*a);
    *a = 12.5f;
    return IDOK;
  };
  Run(w, kCmdBatchItalic);
  for (int n : {'I', 'l'}) {
    const auto stored = Stored(path);
    const StoredChar& c = stored.at(n);
    EXPECT_LE(Distance(c, Expected(LmrFont(), n, [](ZKCharData& ch) { Molvar_ItalicCharacter(&ch, 12.5f); })), 0.51);
    EXPECT_GT(Distance(c, Expected(LmrFont(), n, [](ZKCharData& ch) { Molvar_ItalicCharacter(&ch, 12.0f); })), 1.0);
  }
  BatchQuestions().italic = [&](float* a) {
    proposed.push_back(*a);
    return IDCANCEL;
  };
  Run(w, kCmdBatchItalic);
  EXPECT_EQ(proposed, (std::vector<float>{0.0f, 12.0f}));
}

// The dialog opens with the document's parameters; Cut Corners without
// Remove Overlaps contours in mode 32, the result that of the operation.
TEST_F(BatchMenuTest, ContouringRunsTheOperationWithTheDocumentsParameters) {
  FontAdminFrm* w = Admin("contour.be");
  ASSERT_NE(w, nullptr);
  CGlimretDoc* doc = w->m_pDocument;
  const float words[18] = {0.5f, 0, 0, 0, 0, 0, 0.5f, 0, 0, 0, 0, 0, 1.0f, 1.0f, 1.0f, 0.0f, 1.0f, 1.0f};
  for (int k = 0; k < 18; ++k) std::memcpy(&doc->m_contouringParams[k], &words[k], 4);
  Select(w, {'o', 'L'});
  ContouringParams seen;
  BatchQuestions().contouring = [&](ContouringParams* p) {
    seen = *p;
    p->cutCorners = true, p->removeOverlaps = false;
    return IDOK;
  };
  Run(w, kCmdBatchContouring);
  EXPECT_EQ(seen.x[0], 0.5f);
  EXPECT_EQ(seen.y[0], 0.5f);
  EXPECT_TRUE(seen.cutCorners);
  EXPECT_FALSE(seen.withOriginal);
  EXPECT_TRUE(seen.removeOverlaps);
  EXPECT_TRUE(seen.keepBaseLine);
  ContouringParams used = seen;
  used.cutCorners = true, used.removeOverlaps = false;
  EXPECT_EQ(ContouringMode(used), 32);
  float block[20];
  ContouringBlock(used, 1000, block);
  for (int n : {'o', 'L'}) {
    const auto expected = Expected(LmrFont(), n, [&](ZKCharData& ch) {
      float b[20];
      std::memcpy(b, block, sizeof b);
      EXPECT_NE(Jastro_Contouring(&ch, b, 0, 32), 0);
    });
    const auto stored = Stored(path);
    const StoredChar& c = stored.at(n);
    EXPECT_LE(Distance(c, expected), 1.0) << n;
    EXPECT_GT(Distance(c, Expected(LmrFont(), n)), 1.0) << n << " unchanged";
  }
  // The command leaves the document's parameters alone.
  EXPECT_EQ(doc->ContouringParam(14), 1.0f);
  EXPECT_EQ(doc->ContouringParam(16), 1.0f);
}

// Composites from the dialog's lists: 196 = 65 + 776 and 203 = 69 + 776.
TEST_F(BatchMenuTest, CompositesFromTheDialogMergeTheAccentIntoEachBase) {
  orl::MessageBoxRecorder boxes;
  FontAdminFrm* w = Admin("compdlg.be");
  ASSERT_NE(w, nullptr);
  BatchQuestions().merge = [](CWnd*, MergeParams* p) {
    p->bases = "65,69,x,66";
    p->composites = "196,203,204,205";
    p->accent = 776;
    p->adjustment = 4;  // Center Width
    p->yOffset = 20;
    return IDOK;
  };
  Run(w, kCmdBatchMergeComposites);
  const auto after = Stored(path);
  for (auto [composite, base] : {std::pair{196, 65}, std::pair{203, 69}, std::pair{205, 66}}) {
    ASSERT_TRUE(after.count(composite)) << composite;
    const auto accent = Expected(LmrFont(), 776);
    const auto expected = Expected(LmrFont(), base, [&](ZKCharData& ch) {
      BrennoFileAccessParam rec;
      rec.m_nFileKind = kFileKindBE;
      std::strncpy(rec.m_szFilePath, LmrFont().c_str(), sizeof rec.m_szFilePath - 1);
      rec.m_nUnit = FreeUnit(36);
      rec.m_nFlag = 4;
      std::uint16_t header[72] = {};
      HGLOBAL index = nullptr;
      int count = 0;
      ASSERT_EQ(OpenFont(rec, header, index, count), 0);
      ZKCharData a;
      ASSERT_EQ(ReadChar(rec, 776, a), 0);
      Molvar_MergeChar(&ch, &a, 0, 0, 20, 5, 0);
      CloseFont(rec, index);
    });
    EXPECT_EQ(after.at(composite).x.size(), Expected(LmrFont(), base).x.size() + accent.x.size());
    EXPECT_LE(Distance(after.at(composite), expected), 0.51) << composite;
  }
  EXPECT_FALSE(after.count(204));
  ASSERT_EQ(boxes.boxes().size(), 1u);
  EXPECT_NE(boxes.boxes()[0].text.find("x"), std::string::npos) << boxes.boxes()[0].text;
  // The window and the document know the new characters; the font window
  // has a cell for each.
  EXPECT_TRUE(w->FontHasCharacter(196));
  EXPECT_TRUE(w->FontHasCharacter(203));
  EXPECT_EQ(w->m_pDocument->m_nCharacters, static_cast<int>(after.size()));
  EXPECT_NE(admin::CellOfNumber(w->m_pDocument, w->m_pFontView, 196), nullptr);
  EXPECT_NE(admin::CellOfNumber(w->m_pDocument, w->m_pFontView, 203), nullptr);
}

// A composite file: "/" lines and empty lines are skipped, 196;65;776;777
// merges two components; bad lines are listed once at the end; an
// existing composite is asked about.
TEST_F(BatchMenuTest, CompositesFromAFileSkipCommentsAndListBadLines) {
  orl::MessageBoxRecorder boxes;
  FontAdminFrm* w = Admin("compfile.be");
  ASSERT_NE(w, nullptr);
  const std::string file = ScratchDir() + "/composites.txt";
  {
    std::ofstream out(file);
    out << "/ 197;65;776 would be made here\n\n196;65;776;777\r\n197;A;776\n198;65;999\n199;65\n200;70000;776\n"
           "201 ; 69 ; 777\n";
  }
  BatchQuestions().merge = [&](CWnd*, MergeParams* p) {
    p->fromFile = true;
    p->filePath = file;
    return IDOK;
  };
  Run(w, kCmdBatchMergeComposites);
  auto after = Stored(path);
  ASSERT_TRUE(after.count(196));
  ASSERT_TRUE(after.count(201));
  for (int n : {197, 198, 199, 200}) EXPECT_FALSE(after.count(n)) << n;
  EXPECT_EQ(after.at(196).x.size(),
            Expected(LmrFont(), 65).x.size() + Expected(LmrFont(), 776).x.size() + Expected(LmrFont(), 777).x.size());
  EXPECT_EQ(after.at(201).x.size(), Expected(LmrFont(), 69).x.size() + Expected(LmrFont(), 777).x.size());
  ASSERT_EQ(boxes.boxes().size(), 1u);
  const std::string text = boxes.boxes()[0].text;
  for (const char* part : {"197;A;776", "198;65;999", "199;65", "200;70000;776"})
    EXPECT_NE(text.find(part), std::string::npos) << part << "\n" << text;
  EXPECT_EQ(text.find("would be made"), std::string::npos);
  EXPECT_TRUE(asked.empty());
  // Again: 196 and 201 exist now. No keeps 196, Cancel ends the command.
  boxes.clear();
  {
    std::ofstream out(file);
    out << "196;66;776\n201;66;777\n";
  }
  const auto kept = after.at(196);
  answers = {kNo, kCancel};
  Run(w, kCmdBatchMergeComposites);
  EXPECT_EQ(asked, (std::vector<std::string>{"Do you really want to overwrite the character 196 ?",
                                             "Do you really want to overwrite the character 201 ?"}));
  after = Stored(path);
  EXPECT_TRUE(after.at(196) == kept);
  EXPECT_TRUE(boxes.boxes().empty());
  // A missing file gets a message and changes nothing.
  BatchQuestions().merge = [&](CWnd*, MergeParams* p) {
    p->fromFile = true;
    p->filePath = file + ".missing";
    return IDOK;
  };
  Run(w, kCmdBatchMergeComposites);
  ASSERT_EQ(boxes.boxes().size(), 1u);
  EXPECT_NE(boxes.boxes()[0].text.find(".missing"), std::string::npos) << boxes.boxes()[0].text;
}

// Metrics through the menu: the selected cells' characters get the side
// bearings entered, the others keep theirs; Cancel changes nothing.
TEST_F(BatchMenuTest, MetricsSetsTheSideBearingsOfTheSelectedCharacters) {
  FontAdminFrm* w = Admin("metrics.be");
  ASSERT_NE(w, nullptr);
  Select(w, {'B', 'x'});
  BatchQuestions().metrics = [](CWnd*, MetricsOptions* o) {
    o->mode = kMetricsSetAbsolute;
    o->lsbValue = 40, o->rsbValue = 30;
    return IDOK;
  };
  auto lsbRsb = [&](int n) {
    BrennoFileAccessParam rec;
    rec.m_nFileKind = kFileKindBE;
    std::strncpy(rec.m_szFilePath, path.c_str(), sizeof rec.m_szFilePath - 1);
    rec.m_nUnit = FreeUnit(37);
    rec.m_nFlag = 4;
    std::uint16_t header[72] = {};
    HGLOBAL index = nullptr;
    int count = 0;
    std::pair<int, int> out{-1, -1};
    if (OpenFont(rec, header, index, count) != 0) return out;
    ZKCharData ch;
    if (ReadChar(rec, n, ch) == 0)
      out = {ch.SignedWord(ZKCharData::kLeftSideBearing), ch.SignedWord(ZKCharData::kRightSideBearing)};
    CloseFont(rec, index);
    return out;
  };
  const auto c = lsbRsb('C');
  Run(w, kCmdBatchMetrics);
  EXPECT_EQ(lsbRsb('B'), (std::pair<int, int>{40, 30}));
  EXPECT_EQ(lsbRsb('x'), (std::pair<int, int>{40, 30}));
  EXPECT_EQ(lsbRsb('C'), c);
  BatchQuestions().metrics = [](CWnd*, MetricsOptions* o) {
    o->lsbValue = 90, o->rsbValue = 90;
    return IDCANCEL;
  };
  Run(w, kCmdBatchMetrics);
  EXPECT_EQ(lsbRsb('B'), (std::pair<int, int>{40, 30}));
}

QImage RenderEps(const std::string& eps) {
  orl::ChildOptions o;
  o.time_limit_ms = 60000;
  const orl::ChildRun r =
      orl::run_child({"gs", "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-dEPSCrop", "-sDEVICE=pnggray", "-r216",
                     "-dGraphicsAlphaBits=1", "-sOutputFile=" + eps + ".png", "-c", "0 0 .setfilladjust2", "-f", eps},
                     o);
  EXPECT_TRUE(r.ok()) << r.err;
  return QImage(QString::fromStdString(eps + ".png"));
}

// EPS Output of every character, one file each beside the font; Ghostscript's
// image of a file matches FreeType's of the font's own glyph.
TEST_F(BatchMenuTest, EpsOutputWritesFilesThatRenderLikeFreeType) {
  orl::MessageBoxRecorder boxes;
  FontAdminFrm* w = Admin("epsout.be");
  ASSERT_NE(w, nullptr);
  EpsParams seen;
  BatchQuestions().eps = [&](EpsParams* p) {
    seen = *p;
    p->selection = 2;  // Group
    p->from = 'a', p->to = 'e';
    p->width = 250.0f * 25.4f / 72.0f;  // an em of 250 points
    return IDOK;
  };
  Run(w, kCmdBatchEpsOutput);
  EXPECT_TRUE(boxes.boxes().empty());
  EXPECT_EQ(seen.height, 200.0f);
  EXPECT_EQ(seen.width, 300.0f);
  EXPECT_EQ(seen.resolution, 300.0f);
  EXPECT_EQ(seen.from, 101);
  EXPECT_EQ(seen.to, 101);
  const std::string base = path.substr(0, path.size() - 3);
  EXPECT_FALSE(fs::exists(base + "65.eps"));  // outside the group
  FT_Library lib = nullptr;
  ASSERT_EQ(FT_Init_FreeType(&lib), 0);
  FT_Face face = nullptr;
  ASSERT_EQ(FT_New_Face(lib, kLmrPfb, 0, &face), 0);
  ASSERT_EQ(FT_Set_Pixel_Sizes(face, 750, 750), 0);
  for (int n = 'a'; n <= 'e'; ++n) {
    SCOPED_TRACE(n);
    const std::string eps = base + std::to_string(n) + ".eps";
    ASSERT_TRUE(fs::exists(eps)) << eps;
    const QImage gs = RenderEps(eps);
    ASSERT_FALSE(gs.isNull());
    ASSERT_EQ(gs.width(), 750);
    // FreeType's raster at 0.75 pixels a unit, the base line 200 units up.
    const std::string name(1, static_cast<char>(n));
    ASSERT_EQ(FT_Load_Glyph(face, FT_Get_Name_Index(face, const_cast<char*>(name.c_str())),
                            FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP),
              0);
    FT_Outline& ol = face->glyph->outline;
    FT_Outline_Translate(&ol, 0, std::lround(200 * 0.75 * 64));
    std::vector<unsigned char> cov(static_cast<std::size_t>(gs.width()) * gs.height(), 0);
    FT_Bitmap bm{};
    bm.rows = unsigned(gs.height()), bm.width = unsigned(gs.width()), bm.pitch = gs.width();
    bm.buffer = cov.data(), bm.num_grays = 256, bm.pixel_mode = FT_PIXEL_MODE_GRAY;
    ASSERT_EQ(FT_Outline_Get_Bitmap(lib, &ol, &bm), 0);
    long both = 0, either = 0;
    for (int y = 0; y < gs.height(); ++y)
      for (int x = 0; x < gs.width(); ++x) {
        const bool a = qGray(gs.pixel(x, y)) < 128;
        const bool f = cov[static_cast<std::size_t>(y) * gs.width() + x] >= 128;
        both += a && f, either += a || f;
      }
    ASSERT_GT(either, 1000);
    EXPECT_GE(double(both) / either, 0.97);
  }
  FT_Done_Face(face);
  FT_Done_FreeType(lib);
}

}  // namespace
}  // namespace glimret::test
