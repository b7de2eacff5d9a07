// Arbitrary bytes as Glimret's INI profile: every value reads by the
// profile's rules (guide-line counts held to 0..10000, floats through
// atof), nothing crashes.
#include <cstddef>
#include <cstdint>
#include <string>

#include "editor/app/profile.h"

namespace {
struct Settings : GlimretSettings {};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const glimret::IniSnapshot ini = glimret::IniSnapshot::FromText(text);
  Settings s;
  s.LoadProfileSettings(ini);
  if (s.m_nHorzGuideLines < 0 || s.m_nHorzGuideLines > GlimretSettings::kMaxGuideLines) __builtin_trap();
  if (s.m_nVertGuideLines < 0 || s.m_nVertGuideLines > GlimretSettings::kMaxGuideLines) __builtin_trap();
  (void)s.HorzGuideLines();
  s.SetDefaultSettings();
  s.RestoreDefaultSettings();
  (void)glimret::ParseProfileInt(text, 7);
  (void)glimret::FormatProfileFloat(static_cast<float>(size) * 1e30f);
  return 0;
}
