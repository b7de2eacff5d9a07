// The editor's outline-function commands and contour clipboard, run through
// real editors on lmr10 glyphs with their dialogs scripted. The geometry is
// judged independently: the transforms by fontTools pens (the skew of
// fontTools.misc.transform for Italic), Hidden Line by a GEOS union
// (shapely), both through the outline functions' judge pen_oracle.py.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <cmath>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "editor/chareditor/contour_clipboard_commands.h"
#include "editor/chareditor/outline_dialogs.h"
#include "editor/chareditor/tests/editor_driver.h"
#include "outside/contourcheck/chardata.h"
#include "outside/contourcheck/tests/real_fonts.h"
#include "outside/molvar/molvar_edit.h"
#include "platform/core/child_process.h"
#include "platform/core/msgbox.h"
#include "platform/gui/clipboard.h"
#include "platform/gui/harness.h"

namespace chared::test {
namespace {

using contourcheck::PointArrays;
using orl::gui::test::DialogDriver;
using orl::gui::test::ExpectModal;

constexpr UINT kCopy = 57634, kCut = 57635, kPaste = 57637, kPasteInPlace = 32786, kUndo = 57643;
constexpr UINT kMirrorX = 32818, kMirrorY = 32814, kItalic = 32823, kShift = 32820, kScale = 32822,
               kRotate = 32824, kMerge = 32828, kHiddenLine = 32801, kContouring = 32802, kImprove = 32804,
               kCharHeader = 32779, kSelfOverlap = 32800, kChannelizing = 32805;

// Character numbers of lmr10's glyphs by name.
int Number(const char* name) {
  static std::map<std::string, int> numbers = [] {
    std::map<std::string, int> m;
    for (const auto& g : contourcheck::test::font_glyphs("lmr10", false)) m[g.name] = g.number();
    return m;
  }();
  auto it = numbers.find(name);
  return it == numbers.end() ? -1 : it->second;
}

PointArrays Points(ViewCharEditor* ed) {
  PointArrays a;
  EXPECT_TRUE(contourcheck::load_points(ed->m_workChar, a));
  return a;
}

bool SamePoints(const PointArrays& a, const PointArrays& b) {
  return a.kinds == b.kinds && a.x == b.x && a.y == b.y;
}

// The points from `first` on.
PointArrays Tail(const PointArrays& a, std::size_t first) {
  PointArrays t;
  for (std::size_t i = first; i < a.kinds.size(); ++i) {
    t.kinds.push_back(a.kinds[i]);
    t.x.push_back(a.x[i]);
    t.y.push_back(a.y[i]);
  }
  return t;
}

std::size_t SelectedCount(const PointArrays& a) {
  std::size_t n = 0;
  for (auto s : a.sel) n += s != 0;
  return n;
}

void Put(std::ostream& o, const char* key, const PointArrays& a) {
  o << key << "\n";
  for (std::size_t i = 0; i < a.kinds.size(); ++i) o << a.kinds[i] << " " << a.x[i] << " " << a.y[i] << "\n";
}

// Runs the judge on the case file: its BAD lines and how many it checked.
std::string Judge(const std::string& file, int& checked) {
  orl::ChildRun r = orl::run_child({"/usr/bin/python3", std::string(ORACLE_SCRIPT), file});
  checked = 0;
  if (!r.started || r.exit_code != 0) return "judge failed: " + r.err;
  std::istringstream in(r.out);
  std::string line, bad;
  while (std::getline(in, line)) {
    if (line.rfind("BAD", 0) == 0) bad += line + "\n";
    if (line.rfind("checked ", 0) == 0) checked = std::stoi(line.substr(8));
  }
  return bad;
}

// fontTools' own matrix of a transform expression, e.g.
// "Transform().skew(math.radians(12))".
std::vector<double> FontToolsMatrix(const std::string& expr) {
  orl::ChildRun r = orl::run_child(
      {"/usr/bin/python3", "-c",
       "import math\nfrom fontTools.misc.transform import Transform\nprint(*tuple(" + expr + "))"});
  std::vector<double> m;
  std::istringstream in(r.out);
  double v;
  while (in >> v) m.push_back(v);
  EXPECT_EQ(m.size(), 6u) << r.err;
  return m;
}

QString MimeType() { return QString::fromStdString(orl::gui::ClipboardMimeType(ContourClipboardFormat())); }

void PutClipboard(const QByteArray& bytes) {
  auto* m = new QMimeData;
  m->setData(MimeType(), bytes);
  QGuiApplication::clipboard()->setMimeData(m);
}

// The enabling and check state an update handler gives.
struct Probe : CCmdUI {
  BOOL enabled = TRUE;
  int check = -1;
  void Enable(BOOL on) override {
    enabled = on;
    m_bEnableChanged = TRUE;
  }
  void SetCheck(int c) override { check = c; }
};
Probe Update(ViewCharEditor* ed, UINT id) {
  Probe p;
  p.m_nID = id;
  p.DoUpdate(ed, TRUE);
  return p;
}

class OutlineCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(Lmr10().empty());
    drv = std::make_unique<EditorDriver>();
    doc = drv->OpenFont(drv->CopyOf(Lmr10(), "outline_cmds.be"));
    ASSERT_NE(doc, nullptr);
    QGuiApplication::clipboard()->clear();
    ViewCharEditor::LastOutlineValues() = {};
  }
  void TearDown() override {
    // Whatever a test left changed is dropped without a question.
    for (int i = 0; doc && i < drv->EditorCount(doc); ++i)
      if (ViewCharEditor* ed = drv->EditorAt(doc, i)) ed->SetModified(FALSE);
    drv.reset();
  }
  ViewCharEditor* Open(const char* glyph) {
    const int n = Number(glyph);
    EXPECT_GT(n, 0) << glyph;
    ViewCharEditor* ed = n > 0 ? drv->OpenEditor(doc, n) : nullptr;
    EXPECT_NE(ed, nullptr) << glyph;
    return ed;
  }
  // A command whose dialog the script answers.
  void Run(ViewCharEditor* ed, UINT id, orl::gui::test::Script script) {
    ExpectModal(std::move(script));
    drv->Command(ed, id);
  }
  std::string Scratch(const char* name) { return ScratchDir() + "/" + name; }

