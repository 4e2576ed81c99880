#pragma once
// The code generator: turns a parsed Program into the compiled program: a
// few 6502 instructions of start-up code, the byte code of every line for
// the runtime's opcode machine, and the tables the byte code and the
// runtime read. Everything is appended to the Assembler behind the runtime
// text, so that the runtime and the program are laid out together.
//
// One CodeGenerator serves one call of generate(). Its state is its own:
// the topic files below are its member functions, the table emitter is
// handed a value once the code is made, and the --int generator sees it
// through a narrow interface. Parts of its state have owners of their own,
// which the generator asks:
//   OperationTable (operation_table.h)  the operations' numbers, the runtime
//                                       entries' labels, rt_optab's label
//   TextPlacement (text_placement.h)    where long texts lie away from the
//                                       code, the packed texts, their bank data
//   ControlFlow (control_flow.h)        the open blocks and FOR loops, the
//                                       PROCs, what is left open at the end
//   ExitTargets (exit_targets.h)        the closing words each EXIT looks
//                                       ahead for, the WEND a false WHILE
//                                       looks for, and the labels there
//   SealedLoops (sealed_loops.h)        the loops whose closing word goes
//                                       round without looking at the stack
//   NamedPlaces (named_places.h)        the PROC or # label each name stands
//                                       for, the uses that find none
//   ProgramFacts (program_facts.h)      what the whole program needs (the FOR
//                                       form, the line operations, the
//                                       runtime's variants, the tables),
//                                       gathered before the first operation
//   WholeNumberFacts                    what the whole-number analysis of -O2
//     (whole_number_facts.h)            found (WholeNumberAnalysis,
//                                       whole_number_analysis.h, run first):
//                                       ranges, fractional variables, division
//                                       questions, FOR variables in binary
//   IntGenerator (int_generator.h)      --int: the statements compiled whole,
//                                       the hooks of the numbers, places and
//                                       strings; the REM @FLOAT variables; it
//                                       calls the generator back through
//                                       OrdinaryGenerator
//   SymbolTable (symbol_table.h)        the labels of constants, texts,
//                                       variables, lines, PROCs and DATA, the
//                                       slots and constant numbers
//   TableEmitter (table_emitter.h)      the tables after the code, from what
//                                       the generator found and made, handed
//                                       over (GeneratedCode, which refers to
//                                       the generator's lists) once the code
//                                       is made; writes the Assembler
//   expression_predicates.h             questions about expressions that need
//                                       no state
//   folding.h                           the folding of whole-number constant
//                                       expressions (the stack-write check)
// The rest of its work is split by topic over the files of this folder:
//   generate.cpp            the entry, start-up code, runtime variants, end checks
//   program_facts.cpp       ProgramFacts: what the whole program needs, gathered first
//   program_walk.cpp        the walks over statements and expressions
//   operations.cpp          the byte-code emitters
//   statements.cpp          statement dispatch, jumps, ON, TRAP, RESTORE
//   blocks.cpp              IF, the Turbo-BASIC XL blocks, FOR/NEXT, PROC
//   io_statements.cpp       PRINT and the channel statements
//   graphics_statements.cpp graphics, sound, memory, DOS, X and PM words
//   numeric_expressions.cpp numbers, operators, conditions
//   functions.cpp           numeric functions, USR and INSTR
//   string_expressions.cpp  strings and string assignment
//   assignment.cpp          LET, POKE, whole numbers into runtime places
//   whole_numbers.cpp       whole-number expressions and division questions
//   arrays.cpp              DIM, elements, INPUT and READ
//   arguments.cpp           statement arguments into runtime places
//   table_emitter.cpp       TableEmitter: the order of the tables, and most of them
//   line_map.cpp            TableEmitter: the line map and the carried files
//   text_placement.cpp      TextPlacement and the pair dictionary
//   control_flow.cpp        ControlFlow
//   exit_targets.cpp        ExitTargets
//   sealed_loops.cpp        SealedLoops
//   named_places.cpp        NamedPlaces
//   whole_number_facts.cpp  WholeNumberFacts: its questions
//   whole_number_analysis.cpp WholeNumberAnalysis
//   symbol_table.cpp        SymbolTable
//   expression_predicates.cpp the questions of expression_predicates.h
//   folding.cpp             the folding of folding.h
//   rem_lines.cpp           line comments; TableEmitter: the REM lines kept in memory
//   int_*.cpp               IntGenerator; int_support.cpp its questions that
//                           need no state

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "asm/assembler.h"
#include "basic/atari_float.h"
#include "basic/parse_tree.h"
#include "codegen/control_flow.h"
#include "codegen/exit_targets.h"
#include "codegen/named_places.h"
#include "codegen/int_generator.h"
#include "codegen/operation_table.h"
#include "codegen/program_facts.h"
#include "codegen/sealed_loops.h"
#include "codegen/symbol_table.h"
#include "codegen/table_emitter.h"
#include "codegen/text_placement.h"
#include "codegen/whole_number_facts.h"
#include "runtime/program_labels.h"
#include "runtime/runtime_entries.h"
#include "support/compile_result.h"
#include "support/diagnostics.h"
#include "support/options.h"

