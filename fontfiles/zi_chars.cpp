// ZI character directory (ZKDR) and character data (ZKDT): find, next,
// previous, read the four parts, write, delete.
#include <algorithm>
#include <cstring>
#include <new>

#include "fontfiles/zi_file.h"
#include "fontfiles/zi_internal.h"

using namespace zi_detail;

namespace {

uint32_t masked(const ZiFile& f, uint32_t code) { return f.code_width() == 2 ? code & 0xFFFFu : code; }

ZiCharEntry entry_at(const ZiFile& f, uint32_t i) { return {i, entry_offset(f, i), entry_length(f, i)}; }

// Where a character to be written goes (the header part is in write slot 0).
struct Placement {
  ZiCharEntry e;
  bool is_new = false;
};

int highest_code(const ZiFile& f, uint32_t& code) {
  code = 0;
  for (uint32_t i = 0, n = entries(f); i < n; ++i) code = std::max(code, entry_code(f, i));
  return 0;
}

int place(ZiFile& f, int function, uint32_t& code, Placement& pl) {
  const uint32_t w = f.code_width();
  if (function == 5) {
    uint32_t hi;
    highest_code(f, hi);
    // The next code must fit the code width.
    const uint32_t top = w == 2 ? 0xFFFFu : 0xFFFFFFFEu;
    if (hi >= top) return zi_status::code_overflow;
    code = hi + 1;
  }
  code = masked(f, code);
  if (f.wr_buf[0].size() < f.header_length()) return zi_status::bad_lengths;
  uint8_t* h = f.wr_buf[0].data();
  if (w == 2) f.st16(h, uint16_t(code)); else f.st32(h, code);
  const uint32_t len = f.ld32(h + w);
  ZiRecord& zkdt = f.rec[ZI_ZKDT];
  ZiCharEntry found;
  const bool present = function != 5 && zi_find_char(f, code, found) == 0;
  if (!present) {
    pl.is_new = true;
    pl.e = {f.char_count, zkdt.length, len};
    return 0;
  }
  if (function == 4) return zi_status::not_superseded;
  pl.is_new = false;
  pl.e = found;
  // The nearest record that starts behind the old one limits the room;
  // none does when the old one is known to lie highest.
  uint64_t next = zkdt.length;
  bool has_next = false;
  ZiCodeIndex& ix = f.code_index;
  if (!(ix.tail_valid && ix.tail_index == found.index && ix.tail_offset == found.offset)) {
    uint32_t top = 0, top_index = 0, at_top = 0;
    for (uint32_t i = 0, n = entries(f); i < n; ++i) {
      const uint32_t o = entry_offset(f, i);
      if (o > found.offset && o < zkdt.length && o < next) { next = o; has_next = true; }
      if (at_top == 0 || o > top) { top = o; top_index = i; at_top = 1; }
      else if (o == top) ++at_top;
    }
    ix.tail_valid = at_top == 1;
    ix.tail_index = top_index;
    ix.tail_offset = top;
  }
  if (has_next && next - found.offset < len) pl.e.offset = zkdt.length;
  // An entry that does not lie inside ZKDT (a damaged directory) is not
  // written over: the record goes to the end.
  if (uint64_t(found.offset) + found.length > zkdt.length) pl.e.offset = zkdt.length;
  pl.e.length = len;
  return 0;
}

// Makes room for a new ZKDR entry in the buffer.
int grow_directory(ZiFile& f, uint32_t index) {
  ZiRecord& z = f.rec[ZI_ZKDR];
  const uint64_t need = std::max<uint64_t>(uint64_t(z.length) + f.entry_size(), uint64_t(index + 1) * f.entry_size());
  while (z.data.size() < need) {
    std::vector<uint8_t> bigger(z.data);
    try {
      bigger.resize(z.data.size() + kZkdrSpare, 0);
    } catch (const std::bad_alloc&) {
      if (f.whole) {
        if (int s = leave_memory_mode(f)) return s;
        continue;
      }
      return zi_status::out_of_memory;
    }
    z.data.swap(bigger);
  }
  return 0;
}

// Memory mode: widens the ZKDT buffer to hold `need` bytes, at least
// doubling it; a buffer that cannot grow is left as it is (the caller then
// falls back to file mode). The read slots pointed into the old buffer.
void grow_zkdt_buffer(ZiFile& f, uint64_t need) {
  std::vector<uint8_t>& d = f.rec[ZI_ZKDT].data;
  if (need <= d.size()) return;
  const uint64_t target = std::min<uint64_t>(std::max<uint64_t>(need, uint64_t(d.size()) * 2), 0xFFFFFFFFu);
  if (target < need) return;
  try {
    d.resize(size_t(target), 0);
  } catch (const std::bad_alloc&) {
    return;
  } catch (const std::length_error&) {
    return;
  }
  for (int i = 0; i < 4; ++i) f.rd_part[i] = nullptr;
}

// Keeps the highest entry known across a store of entry `index` at `off`.
void note_stored_offset(ZiFile& f, uint32_t index, uint32_t off, bool is_new) {
  ZiCodeIndex& ix = f.code_index;
  if (is_new && entries(f) != f.char_count) {
    // Entries the directory's length hid become valid with this one.
    ix.tail_valid = false;
    return;
  }
  if (is_new && f.char_count == 0) {
    ix.tail_valid = true;
  } else if (!ix.tail_valid) {
    return;
  } else if (index == ix.tail_index) {
    ix.tail_valid = off >= ix.tail_offset;
  } else if (off == ix.tail_offset) {
    ix.tail_valid = false;
    return;
  } else if (off < ix.tail_offset) {
    return;
  }
  ix.tail_index = index;
  ix.tail_offset = off;
}

void store_entry(ZiFile& f, const Placement& pl) {
  note_stored_offset(f, pl.e.index, pl.e.offset, pl.is_new);
  uint8_t* p = f.rec[ZI_ZKDR].data.data() + uint64_t(pl.e.index) * f.entry_size();
  std::memcpy(p, f.wr_buf[0].data(), f.code_width());  // the code as it stands in the header
  f.st32(p + f.code_width(), pl.e.offset);
  f.st32(p + f.code_width() + 4, pl.e.length);
  if (pl.is_new) {
    // The directory holds exactly the valid entries (a record left longer
    // by an older writer shrinks to them).
    ++f.char_count;
    f.rec[ZI_ZKDR].length = f.char_count * f.entry_size();
  }
}

void finish_entry(ZiFile& f, const Placement& pl) {
  ZiRecord& zkdt = f.rec[ZI_ZKDT];
  const uint64_t end = uint64_t(pl.e.offset) + pl.e.length;
  if (end > zkdt.length) {
    zkdt.length = uint32_t(end);
    f.file_length = zkdt.offset + zkdt.length;
  }
  widen_extents(f, f.wr_buf[0].data());
  if (f.rec[ZI_FOHD].data.size() >= kFohdCount + 4) f.st32(f.rec[ZI_FOHD].data.data() + kFohdCount, f.char_count);
}

}  // namespace

