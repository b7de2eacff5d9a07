// The editor's window: opening and activating, the title, settings copies,
// saving (also refused), closing with its question, undo through the
// commands, the zoom limits and the click/drawing inverse on the screen.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <cstring>

#include "editor/app/char_cell_wnd.h"
#include "editor/app/glimret_app.h"
#include "editor/app/window_protocol.h"
#include "editor/chareditor/editor_ids.h"
#include "editor/chareditor/tests/editor_driver.h"
#include "import/truetype/ttf2bezk.h"
#include "outside/molvar/molvar_edit.h"
#include "outside/zeprin/zeprin.h"
#include "platform/core/msgbox.h"
#include "platform/core/safe_write.h"
#include "platform/gui/harness.h"
#include "memory/haspin/haspin.h"
#include "platform/core/winmem.h"

namespace {

using chared::test::EditorDriver;
using chared::test::CharacterBytes;
using chared::test::FileBytes;
using chared::test::OutlineBytes;
using chared::test::ReadFresh;


class EditorView : public ::testing::Test {
 protected:
  void SetUp() override {
    drv = std::make_unique<EditorDriver>();
    font = drv->CopyOf(chared::test::Lmr10(), "lmr10_" + std::to_string(++n) + ".be");
    doc = drv->OpenFont(font);
    ASSERT_NE(doc, nullptr);
  }
  void TearDown() override { drv.reset(); }
  std::unique_ptr<EditorDriver> drv;
  std::string font;
  CGlimretDoc* doc = nullptr;
  static inline int n = 0;
};

TEST_F(EditorView, OpensOnceAndShowsItsTitle) {
  ViewCharEditor* a = drv->OpenEditor(doc, 'A');
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->CharNumber(), 65);
  ViewCharFrame* frame = a->GetCharFrame();
  ASSERT_NE(frame, nullptr);
  std::string title;
  frame->GetWindowText(title);
  EXPECT_EQ(title, std::string(doc->GetTitle().GetString()) + "--65 (0x41)");
  // A text given to the frame is replaced by the view's.
  frame->SetWindowText("something else");
  frame->GetWindowText(title);
  EXPECT_EQ(title, std::string(doc->GetTitle().GetString()) + "--65 (0x41)");
  // A change marks the title; a save takes the mark away.
  ASSERT_TRUE(a->PushUndo());
  ASSERT_NE(Molvar_ShiftChar(&a->m_workChar, 5.0f, 0.0f), 0);
  a->Invalidate();
  a->UpdateWindow();
  orl::gui::test::Pump();
  frame->GetWindowText(title);
  EXPECT_EQ(title, std::string(doc->GetTitle().GetString()) + "--65 (0x41) *");
  drv->Command(a, chared::kCmdSave);
  a->UpdateWindow();
  orl::gui::test::Pump();
  frame->GetWindowText(title);
  EXPECT_EQ(title, std::string(doc->GetTitle().GetString()) + "--65 (0x41)");
  // The second double click activates the first editor.
  EXPECT_EQ(drv->OpenEditor(doc, 'A'), a);
  EXPECT_EQ(drv->EditorCount(doc), 1);
  ViewCharEditor* b = drv->OpenEditor(doc, 'B');
  ASSERT_NE(b, nullptr);
  EXPECT_NE(b, a);
  EXPECT_EQ(drv->EditorCount(doc), 2);
  EXPECT_EQ(drv->OpenEditor(doc, 'A'), a);
  EXPECT_EQ(drv->EditorCount(doc), 2);
  EXPECT_EQ(drv->Cell(doc, 'A')->m_pEditorFrame, a->GetCharFrame());
  // The frame's layer bar exists, hidden.
  ViewCharFrame* fa = a->GetCharFrame();
  ASSERT_NE(fa->m_layerBar.GetSafeHwnd(), nullptr);
  EXPECT_EQ(fa->GetControlBar(155), &fa->m_layerBar);
  EXPECT_FALSE(fa->m_layerBar.IsWindowVisible());
}





