// Fuzz target: a run of character index operations on a new header, some
// of them damage written straight into the index words (followed by
// forget_index, as such a caller must). The same run is done with the lookup
// tables and with plain scans; every answer and the whole header must agree.
// With the tables, some operations are the record layer's own (deletes that
// leave the entry order to the table until it is settled).
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "fontfiles/font_header.h"

namespace {

struct Answer {
  int status, number, record, word;
};

std::vector<Answer> run(const std::uint8_t* data, std::size_t size, bool tables, std::vector<std::int16_t>& hd) {
  orl::rws::use_index_tables(tables);
  rws_init_header(hd.data(), "F", "be", 1, 2);
  hd[50] = hd[51] = hd[52] = hd[53] = hd[54] = hd[55] = 0;  // the dates of both runs alike
  std::vector<Answer> out;
  for (std::size_t at = 0; at + 8 <= size; at += 8) {
    const std::uint8_t* b = data + at;
    int op = b[0] % 13;
    int number = static_cast<std::int16_t>(b[1] | b[2] << 8);
    int record = static_cast<std::int16_t>(b[3] | b[4] << 8) % 64;
    int word = static_cast<std::int16_t>(b[5] | b[6] << 8) % 2100;
    int shift = b[7] * 9;
    if (op == 0 || op == 12) {
      // Damage: one word of the index entries rewritten.
      orl::rws::settle_index(hd.data());
      orl::rws::HeaderLayout l;
      if (orl::rws::header_layout(hd.data(), &l) && l.n > 0) {
        long k = static_cast<long>(static_cast<unsigned>(number) % (3 * l.n));
        hd[static_cast<std::size_t>(l.entries + k)] = static_cast<std::int16_t>(op == 0 ? record : word);
        orl::rws::forget_index(hd.data());
      }
      continue;
    }
    if (op == 3 || op == 6 || op == 1) number %= 3000;
    Answer a{0, number, record, word};
    if (tables && (b[0] / 13) % 2 == 1)
      a.status = orl::rws::run_index(op, &a.number, &a.record, &a.word, hd.data(), shift, true);
    else
      rws_index(&op, &a.number, &a.record, &a.word, hd.data(), &shift, &a.status);
    if (a.status != 0 || op == 11) a.record = a.word = 0;
    out.push_back(a);
  }
  orl::rws::settle_index(hd.data());
  orl::rws::use_index_tables(true);
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 80000) return 0;
  std::vector<std::int16_t> a(70000), b(70000);
  std::vector<Answer> with_tables = run(data, size, true, a);
  std::vector<Answer> with_scans = run(data, size, false, b);
  if (with_tables.size() != with_scans.size()) std::abort();
  for (std::size_t k = 0; k < with_tables.size(); ++k)
    if (std::memcmp(&with_tables[k], &with_scans[k], sizeof(Answer)) != 0) std::abort();
  if (a != b) std::abort();
  return 0;
}