int zi_find_char(const ZiFile& f, uint32_t code, ZiCharEntry& e) {
  code = masked(f, code);
  const uint32_t n = entries(f);
  ZiCodeIndex& ix = f.code_index;
  // Fewer entries than indexed: some were removed behind the index's back.
  if (!ix.valid || ix.covered > n) {
    ix.drop();
    ix.valid = true;
  }
  try {
    // emplace keeps the first entry of a code that a damaged directory repeats.
    for (; ix.covered < n; ++ix.covered) ix.first.emplace(entry_code(f, ix.covered), ix.covered);
  } catch (const std::bad_alloc&) {
    ix.drop();
    for (uint32_t i = 0; i < n; ++i)
      if (entry_code(f, i) == code) { e = entry_at(f, i); return 0; }
    return zi_status::char_not_found;
  }
  const auto it = ix.first.find(code);
  if (it == ix.first.end()) return zi_status::char_not_found;
  if (it->second < n && entry_code(f, it->second) == code) {
    e = entry_at(f, it->second);
    return 0;
  }
  // An entry changed in place: search the directory itself and index anew
  // on the next look-up.
  ix.drop();
  for (uint32_t i = 0; i < n; ++i)
    if (entry_code(f, i) == code) { e = entry_at(f, i); return 0; }
  return zi_status::char_not_found;
}

int zi_next_char(const ZiFile& f, uint32_t& code, ZiCharEntry& e) {
  if (code >= 0xFFFFFFFEu) return zi_status::char_not_found;
  const uint32_t given = masked(f, code);
  bool found = false;
  uint32_t best = 0;
  for (uint32_t i = 0, n = entries(f); i < n; ++i) {
    const uint32_t c = entry_code(f, i);
    if (c <= given || (found && c >= entry_code(f, best))) continue;
    best = i;
    found = true;
    if (c == given + 1) break;
  }
  if (!found) return zi_status::char_not_found;
  e = entry_at(f, best);
  code = entry_code(f, best);
  return 0;
}

