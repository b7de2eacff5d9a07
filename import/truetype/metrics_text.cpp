// Helpers of the VTM and TFM writers (see metrics_text.h).
#include "import/truetype/metrics_text.h"

#include <sys/stat.h>

#include <charconv>
#include <cstdarg>
#include <cstdio>

#include "fontfiles/fortran_style.h"

namespace orl::ttimport {

namespace {
// Chooses the name a metrics file is written under and builds up its text: a taken path gives way
// to a single fallback name, and lines are appended through a bounded buffer or, for plain
// integers, without parsing a format.
bool exists(const std::string& p) {
  struct stat st;
  return ::stat(p.c_str(), &st) == 0;
}
}  // namespace

std::string metrics_target(const std::string& path, const char* who, MsgProcedure cb) {
  if (path.empty() || !exists(path)) return path;
  std::string other = path + "_1";
  if (cb) cb(0, (std::string(who) + ": " + path + " exists already, trying to create " + other + "\n").c_str());
  if (exists(other) && cb) cb(0, (std::string(who) + ": overwriting " + other + "\n").c_str());
  return other;
}

void appendf(std::string& out, const char* fmt, ...) {
  // One call adds at most 1023 characters; anything longer is cut there.
  char buf[1024];
  va_list ap;
  va_start(ap, fmt);
  std::vsnprintf(buf, sizeof buf, fmt, ap);
  va_end(ap);
  out += buf;
}

void append_int(std::string& out, long v) {
  // A 64-bit long takes at most 20 characters with its sign, so the conversion cannot run out of
  // room.
  char buf[24];
  const auto r = std::to_chars(buf, buf + sizeof buf, v);
  out.append(buf, r.ptr);
}

int nearest(double v) { return orl::ftn::nint(v); }

}  // namespace orl::ttimport
