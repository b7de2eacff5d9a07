// The font file header at the start of every record file, its character
// index and the date words.
//
// Header words are counted from 0 (word k is buffer[k]). The header is a
// chain of four blocks, each found through the length word of the one before:
//   0        header length h = 72 + 3n (79 + 3n with a 19-word metrics block);
//            stored signed, read as h + 65536 when negative
//   1        55, length of the identification block (words 1..55)
//   3..9     font name, 14 characters; 10..48 blanks; 49 format code
//            (words 3..49 are text and keep file byte order)
//   50..52   creation date: day 1..31, month 0 (January)..11, year
//   53..55   change date, rewritten by every save
//   56       metrics block length: 19 for SC BI SN GS G1..G5 VC VS V1 VE
//            (either case), 12 otherwise
//   57       1;  58 number of characters;  59.. metrics (60 body size)
//   68       1 (third block)          [75 in the 19-word variant]
//   69       index length 3 + 3n      [76]
//   70, 71   end position: record and word of the last word used  [77, 78]
//   72..h-1  entries: number, record, word of each character record  [79..]
// Character numbers are 0..65534; an entry stores numbers above 32767 as the
// number minus 65535. A new header has end position (1, 1024).
//
// Calling form (all by reference):
//   rws_init_header(header, name, format, name_len, format_len)
//   rws_index(op, number, record, word, header, shift, status)
//     1 find  2 next higher  3 add or update  4 set end position
//     5 lowest position  6 delete  7 get end position  8 shift by `shift`
//     9 next by position  10 next lower  11 next free number
//     status 0, 17 (no room / no free number) or 18 (not found)
//   rws_sort_index(header, status): sorts the index and packs the records of
//     a file held whole in the buffer; status 0, or 3 when a stored record
//     length is damaged (then nothing is changed)
//   rws_today(day, month, year): month 0..11
//   rws_check_date(date, status): PackedDate (year-1980)*512 + month*32 + day
//     valid (0) or not (1)
#pragma once

#include <cstdint>
#include <string_view>

extern "C" {

void rws_init_header(std::int16_t* header, const char* name, const char* format, int name_len, int format_len);
void rws_index(const int* op, int* number, int* record, int* word, std::int16_t* header, const int* shift,
               int* status);
void rws_sort_index(std::int16_t* header, int* status);
void rws_today(int* day, int* month, int* year);
void rws_check_date(const int* date, int* status);

}  // extern "C"

namespace orl::rws {

// Where the blocks of a header lie (word indices counted from 0).
struct HeaderLayout {
  long h = 0;            // header length in words
  int metrics = 0;       // word of the metrics block length (56)
  int count = 0;         // word of the character count (58)
  int index = 0;         // word of the index length (69 or 76)
  int end = 0;           // word of the end record (70 or 77); end word follows
  int entries = 0;       // first entry word (72 or 79)
  long n = 0;            // number of entries
};

// Follows the length words of a header. False when they are damaged: a
// block outside record 1, or an index length that disagrees with h.
bool header_layout(const std::int16_t* header, HeaderLayout* out);

// Header length h (word 0 read unsigned).
inline long header_length(const std::int16_t* header) {
  return static_cast<std::uint16_t>(header[0]);
}

// The two-character format code of word 49 and the name of words 3..9.
std::string_view header_format(const std::int16_t* header);
// True for the format codes whose metrics block has 19 words.
bool has_long_metrics(std::string_view format);
// True for "zk", "ZK", "sc", "SC", whose records carry dates.
bool is_dated_format(std::string_view format);

// Drops the lookup tables rws_index keeps for a header buffer. The record
// layer calls it whenever it rewrites a header wholesale; a caller that
// changes index entry words directly (never needed) must call settle_index
// before and forget_index after.
void forget_index(const std::int16_t* header);

// rws_index for the record layer's own calls (status returned). With
// deferred_order, a delete (op 6) fills the place of the deleted entry with
// the last entry, so that its cost does not grow with the entries behind it;
// the lookup table keeps the stored order until settle_index writes it back.
// Between the two the header is complete and consistent (count, lengths, end
// position, every entry present) with its entries out of order. Every other
// operation leaves the order as it stands; without deferred_order it is
// settled first, so the result is rws_index's.
int run_index(int op, int* number, int* record, int* word, std::int16_t* header, int shift, bool deferred_order);

// Writes the index entries of a header back in their stored order after
// deferred deletes (nothing to do otherwise). rws_index, rws_sort_index and
// rws_file (every operation, so before a save) do it themselves, as does
// RecordFont::header(); a caller that reads the entry words after deleting
// through rws_char calls it first.
void settle_index(std::int16_t* header);

// Switches the lookup tables off (every operation then scans the entries)
// or on again; for tests that compare both.
void use_index_tables(bool on);

// PackedDate of a calendar date (month 1..12).
inline int packed_date(int year, int month, int day) { return (year - 1980) * 512 + month * 32 + day; }

// Stored form of a character number (numbers above 32767 minus 65535) and back.
inline int stored_number(int n) { return n > 32767 ? n - 65535 : n; }
inline int actual_number(int s) { return s < 0 ? s + 65535 : s; }

}  // namespace orl::rws
