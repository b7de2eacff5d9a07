// A whole font from a glyph store through the builders, in the order of the
// generator's table driver, and fontTools' view of it.
#pragma once

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "truetype/tables/cmap_build.h"
#include "truetype/tables/glyph_tables.h"
#include "truetype/tables/header_tables.h"
#include "truetype/tables/post_table.h"
#include "truetype/tables/tests/table_fixture.h"

namespace orl::truetype::testing {

struct FontOptions {
  const char* language = "ENG";
  int second_key = -1;
  std::uint16_t mac_flags = 0;
  std::int32_t largest_glyind = 0;
  std::uint16_t units_per_em = 1000;
  float scale = 1.0f;
  int os2_version = 1;
  bool vertical = false;
  bool names = true;  // name and OS/2
  int unhinted = 0;   // 0: the placeholder carries its instructions
};

// Runs the builders; the first failing status (0 when all passed).
TtStatus build_font(GlyphStore* store, SfntFile* f, const ZiFile& zi, const FontOptions& o = {});

// fontTools' dump of a font file as lines, and the lines that begin with a prefix.
struct Dump {
  std::vector<std::string> lines;
  std::map<std::string, std::string> values;  // "key value" lines by key
  explicit Dump(const std::string& text) {
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);) {
      lines.push_back(l);
      const auto sp = l.find(' ');
      if (sp != std::string::npos && values.find(l.substr(0, sp)) == values.end())
        values[l.substr(0, sp)] = l.substr(sp + 1);
    }
  }
  std::string operator[](const std::string& key) const {
    auto it = values.find(key);
    return it == values.end() ? std::string("<none>") : it->second;
  }
  std::vector<std::string> starting(const std::string& prefix) const {
    std::vector<std::string> out;
    for (const auto& l : lines)
      if (l.compare(0, prefix.size(), prefix) == 0) out.push_back(l.substr(prefix.size()));
    return out;
  }
};

}  // namespace orl::truetype::testing
