// Sarvil: removes the hidden lines of every character of a BE font.
//
//   Sarvilier(source, target, name, status, messages, progress)
//
// Every character of the source is ordered, scaled to a 15000-unit em,
// turned into a polygon, reduced to its visible outline (Molvar's lghl_),
// converted back into Bezier contours that reuse the source curves where
// the outline still follows them, scaled back and written to the target
// (started empty, header named `name`, font values of the source). The
// progress callback receives "Converting Character %d" for each character
// and the failures of one: "Error in sorting contours: %d", "Error during
// calculation of hidden lines: %d" (the character is then written as it
// was read) and message-table entry 1 for a failed write.
// Status: 0; 101 missing or unreadable source (nothing is created); 102 the
// target cannot be created; 103 it cannot be saved; 104 no memory; 3 or 17
// when a character could not be read (the others are still done).
#pragma once

#pragma GCC visibility push(default)
extern "C" void Sarvilier(const char* source, const char* target, const char* name, int* status, char** messages,
                          void (*progress)(int, const char*));
#pragma GCC visibility pop
