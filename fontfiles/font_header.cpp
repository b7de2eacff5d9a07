#include "fontfiles/font_header.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "fontfiles/fortran_style.h"
#include "fontfiles/record_file.h"
#include "fontfiles/rws_status.h"

namespace orl::rws {

namespace {

constexpr int kFormatWord = 49;

// A number argument as an ordering key over 0..65534; numbers below -32767
// come before every character (the character access passes -33000).
long order_key(int given) {
  if (given < -32767) return -1;
  if (given < 0) return given + 65535L;
  return given;
}

void store_length(std::int16_t* word, long v) { *word = ftn::to_word(static_cast<int>(v > 32767 ? v - 65536 : v)); }

}  // namespace

bool header_layout(const std::int16_t* hd, HeaderLayout* out) {
  HeaderLayout l;
  l.h = header_length(hd);
  int ident = hd[1];
  if (ident < 1 || ident > 200) return false;
  l.metrics = 1 + ident;
  int mlen = hd[l.metrics];
  if (mlen < 3 || l.metrics + mlen >= kRecordWords - 3) return false;
  l.count = l.metrics + 2;
  int third = l.metrics + mlen;
  int tlen = hd[third];
  if (tlen < 1 || third + tlen >= kRecordWords - 3) return false;
  l.index = third + tlen;
  l.end = l.index + 1;
  l.entries = l.index + 3;
  long ilen = static_cast<std::uint16_t>(hd[l.index]);
  if (ilen < 3 || (ilen - 3) % 3 != 0 || l.index + ilen != l.h) return false;
  l.n = (ilen - 3) / 3;
  if (out) *out = l;
  return true;
}

std::string_view header_format(const std::int16_t* header) {
  return {reinterpret_cast<const char*>(header + kFormatWord), 2};
}

bool has_long_metrics(std::string_view f) {
  static const char* const codes[] = {"SC", "BI", "SN", "GS", "G1", "G2", "G3", "G4", "G5", "VC", "VS", "V1", "VE"};
  std::string up(f.substr(0, 2));
  while (up.size() < 2) up += ' ';
  std::string low = up;
  for (auto c : codes) {
    std::string lc(c);
    for (auto& ch : lc) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    if (up == c || low == lc) return true;
  }
  return false;
}

bool is_dated_format(std::string_view f) { return f == "zk" || f == "ZK" || f == "sc" || f == "SC"; }

}  // namespace orl::rws

using namespace orl::rws;
namespace ftn = orl::ftn;

extern "C" void rws_today(int* day, int* month, int* year) {
  std::time_t now = std::time(nullptr);
  std::tm tmv{};
  localtime_r(&now, &tmv);
  *day = tmv.tm_mday;
  *month = tmv.tm_mon;  // 0 for January, as the header stores it
  *year = tmv.tm_year + 1900;
}

extern "C" void rws_check_date(const int* date, int* status) {
  int d = *date & 0xFFFF;
  int year = d >> 9, month = (d >> 5) & 15, day = d & 31;
  *status = (*date >= 0 && *date <= 0xFFFF && year <= 63 && month >= 1 && month <= 12 && day >= 1) ? 0 : 1;
}

extern "C" void rws_init_header(std::int16_t* hd, const char* name, const char* format, int name_len,
                                int format_len) {
  // Name: name + "." + format in a field of 14, blanks squeezed out.
  auto nm = std::string_view(name ? name : "", name && name_len > 0 ? static_cast<std::size_t>(name_len) : 0);
  auto fm = std::string_view(format ? format : "", format && format_len > 0 ? static_cast<std::size_t>(format_len) : 0);
  std::string joined = std::string(nm) + "." + std::string(fm);
  joined.resize(14, ' ');
  std::string squeezed;
  for (char c : joined)
    if (c != ' ') squeezed += c;
  squeezed.resize(14, ' ');
  char code[2] = {' ', ' '};
  for (std::size_t i = 0; i < 2 && i < fm.size(); ++i) code[i] = fm[i];
  int mlen = has_long_metrics(std::string_view(code, 2)) ? 19 : 12;
  int h = 55 + mlen + 5;
  std::fill(hd, hd + h, std::int16_t{0});
  hd[0] = static_cast<std::int16_t>(h);
  hd[1] = 55;
  std::memcpy(hd + 3, squeezed.data(), 14);
  std::memset(hd + 10, ' ', 2 * (48 - 10 + 1));
  std::memcpy(hd + 49, code, 2);
  int d, m, y;
  rws_today(&d, &m, &y);
  hd[50] = hd[53] = static_cast<std::int16_t>(d);
  hd[51] = hd[54] = static_cast<std::int16_t>(m);
  hd[52] = hd[55] = static_cast<std::int16_t>(y);
  hd[56] = static_cast<std::int16_t>(mlen);
  hd[57] = 1;
  int third = 56 + mlen;
  hd[third] = 1;
  hd[third + 1] = 3;
  hd[third + 2] = 1;
  hd[third + 3] = 1024;
  forget_index(hd);
}

