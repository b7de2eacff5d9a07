// The import's context, its font, strings, messages and fatal errors, and
// the path callbacks (see bezk.h).
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <new>

#include "fontfiles/record_font.h"
#include "import/cff/bezk.h"
#include "import/cff_table.h"
#include "outline/refit_labelling.h"

namespace {

// The static buffers the text results live in.
char g_cid_name[32];
// Holds the text bezk_read_cff_string returns; each call clears it, so a returned pointer keeps
// its text only until the next call.
std::string g_string;

// Puts arg in place of every "%s" and copies all else as it stands, a lone "%" included. The
// inserted text is not scanned again, so a path that itself contains "%s" comes out unchanged.
std::string format_text(const char* fmt, const std::string& arg) {
  std::string out;
  for (const char* p = fmt; *p; ++p) {
    if (p[0] == '%' && p[1] == 's') {
      out += arg;
      ++p;
    } else {
      out += *p;
    }
  }
  return out;
}

}  // namespace

BezkContext::BezkContext() { ChaInit(&layout); }
// Does not call the close functions itself; bezk_context_free does so before its delete, so
// release a context through that.
BezkContext::~BezkContext() = default;

void bezk_message(const BezkContext* c, const std::string& text) {
  if (c && c->msg) c->msg(0, text.c_str());
}

// Does not return. The status goes into the context and the recovery record before the throw, so
// whoever catches BezkFatal finds it in both. A null context still throws.
void bezk_fatal(BezkContext* c, int status) {
  bezk_message(c, "[FATAL] longjump return caused by a fatal error\n");
  if (c) {
    c->status = status;
    if (c->recovery) c->recovery->status = status;
  }
  throw BezkFatal{status};
}

// Types 1 to 3 pick the prefix and any other type is dropped. Type 2 with the text "bad" sends
// "[ERROR] bad" and a newline.
void cb_message(BezkContext* c, int type, const char* text) {
  static const char* const kPrefix[] = {"", "[WARNING] ", "[ERROR] ", "[FATAL] "};
  if (type < 1 || type > 3) return;
  bezk_message(c, std::string(kPrefix[type]) + (text ? text : "") + "\n");
}

void cb_fatal(BezkContext* c) { bezk_fatal(c, kBezkReaderFatal); }

// A null path gives a context without a font. When the font does not open, the context is freed
// and null returned, so the reason is handed back through *status.
BezkContext* bezk_context_new(const char* path, int* status, MsgProcedure msg, BezkRecovery* recovery) {
  int dummy = 0;
  if (!status) status = &dummy;
  BezkContext* c = new (std::nothrow) BezkContext;
  if (!c) {
    if (msg) msg(0, "[ERROR] no memory for BE/ZK context\n");
    *status = kBezkNoMemory;
    return nullptr;
  }
  c->msg = msg;
  c->recovery = recovery;
  *status = 0;
  if (path) {
    *status = bezk_open_cff(c, path);
    if (*status != 0) {
      bezk_context_free(c);
      return nullptr;
    }
  }
  return c;
}

// Closing the output font saves it, so freeing a context can write a file. Call close_bezk_font
// beforehand when the status of that save matters.
void bezk_context_free(BezkContext* c) {
  if (!c) return;
  bezk_close_cff(c);
  close_bezk_font(c);
  close_cha_file(c);
  delete c;
}

int bezk_open_cff(BezkContext* c, const char* path) {
  if (!c) return kBezkInvalid;
  bezk_close_cff(c);
  c->status = 0;
  if (!path) return c->status = kBezkInvalid;
  c->font_path = path;
  std::int32_t offset = 0, length = 0;
  int st = find_cff_table(path, &offset, &length);
  struct stat sb {};
  // The sum is formed in long long so that two large 32-bit values cannot overflow. Offset 100
  // with length 50 needs a file of at least 150 bytes.
  if (st == 0 && (::stat(path, &sb) != 0 || offset < 0 || length <= 0 ||
                  static_cast<long long>(offset) + length > static_cast<long long>(sb.st_size)))
    st = kBezkNoCff;  // the table lies beyond the file's end
  if (st == kBezkCannotOpen) {
    bezk_message(c, format_text("[ERROR] can't open OTF/CFF file \"%s\"\n", path));
  } else if (st != 0) {
    bezk_message(c, format_text("[ERROR] invalid CFF range in file \"%s\"\n", path));
    st = kBezkNoCff;
  }
  if (st) {
    // Clears the font_path set above, so a failed open leaves no path behind for
    // bezk_read_cff_string.
    bezk_close_cff(c);
    return c->status = st;
  }
  c->cff_offset = offset;
  c->cff_length = length;
  try {
    auto font = std::make_unique<orl::cff::TxFont>();
    std::vector<std::string> fatal_lines;
    std::string why;
    int rs = orl::cff::read_tx_font(path, *font, fatal_lines, why);
    if (rs == orl::cff::kTxNotStarted) {
      bezk_message(c, "[ERROR] unable to create a new CFF context\n");
      bezk_message(c, "[ERROR] " + why + "\n");
      bezk_close_cff(c);
      return c->status = kBezkNoReader;
    }
    if (rs == orl::cff::kTxFatal) {
      for (const std::string& line : fatal_lines) cb_message(c, 3, line.c_str());
      cb_message(c, 3, why.c_str());
      bezk_close_cff(c);
      // Throws BezkFatal, which the last handler of this function turns into a returned status.
      // The close has to come first, since nothing after this call runs.
      cb_fatal(c);
    }
    c->reader = std::move(font);
    if (rs == orl::cff::kTxNoInfo) {
      c->reader.reset();
      bezk_message(c, "[ERROR] font info not available\n");
      bezk_close_cff(c);
      return c->status = kBezkNoFontInfo;
    }
  } catch (const std::bad_alloc&) {
    bezk_message(c, "[FATAL] cb_malloc callback out of memory\n");
    bezk_close_cff(c);
    c->status = kBezkNoMemory;
    if (c->recovery) c->recovery->status = kBezkNoMemory;
    return kBezkNoMemory;
  } catch (const BezkFatal& f) {
    return c->status = f.status;
  }
  return bezk_font_info(c);
}

