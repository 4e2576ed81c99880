// The keyword table: every word of Atari BASIC and Turbo-BASIC XL that the
// compiler reads, plus the words of --xmem and --modern, each with the
// compiler's own 8-bit code. Two lookups sit on top of it: name -> code
// (one hash lookup of the upper-cased text) and code -> entry (one array
// access). Both are built once, on first use, and then only read.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>

#include "support/dialect.h"

namespace kvl {

// The compiler's own number for each word ($00-$B3). These are not the token
// numbers of SAVEd programs.
// (In rows, as the numbers follow each other.)
// clang-format off
enum class KeywordCode : std::uint8_t {
  // Statements of both dialects.
  Rem = 0x00, Data = 0x01, Input = 0x02, Color = 0x03, List = 0x04, Enter = 0x05,
  Let = 0x06, If = 0x07, For = 0x08, Next = 0x09, Goto = 0x0A, GoTo = 0x0B,
  Gosub = 0x0C, Trap = 0x0D, Bye = 0x0E, Cont = 0x0F, Com = 0x10, Close = 0x11,
  Clr = 0x12, Deg = 0x13, Dim = 0x14, End = 0x15, New = 0x16, Open = 0x17,
  Load = 0x18, Save = 0x19, Status = 0x1A, Note = 0x1B, Point = 0x1C, Xio = 0x1D,
  On = 0x1E, Poke = 0x1F, Print = 0x20, Rad = 0x21, Read = 0x22, Restore = 0x23,
  Return = 0x24, Run = 0x25, Stop = 0x26, Pop = 0x27, Get = 0x28, Put = 0x29,
  Graphics = 0x2A, Plot = 0x2B, Position = 0x2C, Dos = 0x2D, Drawto = 0x2E,
  Setcolor = 0x2F, Locate = 0x30, Sound = 0x31, Lprint = 0x32, Csave = 0x33,
  Cload = 0x34,
  // Statements of Turbo-BASIC XL only.
  Dpoke = 0x35, Move = 0x36, MinusMove = 0x37, Bput = 0x38, Bget = 0x39,
  PercentPut = 0x3A, PercentGet = 0x3B, Repeat = 0x3C, Until = 0x3D, While = 0x3E,
  Wend = 0x3F, Else = 0x40, Endif = 0x41, Do = 0x42, Loop = 0x43, Exit = 0x44,
  Proc = 0x45, Endproc = 0x46, Exec = 0x47, Pause = 0x48, Renum = 0x49, Del = 0x4A,
  Dump = 0x4B, Trace = 0x4C, TraceMinus = 0x4D, Dsound = 0x4E, Circle = 0x4F,
  Fcolor = 0x50, Fillto = 0x51, Paint = 0x52, Text = 0x53, Cls = 0x54, Bload = 0x55,
  Brun = 0x56, Delete = 0x57, Dir = 0x58, Lock = 0x59, Unlock = 0x5A, Rename = 0x5B,
  GoSharp = 0x5C, StarL = 0x5D, StarLMinus = 0x5E, StarF = 0x5F, StarFMinus = 0x60,
  StarB = 0x61, StarBMinus = 0x62, DashDash = 0x63,
  // Clause words and word operators.
  Then = 0x64, To = 0x65, Step = 0x66, And = 0x67, Or = 0x68, Not = 0x69,
  Div = 0x6A, Mod = 0x6B, Exor = 0x6C,
  // Functions of both dialects.
  StrS = 0x6D, ChrS = 0x6E, Usr = 0x6F, Asc = 0x70, Val = 0x71, Len = 0x72,
  Adr = 0x73, Atn = 0x74, Cos = 0x75, Peek = 0x76, Sin = 0x77, Rnd = 0x78,
  Fre = 0x79, Exp = 0x7A, Log = 0x7B, Clog = 0x7C, Sqr = 0x7D, Sgn = 0x7E,
  Abs = 0x7F, Int = 0x80, Paddle = 0x81, Stick = 0x82, Ptrig = 0x83, Strig = 0x84,
  // Functions of Turbo-BASIC XL only.
  Dpeek = 0x85, HexS = 0x86, Dec = 0x87, Instr = 0x88, Uinstr = 0x89, Time = 0x8A,
  TimeS = 0x8B, InkeyS = 0x8C, Err = 0x8D, Erl = 0x8E, Rand = 0x8F, Trunc = 0x90,
  Frac = 0x91,
  // --xmem words.
  Xbanks = 0x92, Xpeek = 0x93, Xdpeek = 0x94, Xpoke = 0x95, Xdpoke = 0x96,
  Xmove = 0x97, Xfill = 0x98, Xput = 0x99, XgetS = 0x9A, Xbget = 0x9B, Xbput = 0x9C,
  Xbank = 0x9D, Xantic = 0x9E, Xprint = 0x9F, Xunpack = 0xA0,
  // --modern statements.
  Pmgraphics = 0xA1, Pmcreate = 0xA2, Pmshape = 0xA3, Pmclear = 0xA4, Pmmove = 0xA5,
  Pmhpos = 0xA6, Pmvpos = 0xA7, Pmwidth = 0xA8, Pmcolor = 0xA9, Pmpriority = 0xAA,
  Hitclr = 0xAB, Pmwait = 0xAC,
  // --modern functions.
  Pmadr = 0xAD, Pmx = 0xAE, Pmy = 0xAF, Pmhitpf = 0xB0, Pmhitpm = 0xB1, Pmhit = 0xB2,
  Pmoverlap = 0xB3,
};
// clang-format on

// Number of entries of the table; codes run from $00 to kKeywordCount - 1.
inline constexpr unsigned kKeywordCount = 180;

enum class KeywordClass : std::uint8_t {
  Statement = 0,
  Function = 1,
  WordOperator = 2,  // AND, OR, NOT, DIV, MOD, EXOR
  ClauseWord = 3,    // THEN, TO, STEP
};

enum class KeywordFamily : std::uint8_t {
  Core = 0,    // the language itself
  Xmem = 1,    // words of --xmem
  Modern = 2,  // words of --modern
};

// Extension bits of a compilation (which extra word families are on).
inline constexpr unsigned kExtensionXmem = 1;
inline constexpr unsigned kExtensionModern = 2;

// One entry of the constant keyword table.
struct Keyword {
  std::string_view name;  // upper case, exactly as a program writes it
  KeywordCode code;
  KeywordClass keywordClass;
  std::int32_t turboOnly;  // 1: Turbo-BASIC XL only; 0: both dialects
  bool stringResult;       // the function's value is a string
  KeywordFamily family;
};

// The whole table, in its fixed order (the order decides abbreviations).
std::span<const Keyword> keywordTable();

// A fresh map from every upper-case name (and the empty name, for REM) to
// its code: what findKeyword finds, through an index of its own.
std::unordered_map<std::string_view, KeywordCode> buildKeywordMap();

// Name -> code lookup: the text with ASCII letters upper-cased, matched
// whole. The empty text finds REM ($00).
std::optional<KeywordCode> findKeyword(std::string_view text);

// Code -> entry: the entry whose code is the low 8 bits of `code`, or null
// when no entry has that code ($B4-$FF).
const Keyword* keywordByCode(unsigned code);

// The keyword's name as the program writes it; empty for a code no entry has.
std::string keywordName(KeywordCode code);

// What a function takes: the count of values and which of them are strings.
struct FunctionShape {
  int minimum = 1;
  int maximum = 1;
  bool stringArguments = false;  // the values are strings (INSTR: the first two)
  bool lastIsNumber = false;     // INSTR, UINSTR: the third value is a number
};

// The shape of a function's values ({1, 1} for any other word); a minimum
// of 0 is a function written without a value (RND, ERR, TIME ...).
FunctionShape functionShape(KeywordCode code);

// Whether a word may be used in a compilation: its family is Core or switched
// on in `extensions` (kExtensionXmem, kExtensionModern), and a Turbo-BASIC XL
// word needs that dialect.
bool keywordAvailable(const Keyword& keyword, Dialect dialect, unsigned extensions);

}  // namespace kvl
