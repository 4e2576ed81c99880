#pragma once
// The --int generator: numbers as 32-bit whole numbers in IA (the runtime's
// whole-number accumulator) instead of six-byte floating point. It owns what
// only --int needs: the REM @FLOAT variables, whether the code being made
// belongs to a floating-point part of an expression, and the N*(X/N) of an
// X-X/N*N that is not to be warned about.
//
// The CodeGenerator holds one and hands it the statements it compiles whole
// (PRINT, LET, DIM, POKE, READ, IF ... THEN, FOR); the ordinary generator's
// numbers, places, targets, conditions and strings come here through its
// hooks (generateNumericExpr, storeWhole, storeNumber, assignArguments,
// branchUnless, the string values). Parts that cannot be whole go back to
// the ordinary generator as a floating-point part and are converted at
// their edge. The IntGenerator sees the ordinary generator only through
// OrdinaryGenerator below (its emitters and the parts it hands back), and
// writes through the owners of the symbols and the open loops; the
// generator asks it isFloatVariable and insideFloat.
//
//   int_statements.cpp   REM @FLOAT and the statements compiled whole
//   int_expressions.cpp  numbers into IA, conditions, places and targets
//   int_strings.cpp      strings with whole-number positions
//   int_support.h        questions about expressions that need no state

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "basic/parse_tree.h"
#include "runtime/runtime_entries.h"
#include "support/diagnostics.h"

namespace kvl {

class Assembler;
class ControlFlow;
class SymbolTable;
class TextPlacement;
struct AsmExpr;
struct Options;

// One argument of a statement and the zero-page place it goes into.
struct PlaceAssignment {
  const Expr* value = nullptr;
  RuntimeEntry place{};              // a zero-page place: rt_from, rt_to ...
};

// What the --int generator asks of the ordinary generator, which implements
// it: the byte-code emitters, the parts of a statement or an expression it
// hands back (floating-point parts, PRINT, the statements after THEN,
// strings), and a fact of the program it asks.
class OrdinaryGenerator {
 public:
  // ---- Emitters (operations.cpp) ----

  virtual void emitOperation(RuntimeEntry routine, const SourcePos& pos) = 0;
  virtual void emitByte(int value, const SourcePos& pos) = 0;
  virtual void emitWord(const AsmExpr& value, const SourcePos& pos) = 0;
  virtual void emitPlace(RuntimeEntry place, const SourcePos& pos) = 0;
  virtual int32_t runtimeSymbol(RuntimeEntry entry) = 0;
  virtual void emitStoreFr0(int32_t label, const SourcePos& pos) = 0;
  virtual void emitVarPointer(int32_t label, RuntimeEntry place, const SourcePos& pos) = 0;
  virtual void emitVarAddress(int varIndex, const SourcePos& pos) = 0;
  virtual void emitSetPointer(RuntimeEntry place, int value, const SourcePos& pos) = 0;
  virtual void loadConstant(const AtariFloat& value, const SourcePos& pos) = 0;
  virtual std::optional<int> beginStringWait(const Expr& partner, const SourcePos& pos) = 0;
  virtual void endStringWait(std::optional<int> entry, const SourcePos& pos) = 0;
  virtual void checkSubscripts(const Expr& node) = 0;
  virtual void storeNumber(const Expr* target, const SourcePos& pos) = 0;

  // ---- The parts handed back ----

  virtual void generateNumericExpr(const Expr& expr) = 0;
  virtual void generateBinary(const Expr& expr) = 0;
  virtual void generateFunction(const Expr& expr) = 0;
  virtual void generateStringExpr(const Expr& expr) = 0;
  virtual void generatePrint(const Stmt& stmt) = 0;
  virtual void generateStatements(const std::vector<StmtPtr>& statements) = 0;
  // What an IF ... THEN runs when its condition holds, behind the condition.
  virtual void generateThenStatements(const Stmt& ifStmt) = 0;

  // ---- Facts of the program ----

  // Whether the program has *F (FOR loops that end at their NEXT).
  virtual bool hasStarF() const = 0;

 protected:
  ~OrdinaryGenerator() = default;
};

// The two operations of a --int constant: with four bytes, and with one for
// 0 to 255 (rt_i_cst and rt_i_cstb).
struct IntConstantForms {
  RuntimeEntry word;
  RuntimeEntry byte;
};

// The two operations on the character A$(I,I) of --int: with the position
// in IA, and with the position a plain variable (rt_i_chget, rt_i_chget_v).
struct CharacterForms {
  RuntimeEntry inIa;
  RuntimeEntry atVariable;
};

class IntGenerator {
 public:
  IntGenerator(OrdinaryGenerator& gen, const Options& options, Assembler& assembler,
               Diagnostics& diagnostics, SymbolTable& symbols, const TextPlacement& texts,
               ControlFlow& flow)
      : gen(gen), options_(options), assembler_(assembler), diagnostics_(diagnostics),
        symbols_(symbols), texts_(texts), flow_(flow) {}
  IntGenerator(const IntGenerator&) = delete;
  IntGenerator& operator=(const IntGenerator&) = delete;