// Save writes the working character, flushes the font and re-reads it; a
// fresh open of the file finds it. The editor counts as unmodified and its
// cell repaints.
TEST_F(EditorView, SaveReachesTheFile) {
  // Character 2's cell is in the font window's first row, so it paints.
  ViewCharEditor* ed = drv->OpenEditor(doc, 2);
  ASSERT_NE(ed, nullptr);
  ASSERT_TRUE(ed->PushUndo());
  // Half its size: the cell (which centres its character) shows the change.
  ASSERT_NE(Molvar_ScaleChar(&ed->m_workChar, 0.5f, 0.5f, 0, 0), 0);
  EXPECT_TRUE(ed->IsModified());
  const QImage cellBefore = orl::gui::test::GrabWindow(*drv->Cell(doc, 2));
  drv->Command(ed, chared::kCmdSave);
  EXPECT_FALSE(ed->IsModified());
  ZKCharData fresh;
  ASSERT_TRUE(ReadFresh(font, 2, fresh));
  ASSERT_EQ(fresh.PointCount(), ed->m_workChar.PointCount());
  {
    HandleClass fx(fresh.m_hX, 1), ex(ed->m_workChar.m_hX, 1);
    EXPECT_EQ(std::memcmp(fx.Lock(), ex.Lock(), 4 * fresh.PointCount()), 0);
  }
  EXPECT_EQ(OutlineBytes(fresh), OutlineBytes(ed->m_workChar));
  // The font window's cell shows the saved character.
  orl::gui::test::Pump(20);
  EXPECT_TRUE(drv->Cell(doc, 2)->IsWindowVisible());
  EXPECT_NE(orl::gui::test::GrabWindow(*drv->Cell(doc, 2)), cellBefore);
}

// A write the disk refuses leaves the font file byte for byte as it was,
// is shown, and the editor stays modified; a later Save that succeeds
// writes the character.
TEST_F(EditorView, RefusedSaveKeepsTheFileAndTheChanges) {
  ViewCharEditor* ed = drv->OpenEditor(doc, 'B');
  ASSERT_NE(ed, nullptr);
  const std::string before = FileBytes(font);
  ASSERT_TRUE(ed->PushUndo());
  ASSERT_NE(Molvar_ShiftChar(&ed->m_workChar, 5.0f, 5.0f), 0);
  const std::string edited = CharacterBytes(ed->m_workChar);
  {
    orl::MessageBoxRecorder boxes({IDOK, IDOK, IDOK});
    orl::safe_write_fail_after(0);
    drv->Command(ed, chared::kCmdSave);
    orl::safe_write_fail_after(-1);
    EXPECT_FALSE(boxes.boxes().empty());
  }
  EXPECT_EQ(FileBytes(font), before);
  EXPECT_TRUE(ed->IsModified());
  EXPECT_EQ(CharacterBytes(ed->m_workChar), edited);
  drv->Command(ed, chared::kCmdSave);
  EXPECT_FALSE(ed->IsModified());
  EXPECT_NE(FileBytes(font), before);
  ZKCharData fresh;
  ASSERT_TRUE(ReadFresh(font, 66, fresh));
  EXPECT_EQ(OutlineBytes(fresh), OutlineBytes(ed->m_workChar));
}

// Closing asks only for a changed character: Cancel keeps the editor and
// its change and stops the font's closing, Don't Save writes nothing,
// Save writes.
TEST_F(EditorView, ClosingAsksForAChangedCharacter) {
  ViewCharEditor* ed = drv->OpenEditor(doc, 'A');
  ASSERT_NE(ed, nullptr);
  ViewCharFrame* frame = ed->GetCharFrame();
  // Unchanged: closes at once.
  frame->SendMessage(WM_CLOSE);
  orl::gui::test::Pump();
  EXPECT_EQ(drv->EditorCount(doc), 0);
  EXPECT_EQ(glimret::Windows().m_pActiveEditorFrame, nullptr);

  const std::string before = FileBytes(font);
  struct Case {
    int button;
    bool stays;
    bool written;
  } cases[] = {{IDCANCEL, true, false}, {7, false, false}, {6, false, true}};
  for (const Case& c : cases) {
    ed = drv->OpenEditor(doc, 'A');
    ASSERT_NE(ed, nullptr);
    frame = ed->GetCharFrame();
    ASSERT_TRUE(ed->PushUndo());
    ASSERT_NE(Molvar_ShiftChar(&ed->m_workChar, 3.0f, 0.0f), 0);
    std::string asked;
    orl::gui::test::ExpectModal([&](orl::gui::test::DialogDriver& d) {
      asked = d.Window().GetSafeHwnd() ? "shown" : "";
      d.Click(c.button);
    });
    doc->m_bCloseAllowed = 1;
    frame->SendMessage(WM_CLOSE);
    orl::gui::test::Pump();
    EXPECT_EQ(asked, "shown") << c.button;
    EXPECT_EQ(drv->EditorCount(doc), c.stays ? 1 : 0) << c.button;
    EXPECT_EQ(doc->m_bCloseAllowed, c.stays ? 0 : 1) << c.button;
    if (c.stays) {
      EXPECT_TRUE(ed->IsModified());
      ed->SetModified(FALSE);
      frame->SendMessage(WM_CLOSE);
      orl::gui::test::Pump();
    }
    EXPECT_EQ(FileBytes(font) != before, c.written) << c.button;
  }
}

