// The glyph list's names and code points (glyph_names.h), made at build time
// from fontTools' glyph list by make_glyph_list.py.
#include <algorithm>
#include <cstring>
#include <iterator>

#include "import/glyph_names.h"

namespace {

const GlyphListEntry kGlyphList[] = {
#include "glyph_list.inc"
};

}  // namespace

int glyph_list_code_point(std::string_view name) {
  const auto less = [](const GlyphListEntry& e, std::string_view n) { return std::string_view(e.name) < n; };
  const GlyphListEntry* at = std::lower_bound(std::begin(kGlyphList), std::end(kGlyphList), name, less);
  return at != std::end(kGlyphList) && std::string_view(at->name) == name ? at->code : -1;
}

int glyph_name_unicode(std::string_view name) {
  const int code = glyph_name_code_point(name);
  return code >= 0 ? code : glyph_list_code_point(name);
}
