// The parameter blocks of the command system, shared by name among its
// routines, the autohinting programs and the TrueType and Type 1 generators.
//
//   orl::cmdsys::init_units();          // unit table
//   orl::cmdsys::init_command_tables(); // cmdtab.h
//   orl::cmdsys::init_stem_capacity();  // stem list capacity 100
//   orl::cmdsys::init_defaults();       // what `ini` resets (command_loop does it)
//   float first_xsm = orl::cmdsys::stempar.xsm[0];   // 1-based element 1
//
// Every block is one process-wide object whose fields lie in the order the
// engines rely on; all words are 32 bits (integers signed, reals IEEE
// single). Two overlaps are deliberate: the generators' `rnr` command keeps
// its four values in the first four `cmdpar` words (the `rnr` value and the
// echo, protocol and `iex` words), and the `usc`/`sbl` word holds either an
// integer (`usc`) or a real (`sbl`). Parameters marked "not reset" keep their
// values from one run to the next of the same process. Reals given in font
// units are stored multiplied by 100.
//
// Text fields are blank-padded, without terminator; a front end may store a
// NUL-terminated text in an `iofile` field (the readers stop at the NUL).
// Nothing here allocates; the blocks own no memory but the work-block
// pointers are set by the front end that starts a run.
#pragma once

#include <climits>
#include <cstdint>

#include "stems/hint_job.h"