// After an editor closes, the most recently opened remaining editor frame
// is the active one; after the last, there is none.
TEST_F(EditorView, ClosingHandsTheActiveEditorOn) {
  ViewCharEditor* a = drv->OpenEditor(doc, 'A');
  ViewCharEditor* b = drv->OpenEditor(doc, 'B');
  ViewCharEditor* c = drv->OpenEditor(doc, 'C');
  ASSERT_TRUE(a && b && c);
  CFrameWnd* fa = a->GetCharFrame();
  CFrameWnd* fb = b->GetCharFrame();
  glimret::WindowRegistry& w = glimret::Windows();
  EXPECT_EQ(w.m_editorFrames.GetCount(), 3);
  c->GetCharFrame()->SendMessage(WM_CLOSE);
  EXPECT_EQ(w.m_pActiveEditorFrame, fb);
  fa->SendMessage(WM_CLOSE);
  EXPECT_EQ(w.m_pActiveEditorFrame, fb);
  EXPECT_EQ(w.m_pActiveEditorView, b);
  fb->SendMessage(WM_CLOSE);
  orl::gui::test::Pump();
  EXPECT_EQ(w.m_pActiveEditorFrame, nullptr);
  EXPECT_EQ(w.m_pActiveEditorView, nullptr);
  EXPECT_EQ(w.m_editorFrames.GetCount(), 0);
  EXPECT_EQ(drv->EditorCount(doc), 0);
  // The cells no longer name an editor frame.
  EXPECT_EQ(drv->Cell(doc, 'A')->m_pEditorFrame, nullptr);
}

// A second editor takes the settings the application holds when it opens
// (a Settings command of another editor writes them there); editors
// already open keep their copies, and an editor's own change stays its own.
TEST_F(EditorView, EditorsCopyTheSettingsWhenTheyOpen) {
  GlimretSettings& app = glimret::Settings();
  const DisplaySettings saved = app.m_currentDisplay;
  app.m_currentDisplay.GridSteps = 40;
  ViewCharEditor* a = drv->OpenEditor(doc, 'A');
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->m_settings.display.GridSteps, 40);
  a->m_settings.display.ShiftStep = 9;
  EXPECT_NE(app.m_currentDisplay.ShiftStep, 9);
  app.m_currentDisplay.GridSteps = 77;
  app.m_currentColours.StartColor = RGB(1, 2, 3);
  ViewCharEditor* b = drv->OpenEditor(doc, 'B');
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->m_settings.display.GridSteps, 77);
  EXPECT_EQ(b->m_settings.colours.StartColor, RGB(1, 2, 3));
  EXPECT_EQ(a->m_settings.display.GridSteps, 40);
  app.m_currentDisplay = saved;
}

// Undo and Redo through the editor's commands, with their enabling.
TEST_F(EditorView, UndoAndRedoCommands) {
  ViewCharEditor* ed = drv->OpenEditor(doc, 'A');
  ASSERT_NE(ed, nullptr);
  const std::string loaded = CharacterBytes(ed->m_workChar);
  EXPECT_FALSE(ed->CanUndo());
  ASSERT_TRUE(ed->PushUndo());
  ASSERT_NE(Molvar_ShiftChar(&ed->m_workChar, 10.0f, 20.0f), 0);
  const std::string edited = CharacterBytes(ed->m_workChar);
  EXPECT_TRUE(ed->CanUndo());
  drv->Command(ed, chared::kCmdUndo);
  EXPECT_EQ(CharacterBytes(ed->m_workChar), loaded);
  EXPECT_FALSE(ed->CanUndo());
  EXPECT_TRUE(ed->CanRedo());
  drv->Command(ed, chared::kCmdRedo);
  EXPECT_EQ(CharacterBytes(ed->m_workChar), edited);
  EXPECT_FALSE(ed->CanRedo());
  // Undo Char Editing answered Yes reads the font's character again.
  orl::MessageBoxRecorder boxes({IDYES});
  drv->Command(ed, chared::kCmdUndoCharEditing);
  EXPECT_EQ(CharacterBytes(ed->m_workChar), loaded);
  EXPECT_FALSE(ed->IsModified());
  EXPECT_FALSE(ed->CanUndo());
}

