// The child-process runner: separate streams, statuses, signals, limits.
#include "platform/core/child_process.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>

#include <chrono>

namespace {

using orl::run_child;

orl::ChildOptions limit(int ms) {
  orl::ChildOptions o;
  o.time_limit_ms = ms;
  return o;
}

TEST(ChildProcess, StdoutAndStderrArriveApart) {
  auto r = run_child({"/bin/sh", "-c", "printf out; printf err >&2; exit 3"});
  ASSERT_TRUE(r.started) << r.error;
  EXPECT_EQ(r.out, "out");
  EXPECT_EQ(r.err, "err");
  EXPECT_EQ(r.exit_code, 3);
  EXPECT_EQ(r.signal, 0);
  EXPECT_FALSE(r.ok());
}

// Megabytes on both streams at once: a runner that reads one pipe to its end
// before the other deadlocks here.
TEST(ChildProcess, BothStreamsFullAtOnce) {
  // The stderr writer runs in the background, so both pipes fill together, and wait keeps the
  // shell alive until it ends. The unequal sizes would expose swapped streams.
  auto r = run_child({"/bin/sh", "-c",
                      "head -c 3000000 /dev/zero | tr '\\0' e >&2 & head -c 2000000 /dev/zero | tr '\\0' o; wait"},
                     limit(60000));
  ASSERT_TRUE(r.ok()) << r.error;
  EXPECT_EQ(r.out.size(), 2000000u);
  EXPECT_EQ(r.err.size(), 3000000u);
  EXPECT_EQ(r.out.find_first_not_of('o'), std::string::npos);
}

// Each argument reaches the child as one word, whatever it holds.
TEST(ChildProcess, ArgumentsAreNotSeenByAShell) {
  const std::string odd = "a b;$(touch /tmp/never) 'q' \"d\" *";
  // printf reuses its format for extra arguments, so the empty one prints a bar of its own. If it
  // were dropped, the output would end in one bar instead of two.
  auto r = run_child({"/usr/bin/printf", "%s|", odd, ""});
  ASSERT_TRUE(r.ok()) << r.error;
  EXPECT_EQ(r.out, odd + "||");
}

TEST(ChildProcess, SignalAndTimeLimit) {
  // $$ is the shell's own process id, so the direct child dies by the signal.
  auto killed = run_child({"/bin/sh", "-c", "kill -SEGV $$"});
  ASSERT_TRUE(killed.started);
  EXPECT_EQ(killed.signal, SIGSEGV);
  EXPECT_FALSE(killed.ok());

  auto t0 = std::chrono::steady_clock::now();
  auto hung = run_child({"/bin/sleep", "30"}, limit(300));
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t0).count();
  EXPECT_TRUE(hung.timed_out);
  EXPECT_FALSE(hung.ok());
  // The bound is loose for slow machines, yet far below the 30 seconds the sleep would take.
  EXPECT_LT(ms, 10000);
}

TEST(ChildProcess, MissingProgramIsNotStarted) {
  // One name is a full path and the other needs a PATH search; both must report a failed start.
  for (const char* p : {"/nonexistent/tool", "no-such-tool-on-path-xyz"}) {
    auto r = run_child({p});
    EXPECT_FALSE(r.started) << p;
    EXPECT_FALSE(r.error.empty()) << p;
  }
  EXPECT_FALSE(run_child({}).started);
}

TEST(ChildProcess, WorkingDirectoryAndPathSearch) {
  orl::ChildOptions o;
  o.working_dir = "/usr";
  auto r = run_child({"pwd"}, o);
  ASSERT_TRUE(r.ok()) << r.error;
  EXPECT_EQ(r.out, "/usr\n");
}

TEST(ChildProcess, AfdkoDirectoryFromEnvironment) {
  const char* old = getenv("ORL_AFDKO_DIR");
  // The text is copied because setenv may invalidate the pointer from getenv. Afterwards old only
  // tells whether the variable was set, so an empty value is restored as empty and not removed.
  std::string saved = old ? old : "";
  setenv("ORL_AFDKO_DIR", "/opt/kit", 1);
  EXPECT_EQ(orl::afdko_tool("tx"), "/opt/kit/tx");
  setenv("ORL_AFDKO_DIR", "", 1);
  EXPECT_FALSE(orl::afdko_dir().empty());  // the built-in directory
  if (old) setenv("ORL_AFDKO_DIR", saved.c_str(), 1); else unsetenv("ORL_AFDKO_DIR");
}

}  // namespace
