/*
 * Starts libf2c once; concurrent callers wait until f_init has finished.
 */
#include "platform/core/f2c_io.h"

#include <cstdlib>
#include <mutex>

namespace orl {

void f2c_init() {
  static std::once_flag once;
  std::call_once(once, [] {
    f_init();
    std::atexit(f_exit);
  });
}

}  // namespace orl
