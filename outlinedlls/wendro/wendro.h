// Wendro: checks the Bezier outlines of every character of a BE font and,
// with the write flag, corrects them into a new BE font.
//
//   Wendroier(source, target, name, extreme, straight, narrow, inflection,
//             peak_degrees, unused, write, status, messages, progress)
//
// Every finding goes as one text through progress(0, text); corrections
// (and their texts) only with a non-zero write flag, which alone makes the
// target (started empty, header named `name`, font values of the source).
// Messages name points by their number in the character as stored.
// Status: 0; 101 missing or unreadable source (nothing is created); 102 the
// target cannot be created; 103 it cannot be saved; 104 no memory; 3 or 17
// when a character could not be read (the others are still done).
#pragma once

#pragma GCC visibility push(default)
extern "C" void Wendroier(const char* source, const char* target, const char* name, float extreme_tolerance,
                          float straight_tolerance, float narrow_tolerance, float inflection_tolerance,
                          float peak_tolerance, int unused, int write, int* status, char** messages,
                          void (*progress)(int, const char*));
#pragma GCC visibility pop
