// Child programs through posix_spawn (see child_process.h).
#include "platform/core/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>

#ifndef ORL_AFDKO_DEFAULT_DIR
#define ORL_AFDKO_DEFAULT_DIR "/usr/libexec/afdko"
#endif

extern char** environ;

namespace orl {
namespace {

// Owns both ends of a pipe; close_end marks an end with -1, so the destructor closes only what is
// still open.
struct Pipe {
  int fd[2] = {-1, -1};
  // O_CLOEXEC keeps these descriptors out of the child; the copies made by dup2 on 1 and 2 do not
  // inherit the flag.
  bool open() { return ::pipe2(fd, O_CLOEXEC) == 0; }
  void close_end(int i) {
    if (fd[i] >= 0) ::close(fd[i]);
    fd[i] = -1;
  }
  ~Pipe() {
    close_end(0);
    close_end(1);
  }
};

std::string errno_text(const char* what, int e) { return std::string(what) + ": " + std::strerror(e); }

// Reads both pipes until each reports end of file, or until the deadline
// (then false).
bool drain(int out_fd, int err_fd, std::string& out, std::string& err,
           std::chrono::steady_clock::time_point deadline, bool limited) {
  pollfd fds[2] = {{out_fd, POLLIN, 0}, {err_fd, POLLIN, 0}};
  std::string* sinks[2] = {&out, &err};
  char buf[65536];
  int open_count = 2;
  while (open_count > 0) {
    int wait_ms = -1;
    if (limited) {
      // Computed anew each round, so time spent reading or in interrupted waits counts against the
      // limit; less than a full millisecond left counts as reached.
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) return false;
      wait_ms = static_cast<int>(left.count());
    }
    int r = ::poll(fds, 2, wait_ms);
    if (r < 0) {
      if (errno == EINTR) continue;
      return true;  // nothing more can be read; the wait below still reaps
    }
    if (r == 0) continue;  // deadline check at the top
    for (int i = 0; i < 2; ++i) {
      // Any event leads to a read, a hangup included, so remaining output is collected until read
      // returns 0.
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      ssize_t n = ::read(fds[i].fd, buf, sizeof buf);
      if (n > 0) {
        sinks[i]->append(buf, static_cast<std::size_t>(n));
      } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
        fds[i].fd = -1;  // poll ignores negative descriptors
        --open_count;
      }
    }
  }
  return true;
}

}  // namespace

ChildRun run_child(const std::vector<std::string>& argv, const ChildOptions& options) {
  ChildRun run;
  if (argv.empty() || argv[0].empty()) {
    run.error = "no program given";
    return run;
  }
  Pipe out, err;
  if (!out.open() || !err.open()) {
    run.error = errno_text("pipe", errno);
    return run;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, out.fd[1], 1);
  posix_spawn_file_actions_adddup2(&actions, err.fd[1], 2);
  if (!options.working_dir.empty()) posix_spawn_file_actions_addchdir_np(&actions, options.working_dir.c_str());

  std::vector<char*> args;
  args.reserve(argv.size() + 1);
  // The pointers refer into argv, which outlives the spawn call; the list must end with a null
  // pointer.
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);

  pid_t pid = -1;
  const bool search = argv[0].find('/') == std::string::npos;
  int rc = search ? ::posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ)
                  : ::posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // The spawn functions return the error number instead of setting errno, so rc is what gets
  // reported.
  if (rc != 0) {
    run.error = errno_text(argv[0].c_str(), rc);
    return run;
  }
  run.started = true;
  // The parent's write ends must go, or the pipes would never reach end of file and drain would
  // keep waiting after the child had ended.
  out.close_end(1);
  err.close_end(1);

  const bool limited = options.time_limit_ms > 0;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(options.time_limit_ms);
  // Draining comes before waitpid, because a child blocked on a full pipe would never exit.
  if (!drain(out.fd[0], err.fd[0], run.out, run.err, deadline, limited)) {
    ::kill(pid, SIGKILL);
    run.timed_out = true;
  }
  int status = 0;
  // Runs after a kill as well, so the child does not stay behind as a zombie; an interrupted wait
  // is repeated.
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) {
      run.error = errno_text("waitpid", errno);
      return run;
    }
  }
  // timed_out decides first, so a child that ended just before the kill is still reported with
  // SIGKILL, and exit_code stays -1.
  if (run.timed_out) {
    run.signal = SIGKILL;
  } else if (WIFEXITED(status)) {
    run.exit_code = WEXITSTATUS(status);
  } else if (WIFSIGNALED(status)) {
    run.signal = WTERMSIG(status);
  }
  return run;
}

std::string afdko_dir() {
  const char* env = std::getenv("ORL_AFDKO_DIR");
  if (env && *env) return env;
  return ORL_AFDKO_DEFAULT_DIR;
}

std::string afdko_tool(const std::string& name) {
  std::string dir = afdko_dir();
  // Adds a slash only where needed: /opt/x and /opt/x/ both give /opt/x/tx for tx.
  if (!dir.empty() && dir.back() != '/') dir += '/';
  return dir + name;
}

}  // namespace orl
