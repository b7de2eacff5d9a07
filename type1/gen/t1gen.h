// The Type 1 generator: every "run" of the command file named in the
// command system's file block is one job that turns a hinted ZI or ZB
// typeface into a Type 1 font program (".t1"), a PFB, a PFM and an AFM.
//
//   std::memset(&cmdsys::iofile, ' ', sizeof cmdsys::iofile);
//   copy "T1 Processing" into iofile.title, the job file into iofile.command,
//   the layout (CHA) path into iofile.parameter;
//   cmdsys::init_units(); cmdsys::init_command_tables(); cmdsys::init_stem_capacity();
//   t1gen(callback);                    // every message through callback(0, text)
//
// A job file, as the conversion pipeline writes one:
//
//   l
//   arc 9999,9999,9999
//   typ Font.zb,Font.af,Font.t1         (source, kerning AFM or TFM, output)
//   cto  70.0
//   fli 3                               (0/default hints, 1 none, 2 tolerance 555, 3 counter hints)
//   cin ANNum                           (the layout's code column)
//   run
//   end
//
// The source's last character 'b' marks ZB input (cubic outlines, scaled
// plainly), anything else ZI input (ZK outlines, curve-converted). Beside
// the source the job reads Font.vtm (required) and Font.st (the stem
// statistics, optional). The output files are the output path with its
// first ".t1" replaced by ".pfb", ".pfm" and ".afm" (appended when the path
// holds no ".t1"). Every file is written through the safe writer.
//
// What lives for the whole call (the callback, the Subrs counter, the
// job-done mark, the Private parameters, the part lists and the body size)
// is one T1GenCall object; nothing of a job survives into the next one
// except that. Not reentrant: the command system's blocks and the
// charstring key are process-wide.
#pragma once

#include <cstdint>
#include <string>

#include "stems/width_check.h"  // MsgProcedure

namespace orl::type1 {

// Runs every job of the command file. No result: every outcome is a
// message ("successful completion\n" ends a job that wrote all its files).
void t1gen(MsgProcedure callback);

// Sends message `code` of the generator's table, "%d" filled with the
// place and "%s" with the text (often a path: never cut), to the callback
// of the running call (level 0). 4380 also writes "StemSnap-array will not
// be filled!" on the standard output. A code not in the table sends
// nothing.
void t1_message(int code, int place, const std::string& text);

// The text of a code with its placeholders filled, "" for a code not in
// the table.
std::string t1_message_text(int code, int place, const std::string& text);

// The job's derived paths: the VTM file (everything from the last '.' of
// the file name replaced by ".vtm"), the statistic file (the two
// characters after the last '.' replaced by "st") and the delivery files.
std::string t1_vtm_path(const std::string& source);
std::string t1_statistic_path(const std::string& source);
std::string t1_delivery_path(const std::string& output, const char* extension);  // ".pfb", ".pfm", ".afm"

// The kind of a kerning file from the character after the last '.': 1 AFM
// ('a'), 2 TFM ('t'), 0 none.
int t1_kerning_kind(const std::string& path);

}  // namespace orl::type1