  std::unique_ptr<EditorDriver> drv;
  CGlimretDoc* doc = nullptr;
};

// ---------------------------------------------------------------- transforms

// Italic, Rotate, the mirrors and Scale of whole glyphs, each undone
// before the next, against the affine transform each stands for (Italic's
// matrix is fontTools' skew), judged point by point (the mirrors, which
// reverse the contours, by bounds and area), by bounds and by area.
TEST_F(OutlineCommands, TransformsOfWholeGlyphsEqualTheirAffineMaps) {
  const std::vector<double> skew = FontToolsMatrix("Transform().skew(math.radians(12))");
  ASSERT_EQ(skew.size(), 6u);
  const std::string file = Scratch("transforms.txt");
  std::ofstream out(file);
  out.precision(9);
  int cases = 0;
  for (const char* glyph : {"o", "g", "R", "ampersand"}) {
    ViewCharEditor* ed = Open(glyph);
    ASSERT_NE(ed, nullptr);
    const PointArrays before = Points(ed);
    ASSERT_FALSE(before.kinds.empty());
    ZKCharData& ch = ed->m_workChar;
    // The box of the points (Rotate's centre) and the header's extrema
    // (Scale's centre of the whole character, truncated).
    float x0 = 1e9f, x1 = -1e9f, y0 = 1e9f, y1 = -1e9f;
    for (std::size_t i = 0; i < before.x.size(); ++i) {
      x0 = std::min(x0, before.x[i]), x1 = std::max(x1, before.x[i]);
      y0 = std::min(y0, before.y[i]), y1 = std::max(y1, before.y[i]);
    }
    const double hcx = std::trunc((ch.SignedWord(ZKCharData::kXMin) + ch.SignedWord(ZKCharData::kXMax)) / 2.0);
    const double hcy = std::trunc((ch.SignedWord(ZKCharData::kYMin) + ch.SignedWord(ZKCharData::kYMax)) / 2.0);
    const double rad = 30 * M_PI / 180, c = std::cos(rad), s = std::sin(rad);
    const double rcx = (x0 + x1) / 2.0, rcy = (y0 + y1) / 2.0;
    auto scale_about = [](double sx, double sy, double cx, double cy) {
      return std::vector<double>{sx, 0, 0, sy, cx - sx * cx, cy - sy * cy};
    };
    struct Case {
      const char* name;
      UINT id;
      orl::gui::test::Script script;
      std::vector<double> m;  // xx xy yx yy dx dy as fontTools orders them
      bool mirrored;
    };
    const Case transforms[] = {
        {"italic12", kItalic, [](DialogDriver& d) { d.SetText(1031, "12"), d.Click(IDOK); }, skew, false},
        {"rotate30", kRotate, [](DialogDriver& d) { d.SetText(1033, "30"), d.Click(IDOK); },
         {c, s, -s, c, rcx - c * rcx + s * rcy, rcy - s * rcx - c * rcy}, false},
        {"scale_centre", kScale,
         [](DialogDriver& d) { d.SetText(1040, "150"), d.SetText(1041, "80"), d.Click(1055), d.Click(IDOK); },
         scale_about(1.5, 0.8, hcx, hcy), false},
        {"scale_origin", kScale,
         [](DialogDriver& d) { d.SetText(1040, "70"), d.SetText(1041, "70"), d.Click(1056), d.Click(IDOK); },
         scale_about(0.7, 0.7, 0, 0), false},
        {"mirror_x", kMirrorX, {}, {-1, 0, 0, 1, static_cast<double>(ch.m_leftLine) + ch.m_rightLine, 0}, true},
        {"mirror_y", kMirrorY, {}, {1, 0, 0, -1, 0, static_cast<double>(y0) + y1}, true},
        {"scale_em", kScale,
         [](DialogDriver& d) { d.SetText(1040, "200"), d.SetText(1041, "50"), d.Click(1057), d.Click(IDOK); },
         scale_about(2.0, 0.5, 500, 500), false},
    };
    for (const Case& k : transforms) {
      const int steps = ed->UndoHistory().Count();
      if (k.script) Run(ed, k.id, k.script);
      else drv->Command(ed, k.id);
      EXPECT_EQ(ed->UndoHistory().Count(), steps + 1) << glyph << " " << k.name;
      const PointArrays after = Points(ed);
      out << "T " << glyph << "/" << k.name;
      for (double v : k.m) out << " " << v;
      out << " " << (k.mirrored ? 1 : 0) << "\n";
      Put(out, "S", before);
      Put(out, "R", after);
      ++cases;
      drv->Command(ed, kUndo);
      EXPECT_TRUE(SamePoints(Points(ed), before)) << glyph << " " << k.name << " undone in one step";
    }
  }
  out.close();
  int checked = 0;
  EXPECT_EQ(Judge(file, checked), "");
  EXPECT_EQ(checked, cases);
}

