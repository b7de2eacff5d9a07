// The generators' own command groups: the handlers of the numbered
// parameter commands that the command system leaves to the TrueType and
// Type 1 generators (groups 1, 5, 9, 10, 12, 14 to 17, 21 and 24 to 31).
//
//   CommandParams p; int number;
//   read_command(number, p);
//   if (exec_tt_group(command_group(number), number, p)) ...   // handled here
//   if (number == -1) ... the command input ends
//
// Every command is checked and stored as written, whether or not a job
// reads it again, so command files of the suite's other tools run
// unchanged. The values live in the command system's parameter blocks
// (cmdsys/blocks.h: gengrp, genjob and the words of cmdpar, cmdtext and
// stempar that the generators share). Bad values get their message and a
// default; the messages that ask (31, 41, 42, 44) end the command input when
// the operator ends, `ch3` overflows and bad names always end it.
#pragma once

#include "cmdsys/reader.h"

namespace orl::truetype {

// `ini` of the generators: the command system's defaults, then the
// generators' own (hinting mode -1, OS/2 option 0, grid 0, conversion
// tolerance 70.0, height-list switch 3, language "eng", blank texts and
// typefaces, empty `ch3` list). The kerning threshold and the two record
// lists keep their values.
void init_tt_defaults();

// Dispatches one command of a generator group to its handler. False when
// the group is not one of the generators' groups (nothing done then).
bool exec_tt_group(int group, int& number, const cmdsys::CommandParams& p);

// The parameter kind letter that the handler of a command expects (the
// command table's letter), 0 for a command of no generator group.
char tt_command_kind(int number);

}  // namespace orl::truetype