namespace kvl {

// About how many items the code generator adds to the Assembler for the
// program, so that room for them can be made before the first.
size_t expectedCodeItems(const Program& program);

class CodeGenerator : private OrdinaryGenerator {
 public:
  CodeGenerator(Assembler& assembler, Diagnostics& diagnostics, const Options& options);
  CodeGenerator(const CodeGenerator&) = delete;
  CodeGenerator& operator=(const CodeGenerator&) = delete;
  ~CodeGenerator();

  // Appends the program's start-up code, byte code and tables; true when the
  // compilation's error count is zero afterwards.
  bool generate(const Program& program);

  // Results the compilation hands on to the layout.
  bool movesMemTop() const { return facts.movesMemTop; }
  const std::vector<BankData>& bankData() const { return texts.bankData(); }
  uint64_t textBytesLeftInProgram() const { return texts.bytesLeftInProgram(); }
  uint64_t packedTextCount() const { return texts.packedCount(); }
  uint64_t packedTextBytesBefore() const { return texts.packedBytesBefore(); }
  uint64_t packedTextBytesAfter() const { return texts.packedBytesAfter(); }
  // The labels the layout, the checks and the reports read.
  ProgramLabels programLabels() const { return programLabelsByName(assembler); }

  // What the tests of the code's shape read: where the lines' code begins
  // and ends among the Assembler's items, the operations' numbers, what
  // the whole-number analysis found.
  size_t codeStart() const { return codeStart_; }
  size_t codeEnd() const { return codeEnd_; }
  const OperationTable& operationTable() const { return operationTable_; }
  const WholeNumberFacts& wholeNumbers() const { return *wholeNumbers_; }

  // The operation byte of a runtime routine (operations.cpp); the tests
  // also emit operations of their own.
  void emitOperation(RuntimeEntry routine, const SourcePos& pos) override;

 private:
  // Whether the program is Turbo-BASIC XL.
  bool turbo() const;
  // Whether the program has *F.
  bool hasStarF() const override { return facts.hasStarF; }

  // ---- Operations (operations.cpp) ----

  // Follows the values waiting on the floating-point stack (error 14 past 16).
  void countWaitingValues(RuntimeEntry routine, const SourcePos& pos);
  // The first string of a comparison or INSTR waits while its partner is
  // worked out: in rt_src2 (rt_str_push), or, when the partner makes
  // strings wait too, in an entry of the runtime's string stack of its own
  // (rt_str_push_at; error 14 past the stack's entries). The entry, none
  // for rt_src2, goes to endStringWait after the partner, which brings the
  // string back into rt_src2.
  std::optional<int> beginStringWait(const Expr& partner, const SourcePos& pos) override;
  void endStringWait(std::optional<int> entry, const SourcePos& pos) override;
  // A raw byte (the number modulo 256) and a word.
  void emitByte(int value, const SourcePos& pos) override;
  void emitWord(const AsmExpr& value, const SourcePos& pos) override;
  // The low byte of a runtime zero-page place's address, as one byte.
  void emitPlace(RuntimeEntry place, const SourcePos& pos) override;
  // The Assembler label of a runtime entry.
  int32_t runtimeSymbol(RuntimeEntry entry) override;
  // FR0 or FR1 from the six bytes at a label, and FR0 to them: a variable
  // by its slot, a numbered constant by its number, else by address.
  void emitLoadFr0(int32_t label, const SourcePos& pos);
  void emitLoadFr1(int32_t label, const SourcePos& pos);
  void emitLoad(int32_t label, bool intoFr1, const SourcePos& pos);
  void emitStoreFr0(int32_t label, const SourcePos& pos) override;
  // An address into a zero-page place: rt_op_varaddr or rt_op_setptr.
  void emitVarPointer(int32_t label, RuntimeEntry place, const SourcePos& pos) override;
  void emitVarAddress(int varIndex, const SourcePos& pos) override;
  void emitJump(int32_t label, const SourcePos& pos);
  void emitNext(int varIndex, const SourcePos& pos);
  void emitToInt(RuntimeEntry place, const SourcePos& pos);
  void emitSetPointer(RuntimeEntry place, int value, const SourcePos& pos) override;
  void emitSetPointerLabel(RuntimeEntry place, int32_t label, const SourcePos& pos);
  void emitChannel0(const SourcePos& pos);