int zi_prev_char(const ZiFile& f, uint32_t& code, ZiCharEntry& e) {
  if (code <= 1) return zi_status::char_not_found;
  const uint32_t given = masked(f, code);
  bool found = false;
  uint32_t best = 0;
  for (uint32_t i = 0, n = entries(f); i < n; ++i) {
    const uint32_t c = entry_code(f, i);
    if (c >= given || (found && c <= entry_code(f, best))) continue;
    best = i;
    found = true;
    if (c + 1 == given) break;
  }
  if (!found) return zi_status::char_not_found;
  e = entry_at(f, best);
  code = entry_code(f, best);
  return 0;
}

int zi_read_char_data(ZiFile& f, const ZiCharEntry& e) {
  const ZiRecord& zkdt = f.rec[ZI_ZKDT];
  if (zkdt.length == 0) return zi_status::no_characters;
  if (uint64_t(e.offset) + e.length > zkdt.length) return zi_status::char_not_found;
  const uint32_t hl = f.header_length();
  const uint32_t w = f.code_width();
  if (e.length < hl) return zi_status::bad_lengths;
  const uint64_t base = uint64_t(zkdt.offset) + e.offset;
  const bool mem = f.whole != 0;
  // In memory mode the parts are read in place; in file mode each part is
  // read into its slot buffer.
  auto fetch = [&](int k, uint64_t at, uint32_t n) -> int {
    if (mem) {
      f.rd_part[k] = zkdt.data.data() + e.offset + at;
    } else {
      if (f.rd_buf[k].size() < n && !alloc(f.rd_buf[k], n)) return zi_status::alloc_failure;
      if (int s = read_at(f.fp, base + at, f.rd_buf[k].data(), n)) return s;
      f.rd_part[k] = f.rd_buf[k].data();
    }
    f.rd_size[k] = n;
    return 0;
  };
  if (int s = fetch(0, 0, hl)) return s;
  if (f.ld32(f.rd_part[0] + w) != e.length) return zi_status::bad_lengths;
  uint64_t at = hl;
  for (int k = 1; k < 4; ++k) {
    if (at + 4 > e.length) return zi_status::bad_lengths;
    uint32_t n;
    if (mem) {
      n = f.ld32(zkdt.data.data() + e.offset + at);
    } else {
      uint8_t b[4];
      if (int s = read_at(f.fp, base + at, b, 4)) return s;
      n = f.ld32(b);
    }
    if (n < 4 || at + n > e.length) return zi_status::bad_lengths;
    if (int s = fetch(k, at, n)) return s;
    at += n;
  }
  if (at != e.length) return zi_status::bad_lengths;
  return 0;
}

