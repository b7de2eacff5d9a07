#include "truetype/job/tt_params.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <span>
#include <string_view>

#include "cmdsys/blocks.h"
#include "cmdsys/messages.h"
#include "cmdsys/units.h"
#include "fontfiles/fortran_style.h"

namespace orl::truetype {

using namespace orl::cmdsys;
using ftn::nint;

namespace {

constexpr float kDegree = 3.14159f / 180.0f;

// The values of one command as read_command scanned them.
struct Args {
  int& number;
  const CommandParams& p;
  int n_ints;   // integers given
  int n_reals;  // reals given
  int i(int k) const { return p.ints[k]; }
  float r(int k) const { return p.reals[k]; }
};

// A message to terminal and protocol without a question; the input goes on.
void note(int message, std::string_view text = {}) {
  int answer = 0;
  error_message({}, {}, text, message, -2, protocol_header, answer);
}

// A bad value with the question "1=continue, <cr>=end": "end" ends the
// command input.
void ask(Args& a, int message) {
  int answer = 1;
  error_message({}, {}, {}, message, 2, protocol_header, answer);
  if (answer == 0) a.number = -1;
}

float x100(float v) { return v * 100.0f; }

// What a table row does with the first value(s) of its command.
enum class Op : std::uint8_t {
  Int,           // the integer, into an i32 word
  Ints,          // n integers
  IntAsReal,     // the integer, into a real word
  IntRange,      // the integer when in lo..hi, else 0
  OneIfOne,      // 1 when the integer is 1, else 0
  RealOneIfOne,  // 1.0 when the integer is 1, else 0
  ZeroIfOne,     // 0 when the integer is 1, else 1
  Real,          // the real as given
  Reals,         // n reals as given
  RealX100,      // the real x 100
  RealsX100,     // n reals x 100
  RealX100Int,   // the real x 100, rounded, into an i32 word
  RealX100Cut,   // the real x 100, cut to an integer, into a real word
  PositiveReal,  // the real as given when positive, else the word stays
  Special,       // the row's own routine
};

using Special = void (*)(Args&);

struct Row {
  short number;  // command number
  char kind;     // parameter kind letter of the command table
  Op op;
  void* word;    // target word (first of n)
  short n = 1;
  int lo = 0, hi = 0;
  Special special = nullptr;

