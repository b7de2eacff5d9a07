// Test support: charstrings of the generator's texts decrypted (key 4330,
// 4 leading bytes) and decoded into "number ... operator" tokens, one
// string a charstring, as t1disasm prints them.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace t1gentest {

// Turns an encrypted charstring into readable tokens, and a whole Subrs or CharStrings text into a
// map of them. decode_entries cuts the text into entries and hands the cipher bytes of each to
// decode_charstring, which decrypts the full string first and then reads numbers and operators in
// one pass. Nothing is executed: the operands of div or callsubr stay as separate tokens. Neither
// function keeps state that changes between calls.
inline std::string decode_charstring(const std::string& cipher, int len_iv = 4) {
  std::vector<std::uint8_t> plain;
  std::uint16_t r = 4330;
  for (unsigned char c : cipher) {
    plain.push_back(static_cast<std::uint8_t>(c ^ (r >> 8)));
    // The key advances on the cipher byte, not the decrypted one. The product can pass the signed
    // int range, hence the unsigned 32-bit step before the cut to 16 bits.
    r = static_cast<std::uint16_t>((static_cast<std::uint32_t>(c) + r) * 52845u + 22719u);
  }
  static const std::map<int, const char*> ops = {
      {1, "hstem"},     {3, "vstem"},    {4, "vmoveto"},  {5, "rlineto"},    {6, "hlineto"},   {7, "vlineto"},
      {8, "rrcurveto"}, {9, "closepath"}, {10, "callsubr"}, {11, "return"},   {13, "hsbw"},     {14, "endchar"},
      {21, "rmoveto"},  {22, "hmoveto"}, {30, "vhcurveto"}, {31, "hvcurveto"}};
  static const std::map<int, const char*> esc = {{0, "dotsection"}, {1, "vstem3"}, {2, "hstem3"},  {6, "seac"},
                                                 {7, "sbw"},        {12, "div"},   {16, "callothersubr"},
                                                 {17, "pop"},       {33, "setcurrentpoint"}};
  std::string out;
  auto token = [&](const std::string& t) { out += (out.empty() ? "" : " ") + t; };
  // The leading bytes are decrypted above because they move the key; only their output is skipped
  // here.
  for (std::size_t i = static_cast<std::size_t>(len_iv); i < plain.size(); ++i) {
    const int v = plain[i];
    if (v >= 32 && v <= 246) {
      token(std::to_string(v - 139));
    } else if (v >= 247 && v <= 250 && i + 1 < plain.size()) {
      // Bytes 250, 255 give 3 * 256 + 255 + 108 = 1131; the negative branch mirrors this down to
      // -1131.
      token(std::to_string((v - 247) * 256 + plain[++i] + 108));
    } else if (v >= 251 && v <= 254 && i + 1 < plain.size()) {
      token(std::to_string(-(v - 251) * 256 - plain[++i] - 108));
    } else if (v == 255 && i + 4 < plain.size()) {
      const std::int32_t n = static_cast<std::int32_t>(static_cast<std::uint32_t>(plain[i + 1]) << 24 |
                                                       static_cast<std::uint32_t>(plain[i + 2]) << 16 |
                                                       static_cast<std::uint32_t>(plain[i + 3]) << 8 | plain[i + 4]);
      token(std::to_string(n));
      i += 4;
    } else if (v == 12 && i + 1 < plain.size()) {
      const int e = plain[++i];
      token(esc.count(e) ? esc.at(e) : "esc" + std::to_string(e));
    } else {
      // A number or escape prefix cut off by the end of the string also lands here, so a lone
      // final 255 shows as op255.
      token(ops.count(v) ? ops.at(v) : "op" + std::to_string(v));
    }
  }
  return out;
}

// The entries of a Subrs or CharStrings text: "dup N len RD <bytes>NP\n" or
// "/name len RD <bytes>ND\n", decoded, by key ("5" or "name").
inline std::map<std::string, std::string> decode_entries(const std::string& text) {
  std::map<std::string, std::string> out;
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::string key;
    std::size_t at = pos;
    if (text.compare(pos, 4, "dup ") == 0) {
      at = pos + 4;
      const std::size_t sp = text.find(' ', at);
      key = text.substr(at, sp - at);
      at = sp + 1;
    } else if (text[pos] == '/') {
      const std::size_t sp = text.find(' ', pos);
      key = text.substr(pos + 1, sp - pos - 1);
      at = sp + 1;
    } else {
      // Anything that starts no entry ends the scan; the entries read so far are returned.
      break;
    }
    const std::size_t sp = text.find(' ', at);
    const std::size_t len = std::stoul(text.substr(at, sp - at));
    const std::size_t bytes = sp + 4;  // " RD "
    // The length decides where the bytes end, since cipher bytes may themselves be spaces, slashes
    // or newlines. A repeated key keeps its last entry.
    out[key] = decode_charstring(text.substr(bytes, len));
    pos = bytes + len + 3;  // "NP\n" or "ND\n"
  }
  return out;
}

}  // namespace t1gentest
