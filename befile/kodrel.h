// Kodrel: BE font files for other programs of the suite, as eight plain C
// functions. The caller owns every buffer (BEAllocMemory gives one set of
// seven work blocks per open font) and passes them to every call; Kodrel
// keeps only its table of open files by unit 1..99 (rws_unit_files, its
// own, not Haspin's) and the state of its record layer.
//
// Calling order for one font: BEAllocMemory, OpenBEFont (mode letter set to
// a blank first), optionally InitFontHeader on the font buffer to start an
// empty font, any number of ReadBEChar / ReadNextBEChar / WriteBEChar, then
// UpdateBEFont, then BEReleaseMemory.
//
// Statuses (int32 through the status pointer): 0 success, 3 read error or
// inconsistent record, 4 write error, 17 no room, 18 not found / no further
// character, 101 open failed, 102 create failed, 103 save or close failed.
//
// OpenBEFont opens for update, read-only when update access is denied
// (UpdateBEFont then only closes, 103 when a character was written), and
// creates a missing file with a fresh header (format "be", name from the
// path). A unit that is still open is closed, unwritten, first.
// UpdateBEFont saves and closes; a font started by InitFontHeader keeps
// nothing of the file's old contents. BEReleaseMemory closes, unwritten,
// a unit still open on the font buffer it frees.
//
// Characters are coded as the plain BE codec codes them: the points come
// back as written (no conic segments), in font units (header slot 16 = 1).
#pragma once

#include <cstdint>

#pragma GCC visibility push(default)
extern "C" {

void BEAllocMemory(std::int16_t** font, int* font_cap, float** header, int* header_cap, std::int16_t** dir,
                   int* dir_cap, std::int16_t** points, int* points_cap, std::int16_t** kinds, float** x, float** y,
                   int* point_cap);
void BEReleaseMemory(std::int16_t** font, int* font_cap, float** header, int* header_cap, std::int16_t** dir,
                     int* dir_cap, std::int16_t** points, int* points_cap, std::int16_t** kinds, float** x,
                     float** y, int* point_cap);
void OpenBEFont(const char* path, std::int16_t** font, int* font_cap, char* mode, int* unit, int* status);
void UpdateBEFont(const char* path, std::int16_t** font, int* font_cap, char* mode, int* unit, int* status);
void ReadBEChar(int* number, int* count, std::int16_t* kinds, float* x, float* y, int point_cap, char* mode,
                int* unit, int* status, std::int16_t* font, int font_cap, float* header, std::int16_t* dir,
                int dir_cap, std::int16_t* points, int points_cap);
void ReadNextBEChar(int* number, int* count, std::int16_t* kinds, float* x, float* y, int point_cap, char* mode,
                    int* unit, int* status, std::int16_t* font, int font_cap, float* header, std::int16_t* dir,
                    int dir_cap, std::int16_t* points, int points_cap);
void WriteBEChar(int* number, int* count, std::int16_t* kinds, float* x, float* y, char* mode, int* unit,
                 int* status, std::int16_t* font, int font_cap, float* header, std::int16_t* dir, int dir_cap,
                 std::int16_t* points, int points_cap);
// The eight values are header words 59..66; only their low 16 bits count.
void InitFontHeader(std::int16_t* header, const char* name, int w59, int w60, int w61, int w62, int w63, int w64,
                    int w65, int w66);

}  // extern "C"
#pragma GCC visibility pop