namespace orl::cmdsys {

using i32 = std::int32_t;
using f32 = float;

constexpr int kCommandLineLength = 120;
constexpr int kRecordLength = 80;
// The longest path the engines carry, its NUL included (the system's
// PATH_MAX): file names in the blocks below are held in fields of this
// size, never in 80-column records.
constexpr int kPathLength = PATH_MAX;
constexpr int kSelectionCapacity = 1600;
constexpr int kStemListCapacity = 100;
constexpr int kSerifLineCapacity = 20;

// Unit table, 29 words (set by init_units).
struct IoUnitBlock {
  i32 terminal_in;        //  1 5
  i32 terminal_out;       //  2 6
  i32 terminal_out2;      //  3 6 (copied into word 13 by `tes`)
  i32 unit15;             //  4
  i32 unit7;              //  5
  i32 unit3;              //  6
  i32 protocol;           //  7 4
  i32 selection_capacity; //  8 1600
  i32 limit100;           //  9
  i32 first_message;      // 10 16: first message record of cmdtab
  i32 dialogue_base;      // 11 216: dialogue record m is record m + 215
  i32 test_switch;        // 12 1 (2 after `tes`)
  i32 test_out;           // 13 6
  i32 page_limit;         // 14 60
  i32 limit460;           // 15
  i32 line_length;        // 16 120
  i32 limit490;           // 17
  i32 limit10000;         // 18
  i32 typeface1;          // 19 8
  i32 unit9;              // 20
  i32 typeface2;          // 21 10
  i32 unit11;             // 22
  i32 unit6;              // 23
  i32 unit5;              // 24
  i32 limit2500;          // 25
  i32 command;            // 26 current command unit: 12, the terminal (5) or 29
  i32 unit13;             // 27
  i32 parameter;          // 28 14, or the terminal input unit
  i32 zero;               // 29
};

// File block: the title and the two paths in path-sized fields, the unit
// digits in an 80-character field.
struct IoFileBlock {
  char title[kPathLength];      // run title, also names the protocol file
  char parameter[kPathLength];  // parameter file path
  char command[kPathLength];    // command file path
  char unit_digits[kRecordLength];
};

// Protocol state (see messages.h).
struct ProtocolBlock {
  i32 line_count;   // lines on the current page
  i32 page_length;  // lines per page (58 after protocol_reset; `pag`)
  i32 page;         // page number
  i32 spare;
  i32 state;        // 0 not yet opened, 1 open, -1 off or failed
};

// Dialogue and job switches.
struct CmdParBlock {
  i32 rnr;                // `rnr` value (generators); not reset
  i32 echo;               // `l`
  i32 protocol;           // `p`
  i32 iex;                // `iex`
  i32 command_file;       // 1 = commands come from the command file; not reset
  i32 command_available;  // command file assigned; not reset
  i32 parameter_state;    // 0 terminal, 1 file, 2 none; not reset
  i32 selection_mode;     // not reset
  i32 ppa;
  i32 output_mode;        // 1 quiet, 2 terminal output
  i32 gen_group9;         // generators' group-9 word
  i32 fli;
  i32 ver;
  i32 gen_group15;        // generators' group-15 word
  i32 un_mode;            // `un`, `ek`
  i32 function;           // function code of group 4
  i32 gen_format;         // generators' output-format word (group 5)
  i32 gen_group5b;        // second group-5 word
  i32 selection_defined;
  i32 hex;
  i32 spare;              // not reset
  i32 fdv;
  i32 cau;
  i32 nba;
  i32 nbc;
  i32 cww;
  f32 dba[20];            // not reset
  f32 dbc[20];            // not reset
  f32 cto;
  f32 ian;
  f32 llr;
  f32 ulr;
  i32 dcu;
  i32 switch_one;         // a switch, 1
  i32 gen_word;           // generators' word; not reset
  i32 ssc;
  i32 ssc2;               // not reset
};

// Character selection.
struct CharSelBlock {
  void* gen_buffer;  // the generators' front end keeps a work-buffer address here
  i32 main_count;
  i32 main[kSelectionCapacity];
  i32 second_count;
  i32 second[kSelectionCapacity];
  i32 third_count;   // not reset by `ini`
  i32 third[kSelectionCapacity];
  i32 count_a;       // the two further counts (reset by `chi`)
  i32 count_b;
};

// Typeface selection of the job (from-1, from-2, target) and the selection
// remembered from the previous job.
struct TypefaceFields {
  char archive[3][4];
  char name[3][10];
  char ext[3][2];
};
struct TfSelBlock {
  TypefaceFields job;
  TypefaceFields remembered;
};

// Stem and zone parameters.
struct StemParBlock {
  // Part 1: zones and stem lists.
  i32 count_word;
  f32 pba[4];    // r3, 0, r2, r1 (x 100)
  i32 psa;
  f32 pbm;
  f32 ptw[4];
  f32 psh;
  f32 pts_value;
  i32 spare_a[2];
  f32 xsm[kStemListCapacity];
  i32 xss[kStemListCapacity];
  f32 ysm[kStemListCapacity];
  i32 yss[kStemListCapacity];
  f32 slm[kStemListCapacity];
  i32 sls[kStemListCapacity];
  f32 xcm[kStemListCapacity];
  i32 xcs[kStemListCapacity];
  f32 ycm[kStemListCapacity];
  i32 ycs[kStemListCapacity];
  i32 spare_b[2];
  i32 grid[2];   // `pgr`
  f32 body_size; // `bos`
  i32 engine_words[4];  // words of the hinting programs, set by no command
  f32 ptb;
  i32 spare_c;
  i32 capacity;  // 100 (init_stem_capacity)
  i32 n_xsm, n_ysm, n_xcm, n_ycm, n_slm;
  i32 n_xss, n_yss, n_xcs, n_ycs, n_sls;
  i32 n_txs, n_tys, n_txc, n_tyc, n_pts;
  f32 txs[kStemListCapacity];
  f32 tys[kStemListCapacity];
  f32 txc[kStemListCapacity];
  f32 tyc[kStemListCapacity];
  f32 pts[kStemListCapacity];
  f32 pto;
  i32 program_word;  // a word of the hinting programs (HintJob field 74)
  i32 cgr;
  // Part 2: bodoni lists.
  f32 xbm[kStemListCapacity];
  f32 ybm[kStemListCapacity];
  f32 txb[kStemListCapacity];
  f32 tyb[kStemListCapacity];
  i32 xbs[kStemListCapacity];
  i32 ybs[kStemListCapacity];
  i32 n_xbm, n_ybm, n_xbs, n_ybs, n_txb, n_tyb;
  // Part 3: serif lines.
  i32 fhl;
  f32 tsl[kSerifLineCapacity];
  f32 bsl[kSerifLineCapacity];
  i32 serif_capacity;  // 20
  i32 n_tsl;
  i32 n_bsl;
};

// Values of the other groups this system handles (7, 11, 18, 22, 23) and
// the ptw/txs-given flags, which are never cleared within a process.
struct CmdValBlock {
  f32 ttp, ten, tpd;            // group 7
  union {                       // group 11: `usc` integer or `sbl` real
    i32 usc;
    f32 sbl;
  } usc_sbl;
  i32 fli_switch;               // not reset
  i32 fli_second;
  // group 18: the `un` block
  i32 un_copy;
  f32 upz, uad;
  i32 uac, ure, uhs;
  f32 fac, uto;
  f32 uba[4];
  f32 ush, uma, umi, ubm, uni;
  i32 uco[2];
  // group 22
  i32 fsk, fst;
  f32 vsc, hsc, vse;
  f32 mba[4];                   // not reset (nor the five below)
  f32 msh, mma, mmi, mbm, ssb;
  i32 mse;
  // group 23
  f32 sbs;
  i32 sgr[3];                   // the first reset to 4, the others not
  i32 slw;                      // not reset
  i32 asl, acu, lsl, mle, mac, mic, acp, dap;
  i32 ptw_given;
  i32 txs_given;
  // group 2: the push list (from-1 typefaces of `pus`)
  i32 push_count;
  struct {
    char name[10];
    char archive[4];
    char ext[2];
  } push[20];
  // group 4: typeface function values
  i32 cpy_mode[2];
  i32 swp_mode;
  i32 cty[2];
  i32 acw;
};

// The path buffers of the job's typefaces (from-1, target, from-2), built
// before a job is processed, each ended by a NUL.
struct TypefacePathBlock {
  char from1[kPathLength];
  char target[kPathLength];
  char from2[kPathLength];
};

// Further texts: the `dat` text and the language code.
struct CmdTextBlock {
  char dat[kRecordLength];
  char language[3];
};

// The parameter words of the generators' own command groups. This system
// only resets them (init_defaults); the generators' handlers give them
// their meaning.
struct GenGroupBlock {
  i32 g5[10];
  i32 g9[40];       // own words and the words shared with groups 11 and 16
  i32 g12;
  f32 g14;
  i32 g15;
  f32 g16[11];
  i32 g17[7];
  f32 g21[40];
  i32 g24a[2];
  f32 g24[44];
  i32 g24b[2];
  f32 g25[49];
  i32 g25b[6];
  f32 g26[16];
  f32 g28[2];
  f32 g30[16];
  i32 g31;
  i32 engine[19];
  i32 engine_two;
  f32 engine_real;
};

// The generators' job parameters beyond the group words: the values their
// job readers take (texts, kerning, dropout, the spacing record lists) and
// the lists and words of their groups that do not fit the group words.
// `ini` of this system leaves the block alone; the generators' own `ini`
// sets it, except the kerning threshold and the record lists, which keep
// their values for the whole process.
struct GenJobBlock {
  char key_column[kRecordLength];     // `cin`
  char second_column[kRecordLength];  // `cut`
  i32 kerning_threshold;              // `kli`: value x 100, rounded; not reset
  i32 dropout_rule;                   // `dfu`
  i32 dropout_threshold;              // `dou`
  i32 n_tab;                          // `tab` spacing record list; not reset
  i32 tab[20];
  i32 n_tat;                          // `tat` second record list; not reset
  i32 tat[20];
  i32 fhl_given;                      // set by the first `fhl`
  i32 ct4;                            // `ct4`
  i32 dsi;                            // `dsi`
  i32 ch3_mode;                       // list mode of `ch3`, -1 empty
  i32 n_ch3;
  std::uint16_t ch3[kSelectionCapacity][4];  // three words of two characters, 0xFFFF
  f32 g5[12];                         // `msr`, `tex`, `slo` values
  f32 g10[16];
  i32 g12[22];                        // `vpa`, `vds`
  i32 g15[6];                         // `fmk`, `adx`, `ady`, `adp`, `ksw`, `lev`
  f32 ckt[20];
  f32 contours[11][3];                // `con` slots (sign, |first|, |second|)
  i32 contour_used[11];
  i32 chn[2];
  f32 g29[5];
};

// The counts of the last parameter scan (integers and reals stored).
struct ScanCountBlock {
  i32 ints;
  i32 reals;
};

// Work blocks of the typeface, character and hint routines, set by the
// front end before each autohinting or generation run, in this order:
// typeface buffer, two character buffers, and seven work areas; then four
// capacity words (the first is the typeface buffer's size in words).
struct EngineWorkBlocks {
  void* block[10];
  i32 capacity[4];
};

extern IoUnitBlock iounit;
extern IoFileBlock iofile;
extern ProtocolBlock protst;
extern CmdParBlock cmdpar;
extern CharSelBlock charsel;
extern TfSelBlock tfsel;
extern StemParBlock stempar;
extern CmdValBlock cmdval;
extern CmdTextBlock cmdtext;
extern GenGroupBlock gengrp;
extern GenJobBlock genjob;
// The largest character records the engines accept, in words.
struct MaxAllocBlock {
  i32 zi_words;  // ZI or ZK records
  i32 be_words;  // BE records
};

extern EngineWorkBlocks workblk;
extern MaxAllocBlock maxalloc;
extern ScanCountBlock scancnt;
extern TypefacePathBlock tfpath;

// Fills the unit table with its fixed values.
void init_units();
// Sets the capacity of the stem value lists to 100.
void init_stem_capacity();
// Set the largest ZI/ZK and BE character records accepted to 30000 words.
void init_zi_maxalloc();
void init_be_maxalloc();
// Applies the defaults of `ini`; the fields marked "not reset" are kept.
void init_defaults();

// The work buffers of HintJob fields 1 to 6, provided by the run's set-up.
struct HintJobBuffers {
  std::int16_t* point_codes = nullptr;
  float* x = nullptr;
  float* y = nullptr;
  std::int16_t* typeface_header = nullptr;
  float* char_header = nullptr;
  std::int16_t* contour_directory = nullptr;
};
// Fills fields 1 to 10 and 17 to 79 of the record: 1 to 4 and 6 with the
// buffers, the others with the addresses of the parameters in the blocks
// (so a later command is seen without filling it again). Fields 11 to 16
// are left as they are.
void fill_hint_job(stems::HintJob& job, const HintJobBuffers& buffers);

// The generators' job parameters as they see them: a view of the blocks
// above (addresses, no copies) and of the generators' own fields.
struct JobParameterFields {
  TypefaceFields* typefaces;  // archive, name and extension of the three typefaces
  TypefacePathBlock* paths;   // their paths (from-1, target, from-2)
  char* parameter_path;       // iofile.parameter (the layout path in generator runs)
  i32* grid;                  // the three sgr values; the first is the grid
  i32* fli;                   // hinting mode
  i32* fhl;
  f32* bsl;                   // lower serif lines
  i32* n_bsl;
  f32* cto;
  i32* selection_count;       // character number list (charsel main list)
  i32* selection;
  i32* selection_mode;
  i32* iex;
  i32* parameter_unit;        // iounit.parameter
};
JobParameterFields job_parameter_fields();

}  // namespace orl::cmdsys
