/*
 * Builds the command and message table and answers look-ups in it. init_command_tables copies a
 * constant image into cmdtab and has to run first, since an all-zero table matches no command.
 * lookup_command then turns a typed line into a 1-based number, which command_group accepts.
 */
#include "cmdsys/cmdtab.h"

#include <cstring>

#include "cmdsys/cmdtab_data.h"

namespace orl::cmdsys {

CmdTab cmdtab{};

namespace {

// The constant table, built once.
const CmdTab& initial_table() {
  static const CmdTab table = [] {
    CmdTab t;
    std::memset(&t, ' ', sizeof t);
    // Twenty four-byte entries fill a record: k = 45 lands in record 2 at byte 20. The fourth byte
    // is the kind letter.
    for (int k = 0; k < kCommandCount; ++k) std::memcpy(&t.record[k / 20][(k % 20) * 4], data::kCommandEntries[k], 4);
    for (int n = 0; n < kMessageCount; ++n) {
      const char* text = data::kMessages[n];
      std::memcpy(t.record[kCommandRecords + n], text, std::strlen(text));
    }
    return t;
  }();
  return table;
}

}  // namespace

int param_kind_code(char letter) {
  switch (letter) {
    case 'i': return kInt;
    case 'r': return kReal;
    case 'c': return kChar;
    case 's': return kChar2;
    case 't': return kTypeface;
    case 'a': return kArchive;
    case 'q': return kText;
    default: return kNone;
  }
}

void init_command_tables() { cmdtab = initial_table(); }

int lookup_command(char* line, int& number, int& kind, int len) {
  kind = 0;
  number = 5;
  if (line == nullptr || len <= 0) return 0;
  // The signed compare makes bytes from 0x80 up count as blank; a line starting so, or with a lone
  // c, yields number 5.
  auto below_bang = [](char c) { return static_cast<signed char>(c) < '!'; };
  if (below_bang(line[0]) || ((line[0] == 'c' || line[0] == 'C') && (len < 2 || below_bang(line[1])))) return 0;
  for (int i = 0; i < len; ++i)
    if (line[i] == '\r') line[i] = ' ';
  char name[3] = {' ', ' ', ' '};
  for (int i = 0; i < 3 && i < len; ++i) {
    if (line[i] >= 'A' && line[i] <= 'Z') line[i] = static_cast<char>(line[i] - 'A' + 'a');
    name[i] = line[i];
  }
  for (int r = 0; r < kCommandRecords; ++r) {
    for (int e = 0; e < 20; ++e) {
      const char* entry = &cmdtab.record[r][e * 4];
      if (std::memcmp(entry, name, 3) == 0) {
        // Record 2, entry 3 gives 44.
        number = r * 20 + e + 1;
        kind = param_kind_code(entry[3]);
        return 0;
      }
    }
  }
  number = -1;
  return 0;
}

int command_group(int number) {
  if (number < 1 || number > kCommandCount) return 0;
  return data::kCommandGroups[number - 1];
}

// The view spans the whole blank-padded record and has no terminating NUL.
std::string_view message_record(int n) {
  if (n < 1 || n > kMessageCount) return {};
  return {cmdtab.record[kCommandRecords + n - 1], 80};
}

}  // namespace orl::cmdsys
