// The parameter blocks: layout the engines rely on, the `ini` defaults and
// the hint job record.
#include <gtest/gtest.h>

#include <cstddef>

#include "cmdsys/blocks.h"

namespace orl::cmdsys {
namespace {

TEST(Blocks, LayoutOverlapsHold) {
  // The generators' `rnr` keeps its four values in the first four words.
  EXPECT_EQ(offsetof(CmdParBlock, rnr), 0u);
  EXPECT_EQ(offsetof(CmdParBlock, echo), 4u);
  EXPECT_EQ(offsetof(CmdParBlock, protocol), 8u);
  EXPECT_EQ(offsetof(CmdParBlock, iex), 12u);
  // HintJob field 21 points at psh, followed by the pts value.
  EXPECT_EQ(offsetof(StemParBlock, pts_value), offsetof(StemParBlock, psh) + 4);
  EXPECT_EQ(sizeof(IoUnitBlock), 29u * 4);
  // The title and the two paths hold a whole path each; the unit digits 80.
  EXPECT_EQ(sizeof(IoFileBlock), 3u * PATH_MAX + 80u);
  EXPECT_EQ(sizeof(TypefacePathBlock), 3u * PATH_MAX);
  // The `usc`/`sbl` word holds an integer or a real.
  cmdval.usc_sbl.usc = 3;
  cmdval.usc_sbl.sbl = 250.0f;
  EXPECT_EQ(cmdval.usc_sbl.sbl, 250.0f);
}

TEST(Blocks, IniDefaults) {
  init_units();
  init_stem_capacity();
  cmdpar.output_mode = 1;
  cmdpar.function = 7;
  cmdpar.selection_mode = 2;
  charsel.main_count = 5;
  charsel.main[4] = 99;
  charsel.third_count = 3;
  stempar.grid[0] = 2048;
  cmdpar.cto = 5.0f;
  // Ten xsm values given before `ini`.
  stempar.n_xsm = 10;
  for (int i = 0; i < 10; ++i) stempar.xsm[i] = 100.0f * (i + 1);
  stempar.xss[90] = 7;  // beyond the 87 xss entries that are reset
  cmdpar.command_file = 1;
  init_defaults();
  EXPECT_EQ(cmdpar.output_mode, 2);
  EXPECT_EQ(cmdpar.function, -1);
  EXPECT_EQ(charsel.main_count, 0);
  EXPECT_EQ(charsel.main[4], 0);
  EXPECT_EQ(charsel.third_count, 3) << "the third list is not reset";
  EXPECT_EQ(cmdpar.selection_mode, 2) << "the mode stays until the next selection command";
  EXPECT_EQ(cmdpar.command_file, 1) << "not reset";
  EXPECT_EQ(stempar.grid[0], 1000);
  EXPECT_EQ(stempar.grid[1], 1000);
  EXPECT_EQ(cmdpar.cto, 70.0f);
  EXPECT_EQ(stempar.n_xsm, 10) << "the counts stay";
  for (int i = 0; i < 10; ++i) EXPECT_EQ(stempar.xsm[i], 0.0f);
  EXPECT_EQ(stempar.xss[90], 7);
  EXPECT_EQ(stempar.pbm, 100.0f);
  EXPECT_EQ(stempar.psh, 1700.0f);
  EXPECT_EQ(stempar.capacity, 100);
  EXPECT_EQ(stempar.serif_capacity, 20);
  EXPECT_EQ(cmdval.sgr[0], 4);
  EXPECT_EQ(cmdval.ttp, 1600.0f);
  EXPECT_EQ(cmdval.lsl, 2000);
  EXPECT_EQ(cmdval.fsk, -1);
  EXPECT_EQ(std::string(cmdtext.language, 3), "eng");
  EXPECT_EQ(std::string(tfsel.job.name[0], 10), std::string(10, ' '));
  EXPECT_EQ(iounit.command, 12);
  EXPECT_EQ(iounit.dialogue_base, 216);
  init_zi_maxalloc();
  init_be_maxalloc();
  EXPECT_EQ(maxalloc.zi_words, 30000);
  EXPECT_EQ(maxalloc.be_words, 30000);
}

TEST(Blocks, HintJobSeesLaterCommands) {
  init_defaults();
  HintJobBuffers buffers;
  std::int16_t codes[4] = {};
  buffers.point_codes = codes;
  stems::HintJob a{}, b{};
  a.caller_11 = &a;
  fill_hint_job(a, buffers);
  fill_hint_job(b, buffers);
  EXPECT_EQ(a.xsm, b.xsm);
  EXPECT_EQ(a.pto, b.pto);
  EXPECT_EQ(a.n_tyb, b.n_tyb);
  EXPECT_EQ(a.point_codes, codes);
  EXPECT_EQ(a.caller_11, &a) << "fields 11 to 16 are left to the caller";
  EXPECT_EQ(a.from2_name, tfsel.job.name[1]);
  stempar.xsm[0] = 8000.0f;
  stempar.n_xsm = 1;
  EXPECT_EQ(a.xsm[0], 8000.0f);
  EXPECT_EQ(*a.n_xsm, 1);
  EXPECT_EQ(a.psh[1], stempar.pts_value);
  EXPECT_EQ(*a.list_capacity, stempar.capacity);
  EXPECT_EQ(*a.grid_y, 1000);
}

TEST(Blocks, JobParameterFieldsAreAView) {
  init_defaults();
  JobParameterFields f = job_parameter_fields();
  cmdval.sgr[0] = 2048;
  EXPECT_EQ(f.grid[0], 2048);
  EXPECT_EQ(*f.cto, 70.0f);
  EXPECT_EQ(f.typefaces, &tfsel.job);
  EXPECT_EQ(f.parameter_path, iofile.parameter);
}

}  // namespace
}  // namespace orl::cmdsys
