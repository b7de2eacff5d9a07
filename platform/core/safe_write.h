// Rewriting a file without risking its contents.
//
// A rewrite writes a temporary file beside the target (the target's path
// with "_REO" appended, unless another suffix is given; "_REO.1" and so on
// while another writer holds that name) and renames it over
// the target only when every byte has been written and flushed to disk. When
// anything fails the temporary file is removed and the target is untouched.
// The rename is POSIX rename(): the old file is never removed first, so at
// every moment one complete version exists under the target's name.
//
// A target that is a symbolic link is rewritten where the link points; an
// existing target's permission bits are kept.
//
//   orl::SafeFileWriter w(path);
//   if (!w.open()) return kCannotCreate;     // w.error() holds errno
//   w.write(data, n); ...
//   if (!w.commit()) return kWriteError;     // target unchanged on failure
//
// For one block of bytes, orl::ReplaceFileContents (platform/core/paths.h)
// wraps these steps.
#pragma once

#include <cstddef>
#include <cstdio>
#include <span>
#include <string>

namespace orl {

class SafeFileWriter {
 public:
  explicit SafeFileWriter(std::string target, std::string suffix = "_REO");
  ~SafeFileWriter();  // abandons an uncommitted temporary file
  SafeFileWriter(const SafeFileWriter&) = delete;
  SafeFileWriter& operator=(const SafeFileWriter&) = delete;

  // Creates (or truncates) the temporary file. False on failure.
  bool open();
  // The temporary file's stream while open (null otherwise).
  std::FILE* file() const { return file_; }
  // Appends bytes; a failure is remembered and makes commit() fail.
  bool write(const void* data, std::size_t n);
  // Flushes, syncs and closes the temporary file and renames it over the
  // target. False (target untouched, temporary removed) on any failure.
  bool commit();
  // Closes and removes the temporary file.
  void abandon();

  const std::string& target() const { return target_; }
  // The temporary file's name (the one open() took).
  const std::string& temp_path() const { return temp_; }
  int error() const { return error_; }

 private:
  std::string target_;
  std::string base_;  // the first temporary name
  std::string temp_;
  std::FILE* file_ = nullptr;
  bool failed_ = false;
  int error_ = 0;
};

// For tests: after `bytes` more bytes written through any SafeFileWriter,
// writes fail (as on a full disk); a negative value ends it.
void safe_write_fail_after(long bytes);

}  // namespace orl