// Scale Sidebearings moves both side-bearing lines with the outline; the
// dialog's factors and origin are offered again next time.
TEST_F(OutlineCommands, ScaleSidebearingsAndTheValuesOfferedNextTime) {
  ViewCharEditor* ed = Open("H");
  ASSERT_NE(ed, nullptr);
  ZKCharData& ch = ed->m_workChar;
  const int left = ch.m_leftLine, right = ch.m_rightLine;
  const PointArrays before = Points(ed);
  Run(ed, kScale, [](DialogDriver& d) {
    EXPECT_EQ(d.Text(1040), "100");
    EXPECT_TRUE(d.Checked(1056));  // the coordinate origin first
    d.SetText(1040, "120"), d.SetText(1041, "90"), d.Click(1057), d.Click(1054), d.Click(IDOK);
  });
  EXPECT_EQ(ch.m_leftLine, static_cast<int>(std::trunc(500 + (left - 500) * 1.2f)));
  EXPECT_EQ(ch.m_rightLine, static_cast<int>(std::trunc(500 + (right - 500) * 1.2f)));
  const PointArrays after = Points(ed);
  ASSERT_EQ(after.x.size(), before.x.size());
  EXPECT_NEAR(after.x[0], 500 + (before.x[0] - 500) * 1.2, 0.01);
  EXPECT_NEAR(after.y[0], 500 + (before.y[0] - 500) * 0.9, 0.01);
  // Without the switch the lines stay.
  const int left2 = ch.m_leftLine;
  Run(ed, kScale, [](DialogDriver& d) {
    EXPECT_EQ(d.Text(1040), "120");
    EXPECT_EQ(d.Text(1041), "90");
    EXPECT_TRUE(d.Checked(1057));
    EXPECT_FALSE(d.Checked(1054));
    d.SetText(1040, "50"), d.Click(IDOK);
  });
  EXPECT_EQ(ch.m_leftLine, left2);
}

// A selection is transformed alone: Italic slants the contours holding a
// selected point, Shift moves selected points by whole units, Rotate and
// Scale turn and scale the selected contours about their own box.
TEST_F(OutlineCommands, SelectionsAreTransformedAlone) {
  ViewCharEditor* ed = Open("o");
  ASSERT_NE(ed, nullptr);
  ZKCharData& ch = ed->m_workChar;
  ASSERT_EQ(ch.m_nContours, 2);
  Molvar_SelectContour(&ch, 1);
  const PointArrays before = Points(ed);
  ASSERT_EQ(before.sel.size(), before.kinds.size());
  auto in_second = [&](std::size_t i) { return before.sel[i] != 0; };
  const double t = std::tan(12 * M_PI / 180);
  Run(ed, kItalic, [](DialogDriver& d) { d.SetText(1031, "12"), d.Click(IDOK); });
  PointArrays a = Points(ed);
  for (std::size_t i = 0; i < a.x.size(); ++i) {
    const bool moved = in_second(i);
    EXPECT_NEAR(a.x[i], before.x[i] + (moved ? before.y[i] * t : 0), 0.01) << i;
    EXPECT_FLOAT_EQ(a.y[i], before.y[i]) << i;
  }
  drv->Command(ed, kUndo);
  Molvar_DeSelectAllPoints(&ch);
  Molvar_SelectContour(&ch, 1);
  Run(ed, kShift, [](DialogDriver& d) { d.SetText(1043, "10.7"), d.SetText(1219, "-3.9"), d.Click(IDOK); });
  a = Points(ed);
  for (std::size_t i = 0; i < a.x.size(); ++i) {
    const bool moved = in_second(i);
    EXPECT_FLOAT_EQ(a.x[i], before.x[i] + (moved ? 10 : 0)) << i;
    EXPECT_FLOAT_EQ(a.y[i], before.y[i] + (moved ? -3 : 0)) << i;
  }
  // Rotate and Scale of a selected contour turn and scale it about the
  // middle of its own box.
  float bx0 = 1e9f, bx1 = -1e9f, by0 = 1e9f, by1 = -1e9f;
  for (std::size_t i = 0; i < before.x.size(); ++i)
    if (in_second(i)) {
      bx0 = std::min(bx0, before.x[i]), bx1 = std::max(bx1, before.x[i]);
      by0 = std::min(by0, before.y[i]), by1 = std::max(by1, before.y[i]);
    }
  const double mx = (bx0 + bx1) / 2.0, my = (by0 + by1) / 2.0;
  const struct {
    const char* name;
    UINT id;
    orl::gui::test::Script script;
    std::function<void(double, double, double&, double&)> map;
  } selected[] = {
      {"rotate 90", kRotate, [](DialogDriver& d) { d.SetText(1033, "90"), d.Click(IDOK); },
       [&](double x, double y, double& u, double& v) { u = mx - (y - my), v = my + (x - mx); }},
      {"scale 50 %", kScale,
       [](DialogDriver& d) { d.SetText(1040, "50"), d.SetText(1041, "50"), d.Click(1055), d.Click(IDOK); },
       [&](double x, double y, double& u, double& v) {
         const double cx = std::trunc(mx), cy = std::trunc(my);
         u = cx + (x - cx) * 0.5, v = cy + (y - cy) * 0.5;
       }},
  };
  for (const auto& k : selected) {
    drv->Command(ed, kUndo);
    Molvar_DeSelectAllPoints(&ch);
    Molvar_SelectContour(&ch, 1);
    Run(ed, k.id, k.script);
    a = Points(ed);
    for (std::size_t i = 0; i < a.x.size(); ++i) {
      double u = before.x[i], v = before.y[i];
      if (in_second(i)) k.map(before.x[i], before.y[i], u, v);
      EXPECT_NEAR(a.x[i], u, 0.01) << k.name << " " << i;
      EXPECT_NEAR(a.y[i], v, 0.01) << k.name << " " << i;
    }
  }
  // The whole character moves by the exact values.
  drv->Command(ed, kUndo);
  Molvar_DeSelectAllPoints(&ch);
  Run(ed, kShift, [](DialogDriver& d) {
    EXPECT_EQ(d.Text(1043), "10");  // kept truncated
    EXPECT_EQ(d.Text(1219), "-3");
    d.SetText(1043, "10.5"), d.SetText(1219, "-3.25"), d.Click(IDOK);
  });
  a = Points(ed);
  for (std::size_t i = 0; i < a.x.size(); ++i) {
    EXPECT_FLOAT_EQ(a.x[i], before.x[i] + 10.5f) << i;
    EXPECT_FLOAT_EQ(a.y[i], before.y[i] - 3.25f) << i;
  }
}