  // ---- Statements (statements.cpp) ----

  void generateStatement(const Stmt& stmt);
  bool generateFlowStatement(const Stmt& stmt);
  bool generateDeviceStatement(const Stmt& stmt);
  bool generateValueStatement(const Stmt& stmt);
  void generateStatements(const std::vector<StmtPtr>& statements) override;
  // An IF ... THEN's body, and the places in its tail where a search of an
  // EXIT or a false WHILE lands (blocks.cpp).
  void generateThenStatements(const Stmt& ifStmt) override;
  void generateTailLandings(const std::vector<StmtPtr>& tail);
  void collectGotoOnlyLines(const Program& program);
  void generateGoto(const Stmt& stmt, bool gosub);
  void generateRestore(const Stmt& stmt);
  void restoreToNoData(const std::string& where, const SourcePos& pos);
  void generateTrap(const Stmt& stmt);
  void generateOn(const Stmt& stmt);
  void generateOnComputed(const Stmt& stmt);
  int32_t emitFailingStub(RuntimeEntry failure, const SourcePos& pos);
  bool referToPlace(const std::string& name, NamedPlaces::Kind kind, const SourcePos& pos,
                    const char* whenItFails);
  void generateEditorCommand(const Stmt& stmt);
  // The line a constant jump goes to, through the GOTO-only lines.
  uint32_t threadTarget(uint32_t target) const;

  // ---- Blocks, loops and procedures (blocks.cpp) ----

  void generateBlock(const Stmt& stmt);
  // An ELSE or ENDIF while no IF is open, run as the interpreter runs it.
  std::optional<ControlFlow::Block> closeLoop(const Stmt& stmt, ControlFlow::BlockKind kind,
                                              const char* otherKind);
  void loopEndClosingNone(const Stmt& stmt, ControlFlow::BlockKind kind, const char* text);
  void generateLoopEndByStack(const Stmt& stmt, ControlFlow::BlockKind kind);
  int32_t whileLeaveLabel(const Stmt& whileStmt);
  bool defineWhileLeaving(const Stmt& wend);
  void defineLoopEnd(const ControlFlow::Block& loop, const SourcePos& pos);
  void defineJumpsAhead(const ControlFlow::JumpsAhead& jumps, int32_t definedApart,
                        const SourcePos& pos);
  // The BASIC line whose statements are being compiled.
  uint32_t currentLine() const;
  void generateElse(const Stmt& stmt);
  bool acceptSecondElse(const Stmt& stmt);
  void generateEndif(const Stmt& stmt);
  bool acceptAcrossLoop(const Stmt& stmt, const char* whatItDoes);
  void emitLoopEnter(ControlFlow::Block& block, const SourcePos& pos);
  void emitLoopOperation(RuntimeEntry operation, ControlFlow::BlockKind kind,
                         const SourcePos& pos);
  void generateUntilOnGosubStack(const Stmt& stmt, const ControlFlow::Block& loop);
  void emitReturn(const SourcePos& pos);
  void generateStrayElse(const Stmt& stmt);
  void reportStrayIfWord(const Stmt& stmt, const char* whatItDoes);
  void generateIf(const Expr& condition, int32_t label, const SourcePos& pos);
  void generateIfThen(const Stmt& stmt);
  void generateFor(const Stmt& stmt);
  void generateNextStatement(const Stmt& stmt);
  void generateProc(const Stmt& stmt);
  void generateEndProc(const Stmt& stmt);
  void generateExec(const Stmt& stmt);
  void generateExit(const Stmt& stmt);
  bool acceptExitOutsideLoop(const Stmt& stmt);
  void emitExit(const Stmt& stmt);
  bool isBinaryLoopVariable(const Expr& expr);

