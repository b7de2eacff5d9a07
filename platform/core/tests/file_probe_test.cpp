// The open probe and the class library's causes of failed opens.
#include "platform/core/file_probe.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;

TEST(FileProbeTest, ProbeTellsMissingDeniedAndWritableFiles) {
  // The process id in the name keeps runs that overlap in time out of each other's folder.
  const fs::path dir = fs::temp_directory_path() / ("file_probe_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const std::string file = (dir / "font.be").string();
  // The temporary stream is closed at the end of the statement, so the four bytes are on disk
  // before the probe.
  std::ofstream(file) << "data";
  EXPECT_EQ(orl::ProbeOpenForWrite(file.c_str()), orl::FileProbeResult::kOk);
  // The probe neither truncates nor creates.
  EXPECT_EQ(fs::file_size(file), 4u);
  EXPECT_EQ(orl::ProbeOpenForWrite((dir / "none.be").string().c_str()), orl::FileProbeResult::kNotFound);
  EXPECT_FALSE(fs::exists(dir / "none.be"));
  EXPECT_EQ(orl::ProbeOpenForWrite((dir / "no" / "such.be").string().c_str()), orl::FileProbeResult::kNotFound);
  EXPECT_EQ(orl::ProbeOpenForWrite(""), orl::FileProbeResult::kNotFound);
  EXPECT_EQ(orl::ProbeOpenForWrite(nullptr), orl::FileProbeResult::kNotFound);
  EXPECT_EQ(orl::ProbeOpenForWrite(dir.string().c_str()), orl::FileProbeResult::kDenied);  // a folder
  ::chmod(file.c_str(), 0444);
  // Root ignores permission bits and could open the file, so the refusal is expected for other
  // users only.
  if (::geteuid() != 0) EXPECT_EQ(orl::ProbeOpenForWrite(file.c_str()), orl::FileProbeResult::kDenied);
  ::chmod(file.c_str(), 0644);
  fs::remove_all(dir);
}

TEST(FileProbeTest, CausesAndTheThrowingOpen) {
  // ENOENT and ENOTDIR map to different causes, while EACCES and EROFS share one. EINVAL shows the
  // generic result.
  const struct {
    int err;
    orl::FileExceptionCause cause;
  } cases[] = {{0, orl::FileExceptionCause::none},
               {ENOENT, orl::FileExceptionCause::fileNotFound},
               {ENOTDIR, orl::FileExceptionCause::badPath},
               {EACCES, orl::FileExceptionCause::accessDenied},
               {EROFS, orl::FileExceptionCause::accessDenied},
               {ETXTBSY, orl::FileExceptionCause::sharingViolation},
               {ENOSPC, orl::FileExceptionCause::diskFull},
               {EMFILE, orl::FileExceptionCause::tooManyOpenFiles},
               {EINVAL, orl::FileExceptionCause::genericException}};
  for (const auto& c : cases) EXPECT_EQ(orl::CauseOfErrno(c.err), c.cause) << c.err;
  CFile f;
  try {
    orl::ThrowIfOpenFails(f, "/nonexistent/dir/x.be", CFile::modeReadWrite);
    // Reached only when the open returns normally; without it a missing exception would pass
    // unnoticed.
    ADD_FAILURE() << "no exception";
  } catch (const CFileException& e) {
    // m_cause holds an errno value here, so it is translated before comparing. A missing folder
    // within the path gives ENOENT, not ENOTDIR, hence fileNotFound.
    EXPECT_EQ(orl::CauseOfErrno(e.m_cause), orl::FileExceptionCause::fileNotFound);
    EXPECT_EQ(std::string(e.m_strFileName.GetString()), "/nonexistent/dir/x.be");
  }
}

}  // namespace
