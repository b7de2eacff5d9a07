/*
 * Holds the process-wide parameter blocks and gives them their starting values. The small
 * initialisers set the unit table and the capacities, and init_defaults puts back values that
 * commands may change, leaving chosen words alone so that they survive into the next run. It does
 * not touch the stem capacity, which is zero until init_stem_capacity has run. fill_hint_job and
 * job_parameter_fields hand out pointers into these same blocks, so whoever holds them reads and
 * writes shared state.
 */
#include "cmdsys/blocks.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace orl::cmdsys {

IoUnitBlock iounit{};
IoFileBlock iofile{};
ProtocolBlock protst{};
CmdParBlock cmdpar{};
CharSelBlock charsel{};
TfSelBlock tfsel{};
StemParBlock stempar{};
CmdValBlock cmdval{};
CmdTextBlock cmdtext{};
GenGroupBlock gengrp{};
GenJobBlock genjob{};
EngineWorkBlocks workblk{};
MaxAllocBlock maxalloc{};
ScanCountBlock scancnt{};
TypefacePathBlock tfpath{};

namespace {

// T is deduced from both the array and the value, so the two must agree: a real array needs 0.0f,
// and a plain 0 does not compile.
template <class T, std::size_t N>
void fill(T (&a)[N], T v) {
  std::fill(a, a + N, v);
}

// Writing the structure as raw bytes works because it holds nothing but char arrays, 12 + 30 + 6 =
// 48 bytes.
void blank(TypefaceFields& t) { std::memset(&t, ' ', sizeof t); }

}  // namespace

void init_units() {
  static const i32 kUnits[29] = {5,  6,    6,     15, 7, 3, 4,    1600, 100, 16, 216, 1,  6, 60, 460,
                                 120, 490, 10000, 8,  9, 10, 11, 6,    5,   2500, 12, 13, 14, 0};
  // The copy goes by position: the 26th value, 12, becomes command and the 28th, 14, parameter.
  // The assertion catches a changed count of words but not a changed order.
  static_assert(sizeof(IoUnitBlock) == sizeof kUnits);
  std::memcpy(&iounit, kUnits, sizeof kUnits);
}

void init_zi_maxalloc() { maxalloc.zi_words = 30000; }
void init_be_maxalloc() { maxalloc.be_words = 30000; }

void init_stem_capacity() { stempar.capacity = kStemListCapacity; }

