// The generator job: the fixed sequence from the typeface to the font file.
#include "truetype/job/generate/tt_generator.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "cmdsys/command_loop.h"
#include "fontfiles/vtm_file.h"
#include "import/sfnt/sfnt_file.h"
#include "truetype/tables/driver/tt_tables_driver.h"
#include "truetype/tables/kern_build.h"
#include "truetype/tables/post_table.h"
#include "truetype/tables/table_common.h"
#include "truetype/tables/vert_tables.h"
#include "truetype/job/tt_job.h"

namespace orl::truetype {

namespace {

// The last text handed to the callback (a path in it is never cut).
std::string callback_text;

// The callback is optional; with a null one the messages still appear in the listing on standard
// output.
void to_callback(MsgProcedure cb, const char* text) {
  if (cb != nullptr) cb(0, text);
}

// The layout columns of a job (key identifiers, -1 when missing).
struct Columns {
  // A negative column means the layout table lacks it or it holds nothing. row_number and row_text
  // check for that, so their callers need no test of their own.
  int index = 0, key = -1, mac = -1, unicode = -1, second = -1, ps_name = -1, glyind = -1, statclass = -1,
      variant = -1, component = -1;
};

// Writes out only on success. A missing column or an empty cell therefore leaves the caller's
// default in place, such as the -1 of the fields in GlyphCodes.
bool row_number(const ChaTable& t, int column, std::int32_t row, std::int32_t& out) {
  if (column < 0) return false;
  std::int16_t count = 0;
  // The lookup stores through a pointer to the variable, so its width has to follow the column:
  // type 1 is read into 16 bits and then widened with its sign.
  if (ChaGetKeyType(t, column) == 1) {
    std::int16_t v = -1;
    ChaLookup(t, 0, column, &row, &count, &v, 1);
    if (count < 1) return false;
    out = v;
    return true;
  }
  std::int32_t v = -1;
  ChaLookup(t, 0, column, &row, &count, &v, 1);
  if (count < 1) return false;
  out = v;
  return true;
}

// Never returns null: a missing column, an empty cell and a null pointer all give "", so the
// result can be used as text directly.
const char* row_text(const ChaTable& t, int column, std::int32_t row) {
  if (column < 0) return "";
  std::int16_t count = 0;
  char* v = nullptr;
  ChaLookup(t, 0, column, &row, &count, &v, 1);
  return count > 0 && v != nullptr ? v : "";
}

// Tells whether some row has this value in its key column. Room for one row number is enough,
// because only the count is used.
bool is_row_key(const ChaTable& t, int key, std::int32_t value) {
  std::int16_t count = 0;
  std::int32_t row = -1;
  ChaLookup(t, key, 0, &value, &count, &row, 1);
  return count > 0;
}

// Holds what one run acquires, so that each early return of generate_tt_font releases it through
// the destructor. The pointers start as null because a run may stop before they are filled.
struct Job {
  TtJobFiles files;
  TtJobSettings s;
  ChaTable layout{};
  ZiFile* typeface = nullptr;
  ZiChar work{};
  ControlValueLists cv{};
  SfntFile* sfnt = nullptr;
  GlyphStore* store = nullptr;
  ComponentArrays arrays;
  std::vector<std::int32_t> components;
  Job() {
    ChaInit(&layout);
    zi_char_init(work);
  }
  ~Job() {
    free_component_arrays(arrays);
    free_glyph_store(store);
    free_sfnt_file(&sfnt);
    ChaFree(&layout);
    close_source_typeface(typeface);
    zi_pairs_free(cv);
    zi_char_free(work);
  }
};

// Handles one layout row in one pass; rows that do not belong to the pass return early. Example: a
// row without components, with key 65 and variant 500, converts character 65 in pass 0, nothing in
// pass 1 and character 500 in pass 2, unless 500 is itself the key of a row.
void convert_row(Job& job, const Columns& col, int pass, std::int32_t j, float scale, MsgProcedure cb, bool zb) {
  const ChaTable& t = job.layout;
  std::int16_t n = 0;
  // The buffer's size limits how many components the lookup may return. In pass 2 this is skipped
  // and n stays 0, so variants are read without components.
  if (pass < 2 && col.component >= 0 && !job.components.empty()) {
    std::int16_t got = 0;
    ChaLookup(t, 0, col.component, &j, &got, job.components.data(), static_cast<std::int16_t>(job.components.size()));
    n = got;
  }
  if (pass == 0 && n != 0) return;
  if (pass == 1 && n == 0) return;
  GlyphCodes codes;
  std::int32_t character = 0;
  // A row without a value in the key column is passed over without a message.
  if (!row_number(t, col.key, j, character)) return;
  std::int32_t variant = 0;
  const bool has_variant = row_number(t, col.variant, j, variant);
  if (pass < 2) {
    // Only the first two passes fill the codes. A glyph made in pass 2 keeps the defaults: -1 for
    // its codes, an empty name and variant 0.
    if (has_variant) codes.variant = variant;
    row_number(t, col.mac, j, codes.mac_code);
    row_number(t, col.unicode, j, codes.unicode);
    row_number(t, col.glyind, j, codes.glyph_index);
    row_number(t, col.second, j, codes.second_code);
    codes.ps_name = row_text(t, col.ps_name, j);
  } else {
    // A variant that is also the key of a row has its turn in pass 0 or 1, with that row's codes,
    // so it is not converted again here.
    if (!has_variant || is_row_key(t, col.key, variant)) return;
    character = variant;
  }
  // n is passed by reference and can come back as 0 when the components cannot be used. Everything
  // below must use this new n, not the number found in the table.
  int st = read_char_with_components(*job.typeface, static_cast<std::uint32_t>(character), job.components.data(), n,
                                     job.arrays);
  if (st != 0) {
    // Memory failures and character numbers below 1 are reported against the typeface file, other
    // failures against the character. In both cases only this row is lost and the job goes on.
    if (character < 1 || st == 17) {
      report_tt_file_error(st, job.files.source);
    } else {
      std::printf("!f%4.4d! Typeface %s character %lu not read.\n", st, job.files.source,
                  static_cast<unsigned long>(character));
      char code[32];
      std::snprintf(code, sizeof code, "!f%4.4d!", st);
      // The text is kept in the namespace-level string, so the pointer handed to the callback
      // outlives this call and holds until the next message replaces it.
      callback_text = std::string(code) + " Typeface " + job.files.source + " character " +
                      std::to_string(static_cast<unsigned long>(character)) + " not read.";
      to_callback(cb, callback_text.c_str());
    }
    return;
  }
  // Entries 0 to n are the character and its components. Their hints must go before the conversion
  // reads them; an editable source keeps them even when the job is unhinted.
  if (job.s.unhinted && !job.s.editable_source)
    for (int i = 0; i <= n; ++i) zi_hints_free(job.arrays.chars[i].hints);
  const bool editable = job.s.editable_source != 0;
  st = zb ? convert_glyph_zbtt(job.arrays, n, job.s.tolerance, scale, job.work, job.cv, codes, editable, job.store)
          : convert_glyph_tt(job.arrays, n, job.s.tolerance, scale, job.work, job.cv, codes, editable, job.store);
  const unsigned long number = static_cast<unsigned long>(character);
  // A duplicate also gives status 0, so this message does not prove that a record was added to the
  // store.
  if (st == 0) {
    std::printf("%scharacter %lu converted to TrueType-Format.\n", n > 0 ? "        composite " : "        ", number);
    callback_text = "character " + std::to_string(number) + " converted to TrueType-Format.";
  } else {
    std::printf("!f%4.4d! character %lu not converted to TrueType-Format.\n", st, number);
    char code[32];
    std::snprintf(code, sizeof code, "!f%4.4d!", st);
    callback_text = std::string(code) + " character " + std::to_string(number) + " not converted to TrueType-Format.";
  }
  to_callback(cb, callback_text.c_str());
}

void run_job(MsgProcedure cb, bool zb) {
  TtJobFiles files;
  TtJobSettings settings;
  int status = 0;
  read_tt_job(files, settings, status);
  if (status != 0) return;
  generate_tt_font(files, settings, cb, zb);
}

}  // namespace

// The order of the steps is fixed by their data: stems feed the control values, these feed the
// glyph conversion, and the stored glyphs feed the tables. A failure in any of these steps prints
// its message and returns before write_sfnt_file is reached.
void generate_tt_font(const TtJobFiles& files, const TtJobSettings& settings, MsgProcedure cb, bool zb) {
  Job job;
  job.files = files;
  job.s = settings;
  if (job.s.name_variant != 0) {
    std::printf("Typeface %s: name variants are not supported.\n", job.files.source);
    return;
  }
  const std::string vtm = vtm_path_of(job.files.source);
  // Kerning kind from the second typeface's extension.
  int kerning_kind = 0;
  std::string kerning_path = job.files.second ? job.files.second : "";
  {
    const std::size_t slash = kerning_path.rfind('/');
    const std::size_t dot = kerning_path.rfind('.');
    // The dot must follow the last slash and have a character after it; only that first character
    // decides. Thus "x.afm" gives 1, "x.ttf" gives 2, and "a.b/font" has no extension, stays 0 and
    // loses its path.
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash) && dot + 1 < kerning_path.size()) {
      const char c = kerning_path[dot + 1];
      if (c == 'a' || c == 'A') kerning_kind = 1;
      if (c == 't' || c == 'T') kerning_kind = 2;
    }
    if (kerning_kind == 0) kerning_path.clear();
  }
  int st = open_source_typeface(job.files.source, vtm.c_str(), job.typeface);
  if (st != 0) {
    report_tt_file_error(st, job.files.source);
    return;
  }
  ZiFile& tf = *job.typeface;
  // The unit size is the divisor of the scale, so zero must be replaced first. With the 15000 set
  // here and a grid of 2048 the scale is about 0.1365.
  if (tf.fohd.unit_size == 0) tf.fohd.unit_size = 15000;
  std::int16_t grid = job.s.grid[0];
  float scale = static_cast<float>(grid) / static_cast<float>(tf.fohd.unit_size);

  st = ChaRead(job.files.layout, &job.layout);
  if (st != 0) {
    // The table reader has its own status numbers. They are translated to those of
    // report_tt_file_error: 1 to cannot open, 2 to no memory, anything else to cannot read.
    report_tt_file_error(st == 1 ? 5 : st == 2 ? 17 : 3, job.files.layout);
    return;
  }
  const ChaTable& t = job.layout;
  Columns col;
  col.index = ChaGetKeyId(t, "INDEX");
  col.mac = ChaGetKeyId(t, "QDNum");
  col.unicode = ChaGetKeyId(t, "UNINum");
  col.key = ChaGetKeyId(t, job.files.key_column);
  // A code column that is null, empty or "UNINum" is not a second column, since UNINum is read as
  // the Unicode column anyway.
  const bool second_named = job.files.code_column != nullptr && job.files.code_column[0] != '\0' &&
                            std::strcmp(job.files.code_column, "UNINum") != 0;
  col.second = second_named ? ChaGetKeyId(t, job.files.code_column) : -1;
  // The key column is required, but one of the three code columns is enough. When the check fails,
  // each missing column is listed.
  if (col.key < 0 || (col.mac < 0 && col.unicode < 0 && col.second < 0)) {
    if (col.key < 0) std::printf("Coloumn %s is missing in file %s.", job.files.key_column, job.files.layout);
    if (col.mac < 0) std::printf("Coloumn QDNum is missing in file %s.", job.files.layout);
    if (second_named && col.second < 0)
      std::printf("Coloumn %s is missing in file %s.", job.files.code_column, job.files.layout);
    if (col.unicode < 0) std::printf("Coloumn UNINum is missing in file %s.", job.files.layout);
    std::fflush(stdout);
    return;
  }
  col.ps_name = ChaGetKeyId(t, "PSName");
  col.glyind = ChaGetKeyId(t, "GlyInd");
  col.statclass = ChaGetKeyId(t, "StatClass");
  col.variant = ChaGetKeyId(t, "BrennoVNum");
  // A variant column without any values is treated as missing, which turns off both pass 2 and the
  // vertical tables.
  const std::int32_t variant_count = col.variant >= 0 ? ChaCountValues(t, col.variant) : 0;
  if (variant_count == 0) col.variant = -1;
  const std::int32_t rows = ChaGetNoOfEntries(t);
  int r = 0;
  col.component = ChaGetKeyId(t, "BrennoComp");
  if (col.component >= 0 && ChaCountValues(t, col.component) > 0) {
    // r becomes the size of the component buffer used for every row. It stops at 99 because entry
    // 0 of the 100 component entries belongs to the character itself.
    r = ChaCountKey(t, col.component);
    if (r > kComponentCapacity - 1) r = kComponentCapacity - 1;
    try {
      job.components.assign(static_cast<std::size_t>(r), 0);
    } catch (const std::bad_alloc&) {
      report_tt_file_error(17, job.files.output);
      return;
    }
  } else {
    col.component = -1;
  }
  // The store's capacity is the smaller of two estimates. With 300 typeface characters, 10
  // variants, 200 rows and r = 2 they are 510 and 610, so 510 is taken; with r = 0 the second is
  // 210 and wins. A character count of 0xFFFFFFFF counts as 0, and 64 bits keep the product from
  // overflowing.
  std::int64_t capacity = static_cast<std::int64_t>(tf.char_count == 0xFFFFFFFFu ? 0 : tf.char_count) +
                          variant_count + rows;
  const std::int64_t bound = static_cast<std::int64_t>(r) * rows + variant_count + rows;
  if (bound < capacity) capacity = bound;
  if (capacity > 0x7FFFFFF) capacity = 0x7FFFFFF;

  int y_stem = 0, x_stem = 0;
  // An editable source needs the stems even when the job is unhinted. If the evaluation is
  // skipped, both stems stay 0.
  const bool hinted_mode = !job.s.unhinted || job.s.editable_source;
  if (col.statclass > 0 && hinted_mode) {
    std::printf("Statistical evaluation of Typeface %s ", job.files.source);
    st = find_standard_stems(tf, job.work, t, col.index, col.key, col.statclass, y_stem, x_stem);
    if (st != 0) {
      std::printf("failed : ERROR %ld.\n", static_cast<long>(st));
      return;
    }
    std::printf("completed.\n");
  }
  // A typeface without pair lists is handled like one whose lists are empty, so the reference
  // below is valid in either case.
  ZiPairsBlock empty_lists{};
  const ZiPairsBlock& typeface_lists = tf.pairs ? *tf.pairs : empty_lists;
  if (job.s.editable_source) {
    std::printf("Creation of CVT valus for Typeface %s ", job.files.source);
    st = make_source_control_values(tf, job.work, scale, y_stem, x_stem, t, col.index, col.unicode, col.key, job.cv);
    if (st != 0) {
      std::printf("failed : ERROR %ld.\n", static_cast<long>(st));
      return;
    }
    std::printf("completed.\n");
  } else {
    const PlainStemValues v = plain_stem_values(job.s, y_stem, x_stem);
    st = make_plain_control_values(typeface_lists, scale, v.y_stem, v.x_stem, v.y_cut_in, v.x_cut_in, v.y_min_distance,
                                   v.x_min_distance, job.cv);
    if (st != 0) {
      report_tt_file_error(17, job.files.output);
      return;
    }
  }
  // The work character points at the job's control values rather than holding its own, so both
  // have to live as long as the conversion runs.
  job.work.pairs = &job.cv;
  // Only the count is reset, and it has to happen before the first glyph is converted.
  if (job.s.drop_height_list == 1 && !job.s.editable_source) cv_heights(job.cv).count = 0;
  std::int32_t largest_glyind = 0;
  const std::uint16_t mac_flags = check_mac_standard_order(t, col.index, col.glyind, col.ps_name, col.mac, largest_glyind);
  if (new_sfnt_file(&job.sfnt, job.files.output) != 0) {
    report_tt_file_error(5, job.files.output);
    return;
  }
  // On failure the store's header may already be allocated; the Job destructor frees it.
  if (new_glyph_store(job.store, static_cast<int>(capacity)) != 0) {
    report_tt_file_error(17, job.files.output);
    return;
  }
  // The pass is the outer loop, so all plain rows are done before the first composite, and all
  // composites before the first variant.
  for (int pass = 0; pass < 3; ++pass) {
    if (pass == 1 && col.component < 0) continue;
    if (pass == 2 && col.variant < 0) continue;
    for (std::int32_t j = 0; j < rows; ++j) convert_row(job, col, pass, j, scale, cb, zb);
  }
  std::fflush(stdout);
  // The job's language code is three characters without an end; the
  // builders take it as a text.
  char language[4] = {'E', 'N', 'G', '\0'};
  if (job.files.language != nullptr) std::memcpy(language, job.files.language, 3);
  char message[kDriverMessageSize] = {};
  // The builders' warnings (a name cut to fit, a clamped value) go to the
  // job's listing as well.
  struct SinkScope {
    TableMessageSink previous;
    ~SinkScope() { set_table_message_sink(previous); }
  } sink_scope{set_table_message_sink(cb)};
  st = build_tt_tables(tf, job.cv, job.s.dropout_threshold, job.s.dropout_rule, grid, col.second, language,
                       job.s.unhinted, job.s.editable_source, job.s.os2_option, largest_glyind, mac_flags, scale,
                       job.store, job.sfnt, message);
  if (st != 0) {
    std::printf("%s\n", message);
    return;
  }
  if (col.variant >= 0) {
    st = build_vert_mort_table(variant_count, job.store, job.sfnt);
    if (st == 0) st = build_vert_gsub_table(variant_count, job.store, job.sfnt);
    if (st != 0) {
      std::printf("Error %d when generating MORT table.\n", st);
      return;
    }
  }
  // st is 0 here, since every earlier failure has returned; a job without kerning therefore passes
  // the check below. A spacing record takes precedence over the second typeface's metrics.
  if (job.s.spacing_record != 0) {
    const SpacingKernTables spacing;
    st = build_kern_from_spacing(job.s.kerning_threshold, scale, spacing, job.store, job.sfnt);
  } else if (kerning_kind != 0 && !kerning_path.empty()) {
    st = build_kern_from_metrics(kerning_kind, kerning_path.c_str(), job.files.layout, job.s.kerning_threshold,
                                 job.sfnt);
  }
  if (st != 0) {
    std::printf("Error %d when generating KERN table.\n", st);
    return;
  }
  // The mapping file comes before the font, so a failure here leaves the font unwritten.
  st = write_n2g_file(job.store, job.files.output);
  if (st != 0) {
    std::printf("Error %d while creating additional name 2 GID mapping file", st);
    std::fflush(stdout);
    return;
  }
  if (write_sfnt_file(job.sfnt, job.files.output) == 0)
    std::printf("successful completion.\n");
  else
    std::printf("error in processing %s.\n", job.files.output);
  std::fflush(stdout);
}

