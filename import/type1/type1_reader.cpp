// Type 1 font file reader: PFB unwrapping, eexec decryption, the Subrs and
// CharStrings scan, /FontMatrix and the AFM header. See type1_reader.h.
#include "import/type1/type1_reader.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <cstdio>
#include <cstring>
#include <new>
#include <string_view>

#include "fontfiles/type1_cipher.h"
#include "platform/core/safe_write.h"

namespace {

using orl::type1cipher::kCharstringKey;
using orl::type1cipher::kEexecKey;
constexpr int kLenIV = 4;         // leading bytes of eexec, and of charstrings by default
constexpr long kMaxLenIV = 65535;  // no charstring is longer
constexpr long kBlock = 16384;
constexpr long kMaxSubrs = 4000;
constexpr long kMaxCharStrings = 2000;
// Wide enough for what follows "closefile" and still counts as part of the section: 512 zeros,
// their line ends and "cleartomark".
constexpr long kClosefileWindow = 600;

// One step of the Type 1 decryption: the plain byte of cipher byte c.
inline std::uint8_t decrypt(std::uint8_t c, std::uint16_t& r) { return orl::type1cipher::decrypt_byte(c, r); }

inline bool is_white(std::uint8_t c) { return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r'; }
// The vertical tab counts as white space for numbers and delimiters, but not between hexadecimal
// digits.
inline bool is_space_scanf(std::uint8_t c) { return is_white(c) || c == '\v'; }
inline bool is_digit(std::uint8_t c) { return c >= '0' && c <= '9'; }
inline int hex_value(std::uint8_t c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Reads a decimal number as "%ld" does from p (up to end): leading white
// space, an optional sign, at least one digit. Values saturate.
bool scan_long(const std::uint8_t* p, const std::uint8_t* end, long* out) {
  while (p < end && is_space_scanf(*p)) ++p;
  bool neg = false;
  if (p < end && (*p == '+' || *p == '-')) neg = (*p++ == '-');
  // On failure the output is left as it was, so callers preset the value they want for an
  // unreadable number.
  if (p >= end || !is_digit(*p)) return false;
  long v = 0;
  // Above 100000000000 further digits are passed over without being added, so where long has 64
  // bits the multiplication cannot overflow.
  for (; p < end && is_digit(*p); ++p) v = v > 100000000000L ? v : v * 10 + (*p - '0');
  *out = neg ? -v : v;
  return true;
}

// Last occurrence of `text` that ends at or before `limit`, searching back
// to `from`; -1 when there is none.
long find_backwards(const std::uint8_t* data, long from, long limit, std::string_view text) {
  long n = static_cast<long>(text.size());
  // The search starts where a match would end exactly at the limit, so it yields the definition
  // nearest in front of an entry. A range shorter than the text gives -1.
  for (long p = limit - n; p >= from; --p)
    if (std::memcmp(data + p, text.data(), static_cast<std::size_t>(n)) == 0) return p;
  return -1;
}

// The length of the text before the first NUL byte.
long text_limit(const std::uint8_t* data, long length) {
  const void* z = std::memchr(data, 0, static_cast<std::size_t>(length));
  return z ? static_cast<const std::uint8_t*>(z) - data : length;
}

// The scan of one font's eexec sections.
class DictionaryScan {
 public:
  // The scan decrypts in the caller's buffer and its entries point into it. The buffer must
  // outlive the font tables, and a second scan would run the cipher over text that is already
  // plain.
  DictionaryScan(std::uint8_t* data, long length) : d_(data), n_(length) {}

  // Each round takes one encrypted part: find "eexec", bring the data to binary, decrypt up to
  // "closefile", then go on behind it. The tables reach the font when all rounds have succeeded;
  // after a failure only the message is set.
  int run(Type1Font* font) {
    long pos = 0;
    for (;;) {
      long start = find_eexec(pos);
      // A file without any "eexec" also ends here, with empty tables and status 0.
      if (start < 0) break;
      long sec_len = 0;
      int st = eexec_hex_to_binary(d_ + start, n_ - start, &sec_len);
      if (st != 0) {
        failure_ = "the encrypted part holds a byte that is no hexadecimal digit, or ends without its 512 "
                   "zeros: the font file is damaged or cut short";
        return fail(font, st);
      }
      long closefile_end = -1;
      st = section(start, start + sec_len, &closefile_end);
      if (st != 0) return fail(font, st);
      if (closefile_end < 0) {
        // Every encrypted part ends with "closefile": a part without it was
        // cut short, and the entries behind the cut are missing.
        failure_ = "the font file is cut short: its encrypted part ends before \"closefile\" (" +
                   std::to_string(charstrings_.size()) + " of " + std::to_string(cs_declared_) +
                   " CharStrings entries read)";
        return fail(font, kT1CutShort);
      }
      // The byte behind "closefile" becomes CR; the trailer's zeros follow.
      if (closefile_end < n_) d_[closefile_end] = '\r';
      // The next search begins at the first zero of the trailer, so a font with a second encrypted
      // part is read on from there.
      pos = closefile_end + 1;
      while (pos < n_ && d_[pos] != '0') ++pos;
    }
    font->subrs = std::move(subrs_);
    font->charstrings = std::move(charstrings_);
    font->entry_count = static_cast<std::int16_t>(font->charstrings.size());
    font->warnings = std::move(warnings_);
    font->failure.clear();
    return 0;
  }

 private:
  int fail(Type1Font* font, int st) {
    font->failure = failure_;
    return st;
  }

  // Finds "eexec" from pos, turning NUL bytes (but the last byte) into
  // blanks on the way; returns the position after it and one CR or LF.
  long find_eexec(long pos) {
    static const char kWord[] = "eexec";
    int k = 0;
    for (long i = pos; i < n_; ++i) {
      // The text searches elsewhere stop at the first NUL, so one inside the clear text would hide
      // the keys behind it. The last byte stays as their end mark.
      if (d_[i] == 0 && i != n_ - 1) d_[i] = ' ';
      std::uint8_t c = d_[i];
      if (c == kWord[k]) {
        if (++k == 5) {
          long s = i + 1;
          if (s < n_ && (d_[s] == '\r' || d_[s] == '\n')) ++s;
          return s;
        }
      } else {
        k = c == 'e' ? 1 : 0;
      }
    }
    return -1;
  }

  // Decrypts one section [begin, end) and stores its entries.
  int section(long begin, long end, long* closefile_end) {
    // The key r runs through the whole section: each cipher byte must pass through decrypt once
    // and in order, or everything behind it turns to garbage. That is why entry() takes r by
    // reference.
    std::uint16_t r = kEexecKey;
    long i = begin;
    // The leading bytes are decrypted to move the key along and the result is dropped. text_begin
    // lies behind them, so that searches backwards do not read them as text.
    for (int k = 0; k < kLenIV && i < end; ++k, ++i) decrypt(d_[i], r);
    const long text_begin = i;
    long line = i;
    for (; i < end; ++i) {
      std::uint8_t p = decrypt(d_[i], r);
      d_[i] = p;
      if (p == '\r' || p == '\n') {
        // Start of the current line, which classify() and entry() use to tell an entry from other
        // text. After a CR LF pair it simply moves twice.
        line = i + 1;
        continue;
      }
      // The nine bytes ending at i are compared. Returning at once leaves the trailer behind
      // "closefile" undecrypted, and so readable as text.
      if (end - i <= kClosefileWindow && p == 'e' && i - 8 >= text_begin &&
          std::memcmp(d_ + i - 8, "closefile", 9) == 0) {
        *closefile_end = i + 1;
        return 0;
      }
      // A binary token is a blank, then R, - or V, then D or |, as in " RD" and " -|".
      if ((p != 'D' && p != '|') || i - 2 < text_begin) continue;
      std::uint8_t t = d_[i - 1];
      if ((t != 'R' && t != '-' && t != 'V') || d_[i - 2] != ' ') continue;
      EntryKind kind = classify(line, i);
      if (kind == EntryKind::kNone) continue;  // a token on another line is text
      long next = 0;
      int st = entry(kind, text_begin, line, i, end, r, &next);
      if (st != 0) return st;
      // entry() has decrypted the binary bytes already. The loop's own increment then lands on the
      // first byte behind them, and the key is in step.
      i = next - 1;
    }
    // The end was reached without "closefile"; closefile_end keeps its -1 and run() reports a font
    // cut short.
    return 0;
  }

  enum class EntryKind { kNone, kSubr, kCharString };

  EntryKind classify(long line, long token) const {
    long len = token - line;
    // A line such as "dup 5 23 RD" is a Subrs entry, and "/A 120 RD" is a CharStrings entry.
    if (len >= 4 && std::memcmp(d_ + line, "dup ", 4) == 0) return EntryKind::kSubr;
    if (len >= 5 && std::memcmp(d_ + line, " dup ", 5) == 0) return EntryKind::kSubr;
    if (len >= 1 && d_[line] == '/') return EntryKind::kCharString;
    return EntryKind::kNone;
  }

  std::string entry_label(EntryKind kind, long line, long token) const {
    if (kind == EntryKind::kSubr) {
      long num = -1;
      // Offset 4 suits both forms of the line: it is the number in "dup 5" and the blank in front
      // of it in " dup 5", which scan_long skips.
      scan_long(d_ + line + 4, d_ + token, &num);
      return "Subrs entry " + std::to_string(num);
    }
    long e = line + 1;
    while (e < token && d_[e] != ' ') ++e;
    return "CharStrings entry /" + std::string(reinterpret_cast<const char*>(d_ + line + 1),
                                               static_cast<std::size_t>(e - line - 1));
  }

  // One binary entry whose token ends at `tok` (the D or |). Decrypts the
  // blank, the lenIV bytes and the charstring and stores it; *next is the
  // first byte after it.
  int entry(EntryKind kind, long text_begin, long line, long tok, long end, std::uint16_t& r, long* next) {
    // The declared length: the digits directly in front of the blank.
    long j = tok - 3;
    while (j >= line && is_digit(d_[j])) --j;
    // In "120 RD" the D is at tok, the blank at tok - 2 and the last digit at tok - 3. If j has
    // not moved from there, no digit was found.
    if (j == tok - 3) {
      failure_ = "no length in front of the binary token of the " + entry_label(kind, line, tok);
      return kT1NoLengthDigits;
    }
    long declared = 0;
    scan_long(d_ + j + 1, d_ + tok - 2, &declared);
    if (!lenIV_checked_) {
      // The Private dict's /lenIV, in front of the first entry: n leading
      // bytes of every charstring, or -1 for charstrings not encrypted.
      lenIV_checked_ = true;
      long k = find_backwards(d_, text_begin, line, "/lenIV");
      long v = 0;
      // Without a readable /lenIV the default of 4 stays in force.
      if (k >= 0 && scan_long(d_ + k + 6, d_ + line, &v)) {
        if (v < -1 || v > kMaxLenIV) {
          failure_ = "/lenIV " + std::to_string(v) + " is not supported";
          return kT1LenIV;
        }
        len_iv_ = static_cast<int>(v);
      }
    }
    const long lead = len_iv_ < 0 ? 0 : len_iv_;
    // The blank behind the token, then lenIV bytes and the charstring.
    const long body = tok + 2;
    // Tested before anything is decrypted. A declared length of at least the lead keeps the stored
    // length from going negative, and the room is compared by subtraction from the end. Passing
    // also means that the blank at tok + 1 lies inside the section.
    if (declared < lead || body > end || declared > end - body) {
      failure_ = "declared length " + std::to_string(declared) + " of the " + entry_label(kind, line, tok) +
                 " is out of range";
      if (declared >= lead) failure_ += ": the encrypted part ends inside it (the font file is cut short or damaged)";
      return kT1EntryLength;
    }
    // The blank carries no data, but it is a cipher byte and has to advance the key.
    d_[tok + 1] = decrypt(d_[tok + 1], r);
    bool second_layer = true;
    bool store = false;
    // These calls read just the line in front of the token, which is plain by now. They count the
    // entry, decide whether it is kept, and append a record whose data is filled in below.
    int st = kind == EntryKind::kSubr ? subr_entry(line, tok, &store) : charstring_entry(line, tok, &store,
                                                                                          &second_layer);
    if (st != 0) return st;
    const long stop = body + declared;
    // The eexec layer alone is removed here: the charstring has no encryption of its own, or its
    // content is not wanted. The key must still pass over all its bytes.
    if (!second_layer || len_iv_ < 0) {
      for (long k = body; k < stop; ++k) d_[k] = decrypt(d_[k], r);
    } else {
      // The second layer starts with a new key for each charstring.
      std::uint16_t rc = kCharstringKey;
      long k = body;
      // The lead bytes pass through both layers to advance both keys; their plain values are not
      // stored.
      for (long m = 0; m < lead; ++m, ++k) decrypt(decrypt(d_[k], r), rc);
      // The outer eexec layer has to come off first, as its result is the cipher byte of the
      // charstring layer.
      for (; k < stop; ++k) d_[k] = decrypt(decrypt(d_[k], r), rc);
    }
    // The record just appended gets the bytes behind the lead: a declared length of 23 with a lead
    // of 4 leaves 19.
    if (store) {
      if (kind == EntryKind::kSubr) {
        subrs_.back().data = d_ + body + lead;
        subrs_.back().length = static_cast<std::int32_t>(declared - lead);
      } else {
        charstrings_.back().data = d_ + body + lead;
        charstrings_.back().length = static_cast<std::int32_t>(declared - lead);
      }
    }
    *next = stop;
    return 0;
  }

  void test_hires() {
    if (hires_tested_) return;
    hires_tested_ = true;
    long pos = 0;
    // A font that holds the word "hires" is taken to have two sets of Subrs and CharStrings, of
    // which the second is stored. The text is searched once, at the first entry of either kind.
    hires_ = find_key(d_, n_, "hires", &pos) != 0;
  }

  int subr_entry(long line, long tok, bool* store) {
    // An array begins with the first entry seen, or, in a hires font, with the entry that follows
    // once the first array's declared count is used up.
    bool start = subr_array_ == 0 || (hires_ && subr_array_ == 1 && subr_remaining_ == 0);
    if (start) {
      if (subr_array_ == 0) test_hires();
      // Searching back from the entry finds the header of the array it belongs to, not that of an
      // earlier one.
      long k = find_backwards(d_, 0, line, "/Subrs ");
      long count = 0;
      if (k < 0 || !scan_long(d_ + k + 7, d_ + line, &count)) {
        failure_ = "the count of the Subrs array cannot be read";
        return kT1SubrsCountUnreadable;
      }
      if (count <= 0 || count > kMaxSubrs) {
        failure_ = "the Subrs array declares " + std::to_string(count) + " entries";
        return kT1SubrsCountRange;
      }
      ++subr_array_;
      subr_remaining_ = count;
      subr_declared_ = count;
      // Without hires the first array is stored, with it the second. Entries of the other array
      // are counted and decrypted but not kept.
      subr_storing_ = !hires_ || subr_array_ == 2;
      if (subr_storing_) {
        try {
          subrs_.clear();
          subrs_.reserve(static_cast<std::size_t>(count < 3 ? 3 : count));
        } catch (const std::bad_alloc&) {
          return kT1NoMemorySubrs;
        }
      }
    }
    long number = -1;
    if (!scan_long(d_ + line + 4, d_ + tok, &number)) number = -1;
    if (subr_remaining_ > 0) --subr_remaining_;
    // Entries beyond the declared count are not kept, which bounds the table. The number from the
    // line is stored with the entry, so the position in the table need not equal it.
    if (subr_storing_ && static_cast<long>(subrs_.size()) < subr_declared_) {
      subrs_.push_back({nullptr, static_cast<std::int32_t>(number), 0});
      *store = true;
    }
    return 0;
  }

  int charstring_entry(long line, long tok, bool* store, bool* second_layer) {
    // The same start rule as in subr_entry, with its own counters.
    bool start = cs_dict_ == 0 || (hires_ && cs_dict_ == 1 && cs_remaining_ == 0);
    if (start) {
      if (cs_dict_ == 0) test_hires();
      long count = 0;
      bool ok = false;
      if (hires_) {
        long k = find_backwards(d_, 0, line, "dict");
        ok = k >= 4 && scan_long(d_ + k - 4, d_ + line, &count);
      } else {
        long k = find_backwards(d_, 0, line, "/CharStrings ");
        // The offset 13 is the length of "/CharStrings " with its blank.
        ok = k >= 0 && scan_long(d_ + k + 13, d_ + line, &count);
      }
      if (!ok) {
        failure_ = "the count of the CharStrings dictionary cannot be read";
        return kT1CharStringsCountUnreadable;
      }
      if (count <= 0 || count > kMaxCharStrings) {
        failure_ = "the CharStrings dictionary declares " + std::to_string(count) + " entries";
        return kT1CharStringsCountRange;
      }
      ++cs_dict_;
      cs_remaining_ = count;
      cs_declared_ = count;
      cs_storing_ = !hires_ || cs_dict_ == 2;
      if (cs_storing_) {
        try {
          charstrings_.clear();
          charstrings_.reserve(static_cast<std::size_t>(count));
        } catch (const std::bad_alloc&) {
          return kT1NoMemoryCharStrings;
        }
      }
    }
    // Counted before the test for a leading dot, because the declared count includes .notdef, and
    // the start of a second dictionary depends on this count reaching 0.
    if (cs_remaining_ > 0) --cs_remaining_;
    if (line + 1 < tok && d_[line + 1] == '.') {
      *second_layer = false;  // .notdef and the like: neither stored nor decrypted
      return 0;
    }
    // The caller still decrypts an entry that is not stored, so the key stays in step.
    if (!cs_storing_ || static_cast<long>(charstrings_.size()) >= cs_declared_) return 0;
    Type1CharString cs{};
    long e = line + 1;
    while (e < tok && d_[e] != ' ') ++e;
    long len = e - line - 1;
    // The cut name is also the one used later to find the character number, so two names that
    // agree in their first 31 characters end up the same.
    if (len > 31) {
      warnings_.push_back("[WARNING] glyph name cut to 31 characters: " +
                          std::string(reinterpret_cast<const char*>(d_ + line + 1), static_cast<std::size_t>(len)));
      len = 31;
    }
    std::memcpy(cs.name, d_ + line + 1, static_cast<std::size_t>(len));
    cs.name[len] = 0;
    cs.flag = 1;
    // This is -1 for a name outside the standard encoding.
    cs.std_code = static_cast<std::int16_t>(standard_encoding_code(cs.name));
    charstrings_.push_back(cs);
    *store = true;
    return 0;
  }

  // Borrowed from the caller and changed in place.
  std::uint8_t* d_;
  long n_;
  bool hires_tested_ = false, hires_ = false, lenIV_checked_ = false;
  int len_iv_ = kLenIV;
  // How many Subrs arrays and CharStrings dictionaries have been begun, the current one included.
  int subr_array_ = 0, cs_dict_ = 0;
  // What is left of the declared count tells where an array ends; the declared count itself limits
  // how many entries are stored.
  long subr_remaining_ = 0, subr_declared_ = 0, cs_remaining_ = 0, cs_declared_ = 0;
  bool subr_storing_ = false, cs_storing_ = false;
  std::vector<Type1Subr> subrs_;
  std::vector<Type1CharString> charstrings_;
  std::vector<std::string> warnings_;
  std::string failure_;
};

struct StdName {
  int code;
  const char* name;
};
constexpr StdName kStandardEncoding[] = {
#include "import/type1/std_encoding.inc"
};

// The value text of the first definition of `key` before the first NUL:
// an occurrence followed by a delimiter, not inside a comment, whose value
// holds no procedure brace. Returns the value's start or -1.
long find_definition(const std::uint8_t* data, long limit, const char* key) {
  // Each rejected occurrence sends the search on from the byte behind its start, until one passes
  // all tests or none is left.
  const long k = static_cast<long>(std::strlen(key));
  long from = 0;
  while (from + k <= limit) {
    long pos = 0;
    if (find_key(data + from, limit - from, key, &pos) == 0) return -1;
    pos += from;
    from = pos + 1;
    long after = pos + k;
    if (after < limit) {
      std::uint8_t c = data[after];
      // Without this test a longer key would match: "/Weight" is found inside "/WeightVector",
      // where the V is no delimiter.
      bool delimiter = is_space_scanf(c) || std::strchr("()<>[]{}/%", c) != nullptr;
      if (!delimiter) continue;
    }
    long ls = pos;
    while (ls > 0 && data[ls - 1] != '\n' && data[ls - 1] != '\r') --ls;
    // A percent sign between the start of the line and the key puts the key in a comment.
    if (std::memchr(data + ls, '%', static_cast<std::size_t>(pos - ls)) != nullptr) continue;
    // A value with a brace is a use of the key inside a procedure.
    const std::uint8_t* def = nullptr;
    // The value is taken to reach to the next "def", or to the end of the text when there is none.
    for (long q = after; q + 3 <= limit; ++q)
      if (std::memcmp(data + q, "def", 3) == 0) {
        def = data + q;
        break;
      }
    long vend = def ? def - data : limit;
    if (std::memchr(data + after, '{', static_cast<std::size_t>(vend - after)) != nullptr ||
        std::memchr(data + after, '}', static_cast<std::size_t>(vend - after)) != nullptr)
      continue;
    return after;
  }
  return -1;
}

}  // namespace

// Returns 0 when the whole file is in memory and any PFB wrapping is removed; otherwise nonzero,
// with the length still 0 if the reading itself failed.
int load_type1_file(const char* path, std::vector<std::uint8_t>* data, long* length) {
  *length = 0;
  std::FILE* f = path != nullptr ? std::fopen(path, "rb") : nullptr;
  if (f == nullptr) return 1;
  if (int st = std::fseek(f, 0, SEEK_END); st != 0) {
    std::fclose(f);
    return st;
  }
  long size = std::ftell(f);
  if (int st = std::fseek(f, 0, SEEK_SET); st != 0 || size < 0) {
    std::fclose(f);
    return st != 0 ? st : -1;
  }
  if (size < 20) {
    std::fclose(f);
    return 6;
  }
  try {
    data->assign(static_cast<std::size_t>(size), 0);
  } catch (const std::bad_alloc&) {
    std::fclose(f);
    return 2;
  }
  // A file of 40000 bytes is read as two blocks of 16384 and a rest of 7232.
  long blocks = size / kBlock;
  for (long b = 0; b < blocks; ++b)
    if (std::fread(data->data() + b * kBlock, 1, kBlock, f) != static_cast<std::size_t>(kBlock)) {
      std::fclose(f);
      return 3;
    }
  long rest = size - blocks * kBlock;
  if (rest > 0 && std::fread(data->data() + blocks * kBlock, 1, static_cast<std::size_t>(rest), f) !=
                      static_cast<std::size_t>(rest)) {
    std::fclose(f);
    return 4;
  }
  if (std::fclose(f) != 0) return 5;
  *length = size;
  // The length stays that of the file, even though taking out segment headers moves the content
  // forward in the buffer.
  return unwrap_pfb(data->data(), size);
}

int unwrap_pfb(std::uint8_t* data, long length) {
  // A PFB starts with byte 128 and has "%!" behind its header of six bytes. Anything else is taken
  // as unwrapped and left alone.
  if (length < 8 || data[0] != 128 || data[6] != '%' || data[7] != '!') return 0;
  long pos = 0, out = 0;
  long long total = 0;
  for (;;) {
    if (pos >= length || data[pos] != 128) return 1;
    if (pos + 1 >= length) return 1;
    int type = data[pos + 1];
    // A marker of another type ends the segments and counts as success.
    if (type != 1 && type != 2) return 0;
    if (pos + 6 > length) return 1;
    // The length is stored with its lowest byte first: the bytes 16, 2, 0, 0 mean 16 + 2 * 256 =
    // 528.
    std::uint32_t len = static_cast<std::uint32_t>(data[pos + 2]) | (static_cast<std::uint32_t>(data[pos + 3]) << 8) |
                        (static_cast<std::uint32_t>(data[pos + 4]) << 16) |
                        (static_cast<std::uint32_t>(data[pos + 5]) << 24);
    // Summed in 64 bits, since a damaged length can reach 4 GB. The sum is checked before the
    // move, so no byte is read past the buffer; reaching the end exactly is refused too, because
    // another marker has to follow.
    total += static_cast<long long>(len) + 6;
    if (total >= length) return 1;
    // Source and target can overlap, which memmove allows. The target lies at least six bytes in
    // front of the source, so data still to be moved is not overwritten.
    std::memmove(data + out, data + pos + 6, len);
    out += static_cast<long>(len);
    pos += static_cast<long>(len) + 6;
  }
}

int eexec_hex_to_binary(std::uint8_t* start, long length, long* new_length) {
  long r = 0;
  while (r < length && is_white(start[r])) ++r;
  // The data counts as hexadecimal when the first four bytes behind leading white space are all
  // hexadecimal digits; otherwise it is binary and stays unchanged.
  bool hex = length - r >= 4;
  for (long k = r; hex && k < r + 4; ++k) hex = hex_value(start[k]) >= 0;
  if (!hex) {
    *new_length = length;
    return 0;
  }
  // Output goes into the same buffer. Two digits make one byte, so the write position cannot
  // overtake the read position.
  long w = 0, zeros = 0;
  int high = -1;
  for (; r < length; ++r) {
    std::uint8_t c = start[r];
    if (is_white(c)) continue;
    int v = hex_value(c);
    if (v < 0) return kT1BadHex;
    // Since c is itself a hexadecimal digit, it marks the end only after 512 zeros in a row;
    // elsewhere it is converted like the others.
    if (c == 'c' && zeros >= 512) {
      // The trailer: 512 zeros stay text, and so does "cleartomark" on.
      long dst = w >= 256 ? w - 256 : 0;
      // The 512 zeros have already been packed into 256 bytes, so the text trailer starts that far
      // back: with w = 10256 it begins at 10000 and "cleartomark" at 10512. The gap up to the read
      // position is wide enough that the fill does not reach the text moved next.
      std::memset(start + dst, '0', 512);
      std::memmove(start + dst + 512, start + r, static_cast<std::size_t>(length - r));
      *new_length = dst + 512 + (length - r);
      return 0;
    }
    // White space was skipped above, so line ends do not interrupt the run of zeros.
    zeros = c == '0' ? zeros + 1 : 0;
    if (high < 0) {
      // The first digit of a pair waits here, across line ends if need be, until the second
      // completes the byte.
      high = v;
    } else {
      start[w++] = static_cast<std::uint8_t>(high << 4 | v);
      high = -1;
    }
  }
  // The input ended before a trailer was seen.
  return kT1BadHex;
}

int read_type1_dictionaries(std::uint8_t* data, long length, Type1Font* font) {
  // Empty input is no error and leaves the font as it was.
  if (data == nullptr || length <= 0) return 0;
  DictionaryScan scan(data, length);
  return scan.run(font);
}

int standard_encoding_code(const char* name) {
  // The names sorted once, for a binary search.
  static const std::vector<StdName> sorted = [] {
    std::vector<StdName> v(std::begin(kStandardEncoding), std::end(kStandardEncoding));
    // The order must match the comparison in the search below, so both use strcmp.
    std::sort(v.begin(), v.end(), [](const StdName& a, const StdName& b) { return std::strcmp(a.name, b.name) < 0; });
    return v;
  }();
  auto it = std::lower_bound(sorted.begin(), sorted.end(), name,
                             [](const StdName& a, const char* n) { return std::strcmp(a.name, n) < 0; });
  return it != sorted.end() && std::strcmp(it->name, name) == 0 ? it->code : -1;
}

int find_key(const std::uint8_t* data, long length, const char* key, long* pos) {
  const long k = static_cast<long>(std::strlen(key));
  *pos = 0;
  // An empty key is never found, so 0 can mean not found while a hit returns the key's length.
  if (k == 0) return 0;
  const long limit = text_limit(data, length);
  for (long p = 0; p + k <= limit; ++p)
    if (data[p] == static_cast<std::uint8_t>(key[0]) && std::memcmp(data + p, key, static_cast<std::size_t>(k)) == 0) {
      *pos = p;
      return static_cast<int>(k);
    }
  return 0;
}

int read_font_matrix(const std::uint8_t* data, long length, double* a, double* b, double* c, double* d,
                     double* e, double* f) {
  long pos = 0;
  if (find_key(data, length, "/FontMatrix", &pos) == 0) return kT1NoMatrix;
  long br = -1;
  // The key takes 11 of these 20 bytes, so the bracket must stand within the 9 bytes behind it.
  for (long k = pos; k < pos + 20 && k < length; ++k)
    if (data[k] == '[') {
      br = k;
      break;
    }
  if (br < 0) return kT1MatrixBracket;
  char text[256];
  long n = 0;
  // The numbers are copied because sscanf needs a terminated string, which the font data need not
  // offer here.
  for (long k = br + 1; k < length && data[k] != 0 && n < static_cast<long>(sizeof text) - 1; ++k)
    text[n++] = static_cast<char>(data[k]);
  text[n] = 0;
  double v[6] = {};
  // All six numbers are required; with fewer, the caller's variables stay unchanged.
  if (std::sscanf(text, "%lf %lf %lf %lf %lf %lf", &v[0], &v[1], &v[2], &v[3], &v[4], &v[5]) < 6)
    return kT1MatrixNumbers;
  *a = v[0], *b = v[1], *c = v[2], *d = v[3], *e = v[4], *f = v[5];
  return 0;
}

int key_value_text(const char* text, long text_length, char* buffer, int size) {
  if (size <= 0) return 0;
  buffer[0] = 0;
  const long limit = text_limit(reinterpret_cast<const std::uint8_t*>(text), text_length);
  long def = -1, ro = -1;
  // The value ends at the first "def", or in front of "readonly def" when that comes earlier.
  // Without a "def" the buffer stays empty.
  for (long q = 0; q + 3 <= limit; ++q)
    if (std::memcmp(text + q, "def", 3) == 0) {
      def = q;
      break;
    }
  if (def < 0) return 0;
  for (long q = 0; q + 12 <= limit && q < def; ++q)
    if (std::memcmp(text + q, "readonly def", 12) == 0) {
      ro = q;
      break;
    }
  long b = 0, e = ro >= 0 ? ro : def;
  while (b < e && (text[b] == ' ' || text[b] == '\t')) ++b;
  while (e > b && (text[e - 1] == ' ' || text[e - 1] == '\t')) --e;
  // One delimiter is taken off at each end, so "(Bold) readonly def" gives Bold and "/Abc def"
  // gives Abc.
  auto bracket = [](char ch) { return ch == '(' || ch == ')' || ch == '/'; };
  if (b < e && bracket(text[b])) ++b;
  if (e > b && bracket(text[e - 1])) --e;
  long n = e - b;
  // A longer value is cut to leave room for the final NUL.
  if (n > size - 1) n = size - 1;
  std::memcpy(buffer, text + b, static_cast<std::size_t>(n));
  buffer[n] = 0;
  return static_cast<int>(n);
}

int key_value_int(const char* text, long text_length, char* buffer, int size) {
  key_value_text(text, text_length, buffer, size);
  int v = 0;
  // Zero stands for a missing number as well as for a real 0. The buffer keeps the text, so the
  // caller can still write it out.
  if (std::sscanf(buffer, "%d", &v) != 1) return 0;
  return v;
}

int write_type1_afm(const char* afm_path, const std::uint8_t* data, long length, int body_size) {
  // Without a path no AFM file is wanted, and that counts as success.
  if (afm_path == nullptr || afm_path[0] == 0) return 0;
  double units = 1000;
  double m[6];
  if (read_font_matrix(data, length, &m[0], &m[1], &m[2], &m[3], &m[4], &m[5]) == 0 && m[3] > 0) {
    // The fourth matrix entry gives the units per em: 0.001 means 1000 and 0.00048828125 means
    // 2048. Without a usable positive value, 1000 stays.
    double u = std::round(1.0 / m[3]);
    if (u >= 1 && u < 1e9) units = u;
  }
  if (body_size <= 0) body_size = 15000;
  const double scale = body_size / units;
  const long limit = text_limit(data, length);

  std::string out = "StartFontMetrics\n";
  char value[255];
  auto line = [&](const char* key, const char* label) {
    // A key that the font does not define gives no line at all.
    long at = find_definition(data, limit, key);
    if (at < 0) return;
    key_value_text(reinterpret_cast<const char*>(data + at), limit - at, value, sizeof value);
    out += std::string(label) + " " + value + "\n";
  };
  line("/FontName", "FontName");
  line("/FamilyName", "FamilyName");
  line("/FullName", "FullName");
  line("/Weight", "Weight");
  line("/Copyright", "Copyright");
  line("/Notice", "Notice");
  line("/version", "Version");
  line("/isFixedPitch", "IsFixedPitch");
  line("/ItalicAngle", "Slant");
  out += "Bodysize " + std::to_string(body_size) + "\n";
  for (const char* key : {"/UnderlinePosition", "/UnderlineThickness"}) {
    long at = find_definition(data, limit, key);
    if (at < 0) continue;
    int v = key_value_int(reinterpret_cast<const char*>(data + at), limit - at, value, sizeof value);
    if (v != 0) {
      long scaled = v;
      // An underline position of -100 in a font of 1000 units becomes -1500 at body size 15000.
      if (static_cast<double>(body_size) != units) scaled = std::lround(v * scale);
      out += std::string(key + 1) + " " + std::to_string(scaled) + "\n";
    } else {
      // A value that reads as 0 or as no number is passed on as the font's own text.
      out += std::string(key + 1) + " " + value + "\n";
    }
  }
  line("/UniqueID", "UniqueID");
  out += "EndFontMetrics\n";

  // The text is complete before the file is opened, and a failure to open or commit returns 1,
  // which the driver reports as result 9.
  orl::SafeFileWriter w(afm_path);
  if (!w.open()) return 1;
  w.write(out.data(), out.size());
  return w.commit() ? 0 : 1;
}
