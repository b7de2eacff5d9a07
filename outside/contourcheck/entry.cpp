#include "outside/contourcheck/entry.h"

#include "outside/contourcheck/chardata.h"

#include <cmath>
#include <string>

namespace contourcheck {

int run_checks(ZKCharData* ch, Format f, float* mark_x, float* mark_y, std::int32_t* mark_code, std::int32_t* count,
               bool correct, MsgProcedure cb, const std::function<void(Outline&, Reporter&)>& body) {
  if (!ch) return kCheckNoCharacter;
  try {
    PointArrays before;
    if (!load_points(*ch, before)) return kCheckNoCharacter;
    // A point without finite coordinates (a damaged record) makes every
    // measure meaningless: the character is reported and left alone.
    for (size_t i = 0; i < before.x.size(); ++i) {
      if (std::isfinite(before.x[i]) && std::isfinite(before.y[i])) continue;
      if (cb) {
        std::string text = "Character " + std::to_string(char_number(*ch)) + ", point " + std::to_string(i + 1) +
                           ": coordinates are not numbers; character not checked";
        cb(0, text.c_str());
      }
      return kCheckBadPoints;
    }
    Outline o = read_outline(f, before);
    Reporter r(cb, char_number(*ch), MarkSink{mark_x, mark_y, mark_code, count});
    body(o, r);
    if (!correct) return kCheckOk;
    PointArrays after = write_outline(o);
    // Only a changed outline gets new blocks: an unchanged character keeps
    // its header and contour table exactly as read.
    bool same = after.kinds == before.kinds && after.x == before.x && after.y == before.y;
    if (same) return kCheckOk;
    return store_points(*ch, f, after) ? kCheckOk : kCheckNoMemory;
  } catch (...) {
    return kCheckFailed;
  }
}

}  // namespace contourcheck
