// Programs made from the grammar at random (a fixed seed): statements of
// both dialects with nested numeric and string expressions, whole numbers,
// fractions, functions, comparisons and word operators mixed in every
// place. Each is compiled whole, with and without --int, at a random
// optimisation level. Errors are allowed; a crash, a hang or an error
// count that does not match the status is not. The compilations run in this
// process; each program is written to the temporary directory before it is
// compiled, so a crash leaves the one that caused it there.

#include <gtest/gtest.h>

#include <cstdint>
#include <iostream>
#include <random>
#include <string>
#include <vector>

#include "driver/compile.h"
#include "helpers/test_files.h"
#include "support/options.h"

namespace kvl::test {
namespace {

class ProgramMaker {
 public:
  ProgramMaker(uint32_t seed, bool turbo) : random(seed), turbo(turbo) {}

  std::string program() {
    std::string text = "10 DIM A$(40),B$(10),M(12),N(3,4)\n";
    const int lines = pick(4, 14);
    for (int i = 0; i < lines; ++i) {
      std::string line = std::to_string(20 + 10 * i) + " " + statement(0);
      const int more = pick(0, 2);
      for (int k = 0; k < more; ++k) {
        line += ':';
        line += statement(0);
      }
      text += line + "\n";
    }
    text += std::to_string(20 + 10 * lines) + " END\n";
    return text;
  }

 private:
  std::mt19937 random;
  bool turbo;

  int pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); }
  bool chance(int percent) { return pick(1, 100) <= percent; }
  template <size_t N>
  const char* oneOf(const char* const (&words)[N]) {
    return words[pick(0, static_cast<int>(N) - 1)];
  }

  // `inner` between `open` and `close` (appended, not added up, which keeps
  // GCC 12 from a false -Wrestrict warning).
  static std::string wrap(const char* open, const std::string& inner, const char* close) {
    std::string out = open;
    out += inner;
    out += close;
    return out;
  }

  std::string lineNumber() { return std::to_string(10 * pick(2, 6)); }

  std::string number() {
    static const char* const kNumbers[] = {"0",    "1",     "2",      "7",          "255",
                                           "256",  "65535", "65536",  "2147483647", "4",
                                           "0.5",  "1.5",   "-2.25",  "1E10",       "1E-5",
                                           "0.001", "99.99", "32767", "123456789",  "1.0"};
    if (turbo && chance(10)) return "$FF";
    return oneOf(kNumbers);
  }

  std::string variable() {
    static const char* const kNames[] = {"A", "B", "C", "I", "X", "Y"};
    return oneOf(kNames);
  }

  std::string numeric(int depth) {
    if (depth > 3) return chance(50) ? number() : variable();
    switch (pick(0, 11)) {
      case 0: return number();
      case 1: return variable();
      case 2: return "M(" + subscript(depth + 1) + ")";
      case 3: return "N(" + subscript(depth + 1) + "," + subscript(depth + 1) + ")";
      case 4: return (chance(50) ? "-" : "NOT ") + primary(depth + 1);
      case 5: {
        static const char* const kOps[] = {"+", "-", "*", "/", "^"};
        return primary(depth + 1) + oneOf(kOps) + primary(depth + 1);
      }
      case 6: return comparison(depth + 1);
      case 7: {
        static const char* const kWords[] = {" AND ", " OR "};
        static const char* const kTurboWords[] = {" AND ", " OR ", " DIV ", " MOD ",
                                                  " EXOR ", "&", "!"};
        return primary(depth + 1) + (turbo ? oneOf(kTurboWords) : oneOf(kWords)) +
               primary(depth + 1);
      }
      case 8: {
        static const char* const kFunctions[] = {"ABS", "INT", "SGN", "SQR", "SIN", "COS",
                                                 "ATN", "EXP", "LOG", "PEEK", "CLOG"};
        static const char* const kTurboFunctions[] = {"DPEEK", "FRAC", "TRUNC"};
        const char* name = turbo && chance(25) ? oneOf(kTurboFunctions) : oneOf(kFunctions);
        return std::string(name) + "(" + numeric(depth + 1) + ")";
      }
      case 9: {
        static const char* const kOfStrings[] = {"LEN", "ASC", "VAL"};
        return std::string(oneOf(kOfStrings)) + "(" + text(depth + 1) + ")";
      }
      case 10: return chance(50) ? "RND(0)" : "FRE(0)";
      default: return wrap("(", numeric(depth + 1), ")");
    }
  }

  // A subscript: mostly one that stays inside the DIMs, so that the program
  // gets past the compile-time bounds check to the code generator.
  std::string subscript(int depth) {
    if (chance(25)) return numeric(depth);
    return chance(50) ? std::to_string(pick(0, 3)) : variable();
  }

