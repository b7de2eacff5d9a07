// Character access of record files: rws_char reads and writes whole stored
// character records by number and operation keyword.
//
//   rws_char(op, unit, number, mode, buffer, capacity, header, dir, dir_cap,
//            points, point_cap, status, op_len, mode_len)
//
// The unit's buffer, capacity and mode are those of rws_file. The keyword
// (upper or lower case, blank-padded):
//   READ  NEXT (from -1: the first)  PREV        copy a character out
//   WRITE  store unless identical to the stored copy (dates of ZK/SC ignored)
//   OVER   store without the comparison
//   NEW    add (19 when the number exists)
//   APP    add under the next free number (returned in number and header[3])
//   DEL    remove the index entry (the last entry takes its place until the
//          order is settled: rws_file and settle_index write it back)
//   anything else: read when the character exists, otherwise add it.
// header: RwsCharHeader floats (element i = record word i, i < t, with
// t = m + f + 2 <= 17); dir and points: the directory and the point area as
// stored, with their capacities in words. On return the number is 0..65534.
// Status 0, 3 (read error or inconsistent record), 4 (write error), 17 (no
// room: header limit, buffer, or the caller's arrays), 18 (not found), 19.
// A new character that needs index room moves the records up by one record
// (in the buffer, or in the file through a temporary file); in whole-file
// mode a write that does not fit packs the file, then switches the mode to
// record mode after a save. Every length and position read from the file
// is checked against the record, the buffer and the file.
//
//   rws_prepare_write(number, mode, buffer, header, dir, points, result,
//                     mode_len): result 0 identical, 1 different, 18 not in
//   the index. In record mode it cannot see the file and answers 1.
#pragma once

#include <cstdint>

extern "C" {

void rws_char(const char* op, const int* unit, int* number, char* mode, std::int16_t* buffer, const int* capacity,
              float* header, std::int16_t* dir, const int* dir_cap, std::int16_t* points, const int* point_cap,
              int* status, int op_len, int mode_len);

void rws_prepare_write(const int* number, const char* mode, const std::int16_t* buffer, const float* header,
                       const std::int16_t* dir, const std::int16_t* points, int* result, int mode_len);

}  // extern "C"

namespace orl::rws {

enum class CharOp { Read, Next, Prev, Write, Over, New, App, Del, Other };

// The operation of a keyword ("read ", "NEXT", ...).
CharOp char_op(const char* op, int len);

}  // namespace orl::rws