// A snapshot that cannot be allocated refuses its edit: the editor shows
// the memory message, stays unmodified and keeps no empty step; an Undo
// that cannot first store the state on screen changes nothing.
TEST_F(EditorView, RefusedSnapshotsKeepTheCharacter) {
  ViewCharEditor* ed = drv->OpenEditor(doc, 'A');
  ASSERT_NE(ed, nullptr);
  const std::string loaded = CharacterBytes(ed->m_workChar);
  {
    orl::MessageBoxRecorder boxes({IDOK, IDOK, IDOK, IDOK});
    orl::winmem::fail_allocations(0, -1);
    const bool taken = ed->PushUndo();
    orl::winmem::fail_allocations(0, 0);
    EXPECT_FALSE(taken);
    EXPECT_FALSE(boxes.boxes().empty());
  }
  EXPECT_FALSE(ed->IsModified());
  EXPECT_FALSE(ed->CanUndo());
  EXPECT_EQ(ed->UndoHistory().Count(), 0);
  EXPECT_EQ(CharacterBytes(ed->m_workChar), loaded);
  // One real step, then an Undo whose copies fail.
  ASSERT_TRUE(ed->PushUndo());
  ASSERT_NE(Molvar_ShiftChar(&ed->m_workChar, 8.0f, 0.0f), 0);
  const std::string edited = CharacterBytes(ed->m_workChar);
  {
    orl::MessageBoxRecorder boxes({IDOK, IDOK, IDOK, IDOK});
    orl::winmem::fail_allocations(0, -1);
    drv->Command(ed, chared::kCmdUndo);
    orl::winmem::fail_allocations(0, 0);
  }
  EXPECT_EQ(CharacterBytes(ed->m_workChar), edited);
  EXPECT_EQ(ed->UndoHistory().Count(), 1);
  drv->Command(ed, chared::kCmdUndo);
  EXPECT_EQ(CharacterBytes(ed->m_workChar), loaded);
}

// The zoom stays within 1 and 2147483648 / page extent; the zoom step
// commands multiply or divide by the application's factor and keep the
// font point under the mouse in the middle of the window.
TEST_F(EditorView, ZoomLimitsAndZoomStep) {
  ViewCharEditor* ed = drv->OpenEditor(doc, 'A');
  ASSERT_NE(ed, nullptr);
  const int upper = static_cast<int>(2147483648.0 / ed->m_pageExtent);
  EXPECT_EQ(ed->m_display->m_zoomMax, upper);
  ed->SetZoom(0);
  EXPECT_EQ(ed->m_display->m_zoom, 1);
  ed->SetZoom(-5000);
  EXPECT_EQ(ed->m_display->m_zoom, 1);
  ed->SetZoom(2147483647);
  EXPECT_EQ(ed->m_display->m_zoom, upper);

  GlimretSettings& app = glimret::Settings();
  const float savedFactor = app.m_currentDisplay.fZoomFactor;
  app.m_currentDisplay.fZoomFactor = 2.0f;
  ed->SetZoom(2000);
  ed->CenterOnPagePoint(CPoint(MulDiv(5000, 2000, 1000), MulDiv(5000, 2000, 1000)));
  const CPoint target = ed->FontToClient(300.0f, 200.0f);
  ed->m_mousePos = target;
  const CPoint under = ed->ClientToFont(target);
  drv->Command(ed, chared::kCmdZoomIn);
  EXPECT_EQ(ed->m_display->m_zoom, 4000);
  CRect client;
  ed->GetClientRect(&client);
  const CPoint moved = ed->FontToClient(static_cast<float>(under.x), static_cast<float>(under.y));
  EXPECT_NEAR(moved.x, client.Width() / 2, 3);
  EXPECT_NEAR(moved.y, client.Height() / 2, 3);
  ed->m_mousePos = CPoint(client.Width() / 2, client.Height() / 2);
  drv->Command(ed, chared::kCmdZoomOut);
  EXPECT_EQ(ed->m_display->m_zoom, 2000);
  app.m_currentDisplay.fZoomFactor = savedFactor;
}

