#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/core/f2c_io.h"

namespace {

TEST(F2c, FormattedRecordOnAUnitGoesToFortN) {
  orl::f2c_init();
  orl::f2c_init();  // a second call does nothing
  std::remove("fort.12");

  // Write "COUNT=    7" with format (a,i5) on unit 12, never opened: the
  // library opens the default file "fort.12".
  char fmt[] = "(a,i5)";
  cilist w{};
  w.cierr = 1;
  w.ciunit = 12;
  w.cifmt = fmt;
  ftnint one = 1;
  char text[] = "COUNT=";
  integer n = 7;
  ASSERT_EQ(s_wsfe(&w), 0);
  ASSERT_EQ(do_fio(&one, text, 6), 0);
  ASSERT_EQ(do_fio(&one, reinterpret_cast<char*>(&n), sizeof n), 0);
  ASSERT_EQ(e_wsfe(), 0);

  // Read it back after a rewind.
  alist rw{};
  rw.aerr = 1;
  rw.aunit = 12;
  ASSERT_EQ(f_rew(&rw), 0);
  cilist r = w;
  char got[7] = {};
  integer m = 0;
  ASSERT_EQ(s_rsfe(&r), 0);
  ASSERT_EQ(do_fio(&one, got, 6), 0);
  ASSERT_EQ(do_fio(&one, reinterpret_cast<char*>(&m), sizeof m), 0);
  ASSERT_EQ(e_rsfe(), 0);
  EXPECT_STREQ(got, "COUNT=");
  EXPECT_EQ(m, 7);

  cllist c{};
  c.cerr = 1;
  c.cunit = 12;
  ASSERT_EQ(f_clos(&c), 0);
  std::ifstream in("fort.12");
  std::stringstream ss;
  ss << in.rdbuf();
  EXPECT_EQ(ss.str(), "COUNT=    7\n");
  std::remove("fort.12");
}

TEST(F2c, BadFormatIsAStatusNotAnAbort) {
  char fmt[] = "(q9";
  char buf[10];
  icilist ic{1, buf, 0, fmt, 10, 1};
  EXPECT_NE(s_wsfi(&ic), 0);
}

TEST(F2c, StringsAndRounding) {
  EXPECT_EQ(s_cmp("AB", "AB   ", 2, 5), 0);
  char dst[5];
  s_copy(dst, "AB", 5, 2);
  EXPECT_EQ(std::string(dst, 5), "AB   ");
  real half = 2.5f, mhalf = -2.5f;
  EXPECT_EQ(i_nint(&half), 3);
  EXPECT_EQ(i_nint(&mhalf), -3);
  // The macros of <f2c.h> are gone: std::min and std::max work.
  EXPECT_EQ(std::min(1, 2), 1);
  EXPECT_EQ(std::max(1, 2), 2);
}

}  // namespace
