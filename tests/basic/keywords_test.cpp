/*
 * Checks the keyword table and the functions that read it. Each entry ties a code to a name and to
 * the fields that say what kind of word it is and where it may be used. Two orders matter: codes
 * identify a keyword, while positions decide which statement an abbreviation picks, so the tests
 * pin both. Further tests go from code to entry and from name to code, sample the fields of each
 * group, and combine entries with dialects and extension bits. The tests share no state and can
 * run in any order.
 */
#include "basic/keywords.h"

#include <gtest/gtest.h>

#include <iterator>
#include <optional>
#include <set>
#include <string>

namespace kvl {
namespace {

TEST(Keywords, TableHoldsEveryCodeOnceInRangeOrder) {
  auto table = keywordTable();
  // Fatal on purpose: the checks below index up to table[179], which a shorter table does not
  // have.
  ASSERT_EQ(table.size(), 180u);
  std::set<unsigned> seen;
  for (const Keyword& k : table) {
    EXPECT_TRUE(seen.insert(static_cast<unsigned>(k.code)).second) << k.name;
    EXPECT_FALSE(k.name.empty());
  }
  EXPECT_EQ(seen.size(), 180u);
  // The codes are unsigned, so 180 different ones with 0xB3 (179) as the largest must be exactly 0
  // to 179, with no gap.
  EXPECT_EQ(*seen.rbegin(), 0xB3u);
  // Table order decides abbreviations: the Turbo-BASIC XL statements follow
  // their list, not their codes (*F, code $5F, comes fifth among them).
  EXPECT_EQ(table[0].name, "REM");
  EXPECT_EQ(table[53].name, "DPOKE");
  EXPECT_EQ(table[56].name, "*F");
  EXPECT_EQ(table[57].name, "*F-");
  EXPECT_EQ(table[58].name, "REPEAT");
  EXPECT_EQ(table[179].name, "PMOVERLAP");
}

TEST(Keywords, TurboStatementsStandInAbbreviationOrder) {
  // Abbreviations take the first statement in table order, so the
  // Turbo-BASIC XL statements keep their list order, not their code order.
  const char* const expected[] = {
      "DPOKE", "MOVE",    "-MOVE",  "*F",     "*F-",    "REPEAT", "UNTIL", "WHILE",
      "WEND",  "ELSE",    "ENDIF",  "BPUT",   "BGET",   "FILLTO", "DO",    "LOOP",
      "EXIT",  "DIR",     "LOCK",   "UNLOCK", "RENAME", "DELETE", "PAUSE", "PROC",
      "EXEC",  "ENDPROC", "FCOLOR", "*L",     "*L-",    "--",     "RENUM", "DEL",
      "DUMP",  "TRACE",   "TRACE-", "TEXT",   "BLOAD",  "BRUN",   "GO#",   "*B",
      "*B-",   "PAINT",   "CLS",    "DSOUND", "CIRCLE", "%PUT",   "%GET",
  };
  auto table = keywordTable();
  // 0x63 - 0x35 + 1 is 99 - 53 + 1 = 47 names, which fill positions 53 to 99. Adding a statement
  // to this group means changing this range as well as the list.
  ASSERT_EQ(std::size(expected), 0x63u - 0x35u + 1u);
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    EXPECT_EQ(table[53 + i].name, expected[i]) << i;
    EXPECT_EQ(table[53 + i].turboOnly, 1) << expected[i];
  }
  // The groups after them: clause words, word operators, functions, --xmem
  // and --modern words, each in code order.
  for (std::size_t i = 100; i < table.size(); ++i)
    EXPECT_EQ(static_cast<unsigned>(table[i].code), i) << table[i].name;
  // Together with the loop above, this leaves only positions 53 to 99 out of code order. There a
  // code must not be used as an index: *F- has code 0x60 (96) but stands at 57, while table[96] is
  // DSOUND.
  for (std::size_t i = 0; i < 53; ++i)
    EXPECT_EQ(static_cast<unsigned>(table[i].code), i) << table[i].name;
}

// Going from code to name and back also proves the names distinct: if two entries shared one,
// findKeyword could give only one code and the other entry would fail.
TEST(Keywords, EveryCodeRoundTripsThroughBothLookups) {
  for (unsigned code = 0; code <= 0xB3; ++code) {
    const Keyword* k = keywordByCode(code);
    ASSERT_NE(k, nullptr) << code;
    EXPECT_EQ(static_cast<unsigned>(k->code), code);
    std::optional<KeywordCode> found = findKeyword(k->name);
    ASSERT_TRUE(found.has_value()) << k->name;
    EXPECT_EQ(*found, k->code) << k->name;
  }
}

TEST(Keywords, FindKeyword) {
  struct Case {
    const char* text;
    // Empty means that the text must not be found. Zero could not serve as that mark, because 0x00
    // is the code of REM.
    std::optional<unsigned> code;
  };
  const Case cases[] = {
      {"rem", 0x00},   {"Rem", 0x00},      {"REM", 0x00},   {"*f-", 0x60},       {"go#", 0x5C},
      {"TIME$", 0x8B}, {"TIME", 0x8A},     {"PRINTX", {}},  {"", 0x00},          {"print", 0x20},
      {"GO TO", 0x0B}, {"GO  TO", {}},     {"go to", 0x0B}, {"--", 0x63},        {"-move", 0x37},
      {"%put", 0x3A},  {"trace-", 0x4D},   {"xget$", 0x9A}, {"pmoverlap", 0xB3}, {"?", {}},
      {"TIME$=", {}},  {"PMOVERLAPX", {}}, {"A", {}},       {"then", 0x64},      {"exor", 0x6C},
  };
  for (const Case& c : cases) {
    std::optional<KeywordCode> found = findKeyword(c.text);
    // Asks whether a code is expected, not whether it is nonzero, so the REM cases take this
    // branch too.
    if (c.code) {
      ASSERT_TRUE(found.has_value()) << c.text;
      EXPECT_EQ(static_cast<unsigned>(*found), *c.code) << c.text;
    } else {
      EXPECT_FALSE(found.has_value()) << c.text;
    }
  }
  // Letters only are upper-cased: a byte beyond ASCII is not a letter.
  EXPECT_FALSE(findKeyword("R\xC9M").has_value());
}

TEST(Keywords, KeywordByCode) {
  EXPECT_EQ(keywordByCode(0x00)->name, "REM");
  EXPECT_EQ(keywordByCode(0x0B)->name, "GO TO");
  EXPECT_EQ(keywordByCode(0x63)->name, "--");
  EXPECT_EQ(keywordByCode(0xB3)->name, "PMOVERLAP");
  // 0xB4 is the first code past the table.
  EXPECT_EQ(keywordByCode(0xB4), nullptr);
  EXPECT_EQ(keywordByCode(0xFF), nullptr);
  // Only the low byte counts here: 0x120 gives the entry of 0x20. A caller therefore cannot rely
  // on null for every number above 0xB3.
  EXPECT_EQ(keywordByCode(0x120)->name, "PRINT");
}

TEST(Keywords, FieldsFollowTheGroups) {
  struct Case {
    unsigned code;
    KeywordClass cls;
    int turbo;
    bool string;
    KeywordFamily family;
  };
  // Many rows sit at the edges of groups, where a shifted entry shows first: 0x34 and 0x35 for the
  // start of the Turbo-BASIC XL statements, 0xA0 and 0xA1 for the change from Xmem to Modern.
  const Case cases[] = {
      {0x20, KeywordClass::Statement, 0, false, KeywordFamily::Core},
      {0x34, KeywordClass::Statement, 0, false, KeywordFamily::Core},
      {0x35, KeywordClass::Statement, 1, false, KeywordFamily::Core},
      {0x63, KeywordClass::Statement, 1, false, KeywordFamily::Core},
      {0x65, KeywordClass::ClauseWord, 0, false, KeywordFamily::Core},
      {0x69, KeywordClass::WordOperator, 0, false, KeywordFamily::Core},
      {0x6B, KeywordClass::WordOperator, 1, false, KeywordFamily::Core},
      {0x6D, KeywordClass::Function, 0, true, KeywordFamily::Core},
      {0x6F, KeywordClass::Function, 0, false, KeywordFamily::Core},
      {0x86, KeywordClass::Function, 1, true, KeywordFamily::Core},
      {0x8A, KeywordClass::Function, 1, false, KeywordFamily::Core},
      {0x8C, KeywordClass::Function, 1, true, KeywordFamily::Core},
      {0x92, KeywordClass::Function, 0, false, KeywordFamily::Xmem},
      {0x95, KeywordClass::Statement, 0, false, KeywordFamily::Xmem},
      {0x9A, KeywordClass::Function, 0, true, KeywordFamily::Xmem},
      {0xA0, KeywordClass::Statement, 0, false, KeywordFamily::Xmem},
      {0xA1, KeywordClass::Statement, 0, false, KeywordFamily::Modern},
      {0xAD, KeywordClass::Function, 0, false, KeywordFamily::Modern},
  };
  for (const Case& c : cases) {
    const Keyword* k = keywordByCode(c.code);
    ASSERT_NE(k, nullptr);
    EXPECT_EQ(k->keywordClass, c.cls) << k->name;
    EXPECT_EQ(k->turboOnly, c.turbo) << k->name;
    EXPECT_EQ(k->stringResult, c.string) << k->name;
    EXPECT_EQ(k->family, c.family) << k->name;
  }
  int strings = 0;
  // The rows above sample only four string functions; the total also catches a flag set or lost on
  // an entry they skip.
  for (const Keyword& k : keywordTable()) strings += k.stringResult;
  EXPECT_EQ(strings, 6);  // STR$ CHR$ HEX$ TIME$ INKEY$ XGET$
}

TEST(Keywords, Availability) {
  const Keyword& print = *keywordByCode(0x20);
  const Keyword& dpoke = *keywordByCode(0x35);
  const Keyword& xpeek = *keywordByCode(0x93);
  const Keyword& pmx = *keywordByCode(0xAE);
  EXPECT_TRUE(keywordAvailable(print, Dialect::AtariBasic, 0));
  EXPECT_TRUE(keywordAvailable(print, Dialect::TurboBasic, 0));
  // Extension bits do not open a Turbo-BASIC XL statement to Atari BASIC; only the dialect does.
  EXPECT_FALSE(keywordAvailable(dpoke, Dialect::AtariBasic, 3));
  EXPECT_TRUE(keywordAvailable(dpoke, Dialect::TurboBasic, 0));
  // An extension word needs the bit of its own family, and neither the Turbo dialect nor the other
  // family's bit replaces it.
  EXPECT_FALSE(keywordAvailable(xpeek, Dialect::TurboBasic, kExtensionModern));
  EXPECT_TRUE(keywordAvailable(xpeek, Dialect::AtariBasic, kExtensionXmem));
  EXPECT_FALSE(keywordAvailable(pmx, Dialect::TurboBasic, kExtensionXmem));
  EXPECT_TRUE(keywordAvailable(pmx, Dialect::AtariBasic, kExtensionModern));
  EXPECT_TRUE(keywordAvailable(pmx, Dialect::TurboBasic, kExtensionXmem | kExtensionModern));
}

}  // namespace
}  // namespace kvl
