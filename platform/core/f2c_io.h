// The run-time library of the engine code (libf2c, Debian's libf2c2-dev):
// unit-numbered formatted and list-directed I/O, internal formatted writes,
// blank-padded string compare and copy, rounding to nearest.
//
// Include this header instead of <f2c.h>: it removes the header's
// lower-case macros (abs, min, max, ...) that break the C++ standard
// headers, and declares the library's functions, for which <f2c.h> gives
// no prototypes. Debian's header makes integer, logical, ftnlen and ftnint
// 32 bits wide; never mix in a header that makes them `long`.
//
// Always set the error flags of the control blocks (cierr, oerr, cerr, aerr
// = 1): with them the functions return a nonzero status; without them the
// library prints a message and aborts the process.
//
// A unit that is written without an explicit open goes to the file
// "fort.N" in the current directory.
//
// Programs call orl::f2c_init() once from main (it opens the standard units
// and arranges f_exit at exit), as the library's own main would.
#pragma once

#include <f2c.h>

#undef abs
#undef dabs
#undef min
#undef max
#undef dmin
#undef dmax
#undef bit_test
#undef bit_clear
#undef bit_set
#undef qbit_clear
#undef qbit_set

extern "C" {
void f_init(void);
void f_exit(void);

integer f_open(olist* a);
integer f_clos(cllist* a);
integer f_rew(alist* a);
integer f_back(alist* a);
integer f_end(alist* a);
integer f_inqu(inlist* a);

// External formatted write and read on a unit.
integer s_wsfe(cilist* a);
integer e_wsfe(void);
integer s_rsfe(cilist* a);
integer e_rsfe(void);
// Internal formatted write and read (into and from a character buffer).
integer s_wsfi(icilist* a);
integer e_wsfi(void);
integer s_rsfi(icilist* a);
integer e_rsfi(void);
// List-directed write and read on a unit.
integer s_wsle(cilist* a);
integer e_wsle(void);
integer s_rsle(cilist* a);
integer e_rsle(void);
// One item of a formatted or list-directed transfer.
integer do_fio(ftnint* number, char* ptr, ftnlen len);
integer do_lio(ftnint* type, ftnint* number, char* ptr, ftnlen len);

// Blank-padded strings: compare (trailing blanks ignored), copy (pads with
// blanks or truncates), concatenate, index, length.
integer s_cmp(const char* a, const char* b, ftnlen la, ftnlen lb);
void s_copy(char* a, const char* b, ftnlen la, ftnlen lb);
void s_cat(char* lp, char* rpp[], ftnint rnp[], ftnint* np, ftnlen ll);
integer i_indx(const char* a, const char* b, ftnlen la, ftnlen lb);
integer i_len(const char* s, ftnlen n);

// Rounding to nearest, halves away from zero.
integer i_nint(real* x);
integer i_dnnt(doublereal* x);
double d_nint(doublereal* x);
double r_nint(real* x);
}

namespace orl {

// Initialises libf2c's units once per process and registers f_exit (which
// flushes and closes every unit) with atexit. Further calls do nothing.
void f2c_init();

}  // namespace orl