namespace {

// Appends the entry (stored number s, record, word) behind the index;
// 17 when the header has no room for it.
int append_entry(std::int16_t* hd, const HeaderLayout& l, int s, int record, int word) {
  long ilen = 3 + 3 * l.n;
  if (l.h + 3 >= 65536 || ilen + 3 >= 65536) return kNoRoom;
  std::int16_t* e = hd + l.h;
  e[0] = ftn::to_word(s);
  e[1] = ftn::to_word(record);
  e[2] = ftn::to_word(word);
  hd[l.count] = ftn::to_word(hd[l.count] + 1);
  store_length(hd + l.index, ilen + 3);
  store_length(hd, l.h + 3);
  return kOk;
}

// Removes entry k; hi is the entry of the highest position (the first of
// equal ones). When k is that entry, the end position moves back to the
// word before its record, so that the space of the last record is used
// again. In order, the entries behind k move up one place; otherwise the
// last entry takes k's place, so that no other entry moves (the lookup
// table then keeps the stored order until the index is settled).
void remove_entry(std::int16_t* hd, const HeaderLayout& l, long k, long hi, bool in_order = true) {
  std::int16_t* ent = hd + l.entries;
  const long n = l.n;
  if (ent[3 * hi] == ent[3 * k]) {
    int r = ent[3 * hi + 1], w = ent[3 * hi + 2] - 1;
    if (w == 0) {
      w = 2048;
      --r;
    }
    hd[l.end] = ftn::to_word(r);
    hd[l.end + 1] = ftn::to_word(w);
  }
  if (in_order) {
    int move = static_cast<int>(3 * (n - k - 1));
    copy_words(ent + 3 * (k + 1), &move, ent + 3 * k);
  } else if (k != n - 1) {
    std::copy(ent + 3 * (n - 1), ent + 3 * n, ent + 3 * k);
  }
  std::fill(ent + 3 * (n - 1), ent + 3 * n, std::int16_t{0});
  hd[l.count] = ftn::to_word(hd[l.count] - 1);
  store_length(hd + l.index, 3 + 3 * (n - 1));
  store_length(hd, l.h - 3);
}

// Runs one index operation on a header whose layout is known.
int index_op(int op, int* number, int* record, int* word, std::int16_t* hd, int shift, const HeaderLayout& l) {
  std::int16_t* ent = hd + l.entries;
  const long n = l.n;
  auto num = [&](long k) { return static_cast<int>(ent[3 * k]); };
  auto pos = [&](long k) { return ftn::absolute_index(ent[3 * k + 1], ent[3 * k + 2]); };
  auto give = [&](long k) {
    *number = actual_number(num(k));
    *record = ent[3 * k + 1];
    *word = ent[3 * k + 2];
  };
  auto find_first = [&](int stored) -> long {
    for (long k = 0; k < n; ++k)
      if (ent[3 * k] == stored) return k;
    return -1;
  };
  switch (op) {
    case 1: {  // find
      if (*number < -32767 || *number > 65534) return kNotFound;
      long k = find_first(stored_number(*number));
      if (k < 0) return kNotFound;
      give(k);
      return kOk;
    }
    case 2:
    case 10: {  // next higher / next lower; ties take the last entry
      long key = order_key(*number);
      long best = -1, best_key = 0;
      for (long k = 0; k < n; ++k) {
        long v = actual_number(num(k));
        bool ok = op == 2 ? v > key : (key >= 0 && v < key);
        if (!ok) continue;
        if (best < 0 || (op == 2 ? v <= best_key : v >= best_key)) {
          best = k;
          best_key = v;
        }
      }
      if (best < 0) return kNotFound;
      give(best);
      return kOk;
    }
    case 3: {  // add or update
      if (*number < -32767 || *number > 65534) return kNoRoom;
      int s = stored_number(*number);
      long k = find_first(s);
      if (k >= 0) {
        ent[3 * k + 1] = ftn::to_word(*record);
        ent[3 * k + 2] = ftn::to_word(*word);
        return kOk;
      }
      return append_entry(hd, l, s, *record, *word);
    }
    case 4:
      hd[l.end] = ftn::to_word(*record);
      hd[l.end + 1] = ftn::to_word(*word);
      return kOk;
    case 5:
    case 9: {  // lowest position / next by position; ties take the first
      long from = op == 9 ? ftn::absolute_index(*record, *word) : 0;
      long best = -1;
      long bp = 0;
      for (long k = 0; k < n; ++k) {
        long p = pos(k);
        if (op == 9 && p <= from) continue;
        if (best < 0 || p < bp) {
          best = k;
          bp = p;
        }
      }
      if (best < 0) return kNotFound;
      give(best);
      return kOk;
    }
    case 6: {  // delete
      if (*number < -32767 || *number > 65534) return kNotFound;
      int s = stored_number(*number);
      long k = find_first(s);
      if (k < 0) return kNotFound;
      long hi = 0;
      for (long j = 1; j < n; ++j)
        if (pos(j) > pos(hi)) hi = j;
      remove_entry(hd, l, k, hi);
      return kOk;
    }
    case 7:
      *record = hd[l.end];
      *word = hd[l.end + 1];
      return kOk;
    case 8: {  // shift every position and the end position
      auto move = [&](std::int16_t* rw) {
        int w = rw[1] + shift;
        if (w > 2048) {
          rw[0] = ftn::to_word(rw[0] + 1);
          w -= 2048;
        }
        rw[1] = ftn::to_word(w);
      };
      for (long k = 0; k < n; ++k) move(ent + 3 * k + 1);
      move(hd + l.end);
      return kOk;
    }
    case 11: {  // next free number
      long key = *number < -32767 ? -1 : order_key(*number);
      long top = 0;
      for (long k = 0; k < n; ++k) top = std::max<long>(top, actual_number(num(k)));
      long next = std::max(key, top) + 1;
      if (next >= 65535) return kNoRoom;
      *number = static_cast<int>(next);
      return kOk;
    }
    default:
      return kNotFound;
  }
}

}  // namespace

