/*
 * Opens, indexes, reads, saves and closes fonts by handing each call to plindo under one library
 * name, and separately lays characters out for printing. The layout needs no open font: it works
 * from the numbers, the size and the limits it is given. It first builds one flat list of
 * placements in reading order, then cuts that list into nested tables of pages, lines and
 * placements that the caller has to free.
 */
#include "outside/krastel/krastel.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>
#include <vector>

#include "outside/plindo/font_access.h"

namespace {
constexpr const char* kLibrary = "Krastel";
}

int Krastel_OpenFont(BrennoFileAccessParam* acc, std::uint16_t* header) {
  return plindo::OpenFont(acc, header, plindo::NewFontFormat::ZK, kLibrary, true);
}

int Krastel_GetRecIndex(BrennoFileAccessParam* acc, std::uint16_t* header, HGLOBAL* index) {
  return plindo::GetRecIndex(acc, header, index, kLibrary);
}

int Krastel_GetCharKXY(BrennoFileAccessParam* acc, std::int32_t number, ZKCharData* ch) {
  return plindo::GetChar(acc, number, ch, kLibrary);
}

int Krastel_SaveCharKXY(BrennoFileAccessParam* acc, std::int32_t number, const ZKCharData* ch) {
  return plindo::SaveChar(acc, number, ch, plindo::AddHow::Replace, kLibrary);
}

int Krastel_CloseFont(BrennoFileAccessParam* acc) { return plindo::CloseFont(acc, kLibrary); }

namespace {

// Placements in reading order, before they are cut into pages and lines.
struct Placed {
  int page, line;
  PrintPlacement p;
};

// Also works on a half-built table: calloc leaves unfilled pointers null, and a page's count is
// set only once its lines exist. scale and one are left as the caller set them.
void free_table(PrintPageTable* t) {
  for (int i = 0; t->pages && i < t->pageCount; ++i) {
    for (int k = 0; t->pages[i].lines && k < t->pages[i].count; ++k) std::free(t->pages[i].lines[k].placements);
    std::free(t->pages[i].lines);
  }
  std::free(t->pages);
  t->pages = nullptr;
  t->pageCount = t->lines = t->characters = 0;
}

}  // namespace

// Neither doc nor proof is read; only nProof decides how many fonts take part.
int Krastel_PrintPos_mfm(BrennoFileAccessParam* /*doc*/, BrennoFileAccessParam** /*proof*/, std::int32_t nProof,
                         std::int32_t lineMode, const std::int32_t* numbers, const float* sizeMm,
                         const std::int32_t* layout, PrintPageTable* table) {
  if (!table) return 1;
  // Emptied before the other arguments are tested, so status 1 also leaves an empty table. Pages
  // from an earlier call are overwritten here, not freed.
  table->pageCount = table->lines = table->characters = 0;
  table->pages = nullptr;
  if (!layout || !sizeMm || layout[0] < 0 || (layout[0] > 0 && !numbers)) return 1;
  const int n = layout[0];
  const long size = std::lround(*sizeMm * 10.0f);  // 1/10 mm
  const long left = 200, bottom = 200, right = layout[3], top = layout[4];
  const bool columns = layout[5] == 2;
  // Negative spacings count as 0, so a step is at least the character size and, with the size test
  // below, never a zero divisor.
  const long line_step = size + std::max(0, layout[6]), char_step = size + std::max(0, layout[7]);
  if (size <= 0 || right - left < size || top - bottom < size) return 1;

  // The runs of characters, each starting a new line: the list per font, or
  // (line mode) the list cut into lines and each line repeated per font.
  const int fonts = std::max(0, nProof) + 1;
  const long along = columns ? top - bottom : right - left;
  // The last character needs only its size, not its spacing: 1700 along, size 100 and step 120
  // give 1600 / 120 + 1 = 14.
  const int per_line = static_cast<int>(std::max<long>(1, (along - size) / char_step + 1));
  std::vector<std::pair<int, std::vector<int>>> runs;  // font, numbers
  if (lineMode && fonts > 1) {
    // With 30 numbers and 14 per line, the pieces start at 0, 14 and 28, the last holding 2.
    for (int first = 0; first < n; first += per_line)
      for (int f = 0; f < fonts; ++f)
        runs.push_back({f, std::vector<int>(numbers + first, numbers + std::min(n, first + per_line))});
  } else {
    for (int f = 0; f < fonts; ++f) runs.push_back({f, std::vector<int>(numbers, numbers + n)});
  }
  const long across = columns ? right - left : top - bottom;
  const int lines_per_page = static_cast<int>(std::max<long>(1, (across - size) / line_step + 1));

  std::vector<Placed> placed;
  int line = -1;
  for (const auto& [font, list] : runs) {
    for (std::size_t i = 0; i < list.size(); ++i) {
      // i restarts at 0 in each run, so a run starts a new line even when the previous one is not
      // full.
      if (i % static_cast<std::size_t>(per_line) == 0) ++line;
      const int page = line / lines_per_page, in_page = line % lines_per_page;
      const long a = static_cast<long>(i % static_cast<std::size_t>(per_line)) * char_step;
      const long b = static_cast<long>(in_page) * line_step;
      long x = columns ? left + b : left + a;
      // The size is taken off so that the first character ends at the upper limit.
      long y = columns ? top - size - a : top - size - b;
      placed.push_back({page, in_page, {list[i], static_cast<std::int32_t>(x * 1000),
                                        static_cast<std::int32_t>(y * 1000), font == 0 ? 0 : font}});
    }
  }
  if (placed.empty()) return 0;
  const int pages = placed.back().page + 1;
  table->pages = static_cast<PrintPage*>(std::calloc(static_cast<std::size_t>(pages), sizeof(PrintPage)));
  if (!table->pages) return 17;
  table->pageCount = pages;
  std::size_t k = 0;
  for (int pg = 0; pg < pages; ++pg) {
    // Line numbers rise by one without gaps, so no page is skipped and k stands at the first
    // placement of page pg.
    const int lines = placed[k].page == pg ? [&] {
      int last = 0;
      for (std::size_t j = k; j < placed.size() && placed[j].page == pg; ++j) last = placed[j].line;
      return last + 1;
    }() : 0;
    PrintPage& page = table->pages[pg];
    page.lines = static_cast<PrintLine*>(std::calloc(static_cast<std::size_t>(std::max(lines, 1)), sizeof(PrintLine)));
    if (!page.lines) {
      free_table(table);
      return 17;
    }
    page.count = lines;
    for (int ln = 0; ln < lines; ++ln) {
      std::size_t end = k;
      while (end < placed.size() && placed[end].page == pg && placed[end].line == ln) ++end;
      PrintLine& pl = page.lines[ln];
      pl.placements = static_cast<PrintPlacement*>(std::calloc(std::max<std::size_t>(end - k, 1), sizeof(PrintPlacement)));
      if (!pl.placements) {
        free_table(table);
        return 17;
      }
      pl.count = static_cast<std::int32_t>(end - k);
      for (std::size_t j = k; j < end; ++j) pl.placements[j - k] = placed[j].p;
      table->characters += pl.count;
      ++table->lines;
      k = end;
    }
  }
  return 0;
}
