// TrueType bytecode: named opcodes, the two emitters every instruction
// builder appends with, and a small assembler for whole font programs.
//
//   TtAsm a;
//   a.push({0, 1, 2});                 // emit_push: 0 ends on top
//   a.op(Op::FDEF).op(Op::MDAP_rnd).op(Op::ENDF);
//   assert(a.size() == 8);             // byte counts are checked by the caller
//
// The emitters write into a caller's buffer with a fill level and a limit
// and never write past the limit: emit_push gives 3000 when the next run's
// values would reach the limit and 3010 when a run's bytes do not fit;
// emit_bytes gives 3010 when the bytes would pass the limit. Values are
// pushed last first, so the first value of a list ends on top of the stack
// (the order in which the instructions consume them). A value is pushed as
// a word when it is negative or above 255, else as a byte; runs of one kind
// hold at most 255 values (PUSHB/PUSHW up to 8, NPUSHB/NPUSHW beyond).
#pragma once

#include <cstdint>
#include <initializer_list>
#include <span>
#include <vector>

namespace orl::truetype {

constexpr int kValueStoreFull = 3000;   // values do not fit
constexpr int kOpcodeBufferFull = 3010; // bytes do not fit

// Opcodes by their published mnemonics; the bracketed flags are spelled
// after an underscore (rp0, min, rnd, and the distance types grey, black,
// white).
enum class Op : std::uint8_t {
  SVTCA_y = 0x00, SVTCA_x = 0x01,
  SRP0 = 0x10, SRP1 = 0x11, SRP2 = 0x12, SZP0 = 0x13, SZP1 = 0x14, SZP2 = 0x15, SZPS = 0x16,
  SLOOP = 0x17, RTG = 0x18, SMD = 0x1A, SCVTCI = 0x1D, SSWCI = 0x1E, SSW = 0x1F,
  DUP = 0x20, POP = 0x21, LOOPCALL = 0x2A, CALL = 0x2B, FDEF = 0x2C, ENDF = 0x2D,
  MDAP = 0x2E, MDAP_rnd = 0x2F, IUP_y = 0x30, IUP_x = 0x31, IP = 0x39, ALIGNRP = 0x3C,
  MIAP = 0x3E, MIAP_rnd = 0x3F, NPUSHB = 0x40, NPUSHW = 0x41,
  SCANCTRL = 0x85, SCANTYPE = 0x8D, PUSHB = 0xB0, PUSHW = 0xB8,
  MDRP = 0xC0, MDRP_rnd_grey = 0xC4, MDRP_rnd_white = 0xC6, MDRP_min_rnd_black = 0xCD,
  MDRP_rp0_rnd_grey = 0xD4, MDRP_rp0_min_rnd_black = 0xDD,
  MIRP_rnd_grey = 0xE4, MIRP_rnd_white = 0xE6, MIRP_min_rnd_black = 0xED,
  MIRP_rp0_rnd_grey = 0xF4, MIRP_rp0_min_rnd_black = 0xFD,
};

constexpr std::uint8_t byte(Op o) { return static_cast<std::uint8_t>(o); }

// Appends push instructions for values[0..count) to buffer[length..limit).
// 0, 3000 or 3010; on failure `length` stays where the last whole run
// ended. A count of 0 or less appends nothing.
int emit_push(const std::int32_t* values, int count, std::uint8_t* buffer, int limit, int& length);
// Appends bytes unchanged; 3010 when length + count would pass the limit.
int emit_bytes(const std::uint8_t* bytes, int count, std::uint8_t* buffer, int limit, int& length);

// A growing program: pushes and opcodes appended in order.
class TtAsm {
 public:
  TtAsm& push(std::initializer_list<std::int32_t> values) { return push(std::span(values.begin(), values.size())); }
  TtAsm& push(std::span<const std::int32_t> values);
  TtAsm& op(Op o) { code_.push_back(byte(o)); return *this; }
  TtAsm& raw(std::uint8_t b) { code_.push_back(b); return *this; }
  // FDEF for function number `n` is pushed separately; these bracket a body.
  TtAsm& fdef() { return op(Op::FDEF); }
  TtAsm& endf() { return op(Op::ENDF); }
  int size() const { return static_cast<int>(code_.size()); }
  const std::vector<std::uint8_t>& bytes() const { return code_; }

 private:
  std::vector<std::uint8_t> code_;
};

}  // namespace orl::truetype