int zi_write_char(ZiFile& f, int function, uint32_t& code) try {
  if (f.mode == 4) return zi_status::read_only;
  if (function < 3 || function > 5) return 0;
  Placement pl;
  if (int s = place(f, function, code, pl)) return s;
  const uint32_t len = pl.e.length;
  if (uint64_t(f.wr_len[0]) + f.wr_len[1] + f.wr_len[2] + f.wr_len[3] != len || f.wr_len[0] != f.header_length())
    return zi_status::bad_lengths;
  // After appending, the function is "write" under the code now chosen.
  const int again = pl.is_new ? 4 : 3;
  if (pl.is_new) {
    const bool was_whole = f.whole != 0;
    if (int s = grow_directory(f, pl.e.index)) return s;
    if (was_whole && !f.whole)
      if (int s = place(f, again, code, pl)) return s;
  }
  ZiRecord& zkdt = f.rec[ZI_ZKDT];
  if (f.whole) {
    if (f.grow_in_memory) grow_zkdt_buffer(f, std::max(uint64_t(zkdt.length), uint64_t(pl.e.offset)) + len);
    if (uint64_t(zkdt.length) + len <= zkdt.data.size() && uint64_t(pl.e.offset) + len <= zkdt.data.size()) {
      uint8_t* p = zkdt.data.data() + pl.e.offset;
      for (int k = 0; k < 4; ++k) {
        std::memcpy(p, f.wr_buf[k].data(), f.wr_len[k]);
        p += f.wr_len[k];
      }
      store_entry(f, pl);
      finish_entry(f, pl);
      f.got_characters = true;
      return 0;
    }
    if (int s = leave_memory_mode(f)) return s;
    if (int s = place(f, again, code, pl)) return s;
  }
  // File mode: room for the entry in ZKDR is made by moving the front
  // record of ZKDT to its end.
  ZiRecord& zkdr = f.rec[ZI_ZKDR];
  for (uint32_t guard = 0; pl.is_new; ++guard) {
    const uint64_t dir_end = uint64_t(zkdr.offset) + uint64_t(pl.e.index + 1) * f.entry_size();
    if (dir_end <= zkdt.offset) break;
    if (guard > entries(f)) return zi_status::bad_lengths;
    uint32_t moved, low;
    if (!lowest_entry(f, low)) {
      // No character record in the way: ZKDT holds only dead space.
      zkdt.offset = uint32_t(dir_end);
      zkdt.length = 0;
      f.st32(f.rec[ZI_HEAD].data.data() + zkdt.head_pos, zkdt.offset);
      f.st32(f.rec[ZI_HEAD].data.data() + zkdt.head_pos + 4, 0);
      if (int s = place(f, again, code, pl)) return s;
      continue;
    }
    if (int s = move_lowest_to_end(f, moved)) return s;
    zkdt.offset += moved;
    zkdt.length -= moved;
    for (uint32_t i = 0, n = entries(f); i < n; ++i) set_entry_offset(f, i, entry_offset(f, i) - moved);
    if (int s = write_at(f.fp, zkdr.offset, zkdr.data.data(), zkdr.length)) return s;
    f.st32(f.rec[ZI_HEAD].data.data() + zkdt.head_pos, zkdt.offset);
    if (int s = write_head_as_is(f)) return s;
    if (int s = place(f, again, code, pl)) return s;
  }
  store_entry(f, pl);
  f.got_characters = true;  // from here on the file holds data of a character
  uint64_t at = uint64_t(zkdt.offset) + pl.e.offset;
  for (int k = 0; k < 4; ++k) {
    if (int s = write_at(f.fp, at, f.wr_buf[k].data(), f.wr_len[k])) return s;
    at += f.wr_len[k];
  }
  const uint64_t ep = uint64_t(pl.e.index) * f.entry_size();
  if (int s = write_at(f.fp, zkdr.offset + ep, zkdr.data.data() + ep, f.entry_size())) return s;
  finish_entry(f, pl);
  store_fohd(f);
  ZiRecord& fohd = f.rec[ZI_FOHD];
  if (int s = write_at(f.fp, fohd.offset, fohd.data.data(), fohd.length)) return s;
  uint8_t* h = f.rec[ZI_HEAD].data.data();
  f.st32(h + zkdr.head_pos + 4, zkdr.length);
  f.st32(h + zkdt.head_pos + 4, zkdt.length);
  f.st32(h + kHeadFileLength, f.file_length);
  if (int s = write_head_as_is(f)) return s;
  if (std::fflush(f.fp) != 0) return zi_status::write_error;
  return 0;
} catch (const std::bad_alloc&) {
  return zi_status::alloc_failure;
}

int zi_delete_char(ZiFile& f, uint32_t code) {
  if (f.mode == 4) return zi_status::read_only;
  ZiCharEntry e;
  if (int s = zi_find_char(f, code, e)) return s;
  ZiRecord& zkdr = f.rec[ZI_ZKDR];
  const uint32_t es = f.entry_size();
  const uint32_t last = entries(f) - 1;
  f.code_index.drop();  // the last entry moves into the deleted one's place
  if (e.index != last) {
    std::memcpy(zkdr.data.data() + uint64_t(e.index) * es, zkdr.data.data() + uint64_t(last) * es, es);
    if (!f.whole)
      if (int s = write_at(f.fp, uint64_t(zkdr.offset) + uint64_t(e.index) * es, zkdr.data.data() + uint64_t(e.index) * es, es))
        return s;
  }
  --f.char_count;
  ZiRecord& fohd = f.rec[ZI_FOHD];
  f.st32(fohd.data.data() + kFohdCount, f.char_count);
  zkdr.length = f.char_count * es;
  if (!f.whole) {
    f.st32(f.rec[ZI_HEAD].data.data() + zkdr.head_pos + 4, zkdr.length);
    if (int s = write_head_as_is(f)) return s;
    if (int s = write_at(f.fp, uint64_t(fohd.offset) + kFohdCount, fohd.data.data() + kFohdCount, 4)) return s;
    if (std::fflush(f.fp) != 0) return zi_status::write_error;
  }
  return 0;
}