namespace {

// Sequence numbers by actual character number (0..65534): a flat table and
// a bit per number, so that a lookup is one access and the next or previous
// number present a scan of bit words; no node is allocated per entry. The
// table's slots are read only where the number's bit is set, so it is left
// unfilled: a font touches only the pages of the numbers it has.
class NumberIndex {
 public:
  static constexpr long kSize = 65536;
  bool empty() const { return count_ == 0; }
  // The sequence number of a, or -1.
  long find(long a) const { return in_range(a) && seq_ && has(a) ? seq_[static_cast<std::size_t>(a)] : -1; }
  // false when a is out of range or already present.
  bool insert(long a, long seq) {
    if (!in_range(a)) return false;
    if (!seq_) seq_.reset(new std::int32_t[kSize]), bits_.assign(kSize / 64, 0);
    if (has(a)) return false;
    seq_[static_cast<std::size_t>(a)] = static_cast<std::int32_t>(seq);
    bits_[static_cast<std::size_t>(a >> 6)] |= bit(a);
    ++count_;
    return true;
  }
  void erase(long a) {
    if (!in_range(a) || !seq_ || !has(a)) return;
    bits_[static_cast<std::size_t>(a >> 6)] &= ~bit(a);
    --count_;
  }
  void clear() {
    if (count_ > 0)
      for (long a = next_from(0); a >= 0; a = next_from(a + 1)) erase(a);
    count_ = 0;
  }
  // The smallest number present at or above a, or -1.
  long next_from(long a) const {
    if (count_ == 0 || a >= kSize) return -1;
    if (a < 0) a = 0;
    long w = a >> 6;
    std::uint64_t word = bits_[static_cast<std::size_t>(w)] & (~std::uint64_t{0} << (a & 63));
    while (word == 0) {
      if (++w >= kSize / 64) return -1;
      word = bits_[static_cast<std::size_t>(w)];
    }
    return (w << 6) + __builtin_ctzll(word);
  }
  // The largest number present at or below a, or -1.
  long last_to(long a) const {
    if (count_ == 0 || a < 0) return -1;
    if (a >= kSize) a = kSize - 1;
    long w = a >> 6;
    const int keep = static_cast<int>(a & 63);
    std::uint64_t word = bits_[static_cast<std::size_t>(w)] & (keep == 63 ? ~std::uint64_t{0} : (std::uint64_t{2} << keep) - 1);
    while (word == 0) {
      if (--w < 0) return -1;
      word = bits_[static_cast<std::size_t>(w)];
    }
    return (w << 6) + 63 - __builtin_clzll(word);
  }
  long seq_of(long a) const { return seq_[static_cast<std::size_t>(a)]; }

