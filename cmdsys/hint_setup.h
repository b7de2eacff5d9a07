// Set-up of a hinting job: its checks, its typefaces opened and closed, the
// font header completed from key characters, the group file read and each
// group's files, and the report texts of processing statuses.
//
//   init_hint_job(job);                     // once per run
//   int refused = 0, zi = 0, ssc = 0; std::int16_t res[2];
//   check_zi_job(job, res, ssc, zi, refused);
//   if (!refused && read_group_file(st) == 0) { open ...; complete_zi_header(st); ... }
//   for (int mode = 0; mode != 1;) { next_character_group(gst, mode, path); ... }
//   close_zi_typeface(3, 1); close_zi_typeface(1, 0);
//
// Typefaces of a job: 1 source, 2 the group file (then each group's own
// files, the "prep.bf" stem width ranges, the group's ".pa" stem data and
// the key-character file), 3 target. Their paths are kept in tfpath (from1,
// target). Record-file typefaces are on units iounit.typeface1 (8) and
// iounit.typeface2 (10); ZI typefaces are held in hint_typefaces. Header
// words are addressed by their number (word 59 is header[59]); the body
// size (word 60) is read unsigned.
//
// Every failure is reported through the command system (error messages with
// prompt -2, free texts on the terminal and in the protocol) and returned as
// a status; a file that cannot be opened or read never stops the run.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "cmdsys/blocks.h"
#include "fontfiles/zi_file.h"
#include "stems/hint_job.h"
#include "stems/stem_trace.h"

namespace orl::cmdsys {

constexpr int kGroupLimit = 40;

struct TypefaceAddress {
  char archive[4];
  char name[10];
  char ext[2];
};

// The group table of a job and the group index list: index[0] is the
// current group's position (0 before the first), index[1..n] the group
// numbers of the job's selection in selection order.
struct GroupTable {
  int limit = kGroupLimit;
  int count = 0;
  TypefaceAddress entry[kGroupLimit];
  int n = 0;
  int index[kSelectionCapacity + 1] = {};
};
extern GroupTable group_table;

// The typeface buffers, character arrays and files of the job. A front end
// may set the buffers with their capacities before init_hint_job; those it
// leaves absent are made there (typeface buffers of 300000 words, arrays of
// 30000 points, a directory of 15600 words).
struct HintTypefaces {
  std::int16_t* source_header = nullptr;  // source typeface buffer (words numbered from 1 at [1])
  int source_capacity = 0;                // in words
  std::int16_t* target_header = nullptr;
  int target_capacity = 0;
  std::int16_t* point_codes = nullptr;    // the current character (HintJob fields 1, 2, 3, 5, 6)
  float* x = nullptr;
  float* y = nullptr;
  float* char_header = nullptr;           // 17 RwsCharHeader slots
  std::int16_t* contour_directory = nullptr;
  int point_capacity = 0;
  int directory_capacity = 0;
  char source_mode[1] = {' '};
  char target_mode[1] = {' '};
  ZiFile* zi_source = nullptr;
  ZiFile* zi_target = nullptr;
  int same_file = 0;                      // the ZI source is its own target
  int loop_position = 0;                  // of the character steps
  std::int32_t group_words[7] = {};       // per-group words, cleared for every group
};
extern HintTypefaces hint_typefaces;

// Largest character records accepted by the ZI access of the job.
constexpr std::int32_t kZiMaxAlloc = 300000;

// Group limit 40, the job record filled from the blocks and the arrays of
// hint_typefaces (fields 11 and 12 point at the source and target path
// fields), the group kind lookup
// installed in the stem library, then the run's stub and protocol reset.
int init_hint_job(stems::HintJob& job);
// The kind and switch of the current character group (cts and chr lists,
// `uac`), as the stem analysis asks for them.
void current_group_kind(std::int16_t& kind, std::int16_t& sw);

int check_zi_job(stems::HintJob& job, std::int16_t* resolution, int& selection_switch, int& source_is_zi,
                 int& refused);
int check_zb_job(stems::HintJob& job, std::int16_t* resolution, int& selection_switch, int& source_is_zi,
                 int& refused);

int read_group_file(int& status);
// mode in: 2 the stem data of the coming group, else the next group; out:
// 1 when no further group, 0 when read. path: the group's ".pa" path.
int next_character_group(int& group_status, int& mode, std::string& path);
int read_key_character(std::int32_t& code);

int open_rws_source(int& status);
int open_zi_source(ZiFile*& file, int& same_file, int& status);
int complete_rws_header(int& status);
int complete_zi_header(int& status);
int open_rws_rewrite_target(int& status);
int open_zi_rewrite_target(int& status);
void copy_header_to_zi(const std::int16_t* header, ZiFile* file);
int close_rws_typeface(int which, int save);
int close_zi_typeface(int which, int save);

// An 80-column report of a processing status (cut, never overrun).
void compose_status_text(const std::int32_t* values, std::string& text, int code);
// The file name of a path as a name field: the name blank-padded to 10
// columns, the extension from column 11; 80 columns.
void typeface_name_field(std::string& field, std::string_view path);
void zi_status_code(int zi_status, int& code);
// The text after the last separator ("/" or "\"); empty when there is none.
std::string path_tail(std::string_view path);

// Opens "testC.dat" for writing into the trace record; 1002 when it fails.
int open_trace_file(stems::StemTrace& trace);

}  // namespace orl::cmdsys