// Which commands take an undo step: the ones that change nothing take
// none (Shift 0, 0; Rotate 0; Scale 100 %; Cancel), Italic 0 takes one,
// and so do the mirrors; every step leaves the editor modified.
TEST_F(OutlineCommands, UndoStepsOfTheCommands) {
  ViewCharEditor* ed = Open("e");
  ASSERT_NE(ed, nullptr);
  struct Case {
    const char* name;
    UINT id;
    orl::gui::test::Script script;  // empty: no dialog
    int steps;
    bool changes;
  };
  const Case cases[] = {
      {"shift 0 0", kShift, [](DialogDriver& d) { d.SetText(1043, "0"), d.SetText(1219, "0"), d.Click(IDOK); }, 0,
       false},
      {"rotate 0", kRotate, [](DialogDriver& d) { d.SetText(1033, "0"), d.Click(IDOK); }, 0, false},
      {"scale 100", kScale,
       [](DialogDriver& d) { d.SetText(1040, "100"), d.SetText(1041, "100"), d.Click(1057), d.Click(IDOK); }, 0,
       false},
      {"italic cancelled", kItalic, [](DialogDriver& d) { d.SetText(1031, "20"), d.Click(IDCANCEL); }, 0, false},
      {"italic 0", kItalic, [](DialogDriver& d) { d.SetText(1031, "0"), d.Click(IDOK); }, 1, false},
      {"rotate 1", kRotate, [](DialogDriver& d) { d.SetText(1033, "1"), d.Click(IDOK); }, 1, true},
      {"mirror x", kMirrorX, {}, 1, true},
      {"mirror y", kMirrorY, {}, 1, true},
  };
  for (const Case& k : cases) {
    const PointArrays before = Points(ed);
    const int steps = ed->UndoHistory().Count();
    ed->SetModified(FALSE);
    if (k.script) Run(ed, k.id, k.script);
    else drv->Command(ed, k.id);
    EXPECT_EQ(ed->UndoHistory().Count(), steps + k.steps) << k.name;
    EXPECT_EQ(ed->IsModified() != FALSE, k.steps > 0) << k.name;
    EXPECT_EQ(!SamePoints(Points(ed), before), k.changes) << k.name;
  }
}

// ---------------------------------------------------------------- hidden lines and merging

// Two letters laid over each other by a paste (the pasted "e" is the first
// operand, being selected), through the four buttons of the dialog, against
// the GEOS union, intersection and differences.
TEST_F(OutlineCommands, HiddenLineOfTwoLettersEqualsGeos) {
  ViewCharEditor* e = Open("e");
  ASSERT_NE(e, nullptr);
  Molvar_SelectAllPoints(&e->m_workChar);
  drv->Command(e, kCopy);
  ViewCharEditor* o = Open("o");
  ASSERT_NE(o, nullptr);
  const PointArrays second = Points(o);
  drv->Command(o, kPaste);
  const PointArrays both = Points(o);
  const PointArrays first = Tail(both, second.kinds.size());
  ASSERT_FALSE(first.kinds.empty());
  const std::string file = Scratch("hidden.txt");
  std::ofstream out(file);
  out.precision(9);
  const int modes[] = {3, 0, 1, 2};
  for (int button = 0; button < 4; ++button) {
    const int steps = o->UndoHistory().Count();
    Run(o, kHiddenLine, [button](DialogDriver& d) { d.Click(1175 + button), d.Click(IDOK); });
    EXPECT_EQ(o->UndoHistory().Count(), steps + 1);
    const PointArrays got = Points(o);
    EXPECT_EQ(SelectedCount(got), 0u) << "nothing stays selected";
    out << "H lmr10/e+o " << modes[button] << " 1000\n";
    Put(out, "A", first);
    Put(out, "B", second);
    Put(out, "R", got);
    drv->Command(o, kUndo);
    ASSERT_TRUE(SamePoints(Points(o), both));
  }
  out.close();
  int checked = 0;
  EXPECT_EQ(Judge(file, checked), "");
  EXPECT_EQ(checked, 4);
}