 private:
  static bool in_range(long a) { return a >= 0 && a < kSize; }
  static std::uint64_t bit(long a) { return std::uint64_t{1} << (a & 63); }
  bool has(long a) const { return (bits_[static_cast<std::size_t>(a >> 6)] & bit(a)) != 0; }
  std::unique_ptr<std::int32_t[]> seq_;
  std::vector<std::uint64_t> bits_;
  long count_ = 0;
};

// Entries by position: (position key, sequence number) pairs in rising
// order in one array, with no node allocated per entry. The record layer
// writes every record behind the others, so an entry it adds is appended;
// one added among the others moves those behind it. An entry taken out is
// only marked (the last ones are dropped), and the marks are squeezed out
// once they outnumber the entries left, so that deleting the entries from
// the first on does not move the array for each.
class PositionIndex {
 public:
  using Pair = std::pair<long, long>;
  bool empty() const { return live_ == 0; }
  void clear() {
    pairs_.clear();
    gone_.clear();
    live_ = 0;
    head_ = 0;
  }
  // Every pair at once, in any order, each once.
  void assign(std::vector<Pair> pairs) {
    if (!std::is_sorted(pairs.begin(), pairs.end())) std::sort(pairs.begin(), pairs.end());
    pairs_ = std::move(pairs);
    gone_.assign(pairs_.size(), 0);
    live_ = static_cast<long>(pairs_.size());
    head_ = 0;
  }
  void insert(long pos, long seq) {
    const Pair p{pos, seq};
    if (pairs_.empty() || pairs_.back() < p) {
      pairs_.push_back(p);
      gone_.push_back(0);
      ++live_;
      return;
    }
    const std::size_t i = lower(p);
    if (i < pairs_.size() && pairs_[i] == p) {
      if (gone_[i]) gone_[i] = 0, ++live_;
    } else {
      pairs_.insert(pairs_.begin() + static_cast<std::ptrdiff_t>(i), p);
      gone_.insert(gone_.begin() + static_cast<std::ptrdiff_t>(i), 0);
      ++live_;
    }
    head_ = std::min(head_, i);
  }
  void erase(long pos, long seq) {
    const Pair p{pos, seq};
    const std::size_t i = lower(p);
    if (i >= pairs_.size() || pairs_[i] != p || gone_[i]) return;
    gone_[i] = 1;
    --live_;
    while (!gone_.empty() && gone_.back()) pairs_.pop_back(), gone_.pop_back();
    head_ = std::min(head_, pairs_.size());
    const long marked = static_cast<long>(pairs_.size()) - live_;
    if (marked > 64 && marked > live_) squeeze();
  }
  // The first pair, or null.
  const Pair* first() const {
    while (head_ < pairs_.size() && gone_[head_]) ++head_;
    return head_ < pairs_.size() ? &pairs_[head_] : nullptr;
  }
  // The first pair whose position lies above pos, or null.
  const Pair* first_above(long pos) const {
    return live_at(lower({pos, std::numeric_limits<long>::max()}), pos);
  }
  // The first pair of the highest position, or null.
  const Pair* first_of_highest() const {
    if (pairs_.empty()) return nullptr;
    return live_at(lower({pairs_.back().first, std::numeric_limits<long>::min()}), pairs_.back().first - 1);
  }

 private:
  std::size_t lower(const Pair& p) const {
    return static_cast<std::size_t>(std::lower_bound(pairs_.begin(), pairs_.end(), p) - pairs_.begin());
  }
  // The first live pair from i on with a position above pos (the pair at i
  // already is), or null.
  const Pair* live_at(std::size_t i, long pos) const {
    while (i < pairs_.size() && (gone_[i] || pairs_[i].first <= pos)) ++i;
    return i < pairs_.size() ? &pairs_[i] : nullptr;
  }
  void squeeze() {
    std::size_t to = 0;
    for (std::size_t i = 0; i < pairs_.size(); ++i)
      if (!gone_[i]) pairs_[to++] = pairs_[i];
    pairs_.resize(to);
    gone_.assign(to, 0);
    head_ = 0;
  }
  std::vector<Pair> pairs_;
  std::vector<unsigned char> gone_;  // by pair: taken out
  long live_ = 0;
  mutable std::size_t head_ = 0;     // every pair before it is taken out
};

// Lookup tables of the index of a header, so that finding an entry by
// number or by position takes logarithmic time instead of a scan of every
// entry (a delete through rws_index still moves the entries behind the one
// removed, as the layout of the index demands, and a shift rewrites every
// position). A table belongs to one header buffer and to the state it was
// last brought to: its header length, character count, end position and
// first and last entries are compared on every use, every result is checked
// against the entry it names, and the routines that rewrite the index
// wholesale (open, new header, packing) drop it. The table follows every
// operation on the index it serves, adding, deleting and shifting included.
// A damaged index with repeated numbers is served by the scans.
//
// Entries are known by a sequence number that grows in the order of the
// entries and stays with an entry while entries before it are deleted; the
// entry's place in the stored order is the count of live sequence numbers
// below its own (a binary indexed tree over the sequence numbers).
//
// The record layer's own deletes (run_index with deferred order) fill the
// place of a deleted entry with the last entry instead, so that no other
// entry moves; the table is then "unsettled": the header is complete (count,
// lengths, end position, every entry present) but its entries stand out of
// their stored order, which the table keeps as a slot for every sequence
// number. settle_index writes the stored order back; the record layer does
// so before a header is saved, handed out or scanned.
struct IndexTable {
  const std::int16_t* hd = nullptr;
  unsigned long used = 0;
  bool exact = false;
  bool settled = true;
  long h = 0, n = 0;
  std::int16_t count = 0, end_r = 0, end_w = 0;
  std::array<std::int16_t, 3> first{}, last{};
  NumberIndex by_number;                   // actual number -> sequence number
  PositionIndex by_pos;                    // (absolute position - pos_shift, sequence number)
  long pos_shift = 0;
  std::vector<int> live;                   // binary indexed tree of live sequence numbers
  long next_seq = 0;
  std::vector<long> slot_of;               // unsettled: sequence number -> entry slot, -1 when gone
  std::vector<long> seq_at;                // unsettled: entry slot -> sequence number

