// Fuzz target: the input is a record file. It is opened in whole-file and
// in record mode, every character is walked with NEXT and decoded by the
// codec of the file's format (BE files also through the BE to ZK labelling),
// and one character is written back and the file saved, so that the header
// growth and the save see damaged headers too.
#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

#include "fontfiles/be_to_zk.h"
#include "fontfiles/font_header.h"
#include "fontfiles/record_font.h"
#include "fontfiles/rws_status.h"

namespace {

constexpr int kMaxWalk = 300;  // characters walked per open

std::string scratch_path() {
  static std::string p = "/tmp/orl_record_fuzz_" + std::to_string(::getpid()) + ".rf";
  return p;
}

void label_be(orl::rws::Character& c) {
  std::vector<std::int16_t> zc(3 * c.size() + 50);
  std::vector<float> zx(zc.size()), zy(zc.size());
  int cap = static_cast<int>(zc.size()), count = 0, st = 0;
  float f = 1.0f;
  be_points_to_zk(c.dir.data(), &f, c.codes.data(), c.x.data(), c.y.data(), zc.data(), zx.data(), zy.data(), &cap,
                  &count, &st);
}

void walk(const std::string& path, int capacity, bool record_mode, bool write_back) {
  orl::rws::RecordFont f(77, capacity, 4000);
  if (f.open(path, !write_back, record_mode) != 0) return;
  std::string fmt = f.format();
  bool be = fmt == "be" || fmt == "BE" || fmt == "cn" || fmt == "CN";
  int n = -1;
  orl::rws::Character c;
  orl::rws::Character first;
  int first_number = -1;
  for (int k = 0; k < kMaxWalk; ++k) {
    int st = be ? f.be("NEXT ", &n, c, k % 2 == 1) : f.zk("NEXT ", &n, c, fmt == "zk" || fmt == "ZK" ? "zk" : fmt);
    if (st == orl::rws::kNotFound) break;
    if (st != 0) continue;
    if (first_number < 0) {
      first = c;
      first_number = n;
    }
    if (be) label_be(c);
  }
  if (write_back && first_number >= 0) {
    int num = first_number + 1;
    if (be)
      f.be("NEW  ", &num, first, true);
    else
      f.zk("NEW  ", &num, first, "zk");
    f.save();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string p = scratch_path();
  std::FILE* out = std::fopen(p.c_str(), "wb");
  if (out == nullptr) return 0;
  std::fwrite(data, 1, size, out);
  std::fclose(out);
  walk(p, 40000, false, false);
  walk(p, 4096, true, false);
  if (size > 0 && (data[size - 1] & 1)) walk(p, 40000, false, true);  // the save is slow: half the inputs
  std::remove(p.c_str());
  return 0;
}