// Merge Character places the picked character as its mode says: the
// appended points are the source moved by the mode's offset from the side
// bearing lines, the boxes' middles or the numeric position. The snapshot
// comes first, so a cancelled merge still leaves one.
TEST_F(OutlineCommands, MergeModesPlaceTheSource) {
  ViewCharEditor* ed = Open("o");
  ASSERT_NE(ed, nullptr);
  const int srcNumber = Number("period");
  ASSERT_GT(srcNumber, 0);
  ZKCharData src;
  std::memcpy(doc->m_fileParam.m_szMode, "read ", 5);
  ASSERT_EQ(Zeprin_GetCharKXY(&doc->m_fileParam, srcNumber, &src), 0);
  PointArrays sp;
  ASSERT_TRUE(contourcheck::load_points(src, sp));
  ZKCharData& ch = ed->m_workChar;
  const PointArrays before = Points(ed);
  const double tl = ch.m_leftLine, tr = ch.m_rightLine, sl = src.m_leftLine, sr = src.m_rightLine;
  auto mid = [](const PointArrays& a) {
    float x0 = 1e9f, x1 = -1e9f;
    for (float x : a.x) x0 = std::min(x0, x), x1 = std::max(x1, x);
    return (static_cast<double>(x0) + x1) / 2;
  };
  const int position = doc->FindCharPosition(srcNumber);
  const double yoff = 15, nx = 123, ny = 40;
  const double want_dx[] = {tl - sl, tr - sr, tr - sl, tl - sr, mid(before) - mid(sp), (tl + tr) / 2 - (sl + sr) / 2,
                            nx - sl};
  // The alignment buttons in their order (their ids are not consecutive).
  const int buttons[] = {1041, 1042, 1013, 1044, 1045, 1125, 1043};
  for (int alignment = 0; alignment < 7; ++alignment) {
    const int steps = ed->UndoHistory().Count();
    Run(ed, kMerge, [&](DialogDriver& d) {
      orl::gui::test::Pump(20);
      d.Select(1039, position);
      d.Click(buttons[alignment]);
      d.SetText(1046, "123"), d.SetText(1047, "40"), d.SetText(1048, "15");
      if (!d.Checked(1049)) d.Click(1049);  // keep the width
      d.Click(IDOK);
    });
    EXPECT_EQ(ed->UndoHistory().Count(), steps + 1) << alignment;
    const PointArrays got = Points(ed);
    ASSERT_EQ(got.kinds.size(), before.kinds.size() + sp.kinds.size()) << alignment;
    const PointArrays added = Tail(got, before.kinds.size());
    const double dy = alignment == 6 ? ny + yoff : yoff;
    for (std::size_t i = 0; i < sp.kinds.size(); ++i) {
      EXPECT_NEAR(added.x[i], sp.x[i] + want_dx[alignment], 0.01) << alignment << " " << i;
      EXPECT_NEAR(added.y[i], sp.y[i] + dy, 0.01) << alignment << " " << i;
    }
    EXPECT_EQ(ch.m_leftLine, static_cast<int>(tl));
    EXPECT_EQ(ch.m_rightLine, static_cast<int>(tr));
    drv->Command(ed, kUndo);
    ASSERT_TRUE(SamePoints(Points(ed), before));
  }
  int steps = ed->UndoHistory().Count();
  Run(ed, kMerge, [](DialogDriver& d) { d.Click(IDCANCEL); });
  EXPECT_EQ(ed->UndoHistory().Count(), steps + 1);
  EXPECT_TRUE(SamePoints(Points(ed), before));

  // Placed far outside the page, the merged character brings the page
  // with it: every point lies inside the page afterwards.
  Run(ed, kMerge, [&](DialogDriver& d) {
    orl::gui::test::Pump(20);
    d.Select(1039, position);
    d.Click(1043);
    d.SetText(1046, "6000"), d.SetText(1047, "0"), d.SetText(1048, "0");
    d.Click(IDOK);
  });
  const PointArrays far = Points(ed);
  ASSERT_GT(far.kinds.size(), before.kinds.size());
  for (std::size_t i = 0; i < far.x.size(); ++i) {
    EXPECT_GE(far.x[i], -ed->m_originX) << i;
    EXPECT_LE(far.x[i], ed->m_pageExtent - ed->m_originX) << i;
    EXPECT_GE(far.y[i], -ed->m_originY) << i;
    EXPECT_LE(far.y[i], ed->m_pageExtent - ed->m_originY) << i;
  }

  // A character without points takes nothing (the snapshot is taken).
  ZKCharData empty;
  ed->m_workChar = empty;
  steps = ed->UndoHistory().Count();
  Run(ed, kMerge, [&](DialogDriver& d) {
    orl::gui::test::Pump(20);
    d.Select(1039, position);
    d.Click(IDOK);
  });
  EXPECT_EQ(ed->UndoHistory().Count(), steps + 1);
  EXPECT_EQ(ed->m_workChar.PointCount(), 0u);
}

