// Record files: the container of ZK, BE, SC and the related font formats.
//
// A record file is made of records of 4096 bytes, each read and written whole
// as 2048 16-bit words; record n holds file bytes (n-1)*4096 .. n*4096-1.
// Word positions are (record >= 1, word 1..2048), absolute index
// (record-1)*2048 + word. Files are written little-endian; a file whose
// header word 1 (value 55) reads 14080 is "swapped": all its words are
// big-endian except header words 3..49, which hold text and keep file order.
//
// An open file is addressed by a unit number 1..99 whose stream sits in slot
// `unit` of fp_rwsrwb (shared by the whole process). The caller owns a buffer
// of 16-bit words and a one-letter access mode:
//   "s"  whole file in the buffer (word 1 of record 1 up to the end position
//        of the index); characters live in the buffer until the save
//   "b"  record by record: the buffer holds the header; characters are read
//        and written in the file directly
//   "S", "B"  the same for a swapped file
// The open picks "s" when the buffer can hold the whole file and the caller
// did not pass "b"/"B"; the character access may later change "s" to "b".
//
// Calling form (all arguments by reference; buffer index a is buffer[a-1];
// the text lengths follow the other arguments):
//
//   rws_file(op, unit, path, buffer, capacity, mode, status, path_len, mode_len)
//     op 1  open an existing file for update, read its header, choose the mode
//     op 2  create a new, empty file (build the header with rws_init_header,
//           then save); an existing file is replaced only by the first
//           successful save, so a failed run never loses it
//     op 3  save: the header (mode b) or the whole buffer (mode s); a whole-
//           file save goes through a temporary file renamed over the old one
//     op 4  open an existing file read-only
//     op 5  close the unit
//   Status (RwsStatus): 5 bad unit or cannot create, 17 capacity < 2048 (for
//   every operation) or buffer smaller than the header, 2 missing or not
//   openable, 1 not readable / not writable for update, 3 read error or a
//   damaged header, 4 write error. A failed open leaves the unit free.
//   The path is the first path_len characters without trailing blanks and
//   zero bytes (cut at the first zero byte); a path longer than the
//   system's PATH_MAX less one is refused (2 for an open, 5 for a create), never cut.
//
// Word-level routines (status 0, or 1 on a failed seek, short read or write;
// mode "S"/"B" converts the byte order, keeping the text words of record 1):
//   rws_read_block(file, n, buffer, mode, status, mode_len)     record n
//   rws_read_words(file, n, k, buffer, mode, status, mode_len)  first k words
//   rws_write_block(file, n, buffer, mode, status, mode_len)    record n
//   rws_swap_words(n, words)        swaps the bytes of n words
//   copy_words(source, n, target)   n words; n < 0 copies -n words backwards
#pragma once

#include <cstdint>
#include <cstdio>

extern "C" {

void rws_file(const int* op, const int* unit, const char* path, std::int16_t* buffer, const int* capacity,
              char* mode, int* status, int path_len, int mode_len);

void rws_read_block(std::FILE* file, const int* record, std::int16_t* buffer, const char* mode, int* status,
                    int mode_len);
void rws_read_words(std::FILE* file, const int* record, const int* count, std::int16_t* buffer, const char* mode,
                    int* status, int mode_len);
void rws_write_block(std::FILE* file, const int* record, std::int16_t* buffer, const char* mode, int* status,
                     int mode_len);
void rws_swap_words(const int* n, std::int16_t* words);
void copy_words(const std::int16_t* source, const int* n, std::int16_t* target);

}  // extern "C"

namespace orl::rws {

// True for the mode letters of a swapped (big-endian) file.
inline bool is_swapped_mode(char m) { return m == 'S' || m == 'B'; }
inline bool is_whole_mode(char m) { return m == 's' || m == 'S'; }

// The table of open streams by unit this copy of the layer works on:
// Haspin's fp_rwsrwb, unless a library that carries its own copy of the
// layer passes a table of its own (100 entries; nullptr goes back to
// fp_rwsrwb). With stamp_change_date false a save writes 0 into the change
// date instead of today.
void use_unit_table(std::FILE** files, bool stamp_change_date = true);
std::FILE** unit_table();

// Record mode keeps the records of a writable unit the layer opened in
// memory from its first record write on: reads and writes of the unit's
// records use them, and only a save (or the close) brings the file up to
// them, so an import writes each record of its target once instead of
// reading and writing it back for every character. A failed write then
// shows as a failed save (4). set_write_back(false) reads and writes every
// record in the file at once instead (for the units that start writing
// afterwards; tests compare the two). On at start.
void set_write_back(bool on);

// Number of 16-bit words the file of an open unit holds (its size / 2), or -1.
long unit_file_words(int unit);

// Moves every word from absolute index `first` up to `last` of the unit's
// file `shift` records (2048 words each) further, zeroing the vacated words
// and keeping the words before `first` in its record. The file is rewritten
// through a temporary file, so a failure leaves it as it was. Status 0, 3
// (read) or 4 (write).
int shift_file_records(int unit, long first, long last, char mode);

// Reads `count` words from absolute index `first` of the unit's file into
// dest (converted as the mode says). Status 0 or 3.
int read_file_words(int unit, long first, long count, std::int16_t* dest, char mode);

}  // namespace orl::rws