  // Count of live sequence numbers below seq: the entry's place.
  long place(long seq) const {
    long sum = 0;
    for (long i = seq; i > 0; i -= i & -i) sum += live[static_cast<std::size_t>(i)];
    return sum;
  }
  void mark(long seq, int delta) {
    for (long i = seq + 1; i < static_cast<long>(live.size()); i += i & -i) live[static_cast<std::size_t>(i)] += delta;
  }
  // The slot in the header of the entry of a sequence number.
  long slot(long seq) const { return settled ? place(seq) : slot_of[static_cast<std::size_t>(seq)]; }
};
std::array<IndexTable, 8> g_tables;
unsigned long g_use = 0;
bool g_tables_on = true;

long entry_pos(const std::int16_t* e) { return ftn::absolute_index(e[1], e[2]); }

void stamp(IndexTable& t, const std::int16_t* hd, const HeaderLayout& l) {
  t.h = l.h;
  t.n = l.n;
  t.count = hd[l.count];
  t.end_r = hd[l.end];
  t.end_w = hd[l.end + 1];
  const std::int16_t* ent = hd + l.entries;
  if (l.n > 0) {
    std::copy(ent, ent + 3, t.first.begin());
    std::copy(ent + 3 * (l.n - 1), ent + 3 * l.n, t.last.begin());
  }
}

bool still_valid(const IndexTable& t, const std::int16_t* hd, const HeaderLayout& l) {
  if (t.hd != hd || t.h != l.h || t.n != l.n || t.count != hd[l.count] || t.end_r != hd[l.end] ||
      t.end_w != hd[l.end + 1])
    return false;
  if (l.n == 0) return true;
  const std::int16_t* ent = hd + l.entries;
  return std::equal(t.first.begin(), t.first.end(), ent) &&
         std::equal(t.last.begin(), t.last.end(), ent + 3 * (l.n - 1));
}

void rebuild(IndexTable& t, const std::int16_t* hd, const HeaderLayout& l) {
  t.hd = hd;
  t.exact = true;
  t.settled = true;
  t.slot_of.clear();
  t.seq_at.clear();
  t.by_number.clear();
  t.by_pos.clear();
  t.pos_shift = 0;
  // Room for as many sequence numbers again as there are entries, so that
  // deleting and adding rebuild the table only after n further additions.
  std::size_t cap = 1024;
  while (cap < static_cast<std::size_t>(2 * l.n + 2)) cap *= 2;
  t.live.assign(cap + 1, 0);
  for (long k = 0; k < l.n; ++k) t.live[static_cast<std::size_t>(k + 1)] = 1;
  for (std::size_t i = 1; i <= cap; ++i) {
    std::size_t j = i + (i & (~i + 1));
    if (j <= cap) t.live[j] += t.live[i];
  }
  t.next_seq = l.n;
  const std::int16_t* ent = hd + l.entries;
  std::vector<PositionIndex::Pair> pairs(static_cast<std::size_t>(l.n));
  for (long k = 0; k < l.n; ++k) {
    if (!t.by_number.insert(actual_number(ent[3 * k]), k)) t.exact = false;
    pairs[static_cast<std::size_t>(k)] = {entry_pos(ent + 3 * k), k};
  }
  t.by_pos.assign(std::move(pairs));
  stamp(t, hd, l);
}

// Writes the entries of an unsettled table back in their stored order.
void settle(IndexTable& t, std::int16_t* hd) {
  if (t.settled) return;
  HeaderLayout l;
  if (t.hd == hd && header_layout(hd, &l) && still_valid(t, hd, l)) {
    std::int16_t* ent = hd + l.entries;
    std::vector<std::int16_t> ordered;
    ordered.reserve(static_cast<std::size_t>(3 * l.n));
    for (long seq = 0; seq < t.next_seq; ++seq) {
      const long k = t.slot_of[static_cast<std::size_t>(seq)];
      if (k >= 0) ordered.insert(ordered.end(), ent + 3 * k, ent + 3 * k + 3);
    }
    if (static_cast<long>(ordered.size()) == 3 * l.n) {
      std::copy(ordered.begin(), ordered.end(), ent);
      t.settled = true;
      t.slot_of.clear();
      t.seq_at.clear();
      stamp(t, hd, l);
      return;
    }
  }
  // The header was changed behind the table: its order is what stands.
  t = IndexTable{};
}

// Leaves the stored order to the table: every live sequence number gets the
// slot it has now.
void unsettle(IndexTable& t, const HeaderLayout& l) {
  if (!t.settled) return;
  t.slot_of.assign(t.live.size(), -1);
  t.seq_at.assign(static_cast<std::size_t>(l.n), -1);
  for (long number = t.by_number.next_from(0); number >= 0; number = t.by_number.next_from(number + 1)) {
    const long seq = t.by_number.seq_of(number);
    const long k = t.place(seq);
    t.slot_of[static_cast<std::size_t>(seq)] = k;
    t.seq_at[static_cast<std::size_t>(k)] = seq;
  }
  t.settled = false;
}

IndexTable& table_for(const std::int16_t* hd, const HeaderLayout& l) {
  IndexTable* pick = nullptr;
  for (auto& t : g_tables)
    if (t.hd == hd) {
      pick = &t;
      break;
    }
  if (pick == nullptr) {
    // The least recently used table, one that holds no unsettled order if
    // there is one (a buffer left unsettled is never written to again from
    // here: its owner may have freed it).
    for (auto& t : g_tables)
      if (pick == nullptr || (t.settled && !pick->settled) || (t.settled == pick->settled && t.used < pick->used))
        pick = &t;
    *pick = IndexTable{};
  }
  pick->used = ++g_use;
  if (pick->hd != hd || !still_valid(*pick, hd, l)) rebuild(*pick, hd, l);
  return *pick;
}

IndexTable* existing_table(const std::int16_t* hd) {
  for (auto& t : g_tables)
    if (t.hd == hd) return &t;
  return nullptr;
}

enum class TableAnswer { Done, Scan, ScanKeep };

// One index operation through the lookup tables. Scan: the table cannot
// answer and is dropped after the scan; ScanKeep: the scan changes nothing
// the table holds (a read on a damaged index).
TableAnswer table_op(int op, int* number, int* record, int* word, std::int16_t* hd, const HeaderLayout& l,
                     int shift, bool deferred, int* status) {
  if (!g_tables_on) return TableAnswer::Scan;
  IndexTable& t = table_for(hd, l);
  if (!deferred && !t.settled) {
    settle(t, hd);
    if (t.hd != hd) rebuild(t, hd, l);
  }
  if (!t.exact) {
    bool reads = op == 1 || op == 2 || op == 5 || op == 7 || op == 9 || op == 10 || op == 11;
    return reads ? TableAnswer::ScanKeep : TableAnswer::Scan;
  }
  std::int16_t* ent = hd + l.entries;
  auto give = [&](long k) {
    *number = actual_number(ent[3 * k]);
    *record = ent[3 * k + 1];
    *word = ent[3 * k + 2];
  };
  // The entry of a sequence number, checked against the number it holds.
  auto entry_of = [&](long seq, long actual) -> long {
    long k = t.slot(seq);
    return k >= 0 && k < l.n && actual_number(ent[3 * k]) == actual ? k : -1;
  };
  auto pos_key = [&](long k) { return entry_pos(ent + 3 * k) - t.pos_shift; };
  switch (op) {
    case 1:
    case 3:
    case 6: {
      if (*number < -32767 || *number > 65534) return TableAnswer::ScanKeep;  // refused untouched
      const int stored = stored_number(*number);
      const long a = actual_number(stored);
      const long found = t.by_number.find(a);
      long k = -1;
      if (found >= 0 && (k = entry_of(found, a)) < 0) return TableAnswer::Scan;
      if (op == 1) {
        if (k < 0) {
          *status = kNotFound;
        } else {
          give(k);
          *status = kOk;
        }
        return TableAnswer::Done;
      }
      if (op == 6) {
        if (k < 0) {
          *status = kNotFound;
          return TableAnswer::Done;
        }
        // The highest position, the first entry of equal ones.
        const PositionIndex::Pair* hi_pair = t.by_pos.first_of_highest();
        if (hi_pair == nullptr) return TableAnswer::Scan;
        const long top = hi_pair->first;
        long hi = t.slot(hi_pair->second);
        if (hi < 0 || hi >= l.n || pos_key(hi) != top) return TableAnswer::Scan;
        const long seq = found;
        if (deferred) unsettle(t, l);
        t.by_pos.erase(pos_key(k), seq);
        t.by_number.erase(a);
        t.mark(seq, -1);
        remove_entry(hd, l, k, hi, t.settled);
        if (!t.settled) {
          // The last slot's entry now stands in slot k.
          const long moved = t.seq_at.back();
          t.seq_at.pop_back();
          if (moved != seq) {
            t.seq_at[static_cast<std::size_t>(k)] = moved;
            t.slot_of[static_cast<std::size_t>(moved)] = k;
          }
          t.slot_of[static_cast<std::size_t>(seq)] = -1;
        }
        *status = kOk;
        HeaderLayout shrunk;
        header_layout(hd, &shrunk);
        stamp(t, hd, shrunk);
        return TableAnswer::Done;
      }
      if (k >= 0) {
        const long seq = found;
        t.by_pos.erase(pos_key(k), seq);
        ent[3 * k + 1] = ftn::to_word(*record);
        ent[3 * k + 2] = ftn::to_word(*word);
        t.by_pos.insert(pos_key(k), seq);
        *status = kOk;
        stamp(t, hd, l);
        return TableAnswer::Done;
      }
      // A new number: appended without a scan, the table has said it is
      // not there.
      *status = append_entry(hd, l, stored, *record, *word);
      if (*status == kOk) {
        if (t.next_seq + 1 >= static_cast<long>(t.live.size())) {
          // Out of sequence numbers: renumbered from the stored order, the
          // new entry last.
          HeaderLayout grown;
          header_layout(hd, &grown);
          if (!t.settled) {
            const long seq = t.next_seq++;
            t.slot_of[static_cast<std::size_t>(seq)] = l.n;
            t.seq_at.push_back(seq);
            stamp(t, hd, grown);
            settle(t, hd);
          }
          rebuild(t, hd, grown);
          return TableAnswer::Done;
        }
        const long seq = t.next_seq++;
        if (!t.settled) {
          t.slot_of[static_cast<std::size_t>(seq)] = l.n;
          t.seq_at.push_back(seq);
        }
        t.mark(seq, 1);
        t.by_number.insert(a, seq);
        t.by_pos.insert(entry_pos(hd + l.h) - t.pos_shift, seq);
        HeaderLayout grown;
        header_layout(hd, &grown);
        stamp(t, hd, grown);
      }
      return TableAnswer::Done;
    }
    case 2:
    case 10: {
      const long key = order_key(*number);
      // NEXT: the first number above the key; PREV: the last below it.
      const long a = op == 2 ? t.by_number.next_from(key + 1) : key < 0 ? -1 : t.by_number.last_to(key - 1);
      if (a < 0) {
        *status = kNotFound;
        return TableAnswer::Done;
      }
      long k = entry_of(t.by_number.seq_of(a), a);
      if (k < 0) return TableAnswer::Scan;
      give(k);
      *status = kOk;
      return TableAnswer::Done;
    }
    case 5:
    case 9: {
      const PositionIndex::Pair* it =
          op == 5 ? t.by_pos.first() : t.by_pos.first_above(ftn::absolute_index(*record, *word) - t.pos_shift);
      if (it == nullptr) {
        *status = kNotFound;
        return TableAnswer::Done;
      }
      long k = t.slot(it->second);
      if (k < 0 || k >= l.n || pos_key(k) != it->first) return TableAnswer::Scan;
      give(k);
      *status = kOk;
      return TableAnswer::Done;
    }
    case 4:
      *status = index_op(4, number, record, word, hd, 0, l);
      stamp(t, hd, l);
      return TableAnswer::Done;
    case 7:
      *status = index_op(7, number, record, word, hd, 0, l);
      return TableAnswer::Done;
    case 8: {
      // Every absolute position moves by the shift (a word carried past 2048
      // goes to the next record), which keeps their order; only a record
      // number that would leave the 16-bit range breaks that.
      if (shift < 0 || shift > 2048) return TableAnswer::Scan;
      for (long k = 0; k < l.n; ++k)
        if (ent[3 * k + 1] == 32767 && ent[3 * k + 2] + shift > 2048) return TableAnswer::Scan;
      *status = index_op(8, number, record, word, hd, shift, l);
      t.pos_shift += shift;
      stamp(t, hd, l);
      return TableAnswer::Done;
    }
    case 11: {
      long key = *number < -32767 ? -1 : order_key(*number);
      long top = t.by_number.empty() ? 0 : t.by_number.last_to(NumberIndex::kSize - 1);
      long next = std::max(key, top) + 1;
      if (next >= 65535) {
        *status = kNoRoom;
      } else {
        *number = static_cast<int>(next);
        *status = kOk;
      }
      return TableAnswer::Done;
    }
    default:
      return TableAnswer::Scan;
  }
}

}  // namespace

