// ZK-family character access: ZK, RO and SB fonts.
//
//   rws_char_zk(op, unit, number, mode, format, buffer, capacity, header,
//               dir, dir_cap, area, area_cap, codes, x, y, point_cap,
//               status, op_len, mode_len, format_len)
// runs rws_char with a codec chosen by the format ("ZK"/"zk", "RO"/"ro",
// "SB"/"sb"; any other format runs none): before the core for every keyword
// but READ, NEXT, PREV, DEL (either case), after it (when it succeeded) for
// every keyword but WRITE, NEW, DEL, APP. A codec encodes for its encoding
// keywords (ZK: WRITE NEW APP; RO, SB: WRITE NEW; either case) and decodes
// for any other.
//
//   rws_code_zk / rws_code_ro / rws_code_sb(op, area, area_cap, header, dir,
//       dir_cap, codes, x, y, point_cap, status, op_len)
// Encoding: x relative to the header's x minimum (ZK clamps negatives to
// 0), scale divisor s when a value or extent exceeds 32767, X = nint(x/s+1),
// Y = nint(y/s + 1 - ymin) (ZK raises it to 1), signs carry the code:
// 12 (-,+), 13 (-,-), 14 (+,+), 15 (+,-); RO markers (negative code) are
// X = 0, Y = nint(y). The directory is built with pack_contour_directory
// (SB: empty). Decoding gives x = (|X|-1)*s, y = (|Y|-1+ymin)*s.
// Status 0; 17 when the point area, the caller's arrays or the directory
// are too small; 3 when a stored record is inconsistent.
#pragma once

#include <cstdint>

extern "C" {

void rws_char_zk(const char* op, const int* unit, int* number, char* mode, const char* format,
                 std::int16_t* buffer, const int* capacity, float* header, std::int16_t* dir, const int* dir_cap,
                 std::int16_t* area, const int* area_cap, std::int16_t* codes, float* x, float* y,
                 const int* point_cap, int* status, int op_len, int mode_len, int format_len);

void rws_code_zk(const char* op, std::int16_t* area, const int* area_cap, float* header, std::int16_t* dir,
                 const int* dir_cap, std::int16_t* codes, float* x, float* y, const int* point_cap, int* status,
                 int op_len);
void rws_code_ro(const char* op, std::int16_t* area, const int* area_cap, float* header, std::int16_t* dir,
                 const int* dir_cap, std::int16_t* codes, float* x, float* y, const int* point_cap, int* status,
                 int op_len);
void rws_code_sb(const char* op, std::int16_t* area, const int* area_cap, float* header, std::int16_t* dir,
                 const int* dir_cap, std::int16_t* codes, float* x, float* y, const int* point_cap, int* status,
                 int op_len);

}  // extern "C"
