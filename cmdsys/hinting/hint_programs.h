// The two autohinting programs of the command system.
//
// zi1 hints the characters of ZK or ZI typefaces into ZI typefaces (or
// gathers their stem statistics, or rewrites their outlines prepared for the
// grid); bezb does the same for BE typefaces into ZB typefaces, whose
// characters keep their Bézier points and carry counter hints (white
// stems). Both run the jobs of the command file named in iofile, one job per
// `run`, as the command system's job set-up (hint_setup.h) checks them:
//
//   std::memset(&iofile, ' ', sizeof iofile);
//   copy "ZI Processing" (NUL-terminated) into iofile.title, the command
//   file path (NUL-terminated) into iofile.command, " " into unit_digits;
//   init_units(); init_command_tables(); init_stem_capacity();
//   init_zi_maxalloc(); init_be_maxalloc();
//   char target[kPathLength];   // cmdsys/blocks.h: the system's PATH_MAX
//   int result = zi1(callback, target);
//
// The callback (may be null) gets level 0 and one text: "character <code>
// converted to ZI-Format." at the top of every character iteration, naming
// the character the previous iteration handled (the key character in the
// first two of a job), and the reports of failed steps. The target buffer
// (kPathLength characters) receives the target path of every accepted job,
// whole and ended by a NUL.
// One line per written character goes to standard output (the terminal
// layer). A clean run writes no protocol file.
//
// Result: 0 when the command input has ended, or the status of a group file
// that could not be read (1, 2, 3, -10); the command and protocol units are
// closed in every case. A character whose analysis fails (other than for
// memory) is written without hints, its outline as read, and named through
// the callback. Not reentrant: one run at a time per process.
#pragma once

#include <cstdint>

#include "cmdsys/hinting/char_steps.h"
#include "fontfiles/zi_file.h"
#include "stems/width_check.h"  // MsgProcedure

extern "C" {
int zi1(MsgProcedure callback, char* target_path);
int bezb(MsgProcedure callback, char* target_path);
}

namespace orl::cmdsys {

// The counter hints of a character just written into a ZB file, computed at
// 1000 units per em and written back with the character's own points.
// status: 0, 17 when a ZiChar cannot be had, or the status of the last
// character access. The step needs nothing beyond what the character's size
// asks for.
void add_white_stems(ZiFile* file, std::uint32_t& code, std::int32_t& contours, std::int32_t& points,
                     std::int32_t& status);

// The stem option word of a job by its `fsk` value.
std::int16_t option_word_for_fsk(int fsk);

}  // namespace orl::cmdsys