void init_defaults() {
  // cmdpar: the words the switch table resets.
  cmdpar.echo = 0;
  // The generators' rnr command shares the first four words, so clearing echo, protocol and iex
  // also clears its second to fourth values, while the first one stays.
  cmdpar.protocol = 0;
  cmdpar.iex = 0;
  cmdpar.ppa = 0;
  cmdpar.output_mode = 2;
  cmdpar.gen_group9 = -1;
  cmdpar.fli = -1;
  cmdpar.ver = 1;
  cmdpar.gen_group15 = 1;
  cmdpar.un_mode = -1;
  cmdpar.function = -1;
  cmdpar.gen_format = -1;
  cmdpar.gen_group5b = 0;
  cmdpar.selection_defined = -1;
  cmdpar.hex = 0;
  cmdpar.fdv = -1;
  cmdpar.cau = 0;
  cmdpar.nba = 0;
  cmdpar.nbc = 0;
  cmdpar.cww = 0;
  cmdpar.cto = 70.0f;
  cmdpar.ian = 0;
  cmdpar.llr = 0;
  cmdpar.ulr = 0;
  cmdpar.dcu = 0;
  cmdpar.switch_one = 1;
  cmdpar.ssc = 0;

  // charsel: main and second lists with their entries, the two further
  // counts; the third list stays.
  charsel.main_count = 0;
  fill(charsel.main, 0);
  charsel.second_count = 0;
  fill(charsel.second, 0);
  charsel.count_a = 0;
  charsel.count_b = 0;

  // Just the current job's selection is blanked; the remembered one has to outlast the reset.
  blank(tfsel.job);

  std::memset(cmdtext.dat, ' ', sizeof cmdtext.dat);
  // Three letters fill the field exactly, so no NUL follows and a reader must go by the length.
  std::memcpy(cmdtext.language, "eng", 3);

  // stempar part 1: the count word and the 201 words after it (zones,
  // psa, pbm, ptw, psh, pts, two spare words, the xsm list and the first
  // 87 xss entries); the list counts stay.
  static_assert(offsetof(StemParBlock, xss) == 115 * 4);
  // The clear runs across field borders, 115 words up to xss and 87 in it, so xss[87] to xss[99]
  // keep their values. pbm and psh lie inside the range, so their defaults must be stored after
  // it.
  std::memset(&stempar.count_word, 0, 202 * 4);
  stempar.pbm = 100.0f;
  stempar.psh = 1700.0f;
  stempar.grid[0] = 1000;
  stempar.grid[1] = 1000;
  stempar.pto = 0;
  stempar.cgr = 0;
  stempar.fhl = 0;
  fill(stempar.tsl, 0.0f);
  fill(stempar.bsl, 0.0f);
  stempar.n_tsl = 0;
  stempar.n_bsl = 0;
  stempar.serif_capacity = kSerifLineCapacity;

  // Other groups of this system.
  cmdval.ttp = 1600.0f;
  cmdval.ten = 100.0f;
  cmdval.tpd = 10000.0f;
  // An integer zero has the same bits as 0.0, so this also clears sbl, the real that shares the
  // word.
  cmdval.usc_sbl.usc = 0;
  cmdval.fli_second = 0;
  cmdval.uac = 0;
  cmdval.uto = 0;
  cmdval.fsk = -1;
  cmdval.fst = -1;
  cmdval.vsc = 0;
  cmdval.hsc = 0;
  cmdval.vse = 0;
  cmdval.sbs = 0;
  cmdval.sgr[0] = 4;
  cmdval.asl = 20;
  cmdval.acu = 30;
  cmdval.lsl = 2000;
  cmdval.mle = 40;
  cmdval.mac = 45;
  cmdval.mic = 40;
  cmdval.acp = 30;
  cmdval.dap = 0;

  // The generators' group words.
  static const i32 kG5[10] = {1, 0, 0, 2, 0, 0, 2, 0, 0, 0};
  std::copy(kG5, kG5 + 10, gengrp.g5);
  fill(gengrp.g9, 0);
  gengrp.g12 = 0;
  gengrp.g14 = 30.0f;
  gengrp.g15 = 1;
  static const f32 kG16[11] = {0, 0, 0, 0, 0, 20.0f, 120.0f, 20.0f, 120.0f, 0, 40.0f};
  std::copy(kG16, kG16 + 11, gengrp.g16);
  static const i32 kG17[7] = {0, 0, 1, 1, 0, 0, 0};
  std::copy(kG17, kG17 + 7, gengrp.g17);
  fill(gengrp.g21, 0.0f);
  gengrp.g21[11] = -400.0f;  // the two `sto` slots and its second value
  gengrp.g21[12] = -400.0f;
  gengrp.g21[13] = 20000.0f;
  gengrp.g24a[0] = 1;
  gengrp.g24a[1] = 1;
  fill(gengrp.g24, 0.0f);
  gengrp.g24[0] = 1.0f;
  gengrp.g24[1] = 1.0f;
  gengrp.g24b[0] = 0;
  gengrp.g24b[1] = 0;
  fill(gengrp.g25, 0.0f);
  static const i32 kG25[6] = {0, 1, 1, 3, 0, 0};
  std::copy(kG25, kG25 + 6, gengrp.g25b);
  fill(gengrp.g26, 0.0f);
  gengrp.g26[5] = -32600.0f;
  gengrp.g26[6] = -32600.0f;
  gengrp.g28[0] = 4.0f;
  gengrp.g28[1] = 0;
  fill(gengrp.g30, 0.0f);
  // Entries 2 to 9 get the marker; 0, 1 and 10 to 15 keep the zero just filled in.
  for (int i = 2; i < 10; ++i) gengrp.g30[i] = -9999.0f;
  gengrp.g31 = 0;
  fill(gengrp.engine, 0);
  gengrp.engine_two = 2;
  gengrp.engine_real = 70.0f;
}

