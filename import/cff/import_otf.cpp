// The OpenType-CFF import driver and its VTM writer (see import_otf.h).
#include "import/cff/import_otf.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "fontfiles/fortran_style.h"
#include "import/cff/bezk.h"
#include "import/impimp.h"
#include "import/ordered_work.h"
#include "import/sfnt/sfnt_file.h"
#include "outside/molvar/molvar_improve.h"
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

namespace {

// What a context of a thread of its own tells, kept for the glyph's turn.
using Told = std::vector<std::pair<int, std::string>>;
thread_local Told* t_told = nullptr;
void keep_told(int level, const char* text) {
  if (t_told) t_told->emplace_back(level, text ? text : "");
}

// A glyph loaded and improved on a thread of its own.
struct PreparedCffGlyph {
  bool loaded = false;       // bezk_load_glyph gave the glyph's information
  int fatal = 0;             // the status of a fatal error (what was told before it is kept)
  bool fatal_improving = false;  // it came from the passes
  int improve_status = 0;
  BezkGlyphInfo info{};
  Told load_told, improve_told;
  BezkOutline outline;
};

// A thread's context: the font's reader lent by the import's context, the
// same bodysize and format, messages kept when the import tells any.
struct GlyphContext {
  BezkContext c;
  GlyphContext(const GlyphContext&) = delete;
  GlyphContext& operator=(const GlyphContext&) = delete;
  GlyphContext() = default;
  GlyphContext(GlyphContext&& o) noexcept = delete;
  void lend(const BezkContext* from) {
    c.reader.reset(from->reader.get());
    c.has_font_info = from->has_font_info;
    c.font_path = from->font_path;
    c.cff_offset = from->cff_offset;
    c.cff_length = from->cff_length;
    c.bodysize = from->bodysize;
    std::snprintf(c.format, sizeof c.format, "%s", from->format);
    c.msg = from->msg ? keep_told : nullptr;
  }
  ~GlyphContext() { (void)c.reader.release(); }
};

void replay(const BezkContext* c, const Told& told) {
  if (!c->msg) return;
  for (const auto& [level, text] : told) c->msg(level, text.c_str());
}

// Glyph g as the import's loop does it, told messages and all.
int write_one_glyph(BezkContext* c, int g, int* written) {
  std::string name;
  if (!bezk_load_glyph(c, g)) {
    bezk_message(c, "[WARNING] glyph info not available for index " + std::to_string(g) + "\n");
    return 0;
  }
  std::vector<int> more;
  const int number = bezk_character_number(c, name, &more);
  if (number == 0) {
    bezk_message(c, "[ERROR] no Brenno number for glyph index " + std::to_string(g) + "\n");
    return 0;
  }
  bezk_message(c, "[NOTE] now writing character (glyph): " + std::to_string(number) + " (" + name + ")\n");
  if (improve_for_font_import(c)) {
    bezk_message(c, "[ERROR] font import improver failed, character not written\n");
    return 0;
  }
  if (write_bezk_character(c, number) == 0 && written) ++*written;
  for (int m : more)  // the same glyph for the other codes the cmap gives it
    if (write_bezk_character(c, m) == 0 && written) ++*written;
  return 0;
}

}  // namespace

