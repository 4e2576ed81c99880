#pragma once
// INKEY$ of the key codes a program finds in CH (764), with the inverse
// flag INVFLG (694) and the lock SHFLOK (702) set first, as Turbo-BASIC XL
// 1.5 answers them in atari800: a key that gives a character at once gives
// it (with the caps or control lock, inverse unless it is one of the
// editor's controls) and CH goes back to 255; the inverse and CAPS keys,
// CONTROL with 3 to 0 or /, and every code with SHIFT and CONTROL both give
// the empty string at once and stay in CH, and nothing toggles. HELP,
// CONTROL-1 and the codes of no key wait for the next key. One program
// runs a whole table and leaves five bytes a case from $0600: the length,
// the character, CH, INVFLG and SHFLOK after the INKEY$.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace kvl::test {

struct InkeyCase {
  std::uint8_t code;     // put into CH
  std::uint8_t inverse;  // INVFLG before
  std::uint8_t lock;     // SHFLOK before
  std::uint8_t length;   // of the INKEY$
  std::uint8_t character;  // its character, 0 for none
  std::uint8_t ch;       // CH after
  std::uint8_t inverseAfter;
  std::uint8_t lockAfter;
};

inline constexpr unsigned kInkeyResults = 0x0600;
inline constexpr unsigned kInkeyResultBytes = 5;

// Keys that give a character and keys that give none, with the flags the
// interpreter leaves as they were.
inline const std::vector<InkeyCase>& inkeyCases() {
  static const std::vector<InkeyCase> all = {
      // a character at once
      {63, 0, 0x40, 1, 'A', 255, 0, 0x40},     // a, caps lock
      {63, 0, 0, 1, 'a', 255, 0, 0},           // a, no lock
      {63, 0, 0x80, 1, 1, 255, 0, 0x80},       // a, control lock
      {127, 0, 0x80, 1, 'A', 255, 0, 0x80},    // SHIFT-a, control lock
      {63, 0x80, 0, 1, 0xE1, 255, 0x80, 0},    // a, inverse
      {31, 0x80, 0x40, 1, 0xB1, 255, 0x80, 0x40},  // 1, inverse
      {12, 0x80, 0x40, 1, 0x9B, 255, 0x80, 0x40},  // RETURN: never inverse
      {28, 0x80, 0x40, 1, 0x1B, 255, 0x80, 0x40},  // ESC
      {142, 0x80, 0x40, 1, 0x1C, 255, 0x80, 0x40},  // CONTROL-- (cursor up)
      {183, 0x80, 0x40, 1, 0xFF, 255, 0x80, 0x40},  // CONTROL-> (insert)
      {162, 0x80, 0x40, 1, 0xE0, 255, 0x80, 0x40},  // CONTROL-.
      {95, 0, 0x40, 1, '!', 255, 0, 0x40},     // SHIFT-1
      {191, 0, 0x40, 1, 1, 255, 0, 0x40},      // CONTROL-a
      {158, 0, 0x40, 1, 0xFD, 255, 0, 0x40},   // CONTROL-2 (bell)
      {108, 0, 0x40, 1, 0x9F, 255, 0, 0x40},   // SHIFT-TAB
      {33, 0, 0x40, 1, ' ', 255, 0, 0x40},     // the space bar
      // none, the code stays in CH
      {39, 0, 0x40, 0, 0, 39, 0, 0x40},        // inverse
      {39, 0x80, 0x40, 0, 0, 39, 0x80, 0x40},
      {103, 0, 0x40, 0, 0, 103, 0, 0x40},      // SHIFT-inverse
      {167, 0, 0x40, 0, 0, 167, 0, 0x40},      // CONTROL-inverse
      {60, 0, 0x40, 0, 0, 60, 0, 0x40},        // CAPS
      {60, 0, 0, 0, 0, 60, 0, 0},
      {124, 0, 0, 0, 0, 124, 0, 0},            // SHIFT-CAPS
      {188, 0, 0x40, 0, 0, 188, 0, 0x40},      // CONTROL-CAPS
      {154, 0, 0x40, 0, 0, 154, 0, 0x40},      // CONTROL-3 (end of file)
      {152, 0, 0x40, 0, 0, 152, 0, 0x40},      // CONTROL-4
      {157, 0, 0x40, 0, 0, 157, 0, 0x40},      // CONTROL-5
      {155, 0, 0x40, 0, 0, 155, 0, 0x40},      // CONTROL-6
      {179, 0, 0x40, 0, 0, 179, 0, 0x40},      // CONTROL-7
      {181, 0, 0x40, 0, 0, 181, 0, 0x40},      // CONTROL-8
      {176, 0, 0x40, 0, 0, 176, 0, 0x40},      // CONTROL-9
      {178, 0, 0x40, 0, 0, 178, 0, 0x40},      // CONTROL-0
      {166, 0, 0x40, 0, 0, 166, 0, 0x40},      // CONTROL-/
      {192, 0, 0x40, 0, 0, 192, 0, 0x40},      // SHIFT-CONTROL-l
      {223, 0, 0x40, 0, 0, 223, 0, 0x40},      // SHIFT-CONTROL-1
      {254, 0x80, 0, 0, 0, 254, 0x80, 0},      // SHIFT-CONTROL-s
      {255, 0, 0x40, 0, 0, 255, 0, 0x40},      // no key
  };
  return all;
}

