/*
 * Carries out the commands that a command loop has read, by storing their values in the shared
 * blocks for characters, typefaces, stems and general settings. Each handler receives the command
 * number and the parameter arrays and picks its action by the number; a number it does not know
 * changes nothing. Most real values are stored times 100, and most lists grow with each command
 * until one clears them. A handler ends the input by setting the number to -1, which the loops
 * check after every call. Settings therefore depend on command order, as some commands refuse or
 * replace what an earlier one gave.
 */
#include "cmdsys/handlers.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "cmdsys/blocks.h"
#include "cmdsys/messages.h"
#include "cmdsys/units.h"

namespace orl::cmdsys {

namespace {

constexpr int kListOverflowWarning = 7;

// A message without a question (terminal only, or terminal and protocol).
void note(int message, int q) {
  int answer = 0;
  error_message({}, {}, {}, message, q, protocol_header, answer);
}

// A bad value: the message with "1=continue, <cr>=end"; "end" ends the input.
void bad_value(int& number, int message) {
  // The answer is preset to continue, so only a returned 0 ends the input.
  int answer = 1;
  error_message({}, {}, {}, message, 2, protocol_header, answer);
  if (answer == 0) number = -1;
}

// Unlike bad_value this asks no question: the input ends at once.
void list_overflow(int& number) {
  note(kListOverflowWarning, -2);
  number = -1;
}

// Callers pass the heading number 200 higher than the message record: 206 writes message 6.
void headline(int message) { write_message({}, {}, {}, message - 200, 1, protocol_header); }

// Appends names up to the first negative one; false on overflow (the list
// then holds what fitted).
bool append_names(const int* names, int* list, int& count, int capacity) {
  // The array has 80 entries, so a completely filled one needs no negative end mark.
  for (int k = 0; k < 80 && names[k] >= 0; ++k) {
    if (count >= capacity) return false;
    list[count++] = names[k];
  }
  return true;
}

// The configured limit counts only while it lies within the array; zero, negative or larger values
// fall back to the array size, so no append can pass its end.
int selection_capacity() {
  int cap = iounit.selection_capacity;
  return cap > 0 && cap <= kSelectionCapacity ? cap : kSelectionCapacity;
}

// `che` in range mode: takes the names out of the ranges.
void except_from_ranges(int& number, const int* names) {
  int* list = charsel.main;
  int& count = charsel.main_count;
  if (count <= 0) return;
  for (int k = 0; k < 80 && names[k] >= 0; ++k) {
    int v = names[k];
    // Taking 15 out of 10-20 leaves 10-14 and 16-20, taking 10 leaves 11-20, and taking 20 leaves
    // 10-19. If the last range goes, mode 4 stays with an empty list, and char_selected then
    // reports that nothing is selected.
    for (int j = 0; j + 1 < count; j += 2) {
      int f = list[j], l = list[j + 1];
      if (v < f || v > l) continue;
      // A range of one character must be tested first, since moving its start up by one would
      // leave a range that ends before it begins.
      if (f == l) {
        std::memmove(list + j, list + j + 2, sizeof(int) * static_cast<std::size_t>(count - j - 2));
        count -= 2;
      } else if (v == f) {
        list[j] = v + 1;
      } else if (v == l) {
        list[j + 1] = v - 1;
      } else {
        if (count + 2 > selection_capacity()) {
          list_overflow(number);
          return;
        }
        // The old end moves from j + 1 to j + 3 together with all later pairs. This frees two
        // places for the new end and the new start, and the order by start is kept.
        std::memmove(list + j + 3, list + j + 1, sizeof(int) * static_cast<std::size_t>(count - j - 1));
        list[j + 1] = v - 1;
        list[j + 2] = v + 1;
        count += 2;
      }
      // The name is done after the first range that holds it, and the search starts anew for the
      // next name.
      break;
    }
  }
}

// Mode -1 stands for no selection yet. The third list is left alone, as it does not depend on the
// mode.
void clear_selection() {
  charsel.main_count = 0;
  charsel.second_count = 0;
  cmdpar.selection_mode = -1;
  cmdpar.selection_defined = -1;
}

// `chg`: ranges kept ordered by their first character, and a target start.
void char_ranges(int& number, const int* names) {
  // Coming from another mode, the old selection is dropped even if no full pair follows, and the
  // mode then stays -1. In mode 4 the new pairs join the existing ranges.
  if (cmdpar.selection_mode != 4) {
    clear_selection();
    if (names[0] < 0 || names[1] < 0) return;
  }
  cmdpar.selection_mode = 4;
  cmdpar.selection_defined = 1;
  int* list = charsel.main;
  int& count = charsel.main_count;
  for (int k = 0; k + 1 < 80; k += 2) {
    int a = names[k], b = names[k + 1];
    if (a < 0) return;
    if (b >= 0) {
      // The ends may be given in either order: 20 10 is stored as 10-20.
      if (b < a) std::swap(a, b);
      if (count + 2 > selection_capacity()) {
        list_overflow(number);
        return;
      }
      // The new pair goes behind all pairs with the same or a smaller start. Adding 30-35 to 10-20
      // and 40-50 gives position 2, and 40-50 moves up by two entries. char_selected relies on
      // this order.
      int at = 0;
      while (at + 1 < count && list[at] <= a) at += 2;
      if (at > count) at = count;
      std::memmove(list + at + 2, list + at, sizeof(int) * static_cast<std::size_t>(count - at));
      list[at] = a;
      list[at + 1] = b;
      count += 2;
    } else {
      // A first name without a partner is the target start, and the whole selection moved there
      // must end at 65534 or below. Ranges 100-200 and 300-400 have a span of 300, so target 1000
      // reaches 1300, while 65300 would reach 65600 and gives message 4.
      long span = count > 0 ? static_cast<long>(list[count - 1]) - list[0] : 0;
      if (static_cast<long>(a) + span > 65534) {
        int answer = 1;
        error_message({}, {}, {}, 4, 2, protocol_header, answer);
        if (answer == 0) number = -1;
        return;
      }
      // There is a single target start, so a later one replaces it.
      charsel.second[0] = a;
      charsel.second_count = 1;
    }
  }
}

float x100(float r) { return r * 100.0f; }

// The three values are stored in reverse with a fixed zero in second place: 1, 2, 3 become 300, 0,
// 200, 100.
void zone(float* z, const float* r) {
  z[0] = x100(r[2]);
  z[1] = 0.0f;
  z[2] = x100(r[1]);
  z[3] = x100(r[0]);
}

// The stem value lists with their counts, for `tvx`.
void clear_stem_lists() {
  auto& s = stempar;
  // The arrays are cleared over their full length, not just up to their counts, because ptw and
  // pts also fill the places behind the counted values. The serif line lists are not touched;
  // commands 284 and 285 clear their own.
  for (float* l : {s.xsm, s.ysm, s.slm, s.xcm, s.ycm, s.txs, s.tys, s.txc, s.tyc, s.pts, s.xbm, s.ybm, s.txb, s.tyb})
    std::fill(l, l + kStemListCapacity, 0.0f);
  for (int* l : {s.xss, s.yss, s.sls, s.xcs, s.ycs, s.xbs, s.ybs}) std::fill(l, l + kStemListCapacity, 0);
  for (int* c : {&s.n_xsm, &s.n_ysm, &s.n_xcm, &s.n_ycm, &s.n_slm, &s.n_xss, &s.n_yss, &s.n_xcs, &s.n_ycs, &s.n_sls,
                 &s.n_txs, &s.n_tys, &s.n_txc, &s.n_tyc, &s.n_pts, &s.n_xbm, &s.n_ybm, &s.n_xbs, &s.n_ybs, &s.n_txb,
                 &s.n_tyb})
    *c = 0;
}

// Same rule as selection_capacity: a limit outside the array is replaced by the array size.
int stem_capacity() {
  int cap = stempar.capacity;
  return cap > 0 && cap <= kStemListCapacity ? cap : kStemListCapacity;
}

// The integer lists pass a null text and give only the common advice. Values that fitted before
// the overflow remain in the list.
void stem_overflow(int& number, const char* own_text) {
  if (own_text != nullptr) free_text(own_text);
  free_text("Use command tvx which works like chi for character input:");
  free_text("All previous entries for xsm,xss,ysm,yss,...ycm,ycs,slm,sls will be deleted");
  number = -1;
}

}  // namespace

// Reading stops at the first zero or negative value, so anything behind it is dropped: 1.2, 0.8,
// 0, 3 adds 120 and 80. New values go behind those already counted, and overflow is set only if a
// value is left over, not when the list is exactly full.
void collect_positive_reals(const float* reals, int n, float* list, int& count, int capacity, int& overflow) {
  overflow = 0;
  for (int k = 0; k < n && reals[k] > 0.0f; ++k) {
    if (count >= capacity) {
      overflow = 1;
      return;
    }
    list[count++] = x100(reals[k]);
  }
}

// The same rules as for the reals, but the values are stored unscaled.
void collect_positive_ints(const int* ints, int n, int* list, int& count, int capacity, int& overflow) {
  overflow = 0;
  for (int k = 0; k < n && ints[k] > 0; ++k) {
    if (count >= capacity) {
      overflow = 1;
      return;
    }
    list[count++] = ints[k];
  }
}

// Zeros are skipped instead of ending the list, and negative values are kept: 0, -1.5, 2 adds -150
// and 200.
void collect_nonzero_reals(const float* reals, int n, float* list, int& count, int capacity, int& overflow) {
  overflow = 0;
  for (int k = 0; k < n; ++k) {
    if (reals[k] == 0.0f) continue;
    if (count >= capacity) {
      overflow = 1;
      return;
    }
    list[count++] = x100(reals[k]);
  }
}

void exec_dialog_commands(int& number, const int* ints) {
  int i1 = ints[0];
  switch (number) {
    case 5: break;  // c
    case 1: cmdpar.echo = 1; break;
    case 2: cmdpar.protocol = 1; break;
    case 3: cmdpar.iex = i1; break;
    // This and rcf switch between the command file and manual input. command_available is left as
    // it is, which is what allows rcf to go back to the file.
    case 4:  // man
      if (cmdpar.command_file == 1) {
        cmdpar.command_file = 0;
      } else {
        note(22, -1);
      }
      break;
    case 17:  // rcf
      if (cmdpar.command_file == 1) {
        note(23, -1);
      } else if (cmdpar.command_available == 1) {
        cmdpar.command_file = 1;
      } else {
        note(85, -1);
      }
      break;
    case 18:  // prt
      if (i1 == 1 || i1 == 2) cmdpar.output_mode = i1;
      break;
    case 19:  // prp
      if (i1 == 1) protst.state = -1;
      // Value 2 resumes with state 0 if the protocol is still untouched and with 1 otherwise;
      // other values than 1 and 2 change nothing.
      if (i1 == 2) protst.state = protocol_untouched() ? 0 : 1;
      break;
    case 31:  // tes
      iounit.test_switch = 2;
      iounit.test_out = iounit.terminal_out2;
      break;
    case 30:  // pag
      // Lengths below 20 or above the limit become the limit itself: 10 gives the full page, not
      // 20.
      protst.page_length = (i1 < 20 || i1 > iounit.page_limit) ? iounit.page_limit : i1;
      break;
    case 29: cmdpar.ver = i1; break;
    case 28:  // rwp
      // assin4 sets state 2 when the parameter field is blank, so there is no unit to rewind.
      if (cmdpar.parameter_state != 2) {
        unit_rewind(iounit.parameter);
      } else {
        note(86, -1);
      }
      break;
    case 300:  // pus
      if (i1 < 0) {
        // A negative value empties the list. Otherwise the job's first typeface is added as it
        // stands now, so it has to be named before this command; beyond 20 entries nothing is
        // added and no message appears.
        cmdval.push_count = 0;
      } else if (cmdval.push_count >= 0 && cmdval.push_count < 20) {
        auto& e = cmdval.push[cmdval.push_count++];
        std::memcpy(e.name, tfsel.job.name[0], 10);
        std::memcpy(e.archive, tfsel.job.archive[0], 4);
        std::memcpy(e.ext, tfsel.job.ext[0], 2);
      }
      break;
    default: break;
  }
}

void exec_char_selection(int& number, const int* names) {
  cmdpar.rnr = 0;
  // Two pairs of numbers share an action: 13 acts as 10, and 156 acts as 157.
  int cmd = number == 13 ? 10 : number == 156 ? 157 : number;
  int cap = selection_capacity();
  switch (cmd) {
    // This clears everything, including the third list and both extra counts; cha below leaves
    // those alone.
    case 9:  // chi
      charsel.main_count = 0;
      charsel.second_count = 0;
      charsel.third_count = 0;
      charsel.count_a = 0;
      charsel.count_b = 0;
      cmdpar.selection_mode = -1;
      cmdpar.selection_defined = -1;
      break;
    case 10:  // cha
      charsel.main_count = 0;
      charsel.second_count = 0;
      cmdpar.selection_mode = 0;
      cmdpar.selection_defined = 1;
      break;
    // The third list is filled without regard to the selection mode, and changing the mode does
    // not clear it.
    case 14:  // chr
      if (!append_names(names, charsel.third, charsel.third_count, cap)) list_overflow(number);
      break;
    case 11:    // chs
    case 157:   // cts
    case 12: {  // che
      // With ranges in force the names are cut out of them; only without ranges does che start or
      // extend a list of excluded characters.
      if (cmd == 12 && cmdpar.selection_mode == 4) {
        except_from_ranges(number, names);
        break;
      }
      // chs and cts share mode 1, so one can follow the other without clearing its list, whereas a
      // change between them and che starts afresh. Repeated commands add up: chs 1 2 and then chs
      // 5 select 1, 2 and 5.
      int mode = cmd == 12 ? 2 : 1;
      if (cmdpar.selection_mode != mode) {
        clear_selection();
        // Without names a change of mode only clears the old selection and leaves the mode at -1.
        if (names[0] < 0) break;
        cmdpar.selection_mode = mode;
        cmdpar.selection_defined = 1;
      }
      bool fits = cmd == 157 ? append_names(names, charsel.second, charsel.second_count, cap)
                             : append_names(names, charsel.main, charsel.main_count, cap);
      if (!fits) list_overflow(number);
      break;
    }
    case 23: char_ranges(number, names); break;
    default: break;
  }
}

void exec_typeface_functions(int& number, const int* ints, const float*, const char* text, int text_len) {
  int i1 = ints[0];
  // Commands that only choose a function and print its heading. The second code applies when the
  // first integer is 1: command 20 selects function 1, or 8 with a 1. Where both codes are equal
  // the integer has no effect.
  struct Simple {
    int command, code, code_when_one, message;
  };
  static const Simple kSimple[] = {
      {20, 1, 8, 206},   {21, 2, 6, 209},   {22, 3, 7, 211},   {26, 5, 5, 285},   {65, 10, 10, 208},
      {240, 11, 11, 374}, {241, 12, 12, 375}, {242, 13, 14, 376}, {258, 16, 16, 380}, {259, 17, 17, 381},
      {271, 20, 20, 364}, {272, 21, 21, 365}, {289, 22, 22, 395}, {290, 23, 23, 396}, {291, 24, 24, 397},
      {299, 25, 25, 398}, {93, 26, 26, 399},
  };
  for (const Simple& s : kSimple) {
    if (s.command != number) continue;
    cmdpar.function = i1 == 1 ? s.code_when_one : s.code;
    headline(s.message);
    return;
  }
  switch (number) {
    // Both switches are cleared first, so at most one is on: 3 sets the second, 0 sets neither,
    // and any other value sets the first.
    case 25:  // cpy
      cmdpar.function = 4;
      cmdval.cpy_mode[0] = cmdval.cpy_mode[1] = 0;
      if (i1 == 3) {
        cmdval.cpy_mode[1] = 1;
      } else if (i1 != 0) {
        cmdval.cpy_mode[0] = 1;
      }
      headline(283);
      break;
    // With 1 the function returns to 0 and no heading is printed.
    case 64:  // reo
      if (i1 == 1) {
        cmdpar.function = 0;
      } else {
        cmdpar.function = 9;
        headline(207);
      }
      break;
    case 68:  // fth
      // A value from 1 to 4 is put in the hundreds, so 3 gives 315; everything else gives plain
      // 15.
      cmdpar.function = (i1 >= 1 && i1 <= 4) ? i1 * 100 + 15 : 15;
      headline(214);
      break;
    case 262:  // swp
      cmdpar.function = 18;
      cmdval.swp_mode = (i1 == 1 || i1 == 2) ? i1 : 0;
      headline(383);
      break;
    case 263:  // cty
      cmdpar.function = 19;
      // Both parts are on unless the value picks one: 1 keeps the first and 2 keeps the second.
      cmdval.cty[0] = cmdval.cty[1] = 1;
      if (i1 == 1) cmdval.cty[1] = 0;
      if (i1 == 2) cmdval.cty[0] = 0;
      headline(384);
      break;
    case 50:  // dat
      cmdpar.function = 35;
      // The field is blanked in full first, so a shorter text leaves nothing of the earlier one
      // behind it. At most 80 characters are copied.
      std::memset(cmdtext.dat, ' ', sizeof cmdtext.dat);
      if (text != nullptr) std::memcpy(cmdtext.dat, text, static_cast<std::size_t>(std::min(text_len, 80)));
      headline(239);
      break;
    case 24:  // ssc
      if (i1 == 1 || i1 == 2) cmdpar.ssc = 1;
      if (i1 == 0) cmdpar.ssc = 0;
      // This second switch is set anew by each call, even for values that leave the first one
      // unchanged.
      cmdpar.ssc2 = i1 == 2 ? 1 : 0;
      break;
    case 92: cmdpar.hex = i1; break;
    case 277: cmdval.acw = 1; break;
    default: break;
  }
}

void exec_typ(int&, const char* names, const char* exts) {
  // The names lie packed in steps of 10 columns and the extensions in steps of 2, without
  // terminators. All three typefaces are replaced together, so a blank entry overwrites an earlier
  // name.
  for (int k = 0; k < 3; ++k) {
    std::memcpy(tfsel.job.name[k], names + 10 * k, 10);
    std::memcpy(tfsel.job.ext[k], exts + 2 * k, 2);
  }
}

void exec_arc(int&, const int* archives) {
  // An archive is four characters without a terminator: 7 becomes 0007, a negative number leaves
  // blanks, and a number above 9999 shows as four asterisks because it has no room.
  for (int k = 0; k < 3; ++k) {
    char* a = tfsel.job.archive[k];
    std::memset(a, ' ', 4);
    int v = archives[k];
    if (v < 0) continue;
    if (v > 9999) {
      std::memcpy(a, "****", 4);
      continue;
    }
    char buf[8];
    std::snprintf(buf, sizeof buf, "%04d", v);
    // Only the four digits are copied; the terminator from snprintf stays in the buffer.
    std::memcpy(a, buf, 4);
  }
}

void exec_stem_params(int& number, const int* ints, const float* reals) {
  auto& s = stempar;
  const float r1 = reals[0];
  const int i1 = ints[0];
  int cap = stem_capacity();
  int overflow = 0;
  // Describes a command that appends reals to a stem list: where the values and their count live,
  // the text for an overflow, and whether the list excludes the use of ptw.
  struct RealList {
    int command;
    float* list;
    int* count;
    const char* text;
    bool ptw_family;
  };
  const RealList kReal[] = {
      {108, s.xsm, &s.n_xsm, "Too many straight x-stems specified. Entries from xsm,.. are summed up like chs", false},
      {110, s.ysm, &s.n_ysm, "Too many straight y-stems specified. Entries from ysm,.. are summed up like chs", false},
      {112, s.slm, &s.n_slm, "Too many serifs specified. Entries from slm,.. are summed up like chs", false},
      {114, s.xcm, &s.n_xcm, "Too many curved x-stems specified. Entries from xcm,.. are summed up like chs", false},
      {116, s.ycm, &s.n_ycm, "Too many curved y-stems specified. Entries from ycm,.. are summed up like chs", false},
      {278, s.xbm, &s.n_xbm, "Too many bodoni x-stems specified. Entries from xbm,.. are summed up like chs", false},
      {279, s.ybm, &s.n_ybm, "Too many bodoni y-stems specified. Entries from ybm,.. are summed up like chs", false},
      {266, s.txs, &s.n_txs, nullptr, true},
      {267, s.tys, &s.n_tys, nullptr, true},
      {268, s.txc, &s.n_txc, nullptr, true},
      {269, s.tyc, &s.n_tyc, nullptr, true},
      {280, s.txb, &s.n_txb, nullptr, true},
      {281, s.tyb, &s.n_tyb, nullptr, true},
  };
  for (const RealList& l : kReal) {
    if (l.command != number) continue;
    // The single lists of this family and ptw exclude each other, and whichever comes first wins.
    // The later one is refused with a text, but the input goes on. Lists 280 and 281 belong to the
    // family too.
    if (l.ptw_family) {
      if (cmdval.ptw_given != 0) {
        free_text("Command ptw + additional txs,tys,txc,tyc not allowed.");
        free_text("Values from command ptw are used");
        return;
      }
      cmdval.txs_given = 1;
    }
    // At most 20 values come with one command, but they join those of earlier commands, so the
    // capacity can be exceeded only over several commands or with a small limit.
    collect_positive_reals(reals, 20, l.list, *l.count, cap, overflow);
    if (overflow != 0) stem_overflow(number, l.text);
    return;
  }
  struct IntList {
    int command;
    int* list;
    int* count;
  };
  const IntList kInt[] = {{109, s.xss, &s.n_xss}, {111, s.yss, &s.n_yss}, {113, s.sls, &s.n_sls},
                          {115, s.xcs, &s.n_xcs}, {117, s.ycs, &s.n_ycs}, {282, s.xbs, &s.n_xbs},
                          {283, s.ybs, &s.n_ybs}};
  for (const IntList& l : kInt) {
    if (l.command != number) continue;
    collect_positive_ints(ints, 20, l.list, *l.count, cap, overflow);
    if (overflow != 0) stem_overflow(number, nullptr);
    return;
  }
  switch (number) {
    case 51: s.ptb = x100(r1); break;
    case 101:
      // Both grid values must be positive; if one is not, neither is stored and the old grid
      // remains.
      if (ints[0] > 0 && ints[1] > 0) {
        s.grid[0] = ints[0];
        s.grid[1] = ints[1];
      } else {
        bad_value(number, 47);
      }
      break;
    case 102:
      if (r1 > 0.0f) {
        s.body_size = x100(r1);
      } else {
        bad_value(number, 48);
      }
      break;
    case 103: zone(s.pba, reals); break;
    case 104: s.pbm = x100(r1); break;
    case 105:  // ptw
      if (cmdval.txs_given != 0) {
        free_text("Commands txs,tys,txc,tyc + additional ptw not allowed");
        free_text("Values from txs,tys,txc,tyc are used");
        break;
      }
      cmdval.ptw_given = 1;
      for (int k = 0; k < 4; ++k) s.ptw[k] = x100(reals[k]);
      // Each list counts one value, yet the whole array is filled with it, so any index reads the
      // same number.
      s.n_txs = s.n_tys = s.n_txc = s.n_tyc = 1;
      std::fill(s.txs, s.txs + kStemListCapacity, s.ptw[0]);
      std::fill(s.tys, s.tys + kStemListCapacity, s.ptw[1]);
      std::fill(s.txc, s.txc + kStemListCapacity, s.ptw[2]);
      std::fill(s.tyc, s.tyc + kStemListCapacity, s.ptw[3]);
      break;
    case 106: s.psh = x100(r1); break;
    case 107:  // pts: a full list stops collecting without a message
      collect_positive_reals(reals, 20, s.pts, s.n_pts, cap, overflow);
      // A single value in total is spread over the rest of the list. A later pts command appends
      // at index 1 and so replaces the copies one by one.
      if (s.n_pts == 1) std::fill(s.pts + 1, s.pts + kStemListCapacity, s.pts[0]);
      s.pts_value = x100(r1);
      break;
    case 118: s.psa = i1; break;
    case 119:
      // Stored without the factor 100, and a value of zero or less keeps the old one. Command 144
      // writes the same field.
      if (r1 > 0.0f) s.pto = r1;
      break;
    case 120: cmdpar.ppa = i1; break;
    case 284:
    case 285: {
      bool upper = number == 284;
      float* list = upper ? s.tsl : s.bsl;
      int& count = upper ? s.n_tsl : s.n_bsl;
      int scap = s.serif_capacity > 0 && s.serif_capacity <= kSerifLineCapacity ? s.serif_capacity
                                                                                 : kSerifLineCapacity;
      // Unlike the stem lists these start empty with each command, so a new command replaces the
      // earlier lines instead of adding to them. They have their own, separate capacity.
      count = 0;
      std::fill(list, list + kSerifLineCapacity, 0.0f);
      collect_nonzero_reals(reals, 20, list, count, scap, overflow);
      if (overflow != 0) {
        free_text(upper ? "Too many upper seriflines specified" : "Too many lower seriflines specified");
        number = -1;
      }
      break;
    }
    case 298: s.cgr = i1; break;
    case 246: s.fhl = i1; break;
    case 270:
    case 243:
    case 244:
    case 245:
    case 247:
    case 248: clear_stem_lists(); break;
    default: break;
  }
}

void exec_group_23(int& number, const int* ints, const float* reals) {
  auto& v = cmdval;
  switch (number) {
    case 190:
      for (int k = 0; k < 3; ++k) v.sgr[k] = ints[k];
      break;
    case 191: v.sbs = x100(reals[0]); break;
    case 192: v.slw = ints[0]; break;
    default: {
      // The order of this table is the order of the command numbers: 231 sets asl and 238 sets
      // dap. The range test below keeps the index within its eight entries.
      i32* eight[] = {&v.asl, &v.acu, &v.lsl, &v.mle, &v.mac, &v.mic, &v.acp, &v.dap};
      if (number >= 231 && number <= 238) *eight[number - 231] = ints[0];
      break;
    }
  }
}

void exec_group_22(int& number, const int* ints, const float* reals, const int* names) {
  auto& v = cmdval;
  const float r1 = reals[0];
  const int i1 = ints[0];
  switch (number) {
    case 177: zone(v.mba, reals); break;
    case 178: v.msh = x100(r1); break;
    case 179: v.mma = x100(r1); break;
    case 180: v.mmi = x100(r1); break;
    case 181: v.mbm = x100(r1); break;
    // The sign is dropped and the value is not scaled.
    case 182: v.ssb = std::fabs(r1); break;
    // The value is a character name, not an integer parameter; -1 stands for none.
    case 188: v.mse = names != nullptr ? names[0] : -1; break;
    case 221:
      if (i1 >= 1 && i1 <= 3) v.fsk = i1;
      break;
    case 222: v.vsc = x100(r1); break;
    case 223: v.hsc = x100(r1); break;
    case 225: v.vse = x100(r1); break;
    case 224:
      // Any value outside this set is ignored and the earlier setting stays.
      if (i1 == 1 || i1 == 2 || i1 == 3 || i1 == 11 || i1 == 12 || i1 == 13) v.fst = i1;
      break;
    case 183:
    case 184:
    case 185:
    case 186:
    case 187:
    // These commands change no setting; they only give message 1.
    case 189: note(1, -1); break;
    default: break;
  }
}

void exec_group_18(int& number, const int* ints, const float* reals) {
  auto& v = cmdval;
  const float r1 = reals[0];
  const int i1 = ints[0];
  switch (number) {
    case 136:
      // This command yields only 0 or 1, since mode 2 is reserved for command 137. The copy in
      // un_copy is kept equal in both.
      cmdpar.un_mode = i1 == 1 ? 1 : 0;
      v.un_copy = cmdpar.un_mode;
      break;
    case 137:
      cmdpar.un_mode = 2;
      v.un_copy = 2;
      break;
    case 138: v.upz = x100(r1); break;
    case 139: v.uad = x100(r1); break;
    case 140: v.uac = i1 == 1 ? 1 : 0; break;
    case 141: v.ure = i1 == 1 ? 1 : 0; break;
    case 142: v.uhs = i1 == 1 ? 1 : 0; break;
    case 143:
      if (r1 > 0.0f) {
        v.fac = r1;
      } else {
        bad_value(number, 64);
      }
      break;
    case 144:
      if (r1 > 0.0f) stempar.pto = r1;
      // The copy is taken even if the value was not positive, so it then picks up the value
      // already in stempar, which command 119 may have set.
      v.uto = stempar.pto;
      break;
    case 145: zone(v.uba, reals); break;
    case 146: v.ush = x100(r1); break;
    case 147: v.uma = x100(r1); break;
    case 148: v.umi = x100(r1); break;
    case 149: v.ubm = x100(r1); break;
    case 150:
      if (r1 > 0.0f) {
        v.uni = x100(r1);
      } else {
        bad_value(number, 65);
      }
      break;
    case 151:
      // In mode 3, which assin4 sets for certain parameter files, the two values are ignored
      // without a message.
      if (cmdpar.selection_mode != 3) {
        v.uco[0] = ints[0];
        v.uco[1] = ints[1];
      }
      break;
    default: break;
  }
}

void exec_group_11(int& number, const int* ints, const float* reals) {
  switch (number) {
    case 73: cmdval.usc_sbl.usc = ints[0]; break;
    case 74: cmdval.usc_sbl.sbl = x100(reals[0]); break;
    case 91: {
      int i1 = ints[0], i2 = ints[1];
      if (i1 < 0 || i1 > 999) {
        bad_value(number, 45);
        break;
      }
      cmdpar.fli = i1;
      // The switch needs both a first value of 1, 11 or 12 and a second value of 1: 11 1 stores
      // 11, switch 1 and 100 in fli_second. A first value out of range leaves all three as they
      // were.
      cmdval.fli_switch = ((i1 == 1 || i1 == 11 || i1 == 12) && i2 == 1) ? 1 : 0;
      cmdval.fli_second = i2 * 100;
      break;
    }
    default: break;
  }
}

void exec_group_7(int& number, const int* ints, const float* reals) {
  const float r1 = reals[0];
  const int i1 = ints[0];
  // Returns the position of the last value that is not zero, so zeros in between count: 1, 0, 2
  // gives 3, and all zeros give 0.
  auto last_nonzero = [](const float* values) {
    int n = 0;
    for (int k = 0; k < 20; ++k)
      if (values[k] != 0.0f) n = k + 1;
    return n;
  };
  switch (number) {
    case 53:
      if (i1 >= 0 && i1 <= 3) {
        cmdpar.fdv = i1;
      } else {
        bad_value(number, 34);
      }
      break;
    // The sense is turned round: 1 stores 0 and everything else stores 1.
    case 56: cmdpar.cww = i1 == 1 ? 0 : 1; break;
    // Values 0 and 2 are kept; all others count as 1.
    case 57: cmdpar.cau = i1 == 0 ? 0 : i1 == 2 ? 2 : 1; break;
    case 58:
      if (r1 > 0.0f) cmdpar.cto = r1;
      break;
    case 59: cmdpar.nba = (i1 >= 0 && i1 <= 20) ? i1 : 0; break;
    case 67: cmdpar.nbc = (i1 >= 0 && i1 <= 20) ? i1 : 0; break;
    case 60:
    case 66: {
      float* values = number == 60 ? cmdpar.dba : cmdpar.dbc;
      for (int k = 0; k < 20; ++k) values[k] = x100(reals[k]);
      int n = last_nonzero(values);
      // The count follows from the values given and replaces one set by 59 or 67. If all values
      // are zero the list is cleared but the earlier count stays.
      if (n > 0) (number == 60 ? cmdpar.nba : cmdpar.nbc) = n;
      break;
    }
    // The scaled value is stored squared, so 0.5 becomes 50 times 50, or 2500, and the sign is
    // lost.
    case 61: cmdpar.ulr = x100(r1) * x100(r1); break;
    case 62: cmdpar.llr = x100(r1) * x100(r1); break;
    // The angle is given in degrees and stored as its tangent: 45 gives about 1 and 0 gives 0.
    case 63: {
      const float pi = 3.141593f;
      float a = r1 * pi / 180.0f;
      cmdpar.ian = std::sin(a) / std::cos(a);
      break;
    }
    case 129: cmdpar.dcu = i1; break;
    case 158:
      // Stored as a square without the factor 100, so 2 becomes 4. Command 160 works the same way,
      // while 159 stores its value as given.
      if (r1 > 0.0f) cmdval.ttp = r1 * r1;
      break;
    case 159:
      if (r1 > 0.0f) cmdval.ten = r1;
      break;
    case 160:
      if (r1 > 0.0f) cmdval.tpd = r1 * r1;
      break;
    default: break;
  }
}

}  // namespace orl::cmdsys