// A setting of 0 means not set: the stems then fall back to the statistics, the cut-ins and
// minimum distances to the struct's defaults.
PlainStemValues plain_stem_values(const TtJobSettings& s, int y_stem, int x_stem) {
  PlainStemValues v;
  v.y_stem = s.y_stem ? s.y_stem : y_stem;
  v.x_stem = s.x_stem ? s.x_stem : x_stem;
  if (s.x_cut_in) v.x_cut_in = s.x_cut_in;
  if (s.y_cut_in) v.y_cut_in = s.y_cut_in;
  if (s.x_min_distance) v.x_min_distance = s.x_min_distance;
  if (s.y_min_distance) v.y_min_distance = s.y_min_distance;
  // Stems within a factor of two of each other are made one.
  if (v.y_stem <= 2 * v.x_stem && v.x_stem <= 2 * v.y_stem) {
    v.y_stem = v.x_stem;
    v.y_cut_in = v.x_cut_in;
  }
  return v;
}

// "x/f.zi" becomes "x/f.vtm", while "a.b/font" becomes "a.b/font.vtm" because its dot belongs to
// the folder. A null path gives just ".vtm".
std::string vtm_path_of(const char* source_path) {
  const std::string p = source_path ? source_path : "";
  const std::size_t slash = p.rfind('/');
  const std::size_t dot = p.rfind('.');
  const bool ext = dot != std::string::npos && (slash == std::string::npos || dot > slash);
  return (ext ? p.substr(0, dot) : p) + ".vtm";
}

