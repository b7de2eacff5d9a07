/*
 * Checks what sets Quimble apart through its exported functions: the fixed failure text, clearing
 * of handles and the word that holds the point count. The tests share the global handles and the
 * allocator's failure setting, so each must leave both as it found them.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "memory/quimble/quimble.h"
#include "platform/core/msgbox.h"
#include "platform/core/resources.h"

namespace {

TEST(Quimble, FailureShowsItsFixedText) {
  // Even a program text for 167 does not change Quimble's message.
  orl::StringTableRegistration program("TestProgram", orl::ModuleKind::Program, {{167, "other"}});
  orl::MessageBoxRecorder boxes;
  HGLOBAL h = nullptr;
  orl::winmem::fail_allocations(0, 1);
  EXPECT_EQ(GetMemory(&h, 8), 0);
  // Ends the injection before the checks, so that later allocations are not affected.
  orl::winmem::fail_allocations(0, 0);
  EXPECT_EQ(h, nullptr);
  ASSERT_EQ(boxes.boxes().size(), 1u);
  EXPECT_EQ(boxes.boxes()[0].text, "No Enough Memory");
  EXPECT_EQ(boxes.boxes()[0].type, MB_OK);
}

TEST(Quimble, FreeHandleAlwaysClears) {
  HGLOBAL h = nullptr;
  ASSERT_EQ(GetMemory(&h, 8), 1);
  EXPECT_EQ(FreeHandle(&h), &h);
  EXPECT_EQ(h, nullptr);
  // The handle is null by now, so this call takes the other branch of FreeHandle.
  EXPECT_EQ(FreeHandle(&h), &h);
  EXPECT_EQ(h, nullptr);
}

TEST(Quimble, AllocTempArrayReadsTheTenthWordOfTheBERecord) {
  long before = orl::winmem::live_blocks();
  std::uint16_t record[12] = {};
  record[7] = 99;  // not the word Quimble reads
  record[9] = 6;
  AllocTempArray(record);
  // 6 points of 4 bytes each make 24.
  for (HGLOBAL x : {hc, hs, hg, hc0, hs0, hds}) EXPECT_EQ(GlobalSize(x), 24u);
  for (std::int32_t* p : {pc, ps, pg, pc0, ps0, pds}) EXPECT_NE(p, nullptr);
  FreeTempArray();
  EXPECT_EQ(orl::winmem::live_blocks(), before);
  AllocTempArray(nullptr);  // no record: empty arrays
  EXPECT_EQ(pc, nullptr);
  // The zero-length blocks still have handles that must be freed, although their addresses are
  // null.
  FreeTempArray();
  EXPECT_EQ(orl::winmem::live_blocks(), before);
}

}  // namespace
