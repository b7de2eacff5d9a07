// The OpenType-CFF import driver and its VTM writer (see import_otf.h).
#include "import/cff/import_otf.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <new>
#include <string>

#include "fontfiles/fortran_style.h"
#include "import/cff/bezk.h"
#include "platform/core/safe_write.h"

int bezk_parse_format(char* dst, const char* s) {
  auto lower = [](char ch) { return static_cast<char>(std::tolower(static_cast<unsigned char>(ch))); };
  if (s && s[0] && lower(s[0]) == 'b' && lower(s[1]) == 'e') {
    std::snprintf(dst, 3, "be");
    return 0;
  }
  if (s && s[0] && lower(s[0]) == 'z' && lower(s[1]) == 'k') {
    std::snprintf(dst, 3, "zk");
    return 0;
  }
  std::snprintf(dst, 3, "be");
  return 1;
}

int bezk_set_bodysize(BezkContext* c, int bodysize) {
  if (!c) return kBezkInvalid;
  c->status = 0;
  if (bodysize <= 0) {
    bezk_message(c, "[WARNING] invalid bodysize " + std::to_string(bodysize) + ", using 1000 instead\n");
    bodysize = 1000;
  }
  if (bodysize != c->bodysize) {
    c->bodysize = bodysize;
    bezk_reload_glyph(c);
  }
  return c->status;
}

int bezk_set_format(BezkContext* c, const char* specifier) {
  if (!c) return kBezkInvalid;
  c->status = 0;
  char f[3];
  if (bezk_parse_format(f, specifier)) {
    bezk_message(c, std::string("[WARNING] invalid format specifier \"") + (specifier ? specifier : "NULL") +
                        "\" ignored\n");
    return c->status;
  }
  if (std::string_view(f) != c->format) {
    std::snprintf(c->format, sizeof c->format, "%s", f);
    bezk_reload_glyph(c);
  }
  return c->status;
}

int bezk_write_glyphs(BezkContext* c, const char* cha_path, const char* out_path, int* written) {
  if (written) *written = 0;
  if (!c) return kBezkInvalid;
  int result = 0;
  auto first = [&](int st) {
    if (result == 0) result = st;
  };
  if ((c->has_font_info || bezk_font_info(c) == 0) && open_cha_file(c, cha_path) == 0 && bezk_check_layout(c) == 0) {
    bezk_message(c, std::string("[NOTE] writing BE/ZK data to \"") + (out_path ? out_path : "") + "\n");
    if (open_bezk_font(c, out_path) == 0) {
      const int n = static_cast<int>(c->reader->glyphs.size());
      std::string name;
      for (int g = 0; g < n; ++g) {
        if (!bezk_load_glyph(c, g)) {
          bezk_message(c, "[WARNING] glyph info not available for index " + std::to_string(g) + "\n");
          continue;
        }
        const int number = bezk_character_number(c, name);
        if (number == 0) {
          bezk_message(c, "[ERROR] no Brenno number for glyph index " + std::to_string(g) + "\n");
          continue;
        }
        bezk_message(c, "[NOTE] now writing character (glyph): " + std::to_string(number) + " (" + name + ")\n");
        if (improve_for_font_import(c)) {
          bezk_message(c, "[ERROR] font import improver failed, character not written\n");
          continue;
        }
        if (write_bezk_character(c, number) == 0 && written) ++*written;
      }
      c->status = 0;
    } else {
      first(c->status);
    }
  } else {
    first(c->status);
  }
  close_bezk_font(c);
  first(c->status);
  close_cha_file(c);
  return c->status = result;
}

int bezk_convert_font(BezkContext* c, const char* cha_path, const char* out_path, const char* format, int bodysize) {
  if (!c) return kBezkInvalid;
  if (bezk_set_bodysize(c, bodysize) == 0 && bezk_set_format(c, format) == 0) {
    int written = 0;
    bezk_write_glyphs(c, cha_path, out_path, &written);
    if (c->status == 0 && written == 0) c->status = kBezkNoGlyph;
  }
  return c->status;
}