  constexpr Row(short number_, char kind_, Op op_, void* word_, short n_ = 1, int lo_ = 0, int hi_ = 0)
      : number(number_), kind(kind_), op(op_), word(word_), n(n_), lo(lo_), hi(hi_) {}
  // A command with a routine of its own.
  constexpr Row(short number_, char kind_, Special special_)
      : number(number_), kind(kind_), op(Op::Special), word(nullptr), special(special_) {}
};

void apply(const Row& row, Args& a) {
  auto* iw = static_cast<i32*>(row.word);
  auto* fw = static_cast<f32*>(row.word);
  switch (row.op) {
    case Op::Int: *iw = a.i(0); break;
    case Op::Ints: std::copy(a.p.ints, a.p.ints + row.n, iw); break;
    case Op::IntAsReal: *fw = static_cast<f32>(a.i(0)); break;
    case Op::IntRange: *iw = (a.i(0) >= row.lo && a.i(0) <= row.hi) ? a.i(0) : 0; break;
    case Op::OneIfOne: *iw = a.i(0) == 1 ? 1 : 0; break;
    case Op::RealOneIfOne: *fw = a.i(0) == 1 ? 1.0f : 0.0f; break;
    case Op::ZeroIfOne: *iw = a.i(0) == 1 ? 0 : 1; break;
    case Op::Real: *fw = a.r(0); break;
    case Op::Reals: std::copy(a.p.reals, a.p.reals + row.n, fw); break;
    case Op::RealX100: *fw = x100(a.r(0)); break;
    case Op::RealsX100:
      for (int k = 0; k < row.n; ++k) fw[k] = x100(a.r(k));
      break;
    case Op::RealX100Int: *iw = nint(x100(a.r(0))); break;
    case Op::RealX100Cut: *fw = static_cast<f32>(ftn::trunc_i32(x100(a.r(0)))); break;
    case Op::PositiveReal:
      if (a.r(0) > 0) *fw = a.r(0);
      break;
    case Op::Special: row.special(a); break;
  }
}

// ---- group 5 ---------------------------------------------------------------
// gengrp.g5: mar, spi flag, spi value, spi second, msb, tex flag, tex fourth,
// pos first, pos second, slo layout. genjob.g5: msr, the three tex reals,
// the seven slo values. cmdpar.gen_format: the mode word of zp, zt, ps, zr.

void g5_spi(Args& a) {
  gengrp.g5[1] = a.r(0) > 0 ? 1 : 0;
  gengrp.g5[2] = std::min(nint(x100(a.r(0))), 1000);
  int second = nint(a.r(1));
  gengrp.g5[3] = (second <= 0 || second > 40) ? 30 : second;
}

void g5_tex(Args& a) {
  gengrp.g5[5] = 1;
  for (int k = 0; k < 3; ++k) genjob.g5[1 + k] = x100(a.r(k));
  gengrp.g5[6] = nint(a.r(3)) == 1 ? 1 : 2;
}

void g5_slo(Args& a) {
  float* v = genjob.g5 + 4;
  int layout = nint(a.r(0));
  if (layout < 1 || layout > 6) {
    gengrp.g5[9] = 0;
    return;
  }
  gengrp.g5[9] = layout;
  if (layout == 1) {
    v[0] = a.r(1);
  } else if (layout <= 5) {
    v[0] = a.r(2);
    v[1] = x100(a.r(1));
    v[2] = x100(a.r(3));
  } else {
    bool ok = a.r(2) >= -80 && a.r(2) <= 80 && a.r(3) >= -45 && a.r(3) <= 45 && a.r(4) >= -45 && a.r(4) <= 45 &&
              a.r(6) >= 0 && a.r(6) <= 1;
    if (!ok) {
      ask(a, 44);
      return;
    }
    v[0] = a.r(6);
    v[1] = x100(a.r(1));
    v[2] = x100(std::fabs(a.r(5)));
    v[3] = a.r(2) * kDegree;
    v[4] = a.r(3) * kDegree;
    v[5] = a.r(4) * kDegree;
  }
}

void g5_pos(Args& a) {
  if (a.r(0) > 0) gengrp.g5[7] = nint(x100(a.r(0)));
  if (a.r(1) >= 0) gengrp.g5[8] = nint(x100(a.r(1)));
}

// zp, zt, ps, zr choose the output form once.
void g5_mode(Args& a) {
  if (cmdpar.gen_format < 1) {
    cmdpar.gen_format = a.number - 151;
  } else {
    ask(a, 31);
  }
}

// rnr keeps its values in the first four cmdpar words.
void g5_rnr(Args& a) {
  const int given = a.n_ints;
  cmdpar.rnr = (a.i(0) >= 1 && a.i(0) <= 214) ? a.i(0) : 1;
  cmdpar.echo = (given >= 2 && a.i(1) > 0) ? a.i(1) : 0;
  cmdpar.protocol = (given >= 3 && a.i(2) >= -7 && a.i(2) <= 7) ? a.i(2) : -8;
  cmdpar.iex = (given >= 4 && a.i(3) >= -7 && a.i(3) <= 7) ? a.i(3) : -8;
  cmdpar.selection_mode = -1;
}

const Row kGroup5[] = {
    {32, 'i', Op::IntRange, &gengrp.g5[0], 1, 1, 3},
    {33, 'r', g5_spi},
    {34, 'i', Op::Int, &gengrp.g5[4]},
    {35, 'r', Op::RealX100, &genjob.g5[0]},
    {36, 'i', Op::Int, &genjob.dropout_threshold},
    {37, 'r', g5_tex},
    {38, 'r', g5_slo},
    {39, 'r', g5_pos},
    {152, '-', g5_mode},
    {153, '-', g5_mode},
    {154, '-', g5_mode},
    {155, '-', g5_mode},
    {265, 'i', g5_rnr},
};

// ---- group 9 ---------------------------------------------------------------
// cmdpar.gen_group9: the transformation function code. gengrp.g9: its 20
// values (integers, or reals x 100 rounded), then the cen flag and reals
// and the second value of sbc.

// Sets the function code and takes the command's reals (x 100) or integers.
template <int Code>
void g9_function(Args& a) {
  cmdpar.gen_group9 = Code;
  for (int k = 0; k < 20; ++k) gengrp.g9[k] = nint(x100(a.r(k)));
}

template <int Code>
void g9_int_function(Args& a) {
  cmdpar.gen_group9 = Code;
  std::copy(a.p.ints, a.p.ints + 20, gengrp.g9);
}

void g9_sbc(Args& a) {
  cmdpar.gen_group9 = 2;
  const int v = a.i(0);
  const bool ok = v == 1 || v == 2 || v == 3 || v == 4 || v == 11 || v == 12 || v == 15;
  gengrp.g9[0] = ok ? v : 0;
  if (v == 15) gengrp.g9[23] = a.i(1);
}

void g9_sbd(Args& a) {
  if (a.r(0) <= 0) {
    ask(a, 41);
    return;
  }
  g9_function<6>(a);
}

void g9_sbf(Args& a) {
  g9_function<9>(a);
  if (gengrp.g9[1] == 0) gengrp.g9[1] = gengrp.g9[0];
}

void g9_sbo(Args& a) {
  const int f = nint(a.r(0));
  if (f < 0 || f > 6) {
    ask(a, 42);
    return;
  }
  g9_function<10>(a);
}

void g9_ais(Args& a) { g9_int_function<20>(a), cmdpar.gen_group9 = a.i(0) == 1 ? 21 : 20; }

void g9_cen(Args& a) {
  gengrp.g9[20] = 1;
  gengrp.g9[21] = nint(x100(a.r(0)));
  gengrp.g9[22] = nint(x100(a.r(1)));
}

const Row kGroup9[] = {
    {52, '-', g9_function<22>},
    {70, 'i', Op::Int, &cmdpar.iex},
    {71, 'r', g9_function<1>},
    {72, 'i', g9_sbc},
    {75, 'r', g9_function<5>},
    {76, 'r', g9_sbd},
    {77, 'r', g9_function<7>},
    {78, '-', g9_function<8>},
    {79, 'r', g9_sbf},
    {80, 'r', g9_sbo},
    {94, 'r', g9_function<11>},
    {95, '-', g9_function<12>},
    {96, '-', g9_function<13>},
    {97, '-', g9_function<14>},
    {98, 'r', g9_function<15>},
    {99, 'i', g9_int_function<16>},
    {100, 'i', g9_int_function<15>},
    {128, 'r', g9_function<17>},
    {199, 'r', g9_function<18>},
    {211, 'i', g9_int_function<1>},
    {217, 'i', g9_int_function<7>},
    {264, 'r', g9_cen},
    {273, 'r', g9_function<19>},
    {276, 'i', g9_ais},
    {292, 'r', g9_function<23>},
};

// ---- group 10 (genjob.g10) -------------------------------------------------

void g10_gpz(Args& a) { genjob.g10[0] = x100(std::fabs(a.r(0))); }

// gbo, gbn: third, 0, second, first (x 100).
template <int At>
void g10_triple(Args& a) {
  genjob.g10[At] = x100(a.r(2));
  genjob.g10[At + 1] = 0;
  genjob.g10[At + 2] = x100(a.r(1));
  genjob.g10[At + 3] = x100(a.r(0));
}

const Row kGroup10[] = {
    {81, 'r', g10_gpz},
    {82, 'r', Op::RealX100, &genjob.g10[1]},
    {83, 'i', Op::RealOneIfOne, &genjob.g10[6]},
    {84, 'r', g10_triple<7>},
    {85, 'r', g10_triple<11>},
    {86, 'r', Op::RealX100, &genjob.g10[2]},
    {87, 'r', Op::RealX100, &genjob.g10[3]},
    {88, 'r', Op::RealX100, &genjob.g10[4]},
    {89, 'r', Op::RealX100, &genjob.g10[5]},
    {90, 'r', Op::PositiveReal, &genjob.g10[15]},
};

// ---- groups 12, 14, 15, 16, 17 -------------------------------------------

const Row kGroup12[] = {
    {206, 'i', Op::IntRange, &gengrp.g12, 1, 0, 3},
    {207, 'i', Op::Ints, &genjob.g12[0], 20},
    {208, 'i', Op::Ints, &genjob.g12[20], 2},
};

const Row kGroup14[] = {
    {121, 'r', Op::PositiveReal, &gengrp.g14},
};

// genjob.g15: fmk, adx, ady, adp, ksw, lev; gengrp.g15: plp.
void g15_adx(Args& a) { genjob.g15[1] = a.i(0), genjob.g15[3] = -1; }
void g15_ady(Args& a) { genjob.g15[2] = a.i(0), genjob.g15[3] = -1; }
void g15_adp(Args& a) { genjob.g15[3] = a.i(0), genjob.g15[1] = genjob.g15[2] = -1; }

const Row kGroup15[] = {
    {49, 'i', Op::Int, &genjob.g15[0]},
    {122, 'i', Op::OneIfOne, &gengrp.g15},
    {286, 'i', g15_adx},
    {287, 'i', g15_ady},
    {288, 'i', Op::Int, &genjob.g15[4]},
    {293, 'i', g15_adp},
    {294, 'i', Op::Int, &genjob.g15[5]},
    {295, 'r', Op::Reals, &genjob.ckt[0], 20},
};

// gengrp.g16: rao (2), rai (2), ovl, ang (4), spare, rdt.
void g16_ang(Args& a) {
  const float first = a.r(0);
  gengrp.g16[5] = first > 0.0001f ? std::min(first, 45.0f) : 0.0f;
  for (int k = 1; k < 4; ++k) gengrp.g16[5 + k] = x100(a.r(k));
}

const Row kGroup16[] = {
    {123, 'r', Op::RealsX100, &gengrp.g16[0], 2},
    {124, 'r', Op::RealsX100, &gengrp.g16[2], 2},
    {125, 'r', Op::RealX100, &gengrp.g16[4]},
    {126, 'r', g16_ang},
    {127, 'r', Op::PositiveReal, &gengrp.g16[10]},
};

// gengrp.g17: apo, ant flag, ksl, kcu, ant value, dis, dic.
void g17_apo(Args& a) { gengrp.g17[0] = std::max(a.i(0), 0), gengrp.g17[1] = 0; }
void g17_ant(Args& a) { gengrp.g17[4] = nint(x100(a.r(0))), gengrp.g17[1] = 1, gengrp.g17[0] = 0; }

const Row kGroup17[] = {
    {130, 'i', Op::ZeroIfOne, &gengrp.g17[2]},
    {131, 'i', g17_apo},
    {132, 'r', g17_ant},
    {133, 'r', Op::RealX100Int, &gengrp.g17[5]},
    {134, 'r', Op::RealX100Int, &gengrp.g17[6]},
    {135, 'i', Op::ZeroIfOne, &gengrp.g17[3]},
};

// ---- group 21 (gengrp.g21: cah..bal 0..10, sto 11..13, lal, mal, oal, syf)

void g21_sto(Args& a) {
  if (a.r(0) > 0) gengrp.g21[11] = gengrp.g21[12] = -x100(a.r(0));
  if (a.r(1) > 0) gengrp.g21[13] = x100(a.r(1));
}

const Row kGroup21[] = {
    {161, 'r', Op::RealX100, &gengrp.g21[0]},  {162, 'r', Op::RealX100, &gengrp.g21[1]},
    {163, 'r', Op::RealX100, &gengrp.g21[2]},  {164, 'r', Op::RealX100, &gengrp.g21[3]},
    {165, 'r', Op::RealX100, &gengrp.g21[4]},  {166, 'r', Op::RealX100, &gengrp.g21[5]},
    {167, 'r', Op::RealX100, &gengrp.g21[6]},  {168, 'r', Op::RealX100, &gengrp.g21[7]},
    {169, 'r', Op::RealX100, &gengrp.g21[8]},  {170, 'r', Op::RealX100, &gengrp.g21[9]},
    {171, 'r', Op::RealX100, &gengrp.g21[10]}, {172, 'r', Op::RealX100, &gengrp.g21[14]},
    {173, 'r', Op::RealX100, &gengrp.g21[15]}, {174, 'r', Op::RealX100, &gengrp.g21[16]},
    {175, 'r', g21_sto},
    {176, 'i', Op::RealOneIfOne, &gengrp.g21[17]},
};

// ---- group 24 --------------------------------------------------------------
// gengrp.g24a: edg, lpx. gengrp.g24: fak (5), iao, iai, iad, sht, sma, smi,
// stm, asb, bas (3), int (3), ani (2), sha (2), ezu (4), ewl. gengrp.g24b:
// the ani and sha flags. genjob.contours: the 11 con slots.

float sign_of(float v) { return v < 0 ? -1.0f : 1.0f; }

void g24_int(Args& a) {
  gengrp.g24[16] = sign_of(a.r(0));
  gengrp.g24[17] = std::fabs(a.r(0));
  gengrp.g24[18] = a.r(1) == 0 ? std::fabs(a.r(0)) : std::fabs(a.r(1));
}

void g24_ani(Args& a) {
  gengrp.g24[19] = std::tan(a.r(0) * kDegree);
  gengrp.g24[20] = x100(a.r(1));
  gengrp.g24b[0] = 1;
}

void g24_con(Args& a) {
  for (int k = 0; k < 11; ++k) {
    if (genjob.contour_used[k] != 0) continue;
    genjob.contour_used[k] = 1;
    genjob.contours[k][0] = sign_of(a.r(0));
    genjob.contours[k][1] = x100(std::fabs(a.r(0)));
    genjob.contours[k][2] = x100(std::fabs(a.r(1)));
    return;
  }
  note(69);
}

void g24_ico(Args&) {
  std::fill(genjob.contour_used, genjob.contour_used + 11, 0);
  std::memset(genjob.contours, 0, sizeof genjob.contours);
}

void g24_sha(Args& a) {
  gengrp.g24[21] = x100(a.r(0));
  gengrp.g24[22] = x100(a.r(1));
  gengrp.g24b[1] = (a.r(0) == 0 && a.r(1) == 0) ? 0 : 1;
}

void g24_fak(Args& a) {
  float* f = gengrp.g24;
  std::copy(a.p.reals, a.p.reals + 5, f);
  if (f[0] <= 0) f[0] = 1.0f;
  if (f[1] <= 0) f[1] = f[0];
}

void g24_ewl(Args& a) {
  if (a.r(0) <= 0) {
    note(135);
    return;
  }
  gengrp.g24[27] = std::min(a.r(0), 90.0f);
}

const Row kGroup24[] = {
    {40, 'i', Op::IntRange, &gengrp.g24a[0], 1, 1, 2},
    {41, 'r', Op::RealX100, &gengrp.g24[5]},
    {42, 'r', Op::RealX100, &gengrp.g24[6]},
    {43, 'r', Op::RealX100, &gengrp.g24[7]},
    {44, 'r', Op::RealsX100, &gengrp.g24[13], 3},
    {45, 'r', Op::RealX100, &gengrp.g24[8]},
    {46, 'r', Op::RealX100, &gengrp.g24[9]},
    {47, 'r', Op::RealX100, &gengrp.g24[10]},
    {48, 'r', Op::RealX100, &gengrp.g24[11]},
    {197, 'r', g24_int},
    {200, 'r', g24_ani},
    {201, 'r', g24_con},
    {202, '-', g24_ico},
    {203, 'r', g24_sha},
    {204, 'r', g24_fak},
    {205, 'r', Op::RealX100, &gengrp.g24[12]},
    {260, 'i', Op::Int, &gengrp.g24a[1]},
    {274, 'r', Op::RealsX100, &gengrp.g24[23], 4},
    {275, 'r', g24_ewl},
};

// ---- group 25 --------------------------------------------------------------
// gengrp.g25: the overlap list (49 values x 100); gengrp.g25b: its count,
// olm, noc, two spare words, aco. The
// height-list switch fhl is the word the hinting programs read
// (stempar.fhl); the first fhl sets genjob.fhl_given.

constexpr int kOverlapCapacity = 49;

void g25_olm(Args& a) {
  if (a.i(0) == 1 || a.i(0) == 2) {
    gengrp.g25b[1] = a.i(0);
  } else {
    note(166, "olm");
  }
}

void g25_iol(Args&) {
  gengrp.g25b[0] = 0;
  std::fill(gengrp.g25, gengrp.g25 + kOverlapCapacity, 0.0f);
}

void g25_olp(Args& a) {
  int& count = gengrp.g25b[0];
  count = std::clamp(count, 0, kOverlapCapacity);
  const int given = std::clamp(a.n_reals, 0, 20);
  for (int k = 0; k < given; ++k) {
    if (count >= kOverlapCapacity) {
      note(168);
      return;
    }
    gengrp.g25[count++] = x100(a.r(k));
  }
}

void g25_fhl(Args& a) {
  stempar.fhl = a.i(0);
  genjob.fhl_given = 1;
  if (a.i(0) < 0 || a.i(0) > 3) note(166, "fhl");
}

void g25_noc(Args& a) {
  if (a.i(0) > 0) {
    gengrp.g25b[2] = a.i(0);
  } else {
    gengrp.g25b[2] = 1;
    note(166, "noc");
  }
}

void g25_aco(Args& a) {
  if (a.i(0) >= 0 && a.i(0) <= 2) {
    gengrp.g25b[5] = a.i(0);
  } else {
    gengrp.g25b[5] = 0;
    note(166, "aco");
  }
}

const Row kGroup25[] = {
    {243, 'i', g25_olm},
    {244, '-', g25_iol},
    {245, 'r', g25_olp},
    {246, 'i', g25_fhl},
    {247, 'i', g25_noc},
    {248, 'i', g25_aco},
};

// ---- group 26 --------------------------------------------------------------
// gengrp.g26: gco, fcl, dbt, swi, mdb, cof (2), sbn (4), mdc, ncl.
// genjob: kli, dfu, chn and the two record lists.

constexpr int kRecordListCapacity = 20;

void append_records(const Args& a, i32* list, i32& count) {
  count = std::clamp(count, 0, kRecordListCapacity);
  for (int k = 0; k < 20 && count < kRecordListCapacity; ++k) {
    if (a.i(k) <= 0) return;
    list[count++] = a.i(k);
  }
}

void g26_gco(Args&) { gengrp.g26[0] = 1.0f; }
void g26_chn(Args& a) { genjob.chn[0] = a.p.names[0], genjob.chn[1] = a.p.names[1]; }
void g26_tab(Args& a) { append_records(a, genjob.tab, genjob.n_tab); }
void g26_tat(Args& a) { append_records(a, genjob.tat, genjob.n_tat); }
void g26_tai(Args&) {
  genjob.n_tab = 0;
  genjob.n_tat = 0;
}
void g26_ncl(Args& a) {
  gengrp.g26[12] = static_cast<f32>(a.i(0));
  if (iounit.test_switch == 2) {
    char line[40];
    std::snprintf(line, sizeof line, " zudia: nklas1 = %7d", a.i(0));
    unit_write(iounit.test_out, line);
  }
}

const Row kGroup26[] = {
    {209, '-', g26_gco},
    {210, 'i', Op::IntAsReal, &gengrp.g26[1]},
    {212, 'c', g26_chn},
    {213, 'r', Op::RealsX100, &gengrp.g26[7], 4},
    {214, 'r', Op::RealX100Int, &genjob.kerning_threshold},
    {215, 'r', Op::RealX100, &gengrp.g26[4]},
    {216, 'r', Op::RealX100, &gengrp.g26[11]},
    {218, 'i', g26_tab},
    {219, 'i', g26_tat},
    {220, '-', g26_tai},
    {226, 'r', Op::Reals, &gengrp.g26[5], 2},
    {227, 'i', Op::Int, &genjob.dropout_rule},
    {228, 'i', g26_ncl},
    {229, 'i', Op::IntAsReal, &gengrp.g26[2]},
    {230, 'i', Op::IntAsReal, &gengrp.g26[3]},
};

// ---- group 27: texts -------------------------------------------------------

void g27_lng(Args& a) { std::memcpy(cmdtext.language, a.p.text, 3); }
void g27_cit(Args& a) { std::memcpy(cmdtext.dat, a.p.text, kRecordLength); }
void g27_cin(Args& a) { std::memcpy(genjob.key_column, a.p.text, kRecordLength); }
void g27_cut(Args& a) { std::memcpy(genjob.second_column, a.p.text, kRecordLength); }

const Row kGroup27[] = {
    {27, 'q', g27_lng},
    {239, 'q', g27_cit},
    {296, 'q', g27_cin},
    {297, 'q', g27_cut},
};

// ---- groups 28, 29, 30 -----------------------------------------------------

void g28_abk(Args& a) {
  if (a.i(0) == 1) gengrp.g28[1] = 1.0f;
}

const Row kGroup28[] = {
    {54, 'r', Op::Real, &gengrp.g28[0]},
    {55, 'i', g28_abk},
    {69, 'i', Op::Int, &genjob.dsi},
};

// genjob.g29: dsz, lsp, stw, rpx, rpy.
const Row kGroup29[] = {
    {193, 'r', Op::Real, &genjob.g29[0]},
    {194, 'r', Op::RealX100Cut, &genjob.g29[1]},
    {195, 'r', Op::RealX100Cut, &genjob.g29[2]},
    {196, 'i', Op::IntAsReal, &genjob.g29[3]},
    {198, 'i', Op::IntAsReal, &genjob.g29[4]},
};

// gengrp.g30: ish, img, the four x of xyv, the four y, vgf, rad (2), alp,
// the, phi.
void g30_xyv(Args& a) {
  for (int k = 0; k < 4; ++k) {
    if (gengrp.g30[2 + k] != -9999.0f) continue;
    gengrp.g30[2 + k] = a.r(0);
    gengrp.g30[6 + k] = a.r(1);
    return;
  }
}

const Row kGroup30[] = {
    {249, 'i', Op::IntAsReal, &gengrp.g30[0]},
    {250, 'r', Op::Real, &gengrp.g30[10]},
    {251, 'r', g30_xyv},
    {252, 'r', Op::RealsX100, &gengrp.g30[11], 2},
    {253, 'r', Op::Real, &gengrp.g30[13]},
    {254, 'r', Op::Real, &gengrp.g30[14]},
    {255, 'r', Op::Real, &gengrp.g30[15]},
    {256, 'i', Op::IntAsReal, &gengrp.g30[1]},
};

// ---- group 31: the 6-character name list -----------------------------------

bool name_character(char c) { return c != ' ' && !is_delimiter(c); }

void g31_ch3(Args& a) {
  if (genjob.ch3_mode != 1 || cmdpar.selection_mode != 1) {
    genjob.n_ch3 = 0;
    genjob.ch3_mode = -1;
    cmdpar.selection_mode = -1;
    if (a.p.text[0] != ' ') {
      genjob.ch3_mode = 1;
      cmdpar.selection_mode = 1;
    }
  }
  if (genjob.n_ch3 >= kSelectionCapacity) {
    note(7);
    a.number = -1;
    return;
  }
  std::string_view text = ftn::trimmed(a.p.text, kRecordLength);
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t comma = text.find(',', at);
    if (comma == std::string_view::npos) comma = text.size();  // the ',' appended after the text
    std::string_view name = text.substr(at, comma - at);
    at = comma + 1;
    while (!name.empty() && name.front() == ' ') name.remove_prefix(1);
    while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
    if (name.empty()) continue;
    bool ok = name.size() <= 6;
    for (char c : name) ok = ok && name_character(c);
    if (!ok) {
      note(4);
      a.number = -1;
      return;
    }
    char field[6];
    ftn::padded_copy(field, 6, {});
    std::memcpy(field + 6 - name.size(), name.data(), name.size());
    std::uint16_t* entry = genjob.ch3[genjob.n_ch3++];
    for (int w = 0; w < 3; ++w)
      entry[w] = static_cast<std::uint16_t>(static_cast<unsigned char>(field[2 * w + 1]) * 256 +
                                            static_cast<unsigned char>(field[2 * w]));
    entry[3] = 0xFFFF;
    if (genjob.n_ch3 >= kSelectionCapacity) {
      note(7);
      a.number = -1;
      return;
    }
  }
}

void g31_ct4(Args& a) {
  if (a.i(0) >= 0) gengrp.g31 = a.i(0);
}

const Row kGroup31[] = {
    {257, 'q', g31_ch3},
    {261, 'i', g31_ct4},
};

struct Group {
  int group;
  std::span<const Row> rows;
};

const Group kGroups[] = {
    {5, kGroup5},   {9, kGroup9},   {10, kGroup10}, {12, kGroup12}, {14, kGroup14}, {15, kGroup15},
    {16, kGroup16}, {17, kGroup17}, {21, kGroup21}, {24, kGroup24}, {25, kGroup25}, {26, kGroup26},
    {27, kGroup27}, {28, kGroup28}, {29, kGroup29}, {30, kGroup30}, {31, kGroup31},
};

}  // namespace

