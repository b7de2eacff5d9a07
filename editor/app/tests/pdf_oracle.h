// Poppler as the judge of printed pages: pdfinfo's page count, pdftotext's
// text (plain, or each word with its box in millimetres from -bbox) and
// pdftoppm's pixels, with ink boxes and counts measured in millimetres from
// the page's upper left corner.
#pragma once

#include <gtest/gtest.h>

#include <QImage>
#include <algorithm>
#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "platform/core/child_process.h"

namespace glimret::test::pdf {

// A page of a PDF as an image (pdftoppm at `dpi`), null when it fails.
inline QImage RenderPage(const std::string& pdf, int page, double dpi = 150.0) {
  const std::string base = pdf + ".page" + std::to_string(page);
  const orl::ChildRun r = orl::run_child({"pdftoppm", "-r", std::to_string(static_cast<int>(dpi)), "-f",
                                          std::to_string(page), "-l", std::to_string(page), "-png", "-singlefile",
                                          pdf, base});
  EXPECT_TRUE(r.ok()) << r.err << r.error;
  QImage img(QString::fromStdString(base + ".png"));
  std::filesystem::remove(base + ".png");
  return img.convertToFormat(QImage::Format_RGB32);
}

inline std::string PdfText(const std::string& pdf) {
  const orl::ChildRun r = orl::run_child({"pdftotext", "-layout", pdf, "-"});
  EXPECT_TRUE(r.ok()) << r.err << r.error;
  return r.out;
}

inline int PdfPages(const std::string& pdf) {
  const orl::ChildRun r = orl::run_child({"pdfinfo", pdf});
  EXPECT_TRUE(r.ok()) << r.err << r.error;
  std::istringstream in(r.out);
  std::string line;
  while (std::getline(in, line))
    if (line.rfind("Pages:", 0) == 0) return std::stoi(line.substr(6));
  return -1;
}

// A box in millimetres from the page's upper left corner.
struct MmBox {
  double left = 1e9, top = 1e9, right = -1e9, bottom = -1e9;
  bool empty() const { return right < left; }
  double cx() const { return (left + right) / 2; }
  double cy() const { return (top + bottom) / 2; }
};

inline MmBox Grow(MmBox b, double d) { return {b.left - d, b.top - d, b.right + d, b.bottom + d}; }

// One word of pdftotext -bbox with its box (mm).
struct Word {
  std::string text;
  MmBox box;
};

// The words of page `page` with their boxes.
inline std::vector<Word> PdfWords(const std::string& pdf, int page = 1) {
  const orl::ChildRun r = orl::run_child(
      {"pdftotext", "-bbox", "-f", std::to_string(page), "-l", std::to_string(page), pdf, "-"});
  EXPECT_TRUE(r.ok()) << r.err << r.error;
  std::vector<Word> out;
  static const std::regex word(
      "<word xMin=\"([-0-9.]+)\" yMin=\"([-0-9.]+)\" xMax=\"([-0-9.]+)\" yMax=\"([-0-9.]+)\">([^<]*)</word>");
  constexpr double kMmPerPt = 25.4 / 72.0;
  for (std::sregex_iterator it(r.out.begin(), r.out.end(), word), end; it != end; ++it) {
    const std::smatch& m = *it;
    out.push_back({m[5].str(),
                   {std::stod(m[1].str()) * kMmPerPt, std::stod(m[2].str()) * kMmPerPt,
                    std::stod(m[3].str()) * kMmPerPt, std::stod(m[4].str()) * kMmPerPt}});
  }
  return out;
}

// The box of the run of consecutive words that spells `phrase` (words
// separated by single blanks); empty when the page has no such run.
inline MmBox PhraseBox(const std::vector<Word>& words, const std::string& phrase) {
  std::vector<std::string> want;
  std::istringstream in(phrase);
  for (std::string w; in >> w;) want.push_back(w);
  for (std::size_t i = 0; !want.empty() && i + want.size() <= words.size(); ++i) {
    bool same = true;
    for (std::size_t k = 0; k < want.size() && same; ++k) same = words[i + k].text == want[k];
    if (!same) continue;
    MmBox b;
    for (std::size_t k = 0; k < want.size(); ++k) {
      const MmBox& w = words[i + k].box;
      b.left = std::min(b.left, w.left), b.top = std::min(b.top, w.top);
      b.right = std::max(b.right, w.right), b.bottom = std::max(b.bottom, w.bottom);
    }
    return b;
  }
  return {};
}

inline bool Inked(QRgb c, int threshold) { return qRed(c) < threshold || qGreen(c) < threshold || qBlue(c) < threshold; }

// The extent of the ink inside `area` (mm) of a page rendered at `dpi`;
// `base`, when given, removes the ink it already has.
inline MmBox InkBox(const QImage& img, const MmBox& area, const QImage* base = nullptr, int threshold = 200,
                    double dpi = 150.0) {
  const double k = dpi / 25.4;
  MmBox b;
  const int x0 = std::max(0, static_cast<int>(area.left * k)), x1 = std::min(img.width() - 1, static_cast<int>(area.right * k));
  const int y0 = std::max(0, static_cast<int>(area.top * k)), y1 = std::min(img.height() - 1, static_cast<int>(area.bottom * k));
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x) {
      if (!Inked(img.pixel(x, y), threshold)) continue;
      if (base && Inked(base->pixel(x, y), threshold)) continue;
      b.left = std::min(b.left, (x + 0.5) / k), b.right = std::max(b.right, (x + 0.5) / k);
      b.top = std::min(b.top, (y + 0.5) / k), b.bottom = std::max(b.bottom, (y + 0.5) / k);
    }
  return b;
}

inline int InkCount(const QImage& img, const MmBox& area, const QImage* base = nullptr, int threshold = 200,
                    double dpi = 150.0) {
  const double k = dpi / 25.4;
  int n = 0;
  for (int y = std::max(0, static_cast<int>(area.top * k)); y <= std::min(img.height() - 1, static_cast<int>(area.bottom * k)); ++y)
    for (int x = std::max(0, static_cast<int>(area.left * k)); x <= std::min(img.width() - 1, static_cast<int>(area.right * k)); ++x)
      if (Inked(img.pixel(x, y), threshold) && !(base && Inked(base->pixel(x, y), threshold))) ++n;
  return n;
}

}  // namespace glimret::test::pdf