// The buffer pointers are copied as they are now, so a run that changes its buffers must call this
// again.
void fill_hint_job(stems::HintJob& job, const HintJobBuffers& b) {
  auto& s = stempar;
  job.point_codes = b.point_codes;
  job.x = b.x;
  job.y = b.y;
  job.typeface_header = b.typeface_header;
  job.char_header = b.char_header;
  job.contour_directory = b.contour_directory;
  job.fli = &cmdpar.fli;
  // Names are ordered from-1, from-2, target, so index 1 is from-2; in the path block the target
  // comes second instead.
  job.from2_name = tfsel.job.name[1];
  job.ppa = &cmdpar.ppa;
  job.sgr = cmdval.sgr;
  job.body_size = &s.body_size;
  job.pba = s.pba;
  job.pbm = &s.pbm;
  job.psa = &s.psa;
  job.psh = &s.psh;
  job.xsm = s.xsm;
  job.xss = s.xss;
  job.ysm = s.ysm;
  job.yss = s.yss;
  job.slm = s.slm;
  job.sls = s.sls;
  job.xcm = s.xcm;
  job.xcs = s.xcs;
  job.ycm = s.ycm;
  job.ycs = s.ycs;
  job.spare_32 = &s.spare_b[0];
  job.spare_33 = &s.spare_b[1];
  job.grid_x = &s.grid[0];
  job.grid_y = &s.grid[1];
  job.list_capacity = &s.capacity;
  job.n_xsm = &s.n_xsm;
  job.n_ysm = &s.n_ysm;
  job.n_xcm = &s.n_xcm;
  job.n_ycm = &s.n_ycm;
  job.n_slm = &s.n_slm;
  job.n_xss = &s.n_xss;
  job.n_yss = &s.n_yss;
  job.n_xcs = &s.n_xcs;
  job.n_ycs = &s.n_ycs;
  job.n_sls = &s.n_sls;
  job.n_txs = &s.n_txs;
  job.n_tys = &s.n_tys;
  job.n_txc = &s.n_txc;
  job.n_tyc = &s.n_tyc;
  job.n_pts = &s.n_pts;
  job.txs = s.txs;
  job.tys = s.tys;
  job.txc = s.txc;
  job.tyc = s.tyc;
  job.pts = s.pts;
  job.xbm = s.xbm;
  job.ybm = s.ybm;
  job.xbs = s.xbs;
  job.ybs = s.ybs;
  job.txb = s.txb;
  job.tyb = s.tyb;
  job.n_xbm = &s.n_xbm;
  job.n_ybm = &s.n_ybm;
  job.n_xbs = &s.n_xbs;
  job.n_ybs = &s.n_ybs;
  job.n_txb = &s.n_txb;
  job.n_tyb = &s.n_tyb;
  job.pto = &s.pto;
  job.top_heights = s.tsl;
  job.bottom_heights = s.bsl;
  job.n_top_heights = &s.n_tsl;
  job.n_bottom_heights = &s.n_bsl;
  job.program_word = &s.program_word;
  job.cgr = &s.cgr;
  job.fhl = &s.fhl;
  job.fsk = &cmdval.fsk;
  job.uac = &cmdval.uac;
  job.uto = &cmdval.uto;
}

// The initialiser goes by position and several neighbours are plain i32 pointers, so a swapped
// pair would still compile. The grid member points at cmdval.sgr, not at stempar.grid.
JobParameterFields job_parameter_fields() {
  return JobParameterFields{&tfsel.job,          &tfpath,             iofile.parameter,     cmdval.sgr,    &cmdpar.fli,
                            &stempar.fhl,        stempar.bsl,          &stempar.n_bsl, &cmdpar.cto,
                            &charsel.main_count, charsel.main,         &cmdpar.selection_mode,
                            &cmdpar.iex,         &iounit.parameter};
}

}  // namespace orl::cmdsys