  // ---- Before the first operation ----

  // The program the calls that follow are about.
  void start(const Program& program) { program_ = &program; }
  // The variables REM @FLOAT names (warnings and errors for the rest).
  void collectFloatVariables();

  // ---- What the ordinary generator asks ----

  // Whether a variable is kept in floating point (named by REM @FLOAT).
  bool isFloatVariable(int varIndex) const { return floatVariables_.count(varIndex) > 0; }
  // Whether the code being made is a floating-point part of a whole-number
  // expression (then the ordinary generator keeps its literals and its
  // floating-point parts).
  bool insideFloat() const { return insideFloat_; }
  // Whether an expression needs floating point: a number with a point, ^,
  // SIN and the like, a REM @FLOAT variable.
  bool isFloatExpr(const Expr& expr) const;

  // ---- Statements (int_statements.cpp) ----

  // The statements compiled whole; false for any other, which then takes its
  // ordinary handler.
  bool generateStatement(const Stmt& stmt);

  // ---- Hooks of the ordinary generator (int_expressions.cpp, int_strings.cpp) ----

  // A number into IA.
  void generateExpr(const Expr& expr);
  // The ordinary generator with insideFloat set: the value into FR0.
  void generateFloatPart(const Expr& expr);
  // Jumps to label unless the condition holds.
  void generateIf(const Expr& condition, int32_t label, const SourcePos& pos);
  // A number into a runtime zero-page place.
  void emitIntoPlace(const Expr& expr, RuntimeEntry place);
  // Statement arguments into their places, then the string, if any.
  void evaluateArguments(const std::vector<PlaceAssignment>& pairs, const SourcePos& pos,
                         const Expr* string);
  // IA into a numeric target.
  void emitStore(const Expr* target, const SourcePos& pos);
  // A string value, with its positions as whole numbers.
  void generateStringExpr(const Expr& expr);

 private:
  // int_statements.cpp
  void generateLet(const Stmt& stmt);
  void generateDim(const Stmt& stmt);
  void generatePoke(const Stmt& stmt);
  void generateRead(const Stmt& stmt);
  void generateFor(const Stmt& stmt);
  // Warning 233 at every / between whole operands that feeds floating point.
  void warnWholeDivision(const Expr& expr);

  // int_expressions.cpp: questions.
  bool isIntVariable(const Expr& expr) const;
  // Whether working the expression out may change the runtime's places.
  bool needsPlaces(const Expr& expr) const;
  std::optional<int64_t> intConstant(const Expr& expr) const;
  std::optional<int64_t> fittingConstant(const Expr& expr) const;

  // int_expressions.cpp: numbers into IA.
  void generateTruth(const Expr& expr);
  void generateValue(const Expr& expr);
  void generateVariable(const Expr& expr);
  void generateFunction(const Expr& expr);
  void generateStringComparison(const Expr& expr);
  void generateBinaryOp(const Expr& expr);
  void generateSum(const Expr& expr);
  void generateProduct(const Expr& expr);
  bool emitShortForm(const Expr& operand, int64_t constant, bool product);
  bool generateDivisibilityTest(const Expr& comparison, std::optional<int32_t> label);
  void emitConstant(const IntConstantForms& forms, int64_t value, const SourcePos& pos,
                    std::optional<int> extra);
  void emitBinary(const Expr& right, RuntimeEntry op, const SourcePos& pos);
  void emitElementAddress(const Expr& element);
  // The operation and the variable's slot.
  void emitVariable(RuntimeEntry op, const Expr& variable);
  void notInIntMode(const SourcePos& pos, const std::string& what);

  // int_strings.cpp
  void generateStringLet(const Stmt& stmt);
  void emitCharOp(const Expr& variable, const CharacterForms& forms);
  void emitBounds(const Expr& variable);

  OrdinaryGenerator& gen;
  const Options& options_;
  Assembler& assembler_;
  Diagnostics& diagnostics_;
  SymbolTable& symbols_;
  const TextPlacement& texts_;
  ControlFlow& flow_;
  const Program* program_ = nullptr;
  std::set<int> floatVariables_;
  bool insideFloat_ = false;
  const Expr* markedProduct_ = nullptr;  // the N*(X/N) of X-X/N*N: no warning
};

}  // namespace kvl