void bezk_close_cff(BezkContext* c) {
  if (!c) return;
  c->reader.reset();
  c->font_path.clear();
  c->cff_offset = c->cff_length = 0;
  c->has_font_info = false;
  c->has_glyph_info = false;
  c->current_glyph = -1;
  // bezk_reset_outline sets the status to 0, so the caller's status is carried across it. Without
  // arrays there is nothing to reset, and skipping the call avoids allocating them just to close.
  if (!c->x.empty()) {
    int keep = c->status;
    bezk_reset_outline(c);
    c->status = keep;
  }
}

int bezk_font_info(BezkContext* c) {
  if (!c) return kBezkInvalid;
  if (!c->reader) {
    c->has_font_info = false;
    bezk_message(c, "[ERROR] font info not available\n");
    return c->status = kBezkNoFontInfo;
  }
  c->has_font_info = true;
  return c->status = 0;
}

bool bezk_is_cid_font(const BezkContext* c) { return c && c->has_font_info && c->reader->info.cid_keyed; }

int bezk_glyph_cid(const BezkContext* c, int glyph) {
  if (!c || !c->reader || glyph < 0 || glyph >= static_cast<int>(c->reader->glyphs.size())) return -1;
  return c->reader->glyphs[static_cast<std::size_t>(glyph)].id;
}

const char* bezk_cid_name(int number) {
  // The number is cut to 16 bits: the -1 that bezk_glyph_cid gives for an unknown glyph becomes
  // "CID65535".
  std::snprintf(g_cid_name, sizeof g_cid_name, "CID%d", static_cast<int>(static_cast<std::uint16_t>(number)));
  return g_cid_name;
}

const char* bezk_glyph_name(BezkContext* c, int glyph) {
  if (!c) return "";
  if (bezk_is_cid_font(c)) return bezk_cid_name(bezk_glyph_cid(c, glyph));
  return bezk_cff_string(c, bezk_glyph_cid(c, glyph));
}

const char* bezk_cff_string(BezkContext* c, int id) {
  if (!c) return "";
  // The placeholder comes with a status that stays set; a caller that carries on has to clear it,
  // as bezk_fill_font_header does.
  if (!c->reader || id < 0 || id >= static_cast<int>(c->reader->info.strings.size())) {
    c->status = kBezkNoString;
    return "(--- UNDEFINED STRING ---)";
  }
  return c->reader->info.strings[static_cast<std::size_t>(id)].c_str();
}

const char* bezk_read_cff_string(BezkContext* c, int length, int offset) {
  g_string.clear();
  if (!c) return g_string.c_str();
  const int n = length < 0 ? 0 : length > static_cast<int>(orl::cff::kMaxStringLength)
                                      ? static_cast<int>(orl::cff::kMaxStringLength)
                                      : length;
  if (std::FILE* f = c->font_path.empty() ? nullptr : std::fopen(c->font_path.c_str(), "rb")) {
    // The offset counts from the start of the CFF table, not of the file.
    const long at = static_cast<long>(c->cff_offset) + offset;
    if (offset >= 0 && offset < c->cff_length && std::fseek(f, at, SEEK_SET) == 0) {
      g_string.resize(static_cast<std::size_t>(n));
      g_string.resize(std::fread(g_string.data(), 1, g_string.size(), f));
      // Cuts the text at its first zero byte; the resize before has already dropped what a short
      // read did not deliver.
      g_string.resize(std::strlen(g_string.c_str()));
    }
    std::fclose(f);
  }
  if (g_string.empty() && length != 0) c->status = kBezkStringUnreadable;
  return g_string.c_str();
}

// ---- Path callbacks ------------------------------------------------------

void cb_newpath(BezkContext*) {}

void cb_moveto(BezkContext* c, std::int32_t x, std::int32_t y) { bezk_start_contour(c, x, y); }

void cb_lineto(BezkContext* c, std::int32_t x, std::int32_t y) {
  // The reservation fails once a status is set, so after a first error later points are ignored.
  // Coordinates are 16.16 fixed point: 98304 becomes 1.5.
  if (!c || bezk_reserve_points(c, 1)) return;
  const int k = c->point_count++;
  c->x[k] = static_cast<float>(x / 65536.0);
  c->y[k] = static_cast<float>(y / 65536.0);
  c->codes[k] = 13;
}

void cb_curveto(BezkContext* c, int, std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2,
                std::int32_t x3, std::int32_t y3) {
  // Room for all three points is taken at once, so a curve is stored whole or not at all.
  if (!c || bezk_reserve_points(c, 3)) return;
  const std::int32_t v[6] = {x1, y1, x2, y2, x3, y3};
  for (int i = 0; i < 3; ++i) {
    const int k = c->point_count++;
    c->x[k] = static_cast<float>(v[2 * i] / 65536.0);
    c->y[k] = static_cast<float>(v[2 * i + 1] / 65536.0);
    c->codes[k] = i < 2 ? 14 : 15;
  }
}

void cb_closepath(BezkContext* c) { bezk_close_contour(c); }

void cb_endchar(BezkContext* c) {
  if (!c) return;
  // Closing may append a line back to the contour's start, and bezk_reserve_points refuses points
  // once end_of_glyph is set, so the flag must come second.
  bezk_close_contour(c);
  c->end_of_glyph = true;
}
