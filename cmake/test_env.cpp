// Linked into every test program: CTest runs each test case of a program as
// a process of its own, many at once, so each process gets a settings root of
// its own below the program's ORL_CONFIG_ROOT (child processes inherit it), and
// the build's test-output folder exists.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace {

struct PerProcessConfigRoot {
  PerProcessConfigRoot() {
    const char* root = std::getenv("ORL_CONFIG_ROOT");
    if (root == nullptr || std::getenv("ORL_CONFIG_ROOT_SPLIT") != nullptr) return;
    const std::string own = std::string(root) + "/p" + std::to_string(::getpid());
    ::setenv("ORL_CONFIG_ROOT", own.c_str(), 1);
    ::setenv("ORL_CONFIG_ROOT_SPLIT", "1", 1);
  }
};

const PerProcessConfigRoot split_root;

#ifdef ORL_BINARY_DIR
// The folder the tests write their pictures to (PNGs looked at by people).
struct TestOutputFolder {
  TestOutputFolder() { ::mkdir(ORL_BINARY_DIR "/test-output", 0755); }
};

const TestOutputFolder test_output;
#endif

}  // namespace
