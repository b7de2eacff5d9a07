// BE-family character access: BE fonts (cubic Bézier outlines) and CN fonts
// (conic segments).
//
//   rws_char_be(op, unit, number, mode, format, p, buffer, capacity, header,
//               dir, dir_cap, area, area_cap, codes, x, y, point_cap,
//               status, op_len, mode_len, format_len)
// Format "CN"/"cn" selects rws_code_cn, any other rws_code_be; p is the
// ratio precision of CN files (the target body size, e.g. 1000). The codec
// encodes before the core for WRITE and NEW (either case); it decodes after
// a successful READ, NEXT or PREV and after other keywords than WRITE, NEW
// and DEL. DEL runs the core only.
//   rwbbe(...same arguments...)   always rwbbe_code; format and p unused.
//
// Writing through rws_char_be takes conic segments: anchor A, a point T of
// code 13 (tangent intersection), a point of code 14 whose x is the handle
// ratio r, anchor B; it is stored as the cubic A, A + 4/3 r (T - A),
// B + 4/3 r (T - B), B (the caller's arrays keep the cubic). Reading returns
// x relative to the character's x minimum (slot 12 holds -xmin). rwbbe
// writes the points unchanged (code 13 = anchor after a straight segment)
// and reads every point back at the x it was written at.
// The caller's directory gives the number of contours nc and their
// orientation and nesting; the codec fills in positions and counts.
// Sign coding: 12 (-,+), 13 (-,-), 14 (+,+), 15 (+,-) but a 15 not preceded
// by a 14 is stored as 13. CN: 12 (-,+), 13 (+,+), 15 (+,-), ratio point
// 14 as X = nint(-p r), Y = -p (reads back as X / Y).
// Status 0; 17 when the point area, the caller's arrays or the directory
// are too small; 3 when a stored record is inconsistent.
#pragma once

#include <cstdint>

extern "C" {

void rws_char_be(const char* op, const int* unit, int* number, char* mode, const char* format, const float* p,
                 std::int16_t* buffer, const int* capacity, float* header, std::int16_t* dir, const int* dir_cap,
                 std::int16_t* area, const int* area_cap, std::int16_t* codes, float* x, float* y,
                 const int* point_cap, int* status, int op_len, int mode_len, int format_len);
void rwbbe(const char* op, const int* unit, int* number, char* mode, const char* format, const float* p,
           std::int16_t* buffer, const int* capacity, float* header, std::int16_t* dir, const int* dir_cap,
           std::int16_t* area, const int* area_cap, std::int16_t* codes, float* x, float* y, const int* point_cap,
           int* status, int op_len, int mode_len, int format_len);

void rws_code_be(const char* op, std::int16_t* area, const int* area_cap, float* header, std::int16_t* dir,
                 const int* dir_cap, std::int16_t* codes, float* x, float* y, const int* point_cap, int* status,
                 int op_len);
void rwbbe_code(const char* op, std::int16_t* area, const int* area_cap, float* header, std::int16_t* dir,
                const int* dir_cap, std::int16_t* codes, float* x, float* y, const int* point_cap, int* status,
                int op_len);
void rws_code_cn(const char* op, const float* p, std::int16_t* area, const int* area_cap, float* header,
                 std::int16_t* dir, const int* dir_cap, std::int16_t* codes, float* x, float* y,
                 const int* point_cap, int* status, int op_len);

}  // extern "C"
