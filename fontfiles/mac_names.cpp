// Macintosh font file names (see mac_names.h for the rules).
#include "fontfiles/mac_names.h"

#include <cstring>

namespace {

// Turns PostScript and family names into the names of Macintosh font files, and checks that they
// fit. Names are first cleaned of forbidden characters, then shortened word by word, and a file
// suffix is added last. The validity checks build the same file names and measure them, and the
// short-family and style builders drop characters from the end until those checks pass. Mode and
// preset are shared by the whole process, so set them before the first call: a name checked under
// one mode may not fit under another. Mode 1 is the only value tested for; all others behave
// alike.
std::int16_t g_mode = 0;
std::string g_preset;
bool g_has_preset = false;

bool is_forbidden(unsigned char c) {
  // Takes an unsigned char because plain char may be signed, and a negative value would never
  // equal 0xAC or 0xA1.
  static constexpr std::string_view kForbidden = " .()%[]{}<>/;,:'~^\\`\"";
  return c == 0xAC || c == 0xA1 || kForbidden.find(static_cast<char>(c)) != std::string_view::npos;
}
bool is_capital(char c) { return c >= 'A' && c <= 'Z'; }
bool is_lower(char c) { return c >= 'a' && c <= 'z'; }
bool starts_word(char c) { return is_capital(c) || c == '-'; }

// The preset printer file name when mode 1 uses it (set and not empty).
const std::string* preset_in_use() {
  return g_mode == 1 && g_has_preset && !g_preset.empty() ? &g_preset : nullptr;
}

// Copies at most out_size - 1 bytes and always terminates them, so a long name is cut silently. A
// null or zero-sized buffer is left untouched.
void to_buffer(const std::string& s, char* out, std::size_t out_size) {
  if (!out || out_size == 0) return;
  std::size_t n = s.size() < out_size - 1 ? s.size() : out_size - 1;
  std::memcpy(out, s.data(), n);
  out[n] = '\0';
}

std::string_view view_of(const char* p) { return p ? std::string_view(p) : std::string_view(); }
bool given(const char* p) { return p && *p; }

std::string numbered_name(std::string_view name, const char* ext, int number) {
  // Cuts at the first dot; without one, find gives npos and substr keeps the whole name.
  std::string r(name.substr(0, name.find('.')));
  r += ext;
  r += std::to_string(number);
  return r;
}

}  // namespace

// Keeps five characters of the first word and three of each later one, a word starting at a
// capital or a hyphen: "Helvetica-BoldOblique" gives "HelveBolObl".
std::string mac_printer_font_name(std::string_view ps) {
  if (ps.substr(0, 4) == "ITC-") ps.remove_prefix(4);
  std::string r;
  std::size_t i = 0;
  bool first = true;
  while (i < ps.size()) {
    std::size_t end = i + 1;
    while (end < ps.size() && !starts_word(ps[end])) ++end;
    // A hyphen's word is dropped whole, with any lowercase letters after it: "Foo-bold" gives
    // "Foo".
    if (ps[i] != '-') {
      std::size_t take = first ? 5 : 3;
      r.append(ps.substr(i, end - i < take ? end - i : take));
    }
    first = false;
    i = end;
  }
  return r;
}

void mac_printer_font_name(char* out, std::size_t out_size, const char* ps_name) {
  to_buffer(mac_printer_font_name(view_of(ps_name)), out, out_size);
}

// The result starts with a capital unless the text is empty: a lowercase first letter is raised,
// anything else gets an F in front, so "3 of.9" becomes "F3of9".
std::string mac_ps_name(std::string_view text) {
  std::string r;
  if (text.empty()) return r;
  char c0 = text[0];
  if (is_capital(c0)) {
    r += c0;
  } else if (is_lower(c0)) {
    r += static_cast<char>(c0 - 'a' + 'A');
  } else {
    r += 'F';
    if (!is_forbidden(static_cast<unsigned char>(c0))) r += c0;
  }
  for (char c : text.substr(1))
    if (!is_forbidden(static_cast<unsigned char>(c))) r += c;
  return r;
}

void mac_ps_name(const char* text, char* out, std::size_t out_size) {
  to_buffer(mac_ps_name(view_of(text)), out, out_size);
}

// Returns the length at which the cleaned name was cut, or -1 when out holds it whole.
int mac_family_part(std::string_view ps_name, const char* alt_name, std::string& out) {
  if (g_mode == 1) {
    out = mac_ps_name(given(alt_name) ? std::string_view(alt_name) : ps_name);
    std::size_t dash = out.find('-');
    if (dash != std::string::npos) {
      out.resize(dash);
      return static_cast<int>(dash);
    }
    // At least four characters are required, so that removing a suffix never leaves an empty
    // family.
    if (out.size() >= 4) {
      std::string_view tail = std::string_view(out).substr(out.size() - 3);
      for (const char* suffix : {"Ou1", "In1", "Re1", "Sh1", "Ro1"})
        if (tail == suffix) {
          int cut = static_cast<int>(out.size() - 3);
          out.resize(out.size() - 3);
          return cut;
        }
    }
    return -1;
  }
  out = mac_ps_name(ps_name);
  // The leading run of capitals counts as one word start, so "ITCGaramond-Bold" is cut at 11,
  // leaving "ITCGaramond", not after the I.
  std::size_t i = 0;
  while (i < out.size() && starts_word(out[i])) ++i;
  while (i < out.size() && !starts_word(out[i])) ++i;
  if (i >= out.size()) return -1;
  out.resize(i);
  return static_cast<int>(i);
}

