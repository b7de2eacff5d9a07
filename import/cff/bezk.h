// The state and the routines of one OpenType-CFF import (a "BE/ZK
// context"): the font's CFF data, the outline of the glyph last loaded, the
// layout table that numbers the characters and the BE or ZK output font.
//
//   BezkRecovery rp;                       // fatal errors end here
//   int st = 0;
//   BezkContext* c = bezk_context_new(path, &st, cb, &rp);  // runs tx
//   if (c && bezk_load_glyph(c, 36)) ...   // c->x/y/codes, c->char_header
//   bezk_context_free(c);
//
// The CFF data is read by the font kit's tx (tx_dump.h) when the font is
// opened: every glyph's identifier, width, left edge and path is then at
// hand, and bezk_load_glyph replays a path into the path callbacks
// (cb_moveto, cb_lineto, cb_curveto, cb_endchar), which build the BE
// outline in font units. Every routine stores its BezkStatus in
// c->status and returns it; given no context it returns 999.
//
// Fatal errors (tx failed or its output cannot be parsed: 1000; memory: 1)
// go through bezk_fatal, which sends "[FATAL] ..." and throws BezkFatal.
// bezk_context_new, bezk_open_cff and import_otf_font catch it: a context
// being created is freed and none is returned; with a recovery point the
// status is also stored in it. No fatal error ends the process.
//
// Messages go to the MsgProcedure with level 0, prefixed "[NOTE] ",
// "[WARNING] ", "[ERROR] " or "[FATAL] ".
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "fontfiles/cha_table.h"
#include "import/cff/tx_dump.h"
#include "outside/contourcheck/records.h"

namespace orl::outline {
class RefitLabelling;
}

namespace orl::rws {
class RecordFont;
}

enum BezkStatus {
  kBezkOk = 0,
  kBezkNoMemory = 1,
  kBezkTooManyPoints = 2,
  kBezkCannotOpen = 3,
  kBezkNoCff = 4,
  kBezkNoReader = 5,
  kBezkNoFontInfo = 6,
  kBezkNoGlyph = 7,
  kBezkNoString = 8,
  kBezkStringUnreadable = 9,
  kBezkNoOutline = 10,
  kBezkZkFailed = 11,
  kBezkOutputOpen = 12,
  kBezkOutputCreate = 13,
  kBezkOutputSave = 14,
  kBezkOutputClose = 15,
  kBezkLayoutOpen = 16,
  kBezkLayoutColumn = 17,
  kBezkVtmOpen = 18,
  kBezkInvalid = 999,
  kBezkReaderFatal = 1000,
};

// Where a fatal error returns to: the status it carried.
struct BezkRecovery {
  int status = 0;
};

// The engine's fatal error, thrown by bezk_fatal and caught at the entries.
struct BezkFatal {
  int status;
};

// The glyph information the reader gives per glyph index.
struct BezkGlyphInfo {
  int id;     // string identifier of the name (name-keyed) or the CID
  int width;  // advance width, rounded
  int left;   // left edge of the bounding box, rounded down
};

constexpr int kBezkPointBlock = 20000;       // point capacity after a reset; growth step
constexpr int kBezkCharHeaderWords = 600;    // character header capacity
constexpr int kBezkContourWords = 12002;     // contour header capacity; growth step
constexpr int kBezkFontBufferWords = 200000;  // header and record buffers of the output font
constexpr int kBezkUnit = 67;                 // record-file unit of the output font

struct BezkContext {
  BezkRecovery* recovery = nullptr;
  std::string font_path;
  std::int32_t cff_offset = 0, cff_length = 0;
  MsgProcedure msg = nullptr;
  std::unique_ptr<orl::cff::TxFont> reader;  // the font's CFF data, when open
  bool has_font_info = false;
  BezkGlyphInfo glyph_info{};
  bool has_glyph_info = false;
  int current_glyph = -1;

  // Layout numbering (bezk_output.cpp).
  ChaTable layout{};
  bool has_layout = false;
  bool layout_numbering = false;
  int brenno_key = -1, psname_key = -1, cid_key = -1;
  int first_made_up = 1, next_made_up = 1;
  // The layout's BrennoNum by PSName and by CID, first matching row (the
  // lookups of every glyph, made once per layout).
  std::unordered_map<std::string, int> number_by_name;
  std::unordered_map<int, int> number_by_cid;
  // With a UNINum column: the BrennoNum of each code point (first row),
  // and of each glyph the font's cmap reaches, the numbers of its codes in
  // ascending order (a glyph is numbered by its cmap first); the numbers
  // the cmap hands out, which a glyph's name then cannot take.
  std::unordered_map<int, int> number_by_code;
  std::unordered_map<int, std::vector<int>> numbers_by_glyph;
  std::unordered_set<int> cmap_numbers;

  // The outline of the glyph last loaded, in font units (or the bodysize
  // once scaled): codes 12 start, 13 corner, 14 control, 15 curve end.
  std::vector<float> x, y;
  std::vector<std::int16_t> codes;
  int point_capacity = 0, point_count = 0;
  int points_used = 0;  // highest count since the last reset: a reset clears only these
  std::vector<float> char_header;          // RwsCharHeader words 0..16 (m = 3)
  std::vector<std::int16_t> contour_header;  // ContourDirectory
  int contour_words_used = 0;  // words written since the last reset: a reset clears only these
  // Set while bezk_write_glyphs imports the glyphs: a BE glyph loaded then
  // gets its contour header from improve_for_font_import only, after the
  // passes (which read none), instead of once more before them.
  bool contour_header_after_passes = false;
  // The BE to ZK labelling with its refit (convert_be_to_zk), made when
  // first needed and kept for the glyphs after (it remembers the contours
  // it labelled).
  std::unique_ptr<orl::outline::RefitLabelling> refit;

