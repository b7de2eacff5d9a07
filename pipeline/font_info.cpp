/*
 * Sets up a font record and keeps its measurements in step with its body size. The constructor
 * draws an ID, resolves the feature file path, scales the lengths and then has the two code tables
 * built, one per direction. Rescale walks the two member-pointer lists above it, so a length
 * missing from them keeps its old value when the body size changes. Translate keeps no state and
 * works from whichever table it is handed.
 */
#include "pipeline/font_info.h"

#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <random>

#include "outside/tesmor/tesmor.h"
#include "pipeline/font_info_internal.h"
#include "pipeline/layout_check.h"

namespace {

using orl::pipeline::kDefaultBodysize;
using orl::pipeline::round_half_away;

// The integer lengths that follow the body size.
constexpr int VTMHeaderInfo::*kScaledInts[] = {
    &VTMHeaderInfo::Ascender, &VTMHeaderInfo::Descender, &VTMHeaderInfo::UnderlinePosition,
    &VTMHeaderInfo::UnderlineThickness, &VTMHeaderInfo::CapHeight, &VTMHeaderInfo::FigureSize,
    &VTMHeaderInfo::XHeight, &VTMHeaderInfo::AccentOffset, &VTMHeaderInfo::FondAscender,
    &VTMHeaderInfo::FondDescender, &VTMHeaderInfo::FondLeading, &VTMHeaderInfo::SubScript,
    &VTMHeaderInfo::SubScriptSize, &VTMHeaderInfo::SubscriptXSize, &VTMHeaderInfo::SuperScript,
    &VTMHeaderInfo::SuperScriptSize, &VTMHeaderInfo::SuperscriptXSize, &VTMHeaderInfo::UnderlineOffset,
    &VTMHeaderInfo::UnderlineWidth, &VTMHeaderInfo::DoubleUpperUnderlineOffset,
    &VTMHeaderInfo::DoubleUpperUnderlineWidth, &VTMHeaderInfo::DoubleLowerUnderlineOffset,
    &VTMHeaderInfo::DoubleLowerUnderlineWidth, &VTMHeaderInfo::StrikeOutOffset, &VTMHeaderInfo::StrikeOutWidth,
    &VTMHeaderInfo::InternalLeading, &VTMHeaderInfo::ExternalLeading, &VTMHeaderInfo::TypoAscender,
    &VTMHeaderInfo::TypoDescender, &VTMHeaderInfo::TypoLineGap, &VTMHeaderInfo::AscenderHHEA,
    &VTMHeaderInfo::DescenderHHEA, &VTMHeaderInfo::LineGapHHEA, &VTMHeaderInfo::WinAscent,
    &VTMHeaderInfo::WinDescent, &VTMHeaderInfo::XavgCharWidth, &VTMHeaderInfo::NotdefWidth,
};

// The real lengths that follow the body size.
constexpr float ConversionParameters::*kScaledReals[] = {
    &ConversionParameters::MaxBezierDeviation, &ConversionParameters::StemTolerance,
    &ConversionParameters::MinStemLength, &ConversionParameters::KerningLimit,
};

}  // namespace

FontInfoRecord::FontInfoRecord(int bodysize, const char* layout_path) {
  UniqueID = drawn_unique_id_ = MakeUniqueID();
  FeatureFile = Tesmor::GetExePath("features.txt");
  Rescale(bodysize);
  // Only a null path selects the default layout; an empty string is passed on as given.
  const CString layout = layout_path != nullptr ? CString(layout_path) : Tesmor::GetExePath("glimret.cha");
  // A missing file or column leaves the identity that the builder starts from.
  BuildCodeTranslation(layout, "ANNumLat1", "QDNumLat1", WindowsToMac);
  BuildCodeTranslation(layout, "QDNumLat1", "ANNumLat1", MacToWindows);
}

// Multiplies the listed lengths by new size over old: going from 1000 to 2048 gives r = 2.048, and
// an Ascender of 750 becomes 1536. Integers are rounded each time, so scaling down and back can
// lose detail: 754 at 1000 becomes 8 at 10, then 800 at 1000 again.
bool FontInfoRecord::Rescale(int bodysize) {
  // Runs before the argument check, so even a rejected call leaves a Bodysize that can be divided
  // by.
  if (Bodysize < 1) Bodysize = kDefaultBodysize;
  if (bodysize < 1) return false;
  if (bodysize == Bodysize) return true;
  const double r = static_cast<double>(bodysize) / Bodysize;
  // Must follow the ratio, which needs the old size.
  Bodysize = bodysize;
  for (int VTMHeaderInfo::*f : kScaledInts) this->*f = round_half_away(r * (this->*f));
  for (float ConversionParameters::*f : kScaledReals) this->*f = static_cast<float>(r * (this->*f));
  return true;
}

// The remainder is 0 to 999998, so results run from 4000001 to 4999999. Draws may repeat. A null
// or empty name leaves the hash at its starting value.
int FontInfoRecord::MakeUniqueID(const char* name) {
  // Seeded once per program: a std::rand() that nobody seeds gives every
  // run the same sequence.
  static std::mt19937_64 generator = [] {
    std::random_device device;
    const auto now = static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
                     static_cast<std::uint64_t>(std::chrono::system_clock::now().time_since_epoch().count());
    // seed_seq keeps 32 bits per element, hence the clock value goes in as two halves.
    std::seed_seq seq{device(), device(), static_cast<unsigned>(now), static_cast<unsigned>(now >> 32),
                      static_cast<unsigned>(::getpid())};
    return std::mt19937_64(seq);
  }();
  std::uint64_t v = generator();
  // FNV-1a of the name, so that fonts drawn from equally seeded generators
  // still differ.
  std::uint64_t h = 14695981039346656037ull;
  // The unsigned cast stops bytes from 0x80 up being sign-extended into the high bits of the hash.
  for (const char* p = name; p != nullptr && *p != '\0'; ++p) h = (h ^ static_cast<unsigned char>(*p)) * 1099511628211ull;
  v ^= h;
  return static_cast<int>(v % 999999) + 4000001;
}

CString FontInfoRecord::Translate(const CString& text, const unsigned char table[256]) {
  std::string s = text.str();
  // Where char is signed, byte 0x80 would index the table at -128 without the inner cast.
  for (char& ch : s) ch = static_cast<char>(table[static_cast<unsigned char>(ch)]);
  return CString(std::move(s));
}