// ---------------------------------------------------------------- contouring, improving, the header

// A contouring that succeeds replaces the outline in one step; one that
// fails (no distance given) says so, and the character is as it was, with
// the one step it took; the document keeps the values entered.
TEST_F(OutlineCommands, ContouringSucceedsOrRestoresInOneStep) {
  ViewCharEditor* ed = Open("o");
  ASSERT_NE(ed, nullptr);
  const PointArrays before = Points(ed);
  orl::MessageBoxRecorder boxes;
  Run(ed, kContouring, [](DialogDriver& d) {
    EXPECT_EQ(d.Text(1181), "2");
    EXPECT_TRUE(d.Checked(1133));
    d.SetText(1181, "3"), d.SetText(1191, "3"), d.Click(IDOK);
  });
  EXPECT_TRUE(boxes.boxes().empty());
  EXPECT_EQ(ed->UndoHistory().Count(), 1);
  EXPECT_FALSE(SamePoints(Points(ed), before));
  EXPECT_FLOAT_EQ(doc->ContouringParam(0), 3.0f);
  EXPECT_FLOAT_EQ(doc->ContouringParam(17), 1.0f);

  const PointArrays grown = Points(ed);
  Run(ed, kContouring, [](DialogDriver& d) {
    EXPECT_EQ(d.Text(1181), "3");
    d.SetText(1181, "0"), d.SetText(1191, "0"), d.Click(IDOK);
  });
  ASSERT_EQ(boxes.boxes().size(), 1u);
  EXPECT_EQ(boxes.boxes()[0].text, "Contouring failed!");
  EXPECT_EQ(ed->UndoHistory().Count(), 2);
  EXPECT_TRUE(SamePoints(Points(ed), grown));
  drv->Command(ed, kUndo);
  EXPECT_TRUE(SamePoints(Points(ed), grown)) << "the failed step undoes to the same state";
  drv->Command(ed, kUndo);
  EXPECT_TRUE(SamePoints(Points(ed), before));
}

// Improve Points: "Display only" shows marks of a copy and leaves the
// character's bytes and history alone; pressing the command again only
// takes the marks away; OK corrects in one step and shows no marks.
TEST_F(OutlineCommands, ImproveDisplayOnlyAndCorrect) {
  ViewCharEditor* ed = Open("R");
  ASSERT_NE(ed, nullptr);
  ZKCharData& ch = ed->m_workChar;
  // A corner given twice is what the double-point check finds.
  const PointArrays clean = Points(ed);
  PointArrays a = clean;
  std::size_t at = 0;
  for (std::size_t i = 1; i < a.kinds.size(); ++i)
    if (a.kinds[i] == 13 && a.kinds[i - 1] == 13) {
      at = i;
      break;
    }
  ASSERT_GT(at, 0u);
  a.kinds.insert(a.kinds.begin() + static_cast<long>(at), 13);
  a.x.insert(a.x.begin() + static_cast<long>(at), a.x[at]);
  a.y.insert(a.y.begin() + static_cast<long>(at), a.y[at]);
  a.sel.clear();
  ASSERT_TRUE(contourcheck::store_points(ch, contourcheck::Format::BE, a));
  const PointArrays before = Points(ed);
  const std::vector<std::uint16_t> header(ch.m_header, ch.m_header + ZKCharData::kHeaderWords);
  const int steps = ed->UndoHistory().Count();
  ed->SetModified(FALSE);
  auto tick_double = [](DialogDriver& d) {
    if (!d.Checked(1015)) d.Click(1015);
  };
  // The tolerances come from the document's words (curves 1, peaks 4,
  // loops 5) and go back to them (double point 2).
  Run(ed, kImprove, [&](DialogDriver& d) {
    EXPECT_EQ(d.Text(1005), "15");
    EXPECT_EQ(d.Text(1009), "5");
    EXPECT_EQ(d.Text(1010), "3");
    d.SetText(1006, "2");
    tick_double(d);
    d.Click(kImproveDisplayOnly);
  });
  EXPECT_FLOAT_EQ(doc->ImproveParam(2), 2.0f);
  ASSERT_TRUE(ed->ImproveMarksShown());
  EXPECT_GT(ed->m_improveMarks->m_nCount, 0);
  EXPECT_TRUE(SamePoints(Points(ed), before));
  EXPECT_EQ(std::vector<std::uint16_t>(ch.m_header, ch.m_header + ZKCharData::kHeaderWords), header);
  EXPECT_EQ(ed->UndoHistory().Count(), steps);
  EXPECT_FALSE(ed->IsModified());
  EXPECT_EQ(doc->m_improveParams[11], 1) << "the switch is kept in the document";

  // Pressed again, only the marks go (no dialog: the script below would
  // otherwise be taken here).
  drv->Command(ed, kImprove);
  EXPECT_FALSE(ed->ImproveMarksShown());
  bool opened = false;
  Run(ed, kImprove, [&](DialogDriver& d) {
    opened = true;
    EXPECT_TRUE(d.Checked(1015));
    d.Click(IDOK);
  });
  EXPECT_TRUE(opened);
  EXPECT_FALSE(ed->ImproveMarksShown());
  EXPECT_EQ(ed->UndoHistory().Count(), steps + 1);
  EXPECT_TRUE(ed->IsModified());
  EXPECT_EQ(Points(ed).kinds.size(), clean.kinds.size()) << "the double point is removed";
}

