// Haspin and Quimble export the same names; loaded into one process they must
// stay apart: each keeps its own data and calls its own functions.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "memory/haspin/haspin.h"
#include "platform/core/msgbox.h"
#include "platform/core/resources.h"

namespace {

const std::string kQuimble = std::string(ORL_BINARY_DIR) + "/bin/libQuimble.so";

template <typename T>
T symbol(void* lib, const char* name) {
  return reinterpret_cast<T>(dlsym(lib, name));
}

void CheckApart(int mode) {
  void* q = dlopen(kQuimble.c_str(), RTLD_NOW | mode);
  ASSERT_NE(q, nullptr) << dlerror();
  auto q_alloc = symbol<void (*)(const void*)>(q, "AllocTempArray");
  auto q_free = symbol<void (*)()>(q, "FreeTempArray");
  auto q_get = symbol<int (*)(HGLOBAL*, int)>(q, "GetMemory");
  auto q_pc = symbol<std::int32_t**>(q, "pc");
  auto q_hc = symbol<HGLOBAL*>(q, "hc");
  ASSERT_TRUE(q_alloc && q_free && q_get && q_pc && q_hc);
  EXPECT_EQ(dlsym(q, "fp_rwsrwb"), nullptr);  // Haspin only
  EXPECT_EQ(dlsym(q, "pColTable"), nullptr);

  // Distinct functions and distinct data.
  EXPECT_NE(reinterpret_cast<void*>(q_get), reinterpret_cast<void*>(&GetMemory));
  EXPECT_NE(static_cast<void*>(q_pc), static_cast<void*>(&pc));
  EXPECT_NE(static_cast<void*>(q_hc), static_cast<void*>(&hc));
  void* versioned = dlvsym(RTLD_DEFAULT, "GetMemory", "HASPIN_1");
  EXPECT_EQ(versioned, reinterpret_cast<void*>(&GetMemory));

  // Quimble's calls stay inside Quimble: its arrays land in its own
  // variables, and its out-of-memory text is its own even though the program
  // defines string 167 for Haspin.
  orl::StringTableRegistration program("TestProgram", orl::ModuleKind::Program, {{167, "program"}});
  orl::MessageBoxRecorder boxes;
  std::uint16_t record[10] = {};
  record[9] = 3;
  std::int32_t* haspin_pc = pc;
  HGLOBAL haspin_hc = hc;
  q_alloc(record);
  EXPECT_NE(*q_hc, nullptr);
  EXPECT_NE(*q_pc, nullptr);
  EXPECT_EQ(hc, haspin_hc);
  EXPECT_EQ(pc, haspin_pc);
  q_free();
  EXPECT_EQ(*q_hc, nullptr);

  HGLOBAL h = nullptr;
  orl::winmem::fail_allocations(0, 2);
  EXPECT_EQ(q_get(&h, 4), 0);
  EXPECT_EQ(GetMemory(&h, 4), 0);
  orl::winmem::fail_allocations(0, 0);
  ASSERT_EQ(boxes.boxes().size(), 2u);
  EXPECT_EQ(boxes.boxes()[0].text, "No Enough Memory");  // Quimble
  EXPECT_EQ(boxes.boxes()[1].text, "program");            // Haspin, program first
  dlclose(q);
}

TEST(TwoLibraries, StayApartWhenLoadedLocally) { CheckApart(RTLD_LOCAL); }
TEST(TwoLibraries, StayApartWhenLoadedGlobally) { CheckApart(RTLD_GLOBAL); }

}  // namespace