  // ---- Channels and I/O (io_statements.cpp) ----

  void emitChannel(const Stmt& stmt);
  void generatePrint(const Stmt& stmt) override;
  void generatePrintedNumber(const Expr& e);
  void generateIo(const Stmt& stmt);
  bool fileNameNeedsKeeping(const Expr* name) const;
  void generateOpenOrXio(const Stmt& stmt, bool xio);
  void generateChannelAndPlaces(const Stmt& stmt, size_t needs,
                                const std::vector<RuntimeEntry>& places, RuntimeEntry routine);
  void generateClose(const Stmt& stmt);
  void generateGet(const Stmt& stmt);
  void generatePut(const Stmt& stmt);
  void generateStatus(const Stmt& stmt);
  void generateNote(const Stmt& stmt);
  void generateBankTransfer(const Stmt& stmt);
  void generateCls(const Stmt& stmt);
  void generatePercentPut(const Stmt& stmt);
  void generatePercentGet(const Stmt& stmt);

  // ---- Graphics, sound, memory, DOS, X and PM words (graphics_statements.cpp) ----

  void generateGraphicsStatement(const Stmt& stmt);
  void generateMemoryStatement(const Stmt& stmt);
  void generateDosStatement(const Stmt& stmt);
  void generateXmemStatement(const Stmt& stmt);
  void generatePmStatement(const Stmt& stmt);

  // ---- Numeric expressions (numeric_expressions.cpp) ----

  void generateNumericExpr(const Expr& expr) override;
  void generateBinary(const Expr& expr) override;
  std::optional<int32_t> divideByConstant(const Expr& expr);
  std::optional<int32_t> operandSymbol(const Expr& expr);
  uint8_t conditionCode(const Expr& expr) const;
  void emitOperator(RuntimeEntry routine, const Expr& expr);
  void branchUnless(const Expr& condition, int32_t label, const SourcePos& pos);
  void branchOnTree(const Expr& node, int32_t label, bool onTruth);
  void loadConstant(const AtariFloat& value, const SourcePos& pos) override;

  // ---- Numeric functions (functions.cpp) ----

  void generateFunction(const Expr& expr) override;
  void emitLiteralWithFollower(const Expr& literal, uint8_t follower);
  void generateUsr(const Expr& expr);
  void generateInstr(const Expr& expr);

  // ---- Strings (string_expressions.cpp) ----

  void generateStringExpr(const Expr& expr) override;
  void generateStringConstant(const Expr& e);
  void emitFetchedText(const std::string& text, const TextPlace& place, bool isPacked,
                       size_t packedSize, const SourcePos& pos);
  void emitPackedText(const std::string& text, size_t packedSize, const SourcePos& pos);
  void generateStringVariable(const Expr& e);
  bool generateStringFunction(const Expr& e);
  void generateStringLet(const Stmt& stmt);

  // ---- Assignment (assignment.cpp) ----

  void generateLet(const Stmt& stmt);
  // The right operand of P op Q that one fused operation loads: the exact
  // reciprocal of a constant divisor (multiplied by, then), else the
  // operand's constant or variable; none for any other operand.
  struct FusedOperand {
    int32_t label = -1;
    bool reciprocal = false;
  };
  std::optional<FusedOperand> fusedRightOperand(const Expr& arithmetic);
  void storeWhole(const Expr& expr, RuntimeEntry place);
  void storeNumber(const Expr* target, const SourcePos& pos) override;
  void generatePoke(const Stmt& stmt);
  void generatePokeOperands(const Stmt& stmt);

  // ---- Whole numbers (whole_numbers.cpp) ----

  void generateWholeExpr(const Expr& expr);
  // The division question of the expression, as the facts match it; none
  // inside the floating-point way of a question being emitted.
  std::optional<WholeDivision> wholeDivisionToEmit(const Expr& expr) const;
  void emitWholeDivision(const Expr& expr, const WholeDivision& division);

  // ---- Arrays, DIM, INPUT and READ (arrays.cpp) ----

  void checkSubscripts(const Expr& node) override;
  void emitElementAddress(const Expr& node);
  void generateElementLet(const Stmt& stmt);
  void generateDim(const Stmt& stmt);
  void generateInput(const Stmt& stmt);
  void generateRead(const Stmt& stmt);