// When the open fails, the typeface is already released and null. When the metrics run out of
// memory, 17 is returned with the typeface still open, and the caller must close it.
int open_source_typeface(const char* source_path, const char* vtm_path, ZiFile*& typeface) {
  typeface = zi_file_new();
  if (typeface == nullptr) return 17;
  const int st = zi_open(*typeface, 4, source_path, 60000);
  if (st != 0) {
    close_source_typeface(typeface);
    return st;
  }
  const int v = vtm_read(vtm_path, 1, typeface->info);
  // Only lack of memory counts as a failure; every other status of the metrics file is dropped and
  // the typeface is used without it.
  return v == 17 ? 17 : 0;
}

// Clears the caller's pointer, so calling it again, as the Job destructor does after a failed
// open, has no effect.
void close_source_typeface(ZiFile*& typeface) {
  if (typeface == nullptr) return;
  zi_file_close(*typeface);
  delete typeface;
  typeface = nullptr;
}

// Statuses outside the list, 7002 for example, end up as an internal error.
void report_tt_file_error(int status, const char* path) {
  const char* p = path ? path : "";
  switch (status) {
    case 1: case 2: case 5: std::printf("Unable to open file %s\n", p); break;
    case 3: std::printf("Unable to read from file %s\n", p); break;
    case 4: std::printf("Unable to write to file %s\n", p); break;
    case 15: std::printf("Cannot read %s because the byte order is wrong\n", p); break;
    case 16: case 17: std::printf("Not enough memory during processing file %s\n", p); break;
    default: std::printf("Internal error in file %s\n", p); break;
  }
  std::fflush(stdout);
}

// Returns 0 even when the job failed; the outcome is found only in the listing and the callback's
// messages.
int tt1(MsgProcedure callback, void*) {
  run_job(callback, false);
  return 0;
}

int zbtt(MsgProcedure callback, void*) {
  run_job(callback, true);
  return 0;
}

// Starts from the existing entries and replaces two of them, so the rest of the set is installed
// unchanged.
void install_tt_job() {
  cmdsys::TtGenerator g = tt_generator_entries();
  g.tt1 = tt1;
  g.zbtt = zbtt;
  cmdsys::install_tt_generator(g);
}

}  // namespace orl::truetype
