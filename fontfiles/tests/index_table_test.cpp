// The lookup tables of the character index follow adding, updating,
// deleting and shifting without being rebuilt, and answer like the scans:
// long runs of deletes and re-adds (past the point where the table renumbers
// its entries), shifts, numbers above 32767, and a damaged index with
// repeated numbers.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <random>
#include <vector>

#include "fontfiles/font_header.h"
#include "fontfiles/record_font.h"
#include "fontfiles/tests/test_support.h"

namespace {

struct Op {
  int op, number, record, word, shift;
};
struct Result {
  int status, number, record, word;
  bool operator==(const Result&) const = default;
};

// Runs the operations on a new header with the tables on or off; the header
// is taken every `every` operations.
std::vector<Result> run(const std::vector<Op>& ops, bool tables, std::vector<std::int16_t>& hd,
                        std::vector<std::vector<std::int16_t>>& snapshots, int every,
                        int damage_at = -1) {
  orl::rws::use_index_tables(tables);
  rws_init_header(hd.data(), "T", "be", 1, 2);
  std::vector<Result> out;
  for (std::size_t k = 0; k < ops.size(); ++k) {
    Op o = ops[k];
    if (static_cast<int>(k) == damage_at) {
      // Two entries get the same number, written straight into the index.
      orl::rws::HeaderLayout l;
      if (orl::rws::header_layout(hd.data(), &l) && l.n >= 2) hd[l.entries + 3] = hd[l.entries];
      orl::rws::forget_index(hd.data());
    }
    Result r{0, o.number, o.record, o.word};
    rws_index(&o.op, &r.number, &r.record, &r.word, hd.data(), &o.shift, &r.status);
    if (r.status != 0 || o.op == 11) r.record = r.word = 0;
    out.push_back(r);
    if (k % every == 0) {
      orl::rws::HeaderLayout l;
      orl::rws::header_layout(hd.data(), &l);
      snapshots.emplace_back(hd.begin(), hd.begin() + l.h);
    }
  }
  orl::rws::use_index_tables(true);
  return out;
}

void expect_same(const std::vector<Op>& ops, int damage_at = -1) {
  std::vector<std::int16_t> a(70000), b(70000);
  std::vector<std::vector<std::int16_t>> sa, sb;
  auto with_tables = run(ops, true, a, sa, 61, damage_at);
  auto with_scans = run(ops, false, b, sb, 61, damage_at);
  for (std::size_t k = 0; k < ops.size(); ++k)
    ASSERT_EQ(with_tables[k], with_scans[k]) << "step " << k << " op " << ops[k].op;
  ASSERT_EQ(sa.size(), sb.size());
  for (std::size_t k = 0; k < sa.size(); ++k) ASSERT_EQ(sa[k], sb[k]) << "header after step " << 61 * k;
  EXPECT_EQ(a, b);
}

TEST(IndexTableUpkeep, DeletesAndReAddsAgreeWithScans) {
  // 3,000 characters spread over the whole number range, then rounds of
  // deleting and re-adding each (as a record appended at the end), finds,
  // next higher and lower, lowest and next by position, end positions and
  // shifts in between.
  std::mt19937 rng(11);
  std::vector<Op> ops;
  std::vector<int> numbers;
  int r = 1, w = 1024;
  auto next_pos = [&] {
    w += 40 + static_cast<int>(rng() % 40);
    if (w > 2048) w -= 2048, ++r;
  };
  for (int i = 0; i < 3000; ++i) {
    numbers.push_back(i * 21 + static_cast<int>(rng() % 21));
    next_pos();
    ops.push_back({3, numbers.back(), r, w, 0});
  }
  for (int round = 0; round < 3; ++round) {
    for (std::size_t i = 0; i < numbers.size(); ++i) {
      int n = numbers[(i * 7 + round) % numbers.size()];
      ops.push_back({6, n, 0, 0, 0});
      if (i % 5 == 0) ops.push_back({6, n, 0, 0, 0});  // already gone
      next_pos();
      ops.push_back({4, 0, r, w, 0});
      ops.push_back({3, n, r, w, 0});
      if (i % 3 == 0) ops.push_back({1, n + static_cast<int>(rng() % 3), 0, 0, 0});
      if (i % 11 == 0) ops.push_back({2, static_cast<int>(rng() % 66000) - 33000, 0, 0, 0});
      if (i % 13 == 0) ops.push_back({10, static_cast<int>(rng() % 66000), 0, 0, 0});
      if (i % 17 == 0) ops.push_back({5, 0, 0, 0, 0});
      if (i % 19 == 0) ops.push_back({9, 0, 1 + static_cast<int>(rng() % 40), 1 + static_cast<int>(rng() % 2048), 0});
      if (i % 23 == 0) ops.push_back({7, 0, 0, 0, 0});
      if (i % 29 == 0) ops.push_back({11, static_cast<int>(rng() % 1000), 0, 0, 0});
      if (i % 499 == 0) ops.push_back({8, 0, 0, 0, 1 + static_cast<int>(rng() % 2048)});
      if (i % 31 == 0) ops.push_back({3, n, 1 + static_cast<int>(rng() % 40), 1 + static_cast<int>(rng() % 2048), 0});
    }
  }
  expect_same(ops);
}

TEST(IndexTableUpkeep, DamagedIndexIsServedByScans) {
  std::vector<Op> ops;
  for (int i = 0; i < 200; ++i) ops.push_back({3, i * 300, 1 + i / 20, 1 + (i % 20) * 100, 0});
  for (int i = 0; i < 400; ++i) {
    int op = std::vector<int>{1, 2, 3, 5, 6, 8, 9, 10, 11}[i % 9];
    ops.push_back({op, (i * 397) % 60000, 1 + i % 30, 1 + (i * 37) % 2048, 1 + i % 2048});
  }
  expect_same(ops, 250);
}

// The entries by position as the record layer changes them and as others
// may: deleting from the lowest position up (the lowest asked after each),
// from the highest down, entries moved to places among the others and back
// to one they left, several at one position (the highest and the lowest
// included), and walks by position across all of it.
TEST(IndexTableUpkeep, PositionsDeletedFromEitherEndMovedAndShared) {
  std::vector<Op> ops;
  auto at = [](int i) { return std::pair<int, int>{1 + i / 20, 1 + (i % 20) * 100}; };
  for (int i = 0; i < 600; ++i) ops.push_back({3, i + 1, at(i).first, at(i).second, 0});
  for (int i = 0; i < 250; ++i) {
    ops.push_back({6, i + 1, 0, 0, 0});
    ops.push_back({5, 0, 0, 0, 0});
    if (i % 40 == 0) ops.push_back({9, 0, at(i).first, at(i).second, 0});
  }
  for (int i = 599; i >= 500; --i) {
    ops.push_back({6, i + 1, 0, 0, 0});
    ops.push_back({7, 0, 0, 0, 0});
  }
  // Moved among the others, to a place an entry was deleted from, and back.
  for (int i = 300; i < 340; ++i) ops.push_back({3, i + 1, at(i - 200).first, at(i - 200).second, 0});
  for (int i = 300; i < 320; ++i) ops.push_back({3, i + 1, at(i).first, at(i).second, 0});
  // Three entries at the highest position, two at the lowest.
  for (int n : {1001, 1002, 1003}) ops.push_back({3, n, 40, 2000, 0});
  for (int n : {1004, 1005}) ops.push_back({3, n, 1, 1, 0});
  for (int n : {1002, 1001, 1005, 1003, 1004}) {
    ops.push_back({5, 0, 0, 0, 0});
    ops.push_back({9, 0, 1, 1, 0});
    ops.push_back({9, 0, 39, 2000, 0});
    ops.push_back({6, n, 0, 0, 0});
    ops.push_back({7, 0, 0, 0, 0});
  }
  for (int i = 250; i < 500; i += 3) ops.push_back({9, 0, at(i).first, at(i).second, 0});
  // Deletes until the deleted outnumber the rest, then new entries behind.
  for (int i = 340; i < 480; ++i) ops.push_back({6, i + 1, 0, 0, 0});
  for (int i = 0; i < 30; ++i) ops.push_back({3, 2000 + i, 50 + i, 7, 0});
  ops.push_back({5, 0, 0, 0, 0});
  for (int i = 0; i < 600; i += 7) ops.push_back({9, 0, at(i).first, at(i).second, 0});
  expect_same(ops);
}

TEST(IndexTableUpkeep, ShiftNearTheLastRecordNumber) {
  // Positions in record 32767: a shift that carries a word past 2048 wraps
  // the record number, which the tables leave to the scans.
  std::vector<Op> ops = {{3, 5, 32767, 2000, 0}, {3, 6, 32767, 10, 0}, {3, 7, 100, 1, 0},
                         {8, 0, 0, 0, 100},      {5, 0, 0, 0, 0},       {9, 0, 100, 1, 0},
                         {6, 6, 0, 0, 0},        {1, 5, 0, 0, 0},       {9, 0, 1, 1, 0}};
  expect_same(ops);
}

// The character access deletes with the entry order left to the table (the
// last entry takes the place of a deleted one). Settled, the header must be
// the one plain scans build, word for word; unsettled, it must already hold
// the same entries, counts, lengths and end position, and every answer must
// be the scans' answer. Operations of rws_index in between settle the order.
TEST(IndexTableUpkeep, DeferredDeletesSettleToTheScansHeader) {
  std::mt19937 rng(5);
  std::vector<Op> ops;
  std::vector<int> numbers;
  int r = 1, w = 1024;
  auto next_pos = [&] {
    w += 30 + static_cast<int>(rng() % 50);
    if (w > 2048) w -= 2048, ++r;
  };
  for (int i = 0; i < 3000; ++i) {
    numbers.push_back(i * 21 + static_cast<int>(rng() % 21));
    next_pos();
    ops.push_back({3, numbers.back(), r, w, 0});
  }
  // Four rounds of deleting and re-adding renumber the table (its sequence
  // numbers run out) while it is unsettled; the last characters are deleted
  // for good, so that the end position moves back.
  for (int round = 0; round < 4; ++round) {
    for (std::size_t i = 0; i < numbers.size(); ++i) {
      int n = numbers[(i * 13 + round) % numbers.size()];
      ops.push_back({6, n, 0, 0, 0});
      if (i % 7 == 0) ops.push_back({6, n, 0, 0, 0});  // already gone
      next_pos();
      ops.push_back({4, 0, r, w, 0});
      ops.push_back({3, n, r, w, 0});
      if (i % 3 == 0) ops.push_back({1, numbers[rng() % numbers.size()], 0, 0, 0});
      if (i % 11 == 0) ops.push_back({2, static_cast<int>(rng() % 66000) - 33000, 0, 0, 0});
      if (i % 13 == 0) ops.push_back({10, static_cast<int>(rng() % 66000), 0, 0, 0});
      if (i % 17 == 0) ops.push_back({5, 0, 0, 0, 0});
      if (i % 19 == 0) ops.push_back({9, 0, 1 + static_cast<int>(rng() % 40), 1 + static_cast<int>(rng() % 2048), 0});
      if (i % 29 == 0) ops.push_back({11, static_cast<int>(rng() % 1000), 0, 0, 0});
      if (i % 31 == 0) ops.push_back({3, n, 1 + static_cast<int>(rng() % 40), 1 + static_cast<int>(rng() % 2048), 0});
      if (i % 499 == 0) ops.push_back({8, 0, 0, 0, 1 + static_cast<int>(rng() % 2048)});
      if (i % 997 == 0) ops.push_back({8, 0, 0, 0, 3000});  // out of the table's range: scanned
    }
  }
  for (int k = 0; k < 40; ++k) {
    ops.push_back({6, numbers[numbers.size() - 1 - static_cast<std::size_t>(k)], 0, 0, 0});
    ops.push_back({5, 0, 0, 0, 0});
    ops.push_back({7, 0, 0, 0, 0});
  }

  // The header words before the entries (counts, lengths, end position),
  // then the entries in number order.
  auto entries = [](const std::vector<std::int16_t>& hd) {
    orl::rws::HeaderLayout l;
    EXPECT_TRUE(orl::rws::header_layout(hd.data(), &l));
    std::vector<std::array<std::int16_t, 3>> e(static_cast<std::size_t>(l.n));
    for (long k = 0; k < l.n; ++k)
      for (int i = 0; i < 3; ++i) e[static_cast<std::size_t>(k)][static_cast<std::size_t>(i)] = hd[l.entries + 3 * k + i];
    std::sort(e.begin(), e.end());
    std::vector<std::int16_t> out(hd.begin(), hd.begin() + l.entries);
    for (const auto& x : e) out.insert(out.end(), x.begin(), x.end());
    return out;
  };
  auto header_words = [](const std::vector<std::int16_t>& hd) {
    return std::vector<std::int16_t>(hd.begin(), hd.begin() + orl::rws::header_length(hd.data()));
  };
  const auto settled_at = [](std::size_t k) { return k % 89 == 0 || k % 701 == 0; };

  // The scans' answers, headers and entry sets.
  std::vector<std::int16_t> scanned(70000), deferred(70000);
  std::vector<Result> answers;
  std::vector<std::vector<std::int16_t>> headers;
  std::vector<std::vector<std::int16_t>> sets;
  orl::rws::use_index_tables(false);
  rws_init_header(scanned.data(), "T", "be", 1, 2);
  for (std::size_t k = 0; k < ops.size(); ++k) {
    const Op o = ops[k];
    Result a{0, o.number, o.record, o.word};
    rws_index(&o.op, &a.number, &a.record, &a.word, scanned.data(), &o.shift, &a.status);
    if (a.status != 0 || o.op == 11) a.record = a.word = 0;
    answers.push_back(a);
    if (settled_at(k)) headers.push_back(header_words(scanned));
    if (k % 53 == 0) sets.push_back(entries(scanned));
  }
  orl::rws::use_index_tables(true);

  rws_init_header(deferred.data(), "T", "be", 1, 2);
  std::size_t next_header = 0, next_set = 0;
  for (std::size_t k = 0; k < ops.size(); ++k) {
    const Op o = ops[k];
    Result b{0, o.number, o.record, o.word};
    if (k % 89 == 0) {
      // A caller of rws_index itself: the order is settled first.
      rws_index(&o.op, &b.number, &b.record, &b.word, deferred.data(), &o.shift, &b.status);
    } else {
      b.status = orl::rws::run_index(o.op, &b.number, &b.record, &b.word, deferred.data(), o.shift, true);
    }
    if (b.status != 0 || o.op == 11) b.record = b.word = 0;
    ASSERT_EQ(answers[k], b) << "step " << k << " op " << o.op;
    if (k % 53 == 0) {
      // Unsettled: the same entries (and through entries() the same layout).
      ASSERT_EQ(entries(deferred), sets[next_set++]) << "step " << k;
    }
    if (settled_at(k)) {
      orl::rws::settle_index(deferred.data());
      ASSERT_EQ(header_words(deferred), headers[next_header++]) << "settled after step " << k;
    }
  }
  orl::rws::settle_index(deferred.data());
  EXPECT_EQ(deferred, scanned);  // beyond the header too
}

// Packing sorts the index by number (equal numbers keep their order), then
// moves the records behind the header in the order of their positions,
// found by lowest and next position as rws_index gives them. The packing
// must leave the buffer as that walk does, word for word: random indexes of
// records with gaps between them, in random number order, and damaged ones
// with repeated numbers or positions.
TEST(IndexTableUpkeep, PackingAsTheWalkByPosition) {
  std::mt19937 rng(23);
  for (int round = 0; round < 60; ++round) {
    const int count = 1 + static_cast<int>(rng() % 400);
    std::vector<std::int16_t> hd(200000, 0);
    rws_init_header(hd.data(), "PK", "zk", 2, 2);
    // Records at rising places with gaps, their numbers in random order.
    std::vector<int> numbers(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) numbers[static_cast<std::size_t>(i)] = (i * 7919) % 65000 + 1;
    std::shuffle(numbers.begin(), numbers.end(), rng);
    if (round % 5 == 4 && count > 2) numbers[1] = numbers[0];  // a repeated number
    long at = 72 + 3 * count + 5 + static_cast<long>(rng() % 3000);
    std::vector<std::pair<int, long>> placed;
    for (int i = 0; i < count; ++i) {
      const long len = 3 + static_cast<long>(rng() % 120);
      hd[static_cast<std::size_t>(at - 1)] = static_cast<std::int16_t>(len / 2048);
      hd[static_cast<std::size_t>(at)] = static_cast<std::int16_t>(len % 2048);
      for (long k = 2; k < len; ++k) hd[static_cast<std::size_t>(at - 1 + k)] = static_cast<std::int16_t>(rng());
      placed.emplace_back(numbers[static_cast<std::size_t>(i)], at);
      at += len + static_cast<long>(rng() % 50);
    }
    if (round % 7 == 6 && count > 3) placed[3].second = placed[2].second;  // a repeated position
    std::shuffle(placed.begin(), placed.end(), rng);
    orl::rws::use_index_tables(false);
    for (auto [number, pos] : placed) {
      int op = 3, num = number, r = static_cast<int>((pos - 1) / 2048 + 1), w = static_cast<int>((pos - 1) % 2048 + 1);
      int st = 0, shift = 0;
      rws_index(&op, &num, &r, &w, hd.data(), &shift, &st);
    }
    {
      int op = 4, num = 0, r = static_cast<int>((at - 1) / 2048 + 1), w = static_cast<int>((at - 1) % 2048 + 1);
      int st = 0, shift = 0;
      rws_index(&op, &num, &r, &w, hd.data(), &shift, &st);
    }
    std::vector<std::int16_t> walked = hd;
    // The walk, through rws_index's own scans.
    {
      std::int16_t* w0 = walked.data();
      orl::rws::HeaderLayout l;
      ASSERT_TRUE(orl::rws::header_layout(w0, &l));
      std::int16_t* ent = w0 + l.entries;
      for (bool swapped = true; swapped;) {
        swapped = false;
        for (long k = l.n - 1; k > 0; --k)
          if (ent[3 * (k - 1)] > ent[3 * k]) {
            for (int i = 0; i < 3; ++i) std::swap(ent[3 * (k - 1) + i], ent[3 * k + i]);
            swapped = true;
          }
      }
      auto index = [&](int op, int* num, int* r, int* w) {
        int st = 0, shift = 0;
        rws_index(&op, num, r, w, w0, &shift, &st);
        return st;
      };
      int num = 0, rec = 0, wrd = 0;
      index(5, &num, &rec, &wrd);
      const long s0 = (rec - 1) * 2048L + wrd;
      for (long a = l.h + 1; a <= s0 - 1; ++a) w0[a - 1] = 0;
      long d = l.h + 4;
      do {
        const long start = (rec - 1) * 2048L + wrd;
        const long len = w0[start - 1] * 2048L + w0[start];
        if (start > d) {
          std::copy(w0 + start - 1, w0 + start - 1 + len, w0 + d - 1);
          int r = static_cast<int>((d - 1) / 2048 + 1), w = static_cast<int>((d - 1) % 2048 + 1);
          index(3, &num, &r, &w);
        }
        d += len;
      } while (index(9, &num, &rec, &wrd) == 0);
      int r = static_cast<int>((d - 2) / 2048 + 1), w = static_cast<int>((d - 2) % 2048 + 1);
      index(4, &num, &r, &w);
    }
    orl::rws::use_index_tables(true);
    int st = 0;
    rws_sort_index(hd.data(), &st);
    ASSERT_EQ(st, 0) << "round " << round;
    ASSERT_EQ(hd, walked) << "round " << round << ", " << count << " records";
  }
}

// Deleting and re-adding characters through a font, in whole-file and in
// record mode: the saved file and the header the font hands out mid-way are
// the ones the scans give, byte for byte.
TEST(IndexTableUpkeep, FontsWithDeletesAreSavedAsBefore) {
  orl::test::ScratchDir dir;
  for (bool record_mode : {false, true}) {
    auto build = [&](bool tables, std::vector<std::int16_t>* midway) {
      orl::rws::use_index_tables(tables);
      const std::string path = dir.file(std::string(tables ? "t" : "s") + (record_mode ? "r.be" : "w.be"));
      std::vector<int> numbers;
      for (int i = 0; i < 600; ++i) numbers.push_back(1 + i * 109);  // above 32767 too
      auto shape = [](int n) {
        orl::rws::Character c;
        c.header[orl::rws::kSlotNumber] = static_cast<float>(n);
        c.header[orl::rws::kSlotAdvance] = 500;
        c.add(12, 0, 0);
        c.add(13, 0, static_cast<float>(100 + n % 300));
        c.add(13, 200, static_cast<float>(100 + n % 300));
        c.add(13, 0, 0);
        return c;
      };
      {
        orl::rws::RecordFont f(41, 400000, 100);
        EXPECT_EQ(f.create(path, "DEL", "be"), 0);
        for (int n : numbers) {
          auto c = shape(n);
          EXPECT_EQ(f.be("NEW  ", &n, c, true), 0);
        }
        EXPECT_EQ(f.save(), 0);
      }
      orl::rws::RecordFont f(41, record_mode ? 70000 : 400000, 100);
      EXPECT_EQ(f.open(path, false, record_mode), 0);
      for (int round = 0; round < 2; ++round)
        for (std::size_t i = 0; i < numbers.size(); i += 1 + round) {
          int n = numbers[(i * 7) % numbers.size()];
          auto c = shape(n + round);
          c.header[orl::rws::kSlotNumber] = static_cast<float>(n);
          EXPECT_EQ(f.be("DEL  ", &n, c, true), 0);
          EXPECT_EQ(f.be("NEW  ", &n, c, true), 0);
          if (i == 300) {
            const std::int16_t* h = f.header();
            midway->assign(h, h + orl::rws::header_length(h));
          }
        }
      for (std::size_t i = 0; i < numbers.size(); i += 9) {
        int n = numbers[i];
        orl::rws::Character c;
        EXPECT_EQ(f.be("DEL  ", &n, c, true), 0);
      }
      int n = -1, seen = 0;
      orl::rws::Character c;
      while (f.be("NEXT ", &n, c, true) == 0) ++seen;
      EXPECT_EQ(seen, 600 - 67);
      EXPECT_EQ(f.save(), 0);
      f.close();
      orl::rws::use_index_tables(true);
      return orl::test::read_bytes(path);
    };
    std::vector<std::int16_t> mid_tables, mid_scans;
    const auto with_tables = build(true, &mid_tables);
    const auto with_scans = build(false, &mid_scans);
    EXPECT_EQ(mid_tables, mid_scans) << (record_mode ? "record mode" : "whole file");
    ASSERT_EQ(with_tables.size(), with_scans.size());
    EXPECT_TRUE(with_tables == with_scans) << (record_mode ? "record mode" : "whole file");
  }
}

}  // namespace
