// Constant initial data of the command and message table: the 300 command
// entries (name padded to three columns, kind letter) in command-number order,
// and the 424 message records without their trailing blanks.
// Generated once from the command and message lists; edit with care, record
// numbers are referred to by number throughout the engines.
#include "cmdsys/cmdtab_data.h"

namespace orl::cmdsys::data {

// Supplies the fixed contents behind the writable command and message table: four-character
// command entries, a handler group for each command, and the message texts. The three arrays are
// tied together by position alone: index n - 1 of the first two describes the same command n, and
// index n - 1 of the last is message n. Entries and texts are what init_command_tables puts into
// cmdtab, entries first, while the groups have no place in the 80-column records. There is no code
// here, so the order of the initializers is the whole contract, and inserting or removing one
// renumbers those after it.
const char* const kCommandEntries[300] = {
    "l  -",  // 1
    "p  -",  // 2
    "iexi",  // 3
    "man-",  // 4
    "c  -",  // 5
    "ini-",  // 6
    "run-",  // 7
    "end-",  // 8
    "chi-",  // 9
    "cha-",  // 10
    "chsc",  // 11
    "chec",  // 12
    "sea-",  // 13
    "chrc",  // 14
    "typt",  // 15
    "arca",  // 16
    "rcf-",  // 17
    "prti",  // 18
    "prpi",  // 19
    "deli",  // 20
    "savi",  // 21
    "resi",  // 22
    "chgc",  // 23
    "ssci",  // 24
    "cpyi",  // 25
    "reni",  // 26
    "lngq",  // 27
    "rwp-",  // 28
    "veri",  // 29
    "pagi",  // 30
    "tes-",  // 31
    "mari",  // 32
    "spir",  // 33
    "msbi",  // 34
    "msrr",  // 35
    "doui",  // 36
    "texr",  // 37
    "slor",  // 38
    "posr",  // 39
    "edgi",  // 40
    "iaor",  // 41
    "iair",  // 42
    "iadr",  // 43
    "basr",  // 44
    "shtr",  // 45
    "smar",  // 46
    "smir",  // 47
    "stmr",  // 48
    "fmki",  // 49
    "datq",  // 50
    "ptbr",  // 51
    "wwo-",  // 52
    "fdvi",  // 53
    "apfr",  // 54
    "abki",  // 55
    "cwwi",  // 56
    "caui",  // 57
    "ctor",  // 58
    "nbai",  // 59
    "dbar",  // 60
    "ulrr",  // 61
    "llrr",  // 62
    "ianr",  // 63
    "reoi",  // 64
    "reci",  // 65
    "dbcr",  // 66
    "nbci",  // 67
    "fthi",  // 68
    "dsii",  // 69
    "zuri",  // 70
    "sbar",  // 71
    "sbci",  // 72
    "usci",  // 73
    "sblr",  // 74
    "sbir",  // 75
    "sbdr",  // 76
    "sbrr",  // 77
    "sbm-",  // 78
    "sbfr",  // 79
    "sbor",  // 80
    "gpzr",  // 81
    "gadr",  // 82
    "gaci",  // 83
    "gbor",  // 84
    "gbnr",  // 85
    "gshr",  // 86
    "gmar",  // 87
    "gmir",  // 88
    "gbmr",  // 89
    "gtor",  // 90
    "flii",  // 91
    "hexi",  // 92
    "wqj-",  // 93
    "rotr",  // 94
    "xre-",  // 95
    "yre-",  // 96
    "per-",  // 97
    "shir",  // 98
    "nrpi",  // 99
    "shsi",  // 100
    "pgri",  // 101
    "bosr",  // 102
    "pbar",  // 103
    "pbmr",  // 104
    "ptwr",  // 105
    "pshr",  // 106
    "ptsr",  // 107
    "xsmr",  // 108
    "xssi",  // 109
    "ysmr",  // 110
    "yssi",  // 111
    "slmr",  // 112
    "slsi",  // 113
    "xcmr",  // 114
    "xcsi",  // 115
    "ycmr",  // 116
    "ycsi",  // 117
    "psai",  // 118
    "ptor",  // 119
    "ppai",  // 120
    "pgtr",  // 121
    "plpi",  // 122
    "raor",  // 123
    "rair",  // 124
    "ovlr",  // 125
    "angr",  // 126
    "rdtr",  // 127
    "csbr",  // 128
    "dcui",  // 129
    "ksli",  // 130
    "apoi",  // 131
    "antr",  // 132
    "disr",  // 133
    "dicr",  // 134
    "kcui",  // 135
    "un i",  // 136
    "ek -",  // 137
    "upzr",  // 138
    "uadr",  // 139
    "uaci",  // 140
    "urei",  // 141
    "uhsi",  // 142
    "facr",  // 143
    "utor",  // 144
    "ubar",  // 145
    "ushr",  // 146
    "umar",  // 147
    "umir",  // 148
    "ubmr",  // 149
    "unir",  // 150
    "ucoi",  // 151
    "zp -",  // 152
    "zt -",  // 153
    "ps -",  // 154
    "zr -",  // 155
    "stss",  // 156
    "ctsc",  // 157
    "ttpr",  // 158
    "tenr",  // 159
    "tpdr",  // 160
    "cahr",  // 161
    "mihr",  // 162
    "cadr",  // 163
    "midr",  // 164
    "miar",  // 165
    "bovr",  // 166
    "bomr",  // 167
    "sovr",  // 168
    "somr",  // 169
    "oamr",  // 170
    "balr",  // 171
    "lalr",  // 172
    "malr",  // 173
    "oalr",  // 174
    "stor",  // 175
    "syfi",  // 176
    "mbar",  // 177
    "mshr",  // 178
    "mmar",  // 179
    "mmir",  // 180
    "mbmr",  // 181
    "ssbr",  // 182
    "btsi",  // 183
    "mbds",  // 184
    "mbgs",  // 185
    "mbxs",  // 186
    "mbcs",  // 187
    "mses",  // 188
    "tbbr",  // 189
    "sgri",  // 190
    "sbsr",  // 191
    "slwi",  // 192
    "dszr",  // 193
    "lspr",  // 194
    "stwr",  // 195
    "rpxi",  // 196
    "intr",  // 197
    "rpyi",  // 198
    "cswr",  // 199
    "anir",  // 200
    "conr",  // 201
    "ico-",  // 202
    "shar",  // 203
    "fakr",  // 204
    "asbr",  // 205
    "vpmi",  // 206
    "vpai",  // 207
    "vdsi",  // 208
    "gco-",  // 209
    "fcli",  // 210
    "ssai",  // 211
    "chnc",  // 212
    "sbnr",  // 213
    "klir",  // 214
    "mdbr",  // 215
    "mdcr",  // 216
    "ssii",  // 217
    "tabi",  // 218
    "tati",  // 219
    "tai-",  // 220
    "fski",  // 221
    "vscr",  // 222
    "hscr",  // 223
    "fsti",  // 224
    "vser",  // 225
    "cofr",  // 226
    "dfui",  // 227
    "ncli",  // 228
    "dbti",  // 229
    "swii",  // 230
    "asli",  // 231
    "acui",  // 232
    "lsli",  // 233
    "mlei",  // 234
    "maci",  // 235
    "mici",  // 236
    "acpi",  // 237
    "dapi",  // 238
    "citq",  // 239
    "v34i",  // 240
    "v43i",  // 241
    "lisi",  // 242
    "olmi",  // 243
    "iol-",  // 244
    "olpr",  // 245
    "fhli",  // 246
    "noci",  // 247
    "acoi",  // 248
    "ishi",  // 249
    "vgfr",  // 250
    "xyvr",  // 251
    "radr",  // 252
    "alpr",  // 253
    "ther",  // 254
    "phir",  // 255
    "imgi",  // 256
    "ch3q",  // 257
    "sa3i",  // 258
    "re3i",  // 259
    "lpxi",  // 260
    "ct4i",  // 261
    "swpi",  // 262
    "ctyi",  // 263
    "cenr",  // 264
    "rnri",  // 265
    "txsr",  // 266
    "tysr",  // 267
    "txcr",  // 268
    "tycr",  // 269
    "tvx-",  // 270
    "v54-",  // 271
    "v45-",  // 272
    "smyr",  // 273
    "ezur",  // 274
    "ewlr",  // 275
    "aisi",  // 276
    "acw-",  // 277
    "xbmr",  // 278
    "ybmr",  // 279
    "txbr",  // 280
    "tybr",  // 281
    "xbsi",  // 282
    "ybsi",  // 283
    "tslr",  // 284
    "bslr",  // 285
    "adxi",  // 286
    "adyi",  // 287
    "kswi",  // 288
    "rep-",  // 289
    "cmp-",  // 290
    "srt-",  // 291
    "cspr",  // 292
    "adpi",  // 293
    "levi",  // 294
    "cktr",  // 295
    "cinq",  // 296
    "cutq",  // 297
    "cgri",  // 298
    "zkm-",  // 299
    "pusi",  // 300
};

// Element n - 1 is the handler group of command n, the value on which the caller's switch
// branches. Groups run from 1 to 31, so an unsigned char is wide enough. Zero is kept out of the
// table because command_group returns it for a number outside 1 to 300; a zero here would make a
// valid command look like an invalid number. Too few values compile without an error and leave
// exactly such zeros at the end.
const unsigned char kCommandGroups[300] = {
    2, 2, 2, 2, 2, 1, 20, 19, 3, 3, 3, 3, 3, 3, 6, 8, 2, 2, 2, 4,  // 1..20
    4, 4, 3, 4, 4, 4, 27, 2, 2, 2, 2, 5, 5, 5, 5, 5, 5, 5, 5, 24,  // 21..40
    24, 24, 24, 24, 24, 24, 24, 24, 15, 4, 13, 9, 7, 28, 28, 7, 7, 7, 7, 7,  // 41..60
    7, 7, 7, 4, 4, 7, 7, 4, 28, 9, 9, 9, 11, 11, 9, 9, 9, 9, 9, 9,  // 61..80
    10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 11, 4, 4, 9, 9, 9, 9, 9, 9, 9,  // 81..100
    13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13,  // 101..120
    14, 15, 16, 16, 16, 16, 16, 9, 7, 17, 17, 17, 17, 17, 17, 18, 18, 18, 18, 18,  // 121..140
    18, 18, 18, 18, 18, 18, 18, 18, 18, 18, 18, 5, 5, 5, 5, 3, 3, 7, 7, 7,  // 141..160
    21, 21, 21, 21, 21, 21, 21, 21, 21, 21, 21, 21, 21, 21, 21, 21, 22, 22, 22, 22,  // 161..180
    22, 22, 22, 22, 22, 22, 22, 22, 22, 23, 23, 23, 29, 29, 29, 29, 24, 29, 9, 24,  // 181..200
    24, 24, 24, 24, 24, 12, 12, 12, 26, 26, 9, 26, 26, 26, 26, 26, 9, 26, 26, 26,  // 201..220
    22, 22, 22, 22, 22, 26, 26, 26, 26, 26, 23, 23, 23, 23, 23, 23, 23, 23, 27, 4,  // 221..240
    4, 4, 25, 25, 25, 25, 25, 25, 30, 30, 30, 30, 30, 30, 30, 30, 31, 4, 4, 24,  // 241..260
    31, 4, 4, 9, 5, 13, 13, 13, 13, 13, 4, 4, 9, 24, 24, 9, 4, 13, 13, 13,  // 261..280
    13, 13, 13, 13, 13, 15, 15, 15, 4, 4, 4, 9, 15, 15, 15, 27, 27, 13, 4, 2,  // 281..300
};

// Element n - 1 is message n and fills record n + 15 of cmdtab, behind the 15 command records.
// Message 1 is record 16, message 363 is record 378, and message 424 is record 439, the last one.
// Callers select messages by number, so a text may be reworded in place, but a new one must not be
// inserted in the middle: everything after it would be reported under the wrong number.
const char* const kMessages[424] = {
    "!f001! illegal command",  // 1
    "!f002! illegal integer parameter",  // 2
    "!f003! illegal real parameter",  // 3
    "!f004! illegal character name",  // 4
    "!f005! illegal typeface name",  // 5
    "!f006! illegal archive name",  // 6
    "?f007? character name list overflow",  // 7
    "!f008! name from-1-typeface not specified",  // 8
    "!f009! character names not specified",  // 9
    "!f010! character names illegal with parameter file",  // 10
    "!f011! illegal serif name",  // 11
    "!f012! archive (typedirectory) full",  // 12
    "!f013! from-1-typeface and to-typeface must be the same",  // 13
    "!f014! to-typeface and from-1-typeface must be different",  // 14
    "!f015! from-2-typeface and from-1-typeface must be different",  // 15
    "!f016! from-1-format must be specified",  // 16
    "!f017! illegal file name",  // 17
    "!f018! illegal or unsufficient parameters",  // 18
    "?f019? illegal character name @3a2@@",  // 19
    "!f020! name from-2-typeface not specified",  // 20
    "!f021! name to-typeface not specified",  // 21
    "!f022! command \"man\" from terminal illegal",  // 22
    "!f023! command \"rcf\" in commandfile illegal",  // 23
    "!f024! archive (characterfile) full",  // 24
    "!f025! typeface  @5a2@@@@@@.@a2@ not found",  // 25
    "?f026? illegal typeface name @5a2@@@@@@.@a2@",  // 26
    "!f027! typeface   @5a2@@@@@@.@a2@ locked",  // 27
    "!f028! archive name not specified",  // 28
    "?f029? typeface @5a2@@@@@@.@a2@ character   @3a2@@  locked",  // 29
    "!f030! no function specified",  // 30
    "!f031! change of function illegal",  // 31
    "!f032! illegal parameters for basic layout",  // 32
    "?f033? too many digitizations caused byspikes",  // 33
    "!f034! illegal function switch",  // 34
    "!f035! no function specified",  // 35
    "!f036! # baselines not specified",  // 36
    "?f037? dig-mist",  // 37
    "!f038! no function specified",  // 38
    "!f039! no function specified",  // 39
    "!f040! no negative factor for stems allowed",  // 40
    "!f041! illegal unit",  // 41
    "!f042! illegal function for reference point",  // 42
    "?f043? name .sb-typeface not specified",  // 43
    "!f044! illegal parameter(s) for speciallayout",  // 44
    "!f045! illegal function",  // 45
    "!f046! no function specified",  // 46
    "!f047! illegal grid specification",  // 47
    "!f048! illegal bodysize",  // 48
    "?f049? no drafting data",  // 49
    "?f050? more than @i4@ x-stem borders",  // 50
    "?f051? more than @i4@ y-stem borders",  // 51
    "?f052? more than @i4@ x-curve stem borders",  // 52
    "?f053? more than @i4@ y-curve stem borders",  // 53
    "!f054! no grid specified",  // 54
    "!f055! no bodysize specified",  // 55
    "!f056! illegal menu command",  // 56
    "!f057! no function specified",  // 57
    "?f058? odd pixel size",  // 58
    "!f059! character @3a2@@ has still menu commands",  // 59
    "?f060? copy of single serifs illegal",  // 60
    "!f061! copy of whole typeface to itself illegal",  // 61
    "?f062? character @3a2@@: no serif @3a2@",  // 62
    "!f063! lenght of text array 0 mm",  // 63
    "!f064! illegal factor expansion/condensation",  // 64
    "!f065! illegal unit",  // 65
    "!f066! no function specified",  // 66
    "!f067! no unit specified",  // 67
    "!f068! no factor specified",  // 68
    "?f069? more than 11 contours",  // 69
    "!f070! function \"delete\" not specified !!!",  // 70
    "!f071! function \"save\" not specified !!!",  // 71
    "!f072! function \"restore\" not specified!!!",  // 72
    "!f073! function \"copy\" not specified !!!",  // 73
    "!f074! function  not specified !!!",  // 74
    "!f075! to-archive and from-archive mustbe the same",  // 75
    "!f076! typeface   @5a2@@@@@@.@a2@  already exists",  // 76
    "!f077! typeface  @5a2@@@@@@.@a2@ character  @3a2@@ already exists",  // 77
    "!f078! to-character and from-character must be different",  // 78
    "?f079? character  @3a2@@ notproperly unitized",  // 79
    "?f080? character  @3a2@@ : possible overlap of protection zones",  // 80
    "!f081! typeface  @5a2@@@@@@.@a2@ is being deleted or saved",  // 81
    "!f082! typeface  @5a2@@@@@@.@a2@ already exists",  // 82
    "?f083? too many parameters",  // 83
    "!f084! failed to access archive",  // 84
    "!f085! no command file specified",  // 85
    "!f086! no parameter file specified",  // 86
    "?f087? typeface  @5a2@@@@@@.@a2@ character  @3a2@@ not found",  // 87
    "!f088! character description not complete or wrong",  // 88
    "!f089! illegal command or parameters",  // 89
    "!f090! no grid specified",  // 90
    "!f091! no bodysize specified",  // 91
    "!f092! no negative factor for serifs or no negative serif length allowed",  // 92
    "?f093? odd pixel size",  // 93
    "!f094! isl@i4@ vwn@i5@@ name@3a2@@ part@i5@@ rms@i4@ @i5@@ i37@i4@ knm @i5@@",  // 94
    "?f095? character  @3a2@@ too wide",  // 95
    "?f096? character  @3a2@@ : negative x-coords",  // 96
    "?f097? character  @3a2@@ scanning not possible",  // 97
    "!f098! typeface  @5a2@@@@@@.@a2@ not found or locked",  // 98
    "!f099! typeface  @5a2@@@@@@.@a2@ is being processed",  // 99
    "!f100! from- and to-character list do not match",  // 100
    "!f101! device or data error",  // 101
    "!f102! device full",  // 102
    "!f103! dig-mist",  // 103
    "?f104? adjustment error",  // 104
    "!f105! correction not possible",  // 105
    "?f106? character  @3a2@@ unaltered",  // 106
    "?f107? character  @3a2@@ only partially corrected",  // 107
    "?f108? character  @3a2@@ : possible overlap of protection zones",  // 108
    "!f109! no function specified",  // 109
    "!f110! no serif-menu command specified",  // 110
    "!f111! no menu command for character elements specified",  // 111
    "!f112! no serif height specified",  // 112
    "!f113! no serif length specified",  // 113
    "!f114! palcro failure (@6a2@@@@@@@@@)",  // 114
    "!f115! no parameter for additional points specified",  // 115
    "!f116! palcro failure (@6a2@@@@@@@@/@3a2@@/@i5@@)",  // 116
    "!f117! character  @5a2@@@@@@ : interpolation       not possible",  // 117
    "?f118? typeface @5a2@@@@@@.@a2@ character @5a2@@@@@@ not superseded",  // 118
    "?f119? typeface @5a2@@@@@@.@a2@ character @3a2@@ part @i5@@ neg x",  // 119
    "!f120! character @3a2@@ codeerror during read",  // 120
    "!f121! character @3a2@@ codeerror during write",  // 121
    "?f122? typeface @5a2@@@@@@.@a2@ character @3a2@@ code violation",  // 122
    "!f123! font overflow",  // 123
    "?f124? typeface @5a2@@@@@@.@a2@ character @3a2@@ part @i5@@ improper contour",  // 124
    "?f125? file @10a2@@@@@@@@@@@@@@@ not found",  // 125
    "?f126? no vector format in file @10a2@@@@@@@@@@@@@@@",  // 126
    "?f127? character  @3a2@@ does not have vector format",  // 127
    "?f128? character  @3a2@@ error in vector format (err-nr: @i4@)",  // 128
    "?f129? typeface  @5a2@@@@@@.@a2@ character @3a2@@  contour not closed",  // 129
    "?f130? resulting character  @3a2@@ too big for vector buffer",  // 130
    "!f131! illegal character name >@3a2@@<",  // 131
    "!f132! character name >@3a2@@< does notmatch character nr : @3a2@@",  // 132
    "!f133! character @5a2@@@@@@ has no contour",  // 133
    "!f134! illegal character mode for font creation !!!",  // 134
    "!f135! illegal parameter value",  // 135
    "!f136! typeface @5a2@@@@@@.@a2@ character @3a2@@ : input file too long",  // 136
    "!f137! typeface @5a2@@@@@@.@a2@ character @3a2@@ : scan data not correct",  // 137
    "!f138! typeface @5a2@@@@@@.@a2@ character @3a2@@ : no contour found",  // 138
    "!f139! typeface @5a2@@@@@@.@a2@ character @3a2@@ : more than @i4@ segments",  // 139
    "!f140! typeface @5a2@@@@@@.@a2@ character @3a2@@ : @i4@",  // 140
    "!f141! resulting character too big for data buffer",  // 141
    "!f142! failed to access scratch file",  // 142
    "!f143! typeface @5a2@@@@@@.@a2@ data file error ,  status=@i4@",  // 143
    "!f144! typeface @5a2@@@@@@.@a2@ buffer overflow",  // 144
    "!f145! no serif recognition",  // 145
    "?f146? more than @i4@ x-stem borders",  // 146
    "?f147? more than @i4@ y-stem borders",  // 147
    "?f148? more than @i4@ x-curve stem borders",  // 148
    "?f149? more than @i4@ y-curve stem borders",  // 149
    "?f150? typeface @5a2@@@@@@.@a2@ character @3a2@@ part @i5@@: no reference point",  // 150
    "!f151! maximal @i4@ classes allowed",  // 151
    "!f152! no start member in class @i4@",  // 152
    "!f153! file @10a2@@@@@@@@@@@@@@@ error during read",  // 153
    "!f154! file @10a2@@@@@@@@@@@@@@@ error during write",  // 154
    "!f155! file @10a2@@@@@@@@@@@@@@@ cannot be opened",  // 155
    "!f156! no sufficient data buffer",  // 156
    "?f157? char @3a2@@ contour-following error (err-nr: @i4@)",  // 157
    "?f158? char @3a2@@ improper contour",  // 158
    "?f159? char @3a2@@ too many contours",  // 159
    "!f160! internal array overflow @10a2@@@@@@@@@@@@@@@",  // 160
    "!f161! syntax error : @10a2@@@@@@@@@@@@@@@",  // 161
    "!f162! file @10a2@@@@@@@@@@@@@@@ already open",  // 162
    "!f163! typeface @5a2@@@@@@.@a2@ char              @3a2@@:too many data:@i4@",  // 163
    "!f164! typeface @5a2@@@@@@.@a2@ char               @3a2@@:bad geometry:@i4@",  // 164
    "!f165! no operation mode specified,                command: @2a2@",  // 165
    "!f166! illegal operation mode, command: @2a2@",  // 166
    "!f167! hl : no to character specified",  // 167
    "!f168! hl : overlap list overflow",  // 168
    "!f169! hl?",  // 169
    "!f170! norm-character not specified",  // 170
    "!f171! spacing table not specified",  // 171
    "!f172! illegal number of classes in spacing table   @i4@",  // 172
    "!f173! illegal spacing table",  // 173
    "!f174! illegal class @i4@",  // 174
    "!f175! dig point not found",  // 175
    "!f176! typeface @5a2@@@@@@.@a2@ signet @3a2@@ not  found",  // 176
    "!f177! subfile or sizerange not specified",  // 177
    "!f178! keyword not found in parameterfile",  // 178
    "!f179! from-format and to-format must be the same",  // 179
    "!f180! character has too many scanlines",  // 180
    "!f181! conversion not possible",  // 181
    "!f182! serif number must be less than 1000",  // 182
    "!f183! no contour specified",  // 183
    "!f184! character @3a2@@ : no conversion to vs      format",  // 184
    "!f185! internal data error  @10a2@@@@@@@@@@@@@@@",  // 185
    "!f186! syntax error in parameter file :             @10a2@@@@@@@@@@@@@@@",  // 186
    "!f187! typeface @5a2@@@@@@.@a2@ must get extension @a2@ !!",  // 187
    "!f188! typeface   @5a2@@@@@@.@a2@  does not match version 4 rules",  // 188
    "!f189! italic angle does not match existing typeface ! input will be ignored",  // 189
    "!f190!  scanning direction does not match !         input will be ignored",  // 190
    "!f191!  grid does not match existing typeface!      input will be ignored",  // 191
    "!f192!bodysize does not match existing typeface!    input will be ignored",  // 192
    "!f193! not a valid change in scanning direction",  // 193
    "!f194! to-format must be specified",  // 194
    "!f195! typeface @10a2@@@@@@@@@@@@@@@ : reorganization was not possible",  // 195
    "!f196! old version of typeface @10a2@@@@@@@@@@@@@@@ can not be deleted",  // 196
    "!f197! no interpolation factor specified !",  // 197
    "!f198! typeface @10a2@@@@@@@@@@@@@@@: no character found !",  // 198
    "f199! Fremdformat: Zeichen @i4@ Eigenschaft @3a2@@ hat den Wert @f9.2@@@@",  // 199
    "message read error",  // 200
    "1=continue, 2=corrections from terminal, <cr>=end",  // 201
    "1=continue, <cr>=end",  // 202
    "          tormane version 4.0 dialog",  // 203
    "          -------------------------",  // 204
    "**********************************************************************",  // 205
    "                        ** delete **",  // 206
    "                        ** reorg **",  // 207
    "                        ** recover **",  // 208
    "                        **  save  **",  // 209
    "                   *                 *",  // 210
    "                       ** restore **",  // 211
    "",  // 212
    "                **",  // 213
    "               * fill typeface header *",  // 214
    "typeface  @5a2@@@@@@.@a2@  character @5a2@@@@@@",  // 215
    "typeface  @5a2@@@@@@.@a2@  character @i5@@;@i5@@",  // 216
    "character  @3a2@@ :  no serif",  // 217
    "processing of",  // 218
    "***********************************************************",  // 219
    "*******************************************",  // 220
    "@i5@@ @i4@  @2a2@  @f7.0@@ @f7.0@@     @i5@@ @i4@  @2a2@  @f7.0@@ @f7.0@@",  // 221
    "                                       @i5@@ @i4@  @2a2@  @f7.0@@ @f7.0@@",  // 222
    "xmin,width,xmax       @f7.0@@ @f7.0@@ @f7.0@@",  // 223
    "lsb,rsb(abs)          @f7.0@@         @f7.0@@",  // 224
    "reference point       @f7.0@@ @f7.0@@",  // 225
    "lsb,rsb(rel)          @f7.0@@         @f7.0@@",  // 226
    "ymin,ymax             @f7.0@@ @f7.0@@",  // 227
    "@i5@@ @i4@  @f7.0@@ @f7.0@@",  // 228
    "menu point            @f7.0@@ @f7.0@@",  // 229
    "@5a2@@@@@@.@a2@   @i5@@   @i5@@   @i5@@ @5a2@@@@@@ @5a2@@@@@@",  // 230
    "@5a2@@@@@@.@a2@",  // 231
    "char,xmax.,ymax.,win.,",  // 232
    "char,ind,",  // 233
    "ch#@i4@  records@i4@ total pairs@i5@@ first record of char@i5@@",  // 234
    "typeface : @5a2@@@@@@",  // 235
    "list of character widths :",  // 236
    "list of start blocks and # of blocks occupied by characters :",  // 237
    "typeface @5a2@@@@@@.@a2@character @3a2@@ width @i5@@ units @i4@  lsb @i4@",  // 238
    "                    **   fill date   **",  // 239
    "xyz",  // 240
    "xzy",  // 241
    "yxz",  // 242
    "<cr>=continue, 2=end",  // 243
    "<cr>=continue, 1=grid, 2=end ,3=continue without clear",  // 244
    "---   end   ---",  // 245
    "no of folie",  // 246
    "no of line",  // 247
    "@3a2@@ @i5@@ @i5@@  @f7.2@@  @f7.2@@  @f7.2@@  @f7.2@@",  // 248
    "char   parts  digs       tw       dx ymin     ymax",  // 249
    "char:  @3a2@@\"@i5@@  /  @5a2@@@@@@.@a2@/  @a2@,  @i5@@ dig(s)",  // 250
    "serif:  @3a2@@\"@i5@@  /  @5a2@@@@@@.@a2@/  @a2@,  @i5@@ dig(s)",  // 251
    "char:  @3a2@@  /  @5a2@@@@@@.@a2@/  @a2@,  @i5@@ part(s)  with  @i5@@ dig(s)",  // 252
    "  x-min   x-max   y-min   y-max     lsb   width     rsb   total     xrp     yrp",  // 253
    "@f7.2@@ @f7.2@@ @f7.2@@ @f7.2@@ @f7.2@@ @f7.2@@ @f7.2@@ @f7.2@@ @f7.2@@ @f7.2@@",  // 254
    "1 = ok",  // 255
    "@5a2@@@@@@.@a2@  not found",  // 256
    "@f7.2@@ @i4@",  // 257
    "             @f7.2@@ @i4@",  // 258
    "                          @f7.2@@ @i4@",  // 259
    "                                      @f7.2@@ @i4 @",  // 260
    "                                                   @f7.2@@ @i4@ @i4@",  // 261
    "char,lsb.,rsb.,fsb,",  // 262
    "char,xrp.,yrp.,",  // 263
    "end of floppy, insert new floppy and hit return",  // 264
    "char,lsb,rsb,",  // 265
    "typeface   @5a2@@@@@@.@a2@  character@3a2@@ : 6-unit-displacement",  // 266
    "typeface   @5a2@@@@@@.@a2@  character@3a2@@ : 3-unit-displacement",  // 267
    "typeface   @5a2@@@@@@.@a2@       i    typeface   @5a2@@@@@@.@a2@",  // 268
    "                    character @3a2@@ part @i5@@",  // 269
    "----------------------------------------------------------------------------",  // 270
    "   x       y       k  ind  key   |  key ind    k        x       y",  // 271
    "@f7.0@@ @f7.0@@ @i4@ @i4@ @2a2@@ | @2a2@@ @i4@ @i4 @ @f7.0@@ @f7.0@@",  // 272
    "@i5@@ @i5@@  @i4@  @i4@  |  @i5@@ @i5@@  @i4@  @i4@",  // 273
    "#digs@i4@ xmin,xmax@f7.0@@ @f7.0@@ lsb,rsb@f7.0@@ @f7.0@@ rp@f7.0@@ @f7.0@@",  // 274
    "@i5@@  @i4@+@i5@@+@i4@=@i5@@  bl @i4@ ielx:iely @i5@@:@i5@@",  // 275
    "deleting typeface @5a2@@@@@@.@a2@",  // 276
    "typeface   @5a2@@@@@@.@a2@  character  @3a2@@",  // 277
    "char,a.,",  // 278
    "character        lsb         w       rsb        tw     units",  // 279
    "typeface   @5a2@@@@@@.@a2@",  // 280
    "                    ******        ******",  // 281
    "                    *                  *",  // 282
    "                     **  copy   **",  // 283
    "                     ** rename  **",  // 284
    "               * rename          rename *",  // 285
    "backup from @5a2@@@@@@   vol @i4@",  // 286
    "rename   @5a2@@@@@@.@a2@   ->   @5a2@@@@@@.@a2@",  // 287
    "                                 | @2a2@@ @i4@ @i4 @ @f7.0@@ @f7.0@@",  // 288
    "@f7.0@@ @f7.0@@ @i4@ @i4@ @2a2@@ |",  // 289
    "start  end  orient. i/o  |  start  end  orient. i/o",  // 290
    "typeface   @5a2@@@@@@.@a2@  character@3a2@@    part @i5@@ not found",  // 291
    "character   @3a2@@   ok",  // 292
    "char,type,code,required units,",  // 293
    "character  @3a2@@   units @i5@@   code @i5@@",  // 294
    "l+w+r=tw (old) : @f7.0@@ + @f7.0@@ + @f7.0@@ = @f7.0@@",  // 295
    "l+w+r=tw (new) : @f7.0@@ + @f7.0@@ + @f7.0@@ = @f7.0@@",  // 296
    "char,type,ymin.,ymax.,",  // 297
    "index  @i4@   menu command  @i4@",  // 298
    "char,type,accent,",  // 299
    "typeface   @5a2@@@@@@.@a2@  character@3a2@@    part @i5@@   @i4@ digs",  // 300
    "typeface          #char    u-st    v-no date (gen) date (upd)",  // 301
    "    xsm  xss    ysm  yss    xcm  xcs    ycm  ycs      slm  sls  ind    sbm  sbs",  // 302
    " char.   part   lsb      w   rsb     tw   ymin   ymax    bl   grx   gry    lw",  // 303
    "@3a2@@   @i4@ @i5@@ @i6@@@ @i5@@ @i6@@@ @i6@@@ @i6@@@ @i5@@ @i5@@ @i5@@ @i5@@",  // 304
    "@i6@@@ :",  // 305
    "@i6@@@ : @i6@@@ @i6@@@",  // 306
    "@i6@@@ : @i6@@@ @i6@@@ @i6@@@ @i6@@@",  // 307
    "@i6@@@ : @i6@@@ @i6@@@ @i6@@@ @i6@@@ @i6@@@ @i6@@@",  // 308
    "@i6@@@ : @i6@@@ @i6@@@ @i6@@@ @i6@@@ @i6@@@ @i6@@@ @i6@@@ @i6@@@",  // 309
    "@i6@@@ : @i6@@@ @i6@@@ @i6@@@ @i6@@@ @i6@@@ @i6@@@ @i6@@@ @i6@@@ @i6@@@ @i6@@@",  // 310
    "         @i6@@@ @i6@@@",  // 311
    "         @i6@@@ @i6@@@ @i6@@@ @i6@@@",  // 312
    "         @i6@@@ @i6@@@ @i6@@@ @i6@@@ @i6@@@ @i6@@@",  // 313
    "         @i6@@@ @i6@@@ @i6@@@ @i6@@@ @i6@@@ @i6@@@ @i6@@@ @i6@@@",  // 314
    "         @i6@@@ @i6@@@ @i6@@@ @i6@@@ @i6@@@ @i6@@@ @i6@@@ @i6@@@ @i6@@@ @i6@@@",  // 315
    "character @3a2@@",  // 316
    "accent in typeface @5a2@@@@@@.@a2@ character @3a2@@",  // 317
    "char    part digs     xmin    xmax   lsb(a)  rsb(a)     ymin    ymax",  // 318
    "@3a2@@ @i5@@ @i4@  @f7.0@@ @f7.0@@  @f7.0@@ @f7.0@@  @f7.0@@ @f7.0@@",  // 319
    "typeface @5a2@@@@@@.@a2@  has @i5@@ characters",  // 320
    "character @3a2@@   x-width @i4@  y-width @i4@  # contours @i4@",  // 321
    "   @i4@. contour has @i5@@ vectors, white vector  x @i5@@  y @i5@@",  // 322
    "   @i4@. contour     @i5@@ bytes for @i5@@ vectors",  // 323
    "   @i4@. contour     @i5@@ bytes",  // 324
    "     grand total     @i5@@ bytes for @i5@@ vectors",  // 325
    " minx   maxx   difx   miny   maxy   dify   nvec   nkon",  // 326
    "@i5@@  @i5@@  @i5@@  @i5@@  @i5@@  @i5@@  @i5@@  @i5@@",  // 327
    "  vec-nr  con-nr     x-abs  y-abs    x-vec  y-vec",  // 328
    "                     @i5@@ bytes   @i5@@ vectors",  // 329
    "sheet-name (default dev : sh0:) , end=##",  // 330
    "typeface   @5a2@@@@@@.@a2@  character@3a2@@    part @i5@@  l: @i5@@ w",  // 331
    "cnr,angle.(degrees),",  // 332
    "cnr,dx.,dy.,",  // 333
    "char    digs lsb(r)      w rsb(r)      t xrp(a) yrp(a)   ymin   ymax",  // 334
    "@3a2@@ @i5@@ @f6.0@ @f6.0@ @f6.0@ @f6.0@ @f6.0@ @f6.0@ @f6.0@ @f6.0@",  // 335
    "char     lsb     w   rsb     t  ymin  ymax    bl   grx   gry",  // 336
    "@3a2@@ @i5@@ @i5@@ @i5@@ @i5@@ @i5@@ @i5@@ @i5@@ @i5@@ @i5@@",  // 337
    "char    digs lsb(r)      w rsb(r)      t xrp(a) yrp(a)   ymin   ymax  units",  // 338
    "@3a2@@ @i5@@ @f6.0@ @f6.0@ @f6.0@ @f6.0@ @f6.0@ @f6.0@ @f6.0@ @f6.0@ @f6.2@",  // 339
    "char     lsb     w   rsb     t  ymin  ymax    bl   grx   gry   units",  // 340
    "@3a2@@ @i5@@ @i5@@ @i5@@ @i5@@ @i5@@ @i5@@ @i5@@ @i5@@ @i5@@  @f6.0@",  // 341
    "job       @5a2@@@@@@   - test -",  // 342
    "folie     @i5@@   width @f8.2@@@   height @f8.2@@@  typ @i5@@",  // 343
    "line      @i5@@   x0/y0 @f8.2@@@/@f8.2@@@ mm   vh=@f8.2@@@ mm   l=@f8.2@@@ mm",  // 344
    "linesp    xl/yl @f8.2@@@/@f8.2@@@   xh/yh @f8.2@@@/@f8.2@@@",  // 345
    "text      @i5@@   x0/y0 @f8.2@@@/@f8.2@@@ mm   vh=@f8.2@@@ mm   l=@f8.2@@@ mm",  // 346
    "textblock xl/yl @f8.2@@@/@f8.2@@@   xh/yh @f8.2@@@/@f8.2@@@",  // 347
    "single    next folie",  // 348
    "c-nr @i5@@  typeface @5a2@@@@@@.@a2@  ->  typeface @5a2@@@@@@.@a2@",  // 349
    "job   @5a2@@@@@@  created  at @5a2@@@@@@   customer-nr @5a2@@@@@@",  // 350
    "sect. @i4@   qual @3a2@@/@7a2@@@@@@@@@@   wd @i6@@@  ht @i6@@@@  qty @i4@",  // 351
    "@i4@. char @4a2@@@@ typeface @5a2@@@@@@  quantity @i4@       capheight @i6@@@",  // 352
    "      text-block width @i6@@@  typeface@5a2@@@@@@  capht @i6@@@  strln @i6@@@",  // 353
    "@i4@. text-line @8a2@@@@@@@@@@@@",  // 354
    "      text-block with special parameters                 block-width @i6@@@",  // 355
    "@i4@. text-line @5a2@@@@@@    typeface @5a2@@@@@@  capht @i6@@@  strln @i6@@@",  // 356
    "@i4@. line @7a2@@@@@@@@@@   typeface @5a2@@@@@@ ch @i6@@@ sl @i6@@@ sh @i6@@@",  // 357
    "@i4@. signet name @3a2@@  typeface @5a2@@@@@@",  // 358
    "delete  job  @5a2@@@@@@",  // 359
    "@a2@ @3a2@@ / @3a2@@ / @3a2@@ / @3a2@@ / @3a2@@ / @3a2@@ / @3a2@@ / @3a2@@",  // 360
    "@5a2@@@@@@.@a2@ char. @3a2@@ part @i5@@    old: @i5@@  new: @i5@@     @f7.2@@",  // 361
    "char,width",  // 362
    "@39a2@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@",  // 363
    "    **  ZI-Format --> Tormane-K beta Version  **",  // 364
    "    **  Tormane-K beta version --> ZI-Format  **",  // 365
    "char   number   lsb  width    rsb  total  xdiff   ymin   ymax   ydiff",  // 366
    "@3a2@@ @i5@@ @f6.0@ @f6.0@ @f6.0@ @f6.0@ @f6.0@ @f6.0@ @f6.0@ @f6.0@",  // 367
    "zyx",  // 368
    "zxy",  // 369
    "yzx",  // 370
    "                                                                  @f7.2@@ @i5@@",  // 371
    " typeface  @5a2@@@@@@.@a2@ has been saved",  // 372
    " typeface  @5a2@@@@@@.@a2@ has been restored",  // 373
    "        **  version 3  --> version 4  **",  // 374
    "        **  version 4  --> version 3  **",  // 375
    "        **  list tape  **",  // 376
    " typeface @5a2@@@@@@.@a2@  character @3a2@@ part   @i4@",  // 377
    " illegal correction value: @i7@@@@ for rightt. @i2 leftt. @i4@",  // 378
    "         lefttype @i4@        righttype @i4@",  // 379
    "        **  save version 4  --> version 3  **",  // 380
    "        **  restore version 3  --> version 4  **",  // 381
    " typeface   @5a2@@@@@@.@a2@  character @3a2@@ version @i3@ has been recovered",  // 382
    "           **  swap typeface **",  // 383
    "           **  check typeface **",  // 384
    " typeface   @5a2@@@@@@.@a2@  has the wrong record length @i6@@@",  // 385
    " typeface   @5a2@@@@@@.@a2@  is swapped",  // 386
    " typeface   @5a2@@@@@@.@a2@  has only @i6@@@ records",  // 387
    "-",  // 388
    " typeface   @5a2@@@@@@.@a2@  character @3a2@@ has the wrong number",  // 389
    "typeface   @5a2@@@@@@.@a2@  character @3a2@@ has the wrong length",  // 390
    "typeface   @5a2@@@@@@.@a2@  character @3a2@@ is not ok.",  // 391
    "@5a2@@@@@@.@a2@  character @5a2@@@@@@  element @i5@@.@i4@",  // 392
    "@5a2@@@@@@.@a2@  element @i5@@.@i4@  stroke @i4@.@i5@@",  // 393
    "@5a2@@@@@@.@a2@  stroke @i4@.@i5@@  part @i4@.@i5@@",  // 394
    "                     ** replace **",  // 395
    "                     ** compare **",  // 396
    "                     **  sort   **",  // 397
    "                     ** MAC->SUN**",  // 398
    "              ** KA: Conversion to Fiskel-K **",  // 399
    "-",  // 400
    "-",  // 401
    "-",  // 402
    "-",  // 403
    "-",  // 404
    "-",  // 405
    "-",  // 406
    "-",  // 407
    "-",  // 408
    "-",  // 409
    "-",  // 410
    "-",  // 411
    "-",  // 412
    "-",  // 413
    "-",  // 414
    "-",  // 415
    "-",  // 416
    "-",  // 417
    "-",  // 418
    "-",  // 419
    "dots per inch: @i6@@@ ?",  // 420
    "1=pc200, 2=plotter",  // 421
    "tpf. @5a2@@@@@@.@a2@ char @3a2@@ omitted           :> 300 cont.,handle alone",  // 422
    "tpf. @5a2@@@@@@,@a2@ char @3a2@@ :char has overlaping contours",  // 423
    "if errors occur: use hl before repeating sh",  // 424
};

}  // namespace orl::cmdsys::data
