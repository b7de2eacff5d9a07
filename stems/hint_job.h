// The hint job record: the 79 references through which the ZI and ZB hinting
// programs hand the command system's values for one job to the stem library.
//
// Fields are numbered 1 to 79. Every field is an address: fields 1 to 4 and 6
// are the addresses of the run's work buffers, the others point at the
// parameter named (its storage belongs to the command system's parameter
// blocks, so a later change of a parameter is seen through the record without
// filling it again). The record owns nothing. Fields 11 to 16 are left to the
// caller. The stem routines read (and for the character arrays write) only the
// fields listed in job_setup.h.
//
// Reference tables of the job, by the list kind of the stem library (first
// values f32, second values f32, third values i32, counts i32, one common
// capacity in field 36):
//   kind 1 straight y: ysm (24), tys (53), yss (25), count field 38
//   kind 2 straight x: xsm (22), txs (52), xss (23), count field 37
//   kind 3 curved y:   ycm (30), tyc (55), ycs (31), count field 40
//   kind 4 curved x:   xcm (28), txc (54), xcs (29), count field 39
//   kind 5 serif:      slm (26), pts (56), sls (27), count field 41
//   kind 6 mixed y:    ybm (58), tyb (62), ybs (60), count field 64
//   kind 7 mixed x:    xbm (57), txb (61), xbs (59), count field 63
#pragma once

#include <cstdint>

namespace orl::stems {

struct HintJob {
  int16_t* point_codes = nullptr;       //  1 point codes of the current character
  float* x = nullptr;                   //  2
  float* y = nullptr;                   //  3
  int16_t* typeface_header = nullptr;   //  4 source typeface buffer: record-file header words
  float* char_header = nullptr;         //  5 character header (RwsCharHeader slots)
  int16_t* contour_directory = nullptr; //  6 character record buffer: ContourDirectory words
  int32_t* fli = nullptr;               //  7 rounding value
  char* from2_name = nullptr;           //  8 from-2 typeface name (10 characters)
  int32_t* ppa = nullptr;               //  9 output kind
  int32_t* sgr = nullptr;               // 10 the three sgr values; the first is the job value
  void* caller_11 = nullptr;            // 11 to 16: left to the caller
  void* caller_12 = nullptr;
  void* caller_13 = nullptr;
  void* caller_14 = nullptr;
  void* caller_15 = nullptr;
  void* caller_16 = nullptr;
  float* body_size = nullptr;           // 17 em
  float* pba = nullptr;                 // 18 pba zone (four reals)
  float* pbm = nullptr;                 // 19 value A
  int32_t* psa = nullptr;               // 20 mode value
  float* psh = nullptr;                 // 21 value B (followed by the pts value)
  float* xsm = nullptr;                 // 22
  int32_t* xss = nullptr;               // 23
  float* ysm = nullptr;                 // 24
  int32_t* yss = nullptr;               // 25
  float* slm = nullptr;                 // 26
  int32_t* sls = nullptr;               // 27
  float* xcm = nullptr;                 // 28
  int32_t* xcs = nullptr;               // 29
  float* ycm = nullptr;                 // 30
  int32_t* ycs = nullptr;               // 31
  int32_t* spare_32 = nullptr;          // 32
  int32_t* spare_33 = nullptr;          // 33
  int32_t* grid_x = nullptr;            // 34 x resolution (pgr)
  int32_t* grid_y = nullptr;            // 35 y resolution (pgr)
  int32_t* list_capacity = nullptr;     // 36 capacity of the reference tables
  int32_t* n_xsm = nullptr;             // 37
  int32_t* n_ysm = nullptr;             // 38
  int32_t* n_xcm = nullptr;             // 39
  int32_t* n_ycm = nullptr;             // 40
  int32_t* n_slm = nullptr;             // 41
  int32_t* n_xss = nullptr;             // 42
  int32_t* n_yss = nullptr;             // 43
  int32_t* n_xcs = nullptr;             // 44
  int32_t* n_ycs = nullptr;             // 45
  int32_t* n_sls = nullptr;             // 46
  int32_t* n_txs = nullptr;             // 47
  int32_t* n_tys = nullptr;             // 48
  int32_t* n_txc = nullptr;             // 49
  int32_t* n_tyc = nullptr;             // 50
  int32_t* n_pts = nullptr;             // 51
  float* txs = nullptr;                 // 52
  float* tys = nullptr;                 // 53
  float* txc = nullptr;                 // 54
  float* tyc = nullptr;                 // 55
  float* pts = nullptr;                 // 56
  float* xbm = nullptr;                 // 57
  float* ybm = nullptr;                 // 58
  int32_t* xbs = nullptr;               // 59
  int32_t* ybs = nullptr;               // 60
  float* txb = nullptr;                 // 61
  float* tyb = nullptr;                 // 62
  int32_t* n_xbm = nullptr;             // 63
  int32_t* n_ybm = nullptr;             // 64
  int32_t* n_xbs = nullptr;             // 65
  int32_t* n_ybs = nullptr;             // 66
  int32_t* n_txb = nullptr;             // 67
  int32_t* n_tyb = nullptr;             // 68
  float* pto = nullptr;                 // 69 straight tolerance
  float* top_heights = nullptr;         // 70 upper serif-line list (top zone heights)
  float* bottom_heights = nullptr;      // 71 lower serif-line list (bottom zone heights)
  int32_t* n_top_heights = nullptr;     // 72
  int32_t* n_bottom_heights = nullptr;  // 73
  int32_t* program_word = nullptr;      // 74 a word of the hinting programs
  int32_t* cgr = nullptr;               // 75 grouping switch
  int32_t* fhl = nullptr;               // 76 neutral-zone switch
  int32_t* fsk = nullptr;               // 77 function switch
  int32_t* uac = nullptr;               // 78
  float* uto = nullptr;                 // 79 value-D switch
};

}  // namespace orl::stems
