// OpenType feature-file fragments from a VTM file, and the line routines
// for multi-line item texts and OpenType name entries.
//
// vtm2feat writes "base_table.txt", "name_table.txt", "head_table.txt" and
// "os_2_table.txt" into a directory: the BASE, name, head and OS/2 tables in
// feature-file syntax, with font-unit values scaled to a 1000-unit em
// (factor 1000 / Bodysize; 1000 / 15000 without Bodysize), rounded halves
// away from zero. Output paths are joined with '/' and refused when longer
// than the system's PATH_MAX less one.
#pragma once

// 0 success; the vtm_read status when the VTM file cannot be read; 1 when
// an output file cannot be written, a path is too long or "TTBase" is not
// two numbers. Warnings about missing keywords do not stop the run.
int vtm2feat(const char* vtm_path, const char* out_dir);
// The last warning of vtm2feat ("vtm2feat warning: ...\n"), or "".
const char* vtm2feat_message();

// Cuts text[0..length) at newlines into newly allocated, terminated
// strings (at most max): runs of newlines are one separator, so an empty
// line appears only when the text begins with a newline. A line whose
// allocation fails is left out. Returns the number stored.
int split_lines(const char* text, int length, char** lines, int max);
// Releases lines made by split_lines; returns 0.
int free_lines(char** lines, int count);

// Parses an OpenType name entry: up to four numbers (name id, platform,
// encoding, language; decimal, 0x hex or leading-0 octal), a text between
// the first and the last double quote, and a comment from the last '#'
// after that quote. Defaults: name 0, platform 3, encoding 1, language
// 1033 (encoding and language 0 for platform 1). Text and comment are cut
// to their size minus 1 and terminated; either buffer may be null. Returns
// 1 when the text has a character and the name id can be read, else 0.
int parse_name_entry(const char* line, int* name_id, int* platform, int* encoding, int* language, char* text,
                     int text_size, char* comment, int comment_size);