int bezk_write_glyphs(BezkContext* c, const char* cha_path, const char* out_path, int* written) {
  if (written) *written = 0;
  if (!c) return kBezkInvalid;
  int result = 0;
  auto first = [&](int st) {
    if (result == 0) result = st;
  };
  if ((c->has_font_info || bezk_font_info(c) == 0) && open_cha_file(c, cha_path) == 0 && bezk_check_layout(c) == 0) {
    bezk_message(c, std::string("[NOTE] writing BE/ZK data to \"") + (out_path ? out_path : "") + "\"\n");
    if (open_bezk_font(c, out_path) == 0) {
      const int n = static_cast<int>(c->reader->glyphs.size());
      // Every glyph but the last is loaded and improved by several threads
      // (for a large font) and numbered and written here in glyph order,
      // with the messages each gives at its turn; the last goes through the
      // import's own context, which then holds it as after a plain loop.
      const int threads = std::min(orl::import::import_threads(), std::max(1, n / 64));
      std::vector<GlyphContext> contexts(threads > 1 ? static_cast<std::size_t>(threads) : 0);
      for (GlyphContext& w : contexts) {
        w.lend(c);
        w.c.contour_header_after_passes = true;
      }
      // Every glyph loaded here is improved before it is written: its
      // contour header is made after the passes (for the import's own
      // context while the glyphs are written, also when one is fatal).
      struct HeaderAfterPasses {
        BezkContext* c;
        explicit HeaderAfterPasses(BezkContext* k) : c(k) { c->contour_header_after_passes = true; }
        ~HeaderAfterPasses() { c->contour_header_after_passes = false; }
      } header_after_passes(c);
      const int spread = contexts.empty() ? 0 : n - 1;
      orl::import::for_each_in_order<PreparedCffGlyph>(
          spread, contexts,
          [&](int g, PreparedCffGlyph& p, GlyphContext& w) {
            p.loaded = false;
            p.fatal = p.improve_status = 0;
            p.fatal_improving = false;
            p.load_told.clear();
            p.improve_told.clear();
            t_told = &p.load_told;
            try {
              if (const BezkGlyphInfo* info = bezk_load_glyph(&w.c, g)) {
                p.loaded = true;
                p.info = *info;
                t_told = &p.improve_told;
                p.improve_status = improve_for_font_import_passes(&w.c);
                if (p.improve_status == 0) bezk_take_outline(&w.c, p.outline);
              }
            } catch (const BezkFatal& f) {
              p.fatal = f.status;
              p.fatal_improving = p.loaded;
            }
            t_told = nullptr;
          },
          [&](int g, PreparedCffGlyph& p) {
            auto fatal = [&] {
              c->status = p.fatal;
              if (c->recovery) c->recovery->status = p.fatal;
              throw BezkFatal{p.fatal};
            };
            replay(c, p.load_told);
            if (p.fatal && !p.fatal_improving) fatal();
            if (!p.loaded) {
              bezk_message(c, "[WARNING] glyph info not available for index " + std::to_string(g) + "\n");
              return;
            }
            std::string name;
            std::vector<int> more;
            const int number = bezk_number_of_glyph(c, p.info.id, name, g, &more);
            if (number == 0) {
              bezk_message(c, "[ERROR] no Brenno number for glyph index " + std::to_string(g) + "\n");
              return;
            }
            bezk_message(c, "[NOTE] now writing character (glyph): " + std::to_string(number) + " (" + name + ")\n");
            p_msg_procedure = c->msg;  // as the passes would have stored it
            replay(c, p.improve_told);
            if (p.fatal) fatal();
            if (p.improve_status) {
              bezk_message(c, "[ERROR] font import improver failed, character not written\n");
              return;
            }
            if (write_bezk_outline(c, p.outline, number) == 0 && written) ++*written;
            for (int m : more)  // the same glyph for the other codes the cmap gives it
              if (write_bezk_outline(c, p.outline, m) == 0 && written) ++*written;
          });
      for (int g = spread; g < n; ++g) write_one_glyph(c, g, written);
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
  bezk_message(c, std::string("[NOTE] writing VTM data to \"") + vtm_path + "\"\n");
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
    for (int k = 4; k < VtmHeaderLines::kSlots; ++k) {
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
    // A file cut short (or whose directory points past its end) is refused
    // before anything is written, though its CFF data may be whole: its
    // other tables are not all there.
    if (c && status == 0) {
      if (const std::string damage = sfnt_file_damage(font_path); !damage.empty()) {
        if (msg) msg(0, ("[FATAL] cannot read \"" + std::string(font_path) + "\" whole: " + damage + "\n").c_str());
        status = kBezkNoCff;
      }
    }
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
