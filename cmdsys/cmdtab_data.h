// Constant initial data of the command and message table (cmdtab_data.cpp).
#pragma once

namespace orl::cmdsys::data {

// Command k (1..300) is kCommandEntries[k - 1]: three name columns, blank
// padded, and the kind letter.
extern const char* const kCommandEntries[300];
// The handler group (1..31) of command k is kCommandGroups[k - 1].
extern const unsigned char kCommandGroups[300];
// Message n (1..424) is kMessages[n - 1], without its trailing blanks.
extern const char* const kMessages[424];

}  // namespace orl::cmdsys::data
