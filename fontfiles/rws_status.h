// Status codes of the record-file layer (rws_file, rws_index, rws_char and
// the record codecs). 0 is success.
#pragma once

#include <climits>

namespace orl::rws {

enum RwsStatus : int {
  kOk = 0,
  kNoAccess = 1,    // cannot be read, or written when opened for update; failed word I/O
  kMissing = 2,     // the file does not exist or cannot be opened
  kReadError = 3,   // read error, or a stored record or header is inconsistent
  kWriteError = 4,  // write error
  kBadUnit = 5,     // unit outside 1..99, or the file cannot be created
  kNoRoom = 17,     // buffer, header, index or a caller's array too small
  kNotFound = 18,   // no such character, or no next/previous one
  kExists = 19,     // the character exists already ("NEW")
};

constexpr int kRecordWords = 2048;  // words of one record
constexpr int kRecordBytes = 4096;
constexpr int kMaxUnit = 99;
// The longest path a file of this layer may have: the system's PATH_MAX
// less its NUL.
constexpr int kMaxPathLength = PATH_MAX - 1;

}  // namespace orl::rws