  // An operand of an operator: a number, a variable or a parenthesised part.
  std::string primary(int depth) {
    if (depth > 3 || chance(40)) return chance(50) ? number() : variable();
    return wrap("(", numeric(depth + 1), ")");
  }

  std::string comparison(int depth) {
    static const char* const kCompare[] = {"=", "<>", "<", ">", "<=", ">="};
    if (chance(20)) return text(depth + 1) + oneOf(kCompare) + text(depth + 1);
    return primary(depth + 1) + oneOf(kCompare) + primary(depth + 1);
  }

  std::string text(int depth) {
    if (depth > 3) return chance(50) ? "\"HI\"" : "A$";
    switch (pick(0, 6)) {
      case 0: return "\"TEXT\"";
      case 1: return "A$";
      case 2: return "A$(" + subscript(depth + 1) + ")";
      case 3: return "A$(" + subscript(depth + 1) + "," + subscript(depth + 1) + ")";
      case 4: return "STR$(" + numeric(depth + 1) + ")";
      case 5: return "CHR$(" + numeric(depth + 1) + ")";
      default: return "B$";
    }
  }

  std::string condition() { return chance(70) ? comparison(1) : numeric(1); }

  std::string statement(int depth) {
    switch (pick(0, turbo ? 15 : 12)) {
      case 0: return variable() + "=" + numeric(0);
      case 1: return "M(" + subscript(1) + ")=" + numeric(0);
      case 2: return "N(" + subscript(1) + "," + subscript(1) + ")=" + numeric(0);
      case 3: return (chance(50) ? "A$=" : "A$(" + subscript(1) + ")=") + text(0);
      case 4: {
        std::string list = "PRINT " + (chance(50) ? numeric(0) : text(0));
        if (chance(50)) list += (chance(50) ? ";" : ",") + numeric(0);
        return list;
      }
      case 5:
        if (depth > 0) return "PRINT " + numeric(0);
        return "IF " + condition() + " THEN " + (chance(30) ? lineNumber() : statement(1));
      case 6: return "POKE " + numeric(0) + "," + numeric(0);
      case 7: {
        const std::string loop = variable();
        return "FOR " + loop + "=" + numeric(1) + " TO " + numeric(1) +
               (chance(40) ? " STEP " + numeric(1) : "") + ":NEXT " + loop;
      }
      case 8: return "SOUND " + numeric(1) + "," + numeric(1) + "," + numeric(1) + "," + numeric(1);
      case 9: return "ON " + numeric(1) + " GOTO " + lineNumber() + "," + lineNumber();
      case 10: return "B$=" + text(0);
      case 11: return "SETCOLOR " + numeric(1) + "," + numeric(1) + "," + numeric(1);
      case 12: return "POSITION " + numeric(1) + "," + numeric(1);
      case 13: return "DPOKE " + numeric(0) + "," + numeric(0);
      case 14: return "WHILE " + condition() + ":" + variable() + "=" + numeric(1) + ":WEND";
      default: return "REPEAT:" + variable() + "=" + numeric(1) + ":UNTIL " + condition();
    }
  }
};

TEST(GrammarFuzz, ProgramsCompileOrFailWithoutCrashing) {
  TempDir dir("kvl-grammar-fuzz");
  const std::filesystem::path output = dir / "prog.xex";
  std::cerr << "grammar fuzz: each program is written to " << dir.path().string()
            << " before it is compiled\n";
  constexpr int kPrograms = 2000;
  std::mt19937 levels(28);
  int compiled = 0;
  for (int i = 0; i < kPrograms; ++i) {
    const bool turbo = i % 2 == 1;
    const std::string source = ProgramMaker(static_cast<uint32_t>(i), turbo).program();
    const std::filesystem::path input = dir.write(turbo ? "prog.tbas" : "prog.abas", source);
    for (const bool intMode : {false, true}) {
      SCOPED_TRACE(source);
      Options options;
      options.input = input;
      options.output = output;
      options.intMode = intMode;
      options.optimizeLevel = static_cast<int>(levels() % 3);
      const CompileResult result = compile(options, DiagnosticSink([](const std::string&) {}));
      EXPECT_EQ(result.ok, result.errors == 0) << (intMode ? "--int" : "without --int");
      if (result.ok) ++compiled;
    }
  }
  // The grammar makes programs that compile, not only ones that fail.
  EXPECT_GT(compiled, kPrograms / 4);
  std::cerr << "grammar fuzz: " << compiled << " of " << 2 * kPrograms << " compilations succeeded\n";
}

}  // namespace
}  // namespace kvl::test
