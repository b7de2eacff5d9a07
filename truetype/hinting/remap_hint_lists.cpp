/*
 * Carries a character's hint lists over to a renumbered outline. remap_hint_lists walks the source
 * kind by kind, copies each entry into a fresh block and looks up its leading point values with
 * new_point, renumbered_values telling how many there are. An entry whose lookup fails gives its
 * slot to the next one. A static countdown, set through remap_fail_allocation_after, makes a
 * chosen allocation report failure.
 */
#include "truetype/hinting/remap_hint_lists.h"

#include <algorithm>
#include <new>
#include <vector>

namespace orl::truetype {

namespace {

// Allocations that may still succeed; 0 keeps failing until the count is set again, and a negative
// value sets no limit.
int allocations_left = -1;

bool allocation_allowed() {
  if (allocations_left < 0) return true;
  if (allocations_left == 0) return false;
  --allocations_left;
  return true;
}

// How many leading values of an entry of the kind are point numbers.
int renumbered_values(int kind) {
  switch (kind) {
    case ABSHORIZLINE: case ABSVERTLINE: case HORCURVEXTR: case VERTCURVEXTR: case HORPEAK: case LEFTSPOT:
    case RIGHTSPOT: case RELLINEFOGL: case RELCURVFOGL: case VERTPEAK:
      return 1;
    case DIAGONAL: case GENCUR: case HORLGENCUR: case VERTLGENCUR: case DIAGLGENCUR:
      return 4;
    default:  // the relative kinds, points, spur, flex, counters, serif
      return 2;
  }
}

// The lowest new point that continues source point p, or -1.
int new_point(std::int16_t p, int n, const std::uint32_t* table) {
  // Compared as 16 unsigned bits, so point 40000, held as -25536, still matches a table value
  // whose low half is 40000.
  const auto want = static_cast<std::uint16_t>(p);
  for (int d = 0; d < n; ++d)
    if (static_cast<std::uint16_t>(table[d] & 0xFFFFu) == want) return d;
  return -1;
}

}  // namespace

void remap_fail_allocation_after(int count) { allocations_left = count; }

int remap_hint_lists(const ZiHintBlock& source, std::unique_ptr<ZiHintBlock>& lists, int n,
                     const std::uint32_t* table) {
  lists = allocation_allowed() ? zi_hints_new() : nullptr;
  if (!lists) return 17;
  if (table == nullptr) n = 0;
  int result = 0;
  for (int k = 0; k < kZiHintKinds; ++k) {
    const ZiHintList& from = source[k];
    ZiHintList& to = (*lists)[k];
    const int kind = k + 1;
    const std::size_t words = to.entry_size / 2u;
    // A damaged count never reads past the source's entries.
    const int count = std::clamp<int>(from.count, 0, static_cast<int>(from.entries.size() / words));
    if (count != from.count) result = -1;
    if (count == 0) continue;
    if (!allocation_allowed()) return 17;
    try {
      to.entries.assign(static_cast<std::size_t>(count) * words, 0);
    } catch (const std::bad_alloc&) {
      return 17;
    }
    to.capacity = static_cast<std::uint16_t>(count);
    const int points = renumbered_values(kind);
    for (int e = 0; e < count; ++e) {
      const std::int16_t* entry = &from.entries[static_cast<std::size_t>(e) * words];
      // Writes at to.count, not at e, so kept entries stay packed: with the second of three
      // dropped, the third lands in slot 1.
      std::int16_t* out = &to.entries[static_cast<std::size_t>(to.count) * words];
      bool kept = true;
      for (std::size_t w = 0; w < words; ++w) {
        if (static_cast<int>(w) < points) {
          const int d = new_point(entry[w], n, table);
          if (d < 0) {
            kept = false;
            break;
          }
          out[w] = static_cast<std::int16_t>(d);
        } else {
          out[w] = entry[w];
        }
      }
      if (kept) {
        ++to.count;
      } else {
        // Clears values written before the failed lookup; if no later entry reuses the slot, it
        // stays zero past to.count.
        std::fill(out, out + words, std::int16_t{0});
      }
    }
    if (to.count != from.count) result = -1;
  }
  return result;
}

}  // namespace orl::truetype