// HELP, CONTROL-1 and a code of no key: each INKEY$ waits for the next key,
// a 1, 2 and 3 typed in turn.
inline const std::vector<InkeyCase>& inkeyWaitCases() {
  static const std::vector<InkeyCase> all = {
      {17, 0, 0x40, 1, '1', 255, 0, 0x40},
      {159, 0, 0x40, 1, '2', 255, 0, 0x40},
      {3, 0, 0x40, 1, '3', 255, 0, 0x40},
  };
  return all;
}

// The numbers as text, each after a separator.
inline std::string inkeyNumbers(std::initializer_list<unsigned> numbers, const char* separator) {
  std::string text;
  for (const unsigned n : numbers) text.append(text.empty() ? "" : separator).append(std::to_string(n));
  return text;
}

// The Turbo-BASIC XL program that runs the cases in turn: six to a DATA
// line, which the interpreter's editor takes whole.
inline std::string inkeyProgram(const std::vector<InkeyCase>& cases) {
  std::string program = "10 DIM K$(1):A=" + std::to_string(kInkeyResults) + "\n";
  program += "20 READ C:IF C<0 THEN END\n"
             "30 READ I,S:POKE 694,I:POKE 702,S:POKE 764,C:K$=INKEY$:L=LEN(K$):V=0:"
             "IF L THEN V=ASC(K$)\n"
             "40 POKE A,L:POKE A+1,V:POKE A+2,PEEK(764):POKE A+3,PEEK(694):POKE A+4,PEEK(702)\n";
  program.append("50 A=A+").append(std::to_string(kInkeyResultBytes)).append(":GOTO 20");
  for (size_t i = 0; i < cases.size(); ++i) {
    if (i % 6 == 0) program.append("\n").append(std::to_string(100 + i)).append(" DATA ");
    else program += ",";
    program += inkeyNumbers({cases[i].code, cases[i].inverse, cases[i].lock}, ",");
  }
  return program + "\n200 DATA -1\n";
}

// The cases whose results in `memory` (64 KB) are not the expected ones,
// one line each; empty when all are.
inline std::string inkeyMismatches(const std::vector<InkeyCase>& cases,
                                   const std::vector<std::uint8_t>& memory) {
  if (memory.size() != 0x10000) return "no memory\n";
  std::string mismatches;
  for (size_t i = 0; i < cases.size(); ++i) {
    const InkeyCase& c = cases[i];
    const std::uint8_t* at = &memory[kInkeyResults + i * kInkeyResultBytes];
    const std::string got = inkeyNumbers({at[0], at[1], at[2], at[3], at[4]}, " ");
    const std::string want =
        inkeyNumbers({c.length, c.character, c.ch, c.inverseAfter, c.lockAfter}, " ");
    if (got != want)
      mismatches.append("code ").append(inkeyNumbers({c.code, c.inverse, c.lock}, "/"))
          .append(" (CH/INVFLG/SHFLOK): ").append(got).append(", not ").append(want).append("\n");
  }
  return mismatches;
}

}  // namespace kvl::test