  // Output font.
  std::unique_ptr<orl::rws::RecordFont> out_font;
  int output_unit = -1;
  std::string output_path;
  char access_mode = ' ';
  char format[3] = "be";
  int bodysize = 1000;

  int open_contour_start = -1;
  bool end_of_glyph = false;
  int status = 0;

  BezkContext();
  ~BezkContext();
};

// ---- Context, font and strings ------------------------------------------
BezkContext* bezk_context_new(const char* path, int* status, MsgProcedure msg, BezkRecovery* recovery);
void bezk_context_free(BezkContext* c);
// Closes what is open, locates 'CFF ' (3 no file, 4 no table or a table
// beyond the file's end), runs and parses tx (5 not started, 6 no glyph
// count or FontName, 1000 fatal).
int bezk_open_cff(BezkContext* c, const char* path);
void bezk_close_cff(BezkContext* c);
int bezk_font_info(BezkContext* c);
bool bezk_is_cid_font(const BezkContext* c);
int bezk_glyph_cid(const BezkContext* c, int glyph);
// "CID%d" in a CID-keyed font, else the name's text; the returned text is
// valid until the next call that fills the same buffer.
const char* bezk_glyph_name(BezkContext* c, int glyph);
// The text of a string identifier; -1 (or unknown): "(--- UNDEFINED
// STRING ---)" and status 8.
const char* bezk_cff_string(BezkContext* c, int id);
// min(length, 1023) bytes at CFF offset + offset of the font file; status
// 9 when nothing could be read for a nonzero length.
const char* bezk_read_cff_string(BezkContext* c, int length, int offset);
const char* bezk_cid_name(int number);
void bezk_message(const BezkContext* c, const std::string& text);
// Sends the fatal lines, stores the status and throws BezkFatal.
[[noreturn]] void bezk_fatal(BezkContext* c, int status);

// Path callbacks (coordinates 16.16).
void cb_newpath(BezkContext* c);
void cb_moveto(BezkContext* c, std::int32_t x, std::int32_t y);
void cb_lineto(BezkContext* c, std::int32_t x, std::int32_t y);
void cb_curveto(BezkContext* c, int flex, std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2,
                std::int32_t x3, std::int32_t y3);
void cb_closepath(BezkContext* c);
void cb_endchar(BezkContext* c);
// The reader's messages: type 1 warning, 2 error, 3 fatal.
void cb_message(BezkContext* c, int type, const char* text);
[[noreturn]] void cb_fatal(BezkContext* c);

// ---- Outline assembly (bezk_outline.cpp) --------------------------------
int bezk_reset_outline(BezkContext* c);
int bezk_reserve_points(BezkContext* c, int n);
int bezk_start_contour(BezkContext* c, std::int32_t x, std::int32_t y);
int bezk_close_contour(BezkContext* c);
// The character header of the points as they are; lsb is where the points'
// x = 0 lies. Afterwards the points' minimum is their x = 0 and slot 9 says
// where it lies.
int update_character_header(BezkContext* c, float advance, float lsb);
int update_contour_header(BezkContext* c);
int scale_be(BezkContext* c, float factor);
int convert_be_to_zk(BezkContext* c);
int improve_for_font_import(BezkContext* c);
// The same passes for a context of a thread of its own: Molvar's
// p_msg_procedure is left alone (the caller stores the callback when the
// character's turn comes); impimp's message goes to the context's callback.
int improve_for_font_import_passes(BezkContext* c);
// The glyph's information, or null (status says why).
const BezkGlyphInfo* bezk_load_glyph(BezkContext* c, int glyph);
int bezk_reload_glyph(BezkContext* c);

// ---- Output font and numbering (bezk_output.cpp) ------------------------
int open_bezk_font(BezkContext* c, const char* path);
int bezk_fill_font_header(BezkContext* c);
int write_bezk_character(BezkContext* c, int number);
// A loaded (and improved) outline taken out of a context, to be written
// later through another context as write_bezk_character writes its own.
struct BezkOutline {
  bool arrays = false;  // the context had its outline arrays and headers
  bool end_of_glyph = false;
  int open_contour_start = -1;
  std::vector<float> header, x, y;  // header: character header words 0..16
  std::vector<std::int16_t> codes, dir;
};
void bezk_take_outline(const BezkContext* c, BezkOutline& o);
int write_bezk_outline(BezkContext* c, BezkOutline& o, int number);
int close_bezk_font(BezkContext* c);
int open_cha_file(BezkContext* c, const char* path);
int bezk_check_layout(BezkContext* c);
// The loaded glyph's character number (0: none) and its name into `name`.
int bezk_character_number(BezkContext* c, std::string& name, std::vector<int>* more = nullptr);
// The same for the glyph of string identifier (or CID) id.
// The number of glyph `gid` (identifier `id`): by the font's cmap first
// (the further numbers its other codes reach go into *more), else by its
// name, else by a uniXXXX name's code point, else made up.
int bezk_number_of_glyph(BezkContext* c, int id, std::string& name, int gid = -1, std::vector<int>* more = nullptr);
int close_cha_file(BezkContext* c);
// True for the numbers made-up numbering passes over.
bool bezk_reserved_number(int number);