void init_tt_defaults() {
  init_defaults();
  cmdpar.fli = -1;
  cmdpar.ver = 0;
  cmdpar.cto = 70.0f;
  cmdval.sgr[0] = 0;
  stempar.fhl = 3;
  std::memset(&tfsel.job, ' ', sizeof tfsel.job);
  std::memset(cmdtext.dat, ' ', sizeof cmdtext.dat);
  std::memcpy(cmdtext.language, "eng", 3);
  std::memset(genjob.key_column, ' ', sizeof genjob.key_column);
  std::memset(genjob.second_column, ' ', sizeof genjob.second_column);
  genjob.dropout_rule = 0;
  genjob.dropout_threshold = 0;
  genjob.fhl_given = 0;
  genjob.ct4 = 0;
  genjob.dsi = 0;
  genjob.ch3_mode = -1;
  genjob.n_ch3 = 0;
  std::memset(genjob.ch3, 0, sizeof genjob.ch3);
  std::memset(genjob.g5, 0, sizeof genjob.g5);
  std::memset(genjob.g10, 0, sizeof genjob.g10);
  std::memset(genjob.g12, 0, sizeof genjob.g12);
  std::memset(genjob.g15, 0, sizeof genjob.g15);
  std::memset(genjob.ckt, 0, sizeof genjob.ckt);
  std::memset(genjob.contours, 0, sizeof genjob.contours);
  std::memset(genjob.contour_used, 0, sizeof genjob.contour_used);
  std::memset(genjob.chn, 0, sizeof genjob.chn);
  std::memset(genjob.g29, 0, sizeof genjob.g29);
}

bool exec_tt_group(int group, int& number, const CommandParams& p) {
  if (group == 1) {
    init_tt_defaults();
    return true;
  }
  for (const Group& g : kGroups) {
    if (g.group != group) continue;
    if (group == 26 && iounit.test_switch == 2) {
      char line[40];
      std::snprintf(line, sizeof line, " zudia: igo =%7d", number);
      unit_write(iounit.test_out, line);
    }
    for (const Row& row : g.rows) {
      if (row.number != number) continue;
      Args a{number, p, scancnt.ints, scancnt.reals};
      apply(row, a);
      return true;
    }
    return true;  // a number of the group without a row: nothing to store
  }
  return false;
}

char tt_command_kind(int number) {
  for (const Group& g : kGroups)
    for (const Row& row : g.rows)
      if (row.number == number) return row.kind;
  return number == 6 ? '-' : 0;
}

}  // namespace orl::truetype