  // ---- Statement arguments (arguments.cpp) ----

  void evaluateArguments(const Stmt& stmt, const std::vector<RuntimeEntry>& places);
  void assignArguments(const std::vector<PlaceAssignment>& pairs, const SourcePos& pos,
                       const Expr* string);
  bool isCheap(const Expr& expr) const;
  bool isCheapWhole(const Expr& expr) const;

  // ---- The listing (rem_lines.cpp) ----

  // The comment above a line's code in the listing: the line's source text.
  std::string lineComment(const BasicLine& line) const;

  // ---- The entry's steps (generate.cpp) ----

  void emitStartup();
  void defineRuntimeVariants();
  void defineGosubStackVariants();
  void defineEquate(RuntimeEntry name, RuntimeEntry target);
  void defineEquateNumber(RuntimeEntry name, int32_t value);
  void collectLinesAndData();
  void collectDataBookkeeping();
  void generateLine(const BasicLine& line);
  void emitWhatIsLeftOpen();
  void checkCodeIsOperations();
  void endChecks();
  // What the tables need of the code made.
  GeneratedCode generatedCode() const;

  // ---- State shared by the topic files ----
  // (A member with an accessor of its name carries a trailing underscore.)

  // What WholeNumberAnalysis found, made once at the start of generate().
  std::optional<const WholeNumberFacts> wholeNumbers_;
  // What the whole program needs (gatherProgramFacts), made once at the
  // start of generate(), before the first operation.
  ProgramFacts facts;

  Assembler& assembler;
  Diagnostics& diagnostics;
  const Options& options;
  const Program* program = nullptr;

  // The operations' numbers and the runtime entries' labels.
  OperationTable operationTable_;

  // The labels of constants, texts, variables, lines, PROCs and DATA, the
  // slots and constant numbers.
  SymbolTable symbols;

  // Lines and jumps.
  LineNumbers lineNumbers;
  std::map<uint32_t, uint32_t> gotoOnly;
  std::vector<OnTargetList> onTargetLists;
  std::vector<OnExecTargetList> onExecTargetLists;

  // DATA bookkeeping.
  std::map<uint32_t, int> dataOfLine;            // line -> index of its first DATA item
  std::map<const Stmt*, int> dataOfLabel;        // #label statement -> the DATA item after it
  std::set<int> dataIndicesNeedingLabel;

  // The blocks, FOR loops and PROCs open at the current statement.
  ControlFlow flow;
  // Where each EXIT goes on, found at the start of generate(), and the
  // labels behind the closing words it goes to.
  ExitTargets exits;
  // The loops whose closing word need not look at the stack, found at the
  // start of generate() where the loops stand on it.
  SealedLoops sealedLoops;
  // What each PROC and # name stands for, found at the start of generate(),
  // and the uses to check at the end.
  NamedPlaces names;

  // The comparison that is to become a compare-and-branch.
  struct PendingCondition {
    const Expr* node = nullptr;
    int32_t label = -1;
    bool onTruth = false;
  } pendingCondition;

  // Item positions.
  size_t codeStart_ = 0;                                 // first item after kvl_code
  size_t codeEnd_ = 0;                                   // item after the final rt_op_end
  std::vector<std::pair<uint32_t, size_t>> lineStarts;   // line number, first item of its code

  int fetchedTextCount = 0;

  // The one byte emitByte hands to the assembler, kept so that no byte of
  // the byte code needs a vector of its own on the way.
  std::vector<uint8_t> oneByte_ = std::vector<uint8_t>(1);

  // Values waiting on the floating-point stack in the current statement.
  int waitingValues = 0;
  bool stackOverflowReported = false;
  // Strings waiting in the runtime's string stack at the current point.
  int stringsOnStack = 0;
  bool stringStackOverflowReported = false;

  // Set while emitWholeDivision generates the floating-point way of its
  // expression, so that neither it nor a part of it becomes a division
  // question again.
  bool divisionMatchingOff = false;

  // Texts away from the code and packed texts: where each lies.
  TextPlacement texts;

  // --int: the statements compiled whole and the hooks of the ordinary
  // generator's numbers, places and strings.
  IntGenerator ints{*this, options, assembler, diagnostics, symbols, texts, flow};
};

}  // namespace kvl
