// Vornic's drawing of ZK glyphs: the first drawing of a character (the fit)
// and a repaint of the same character (the kept drawing), on the glyphs of
// lmr10 converted to a ZK font, at 256 pixels an em.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "outside/contourcheck/tests/real_fonts.h"
#include "outside/vornic/vornic.h"
#include "platform/gui/harness.h"

namespace {

struct Glyphs {
  std::vector<std::unique_ptr<ZKCharData>> chars;
  Glyphs() {
    orl::gui::test::InitApplication();
    const std::string zk = contourcheck::test::zk_font("lmr10");
    contourcheck::test::FontReader reader(zk, true);
    for (const auto& g : contourcheck::test::load_dump(contourcheck::test::font_dump("lmr10"))) {
      auto ch = std::make_unique<ZKCharData>();
      if (reader.read(g.number(), *ch) == 0 && ch->PointCount() > 2) chars.push_back(std::move(ch));
    }
  }
};

Glyphs& All() {
  static Glyphs g;
  return g;
}

class Drawer : public Vornic {
 public:
  Drawer() {
    m_zoom = m_zoomScreen = 256;
    m_xOrigin = 20;
    m_yOrigin = 260;
  }
};

void Draw(benchmark::State& state, bool repaint) {
  Glyphs& g = All();
  CBitmap bmp;
  bmp.CreateCompatibleBitmap(nullptr, 320, 320);
  CDC dc;
  dc.CreateCompatibleDC(nullptr);
  CBitmap* old = dc.SelectObject(&bmp);
  std::size_t k = 0;
  Drawer d;
  for (auto _ : state) {
    ZKCharData* ch = g.chars[k++ % g.chars.size()].get();
    if (!repaint) {
      Drawer fresh;  // nothing kept: the character is fitted
      fresh.DisplayZKCharacter(&dc, ch, 0, RGB(0, 0, 0));
    } else {
      d.DisplayZKCharacter(&dc, ch, 0, RGB(0, 0, 0));
      d.DisplayZKCharacter(&dc, ch, 0, RGB(0, 0, 0));
    }
  }
  dc.SelectObject(old);
  state.SetItemsProcessed(static_cast<long>(state.iterations()));
}

void BM_FirstDrawing(benchmark::State& s) { Draw(s, false); }
void BM_FitThenRepaint(benchmark::State& s) { Draw(s, true); }
BENCHMARK(BM_FirstDrawing);
BENCHMARK(BM_FitThenRepaint);

}  // namespace
