/*
 * Creates and releases the glyph records of a job and writes their names and glyph indices as a
 * text table beside the font. Records start zero-filled, which lets the release walk the whole
 * capacity, used or not, and lets the writer recognise unused records by their null name. The
 * table is built in memory first and reaches its final place only with the writer's commit.
 */
#include "truetype/job/glyph_store.h"

#include <cstdio>
#include <cstdlib>
#include <new>

#include "import/sfnt/sfnt_file.h"
#include "platform/core/safe_write.h"

namespace orl::truetype {

namespace {

void free_record_buffers(GlyphRecord& r) {
  std::free(r.glyph_data);
  std::free(r.ps_name);
  std::free(r.talk);
  r.glyph_data = nullptr;
  r.ps_name = nullptr;
  r.talk = nullptr;
}

int write_n2g_text(const GlyphStore& store, const char* output_path) {
  SafeFileWriter out(n2g_path(output_path));
  if (!out.open()) return kTtCannotOpen;
  std::string text = "C character mapping file ;;\nVersion 002.000;;\nStarttable;;\nGlyInd;PSName\n";
  for (int k = 0; k < store.record_count && store.records != nullptr; ++k) {
    const GlyphRecord& r = store.records[k];
    // An unused record has glyph index 0, so it is the null name that keeps it out. An empty name
    // is still written, as in "12; ".
    if (r.ps_name == nullptr || r.glyph_index < 0) continue;
    text += std::to_string(r.glyph_index) + "; " + r.ps_name + "\n";
  }
  text += "Endtable;;\n";
  // The commit is reached only after a complete write.
  if (!out.write(text.data(), text.size()) || !out.commit()) return kTtCannotOpen;
  return 0;
}

}  // namespace

int new_glyph_store(GlyphStore*& store, int capacity) {
  store = new (std::nothrow) GlyphStore{};
  if (store == nullptr) return kTtNoMemory;
  if (capacity < 0) capacity = 0;
  store->record_count = capacity;
  // One record more than asked, so that capacity 0 has an array too.
  store->records = static_cast<GlyphRecord*>(std::calloc(static_cast<std::size_t>(capacity) + 1, sizeof(GlyphRecord)));
  if (store->records == nullptr) {
    // The count must match the missing array.
    store->record_count = 0;
    return kTtNoMemory;
  }
  return 0;
}

void free_glyph_store(GlyphStore*& store) {
  if (store == nullptr) return;
  if (store->placeholder != nullptr) {
    free_record_buffers(*store->placeholder);
    std::free(store->placeholder);
  }
  if (store->records != nullptr) {
    for (int k = 0; k < store->record_count; ++k) free_record_buffers(store->records[k]);
    std::free(store->records);
  }
  delete store;
  store = nullptr;
}

std::string n2g_path(const std::string& output_path) {
  // In "a.b/font" the dot belongs to the folder, so the suffix is appended.
  const std::size_t slash = output_path.rfind('/');
  const std::size_t dot = output_path.rfind('.');
  const bool has_extension = dot != std::string::npos && (slash == std::string::npos || dot > slash);
  return (has_extension ? output_path.substr(0, dot) : output_path) + ".n2g";
}

int write_n2g_file(const GlyphStore* store, const char* output_path) {
  if (store == nullptr || output_path == nullptr) return kTtCannotOpen;
  try {
    // Building the text can throw; callers get a status instead.
    return write_n2g_text(*store, output_path);
  } catch (const std::bad_alloc&) {
    return kTtNoMemory;
  }
}

}  // namespace orl::truetype