namespace orl::rws {
void use_index_tables(bool on) {
  g_tables_on = on;
  if (!on)
    for (auto& t : g_tables) t = IndexTable{};
}
void forget_index(const std::int16_t* header) {
  for (auto& t : g_tables)
    if (t.hd == header) t = IndexTable{};
}
void settle_index(std::int16_t* header) {
  if (IndexTable* t = existing_table(header)) settle(*t, header);
}
int run_index(int op, int* number, int* record, int* word, std::int16_t* hd, int shift, bool deferred_order) {
  HeaderLayout l;
  if (!header_layout(hd, &l)) return (op == 3 || op == 11) ? kNoRoom : kNotFound;
  int status = kOk;
  TableAnswer answer = table_op(op, number, record, word, hd, l, shift, deferred_order, &status);
  if (answer == TableAnswer::Done) return status;
  settle_index(hd);  // the scans work on the stored order
  status = index_op(op, number, record, word, hd, shift, l);
  if (answer == TableAnswer::Scan) forget_index(hd);
  return status;
}
}  // namespace orl::rws

extern "C" void rws_index(const int* op, int* number, int* record, int* word, std::int16_t* hd, const int* shift,
                          int* status) {
  *status = run_index(*op, number, record, word, hd, shift ? *shift : 0, false);
}

