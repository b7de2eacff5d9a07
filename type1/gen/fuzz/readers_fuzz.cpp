// The same bytes as a VTM file (the key reader), an encoding file (the
// layout reader, then the plain encoding reader), a statistic file and an
// 80-column parameter field (the number reader).
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "type1/gen/encoding.h"
#include "type1/gen/statistics.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace orl::type1;
  // The process number keeps parallel runs from overwriting each other's input file.
  static const std::string dir = std::string(std::filesystem::exists("/dev/shm") ? "/dev/shm" : "/tmp") +
                                 "/type1_gen_readers_fuzz_" + std::to_string(::getpid());
  // Built after dir and therefore destroyed before it, so the path still exists when the folder is
  // removed at exit. The error_code form keeps the destructor from throwing.
  static const struct Cleanup {
    ~Cleanup() {
      std::error_code ec;
      std::filesystem::remove_all(dir, ec);
    }
  } cleanup;
  std::filesystem::create_directories(dir);
  const std::string path = dir + "/in.txt";
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return 0;
  std::fwrite(data, 1, size, f);
  // Closing writes out the buffered bytes before the readers open the path.
  std::fclose(f);

  T1VtmValues vtm;
  t1_read_vtm_keys(path, vtm);
  T1EncodingList rows;
  std::vector<std::string> dropped;
  char field[80];
  std::memset(field, ' ', sizeof field);
  const int st = t1_read_encoding(path, field, rows, 50, &dropped);
  // A successful read must end its list with a ".notdef" row.
  if (st == 0 && (rows.empty() || rows.back().name.value_or("") != ".notdef")) __builtin_trap();
  int specific = 0;
  t1_check_standard_encoding(rows, specific);
  std::string text;
  t1_encoding_text(text, rows, specific);
  T1SnapArray h{}, v{};
  if (t1_read_statistics(path, h, v) == 0 && (h[0] < 0 || h[0] > 12 || v[0] < 0 || v[0] > 12)) __builtin_trap();

  // Input shorter than 80 bytes replaces only the front of the field.
  std::memcpy(field, data, std::min<std::size_t>(size, sizeof field));
  // Starts at 0..81, so also beyond the last column. From a positive start the position may not
  // move back, nor pass 82.
  std::int32_t pos = size > 80 ? data[80] % 82 : 1;
  for (int k = 0; k < 4; ++k) {
    const std::int32_t before = pos;
    t1_read_number(field, pos);
    if (pos < 0 || pos > 82 || (pos < before && before > 0)) __builtin_trap();
  }
  return 0;
}
