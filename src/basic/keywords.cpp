/*
 * Holds the keyword table of the language and answers the questions asked of it: which code a word
 * has, which entry a code has, whether an entry counts in a given dialect with given extensions,
 * and how many arguments a function takes. All lookups derive from the one constant table, whose
 * consistency is checked while compiling. Words go through an index by length and first character,
 * codes through an array of 256 pointers; both are built on first use and then only read. Finding
 * a word says nothing about whether it may be used: that is a second step, made with the entry and
 * the caller's dialect and extension bits.
 */
#include "basic/keywords.h"

#include <array>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "support/text.h"

namespace kvl {

namespace {

// The table in its fixed order: statements of both dialects, Turbo-BASIC XL
// statements, clause words, word operators, functions, then the --xmem and
// --modern words. Abbreviations take the first matching statement in this
// order, so the order is part of the language.
constexpr std::array<Keyword, kKeywordCount> kTable = {{
    {"REM", KeywordCode(0x00), KeywordClass::Statement, 0, false, KeywordFamily::Core},
    {"DATA", KeywordCode(0x01), KeywordClass::Statement, 0, false, KeywordFamily::Core},
    {"INPUT", KeywordCode(0x02), KeywordClass::Statement, 0, false, KeywordFamily::Core},
    {"COLOR", KeywordCode(0x03), KeywordClass::Statement, 0, false, KeywordFamily::Core},
    {"LIST", KeywordCode(0x04), KeywordClass::Statement, 0, false, KeywordFamily::Core},
    {"ENTER", KeywordCode(0x05), KeywordClass::Statement, 0, false, KeywordFamily::Core},
    {"LET", KeywordCode(0x06), KeywordClass::Statement, 0, false, KeywordFamily::Core},
    {"IF", KeywordCode(0x07), KeywordClass::Statement, 0, false, KeywordFamily::Core},
    {"FOR", KeywordCode(0x08), KeywordClass::Statement, 0, false, KeywordFamily::Core},
    {"NEXT", KeywordCode(0x09), KeywordClass::Statement, 0, false, KeywordFamily::Core},
    {"GOTO", KeywordCode(0x0A), KeywordClass::Statement, 0, false, KeywordFamily::Core},
    {"GO TO", KeywordCode(0x0B), KeywordClass::Statement, 0, false, KeywordFamily::Core},
    {"GOSUB", KeywordCode(0x0C), KeywordClass::Statement, 0, false, KeywordFamily::Core},
    {"TRAP", KeywordCode(0x0D), KeywordClass::Statement, 0, false, KeywordFamily::Core},
    {"BYE", KeywordCode(0x0E), KeywordClass::Statement, 0, false, KeywordFamily::Core},
    {"CONT", KeywordCode(0x0F), KeywordClass::Statement, 0, false, KeywordFamily::Core},
    {"COM", KeywordCode(0x10), KeywordClass::Statement, 0, false, KeywordFamily::Core},
    {"CLOSE", KeywordCode(0x11), KeywordClass::Statement, 0, false, KeywordFamily::Core},
    {"CLR", KeywordCode(0x12), KeywordClass::Statement, 0, false, KeywordFamily::Core},
    {"DEG", KeywordCode(0x13), KeywordClass::Statement, 0, false, KeywordFamily::Core},
    {"DIM", KeywordCode(0x14), KeywordClass::Statement, 0, false, KeywordFamily::Core},
    {"END", KeywordCode(0x15), KeywordClass::Statement, 0, false, KeywordFamily::Core},
    {"NEW", KeywordCode(0x16), KeywordClass::Statement, 0, false, KeywordFamily::Core},
    {"OPEN", KeywordCode(0x17), KeywordClass::Statement, 0, false, KeywordFamily::Core},
    {"LOAD", KeywordCode(0x18), KeywordClass::Statement, 0, false, KeywordFamily::Core},
    {"SAVE", KeywordCode(0x19), KeywordClass::Statement, 0, false, KeywordFamily::Core},
    {"STATUS", KeywordCode(0x1A), KeywordClass::Statement, 0, false, KeywordFamily::Core},
    {"NOTE", KeywordCode(0x1B), KeywordClass::Statement, 0, false, KeywordFamily::Core},
    {"POINT", KeywordCode(0x1C), KeywordClass::Statement, 0, false, KeywordFamily::Core},
    {"XIO", KeywordCode(0x1D), KeywordClass::Statement, 0, false, KeywordFamily::Core},
    {"ON", KeywordCode(0x1E), KeywordClass::Statement, 0, false, KeywordFamily::Core},
    {"POKE", KeywordCode(0x1F), KeywordClass::Statement, 0, false, KeywordFamily::Core},
    {"PRINT", KeywordCode(0x20), KeywordClass::Statement, 0, false, KeywordFamily::Core},
    {"RAD", KeywordCode(0x21), KeywordClass::Statement, 0, false, KeywordFamily::Core},
    {"READ", KeywordCode(0x22), KeywordClass::Statement, 0, false, KeywordFamily::Core},
    {"RESTORE", KeywordCode(0x23), KeywordClass::Statement, 0, false, KeywordFamily::Core},
    {"RETURN", KeywordCode(0x24), KeywordClass::Statement, 0, false, KeywordFamily::Core},
    {"RUN", KeywordCode(0x25), KeywordClass::Statement, 0, false, KeywordFamily::Core},
    {"STOP", KeywordCode(0x26), KeywordClass::Statement, 0, false, KeywordFamily::Core},
    {"POP", KeywordCode(0x27), KeywordClass::Statement, 0, false, KeywordFamily::Core},
    {"GET", KeywordCode(0x28), KeywordClass::Statement, 0, false, KeywordFamily::Core},
    {"PUT", KeywordCode(0x29), KeywordClass::Statement, 0, false, KeywordFamily::Core},
    {"GRAPHICS", KeywordCode(0x2A), KeywordClass::Statement, 0, false, KeywordFamily::Core},
    {"PLOT", KeywordCode(0x2B), KeywordClass::Statement, 0, false, KeywordFamily::Core},
    {"POSITION", KeywordCode(0x2C), KeywordClass::Statement, 0, false, KeywordFamily::Core},
    {"DOS", KeywordCode(0x2D), KeywordClass::Statement, 0, false, KeywordFamily::Core},
    {"DRAWTO", KeywordCode(0x2E), KeywordClass::Statement, 0, false, KeywordFamily::Core},
    {"SETCOLOR", KeywordCode(0x2F), KeywordClass::Statement, 0, false, KeywordFamily::Core},
    {"LOCATE", KeywordCode(0x30), KeywordClass::Statement, 0, false, KeywordFamily::Core},
    {"SOUND", KeywordCode(0x31), KeywordClass::Statement, 0, false, KeywordFamily::Core},
    {"LPRINT", KeywordCode(0x32), KeywordClass::Statement, 0, false, KeywordFamily::Core},
    {"CSAVE", KeywordCode(0x33), KeywordClass::Statement, 0, false, KeywordFamily::Core},
    {"CLOAD", KeywordCode(0x34), KeywordClass::Statement, 0, false, KeywordFamily::Core},
    {"DPOKE", KeywordCode(0x35), KeywordClass::Statement, 1, false, KeywordFamily::Core},
    {"MOVE", KeywordCode(0x36), KeywordClass::Statement, 1, false, KeywordFamily::Core},
    {"-MOVE", KeywordCode(0x37), KeywordClass::Statement, 1, false, KeywordFamily::Core},
    {"*F", KeywordCode(0x5F), KeywordClass::Statement, 1, false, KeywordFamily::Core},
    {"*F-", KeywordCode(0x60), KeywordClass::Statement, 1, false, KeywordFamily::Core},
    {"REPEAT", KeywordCode(0x3C), KeywordClass::Statement, 1, false, KeywordFamily::Core},
    {"UNTIL", KeywordCode(0x3D), KeywordClass::Statement, 1, false, KeywordFamily::Core},
    {"WHILE", KeywordCode(0x3E), KeywordClass::Statement, 1, false, KeywordFamily::Core},
    {"WEND", KeywordCode(0x3F), KeywordClass::Statement, 1, false, KeywordFamily::Core},
    {"ELSE", KeywordCode(0x40), KeywordClass::Statement, 1, false, KeywordFamily::Core},
    {"ENDIF", KeywordCode(0x41), KeywordClass::Statement, 1, false, KeywordFamily::Core},
    {"BPUT", KeywordCode(0x38), KeywordClass::Statement, 1, false, KeywordFamily::Core},
    {"BGET", KeywordCode(0x39), KeywordClass::Statement, 1, false, KeywordFamily::Core},
    {"FILLTO", KeywordCode(0x51), KeywordClass::Statement, 1, false, KeywordFamily::Core},
    {"DO", KeywordCode(0x42), KeywordClass::Statement, 1, false, KeywordFamily::Core},
    {"LOOP", KeywordCode(0x43), KeywordClass::Statement, 1, false, KeywordFamily::Core},
    {"EXIT", KeywordCode(0x44), KeywordClass::Statement, 1, false, KeywordFamily::Core},
    {"DIR", KeywordCode(0x58), KeywordClass::Statement, 1, false, KeywordFamily::Core},
    {"LOCK", KeywordCode(0x59), KeywordClass::Statement, 1, false, KeywordFamily::Core},
    {"UNLOCK", KeywordCode(0x5A), KeywordClass::Statement, 1, false, KeywordFamily::Core},
    {"RENAME", KeywordCode(0x5B), KeywordClass::Statement, 1, false, KeywordFamily::Core},
    {"DELETE", KeywordCode(0x57), KeywordClass::Statement, 1, false, KeywordFamily::Core},
    {"PAUSE", KeywordCode(0x48), KeywordClass::Statement, 1, false, KeywordFamily::Core},
    {"PROC", KeywordCode(0x45), KeywordClass::Statement, 1, false, KeywordFamily::Core},
    {"EXEC", KeywordCode(0x47), KeywordClass::Statement, 1, false, KeywordFamily::Core},
    {"ENDPROC", KeywordCode(0x46), KeywordClass::Statement, 1, false, KeywordFamily::Core},
    {"FCOLOR", KeywordCode(0x50), KeywordClass::Statement, 1, false, KeywordFamily::Core},
    {"*L", KeywordCode(0x5D), KeywordClass::Statement, 1, false, KeywordFamily::Core},
    {"*L-", KeywordCode(0x5E), KeywordClass::Statement, 1, false, KeywordFamily::Core},
    {"--", KeywordCode(0x63), KeywordClass::Statement, 1, false, KeywordFamily::Core},
    {"RENUM", KeywordCode(0x49), KeywordClass::Statement, 1, false, KeywordFamily::Core},
    {"DEL", KeywordCode(0x4A), KeywordClass::Statement, 1, false, KeywordFamily::Core},
    {"DUMP", KeywordCode(0x4B), KeywordClass::Statement, 1, false, KeywordFamily::Core},
    {"TRACE", KeywordCode(0x4C), KeywordClass::Statement, 1, false, KeywordFamily::Core},
    {"TRACE-", KeywordCode(0x4D), KeywordClass::Statement, 1, false, KeywordFamily::Core},
    {"TEXT", KeywordCode(0x53), KeywordClass::Statement, 1, false, KeywordFamily::Core},
    {"BLOAD", KeywordCode(0x55), KeywordClass::Statement, 1, false, KeywordFamily::Core},
    {"BRUN", KeywordCode(0x56), KeywordClass::Statement, 1, false, KeywordFamily::Core},
    {"GO#", KeywordCode(0x5C), KeywordClass::Statement, 1, false, KeywordFamily::Core},
    {"*B", KeywordCode(0x61), KeywordClass::Statement, 1, false, KeywordFamily::Core},
    {"*B-", KeywordCode(0x62), KeywordClass::Statement, 1, false, KeywordFamily::Core},
    {"PAINT", KeywordCode(0x52), KeywordClass::Statement, 1, false, KeywordFamily::Core},
    {"CLS", KeywordCode(0x54), KeywordClass::Statement, 1, false, KeywordFamily::Core},
    {"DSOUND", KeywordCode(0x4E), KeywordClass::Statement, 1, false, KeywordFamily::Core},
    {"CIRCLE", KeywordCode(0x4F), KeywordClass::Statement, 1, false, KeywordFamily::Core},
    {"%PUT", KeywordCode(0x3A), KeywordClass::Statement, 1, false, KeywordFamily::Core},
    {"%GET", KeywordCode(0x3B), KeywordClass::Statement, 1, false, KeywordFamily::Core},
    {"THEN", KeywordCode(0x64), KeywordClass::ClauseWord, 0, false, KeywordFamily::Core},
    {"TO", KeywordCode(0x65), KeywordClass::ClauseWord, 0, false, KeywordFamily::Core},
    {"STEP", KeywordCode(0x66), KeywordClass::ClauseWord, 0, false, KeywordFamily::Core},
    {"AND", KeywordCode(0x67), KeywordClass::WordOperator, 0, false, KeywordFamily::Core},
    {"OR", KeywordCode(0x68), KeywordClass::WordOperator, 0, false, KeywordFamily::Core},
    {"NOT", KeywordCode(0x69), KeywordClass::WordOperator, 0, false, KeywordFamily::Core},
    {"DIV", KeywordCode(0x6A), KeywordClass::WordOperator, 1, false, KeywordFamily::Core},
    {"MOD", KeywordCode(0x6B), KeywordClass::WordOperator, 1, false, KeywordFamily::Core},
    {"EXOR", KeywordCode(0x6C), KeywordClass::WordOperator, 1, false, KeywordFamily::Core},
    {"STR$", KeywordCode(0x6D), KeywordClass::Function, 0, true, KeywordFamily::Core},
    {"CHR$", KeywordCode(0x6E), KeywordClass::Function, 0, true, KeywordFamily::Core},
    {"USR", KeywordCode(0x6F), KeywordClass::Function, 0, false, KeywordFamily::Core},
    {"ASC", KeywordCode(0x70), KeywordClass::Function, 0, false, KeywordFamily::Core},
    {"VAL", KeywordCode(0x71), KeywordClass::Function, 0, false, KeywordFamily::Core},
    {"LEN", KeywordCode(0x72), KeywordClass::Function, 0, false, KeywordFamily::Core},
    {"ADR", KeywordCode(0x73), KeywordClass::Function, 0, false, KeywordFamily::Core},
    {"ATN", KeywordCode(0x74), KeywordClass::Function, 0, false, KeywordFamily::Core},
    {"COS", KeywordCode(0x75), KeywordClass::Function, 0, false, KeywordFamily::Core},
    {"PEEK", KeywordCode(0x76), KeywordClass::Function, 0, false, KeywordFamily::Core},
    {"SIN", KeywordCode(0x77), KeywordClass::Function, 0, false, KeywordFamily::Core},
    {"RND", KeywordCode(0x78), KeywordClass::Function, 0, false, KeywordFamily::Core},
    {"FRE", KeywordCode(0x79), KeywordClass::Function, 0, false, KeywordFamily::Core},
    {"EXP", KeywordCode(0x7A), KeywordClass::Function, 0, false, KeywordFamily::Core},
    {"LOG", KeywordCode(0x7B), KeywordClass::Function, 0, false, KeywordFamily::Core},
    {"CLOG", KeywordCode(0x7C), KeywordClass::Function, 0, false, KeywordFamily::Core},
    {"SQR", KeywordCode(0x7D), KeywordClass::Function, 0, false, KeywordFamily::Core},
    {"SGN", KeywordCode(0x7E), KeywordClass::Function, 0, false, KeywordFamily::Core},
    {"ABS", KeywordCode(0x7F), KeywordClass::Function, 0, false, KeywordFamily::Core},
    {"INT", KeywordCode(0x80), KeywordClass::Function, 0, false, KeywordFamily::Core},
    {"PADDLE", KeywordCode(0x81), KeywordClass::Function, 0, false, KeywordFamily::Core},
    {"STICK", KeywordCode(0x82), KeywordClass::Function, 0, false, KeywordFamily::Core},
    {"PTRIG", KeywordCode(0x83), KeywordClass::Function, 0, false, KeywordFamily::Core},
    {"STRIG", KeywordCode(0x84), KeywordClass::Function, 0, false, KeywordFamily::Core},
    {"DPEEK", KeywordCode(0x85), KeywordClass::Function, 1, false, KeywordFamily::Core},
    {"HEX$", KeywordCode(0x86), KeywordClass::Function, 1, true, KeywordFamily::Core},
    {"DEC", KeywordCode(0x87), KeywordClass::Function, 1, false, KeywordFamily::Core},
    {"INSTR", KeywordCode(0x88), KeywordClass::Function, 1, false, KeywordFamily::Core},
    {"UINSTR", KeywordCode(0x89), KeywordClass::Function, 1, false, KeywordFamily::Core},
    {"TIME", KeywordCode(0x8A), KeywordClass::Function, 1, false, KeywordFamily::Core},
    {"TIME$", KeywordCode(0x8B), KeywordClass::Function, 1, true, KeywordFamily::Core},
    {"INKEY$", KeywordCode(0x8C), KeywordClass::Function, 1, true, KeywordFamily::Core},
    {"ERR", KeywordCode(0x8D), KeywordClass::Function, 1, false, KeywordFamily::Core},
    {"ERL", KeywordCode(0x8E), KeywordClass::Function, 1, false, KeywordFamily::Core},
    {"RAND", KeywordCode(0x8F), KeywordClass::Function, 1, false, KeywordFamily::Core},
    {"TRUNC", KeywordCode(0x90), KeywordClass::Function, 1, false, KeywordFamily::Core},
    {"FRAC", KeywordCode(0x91), KeywordClass::Function, 1, false, KeywordFamily::Core},
    {"XBANKS", KeywordCode(0x92), KeywordClass::Function, 0, false, KeywordFamily::Xmem},
    {"XPEEK", KeywordCode(0x93), KeywordClass::Function, 0, false, KeywordFamily::Xmem},
    {"XDPEEK", KeywordCode(0x94), KeywordClass::Function, 0, false, KeywordFamily::Xmem},
    {"XPOKE", KeywordCode(0x95), KeywordClass::Statement, 0, false, KeywordFamily::Xmem},
    {"XDPOKE", KeywordCode(0x96), KeywordClass::Statement, 0, false, KeywordFamily::Xmem},
    {"XMOVE", KeywordCode(0x97), KeywordClass::Statement, 0, false, KeywordFamily::Xmem},
    {"XFILL", KeywordCode(0x98), KeywordClass::Statement, 0, false, KeywordFamily::Xmem},
    {"XPUT", KeywordCode(0x99), KeywordClass::Statement, 0, false, KeywordFamily::Xmem},
    {"XGET$", KeywordCode(0x9A), KeywordClass::Function, 0, true, KeywordFamily::Xmem},
    {"XBGET", KeywordCode(0x9B), KeywordClass::Statement, 0, false, KeywordFamily::Xmem},
    {"XBPUT", KeywordCode(0x9C), KeywordClass::Statement, 0, false, KeywordFamily::Xmem},
    {"XBANK", KeywordCode(0x9D), KeywordClass::Statement, 0, false, KeywordFamily::Xmem},
    {"XANTIC", KeywordCode(0x9E), KeywordClass::Statement, 0, false, KeywordFamily::Xmem},
    {"XPRINT", KeywordCode(0x9F), KeywordClass::Statement, 0, false, KeywordFamily::Xmem},
    {"XUNPACK", KeywordCode(0xA0), KeywordClass::Statement, 0, false, KeywordFamily::Xmem},
    {"PMGRAPHICS", KeywordCode(0xA1), KeywordClass::Statement, 0, false, KeywordFamily::Modern},
    {"PMCREATE", KeywordCode(0xA2), KeywordClass::Statement, 0, false, KeywordFamily::Modern},
    {"PMSHAPE", KeywordCode(0xA3), KeywordClass::Statement, 0, false, KeywordFamily::Modern},
    {"PMCLEAR", KeywordCode(0xA4), KeywordClass::Statement, 0, false, KeywordFamily::Modern},
    {"PMMOVE", KeywordCode(0xA5), KeywordClass::Statement, 0, false, KeywordFamily::Modern},
    {"PMHPOS", KeywordCode(0xA6), KeywordClass::Statement, 0, false, KeywordFamily::Modern},
    {"PMVPOS", KeywordCode(0xA7), KeywordClass::Statement, 0, false, KeywordFamily::Modern},
    {"PMWIDTH", KeywordCode(0xA8), KeywordClass::Statement, 0, false, KeywordFamily::Modern},
    {"PMCOLOR", KeywordCode(0xA9), KeywordClass::Statement, 0, false, KeywordFamily::Modern},
    {"PMPRIORITY", KeywordCode(0xAA), KeywordClass::Statement, 0, false, KeywordFamily::Modern},
    {"HITCLR", KeywordCode(0xAB), KeywordClass::Statement, 0, false, KeywordFamily::Modern},
    {"PMWAIT", KeywordCode(0xAC), KeywordClass::Statement, 0, false, KeywordFamily::Modern},
    {"PMADR", KeywordCode(0xAD), KeywordClass::Function, 0, false, KeywordFamily::Modern},
    {"PMX", KeywordCode(0xAE), KeywordClass::Function, 0, false, KeywordFamily::Modern},
    {"PMY", KeywordCode(0xAF), KeywordClass::Function, 0, false, KeywordFamily::Modern},
    {"PMHITPF", KeywordCode(0xB0), KeywordClass::Function, 0, false, KeywordFamily::Modern},
    {"PMHITPM", KeywordCode(0xB1), KeywordClass::Function, 0, false, KeywordFamily::Modern},
    {"PMHIT", KeywordCode(0xB2), KeywordClass::Function, 0, false, KeywordFamily::Modern},
    {"PMOVERLAP", KeywordCode(0xB3), KeywordClass::Function, 0, false, KeywordFamily::Modern},
}};

// Longest name in the table; longer texts cannot match.
constexpr std::size_t longestName() {
  // Starts at 0 and keeps the larger length at each entry. With the present table the result is
  // 10, from PMGRAPHICS and PMPRIORITY.
  std::size_t n = 0;
  for (const Keyword& k : kTable) n = k.name.size() > n ? k.name.size() : n;
  return n;
}
// Being a compile-time constant, this can size both the name index and the buffer in findKeyword.
// A longer name added to the table enlarges the two together, with no number to adjust by hand.
constexpr std::size_t kLongestName = longestName();

// Proves that codes and entries pair up one to one. The table has kKeywordCount entries; if each
// code is below that count and none occurs twice, no code can be left out either. The entries need
// not stand in code order for this: "*F" with $5F follows "-MOVE" with $37.
constexpr bool everyCodeOnce() {
  // Counts how often each code was met. The braces set all counters to zero, which the test below
  // relies on.
  std::array<int, 256> seen{};
  for (const Keyword& k : kTable) {
    // A code at or above the count would leave a gap somewhere below it, so one such entry is
    // enough to fail.
    if (static_cast<unsigned>(k.code) >= kKeywordCount) return false;
    // The increment yields the count before this entry: 0 the first time a code is met, which
    // passes, and 1 the second time, which fails.
    if (seen[static_cast<unsigned>(k.code)]++) return false;
  }
  return true;
}
// Evaluated by the compiler, so a new keyword with a reused or skipped code stops the build
// instead of making keywordByCode answer with the wrong entry. Adding an entry means raising
// kKeywordCount and giving it the next free code, wherever in the table it is placed.
static_assert(everyCodeOnce(), "every keyword code $00-$B3 must belong to exactly one entry");

using KeywordMap = std::unordered_map<std::string_view, KeywordCode>;

// Map from upper-case name to code. The keys view the table's constant names,
// so looking a word up needs no allocation.
KeywordMap makeKeywordMap() {
  KeywordMap map;
  // Room for twice the entries is set aside first, so the insertions below cause no rehash.
  map.reserve(kKeywordCount * 2);
  // emplace leaves an existing key alone, so if a name stood in the table twice the earlier entry
  // would win, the same choice findKeyword makes by scanning in table order.
  for (const Keyword& k : kTable) map.emplace(k.name, k.code);
  // No table entry has an empty name, so the empty word is added by hand. findKeyword gives the
  // same answer for it; the two must be changed together.
  map.emplace(std::string_view{}, KeywordCode::Rem);
  return map;
}

// The entries by the length of their name and its first character (a letter
// A-Z, or any other), so that a word is compared with the few names it could
// be rather than hashed: the lexer looks up nearly every word it reads.
constexpr std::size_t kFirstClasses = 27;

// Maps A to 0 and Z to 25; whatever else a name may begin with, such as the "*" of "*F", the "-"
// of "-MOVE" or the "%" of "%PUT", shares class 26. The character must already be in upper case: a
// small letter would land in class 26 too and the word would be looked for in the wrong bucket.
std::size_t firstClass(char upperFirst) {
  return upperFirst >= 'A' && upperFirst <= 'Z' ? static_cast<std::size_t>(upperFirst - 'A') : 26;
}

using NameIndex = std::array<std::vector<const Keyword*>, (kLongestName + 1) * kFirstClasses>;

// Places each entry in the bucket numbered length * 27 + first class. FOR has length 3 and class
// 5, so it goes to 3 * 27 + 5 = 86, which it shares only with FRE. The highest bucket in reach is
// 10 * 27 + 26 = 296, the last of the 11 * 27 = 297, which is why the array has a row for
// kLongestName + 1 lengths.
NameIndex makeNameIndex() {
  NameIndex index;
  // Going by reference matters here: the buckets keep the addresses of the entries, which must be
  // those in kTable and not of a loop copy. The table is constant and lives as long as the
  // program, so the pointers never dangle. Reading the first character requires that no name in
  // the table be empty.
  for (const Keyword& k : kTable)
    index[k.name.size() * kFirstClasses + firstClass(k.name[0])].push_back(&k);
  return index;
}

// The index is built at the first call and shared by all later ones. It holds vectors, which
// allocate, so unlike the table it cannot be a compile-time constant.
const NameIndex& nameIndex() {
  static const NameIndex index = makeNameIndex();  // thread-safe initialisation
  return index;
}

// Turns the table, which is ordered by the needs of the language, into one ordered by code, so
// that a code finds its entry without a search.
std::array<const Keyword*, 256> makeCodeIndex() {
  // The braces make every pointer null; codes that no entry claims, $B4 to $FF, stay so.
  std::array<const Keyword*, 256> index{};
  // No slot is written twice and none lies outside the array, both guaranteed by the static_assert
  // on the table.
  for (const Keyword& k : kTable) index[static_cast<unsigned>(k.code)] = &k;
  return index;
}

}  // namespace

// The span views the constant table itself, so it stays valid for the whole run and costs no copy.
// A position in it is not a code: entries come in table order, which a search for abbreviations
// has to follow. Use keywordByCode to go from a code to its entry.
std::span<const Keyword> keywordTable() { return kTable; }

// Each call builds a new map, so a caller with many words to look up should keep the result. Its
// keys are in upper case and are compared exactly; unlike findKeyword, the map does not convert
// the word it is asked for.
std::unordered_map<std::string_view, KeywordCode> buildKeywordMap() { return makeKeywordMap(); }

// Looks up a whole word in either case: it is copied in upper case to a local buffer and compared
// with the names of the same length and first class. Abbreviations are not resolved here, and "GO
// TO" matches only with its single blank. Words of every dialect and extension are found, so the
// caller still has to ask keywordAvailable.
std::optional<KeywordCode> findKeyword(std::string_view text) {
  // Must come before the copy: the buffer below holds kLongestName characters and no more. It also
  // keeps the bucket number within the index.
  if (text.size() > kLongestName) return std::nullopt;
  // The empty word has no first character to choose a bucket by, so it is answered before upper[0]
  // is read.
  if (text.empty()) return KeywordCode::Rem;
  // Left uninitialised and without a closing zero; the view made from it carries the length, so
  // only the characters just copied are read. A word of 10 characters fills it exactly.
  char upper[kLongestName];
  for (std::size_t i = 0; i < text.size(); ++i) upper[i] = toUpper(text[i]);
  const std::string_view word(upper, text.size());
  // Length and first class already agree inside a bucket, except that class 26 mixes different
  // signs, so the full comparison is still needed. For "for" the bucket is 86 and at most FOR and
  // FRE are compared.
  for (const Keyword* k : nameIndex()[word.size() * kFirstClasses + firstClass(upper[0])])
    if (k->name == word) return k->code;
  // Reached by an ordinary name that is no keyword; most buckets are empty, so this usually takes
  // few comparisons or none.
  return std::nullopt;
}

// Returns the entry of a code, or null for one that no keyword has. The pointer refers to the
// constant table, so the caller neither frees it nor needs to copy the entry.
const Keyword* keywordByCode(unsigned code) {
  static const std::array<const Keyword*, 256> index = makeCodeIndex();
  // The mask keeps the subscript inside the 256 slots for any argument. Only the low byte counts,
  // so $120 gives the same entry as $20, PRINT.
  return index[code & 0xFFu];
}

// Gives the name as a string of its own, in the table's upper case; a code without an entry gives
// an empty string, not an error.
std::string keywordName(KeywordCode code) {
  const Keyword* keyword = keywordByCode(static_cast<unsigned>(code));
  return keyword != nullptr ? std::string(keyword->name) : std::string();
}

// Two independent conditions must hold: the entry's family is switched on, and its dialect fits.
// DPOKE, a Core word marked turboOnly, needs only Turbo-BASIC XL; XPEEK is not marked so and needs
// only the Xmem bit, in either dialect.
bool keywordAvailable(const Keyword& keyword, Dialect dialect, unsigned extensions) {
  // Core words skip the test of the extension bits, so they remain available when extensions is 0.
  // For the other families the enum value serves as a mask, so each must have a bit of its own in
  // extensions.
  if (keyword.family != KeywordFamily::Core &&
      (extensions & static_cast<unsigned>(keyword.family)) == 0)
    return false;
  // Entries with turboOnly 0 pass in both dialects; the rest are refused in Atari BASIC even when
  // their family is enabled.
  return keyword.turboOnly == 0 || dialect == Dialect::TurboBasic;
}

// The two numbers are the fewest and the most arguments. The first flag is set where the first
// argument is a string, as in ASC or LEN, the second where the second one is too, as in INSTR. The
// code should be that of a function: a statement's code is not rejected but falls to the default.
FunctionShape functionShape(KeywordCode code) {
  switch (code) {
    // USR takes the address and up to eight further values, hence 1 to 9.
    case KeywordCode::Usr: return {1, 9, false, false};
    case KeywordCode::Asc:
    case KeywordCode::Val:
    case KeywordCode::Len:
    case KeywordCode::Adr:
    case KeywordCode::Dec: return {1, 1, true, false};
    // The argument of RND may be left out, so its minimum is 0 while its maximum stays 1.
    case KeywordCode::Rnd: return {0, 1, false, false};
    // Both the text and the pattern are strings; the third argument, the only optional one, is a
    // number.
    case KeywordCode::Instr:
    case KeywordCode::Uinstr: return {2, 3, true, true};
    case KeywordCode::Time:
    case KeywordCode::TimeS:
    case KeywordCode::InkeyS:
    case KeywordCode::Err:
    case KeywordCode::Erl:
    // With a maximum of 0 these are names that stand alone, like TIME or ERR.
    case KeywordCode::Xbanks: return {0, 0, false, false};
    case KeywordCode::Xpeek:
    case KeywordCode::Xdpeek:
    case KeywordCode::Pmhit:
    case KeywordCode::Pmoverlap: return {2, 2, false, false};
    case KeywordCode::XgetS: return {3, 3, false, false};
    // Covers the functions of exactly one numeric argument, such as SIN, PEEK, CHR$ or PMX. A new
    // function with any other shape needs a case above; without one it silently gets this shape,
    // since the default keeps the compiler from pointing out the omission.
    default: return {1, 1, false, false};
  }
}

}  // namespace kvl
