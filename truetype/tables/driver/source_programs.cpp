/*
 * Turns instruction text into TrueType bytecode and builds the cvt, prep and fpgm tables of a font
 * from it. assemble_tt is the shared step: the font program wraps each body of kFunctions in FDEF
 * and ENDF, and the pre-program joins one long push, a fixed body and a run of CALLs that use up
 * the pushed values. The three tables depend on each other, since the pre-program calls functions
 * by number and addresses control values by index. The builders signal a failed assembly or an
 * unexpected length with an empty vector, which add_program turns into an error status.
 */
#include "truetype/tables/driver/source_programs.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <map>
#include <new>
#include <string>

#include "truetype/tables/table_common.h"

namespace orl::truetype {

namespace {

// Keys are whole words with their bracketed flags, so the spelling must match exactly: MDAP[rnd]
// is found, MDAP alone is not. MDRP and MIRP are left to link_opcode because their flags combine
// freely.
const std::map<std::string, std::uint8_t>& opcodes() {
  static const std::map<std::string, std::uint8_t> m = {
      {"SVTCA[y]", 0x00}, {"SVTCA[x]", 0x01}, {"SPVTCA[y]", 0x02}, {"SPVTCA[x]", 0x03}, {"SPVTL[par]", 0x06},
      {"SFVTL[par]", 0x08}, {"SPVFS", 0x0A}, {"SFVFS", 0x0B}, {"GPV", 0x0C}, {"GFV", 0x0D}, {"SRP0", 0x10},
      {"SRP1", 0x11}, {"SRP2", 0x12}, {"SZPS", 0x16}, {"SLOOP", 0x17}, {"RTG", 0x18}, {"ELSE", 0x1B},
      {"JMPR", 0x1C}, {"SCVTCI", 0x1D}, {"DUP", 0x20}, {"POP", 0x21}, {"SWAP", 0x23}, {"CINDEX", 0x25},
      {"MINDEX", 0x26}, {"CALL", 0x2B}, {"FDEF", 0x2C}, {"ENDF", 0x2D}, {"MDAP[rnd]", 0x2F}, {"SHC[rp2]", 0x34},
      {"SHPIX", 0x38}, {"IP", 0x39}, {"MSIRP[]", 0x3A}, {"ALIGNRP", 0x3C}, {"MIAP[]", 0x3E}, {"MIAP[rnd]", 0x3F},
      {"WS", 0x42}, {"RS", 0x43}, {"WCVTP", 0x44}, {"RCVT", 0x45}, {"GC[cur]", 0x46}, {"SCFS", 0x48},
      {"MD[cur]", 0x49}, {"MPPEM", 0x4B}, {"LT", 0x50}, {"LTEQ", 0x51}, {"GT", 0x52}, {"GTEQ", 0x53},
      {"EQ", 0x54}, {"NEQ", 0x55}, {"IF", 0x58}, {"EIF", 0x59}, {"AND", 0x5A}, {"OR", 0x5B}, {"NOT", 0x5C},
      {"ADD", 0x60}, {"SUB", 0x61}, {"DIV", 0x62}, {"MUL", 0x63}, {"ABS", 0x64}, {"NEG", 0x65}, {"FLOOR", 0x66},
      {"ROUND[gr]", 0x68}, {"ROUND[bl]", 0x69}, {"WCVTF", 0x70}, {"SROUND", 0x76}, {"JROT", 0x78},
      {"ROFF", 0x7A}, {"RDTG", 0x7D}, {"SCANCTRL", 0x85}, {"SDPVTL[perp]", 0x87}, {"GETINFO", 0x88},
      {"ROLL", 0x8A}, {"MAX", 0x8B}, {"MIN", 0x8C}, {"SCANTYPE", 0x8D}, {"INSTCTRL", 0x8E},
  };
  return m;
}

// MDRP/MIRP with their flags: rp0 0x10, min 0x08, rnd 0x04, distance type
// gr 0, bl 1, wh 2.
bool link_opcode(const std::string& word, std::uint8_t& code) {
  // The flags are OR-ed into the base, so their order is free. MIRP[rp0, rnd, bl] gives 0xE0 +
  // 0x10 + 0x04 + 0x01 = 0xF5, and MIRP[min, rnd, gr] gives 0xEC.
  std::uint8_t base = 0;
  if (word.rfind("MIRP[", 0) == 0) base = 0xE0;
  else if (word.rfind("MDRP[", 0) == 0) base = 0xC0;
  else return false;
  // Drops the five characters of the prefix and the last character, which is taken to be the
  // closing bracket.
  std::string flags = word.substr(5, word.size() - 6);
  std::uint8_t v = base;
  std::size_t p = 0;
  while (p < flags.size()) {
    std::size_t e = flags.find(',', p);
    if (e == std::string::npos) e = flags.size();
    std::string f = flags.substr(p, e - p);
    while (!f.empty() && f.front() == ' ') f.erase(0, 1);
    while (!f.empty() && f.back() == ' ') f.pop_back();
    if (f == "rp0") v |= 0x10;
    else if (f == "min") v |= 0x08;
    else if (f == "rnd") v |= 0x04;
    else if (f == "bl") v |= 0x01;
    else if (f == "wh") v |= 0x02;
    else if (f != "gr") return false;
    // Steps over the comma; after the last flag e equals the size, so p passes it and the loop
    // ends.
    p = e + 1;
  }
  // Written only once every flag has been accepted, so the caller's value stays as it was on
  // failure.
  code = v;
  return true;
}

}  // namespace

// Appends to out and never clears it, which lets callers join several texts. On false, the bytes
// of the words before the bad one remain in out, so the callers here drop the whole vector. An
// empty text succeeds and adds nothing.
bool assemble_tt(std::string_view text, std::vector<std::uint8_t>& out) {
  std::size_t i = 0;
  const std::size_t n = text.size();
  auto skip = [&] {
    while (i < n && (text[i] == ' ' || text[i] == ',' || text[i] == ';' || text[i] == '\n')) ++i;
  };
  // A minus sign counts only with a digit right behind it; anything else ends the list of push
  // values.
  auto is_number_start = [&](std::size_t k) {
    return k < n && (std::isdigit(static_cast<unsigned char>(text[k])) ||
                     (text[k] == '-' && k + 1 < n && std::isdigit(static_cast<unsigned char>(text[k + 1]))));
  };
  for (skip(); i < n; skip()) {
    std::size_t s = i;
    while (i < n && text[i] != ' ' && text[i] != ',' && text[i] != '[' && text[i] != '\n') ++i;
    // Flags are read through to the closing bracket, since the blanks and commas inside them would
    // otherwise split the word.
    if (i < n && text[i] == '[') {
      while (i < n && text[i] != ']') ++i;
      if (i < n) ++i;
    }
    const std::string word(text.substr(s, i - s));
    if (word == "PUSHB" || word == "PUSHW" || word == "NPUSHB" || word == "NPUSHW") {
      std::vector<long> values;
      for (;;) {
        // Looks ahead with k and moves i only when a number follows, so the word after the values
        // is left for the outer loop. In "PUSHB 11, 10 RS" the values are 11 and 10, and RS is
        // read next.
        std::size_t k = i;
        while (k < n && (text[k] == ' ' || text[k] == ',')) ++k;
        if (!is_number_start(k)) break;
        char* end = nullptr;
        values.push_back(std::strtol(text.data() + k, &end, 10));
        i = static_cast<std::size_t>(end - text.data());
      }
      const bool words = word.back() == 'W';
      const bool counted = word[0] == 'N';
      // The short forms keep the count in the low three bits of the opcode, hence 1 to 8 values;
      // the N forms have a count byte and reach 255. A push without values is an error.
      if (values.empty() || values.size() > (counted ? 255u : 8u)) return false;
      // Bytes are pushed unsigned and words signed, so a negative value needs one of the W forms.
      for (long v : values)
        if (words ? (v < -32768 || v > 32767) : (v < 0 || v > 255)) return false;
      if (counted) {
        out.push_back(words ? 0x41 : 0x40);
        out.push_back(static_cast<std::uint8_t>(values.size()));
      } else {
        // The opcode carries the count less one: "PUSHB 2, 40" becomes B1 02 28, and a PUSHW of
        // two values starts with B9.
        out.push_back(static_cast<std::uint8_t>((words ? 0xB8 : 0xB0) + values.size() - 1));
      }
      for (long v : values) {
        // Words go out high byte first, so -32 becomes FF E0.
        if (words) out.push_back(static_cast<std::uint8_t>((v >> 8) & 0xFF));
        out.push_back(static_cast<std::uint8_t>(v & 0xFF));
      }
      continue;
    }
    std::uint8_t code = 0;
    // Success is judged by the iterator and not by the code, because 0x00 is itself a valid
    // opcode, SVTCA[y].
    auto it = opcodes().find(word);
    if (it != opcodes().end()) code = it->second;
    else if (!link_opcode(word, code)) return false;
    out.push_back(code);
  }
  return true;
}

namespace {

// One function of the font program. The number is what CALL takes from the stack, and gaps between
// numbers are allowed. The byte count is compared with the assembled size, so an edited body needs
// a new count; an empty body counts 2.
struct SourceFunction {
  int number;
  int bytes;  // with FDEF and ENDF
  const char* body;
};

// The functions the glyph texts of the editable-source mode call.
const SourceFunction kFunctions[] = {
    {0, 16, "RCVT SWAP GC[cur] ADD DUP PUSHB 38 ADD PUSHB 4 MINDEX SWAP SCFS SCFS"},
    {1, 17, "RCVT SWAP GC[cur] SWAP SUB DUP PUSHB 38 SUB PUSHB 4 MINDEX SWAP SCFS SCFS"},
    {2, 19, "RCVT SWAP GC[cur] ADD PUSHB 32 SUB DUP PUSHB 70 ADD PUSHB 4 MINDEX SWAP SCFS SCFS"},
    {3, 23, "RCVT SWAP GC[cur] SWAP SUB PUSHB 32 ADD DUP PUSHB 38 SUB PUSHB 32 SUB PUSHB 4 MINDEX SWAP SCFS SCFS"},
    {4, 19, "RCVT SWAP GC[cur] ADD PUSHB 64 SUB DUP PUSHB 102 ADD PUSHB 4 MINDEX SWAP SCFS SCFS"},
    {5, 23, "RCVT SWAP GC[cur] SWAP SUB PUSHB 64 ADD DUP PUSHB 38 SUB PUSHB 64 SUB PUSHB 4 MINDEX SWAP SCFS SCFS"},
    {6, 8, "SVTCA[x] SRP0 DUP ALIGNRP SVTCA[y] ALIGNRP"},
    {7, 50, "DUP RCVT SWAP DUP PUSHB 205 WCVTP SWAP DUP PUSHW 346 LTEQ IF SWAP DUP PUSHB 141 WCVTP SWAP EIF DUP PUSHB 237 LTEQ IF SWAP DUP PUSHB 77 WCVTP SWAP EIF DUP PUSHB 4 MINDEX LTEQ IF SWAP DUP PUSHB 13 WCVTP SWAP EIF POP POP"},
    {8, 22, "DUP DUP RCVT RTG ROUND[gr] WCVTP DUP PUSHB 1 ADD DUP RCVT PUSHB 70 SROUND ROUND[gr] ROLL RCVT ADD WCVTP"},
    {9, 11, "SVTCA[x] PUSHB 11, 10 RS SWAP RS NEG SPVFS"},
    {10, 10, "SVTCA[y] PUSHB 10, 11 RS SWAP RS SFVFS"},
    {11, 26, "SVTCA[y] PUSHB 40 SWAP WCVTF PUSHB 1, 40 MIAP[] SVTCA[x] PUSHB 40 SWAP WCVTF PUSHB 2, 40 RCVT MSIRP[] PUSHB 2, 0 SFVTL[par] GFV"},
    {13, 20, "DUP RCVT PUSHB 3 CINDEX RCVT SUB ABS PUSHB 80 LTEQ IF RCVT WCVTP ELSE POP POP EIF"},
    {15, 9, "DUP RCVT PUSHB 0 RS ADD WCVTP"},
    {16, 11, "SVTCA[x] PUSHB 6 RS PUSHB 7 RS NEG SPVFS"},
    {17, 33, "DUP ROUND[bl] PUSHB 64 SUB PUSHB 0 MAX DUP PUSHB 44, 192 ROLL MIN PUSHW 4096 DIV ADD CALL GPV ABS SWAP ABS SUB NOT IF PUSHB 3 SUB EIF"},
    {20, 20, "ROLL SPVTCA[x] RCVT ROLL ROLL SDPVTL[perp] PUSHB 17 CALL PUSHB 41 SWAP WCVTP PUSHB 41 ROFF MIRP[rnd, gr] RTG"},
    {24, 13, "RCVT NEG PUSHB 44 SWAP WCVTP RCVT PUSHB 43 SWAP WCVTP"},
    {31, 11, "MPPEM GT IF RCVT WCVTP ELSE POP POP EIF"},
    {34, 18, "SVTCA[x] PUSHB 5 CINDEX SRP0 SWAP DUP ROLL MIRP[rp0, rnd, bl] SVTCA[y] PUSHB 1 ADD SWAP MIRP[min, rnd, bl] MIRP[min, rnd, gr]"},
    {35, 18, "SVTCA[x] PUSHB 5 CINDEX SRP0 SWAP DUP ROLL MIRP[rp0, rnd, bl] SVTCA[y] PUSHB 1 SUB SWAP MIRP[min, rnd, bl] MIRP[min, rnd, gr]"},
    {36, 11, "SVTCA[x] PUSHB 6 CINDEX SRP0 MIRP[rp0, rnd, bl] SVTCA[y] MIRP[min, rnd, bl] MIRP[min, rnd, gr]"},
    {37, 12, "DUP PUSHB 1 ADD SVTCA[x] SRP0 DUP ALIGNRP SVTCA[y] ALIGNRP"},
    {38, 12, "DUP PUSHB 1 SUB SVTCA[x] SRP0 DUP ALIGNRP SVTCA[y] ALIGNRP"},
    {40, 10, "SVTCA[y] PUSHB 7 RS PUSHB 6 RS SFVFS"},
    {44, 13, "POP POP GPV ABS SWAP ABS MAX PUSHW 16384 DIV"},
    {45, 26, "POP PUSHB 128 LTEQ IF GPV ABS SWAP ABS MAX PUSHW 8192 DIV ELSE PUSHB 0, 64, 47 CALL EIF PUSHB 2 ADD"},
    {46, 26, "POP PUSHB 192 LTEQ IF GPV ABS SWAP ABS MAX PUSHW 5461 DIV ELSE PUSHB 0, 128, 47 CALL EIF PUSHB 2 ADD"},
    {47, 14, "GPV ABS SWAP ABS MAX PUSHW 16384 DIV ADD SWAP POP"},
    {53, 20, "RCVT SWAP RCVT ADD SWAP RCVT ADD SWAP RCVT ADD SWAP SROUND ROUND[gr] RTG PUSHB 128 DIV DUP"},
    {54, 35, "PUSHB 4 MINDEX PUSHB 4 MINDEX PUSHB 4 CINDEX PUSHB 4 CINDEX RCVT SWAP RCVT DUP PUSHB 3 MINDEX ADD DIV MUL ROUND[gr] DUP PUSHB 3 MINDEX SUB NEG ROLL SWAP WCVTP WCVTP"},
    {55, 21, "DUP RCVT PUSHB 0 EQ IF PUSHB 64 WCVTP DUP RCVT PUSHB 64 SUB WCVTP ELSE POP POP EIF"},
    {56, 16, "RCVT PUSHB 48, 47 RCVT SWAP RCVT SUB ADD PUSHB 1 ADD ROUND[bl] WCVTP"},
    {57, 17, "MPPEM LTEQ IF PUSHB 47 SWAP WCVTF PUSHB 20 SWAP WS ELSE POP POP EIF"},
    {58, 22, "MPPEM LTEQ IF DUP PUSHB 3 CINDEX RCVT ROUND[bl] GTEQ IF WCVTP ELSE POP POP EIF ELSE POP POP EIF"},
    {59, 15, "RCVT PUSHB 20 RS PUSHB 0 ADD MUL PUSHB 1 ADD ROUND[bl] WCVTP"},
    {60, 6, "PUSHB 47 RCVT WCVTP"},
    {61, 9, "RCVT SWAP DUP RCVT ROLL ADD WCVTP"},
    {62, 7, "RCVT SWAP RCVT ADD WCVTP"},
    {63, 23, "MPPEM SWAP LTEQ IF PUSHW 51, -32 PUSHB 52, 32 ELSE PUSHB 51, 0, 52, 0 EIF WCVTP WCVTP"},
    {64, 54, "PUSHB 22 RS IF PUSHB 3 MINDEX RCVT ROLL IF ABS FLOOR PUSHB 31 ADD ELSE ABS PUSHB 32 ADD FLOOR DUP IF ELSE POP PUSHB 64 EIF PUSHB 1 SUB EIF SWAP IF NEG EIF PUSHB 41 SWAP WCVTP SWAP SRP0 PUSHB 41 MIRP[gr] ELSE POP POP POP POP POP EIF"},
    {65, 147, "PUSHB 22 RS IF PUSHB 4 CINDEX RCVT ABS PUSHB 32 ADD FLOOR DUP IF ELSE POP PUSHB 64 EIF PUSHB 1 SUB SWAP IF NEG EIF PUSHB 41 SWAP WCVTP PUSHB 4 CINDEX PUSHB 7 CINDEX SFVTL[par] DUP IF SPVTCA[y] ELSE SPVTCA[x] EIF PUSHB 5 CINDEX SRP0 PUSHB 4 CINDEX DUP GC[cur] PUSHB 4 CINDEX SWAP WS ALIGNRP PUSHB 7 CINDEX SRP0 PUSHB 6 CINDEX DUP GC[cur] PUSHB 4 CINDEX PUSHB 1 ADD SWAP WS ALIGNRP DUP IF SVTCA[x] ELSE SVTCA[y] EIF PUSHB 5 CINDEX SRP0 PUSHB 4 CINDEX PUSHB 41 MIRP[gr] PUSHB 7 CINDEX SRP0 PUSHB 6 CINDEX PUSHB 41 MIRP[gr] PUSHB 4 CINDEX PUSHB 7 CINDEX SFVTL[par] DUP IF SPVTCA[y] ELSE SPVTCA[x] EIF PUSHB 4 CINDEX PUSHB 3 CINDEX RS SCFS PUSHB 6 CINDEX PUSHB 3 CINDEX PUSHB 1 ADD RS SCFS ELSE POP EIF POP POP POP POP POP POP POP"},
    {66, 168, "PUSHB 22 RS IF PUSHB 4 CINDEX RCVT ABS PUSHB 32 ADD FLOOR DUP IF ELSE POP PUSHB 64 EIF PUSHB 1 SUB SWAP IF ELSE NEG EIF PUSHB 41 SWAP WCVTP PUSHB 5 CINDEX PUSHB 8 CINDEX SFVTL[par] DUP IF SPVTCA[y] ELSE SPVTCA[x] EIF PUSHB 4 CINDEX SRP0 PUSHB 5 CINDEX DUP GC[cur] PUSHB 4 CINDEX SWAP WS ALIGNRP PUSHB 4 CINDEX PUSHB 7 CINDEX SFVTL[par] PUSHB 7 CINDEX SRP0 PUSHB 6 CINDEX DUP GC[cur] PUSHB 4 CINDEX PUSHB 1 ADD SWAP WS ALIGNRP DUP IF SVTCA[x] ELSE SVTCA[y] EIF PUSHB 4 CINDEX SRP0 PUSHB 5 CINDEX PUSHB 41 MIRP[gr] PUSHB 41 DUP RCVT NEG WCVTP PUSHB 7 CINDEX SRP0 PUSHB 6 CINDEX PUSHB 41 MIRP[gr] PUSHB 5 CINDEX PUSHB 8 CINDEX SFVTL[par] DUP IF SPVTCA[y] ELSE SPVTCA[x] EIF PUSHB 5 CINDEX PUSHB 3 CINDEX RS SCFS PUSHB 4 CINDEX PUSHB 7 CINDEX SFVTL[par] PUSHB 6 CINDEX PUSHB 3 CINDEX PUSHB 1 ADD RS SCFS ELSE POP EIF POP POP POP POP POP POP POP"},
    {67, 27, "SPVTCA[y] PUSHB 4 CINDEX DUP DUP GC[cur] PUSHB 4 CINDEX SWAP WS PUSHB 5 CINDEX SFVTL[par] PUSHB 3 CINDEX RCVT SCFS POP POP POP POP"},
    {68, 19, "SPVTCA[y] PUSHB 3 CINDEX DUP PUSHB 4 CINDEX SFVTL[par] PUSHB 2 CINDEX RS SCFS POP POP POP"},
    {69, 35, "RCVT SWAP DUP RCVT RTG DUP PUSHB 0 LT DUP IF SWAP NEG SWAP EIF SWAP ROUND[gr] DUP PUSHB 64 LT IF POP PUSHB 64 EIF SWAP IF NEG EIF ROLL ADD WCVTP"},
    {70, 18, "MPPEM GTEQ SWAP MPPEM LTEQ AND IF DUP RCVT ROLL ADD WCVTP ELSE POP POP EIF"},
    {71, 14, "MPPEM EQ IF DUP RCVT ROLL ADD WCVTP ELSE POP POP EIF"},
    {72, 14, "MPPEM GTEQ SWAP MPPEM LTEQ AND IF SHPIX ELSE POP POP EIF"},
    {73, 10, "MPPEM EQ IF SHPIX ELSE POP POP EIF"},
    {74, 2, ""},
    {75, 2, ""},
    {76, 2, ""},
    {77, 2, ""},
    {78, 19, "DUP ROLL SFVTL[par] SWAP MPPEM GTEQ ROLL MPPEM LTEQ AND IF SWAP SHPIX ELSE POP POP EIF"},
    {79, 22, "SVTCA[y] DUP ROLL MD[cur] PUSHB 0 LTEQ IF PUSHB 64 SWAP DUP ROLL SHPIX SRP2 SHC[rp2] ELSE POP POP EIF"},
    {80, 55, "GC[cur] SWAP GC[cur] ADD ROLL ROLL GC[cur] SWAP DUP GC[cur] ROLL ADD ROLL SUB PUSHW -128 DIV SWAP DUP SRP0 SWAP ROLL PUSHB 64, 64 ROLL WCVTF RCVT ADD DUP PUSHB 0 LT IF PUSHB 1 SUB PUSHW -70 MAX ELSE PUSHB 70 MIN EIF PUSHB 16 ADD ROUND[gr] SVTCA[x] MSIRP[]"},
    {81, 15, "DUP ROLL SWAP MD[cur] ABS ROLL SWAP GTEQ IF ALIGNRP ELSE POP EIF"},
    {82, 9, "MPPEM GT IF RDTG ELSE ROFF EIF"},
};

// Lists the values of the pre-program's opening push, bottom of the stack first. The calls take 14
// * 2 + 8 * 3 + 2 * 4 + 40 * 4 = 220 values and the body takes 24, 244 in all. They must stay
// within 0 to 255, in number and in size, because they are assembled as a single NPUSHB.
std::vector<std::int32_t> prep_call_values() {
  // The 64 calls of the pre-program's end, in call order: arguments, then
  // the function number.
  std::vector<std::vector<std::int32_t>> calls;
  // Function 8 treats control values c and c + 1 as a pair: it rounds the first, then replaces the
  // second with its own rounded value plus the first. The calls cover entries 0 to 27.
  for (int c = 0; c <= 26; c += 2) calls.push_back({c, 8});
  // Function 69 rounds entry 28 + i to at least one pixel, keeps its sign and adds entry 2 * i;
  // for i = 3, entry 31 is placed relative to entry 6. It has to follow the calls of function 8,
  // which round those even entries.
  for (int i = 0; i < 8; ++i) calls.push_back({28 + i, 2 * i, 69});
  // Function 31 copies the second entry into the first while the size is below the third value,
  // here 8 pixels per em. Entries 66 and 67 receive entry 65 first, because the calls after these
  // two copy from them.
  calls.push_back({66, 65, 8, 31});
  calls.push_back({67, 65, 8, 31});
  auto y_class = [](int d) {
    return (d >= 72 && d <= 75) || (d >= 85 && d <= 88) || (d >= 101 && d <= 104) || (d >= 114 && d <= 117);
  };
  // Four ranges of ten entries make 40 calls, which brings the total to 14 + 8 + 2 + 40 = 64. Each
  // entry takes its value from 67 if y_class holds and from 66 otherwise.
  for (auto [lo, hi] : {std::pair{68, 77}, {81, 90}, {97, 106}, {110, 119}})
    for (int d = lo; d <= hi; ++d) calls.push_back({d, y_class(d) ? 67 : 66, 8, 31});
  std::vector<std::int32_t> v;
  // The calls are stacked last to first, so that the first one lies uppermost; inside a call the
  // order is kept, which leaves the function number on top for CALL.
  for (auto it = calls.rbegin(); it != calls.rend(); ++it) v.insert(v.end(), it->begin(), it->end());
  // These lie above the call arguments and are used up by kPrepBody from the right: its first CALL
  // runs function 63 with 15 as the argument, and the leftmost two end in SPVTL[par]. The body
  // must consume exactly these 24, or the 64 calls after it would read shifted arguments.
  for (int x : {1, 0, 1, 1, 0, 9, 1, 2, 0, 8, 0, 40, 40, 0, 0, 0, 18, 17, 8, 2, 64, 55, 15, 63}) v.push_back(x);
  return v;
}

// The pre-program after its first push.
constexpr const char* kPrepBody =
    "PUSHW 256 PUSHB 22, 1 "
    // grid-fitting off above 2047 and below 8 pixels per em
    "MPPEM PUSHW 2047 GT MPPEM PUSHB 8 LT OR IF PUSHB 1, 1 INSTCTRL EIF "
    // storage 18: equal x and y sizes
    "PUSHB 18 MPPEM SVTCA[y] MPPEM EQ WS "
    // dropout control at all sizes, rule 1; storage 22 <- 1
    "PUSHW 1, 511 SCANCTRL SCANTYPE WS "
    // control value cut-in by size
    "SVTCA[x] SCVTCI MPPEM PUSHB 29 GTEQ IF PUSHB 96 SCVTCI EIF "
    "MPPEM PUSHB 128 GTEQ IF PUSHB 0 SCVTCI PUSHB 22, 0 WS EIF "
    "CALL "
    // storage 2 by the rasterizer version
    "PUSHB 2, 0 WS PUSHB 23, 17, 1 GETINFO DUP PUSHB 34 LTEQ ROLL SWAP JROT PUSHB 64 GT JROT "
    "PUSHB 10, 32 GETINFO PUSHW 4096 NEQ JROT PUSHB 2, 1 WS PUSHB 3 JMPR POP POP "
    // storage 8
    "SVTCA[x] RCVT ROUND[bl] GTEQ SWAP RS NOT AND WS "
    "SVTCA[x] MPPEM LT IF PUSHB 8, 0 WS EIF RS NOT IF PUSHB 8, 0 WS EIF "
    // twilight point 0
    "SZPS SRP0 WCVTF MIAP[] "
    // the italic slope in storage 10 and 11
    "PUSHW 16384 DUP PUSHB 36 RCVT MUL PUSHB 2 RCVT DUP PUSHB 0 EQ IF POP PUSHW 1536 EIF DIV "
    "PUSHB 18 RS IF ELSE PUSHW 512 ADD PUSHW 1024 DIV SWAP PUSHW 512 ADD PUSHW 1024 DIV PUSHB 11 CALL SWAP EIF "
    "PUSHB 11 SWAP WS PUSHB 10 SWAP WS "
    // the rounded italic direction in storage 6 and 7
    "SVTCA[y] MIAP[rnd] MIAP[rnd] RTG CALL SRP0 ALIGNRP SVTCA[x] MDAP[rnd] SPVTL[par] GPV "
    "PUSHB 6 SWAP WS PUSHB 7 SWAP WS";


int add_program(SfntFile* sfnt, std::uint32_t tag, const std::vector<std::uint8_t>& bytes) {
  // An empty vector is how the program builders report failure, so it never becomes a table. A
  // text that does not assemble and a length that does not match therefore also end as
  // kTtNoMemory.
  if (bytes.empty()) return kTtNoMemory;
  return add_table_bytes(sfnt, tag, bytes);
}

}  // namespace

std::vector<int> source_function_numbers() {
  std::vector<int> v;
  for (const SourceFunction& f : kFunctions) v.push_back(f.number);
  return v;
}

// Lays out big-endian 16-bit values, heights from index 0 and stems from kSourceHeightSlots. Slots
// without a value stay 0, so the indices used by the pre-program do not depend on how many values
// were found.
std::vector<std::uint8_t> source_cvt_bytes(ControlValueLists& cv) {
  ZiValuePairs& h = cv_heights(cv);
  ZiValuePairs& s = cv_stems(cv);
  // The pre-program handles entries 0 to 27 as height pairs and rewrites 28 to 35 separately, so
  // heights stop at 28. h refers to the caller's list, so the lower count remains there after the
  // call.
  if (h.count > 28) h.count = 28;
  // The stem part has a minimum size but grows with the list; stems are not cut off as heights
  // are.
  const int stems = std::max<int>(s.count, kSourceStemSlots);
  std::vector<std::uint8_t> out(static_cast<std::size_t>(2 * (kSourceHeightSlots + stems)), 0);
  auto put = [&](int index, std::int16_t v) {
    out[static_cast<std::size_t>(2 * index)] = static_cast<std::uint8_t>((v >> 8) & 0xFF);
    out[static_cast<std::size_t>(2 * index + 1)] = static_cast<std::uint8_t>(v & 0xFF);
  };
  // Bounded by the vector as well as the count, as the two are kept separately and the count may
  // be the larger.
  for (int i = 0; i < h.count && i < static_cast<int>(h.first.size()); ++i) put(i, h.first[static_cast<std::size_t>(i)]);
  for (int i = 0; i < s.count && i < static_cast<int>(s.first.size()); ++i)
    put(kSourceHeightSlots + i, s.first[static_cast<std::size_t>(i)]);
  return out;
}

// The result is the push, then the body, then one CALL (0x2B) for each call listed in
// prep_call_values. The number of CALLs is fixed at 64, so adding or removing a call there means
// changing it here, together with kSourcePrepBytes.
std::vector<std::uint8_t> source_prep_bytes() {
  std::vector<std::uint8_t> out;
  std::string push = "NPUSHB";
  for (std::int32_t v : prep_call_values()) push += " " + std::to_string(v);
  if (!assemble_tt(push, out) || !assemble_tt(kPrepBody, out)) return {};
  // The 64 calls whose arguments the first push laid out.
  out.insert(out.end(), 64, 0x2B);
  if (out.size() != kSourcePrepBytes) return {};
  return out;
}

// Each FDEF pops its function number, so all numbers are pushed beforehand in reverse table order:
// the push ends with 0, which the first FDEF takes for the first entry. The table and the push
// thus stay in step when an entry is added, but kSourceFpgmBytes has to be adjusted.
std::vector<std::uint8_t> source_fpgm_bytes() {
  std::vector<std::uint8_t> out;
  std::string push = "NPUSHB";
  for (auto it = std::rbegin(kFunctions); it != std::rend(kFunctions); ++it) push += " " + std::to_string(it->number);
  if (!assemble_tt(push, out)) return {};
  for (const SourceFunction& f : kFunctions) {
    const std::size_t before = out.size();
    out.push_back(0x2C);
    if (!assemble_tt(f.body, out)) return {};
    out.push_back(0x2D);
    // Checked for each function, so a changed body is caught even where two size changes would
    // cancel out in the total.
    if (out.size() - before != static_cast<std::size_t>(f.bytes)) return {};
  }
  if (out.size() != kSourceFpgmBytes) return {};
  return out;
}

int make_source_cvt(ControlValueLists& cv, SfntFile* sfnt) {
  std::vector<std::uint8_t> bytes;
  try {
    bytes = source_cvt_bytes(cv);
  } catch (const std::bad_alloc&) {
    return kTtNoMemory;
  }
  // Table tags have four characters, hence the blank at the end.
  return add_program(sfnt, sfnt_tag("cvt "), bytes);
}

int make_source_prep(GlyphStore* store, SfntFile* sfnt) {
  // The store is updated only after the table has been added, so a failure leaves its limits
  // untouched.
  const int st = add_program(sfnt, sfnt_tag("prep"), source_prep_bytes());
  if (st != 0) return st;
  // Equals the number of values in the opening push, so it has to follow changes to
  // prep_call_values.
  store->prep_stack_depth = 244;
  // Two zones, because the body sets its zone pointers to zone 0, the twilight zone, besides the
  // zone of the glyph's own points.
  store->max_zones = 2;
  store->max_twilight_points = 16;
  store->max_storage = 47;
  return 0;
}

int make_source_fpgm(GlyphStore* store, SfntFile* sfnt) {
  const int st = add_program(sfnt, sfnt_tag("fpgm"), source_fpgm_bytes());
  if (st != 0) return st;
  // One more than the highest function number, 82, and not the number of functions: numbers index
  // the definitions from 0, so the gaps count too.
  store->max_function_defs = 83;
  // A store without a placeholder is accepted; otherwise its instruction size is set to the length
  // of the font program.
  if (store->placeholder != nullptr) store->placeholder->instruction_size = kSourceFpgmBytes;
  return 0;
}

}  // namespace orl::truetype