// The zoom step about the middle of the window: 1.25 in, 0.8 out, the font
// point in the middle stays there, and a step that would make the page
// larger than 32767 device units is refused.
TEST_F(EditorView, ZoomStepAboutTheMiddle) {
  ViewCharEditor* ed = drv->OpenEditor(doc, 'A');
  ASSERT_NE(ed, nullptr);
  ed->SetZoom(400);
  CRect client;
  ed->GetClientRect(&client);
  const CPoint middle(client.Width() / 2, client.Height() / 2);
  int steps = 0;
  for (;;) {
    // The font point under the middle before the step (to a font unit).
    const CPoint f = ed->ClientToFont(middle);
    if (!ed->ZoomStepAroundCentre(true)) break;
    ++steps;
    ASSERT_LT(steps, 100);
    const CPoint now = ed->FontToClient(static_cast<float>(f.x), static_cast<float>(f.y));
    const double unit = ed->m_display->m_zoom / 1000.0 * 96.0 / 254.0;  // pixels a font unit
    EXPECT_NEAR(now.x, middle.x, 2 + unit) << ed->m_display->m_zoom;
    EXPECT_NEAR(now.y, middle.y, 2 + unit) << ed->m_display->m_zoom;
  }
  EXPECT_GT(steps, 3);
  EXPECT_EQ(ed->m_zoomSteps, steps);
  CClientDC dc(ed);
  const double device = ed->m_pageExtent * ed->m_display->m_zoom / 1000.0 * dc.GetDeviceCaps(LOGPIXELSX) / 254.0;
  EXPECT_LE(device, 32767.0);
  EXPECT_GT(device * 1.25, 32767.0);
  const int top = ed->m_display->m_zoom;
  EXPECT_TRUE(ed->ZoomStepAroundCentre(false));
  EXPECT_EQ(ed->m_display->m_zoom, static_cast<int>(top * 0.8));
  EXPECT_EQ(ed->m_zoomSteps, steps - 1);
}

// A click lands on the font point drawn under it: with the mouse pressed
// at a font point (through real mouse events) the view converts the
// pressed pixel back to that point at every zoom where a font unit covers a
// pixel or more; below that the point it gives is drawn on the pressed
// pixel. Scrolled pages and pages beyond the scroll bars' range included.
TEST_F(EditorView, ClickLandsOnTheDrawnPoint) {
  ViewCharEditor* ed = drv->OpenEditor(doc, 'A');
  ASSERT_NE(ed, nullptr);
  const int upper = ed->m_display->m_zoomMax;
  for (int zoom : {1, 50, 400, 1000, 1825, 2700, 8000, 60000, upper / 4, upper}) {
    ed->SetZoom(zoom);
    for (const CPoint centre : {CPoint(100, 100), CPoint(450, -180), CPoint(-30, 700)}) {
      const CPoint page(MulDiv(centre.x + ed->m_originX, ed->m_display->m_zoom, 1000),
                        MulDiv(static_cast<int>(ed->m_pageExtent) - ed->m_originY - centre.y,
                               ed->m_display->m_zoom, 1000));
      ed->CenterOnPagePoint(page);
      for (int dx = -4; dx <= 4; dx += 2) {
        const float fx = static_cast<float>(centre.x + dx), fy = static_cast<float>(centre.y - dx / 2);
        const CPoint drawn = ed->FontToClient(fx, fy);
        drv->Press(ed, fx, fy);
        drv->Release(ed, fx, fy);
        ASSERT_EQ(ed->m_pressDevice, drawn) << "zoom " << zoom;
        const CPoint back = ed->ClientToFont(ed->m_pressDevice);
        if (ed->m_display->m_zoom >= 5000) {
          // A font unit covers nearly two pixels or more: the very point.
          EXPECT_EQ(back.x, static_cast<int>(fx)) << "zoom " << zoom;
          EXPECT_EQ(back.y, static_cast<int>(fy)) << "zoom " << zoom;
        } else if (ed->m_display->m_zoom <= 1000) {
          // Several font units a pixel: the point given is drawn there.
          EXPECT_EQ(ed->FontToClient(static_cast<float>(back.x), static_cast<float>(back.y)), drawn)
              << "zoom " << zoom;
        } else {
          // About a pixel a unit: the nearest font point to the pixel.
          EXPECT_NEAR(back.x, fx, 1) << "zoom " << zoom;
          EXPECT_NEAR(back.y, fy, 1) << "zoom " << zoom;
        }
      }
    }
  }
}