int mac_family_part(const char* ps_name, const char* alt_name, char* out, std::size_t out_size) {
  std::string r;
  // The cut refers to the full result, so it can exceed the length of the text in a small buffer.
  int cut = mac_family_part(view_of(ps_name), alt_name, r);
  to_buffer(r, out, out_size);
  return cut;
}

std::int16_t mac_names_mode() { return g_mode; }
void set_mac_names_mode(std::int16_t mode) { g_mode = mode; }
void set_mac_preset_printer_name(const char* name) {
  g_has_preset = name != nullptr;
  g_preset = name ? name : "";
}

int mac_valid_characters(std::string_view text) {
  if (text.empty()) return 0;
  for (char c : text)
    if (is_forbidden(static_cast<unsigned char>(c))) return 0;
  return 1;
}

std::string mac_psf_file_name(std::string_view ps_name, const char* family) {
  const std::string* preset = preset_in_use();
  std::string r = preset ? *preset : mac_printer_font_name(ps_name);
  if (!given(family)) r += ".psf";
  return r;
}

std::string mac_afm_file_name(std::string_view ps_name) {
  const std::string* preset = preset_in_use();
  return (preset ? *preset : mac_printer_font_name(ps_name)) + ".afm";
}

std::string mac_screen_file_name(std::string_view family, const char* ps_name) {
  std::string cleaned = mac_ps_name(g_mode == 1 && given(ps_name) ? std::string_view(ps_name) : family);
  const std::string* preset = preset_in_use();
  return (preset ? *preset : mac_printer_font_name(cleaned)) + ".scr";
}

int mac_family_name_valid(std::string_view family) {
  if (family.empty() || family.find(':') != std::string_view::npos) return 0;
  if (g_mode == 1) return 1;
  // File names may have 31 bytes, which leaves 27 before ".scr".
  return mac_screen_file_name(family, nullptr).size() < 32 ? 1 : 0;
}

int mac_ps_name_valid(std::string_view name, const char* family) {
  if (!mac_valid_characters(name)) return 0;
  if (mac_psf_file_name(name, family).size() > 31) return 0;
  if (mac_afm_file_name(name).size() > 31) return 0;
  if (g_mode == 1) {
    // The copy supplies the terminating null that a string_view need not have.
    std::string n(name);
    if (mac_screen_file_name(view_of(family), n.c_str()).size() > 31) return 0;
  }
  // The printer name of "ITC-" is empty once its prefix is removed.
  if (name == "ITC-") return 0;
  if (given(family)) {
    if (!mac_family_name_valid(family)) return 0;
    std::string part;
    mac_family_part(std::string_view(family), nullptr, part);
    // Outside mode 1, family "Times New" is cleaned to "TimesNew" and cut to "Times", which the
    // name must begin with.
    if (part.empty() || name.substr(0, part.size()) != part) return 0;
  }
  return 1;
}

std::string mac_short_family_name(std::string_view text) {
  std::string r;
  for (char c : text) {
    if (is_forbidden(static_cast<unsigned char>(c))) break;
    r += c;
  }
  // Trimming stops at one character, even if that is still refused.
  if (r.empty()) r = "F";
  while (r.size() >= 2 && !mac_family_name_valid(r)) r.pop_back();
  return r;
}

std::string mac_style_name(std::string_view name, int style_bits) {
  std::string r;
  if (g_mode == 1) {
    mac_family_part(name, nullptr, r);
  } else {
    r = mac_ps_name(name);
    static constexpr struct {
      int bit;
      const char* word;
    } kStyles[] = {{0x01, "Bold"},    {0x02, "Italic"}, {0x04, "Underline"}, {0x08, "Outline"},
                   {0x10, "Shadow"},  {0x20, "Condens"}, {0x40, "Extend"}};
    bool any = false;
    for (const auto& s : kStyles) {
      if (!(style_bits & s.bit)) continue;
      // Set even when the word does not fit, so "Normal" is added only when no known bit is set:
      // "Times" with bits 3 gives "TimesBoldItalic", with 0 "TimesNormal".
      any = true;
      if (r.size() + std::strlen(s.word) < 255) r += s.word;
    }
    if (!any && r.size() + 6 < 255) r += "Normal";
  }
  while (r.size() >= 2 && !mac_ps_name_valid(r, nullptr)) r.pop_back();
  return r;
}

std::string mac_t1_name(std::string_view name, int number) { return numbered_name(name, ".T1", number); }
std::string mac_afm_name(std::string_view name, int number) { return numbered_name(name, ".AFM", number); }
std::string mac_sc_name(std::string_view name, int number) { return numbered_name(name, ".SC", number); }

std::string mac_suffixed_name(std::string_view name) {
  std::string r(name);
  // This space is a forbidden character, so mac_valid_characters refuses the suffixed name.
  r += ' ';
  r += "\x8A\xDB\x8A\xBF";
  return r;
}
