// A 1-based view of a caller's array.
//
// The engine routines number points, spans and contours from 1, as the
// stored character records and every caller do. `OneBased<T>` lets their
// bodies keep that numbering without pointer tricks: element 1 is the first
// element of the caller's array.
#pragma once

#include <cstddef>

namespace orl {

template <class T>
class OneBased {
 public:
  OneBased() = default;
  explicit OneBased(T* first) : p_(first) {}
  T& operator[](std::ptrdiff_t i) const { return p_[i - 1]; }
  T* data() const { return p_; }
  explicit operator bool() const { return p_ != nullptr; }

 private:
  T* p_ = nullptr;
};

}  // namespace orl
