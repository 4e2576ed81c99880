// The shape of what the code generator appends: the start-up code, the
// numbering of operations and their table, the fusing of a load or store
// with the address set up before it, and the equates that choose runtime
// variants.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "codegen/generated_program.h"

namespace kvl::test {
namespace {

TEST(Generator, StartUpCodeInItsOrder) {
  Options options = atariOptions();
  Generated g("10 END\n", options);
  ASSERT_EQ(g.parse.diagnostics->errors, 0) << g.parse.messages();
  const std::vector<std::string> startup = g.describe(0, g.generator.codeStart());
  const std::vector<std::string> expected = {
      "L kvl_start",      "JSR rt_init",     "LDX rt_sp0",      "TXS",
      "LDA #$F0",         "STA rt_cut",      "LDA #<kvl_code",  "STA rt_pc",
      "LDA #>kvl_code",   "STA rt_pc+1",     "JMP rt_run",      "L kvl_code"};
  EXPECT_EQ(startup, expected);
  EXPECT_EQ(g.code(), (std::vector<std::string>{"L line_10", "op rt_op_end", "op rt_op_end"}));
}

TEST(Generator, StartUpCodeForTheOptionsThatNeedMore) {
  Options options;
  options.dialect = {Dialect::TurboBasic, true};
  options.basicScreen = true;
  Generated g("10 END\n", options, turbo());
  const std::vector<std::string> startup = g.describe(0, g.generator.codeStart());
  const std::vector<std::string> expected = {
      "L kvl_start",     "JSR rt_init",  "LDX rt_sp0",      "TXS",
      "LDA #$A0",        "STA RAMTOP",   "JSR rt_open_editor",
      "LDA #>kvl_heaptop", "STA rt_heaptop",
      "LDA #$FF",        "STA rt_cut",   "LDA #<kvl_code",  "STA rt_pc",
      "LDA #>kvl_code",  "STA rt_pc+1",  "JMP rt_run",      "L kvl_code"};
  EXPECT_EQ(startup, expected);
}

TEST(Generator, OperationsAreNumberedInTheOrderOfFirstUse) {
  Generated g("10 PRINT \"A\"\n20 PRINT \"B\"\n", atariOptions());
  EXPECT_EQ(g.code(), (std::vector<std::string>{
                          "L line_10", "op rt_op_str", "w str_0", "b 1", "op rt_print_src",
                          "op rt_print_eol", "L line_20", "op rt_op_str", "w str_1", "b 1",
                          "op rt_print_src", "op rt_print_eol", "op rt_op_end"}));
  EXPECT_EQ(g.operationNames(),
            (std::vector<std::string>{"rt_op_str", "rt_print_src", "rt_print_eol", "rt_op_end"}));
  // The table: a reserve that keeps its 8 bytes in one page, the label,
  // one word per operation in number order.
  size_t at = 0;
  while (at < g.assembler.items().size() &&
         !(g.assembler.items()[at].kind == AsmItemKind::Label &&
           g.assembler.items()[at].label == g.generator.operationTable().tableLabel()))
    ++at;
  ASSERT_LT(at, g.assembler.items().size());
  EXPECT_EQ(g.assembler.items()[at - 1].kind, AsmItemKind::Reserve);
  EXPECT_EQ(g.assembler.items()[at - 1].noPageCross, 8);
  EXPECT_EQ(g.describe(at + 1, at + 5),
            (std::vector<std::string>{"w rt_op_str", "w rt_print_src", "w rt_print_eol",
                                      "w rt_op_end"}));
}

TEST(Generator, The129thOperationIsAnError) {
  Generated g("10 END\n", atariOptions());  // rt_op_end is operation 0
  int emitted = 0;
  for (size_t i = 0; i < kRuntimeEntryCount && emitted < 129; ++i) {
    const auto entry = static_cast<RuntimeEntry>(i);
    if (entry == RuntimeEntry::rt_op_end) continue;
    g.generator.emitOperation(entry, SourcePos{});
    ++emitted;
  }
  EXPECT_EQ(g.generator.operationTable().routines().size(), 128u);
  EXPECT_EQ(g.parse.diagnostics->errors, 2);
  EXPECT_NE(g.parse.messages().find("error KVL099: this program needs more than 128 different operations"),
            std::string::npos)
      << g.parse.messages();
}

TEST(Generator, LoadsAndStoresFuseWithTheirAddress) {
  // Variables by their slot, constants by their number, other places by
  // address.
  Generated g("10 A=B+1\n20 FOR I=1 TO 2:NEXT I\n", atariOptions(0));
  ASSERT_EQ(g.parse.diagnostics->errors, 0) << g.parse.messages();
  const std::vector<std::string> code = g.code();
  const std::vector<std::string> line10(code.begin(), code.begin() + 7);
  EXPECT_EQ(line10, (std::vector<std::string>{"L line_10", "op rt_op_var_cst1", "b 0", "b 0",
                                              "op rt_fadd", "op rt_op_setvar", "b 1"}));
  const std::vector<std::string> forLine(code.begin() + 7, code.begin() + 18);
  EXPECT_EQ(forLine, (std::vector<std::string>{"L line_20", "op rt_op_cst0", "b 0",
                                               "op rt_op_setvar", "b 2", "op rt_op_cst0", "b 1",
                                               "op rt_op_st0_at", "w rt_for_limit",
                                               "op rt_op_cst0", "b 0"}));
}

TEST(Generator, EquatesChooseTheRuntimesVariants) {
  struct Case {
    const char* name;
    Dialect dialect;
    bool romFp;
    int level;
    std::vector<std::pair<const char*, const char*>> equates;
  };
  const std::vector<Case> cases = {
      {"Atari BASIC at -O2", Dialect::AtariBasic, false, 2,
       {{"kvl_print_string", "rt_print_direct"}, {"kvl_fpi", "FPI"}, {"kvl_exp", "rt_exp"},
        {"kvl_sin_end", "$03"}, {"kvl_dim_slack", "$01"}, {"kvl_after_end", "rt_end_loop"},
        {"kvl_next", "rt_nx_fast"}, {"kvl_trapped", "rt_error_trap"},
        {"kvl_restore_past", "rt_line_too_big"}, {"kvl_row_past", "rt_ab_row_past"},
        {"kvl_sound_control", "rt_ab_sound_control"}, {"kvl_read_port", "rt_read_port"},
        {"kvl_fpi_round", "rt_fpi_round"}, {"kvl_fps_long_at", "$03"},
        {"kvl_fps_long", "rt_fps_fail"}}},
      {"Turbo-BASIC XL at -O1", Dialect::TurboBasic, false, 1,
       {{"kvl_print_string", "rt_print_cio"}, {"kvl_fpi", "rt_fpi_small"},
        {"kvl_exp", "rt_tb_exp"}, {"kvl_sin_end", "$04"}, {"kvl_dim_slack", "$00"},
        {"kvl_restore_past", "rt_bad_value"}, {"kvl_row_past", "rt_tb_row_past"},
        {"kvl_sound_control", "rt_sound_control"}, {"kvl_read_port", "rt_tb_read_port"},
        {"kvl_fpi_round", "rt_tb_fpi_round"}, {"kvl_fps_long_at", "$02"},
        {"kvl_fps_long", "rt_tb_fps_three"}}},
      {"--rom-fp", Dialect::TurboBasic, true, 2,
       {{"kvl_fpi", "rt_tb_rom_fpi"}, {"kvl_next", "rt_next_slow"}, {"kvl_exp", "rt_tb_exp"},
        {"kvl_exp10", "rt_tb_exp10"}, {"kvl_log", "ROMLOG"}, {"kvl_fmulk", "ROMFMUL"}}},
      {"Atari BASIC with --rom-fp", Dialect::AtariBasic, true, 2,
       {{"kvl_fpi", "ROMFPI"}, {"kvl_exp", "ROMEXP"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Options options;
    options.dialect = {c.dialect, true};
    options.romFp = c.romFp;
    options.optimizeLevel = c.level;
    ParseSettings settings;
    settings.dialect = c.dialect;
    Generated g("10 END\n", options, settings);
    for (const auto& [name, value] : c.equates) EXPECT_EQ(g.equate(name), value) << name;
  }
}

// A TRAP that may be set to a line that does not exist, constant or worked
// out, takes its errors through rt_trap_noline; TRAP 40000 and a TRAP to a
// line that is there do not.
TEST(Generator, TrapsToNoLineChooseTheirTrapTaking) {
  const std::vector<std::pair<const char*, const char*>> cases = {
      {"10 TRAP 20\n20 END\n", "rt_error_trap"},
      {"10 TRAP 40000\n", "rt_error_trap"},
      {"10 TRAP 55\n", "rt_trap_noline"},
      {"10 T=20:TRAP T\n20 END\n", "rt_trap_noline"},
  };
  for (const auto& [source, taking] : cases) {
    Generated g(source, atariOptions());
    EXPECT_EQ(g.equate("kvl_trapped"), taking) << source;
  }
  Generated g("10 TRAP 55:TRAP -1\n", atariOptions());
  EXPECT_EQ(g.code(), (std::vector<std::string>{"L line_10", "op rt_op_setptr", "b <rt_trap",
                                                "w TRAPNOLINE", "op rt_bad_value",
                                                "op rt_op_end"}));
}

// Turbo-BASIC XL's REPEAT, WHILE and DO stand on the GOSUB stack in every
// program that has one: each loop's entry goes on as it begins, its closing
// word goes round from the start the entry holds or takes it off, and
// RETURN takes off those a subroutine leaves. The byte of each names the
// loop's kind. A sealed loop (one whose body leaves the stack alone and
// that nothing jumps into) goes round straight from its start, and only its
// end looks at the stack. EXIT carries where it goes on behind the closing
// word of each kind that follows it (0 where none follows): a program
// without those loops has a FOR loop's alone, and its RETURN and POP are
// the plain ones.
TEST(Generator, LoopsStandOnTheGosubStackInEveryProgramWithLoops) {
  Options options = atariOptions();
  options.dialect = {Dialect::TurboBasic, true};
  // The operations and their operands; "w label" for a place in the code.
  auto operations = [](const Generated& g) {
    std::vector<std::string> items;
    for (const std::string& item : g.code())
      if (item.starts_with("w __L"))
        items.push_back("w label");
      else if (item.starts_with("op ") || item.starts_with("b ") || item.starts_with("w "))
        items.push_back(item);
    return items;
  };
  Generated checked("10 REPEAT:GOSUB 10:UNTIL X:WHILE X:GOSUB 10:WEND\n", options, turbo());
  EXPECT_EQ(operations(checked),
            (std::vector<std::string>{
                // REPEAT:GOSUB 10:UNTIL X
                "op rt_op_loop_enter", "b LOOPREPEAT", "op rt_op_gosub", "w line_10", "op rt_op_var",
                "b 0", "op rt_op_if", "w label", "op rt_op_loop_end", "b LOOPREPEAT", "op rt_op_jump",
                "w label", "op rt_op_loop_back", "b LOOPREPEAT",
                // WHILE X:GOSUB 10:WEND
                "op rt_op_loop_enter", "b LOOPWHILE", "op rt_op_var", "b 0", "op rt_op_if", "w label",
                "op rt_op_gosub", "w line_10", "op rt_op_loop_back", "b LOOPWHILE", "op rt_op_loop_end",
                "b LOOPWHILE", "op rt_op_end"}));
  Generated loops("10 REPEAT:UNTIL X:WHILE X:WEND:DO:EXIT:LOOP:POP:RETURN\n", options, turbo());
  EXPECT_EQ(operations(loops),
            (std::vector<std::string>{
                // REPEAT ... UNTIL X, sealed
                "op rt_op_loop_enter", "b LOOPREPEAT", "op rt_op_var", "b 0", "op rt_op_if", "w label",
                "op rt_op_loop_end", "b LOOPREPEAT",
                // WHILE X:WEND, sealed
                "op rt_op_loop_enter", "b LOOPWHILE", "op rt_op_var", "b 0", "op rt_op_if", "w label",
                "op rt_op_jump", "w label", "op rt_op_loop_end", "b LOOPWHILE",
                // DO:EXIT:LOOP, the EXIT behind the LOOP with a DO on top
                "op rt_op_loop_enter", "b LOOPDO", "op rt_op_exit", "w $00", "w $00", "w $00", "w label",
                "op rt_op_loop_back", "b LOOPDO",
                // POP, RETURN and the end
                "op kvl_pop", "op kvl_return", "op rt_op_end"}));
  EXPECT_EQ(loops.equate("kvl_pop"), "rt_op_pop_loops");
  EXPECT_EQ(loops.equate("kvl_return"), "rt_op_return_loops");
  Generated plain("10 FOR I=1 TO 2:EXIT:NEXT I:POP:RETURN\n", options, turbo());
  for (const std::string& item : plain.code()) EXPECT_EQ(item.find("rt_op_loop"), std::string::npos);
  const std::vector<std::string> ops = operations(plain);
  const auto exit = std::find(ops.begin(), ops.end(), "op rt_op_exit");
  ASSERT_NE(exit, ops.end());
  EXPECT_EQ(*(exit + 1), "w label");
  EXPECT_TRUE((exit + 2)->starts_with("op "));
  EXPECT_EQ(plain.equate("kvl_pop"), "rt_op_pop");
  EXPECT_EQ(plain.equate("kvl_return"), "rt_op_return");
}

TEST(Generator, EndOfProgramEquateIsDefinedOnce) {
  Options options = atariOptions();
  options.xmem = true;
  options.exitToDos = true;
  ParseSettings settings;
  settings.extensions = 1;  // --xmem
  Generated g("10 XBANK 0\n", options, settings);
  EXPECT_EQ(g.parse.messages().find("KVL222"), std::string::npos) << g.parse.messages();
  EXPECT_EQ(g.equate("kvl_after_end"), "rt_dos");
  EXPECT_EQ(g.equate("kvl_xm_init"), "rt_xm_hook");
}

// A FOR variable is kept in binary where a use reads the binary copy (a
// subscript, an address, a position, a whole-number expression); not where
// every use reads its six bytes (the value of POKE, two plain subscripts,
// A$(I,I), floating point), since the copy costs an extra step of NEXT.
TEST(Generator, LoopVariablesInBinaryWhereAUseReadsTheCopy) {
  struct Case {
    const char* name;
    const char* source;
    std::string kept;  // the names kept in binary, in table order
    bool turbo = false;
  };
  const std::vector<Case> cases = {
      {"a subscript", "10 DIM A(9):FOR I=1 TO 9:A(I)=0:NEXT I\n", "I"},
      {"a subscript and floating point", "10 DIM A(9):FOR I=1 TO 9:A(I)=SIN(I)+I/2:NEXT I\n", "I"},
      {"an address", "10 FOR I=1536 TO 1540:POKE I,0:NEXT I\n", "I"},
      {"a whole-number expression", "10 FOR I=1 TO 9:POKE 1536+I,I+1:NEXT I\n", "I"},
      {"PEEK", "10 FOR I=1 TO 9:X=X+PEEK(I):NEXT I\n", "I"},
      {"a substring from its position", "10 DIM S$(9):FOR I=1 TO 9:? S$(I):NEXT I\n", "I"},
      {"a statement's values", "10 FOR I=1 TO 9:POSITION I,1:NEXT I\n", "I"},
      {"only counting", "10 FOR I=1 TO 9:NEXT I\n", ""},
      {"floating point", "10 FOR I=1 TO 9:? I*2:X=SIN(I):NEXT I\n", ""},
      {"the value of POKE", "10 FOR I=1 TO 9:POKE 1536,I:NEXT I\n", ""},
      {"the value of DPOKE", "10 FOR I=1 TO 9:DPOKE 1536,I+1:NEXT I\n", "", true},
      {"two plain subscripts", "10 DIM B(9,9):FOR I=1 TO 9:B(I,I)=1:NEXT I\n", ""},
      {"A$(I,I)", "10 DIM S$(9):FOR I=1 TO 9:IF S$(I,I)=\"A\" THEN ? I\n20 NEXT I\n", ""},
      {"a whole division's operands", "10 X=1000:FOR I=1 TO 9:? INT(X/I):NEXT I\n", ""},
      {"one loop of two", "10 DIM A(9):FOR I=1 TO 9:A(I)=0:NEXT I:FOR J=1 TO 9:? J:NEXT J\n",
       "I"},
      {"assigned elsewhere", "10 DIM A(9):FOR I=1 TO 9:A(I)=0:NEXT I:I=5\n", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Options options = atariOptions();
    ParseSettings settings;
    if (c.turbo) {
      options.dialect = {Dialect::TurboBasic, true};
      settings.dialect = Dialect::TurboBasic;
    }
    Generated g(c.source, options, settings);
    ASSERT_EQ(g.parse.diagnostics->errors, 0) << g.parse.messages();
    std::string kept;
    for (int var : g.generator.wholeNumbers().binaryLoopVariables())
      kept += g.parse.program.variables[static_cast<size_t>(var)].name;
    EXPECT_EQ(kept, c.kept);
    EXPECT_EQ(g.equate("kvl_next"), c.kept.empty() ? "rt_nx_fast" : "rt_lv_next");
  }
}

}  // namespace
}  // namespace kvl::test
