// The command group handlers of the command system, called by the command
// loops (command_loop.h) and by the generators' command loop.
//
//   CommandParams p; int number;
//   read_command(number, p);
//   switch (command_group(number)) {
//     case 2: exec_dialog_commands(number, p.ints); break;
//     case 13: case 25: exec_stem_params(number, p.ints, p.reals); break;
//     ...
//   }
//   if (number == -1) ... the command input ends
//
// Every handler takes the command number in and out (it sets -1 to end the
// command input, after an operator's "end" or a list overflow) and the
// arrays read_command filled; it stores into the blocks of blocks.h and
// reports through error_message. Reals in font units are stored x 100.
#pragma once

namespace orl::cmdsys {

// Group 2: c, l, p, iex, man, rcf, prt, prp, tes, pag, ver, rwp, pus.
void exec_dialog_commands(int& number, const int* ints);
// Group 3: chi, cha, chs, che, sea, chr, chg, sts, cts.
void exec_char_selection(int& number, const int* names);
// Group 4: the typeface maintenance functions (function code and headline).
void exec_typeface_functions(int& number, const int* ints, const float* reals, const char* text, int text_len = 80);
// Group 6 (`typ`): three names of 10 and three extensions of 2 characters.
void exec_typ(int& number, const char* names, const char* exts);
// Group 8 (`arc`): three archive numbers, -1 when not given.
void exec_arc(int& number, const int* archives);

// Groups 13 and 25: stem lists, zones, grid, body size, serif lines.
void exec_stem_params(int& number, const int* ints, const float* reals);
void exec_group_23(int& number, const int* ints, const float* reals);
void exec_group_22(int& number, const int* ints, const float* reals, const int* names);
void exec_group_18(int& number, const int* ints, const float* reals);
void exec_group_11(int& number, const int* ints, const float* reals);
void exec_group_7(int& number, const int* ints, const float* reals);

// Collectors: append values of r1..r20 (or i1..i20) to a list with count
// and capacity; overflow 1 when the list is full and a value remains.
// positive: up to the first value that is not positive; nonzero: every
// value that is not 0. Reals are appended x 100.
void collect_positive_reals(const float* reals, int n, float* list, int& count, int capacity, int& overflow);
void collect_positive_ints(const int* ints, int n, int* list, int& count, int capacity, int& overflow);
void collect_nonzero_reals(const float* reals, int n, float* list, int& count, int capacity, int& overflow);

}  // namespace orl::cmdsys
