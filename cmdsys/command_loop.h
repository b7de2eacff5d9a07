// The command loop of the engines and the run set-up around it.
//
//   std::memset(&iofile, ' ', sizeof iofile);  // title, command and parameter paths
//   init_units(); init_command_tables(); init_stem_capacity();
//   protocol_reset();
//   int state = 0;
//   for (;;) {
//     command_loop(state);      // 2: a job to process (`run`); -1 `end`;
//     if (state != 2) break;    // -2 end of input; -3 files not assigned
//     ... process the job ...
//   }
//   protocol_close();
//
// The first call of a run (state other than 2) assigns the command file
// (unit 12) and the parameter file (unit 14) from iofile and applies the
// `ini` defaults. Each job uses the typefaces and archives of the previous
// job of the run unless it names its own. A command or parameter file that
// cannot be opened or read gives message 155 and state -3; the process
// never stops. At the end of the input the command unit is closed.
#pragma once

#include <cstdint>

#include "stems/width_check.h"  // MsgProcedure

namespace orl::cmdsys {

void init_stub();
// Assigns the command and parameter files; status 0, or 1 when one of
// them cannot be opened or read (message 155 given).
void assin4(int& status);
int command_loop(int& state);
// Reads commands from the from-2 typeface's file on unit 29 (opened first
// when open_switch is 1). status: -10 the file cannot be used, -1 after
// `end`, -2 at its end, unchanged after `run`. keep_switch 0 undoes `l` and
// `p` at once; the echo and protocol flags are restored in every case.
int include_command_file(int& status, int open_switch, int keep_switch);

// The header of a new typeface made from an existing one (16-bit words,
// numbered from 1 as the record files count them). capacity: the words
// both headers hold; status 1 when the source's lengths do not fit
// (target untouched), else 0.
void build_typeface_header(const std::int16_t* source, const char* name, const char* ext, std::int16_t* target,
                           int name_len, int ext_len, int capacity, int& status);

// The path buffers of the job's typefaces.
struct TypefacePathRefs {
  char* from1;
  char* target;
};
void from2_path(char*& path);
void typeface_paths(TypefacePathRefs& refs);

// The selection filter: result 0 process, 1 skip, 2 nothing further is
// selected; in range mode the number moves to the start of the next range
// less 1.
void char_selected(int& number, int& result);

// The TrueType generator's entry points, installed by its library (which
// depends on this one). The first element of the loop record is the loop
// state, the second a job slot.
struct TtGenerator {
  void (*command_loop)(int* record) = nullptr;
  void (*reset_params)() = nullptr;
  int (*tt1)(MsgProcedure callback, void* job) = nullptr;
  int (*zbtt)(MsgProcedure callback, void* job) = nullptr;
};
void install_tt_generator(const TtGenerator& generator);
void remove_tt_generator();

// One TrueType generation each: the generators' command loop, then tt1 or
// zbtt unless the loop ended with a negative state. Without an installed
// generator the run says so on the terminal and in the protocol.
void call_tt1(MsgProcedure callback);
void call_zbtt(MsgProcedure callback);

}  // namespace orl::cmdsys