// Change Character Header moves the side-bearing lines to the new side
// bearings and sets the total width, in one step.
TEST_F(OutlineCommands, ChangeCharacterHeaderMovesTheLines) {
  ViewCharEditor* ed = Open("H");
  ASSERT_NE(ed, nullptr);
  ZKCharData& ch = ed->m_workChar;
  const int xmin = ch.SignedWord(ZKCharData::kXMin), xmax = ch.SignedWord(ZKCharData::kXMax);
  const int lsb = xmin - ch.m_leftLine, rsb = ch.m_rightLine - xmax;
  const int width = ch.SignedWord(ZKCharData::kBlackWidth);
  const PointArrays before = Points(ed);
  Run(ed, kCharHeader, [&](DialogDriver& d) {
    EXPECT_EQ(d.Text(1126), std::to_string(lsb));
    EXPECT_EQ(d.Text(1128), std::to_string(rsb));
    EXPECT_EQ(d.Text(1129), std::to_string(xmin));
    d.SetText(1126, "40");
    d.Focus(1128);
    d.SetText(1128, "60");
    d.Focus(1126);
    d.Click(IDOK);
  });
  EXPECT_EQ(ed->UndoHistory().Count(), 1);
  EXPECT_EQ(ch.m_leftLine, xmin - 40);
  EXPECT_EQ(ch.m_rightLine, xmax + 60);
  EXPECT_EQ(ch.SignedWord(ZKCharData::kAdvanceWidth), 40 + width + 60);
  EXPECT_TRUE(SamePoints(Points(ed), before));
  Run(ed, kCharHeader, [](DialogDriver& d) { d.Click(IDCANCEL); });
  EXPECT_EQ(ed->UndoHistory().Count(), 1);
}

// ---------------------------------------------------------------- the clipboard in the editor

// Three pastes after a Copy stand 2, 4 and 6 % of the body up and to the
// right of the copied contour, each selected alone; Copy starts again at 2 %; Shift and the
// paste without offset (32786) keep the coordinates and the counter.
TEST_F(OutlineCommands, PasteOffsetsAndInPlace) {
  ViewCharEditor* other = Open("H");
  ViewCharEditor* src = Open("o");
  ViewCharEditor* dst = src;
  ASSERT_TRUE(src && other);
  ASSERT_EQ(src->BodySize(), 1000);
  Molvar_SelectContour(&src->m_workChar, 0);
  drv->Command(src, kCopy);
  // The copied contour: the selected points of the source.
  const PointArrays all = Points(src);
  PointArrays o;
  for (std::size_t i = 0; i < all.kinds.size(); ++i)
    if (all.sel[i] != 0) o.kinds.push_back(all.kinds[i]), o.x.push_back(all.x[i]), o.y.push_back(all.y[i]);
  const std::size_t k = o.kinds.size();
  ASSERT_GT(k, 0u);
  // The same side bearings in both, so that only the offset moves them.
  const int lsb = src->m_workChar.SignedWord(ZKCharData::kLeftSideBearing);
  auto pasted_at = [&](float offset, const char* what) {
    const PointArrays got = Points(dst);
    ASSERT_GE(got.kinds.size(), k) << what;
    const PointArrays tail = Tail(got, got.kinds.size() - k);
    for (std::size_t i = 0; i < k; ++i) {
      EXPECT_FLOAT_EQ(tail.x[i], o.x[i] + offset) << what << " " << i;
      EXPECT_FLOAT_EQ(tail.y[i], o.y[i] + offset) << what << " " << i;
    }
    EXPECT_EQ(SelectedCount(got), k) << what << ": only the pasted contour is selected";
  };
  struct Step {
    const char* what;
    std::function<void()> act;
    float offset;
    int count;
  };
  const Step steps[] = {
      {"first", [&] { drv->Command(dst, kPaste); }, 20, 1},
      {"second", [&] { drv->Command(dst, kPaste); }, 40, 2},
      {"third", [&] { drv->Command(dst, kPaste); }, 60, 3},
      {"with Shift",
       [&] {
         drv->HoldKey(dst, VK_SHIFT);
         drv->Command(dst, kPaste);
         drv->ReleaseKey(dst, VK_SHIFT);
       },
       0, 3},
      {"without offset", [&] { drv->Command(dst, kPasteInPlace); }, 0, 3},
      {"after a new Copy", [&] { drv->Command(src, kCopy), drv->Command(dst, kPaste); }, 20, 1},
  };
  int undo = dst->UndoHistory().Count();
  for (const Step& s : steps) {
    // Each paste moves the target's extremes, and with them its side
    // bearing: it is set back to the source's before each.
    dst->m_workChar.m_header[ZKCharData::kLeftSideBearing] = static_cast<std::uint16_t>(lsb);
    s.act();
    pasted_at(s.offset, s.what);
    EXPECT_EQ(dst->m_pasteCount, s.count) << s.what;
    EXPECT_EQ(dst->UndoHistory().Count(), ++undo) << s.what;
  }
  drv->Command(other, kPaste);
  EXPECT_EQ(other->m_pasteCount, 1) << "each editor has its own counter";
  EXPECT_EQ(src->m_pasteCount, 1);
}