// Held keys reach the view and the keyboard state: Space held is the
// view's key down until released; Shift held reads as down through
// GetKeyState; a press with MK_CONTROL carries the modifier.
TEST_F(EditorView, HeldKeysAndModifiersReachTheView) {
  ViewCharEditor* ed = drv->OpenEditor(doc, 'A');
  ASSERT_NE(ed, nullptr);
  drv->HoldKey(ed, VK_SPACE);
  EXPECT_EQ(ed->m_keyDown, static_cast<UINT>(VK_SPACE));
  drv->ReleaseKey(ed, VK_SPACE);
  EXPECT_EQ(ed->m_keyDown, 0u);
  drv->HoldKey(ed, VK_SHIFT);
  EXPECT_NE(GetKeyState(VK_SHIFT) & 0x8000, 0);
  drv->ReleaseKey(ed, VK_SHIFT);
  EXPECT_EQ(GetKeyState(VK_SHIFT) & 0x8000, 0);
  drv->Press(ed, 200.0f, 300.0f, MK_CONTROL);
  EXPECT_TRUE(ed->m_buttonDown);
  EXPECT_NE(ed->m_lastMouseFlags & MK_CONTROL, 0u);
  drv->Move(ed, 250.0f, 300.0f, MK_CONTROL);
  EXPECT_NEAR(ed->ClientToFont(ed->m_mousePos).x, 250, 1);
  EXPECT_NEAR(ed->ClientToFont(ed->m_mousePos).y, 300, 1);
  drv->Release(ed, 250.0f, 300.0f);
  EXPECT_FALSE(ed->m_buttonDown);
}

// While printing, the display's clip rectangle is the device page.
TEST_F(EditorView, PrintingClipsToTheDevicePage) {
  ViewCharEditor* ed = drv->OpenEditor(doc, 'A');
  ASSERT_NE(ed, nullptr);
  QImage page(850, 1100, QImage::Format_RGB32);
  CDC dc;
  ASSERT_TRUE(dc.AttachDevice(&page, true));
  ASSERT_TRUE(dc.IsPrinting());
  ed->OnPrepareDC(&dc);
  CRect r(0, 0, dc.GetDeviceCaps(HORZRES), dc.GetDeviceCaps(VERTRES));
  dc.DPtoLP(&r);
  r.NormalizeRect();
  EXPECT_EQ(ed->m_display->m_clip.left, r.left);
  EXPECT_EQ(ed->m_display->m_clip.top, r.top);
  EXPECT_EQ(ed->m_display->m_clip.right, r.right);
  EXPECT_EQ(ed->m_display->m_clip.bottom, r.bottom);
  EXPECT_GT(r.Width(), 0);
}

// Reset View places a character with a left side bearing of 100 one
// hundred font units further right than one with 0.
TEST_F(EditorView, ResetViewFollowsTheLeftSideBearing) {
  ViewCharEditor* ed = drv->OpenEditor(doc, 'A');
  ASSERT_NE(ed, nullptr);
  ed->m_workChar.m_header[ZKCharData::kLeftSideBearing] = 0;
  drv->Command(ed, chared::kCmdResetView);
  const long x0 = ed->m_display->xPos(0.0f);
  ed->m_workChar.m_header[ZKCharData::kLeftSideBearing] = 100;
  drv->Command(ed, chared::kCmdResetView);
  EXPECT_EQ(ed->m_display->xPos(0.0f) - x0, MulDiv(100, ed->m_display->m_zoom, 1000));
}

// Fonts imported from TrueType at 1000 units: the import rounds each width
// on its own, so advance, side bearings and black width need not add up.
const char* const kImportedFonts[] = {
    "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
    "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf",
    "/usr/share/fonts/truetype/liberation2/LiberationSerif-Italic.ttf",
};

std::string ImportedFont(const std::string& ttf, int k) {
  const std::string path = chared::test::ScratchDir() + "/imported_" + std::to_string(k) + ".be";
  char format[3] = "be";
  // 1: no layout table was given; every glyph is still converted.
  const int r = ttf2bezk(ttf.c_str(), path.c_str(), "", "", "", 1000, format, nullptr);
  return r == 0 || r == 1 ? path : std::string();
}