int bezk_write_vtm(BezkContext* c, const char* vtm_path, int bodysize, const VtmHeaderLines* lines) {
  if (!c) return kBezkInvalid;
  if (!c->has_font_info && bezk_font_info(c)) return c->status;
  if (!vtm_path || !*vtm_path) {
    bezk_message(c, "[ERROR] no VTM file path specified\n");
    return c->status = kBezkInvalid;
  }
  if (bodysize <= 0) {
    bezk_message(c, "[WARNING] invalid bodysize " + std::to_string(bodysize) + ", using 1000 instead\n");
    bodysize = 1000;
  }
  const orl::cff::TxFontInfo& info = c->reader->info;
  // A font of 0 units per em counts 1000 units.
  const float s = static_cast<float>(bodysize) / static_cast<float>(info.units_per_em ? info.units_per_em : 1000);
  orl::SafeFileWriter w(vtm_path);
  if (!w.open()) {
    bezk_message(c, std::string("[ERROR] cannot open VTM file \"") + vtm_path + "\"\n");
    return c->status = kBezkVtmOpen;
  }
  bezk_message(c, std::string("[NOTE] writing VTM data to \"") + vtm_path + "\n");
  std::string out = "StartFontMetrics\n";
  // A CFF string may hold line breaks; a VTM value is one line.
  auto one_line = [](std::string v) {
    for (char& ch : v)
      if (ch == '\n' || ch == '\r') ch = ' ';
    return v;
  };
  auto cff_or_slot = [&](const char* key, int id, int slot) {
    if (id >= 0) {
      out += std::string(key) + " " + one_line(bezk_cff_string(c, id)) + "\n";
    } else if (slot >= 0 && lines && lines->slot(slot)[0]) {
      out += std::string(lines->slot(slot)) + "\n";
    } else {
      bezk_message(c, std::string("[WARNING] ") + key + " entry missing in VTM output\n");
    }
  };
  out += std::string("FontName ") + one_line(bezk_cff_string(c, info.font_name)) + "\n";
  cff_or_slot("FamilyName", info.family_name, 30);
  cff_or_slot("FullName", info.full_name, 3);
  cff_or_slot("Copyright", info.copyright, 0);
  cff_or_slot("Notice", info.notice, -1);
  cff_or_slot("Version", info.version, 1);
  out += info.is_fixed_pitch ? "IsFixedPitch true\n" : "IsFixedPitch false\n";
  char buf[96];
  std::snprintf(buf, sizeof buf, "Slant %d\nBodysize %d\nUnderlinePosition %d\nUnderlineThickness %d\n",
                orl::ftn::nint(info.italic_angle / 65536.0 * 10.0), bodysize,
                orl::ftn::nint(info.underline_position * s), orl::ftn::nint(info.underline_thickness * s));
  out += buf;
  if (lines) {
    for (int k = 4; k <= 47; ++k) {
      const bool wanted = k == 4 || k == 6 || (k >= 9 && k <= 27) || k == 29 || k >= 31;
      if (wanted && lines->slot(k)[0]) out += std::string(lines->slot(k)) + "\n";
    }
  }
  out += "EndFontMetrics\n";
  w.write(out.data(), out.size());
  if (!w.commit()) {
    bezk_message(c, std::string("[ERROR] cannot open VTM file \"") + vtm_path + "\"\n");
    return c->status = kBezkVtmOpen;
  }
  return c->status = 0;
}

int import_otf_font(const char* font_path, const char* cha_path, const char* out_path, const char* vtm_path,
                    const char* format, int bodysize, MsgProcedure msg) {
  BezkRecovery recovery;
  VtmHeaderLines* lines = nullptr;
  BezkContext* c = nullptr;
  int status = 0;
  try {
    lines = otf_header_vtm_lines(font_path, bodysize);
    c = bezk_context_new(font_path, &status, msg, &recovery);
    if (c && status == 0) {
      status = bezk_convert_font(c, cha_path, out_path, format, bodysize);
      if (vtm_path && *vtm_path) {
        int keep = c->status;
        bezk_write_vtm(c, vtm_path, bodysize, lines);
        c->status = keep;
      }
    }
  } catch (const BezkFatal& f) {
    status = f.status;
  } catch (const std::bad_alloc&) {
    if (msg) msg(0, "[FATAL] cb_malloc callback out of memory\n");
    status = kBezkNoMemory;
  }
  bezk_context_free(c);
  free_vtm_header_lines(lines);
  return status;
}

int bezk_load_single_glyph(BezkContext* c, int glyph) {
  if (!c) return kBezkInvalid;
  c->bodysize = 1000;
  std::snprintf(c->format, sizeof c->format, "be");
  bezk_load_glyph(c, glyph);
  return c->status;
}

void bezk_console_message(int level, const char* text) {
  if (level == 0 && text) std::fputs(text, stdout);
}
