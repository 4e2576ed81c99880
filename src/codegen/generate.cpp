// The entry into the code generator: the order of the steps of generate(),
// the start-up code, the equates that choose runtime variants, the loop
// over the lines and the checks at the end of the program.

#include <string>

#include "codegen/code_generator.h"
#include "codegen/table_emitter.h"
#include "codegen/whole_number_analysis.h"
#include "support/text.h"

namespace kvl {

using enum RuntimeEntry;

namespace {

const SourcePos kNoPos{};

// A routine of the mathematics that a program takes from the ROM with
// --rom-fp, from the runtime without, and some from Turbo-BASIC XL's own.
struct MathRoutine {
  RuntimeEntry name;
  RuntimeEntry rom;
  RuntimeEntry runtime;
  std::optional<RuntimeEntry> turbo;
};

constexpr MathRoutine kMathRoutines[] = {
    {kvl_log, ROMLOG, rt_log, std::nullopt},
    {kvl_log10, ROMLOG10, rt_log10, std::nullopt},
    {kvl_exp, ROMEXP, rt_exp, rt_tb_exp},
    {kvl_exp10, ROMEXP10, rt_exp10, rt_tb_exp10},
    {kvl_plyevl, ROMPLYEVL, rt_plyevl, std::nullopt},
    {kvl_redrng, ROMREDRNG, rt_redrng, std::nullopt},
};

// About how many items the byte code adds: a comment, a label and perhaps a
// line operation for each line, an operation and its operands for each
// value a statement names. Room for them at the start spares the item list
// its moves as it grows; a program that needs more grows it as before.
constexpr size_t kItemsPerLine = 4;
constexpr size_t kItemsPerStatement = 12;

}  // namespace

size_t expectedCodeItems(const Program& program) {
  size_t statements = 0;
  for (const BasicLine& line : program.lines)
    for (const auto& stmt : line.statements) statements += 1 + (stmt ? stmt->body.size() : 0);
  return kItemsPerLine * program.lines.size() + kItemsPerStatement * statements;
}

CodeGenerator::CodeGenerator(Assembler& assembler, Diagnostics& diagnostics,
                             const Options& options)
    : assembler(assembler), diagnostics(diagnostics), options(options), operationTable_(assembler),
      symbols(assembler), texts(options) {}

CodeGenerator::~CodeGenerator() = default;

bool CodeGenerator::turbo() const { return options.dialect.value == Dialect::TurboBasic; }

bool CodeGenerator::generate(const Program& parsed) {
  program = &parsed;
  assembler.reserveItems(assembler.itemCount() + expectedCodeItems(parsed));
  operationTable_.start();
  symbols.start(parsed.variables);
  ints.start(parsed);

  // 1-3. What must be known before the first operation: what the whole
  // program needs, the REM @FLOAT variables, the whole-number analysis, the
  // packed texts.
  facts = gatherProgramFacts(parsed, options);
  exits.find(parsed);
  if (facts.loopsOnGosubStack) sealedLoops.find(parsed, facts.computedJumps);
  names.find(parsed);
  if (!parsed.floatDirectives.empty()) ints.collectFloatVariables();
  wholeNumbers_.emplace(WholeNumberAnalysis(parsed, options).run());
  if (options.packText) texts.pack(*program);

  // 4. The start-up code.
  emitStartup();

  // 5. The lines, the DATA and the GOTO-only lines.
  collectLinesAndData();

  // 6. Every line.
  for (const BasicLine& line : parsed.lines) generateLine(line);

  // 7. The final end, then what the blocks and loops left open need.
  emitOperation(rt_op_end, kNoPos);
  codeEnd_ = assembler.itemCount();
  emitWhatIsLeftOpen();

  // 8-9. The code holds only operations; what was left open.
  checkCodeIsOperations();
  endChecks();

  // 10. Every variable gets its symbol, in table order.
  for (size_t i = 0; i < parsed.variables.size(); ++i) symbols.variableSymbol(static_cast<int>(i));

  // 11-13. The runtime's variants, now that the texts are placed.
  defineRuntimeVariants();

  // 14. The tables.
  TableEmitter(generatedCode(), options, operationTable_, assembler, diagnostics).emit();
  return diagnostics.errors == 0;
}

GeneratedCode CodeGenerator::generatedCode() const {
  return GeneratedCode{.program = *program,
                       .symbols = symbols,
                       .texts = texts,
                       .turbo = turbo(),
                       .facts = facts,
                       .lineNumbers = lineNumbers,
                       .dataOfLine = dataOfLine,
                       .dataIndicesNeedingLabel = dataIndicesNeedingLabel,
                       .onTargetLists = onTargetLists,
                       .onExecTargetLists = onExecTargetLists,
                       .lineStarts = lineStarts,
                       .codeEnd = codeEnd_};
}

void CodeGenerator::emitStartup() {
  auto ins = [&](Mnemonic m, AddressMode mode, const AsmExpr& operand,
                 OperandPart part = OperandPart::Whole) {
    assembler.instruction(m, mode, operand, part, kNoPos, true);
  };
  auto sym = [&](RuntimeEntry name) { return AsmExpr::of(runtimeSymbol(name)); };
  auto store = [&](int value, RuntimeEntry place) {
    ins(Mnemonic::LDA, AddressMode::Immediate, AsmExpr::number(value));
    ins(Mnemonic::STA, AddressMode::Absolute, sym(place));
  };

  assembler.comment("program");
  const int32_t start = runtimeSymbol(kvl_start);
  assembler.defineLabel(start, kNoPos);
  assembler.setRunAddress(AsmExpr::of(start));

  ins(Mnemonic::JSR, AddressMode::Absolute, sym(rt_init));
  ins(Mnemonic::LDX, AddressMode::Absolute, sym(rt_sp0));
  ins(Mnemonic::TXS, AddressMode::Implied, AsmExpr::number(0));
  if (options.basicScreen) {
    store(160, RAMTOP);
    ins(Mnemonic::JSR, AddressMode::Absolute, sym(rt_open_editor));
  }
  if (!options.files.empty()) ins(Mnemonic::JSR, AddressMode::Absolute, sym(rt_files_install));
  // Whatever the layout keeps the program out of may lie above the heap,
  // which must stop below it: the reserved ranges, the BASIC screen and what
  // --embed loads (a file at an address, an XEX's segments).
  if (options.basicScreen || !options.reserve.empty() || !options.embed.empty()) {
    const int32_t heaptop = runtimeSymbol(kvl_heaptop);
    assembler.defineEquate(heaptop, AsmExpr::number(0xC000), kNoPos);
    ins(Mnemonic::LDA, AddressMode::Immediate, AsmExpr::of(heaptop), OperandPart::High);
    ins(Mnemonic::STA, AddressMode::Absolute, sym(rt_heaptop));
  }
  store(turbo() ? 255 : 240, rt_cut);
  if (facts.callsXmInit) ins(Mnemonic::JSR, AddressMode::Absolute, sym(kvl_xm_init));
  if (options.codeOnly) ins(Mnemonic::JSR, AddressMode::Absolute, sym(kvl_xm_verify));
  if (program->usesPmWords) ins(Mnemonic::JSR, AddressMode::Absolute, sym(rt_pm_hook));
  if (wholeNumbers().anyKeptInBinary()) store(255, rt_lv_slot);
  const AsmExpr code = sym(kvl_code);
  ins(Mnemonic::LDA, AddressMode::Immediate, code, OperandPart::Low);
  ins(Mnemonic::STA, AddressMode::Absolute, sym(rt_pc));
  ins(Mnemonic::LDA, AddressMode::Immediate, code, OperandPart::High);
  ins(Mnemonic::STA, AddressMode::Absolute, AsmExpr::of(runtimeSymbol(rt_pc), 1));
  ins(Mnemonic::JMP, AddressMode::Absolute, sym(rt_run));

  assembler.comment("the program, one byte an operation");
  assembler.defineLabel(runtimeSymbol(kvl_code), kNoPos);
  codeStart_ = assembler.itemCount();
}

void CodeGenerator::defineEquate(RuntimeEntry name, RuntimeEntry target) {
  assembler.defineEquate(runtimeSymbol(name), AsmExpr::of(runtimeSymbol(target)), kNoPos);
}

void CodeGenerator::defineEquateNumber(RuntimeEntry name, int32_t value) {
  assembler.defineEquate(runtimeSymbol(name), AsmExpr::number(value), kNoPos);
}

// Every equate that chooses a variant of the runtime, from the options,
// the program's facts and what the whole-number analysis found. Only
// kvl_xm_init also asks what the code made: whether a text went into a
// bank, which is decided as each text is first used.
void CodeGenerator::defineRuntimeVariants() {
  const bool rom = options.romFp;
  defineEquateNumber(kvl_sin_end, turbo() ? 4 : 3);
  defineEquate(kvl_print_string, turbo() ? rt_print_cio : rt_print_direct);
  // RESTORE of a line past 32767: error 7 as GOTO's in Atari BASIC, a value
  // out of range (3) in Turbo-BASIC XL.
  defineEquate(kvl_restore_past, turbo() ? rt_bad_value : rt_line_too_big);
  // A row of 256 or more: Turbo-BASIC XL puts the column down first.
  defineEquate(kvl_row_past, turbo() ? rt_tb_row_past : rt_ab_row_past);
  // SOUND's AUDC: the volume added to the distortion times 16 in Atari
  // BASIC, ORed in in Turbo-BASIC XL.
  defineEquate(kvl_sound_control, turbo() ? rt_sound_control : rt_ab_sound_control);
  // A port of 256 or more: error 3 in Turbo-BASIC XL, the low byte in
  // Atari BASIC.
  defineEquate(kvl_read_port, turbo() ? rt_tb_read_port : rt_read_port);
  defineEquate(kvl_fdiv, rom ? ROMFDIV : FDIV);
  defineEquate(kvl_fmul, rom ? ROMFMUL : FMUL);
  defineEquate(kvl_fmulk, rom ? ROMFMUL : FMULK);
  if (rom)
    defineEquate(kvl_next, rt_next_slow);
  else
    defineEquate(kvl_next, wholeNumbers().anyKeptInBinary() ? rt_lv_next : rt_nx_fast);
  defineEquate(kvl_ifp, rom ? ROMIFP : IFP);
  // log, log10, exp, exp10, plyevl and redrng: the ROM's routine with
  // --rom-fp, the runtime's without; Turbo-BASIC XL has exponentials of
  // its own, whatever --rom-fp says.
  for (const MathRoutine& routine : kMathRoutines) {
    if (turbo() && routine.turbo)
      defineEquate(routine.name, *routine.turbo);
    else
      defineEquate(routine.name, rom ? routine.rom : routine.runtime);
  }
  if (rom)
    defineEquate(kvl_fpi, turbo() ? rt_tb_rom_fpi : ROMFPI);
  else
    defineEquate(kvl_fpi, options.optimizeLevel == 2 ? FPI : rt_fpi_small);
  // 65535.5 up to 65536 made whole: Atari BASIC's rounding wraps to 0, as
  // the ROM's FPI does; Turbo-BASIC XL's gives 65536, past 65535 (error 3).
  // rt_fpi_small takes a number of three whole bytes to rt_tb_fps_three in
  // Turbo-BASIC XL, where the rounding is looked at.
  defineEquate(kvl_fpi_round, turbo() ? rt_tb_fpi_round : rt_fpi_round);
  defineEquateNumber(kvl_fps_long_at, turbo() ? 2 : 3);
  defineEquate(kvl_fps_long, turbo() ? rt_tb_fps_three : rt_fps_fail);
  defineEquateNumber(kvl_dim_slack, turbo() ? 0 : 1);
  defineGosubStackVariants();
  // STMCUR points at the line number the lines' code sets, when they do.
  defineEquate(kvl_stmcur, facts.everyLine ? rt_line : rt_curline);
  // kvl_trapped is where an error goes when a TRAP is set. Only a program
  // that may set a TRAP to a line that does not exist goes through the test
  // for such a TRAP; every other program takes the TRAP at once.
  defineEquate(kvl_trapped, facts.trapToNoLine ? rt_trap_noline : rt_error_trap);
  // The end stays in the program while the extended-memory hook is in,
  // unless the program is to go back to DOS.
  if (options.exitToDos)
    defineEquate(kvl_after_end, rt_dos);
  else
    defineEquate(kvl_after_end, facts.usesXbankOrXantic ? rt_xm_stay : rt_end_loop);
  if (facts.callsXmInit) {
    if (facts.usesXbankOrXantic)
      defineEquate(kvl_xm_init, rt_xm_hook);
    else
      defineEquate(kvl_xm_init,
                   facts.usesBanks || texts.placedInBanks() ? rt_xm_init : rt_xm_none);
  }
}

// Where REPEAT, WHILE and DO stand on the GOSUB stack (the one place that
// decides it for the code: the operations and routines below are named
// by these equates), NEXT masks a loop's kind off the top entry's count of
// FOR loops, POP takes off a loop's entry as a GOSUB's, RETURN takes off
// the loops on top of its GOSUB, and the stack has room for twice the
// entries, rt_rstack_more right behind rt_rstack, so that a PROC with a
// loop inside calls itself as deep as one without: rt_gosub_room_loops
// names that room and so keeps it; every other program's stack is
// rt_rstack alone.
void CodeGenerator::defineGosubStackVariants() {
  struct Variant {
    RuntimeEntry name;
    RuntimeEntry plain;
    RuntimeEntry loops;
  };
  static constexpr Variant kVariants[] = {
      {kvl_next_sub, rt_next_sub, rt_next_sub_loops},
      {kvl_gosub_room, RTGOSUBROOM, rt_gosub_room_loops},
      {kvl_pop, rt_op_pop, rt_op_pop_loops},
      {kvl_return, rt_op_return, rt_op_return_loops},
  };
  for (const Variant& variant : kVariants)
    defineEquate(variant.name, facts.loopsOnGosubStack ? variant.loops : variant.plain);
  // The whole-number NEXT reads the GOSUB stack itself.
  if (options.intMode)
    defineEquate(kvl_i_next, facts.loopsOnGosubStack ? rt_i_next_loops : rt_i_next);
}

void CodeGenerator::collectLinesAndData() {
  for (const BasicLine& line : program->lines) lineNumbers.insert(line.number);
  collectDataBookkeeping();
  collectGotoOnlyLines(*program);
}

void CodeGenerator::collectDataBookkeeping() {
  int count = 0;
  std::vector<const Stmt*> pendingLabels;
  // DATA in the body of an IF ... THEN, or in the tail after THEN <line>,
  // counts where it stands, as it does in Program::dataItems. Every # label is recorded with the
  // DATA after it: RESTORE # takes that of the label its name stands for.
  for (const BasicLine& line : program->lines) {
    bool firstData = true;
    forEachStatementInLineOrder(line.statements, [&](const Stmt& stmt) {
      if (stmt.kind == StmtKind::Label) {
        pendingLabels.push_back(&stmt);
      } else if (stmt.kind == StmtKind::Data) {
        if (firstData) dataOfLine.emplace(line.number, count);
        firstData = false;
        for (const Stmt* label : pendingLabels) dataOfLabel.emplace(label, count);
        pendingLabels.clear();
        count += static_cast<int>(stmt.dataItems.size());
      }
    });
  }
}

void CodeGenerator::generateLine(const BasicLine& line) {
  assembler.comment(lineComment(line));
  assembler.defineLabel(symbols.lineSymbol(line.number), line.pos);
  lineStarts.emplace_back(line.number, assembler.itemCount());
  const int delay = options.lineDelay(static_cast<int>(line.number));
  if (delay != 0) {
    emitOperation(rt_op_line_paced, line.pos);
    emitWord(AsmExpr::number(static_cast<int32_t>(line.number & 0xFFFF)), line.pos);
    emitWord(AsmExpr::number(delay), line.pos);
  } else if (facts.everyLine) {
    emitOperation(rt_op_line, line.pos);
    emitWord(AsmExpr::number(static_cast<int32_t>(line.number & 0xFFFF)), line.pos);
  }
  generateStatements(line.statements);
}

// After the program's end (--quirks): what the blocks and FOR loops left
// open need. Each jump ahead to a closing word that never came goes to an
// rt_nest_in of its line. A WHILE on the GOSUB stack whose condition is
// false takes its entry off first, as at its WEND: the interpreter's WHILE
// has taken it off before its search for the WEND fails.
void CodeGenerator::emitWhatIsLeftOpen() {
  auto failHere = [&](const ControlFlow::JumpAhead& jump) {
    emitOperation(rt_nest_in, kNoPos);
    emitWord(AsmExpr::number(static_cast<int32_t>(jump.line & 0xFFFF)), kNoPos);
  };
  for (const ControlFlow::Block& block : flow.openBlocks())
    for (const ControlFlow::JumpAhead& jump : block.jumpsAhead) {
      assembler.defineLabel(jump.label, kNoPos);
      if (jump.label == block.leaveLabel)
        emitLoopOperation(rt_op_loop_end, block.kind, kNoPos);
      failHere(jump);
    }
  for (const ControlFlow::ForLoop& loop : flow.openFors())
    for (const ControlFlow::JumpAhead& jump : loop.jumpsAhead) {
      assembler.defineLabel(jump.label, kNoPos);
      failHere(jump);
    }
  // Closing words an EXIT or a false WHILE goes behind whose code was
  // never made (an error was reported there): such an EXIT or WHILE fails
  // as where none follows, the WHILE's entry taken off first.
  for (const int32_t label : exits.takeLeaveLabelsLeft()) {
    assembler.defineLabel(label, kNoPos);
    emitLoopOperation(rt_op_loop_end, ControlFlow::BlockKind::While, kNoPos);
    emitOperation(rt_loop_nest, kNoPos);
  }
  const std::vector<int32_t> notMade = exits.takeLabelsLeft();
  for (const int32_t label : notMade) assembler.defineLabel(label, kNoPos);
  if (!notMade.empty()) emitOperation(rt_loop_nest, kNoPos);
}

void CodeGenerator::checkCodeIsOperations() {
  if (std::optional<SourcePos> at = assembler.firstCodePosition(codeStart_))
    diagnostics.unrelatedError(99, *at, "this is not carried over to the opcode machine yet");
}

void CodeGenerator::endChecks() {
  names.reportUsesNotFound(diagnostics);
  flow.reportLeftOpen(diagnostics, *program, options.quirks);
}

}  // namespace kvl
