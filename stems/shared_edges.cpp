/*
 * Adjusts the fitted positions of stems whose edges share a position, in place in the stem list.
 * Depending on mode, masters are first centred among their partners; then stems whose partner lies
 * at another master's position are turned round or moved onto it; for mode -10, overlapping stems
 * are recentred last. Each stage works on the fitted values the previous one left.
 */
#include "stems/shared_edges.h"

#include <cmath>

#include "stems/list_ops.h"
#include "stems/stem_utils.h"

namespace orl::stems {

namespace {
bool has(const StemEntry& e, int16_t f) { return (e.flags & f) != 0; }
}  // namespace

int16_t stem_resolve_shared_edges(int32_t keep_extremes, int16_t mode, StemPointSet& points, StemList& l, double g,
                                  double lowest, double highest) {
  if (l.count == 0 || mode == 0 || mode < -30) return kStemOk;
  StemEntry* E = l.entries;
  auto grid = [&](double v) { return round_half_away(v / g) * g; };
  auto steps = [&](double v) { return round_to_long(v / g); };
  const int16_t not_head = ef::kLinked | ef::kSerifEdge | ef::kMatched;
  auto head = [&](int32_t k) { return has(E[k], ef::kMaster) && !has(E[k], not_head); };

  // Masters centred between their partners' offsets.
  if (mode >= -30 && mode <= -20 && g == 1.0) {
    for (int32_t i = 0; i < l.count; ++i) {
      StemEntry& m = E[i];
      if (!has(m, ef::kMaster) || has(m, ef::kLinked | ef::kMatched) || m.partner_count == 0) continue;
      const double F = m.fitted, P = m.position;
      double lo = 1e300, hi = -1e300;
      for (int16_t q = 0; q < m.partner_count; ++q) {
        const StemEntry& k = E[m.partners[q]];
        // Half the width gained by fitting is the shift that keeps a stem centred. A master at
        // 100.4 fitted to 100, with a partner at 60 fitted to 58, has widths 40.4 and 42, so off
        // is 0.8; the master goes to 101 and the partner to 59.
        const double off = ((F - k.fitted) - (P - k.position)) / 2;
        lo = std::fmin(lo, off);
        hi = std::fmax(hi, off);
      }
      m.fitted = grid(P + (lo + hi) / 2);
      if (!keep_extremes && (P == lowest || P == highest)) m.fitted = grid(P);
      // With keep_extremes zero, a partner at lowest or highest goes to its own rounded position
      // and the master is placed one fitted width away; the last such partner decides.
      for (int16_t q = 0; q < m.partner_count && !keep_extremes; ++q) {
        const StemEntry& k = E[m.partners[q]];
        if (k.position != lowest && k.position != highest) continue;
        m.fitted = grid(k.position) + steps(F - k.fitted) * g;
      }
      for (int16_t q = 0; q < m.partner_count; ++q) {
        StemEntry& k = E[m.partners[q]];
        // Widths come from F because m.fitted has already moved.
        k.fitted = m.fitted - steps(F - k.fitted) * g;
      }
    }
  }

  // Re-rooting onto masters at the same position, then (pass 2) partners
  // taking the fitted position of the master they lie on.
  for (int pass = 0; pass < (mode == -1 ? 2 : 3); ++pass) {
    bool done = false;
    for (int32_t i = 0; i < l.count && !done; ++i) {
      if (!head(i) || (pass == 1 && E[i].partner_count <= 1)) continue;
      if (pass < 2) {
        for (int32_t j = 0; j < l.count; ++j) {
          if (j == i || !head(j) || E[j].partner_count != 1) continue;
          const int32_t k = E[j].partners[0];
          if (E[k].position != E[i].position) continue;
          // Stem j is turned round so that its partner k, lying at the position of i, becomes the
          // master. The signed width is taken first, since E[k].fitted may be overwritten below.
          const int32_t s = (mode == -1 && g != 1.0) ? steps(E[j].position - E[k].position)
                                                     : steps(E[j].fitted - E[k].fitted);
          E[j].flags &= ~(ef::kMaster | ef::kHasPartners);
          E[j].partner_count = 0;
          E[k].flags &= ~ef::kLinked;
          if (mode > -20) E[k].fitted = grid(E[k].position);
          if (int16_t st = stem_link_partner(points, l, k, j, s, g, 0); st != kStemOk) return st;
        }
      } else {
        for (int32_t j = i + 1; j < l.count; ++j) {
          if (!head(j) || E[j].partner_count == 0) continue;
          bool all = true;
          for (int16_t q = 0; q < E[j].partner_count; ++q) all &= E[E[j].partners[q]].position == E[i].position;
          if (!all) continue;
          // The shift must be read before the partners are overwritten; adding it to the master
          // keeps the width to its first partner.
          const double moved = E[i].fitted - E[E[j].partners[0]].fitted;
          for (int16_t q = 0; q < E[j].partner_count; ++q) E[E[j].partners[q]].fitted = E[i].fitted;
          E[j].fitted += moved;
        }
        done = true;
      }
    }
  }

  // Mode -10: overlapping stems of opposite orientation keep their centres.
  if (mode == -10) {
    auto single = [&](int32_t k) { return E[k].partner_count == 1 && !has(E[k], not_head); };
    auto recentre = [&](int32_t a, int32_t b) {
      const int32_t lo = E[a].position <= E[b].position ? a : b, hi = lo == a ? b : a;
      // Each side takes half the width gain: edges at 10 and 50 fitted 44 apart give grow 2 and,
      // with g = 1, land on 8 and 52.
      const double grow = (std::fabs(E[a].fitted - E[b].fitted) - std::fabs(E[a].position - E[b].position)) / 2;
      E[lo].fitted = grid(E[lo].position - grow);
      E[hi].fitted = grid(E[hi].position + grow);
    };
    for (int32_t i = 0; i < l.count; ++i) {
      if (!single(i)) continue;
      const int32_t k = E[i].partners[0];
      bool i_done = false;
      for (int32_t j = i + 1; j < l.count; ++j) {
        if (!single(j)) continue;
        const int32_t k2 = E[j].partners[0];
        // Opposite signs of master minus partner mean opposite orientation; a stem of zero width
        // is skipped here too.
        if ((E[j].position - E[k2].position) * (E[i].position - E[k].position) >= 0) continue;
        const double ilo = std::fmin(E[i].position, E[k].position), ihi = std::fmax(E[i].position, E[k].position);
        const double jlo = std::fmin(E[j].position, E[k2].position), jhi = std::fmax(E[j].position, E[k2].position);
        if (jlo >= ihi || jhi <= ilo) continue;
        recentre(j, k2);
        // Stem i is recentred once, however many later stems overlap it.
        if (!i_done) {
          recentre(i, k);
          i_done = true;
        }
      }
    }
  }
  return kStemOk;
}

}  // namespace orl::stems