void CloseEditor(ViewCharEditor* ed) {
  ed->GetCharFrame()->SendMessage(WM_CLOSE);
  orl::gui::test::Pump();
}

constexpr int kCharsPerFont = 12;

// An edit that is undone, or a Save with nothing changed, leaves every
// byte of an imported font as it was; the undone character counts as
// unchanged again, so closing its editor asks nothing.
TEST(EditorSave, NothingChangedLeavesTheImportedFontAsItWas) {
  int k = 0;
  for (const char* ttf : kImportedFonts) {
    SCOPED_TRACE(ttf);
    EditorDriver drv;
    const std::string font = ImportedFont(ttf, ++k);
    ASSERT_FALSE(font.empty());
    const std::string before = FileBytes(font);
    CGlimretDoc* doc = drv.OpenFont(font);
    ASSERT_NE(doc, nullptr);
    for (int position = 0; position < kCharsPerFont && position < doc->m_nCharacters; ++position) {
      const int number = doc->CharNumberAt(position);
      ViewCharEditor* ed = drv.OpenEditor(doc, number);
      ASSERT_NE(ed, nullptr) << number;
      ASSERT_TRUE(ed->PushUndo());
      ASSERT_NE(Molvar_ShiftChar(&ed->m_workChar, 3.0f, 2.0f), 0);
      EXPECT_TRUE(ed->IsModified());
      drv.Command(ed, chared::kCmdUndo);
      EXPECT_FALSE(ed->IsModified()) << number;
      // A Save asked for all the same writes nothing.
      ed->SetModified(TRUE);
      drv.Command(ed, chared::kCmdSave);
      EXPECT_FALSE(ed->IsModified()) << number;
      CloseEditor(ed);
      EXPECT_EQ(drv.EditorCount(doc), 0) << number;
    }
    EXPECT_TRUE(FileBytes(font) == before) << "the font's bytes changed";
  }
}

// An edit that moves the outline up keeps the advance and the left side
// bearing the font holds, unit for unit, on every character saved.
TEST(EditorSave, AVerticalMoveKeepsTheStoredWidths) {
  int k = 10;
  for (const char* ttf : kImportedFonts) {
    SCOPED_TRACE(ttf);
    EditorDriver drv;
    const std::string font = ImportedFont(ttf, ++k);
    ASSERT_FALSE(font.empty());
    CGlimretDoc* doc = drv.OpenFont(font);
    ASSERT_NE(doc, nullptr);
    int moved = 0;
    for (int position = 0; position < kCharsPerFont && position < doc->m_nCharacters; ++position) {
      const int number = doc->CharNumberAt(position);
      ZKCharData stored;
      ASSERT_TRUE(ReadFresh(font, number, stored));
      if (stored.PointCount() == 0) continue;
      ViewCharEditor* ed = drv.OpenEditor(doc, number);
      ASSERT_NE(ed, nullptr) << number;
      ASSERT_TRUE(ed->PushUndo());
      ASSERT_NE(Molvar_ShiftChar(&ed->m_workChar, 0.0f, 20.0f), 0);
      drv.Command(ed, chared::kCmdSave);
      EXPECT_FALSE(ed->IsModified()) << number;
      CloseEditor(ed);
      ZKCharData saved;
      ASSERT_TRUE(ReadFresh(font, number, saved));
      for (int w : {ZKCharData::kAdvanceWidth, ZKCharData::kLeftSideBearing, ZKCharData::kXMin, ZKCharData::kXMax})
        EXPECT_EQ(saved.SignedWord(w), stored.SignedWord(w)) << "character " << number << ", word " << w;
      // The right side bearing is what the advance leaves right of the
      // outline's extreme.
      EXPECT_EQ(saved.SignedWord(ZKCharData::kRightSideBearing),
                saved.SignedWord(ZKCharData::kAdvanceWidth) - saved.SignedWord(ZKCharData::kLeftSideBearing) -
                    (saved.SignedWord(ZKCharData::kXMax) - saved.SignedWord(ZKCharData::kXMin)))
          << number;
      EXPECT_EQ(saved.SignedWord(ZKCharData::kYMax), stored.SignedWord(ZKCharData::kYMax) + 20) << number;
      ++moved;
    }
    EXPECT_GT(moved, kCharsPerFont / 2);
  }
}

}  // namespace
