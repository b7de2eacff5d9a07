// Allocation of many arrays of one length in a fixed order, stopping at the
// first failure (the arrays obtained before it stay with their record).
#pragma once

#include <cstddef>

#include "stems/stem_memory.h"

namespace orl::stems {

class ArrayBatch {
 public:
  explicit ArrayBatch(std::size_t n) : n_(n) {}
  template <class... T>
  ArrayBatch& operator()(T*&... p) {
    ((ok_ = ok_ && alloc_array(p, n_)), ...);
    return *this;
  }
  bool ok() const { return ok_; }

 private:
  std::size_t n_;
  bool ok_ = true;
};

template <class... T>
void release_arrays(T*&... p) {
  (release_array(p), ...);
}

}  // namespace orl::stems
