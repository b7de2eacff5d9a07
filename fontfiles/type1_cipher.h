// The encryption of Type 1 font programs: the eexec layer over the private
// part and the charstring layer over each Subrs and CharStrings entry. One
// step turns a byte with the running key r: cipher = plain ^ (r >> 8),
// r = (cipher + r) * 52845 + 22719. Both layers start their entries with
// lenIV (normally 4) bytes the reader throws away.
//
// Header only; used by the Type 1 writers, the reader and the stand-in fonts
// of the layout-table compiler run.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace orl::type1cipher {

constexpr std::uint16_t kEexecKey = 55665;
constexpr std::uint16_t kCharstringKey = 4330;
constexpr std::uint16_t kC1 = 52845;
constexpr std::uint16_t kC2 = 22719;

inline std::uint8_t encrypt_byte(std::uint8_t plain, std::uint16_t& r) {
  const auto cipher = static_cast<std::uint8_t>(plain ^ (r >> 8));
  r = static_cast<std::uint16_t>((static_cast<std::uint32_t>(cipher) + r) * kC1 + kC2);
  return cipher;
}

inline std::uint8_t decrypt_byte(std::uint8_t cipher, std::uint16_t& r) {
  const auto plain = static_cast<std::uint8_t>(cipher ^ (r >> 8));
  r = static_cast<std::uint16_t>((static_cast<std::uint32_t>(cipher) + r) * kC1 + kC2);
  return plain;
}

// Encrypts `plain` onto the end of `out`, going on from key r.
inline void encrypt_append(std::string_view plain, std::uint16_t& r, std::string& out) {
  for (char c : plain) out.push_back(static_cast<char>(encrypt_byte(static_cast<std::uint8_t>(c), r)));
}

}  // namespace orl::type1cipher