extern "C" void rws_sort_index(std::int16_t* hd, int* status) {
  *status = kOk;
  settle_index(hd);  // equal numbers keep their stored order
  forget_index(hd);
  HeaderLayout l;
  if (!header_layout(hd, &l)) {
    *status = kReadError;
    return;
  }
  std::int16_t* ent = hd + l.entries;
  const long n = l.n;
  // By their stored (signed) number; equal numbers keep their order.
  {
    std::vector<std::array<std::int16_t, 3>> sorted(static_cast<std::size_t>(n));
    for (long k = 0; k < n; ++k) std::copy(ent + 3 * k, ent + 3 * k + 3, sorted[static_cast<std::size_t>(k)].begin());
    std::stable_sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a[0] < b[0]; });
    for (long k = 0; k < n; ++k) std::copy(sorted[static_cast<std::size_t>(k)].begin(), sorted[static_cast<std::size_t>(k)].end(), ent + 3 * k);
  }
  if (n == 0) return;
  // Check every record against the used space before anything moves.
  long end_abs = ftn::absolute_index(hd[l.end], hd[l.end + 1]);
  for (long k = 0; k < n; ++k) {
    long p = ftn::absolute_index(ent[3 * k + 1], ent[3 * k + 2]);
    if (ent[3 * k + 2] < 1 || ent[3 * k + 2] > 2048 || p <= l.h || p + 1 > end_abs) {
      *status = kReadError;
      return;
    }
    long len = ftn::from_block_word(hd[p - 1], hd[p]);
    if (len < 2 || p + len - 1 > end_abs) {
      *status = kReadError;
      return;
    }
  }
  // Every number once and every position once (an index as the record
  // layer keeps it): the records are taken by rising position, which is the
  // walk below by lowest and next position, without its scans.
  std::vector<long> by_pos(static_cast<std::size_t>(n));
  for (long k = 0; k < n; ++k) by_pos[static_cast<std::size_t>(k)] = k;
  auto pos_of = [&](long k) { return ftn::absolute_index(ent[3 * k + 1], ent[3 * k + 2]); };
  std::sort(by_pos.begin(), by_pos.end(), [&](long a, long b) { return pos_of(a) < pos_of(b); });
  bool plain = true;
  for (long k = 1; k < n && plain; ++k)
    plain = ent[3 * (k - 1)] != ent[3 * k] &&
            pos_of(by_pos[static_cast<std::size_t>(k - 1)]) != pos_of(by_pos[static_cast<std::size_t>(k)]);
  if (plain) {
    const long first = pos_of(by_pos[0]);
    for (long a = l.h + 1; a <= first - 1; ++a) hd[a - 1] = 0;
    long d = l.h + 4;
    for (long k : by_pos) {
      const long start = pos_of(k);
      const long len = ftn::from_block_word(hd[start - 1], hd[start]);
      if (start > d) {
        int cnt = static_cast<int>(len);
        copy_words(hd + start - 1, &cnt, hd + d - 1);
        auto p = ftn::position_of(d);
        ent[3 * k + 1] = ftn::to_word(p.record);
        ent[3 * k + 2] = ftn::to_word(p.word);
      }
      d += len;
    }
    auto e = ftn::position_of(d - 1);
    hd[l.end] = ftn::to_word(e.record);
    hd[l.end + 1] = ftn::to_word(e.word);
    return;
  }
  // Repeated numbers or positions (a damaged index): step by step.
  int op = 5, num = 0, rec = 0, wrd = 0, st = 0, zero = 0;
  HeaderLayout cur = l;
  index_op(op, &num, &rec, &wrd, hd, zero, cur);
  long s = ftn::absolute_index(rec, wrd);
  for (long a = l.h + 1; a <= s - 1; ++a) hd[a - 1] = 0;
  long d = l.h + 4;
  for (;;) {
    long start = ftn::absolute_index(rec, wrd);
    long len = ftn::from_block_word(hd[start - 1], hd[start]);
    if (start > d) {
      int cnt = static_cast<int>(len);
      copy_words(hd + start - 1, &cnt, hd + d - 1);
      auto p = ftn::position_of(d);
      int r = p.record, w = p.word;
      index_op(3, &num, &r, &w, hd, 0, cur);
    }
    d += len;
    st = index_op(9, &num, &rec, &wrd, hd, 0, cur);
    if (st != kOk) break;
  }
  auto e = ftn::position_of(d - 1);
  int r = e.record, w = e.word;
  index_op(4, &num, &r, &w, hd, 0, cur);
}
