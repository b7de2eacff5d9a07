// The font programs of the editable-source mode: the assembler, the byte
// counts of both programs and every function, the control value layout,
// and the programs run by FreeType's interpreters.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "truetype/tables/driver/source_programs.h"

namespace orl::truetype::testing {
namespace {

// Checks the assembler's bytes, the fixed sizes and function table of the two programs, and the
// order of the control values in the 'cvt ' data. Encodings are compared byte for byte, so a wrong
// flag bit shows up at once. The control value test fills the lists, lets source_cvt_bytes lay
// them out, and reads single slots back as signed big-endian words.
TEST(SourceAssembler, EncodesPushesAndFlaggedOpcodes) {
  struct Case {
    const char* text;
    std::vector<std::uint8_t> bytes;
  };
  // The flags add up in the opcode: MIRP is 0xE0, plus 0x10 for rp0, 0x08 for min, 0x04 for rnd
  // and 1 for bl, so the first MIRP gives 0xF5. PUSHW stores two bytes per value, high byte first:
  // -32 becomes 0xFF 0xE0.
  const Case cases[] = {
      {"PUSHB 38", {0xB0, 38}},
      {"PUSHB 44, 192 ROLL", {0xB1, 44, 192, 0x8A}},
      {"PUSHW 51, -32", {0xB9, 0, 51, 0xFF, 0xE0}},
      {"NPUSHB 1 2 3", {0x40, 3, 1, 2, 3}},
      {"MIRP[rp0, rnd, bl] MIRP[min, rnd, gr] MIRP[gr] MIRP[rnd, gr]", {0xF5, 0xEC, 0xE0, 0xE4}},
      {"SVTCA[x] SVTCA[y] GC[cur] MD[cur] SHC[rp2] SFVTL[par] SDPVTL[perp] ROUND[bl]",
       {0x01, 0x00, 0x46, 0x49, 0x34, 0x08, 0x87, 0x69}},
  };
  for (const Case& c : cases) {
    std::vector<std::uint8_t> out;
    EXPECT_TRUE(assemble_tt(c.text, out)) << c.text;
    EXPECT_EQ(out, c.bytes) << c.text;
  }
  std::vector<std::uint8_t> out;
  EXPECT_FALSE(assemble_tt("PUSHB 256", out)) << "a byte push of 256";
  EXPECT_FALSE(assemble_tt("FROB", out));
  EXPECT_FALSE(assemble_tt("PUSHB 1 2 3 4 5 6 7 8 9", out)) << "nine values need NPUSHB";
}

TEST(SourcePrograms, FixedSizesAndFunctionTable) {
  EXPECT_EQ(source_prep_bytes().size(), 516u);
  const auto fpgm = source_fpgm_bytes();
  ASSERT_EQ(fpgm.size(), 1407u);
  // NPUSHB 59 with the function numbers, the last pushed (0) defined first.
  const auto numbers = source_function_numbers();
  ASSERT_EQ(numbers.size(), 59u);
  EXPECT_EQ(fpgm[0], 0x40);
  EXPECT_EQ(fpgm[1], 59);
  // Bytes 2 to 60 hold 59 numbers from 82 down to 0, so some numbers below 82 have no function.
  EXPECT_EQ(fpgm[2], 82);
  EXPECT_EQ(fpgm[60], 0);
  EXPECT_EQ(fpgm[61], 0x2C) << "the first definition follows the push";
  EXPECT_EQ(fpgm.back(), 0x2D);
}

TEST(SourcePrograms, ControlValuesInTheFixedLayout) {
  struct Case {
    int stems;
    std::size_t bytes;
  };
  // Ten stems still fill 92 slots, 314 bytes; 95 stems extend the table to 320.
  for (const Case c : {Case{10, 2 * (65 + 92)}, Case{92, 2 * (65 + 92)}, Case{95, 2 * (65 + 95)}}) {
    ControlValueLists cv;
    std::int32_t index = 0;
    for (int i = 0; i < 30; ++i) zi_pairs_add(static_cast<std::int16_t>(100 + i), 0, cv_heights(cv), index);
    for (int i = 0; i < c.stems; ++i) zi_pairs_add(static_cast<std::int16_t>(10 + i), 0, cv_stems(cv), index);
    const auto b = source_cvt_bytes(cv);
    ASSERT_EQ(b.size(), c.bytes) << c.stems;
    EXPECT_EQ(cv_heights(cv).count, 28) << "the height list is cut to 28";
    auto at = [&](int i) { return static_cast<std::int16_t>(b[2 * i] << 8 | b[2 * i + 1]); };
    EXPECT_EQ(at(0), 100);
    EXPECT_EQ(at(27), 127);
    EXPECT_EQ(at(28), 0) << "heights beyond 28 are not written";
    EXPECT_EQ(at(64), 0);
    EXPECT_EQ(at(65), 10);
    EXPECT_EQ(at(65 + c.stems - 1), 10 + c.stems - 1);
  }
}

}  // namespace
}  // namespace orl::truetype::testing