// Contours copied from a character with left side bearing 50 and pasted
// in place into one with 80 arrive 30 units further left.
TEST_F(OutlineCommands, PasteKeepsTheDistanceFromTheSideBearingLine) {
  ViewCharEditor* src = Open("o");
  ViewCharEditor* dst = Open("l");
  ASSERT_TRUE(src && dst);
  Molvar_SelectAllPoints(&src->m_workChar);
  src->m_workChar.m_header[ZKCharData::kLeftSideBearing] = 50;
  dst->m_workChar.m_header[ZKCharData::kLeftSideBearing] = 80;
  drv->Command(src, kCopy);
  const PointArrays o = Points(src);
  const std::size_t n = Points(dst).kinds.size();
  drv->Command(dst, kPasteInPlace);
  const PointArrays tail = Tail(Points(dst), n);
  ASSERT_EQ(tail.kinds, o.kinds);
  for (std::size_t i = 0; i < o.kinds.size(); ++i) {
    EXPECT_FLOAT_EQ(tail.x[i], o.x[i] - 30) << i;
    EXPECT_FLOAT_EQ(tail.y[i], o.y[i]) << i;
  }
}

// Cut puts the contours on the clipboard and takes them away in one step
// (keeping the paste counter); the update rules follow the selection and
// the clipboard; the unbound functions' items stay grey.
TEST_F(OutlineCommands, CutAndTheUpdateRules) {
  ViewCharEditor* ed = Open("o");
  ASSERT_NE(ed, nullptr);
  EXPECT_FALSE(Update(ed, kCopy).enabled);
  EXPECT_FALSE(Update(ed, kCut).enabled);
  EXPECT_FALSE(Update(ed, kPaste).enabled);
  const Probe overlap = Update(ed, kSelfOverlap);
  EXPECT_FALSE(overlap.enabled);
  EXPECT_EQ(overlap.check, 0);
  EXPECT_FALSE(Update(ed, kChannelizing).enabled);
  EXPECT_TRUE(Update(ed, kMirrorX).enabled);

  Molvar_SelectContour(&ed->m_workChar, 1);
  EXPECT_TRUE(Update(ed, kCopy).enabled);
  EXPECT_TRUE(Update(ed, kCut).enabled);
  ed->m_pasteCount = 2;
  drv->Command(ed, kCut);
  EXPECT_EQ(ed->m_workChar.m_nContours, 1);
  EXPECT_EQ(ed->UndoHistory().Count(), 1);
  EXPECT_EQ(ed->m_pasteCount, 2);
  EXPECT_TRUE(Update(ed, kPaste).enabled);
  EXPECT_FALSE(Update(ed, kCopy).enabled);
  drv->Command(ed, kUndo);
  EXPECT_EQ(ed->m_workChar.m_nContours, 2);
}

// A block that fails the checks (a count beyond the bytes, too many
// points, a kind outside 12..15, a coordinate that is not a number) is
// refused with string 114: no change, no undo step, the counter kept.
TEST_F(OutlineCommands, BadBlocksAreRefusedWith114) {
  ViewCharEditor* ed = Open("o");
  ASSERT_NE(ed, nullptr);
  auto stream = [](std::int32_t n, std::int32_t k, float x, std::int16_t kind, int points) {
    QByteArray b;
    auto put = [&](const void* p, int size) { b.append(static_cast<const char*>(p), size); };
    put(&n, 4);
    put(&k, 4);
    const float y = 10;
    for (int i = 0; i < points; ++i) put(&x, 4), put(&y, 4), put(&kind, 2);
    return b;
  };
  const struct {
    const char* what;
    QByteArray block;
  } cases[] = {
      {"contour count beyond the bytes", stream(2, 1, 5, 12, 1)},
      {"point count beyond the bytes", stream(1, 1000, 5, 12, 3)},
      {"negative point count", stream(1, -4, 5, 12, 0)},
      {"more than 30000 points", stream(1, 30001, 5, 13, 30001)},
      {"kind outside 12..15", stream(1, 2, 5, 11, 2)},
      {"coordinate not a number", stream(1, 2, std::nanf(""), 13, 2)},
      {"truncated", stream(1, 2, 5, 13, 2).left(13)},
  };
  const PointArrays before = Points(ed);
  ed->m_pasteCount = 1;
  for (const auto& c : cases) {
    PutClipboard(c.block);
    orl::MessageBoxRecorder boxes;
    drv->Command(ed, kPaste);
    ASSERT_EQ(boxes.boxes().size(), 1u) << c.what;
    EXPECT_EQ(boxes.boxes()[0].text, "Failed to get Clipboard data!") << c.what;
    EXPECT_TRUE(SamePoints(Points(ed), before)) << c.what;
    EXPECT_EQ(ed->UndoHistory().Count(), 0) << c.what;
    EXPECT_EQ(ed->m_pasteCount, 1) << c.what;
  }
  // A sound block of the same making is taken.
  PutClipboard(stream(1, 2, 5, 13, 2));
  orl::MessageBoxRecorder boxes;
  drv->Command(ed, kPaste);
  EXPECT_TRUE(boxes.boxes().empty());
  EXPECT_EQ(ed->m_workChar.m_nContours, 3);
}

}  // namespace
}  // namespace chared::test
