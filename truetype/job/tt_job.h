// The TrueType generators' command loop and job reader.
//
//   reset_tt_params();
//   int state = 1;
//   tt_command_loop(state);           // 2 "run", -1 "end", -2 end of input,
//   if (state == 2) {                 // -3 command files not assigned
//     TtJobFiles files; TtJobSettings s; int status = 0;
//     read_tt_job(files, s, status);  // status 1: the job must not run
//   }
//
// The loop reads commands from the command system's command file
// (cmdsys/command_loop.h assigns it) and hands them to the command
// system's handlers or to the generators' own (tt_params.h). A second call
// with the state 2 (the next job of the same file) keeps every value set so
// far. The job reader turns the stored values into paths and numbers; its
// texts live in static job storage until the next read_tt_job.
#pragma once

#include <cstdint>

#include "cmdsys/command_loop.h"

namespace orl::truetype {

// The files of one job, NUL-terminated (the language code is exactly
// three characters without a NUL).
struct TtJobFiles {
  const char* source = nullptr;       // archive 1, name 1, extension 1 (default "zi")
  const char* second = nullptr;       // archive 2, name 2, 3 characters from extension 2 on
  const char* output = nullptr;       // archive 3, name 3, "ttf" or "ttc"
  const char* layout = nullptr;       // the layout (CHA) file: the parameter file field
  const char* key_column = nullptr;   // `cin`, default "BrennoNum"
  const char* code_column = nullptr;  // `cut`, default "UNINum"
  const char* language = nullptr;     // `lng` upper-cased, default "ENG"
  const char* extra = nullptr;        // archive 1, name 2, "zi" (name variants only; else empty)
};

struct TtJobSettings {
  float tolerance = 0;            // `cto`
  std::int16_t grid[2] = {0, 0};  // units per em (first `sgr` value)
  std::int32_t spacing_record = 0;
  std::int16_t kerning_threshold = 0;
  std::int16_t dropout_threshold = 0;
  std::int16_t dropout_rule = 0;
  std::int16_t name_variant = 0;
  std::int16_t x_stem = 0, y_stem = 0;
  std::int16_t x_cut_in = 0, y_cut_in = 0;
  std::int16_t x_min_distance = 0, y_min_distance = 0;
  std::int16_t drop_height_list = 0;
  std::int16_t unhinted = 0;
  std::int16_t editable_source = 0;
  std::int16_t os2_option = 0;
  std::int32_t status = 0;
};

// Reads one job: state as above. Returns 0.
int tt_command_loop(int& state);
// Empties the six stem-value lists (xsm, ysm, xss, yss, txs, tys). Returns 0.
int reset_tt_params();

// The job of the values read so far: status 0, 1 when a check fails (one
// message, the last failing of: no archive 28, no typeface 8, no grid 54,
// `ver` not 0 or 1 135), or the record file status of a spacing typeface
// that cannot be opened. settings.status is the same status. Returns 0.
int read_tt_job(TtJobFiles& files, TtJobSettings& settings, int& status);
// The same with the second typeface's extension "vtm".
int read_tt_job_vtm(TtJobFiles& files, TtJobSettings& settings, int& status);
// Points the eight references at the job's texts.
void set_tt_job_files(TtJobFiles& files);

// Turns a..z into A..Z up to the last non-blank character. Returns 0.
int upper_case_field(char* text, int length);

// The two tables that a spacing typeface's records ending in 7 fill (65535
// entries each, indexed by character code). A caller may give its own;
// without them the job reader uses tables of its own.
void set_spacing_tables(std::int32_t* first, std::int32_t* second);

// Decodes a spacing record as read by rws_char: the directory (its
// length in words 0 and 1 as block/word) holds (block, word, code) entries
// from word 2 on, each a position in the point area (whose length is in
// its words 0 and 1); the value triple that starts at an entry's position
// gives its first value to `first` and its third to `second`, both at the
// entry's code. Only records whose number ends in 7 are read. status 0, or
// 3 when a code lies outside the tables (that entry is skipped).
void read_spacing_record(int number, const std::int16_t* dir, int dir_words, const std::int16_t* points,
                         int point_words, std::int32_t* first, std::int32_t* second, int& status);
// The table from the positions of a point area of point_words words to the
// first directory entry (its word index) that starts there, -1 elsewhere.
void index_spacing_record(const std::int16_t* dir, int dir_words, int point_words, std::int32_t* index);

// The loop and the reset for the command system's seam (tt1 and zbtt are
// the job's; left null here).
cmdsys::TtGenerator tt_generator_entries();

}  // namespace orl::truetype
