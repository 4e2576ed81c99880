// --int: numbers into IA as 32-bit whole numbers, the conditions of IF,
// values into the runtime's zero-page places, and IA into targets. Parts
// that cannot be whole (a number with a point, SIN, a REM @FLOAT variable)
// are handed to the ordinary generator with insideFloat set and converted
// at their edge (rt_i_tofp, rt_i_fromfp).

#include <string>

#include "asm/assembler.h"
#include "codegen/expression_predicates.h"
#include "codegen/int_generator.h"
#include "codegen/int_support.h"
#include "codegen/symbol_table.h"
#include "codegen/text_placement.h"
#include "support/options.h"

namespace kvl {

using namespace intgen;
using enum RuntimeEntry;

namespace {

// Each pair names the operation with a four-byte constant first and the one with a single byte
// second; emitConstant picks between them.
constexpr IntConstantForms kConstantIntoIa{rt_i_cst, rt_i_cstb};
constexpr IntConstantForms kConstantIntoIb{rt_i_cst1, rt_i_cst1b};
constexpr IntConstantForms kAddConstant{rt_i_addk, rt_i_addkb};
constexpr IntConstantForms kSubtractConstant{rt_i_subk, rt_i_subkb};
// The three pairs from here on also name a variable: its slot comes between the operation and the
// constant, which is what the extra operand of emitConstant is for.
constexpr IntConstantForms kVariablePlusConstant{rt_i_vaddk, rt_i_vaddkb};
constexpr IntConstantForms kVariableMinusConstant{rt_i_vsubk, rt_i_vsubkb};
constexpr IntConstantForms kVariableAgainstConstant{rt_i_vk_if, rt_i_vk_ifb};

// Gives a flag a value for as long as it lives, then puts back the one it had.
class FlagScope {
 public:
  // The old value is saved while the members are set up, before the body overwrites the flag
  // through the reference.
  FlagScope(bool& flag, bool value) : flag_(flag), saved_(flag) { flag_ = value; }
  // Not copyable, since a copy would put the flag back a second time, at the wrong moment.
  FlagScope(const FlagScope&) = delete;
  FlagScope& operator=(const FlagScope&) = delete;
  // Runs on every way out of a method, early returns included, so nested scopes unwind in the
  // right order.
  ~FlagScope() { flag_ = saved_; }

 private:
  bool& flag_;
  bool saved_;
};

}  // namespace

// ---- Emitting --------------------------------------------------------------

void IntGenerator::emitConstant(const IntConstantForms& forms, int64_t value,
                                const SourcePos& pos, std::optional<int> extra) {
  // 0 to 255 take the byte form; -1 and 256 both need the four-byte one.
  const bool small = value >= 0 && value <= 255;
  gen.emitOperation(small ? forms.byte : forms.word, pos);
  // The extra operand is written before the constant in both forms, because the operation reads
  // its operands in that order.
  if (extra) gen.emitByte(*extra, pos);
  if (small) {
    gen.emitByte(static_cast<int>(value), pos);
    return;
  }
  // The lowest byte goes first: 1000 becomes E8 03 00 00 and -2 becomes FE FF FF FF. The value
  // must already fit in 32 bits, or the cast would cut it; callers check this with fits32 or
  // fittingConstant.
  const auto bits = static_cast<uint32_t>(static_cast<int32_t>(value));
  assembler_.bytes({static_cast<uint8_t>(bits), static_cast<uint8_t>(bits >> 8),
                       static_cast<uint8_t>(bits >> 16), static_cast<uint8_t>(bits >> 24)},
                      pos);
}

// Emits an operation whose first operand is a variable's slot. Further operands, such as a second
// slot or a mask, are left to the caller to add right behind it.
void IntGenerator::emitVariable(RuntimeEntry op, const Expr& variable) {
  gen.emitOperation(op, variable.pos);
  gen.emitByte(symbols_.slotOf(variable.varIndex), variable.pos);
}

// Expects the left operand in IA and brings the right one into IB in the shortest way: as a
// constant, straight from a variable, or by pushing IA, computing the right side and letting
// rt_i_binop put the two in place. When op has operands of its own, such as the mask of rt_i_cmpv,
// the caller emits them next.
void IntGenerator::emitBinary(const Expr& right, RuntimeEntry op, const SourcePos& pos) {
  if (const std::optional<int64_t> c = fittingConstant(right)) {
    emitConstant(kConstantIntoIb, *c, pos, std::nullopt);
  } else if (isIntVariable(right)) {
    emitVariable(rt_i_var1, right);
  } else {
    gen.emitOperation(rt_i_push, pos);
    generateExpr(right);
    gen.emitOperation(rt_i_binop, pos);
  }
  gen.emitOperation(op, pos);
}

// ---- Classifying -----------------------------------------------------------

bool IntGenerator::isIntVariable(const Expr& e) const {
  return isPlainNumericVariable(e) && !isFloatVariable(e.varIndex);
}

// Decides from the tree alone whether a value is floating point. Comparisons, NOT, AND, OR and the
// other word operators answer no even over floating-point operands, because their result is whole;
// the generating methods look at those operands themselves.
bool IntGenerator::isFloatExpr(const Expr& e) const {
  if (e.isString) return false;
  switch (e.kind) {
    case ExprKind::Number: return hasFloatText(e) || !wholeOfFloat(e.value);
    case ExprKind::Variable:
      return e.varIndex >= 0 && e.varKind != VariableKind::String && isFloatVariable(e.varIndex);
    case ExprKind::Unary: return !e.wordOperator && e.left && isFloatExpr(*e.left);
    case ExprKind::Binary:
      if (e.wordOperator || !e.left || !e.right) return false;
      // A power is floating point even between whole numbers, so 2^3 is computed the ordinary way
      // and converted.
      if (e.symbol == TokenSymbol::Caret) return true;
      // One floating-point side is enough: 1.5+A is floating point, while A/B of two whole
      // variables is not and divides as whole numbers.
      if (e.symbol == TokenSymbol::Plus || e.symbol == TokenSymbol::Minus ||
          e.symbol == TokenSymbol::Star || e.symbol == TokenSymbol::Slash)
        return isFloatExpr(*e.left) || isFloatExpr(*e.right);
      return false;
    case ExprKind::Function:
      switch (e.keyword) {
        case KeywordCode::Atn: case KeywordCode::Cos: case KeywordCode::Sin:
        case KeywordCode::Rnd: case KeywordCode::Exp: case KeywordCode::Log:
        case KeywordCode::Clog: case KeywordCode::Sqr:
          return true;
        // These follow their argument: ABS of a whole number stays on the whole-number side, ABS
        // of a @FLOAT variable does not.
        case KeywordCode::Sgn: case KeywordCode::Abs: case KeywordCode::Int:
        case KeywordCode::Trunc: case KeywordCode::Frac:
          return e.args.size() == 1 && e.args[0] && isFloatExpr(*e.args[0]);
        default: return false;
      }
    default: return false;
  }
}

// Tells evaluateArguments whether computing this expression may write to the runtime's places, and
// so spoil arguments already put there. It leans towards yes: a needless yes costs a few pushes
// and pops, a wrong no would lose an argument.
bool IntGenerator::needsPlaces(const Expr& e) const {
  if (e.isString) return true;
  switch (e.kind) {
    case ExprKind::Number: return hasFloatText(e) || !wholeOfFloat(e.value);
    case ExprKind::String: return true;
    case ExprKind::Variable:
      // An element with two subscripts is reached through rt_from and rt_to, as emitElementAddress
      // shows, the very places that arguments go to.
      if (e.args.size() >= 2) return true;
      if (e.varKind == VariableKind::Array && isFloatVariable(e.varIndex)) return true;
      for (const auto& a : e.args)
        if (a && needsPlaces(*a)) return true;
      return false;
    case ExprKind::Unary: return e.left && needsPlaces(*e.left);
    case ExprKind::Binary:
      if (!e.wordOperator && e.symbol == TokenSymbol::Caret) return true;
      return (e.left && needsPlaces(*e.left)) || (e.right && needsPlaces(*e.right));
    case ExprKind::Function: {
      // PEEK, DPEEK and an INT without RND are as harmless as their arguments; every other
      // function counts as using places.
      const bool light = e.keyword == KeywordCode::Peek || e.keyword == KeywordCode::Dpeek ||
                         (e.keyword == KeywordCode::Int && !holdsRnd(e));
      if (!light) return true;
      for (const auto& a : e.args)
        if (a && needsPlaces(*a)) return true;
      return false;
    }
  }
  return true;
}

// Folds constants recursively, through signs and arithmetic but not through word operators or
// strings. The result may be wider than 32 bits, so a caller that emits it must test it first.
std::optional<int64_t> IntGenerator::intConstant(const Expr& e) const {
  if (e.isString) return std::nullopt;
  if (e.kind == ExprKind::Number) return foldNumber(e);
  if (e.kind == ExprKind::Unary && !e.wordOperator && e.left) {
    const std::optional<int64_t> v = intConstant(*e.left);
    if (!v) return std::nullopt;
    return e.symbol == TokenSymbol::Minus ? -*v : *v;
  }
  if (e.kind != ExprKind::Binary || e.wordOperator || !e.left || !e.right ||
      e.left->isString || e.right->isString)
    return std::nullopt;
  const std::optional<int64_t> a = intConstant(*e.left);
  const std::optional<int64_t> b = intConstant(*e.right);
  if (!a || !b) return std::nullopt;
  return foldArithmetic(e.symbol, *a, *b);
}

// A constant that can be emitted as it stands. 3000000000 gives none here, which sends the caller
// down its general path, where generateValue reports the number as too large.
std::optional<int64_t> IntGenerator::fittingConstant(const Expr& e) const {
  const std::optional<int64_t> v = intConstant(e);
  if (v && fits32(*v)) return v;
  return std::nullopt;
}

// ---- Numbers into IA -------------------------------------------------------

void IntGenerator::generateFloatPart(const Expr& e) {
  // While this is set, the ordinary generator keeps numbers to itself and does not pass them back
  // to the whole-number side.
  const FlagScope floatPart(insideFloat_, true);
  // A comparison is no floating-point expression itself (its result is 1 or
  // 0), so generateNumericExpr would hand it back to the whole-number side,
  // which would send it here again: it goes to the ordinary comparison at
  // once, whose operands then take the floating-point way.
  if (e.kind == ExprKind::Binary && isComparison(e))
    gen.generateBinary(e);
  else
    gen.generateNumericExpr(e);
}

// For operands where zero or not zero is all that matters. A floating-point value is tested as it
// stands and not converted first, so that a fraction such as 0.25 is not judged by the whole
// number it would become.
void IntGenerator::generateTruth(const Expr& e) {
  if (isFloatExpr(e)) {
    generateFloatPart(e);
    gen.emitOperation(rt_i_fbool, e.pos);
    return;
  }
  generateExpr(e);
}

// Leaves the value of the expression in IA. The flag is cleared for the time of the call, because
// a whole-number part may sit inside a floating-point one, and it is put back afterwards.
void IntGenerator::generateExpr(const Expr& e) {
  const FlagScope wholePart(insideFloat_, false);
  generateValue(e);
}

// The order of the tests matters: strings are refused first, floating-point values leave for the
// ordinary generator, constants are folded, and what remains is generated by its kind.
void IntGenerator::generateValue(const Expr& e) {
  const SourcePos& pos = e.pos;
  if (e.isString || e.kind == ExprKind::String) {
    notInIntMode(pos, "a string where a number goes");
    return;
  }
  if (isFloatExpr(e)) {
    generateFloatPart(e);
    gen.emitOperation(rt_i_fromfp, pos);
    return;
  }
  // The whole expression is folded before its parts are looked at, so -2147483648 is accepted
  // although 2147483648 alone would not fit. A result out of range is reported instead of being
  // cut to 32 bits.
  if (const std::optional<int64_t> v = intConstant(e)) {
    if (fits32(*v))
      emitConstant(kConstantIntoIa, *v, pos, std::nullopt);
    else
      diagnostics_.unrelatedError(11, pos, std::to_string(*v) + " does not fit in 32 bits");
    return;
  }
  switch (e.kind) {
    case ExprKind::Number:
      notInIntMode(pos, "a number that is not whole (" + formatAtariFloat(e.value) + ")");
      return;
    case ExprKind::Variable: generateVariable(e); return;
    case ExprKind::Unary:
      if (!e.left) return;
      if (e.wordOperator) {
        if (e.keyword != KeywordCode::Not) {
          notInIntMode(pos, keywordText(e.keyword));
          return;
        }
        // NOT asks for a truth value, so its operand goes through generateTruth; a sign needs the
        // number itself and uses generateExpr.
        generateTruth(*e.left);
        gen.emitOperation(rt_i_not, pos);
        return;
      }
      generateExpr(*e.left);
      if (e.symbol == TokenSymbol::Minus) gen.emitOperation(rt_i_neg, pos);
      return;
    case ExprKind::Function: generateFunction(e); return;
    case ExprKind::Binary: generateBinaryOp(e); return;
    default: return;
  }
}

// Elements of @FLOAT arrays do not come this far, since generateValue has sent them to the
// ordinary generator. What is left is a whole variable or an element of a whole-number array.
void IntGenerator::generateVariable(const Expr& e) {
  if (e.varIndex < 0) return;
  if (isIntVariable(e)) {
    emitVariable(rt_i_var, e);
    return;
  }
  if (e.varKind != VariableKind::Array) {
    notInIntMode(e.pos, "this variable");
    return;
  }
  if (e.args.empty() || e.args.size() > 2) {
    diagnostics_.unrelatedError(9, e.pos, "an array has one or two subscripts");
    return;
  }
  // The address of the element is worked out first, and rt_i_eld then loads from it.
  if (e.args.size() == 2) {
    emitElementAddress(e);
    gen.emitOperation(rt_i_eld, e.pos);
    return;
  }
  gen.checkSubscripts(e);
  const Expr& subscript = *e.args[0];
  if (isIntVariable(subscript)) {
    emitVariable(rt_i_elem_v, subscript);
    gen.emitByte(symbols_.slotOf(e.varIndex), e.pos);
    return;
  }
  generateExpr(subscript);
  emitVariable(rt_i_elem_ld, e);
}

// Has operations of its own for the functions whose result is naturally whole. The helpers use arg
// without a test, so each case must check one first; a wrong number of arguments emits nothing.
void IntGenerator::generateFunction(const Expr& e) {
  const SourcePos& pos = e.pos;
  const bool one = e.args.size() == 1 && e.args[0];
  const Expr* arg = one ? e.args[0].get() : nullptr;
  auto ofString = [&](RuntimeEntry op) {
    generateStringExpr(*arg);
    gen.emitOperation(op, pos);
  };
  auto ofNumber = [&](RuntimeEntry op) {
    generateExpr(*arg);
    gen.emitOperation(op, pos);
  };
  switch (e.keyword) {
    case KeywordCode::Len:
      if (!one) return;
      // The length of a plain string variable is read by its slot, without making a string
      // expression.
      if (isPlainStringVariable(*arg)) {
        emitVariable(rt_i_lenv, *arg);
        return;
      }
      ofString(rt_i_len);
      return;
    case KeywordCode::Asc: if (one) ofString(rt_i_asc); return;
    case KeywordCode::Val: if (one) ofString(rt_i_val); return;
    case KeywordCode::Peek: {
      if (!one) return;
      const std::optional<int64_t> address = intConstant(*arg);
      // A constant address goes into the code as a word: PEEK(764) is rt_i_peekk with 764 behind
      // it. A constant such as -1 does not fit the operand and takes the general way through IA.
      if (address && *address >= 0 && *address <= 65535) {
        gen.emitOperation(rt_i_peekk, pos);
        gen.emitWord(AsmExpr::number(static_cast<int32_t>(*address)), pos);
        return;
      }
      ofNumber(rt_i_peek);
      return;
    }
    case KeywordCode::Dpeek: if (one) ofNumber(rt_i_dpeek); return;
    case KeywordCode::Abs: if (one) ofNumber(rt_i_abs); return;
    case KeywordCode::Sgn: if (one) ofNumber(rt_i_sgn); return;
    case KeywordCode::Int:
      if (!one) return;
      // INT of a floating-point argument was handled in generateValue, so the argument here is
      // already whole and INT adds no operation. INT(7/2) is 3 from the division alone, hence the
      // warning.
      if (isDivision(*arg))
        diagnostics_.warning(233, pos, "with --int, / leaves no fraction, and INT(A/B) is A/B");
      generateExpr(*arg);
      return;
    default:
      // The ordinary generator leaves a floating-point number, which has to become whole before
      // anything here can use IA.
      gen.generateFunction(e);
      gen.emitOperation(rt_i_fromfp, pos);
      return;
  }
}

// Puts the result of a string comparison into IA, trying two short forms for = and <> before the
// general one.
void IntGenerator::generateStringComparison(const Expr& e) {
  const SourcePos& pos = e.pos;
  const bool equality =
      !e.wordOperator && (e.symbol == TokenSymbol::Equal || e.symbol == TokenSymbol::NotEqual);
  // The operand that lets one operation serve both signs: 1 goes with = and 0 with <>.
  const int answer = e.symbol == TokenSymbol::Equal ? 1 : 0;
  if (equality && e.left->isString && isPlainStringVariable(*e.right)) {
    generateStringExpr(*e.left);
    emitVariable(rt_i_sveq, *e.right);
    gen.emitByte(answer, pos);
    return;
  }
  // The single character of the literal becomes an operand byte, so neither side has to be made as
  // a string.
  if (equality && isSameCharacter(*e.left) && isOneCharacter(*e.right)) {
    emitCharOp(*e.left, {rt_i_cheq, rt_i_cheq_v});
    gen.emitByte(static_cast<uint8_t>(e.right->text[0]), pos);
    gen.emitByte(answer, pos);
    return;
  }
  // Word operators have no comparison routine, so AND between strings ends in the error below, as
  // does a string compared with a number.
  const std::optional<RuntimeEntry> routine =
      e.wordOperator ? std::nullopt : stringComparisonRoutine(e.symbol);
  if (!routine || !e.left->isString || !e.right->isString) {
    diagnostics_.unrelatedError(42, pos, "strings can only be compared, not calculated with");
    return;
  }
  generateStringExpr(*e.left);
  // The left string waits while the right one is made. The right one is then the current string,
  // so rt_str_swap restores the order before the routine compares; without it < and > would trade
  // meanings.
  const std::optional<int> waiting = gen.beginStringWait(*e.right, pos);
  generateStringExpr(*e.right);
  gen.endStringWait(waiting, pos);
  gen.emitOperation(rt_str_swap, pos);
  gen.emitOperation(*routine, pos);
  // The comparison routines are shared with the ordinary generator; this turns their answer into
  // the whole number expected in IA.
  gen.emitOperation(rt_i_fbool, pos);
}

// Strings are sorted out before the operators, because a sign such as = or < means something else
// between them. Words come next, then arithmetic, and what is left must be a comparison.
void IntGenerator::generateBinaryOp(const Expr& e) {
  const SourcePos& pos = e.pos;
  if (!e.left || !e.right) return;
  if (e.left->isString || e.right->isString) {
    generateStringComparison(e);
    return;
  }
  if (e.wordOperator) {
    switch (e.keyword) {
      // DIV uses the same operation as / does in generateProduct.
      case KeywordCode::Div: generateExpr(*e.left); emitBinary(*e.right, rt_i_div, pos); return;
      case KeywordCode::Mod: generateExpr(*e.left); emitBinary(*e.right, rt_i_mod, pos); return;
      case KeywordCode::Exor: generateExpr(*e.left); emitBinary(*e.right, rt_i_beor, pos); return;
      case KeywordCode::And:
      case KeywordCode::Or:
        // Not done with emitBinary, which would compute the right side with generateExpr; both
        // sides must be truth values. Both are also computed in every case: a false left side of
        // AND does not skip the right one.
        generateTruth(*e.left);
        gen.emitOperation(rt_i_push, pos);
        generateTruth(*e.right);
        gen.emitOperation(rt_i_binop, pos);
        gen.emitOperation(e.keyword == KeywordCode::And ? rt_i_and : rt_i_or, pos);
        return;
      default: notInIntMode(pos, keywordText(e.keyword)); return;
    }
  }
  switch (e.symbol) {
    case TokenSymbol::Plus:
    case TokenSymbol::Minus: generateSum(e); return;
    case TokenSymbol::Star:
    case TokenSymbol::Slash: generateProduct(e); return;
    case TokenSymbol::Ampersand: generateExpr(*e.left); emitBinary(*e.right, rt_i_band, pos); return;
    case TokenSymbol::Exclamation: generateExpr(*e.left); emitBinary(*e.right, rt_i_bor, pos); return;
    default: break;
  }
  if (!isComparison(e)) {
    notInIntMode(pos, "this operator");
    return;
  }
  // One floating-point side takes the whole comparison to the ordinary generator, so that A<1.5 is
  // compared with 1.5 and not with a converted number.
  if (isFloatExpr(*e.left) || isFloatExpr(*e.right)) {
    generateFloatPart(e);
    gen.emitOperation(rt_i_fbool, pos);
    return;
  }
  if (generateDivisibilityTest(e, std::nullopt)) return;
  generateExpr(*e.left);
  emitBinary(*e.right, rt_i_cmpv, pos);
  // This is the operand of the rt_i_cmpv that emitBinary has just emitted as its last operation,
  // so nothing may come between the two.
  gen.emitByte(comparisonMask(e.symbol), pos);
}

// Tries the forms that need the fewest operations first: variable with constant, variable with
// variable, then the left side in IA with the right one added to or taken from it.
void IntGenerator::generateSum(const Expr& e) {
  const SourcePos& pos = e.pos;
  const bool add = e.symbol == TokenSymbol::Plus;
  // Remembers the product of a form like X-X/N*N, where losing the fraction is the point, so that
  // generateProduct does not warn about it. The node's address is compared, so this must be set
  // before the right side is generated.
  if (!add && isRemainderProduct(*e.left, *e.right)) markedProduct_ = e.right.get();
  const std::optional<int64_t> c = fittingConstant(*e.right);
  // A+1 becomes rt_i_vaddkb, the slot of A and the byte 1. The constant is looked for on the right
  // alone: 5+A loads 5 and then adds the variable.
  if (isIntVariable(*e.left) && c) {
    emitConstant(add ? kVariablePlusConstant : kVariableMinusConstant, *c, pos,
                 symbols_.slotOf(e.left->varIndex));
    return;
  }
  if (isIntVariable(*e.left) && isIntVariable(*e.right)) {
    emitVariable(add ? rt_i_vaddv : rt_i_vsubv, *e.left);
    gen.emitByte(symbols_.slotOf(e.right->varIndex), pos);
    return;
  }
  generateExpr(*e.left);
  if (c)
    emitConstant(add ? kAddConstant : kSubtractConstant, *c, pos, std::nullopt);
  else if (isIntVariable(*e.right))
    emitVariable(add ? rt_i_addv : rt_i_subv, *e.right);
  else
    emitBinary(*e.right, add ? rt_i_add : rt_i_sub, pos);
}

// Multiplies or divides by a constant without the general operation. When it returns false it has
// emitted nothing, and the caller carries on with the other ways. A negative constant becomes a
// huge unsigned number and matches none of the forms.
bool IntGenerator::emitShortForm(const Expr& operand, int64_t c, bool product) {
  const auto u = static_cast<uint64_t>(c);
  const int power = powerOfTwo(u);
  const SourcePos& pos = operand.pos;
  // Times 1 or divided by 1 is the operand itself, with no operation added.
  if (u == 1) {
    generateExpr(operand);
  } else if (power >= 1 && power <= 30) {
    generateExpr(operand);
    gen.emitOperation(product ? rt_i_shl : rt_i_sar, pos);
    gen.emitByte(power, pos);
  } else if (product && u >= 3 && u <= 255) {
    generateExpr(operand);
    gen.emitOperation(rt_i_mulk, pos);
    gen.emitByte(static_cast<int>(u), pos);
  } else {
    return false;
  }
  return true;
}

void IntGenerator::generateProduct(const Expr& e) {
  const bool product = e.symbol == TokenSymbol::Star;
  // With whole numbers 7/2*2 gives 6, which may surprise. The product marked by generateSum is
  // left out, since it wants exactly that.
  if (product && (isDivision(*e.left) || isDivision(*e.right)) && markedProduct_ != &e)
    diagnostics_.warning(233, e.pos,
                            "with --int, / leaves no fraction for the * to multiply; multiplying "
                            "first (C*A/B rather than A/B*C) keeps it");
  if (const std::optional<int64_t> c = intConstant(*e.right))
    if (emitShortForm(*e.left, *c, product)) return;
  // A constant on the left helps a product alone, since its sides can be exchanged: 8*A is A*8,
  // but 8/A is not A/8.
  if (product)
    if (const std::optional<int64_t> c = intConstant(*e.left))
      if (emitShortForm(*e.right, *c, product)) return;
  generateExpr(*e.left);
  emitBinary(*e.right, product ? rt_i_mul : rt_i_div, e.pos);
}

// Returns whether the comparison was dealt with, which includes the case where an error was
// reported; a caller that gets true must emit nothing more for it. With a label the test ends in a
// jump, without one in a value in IA.
bool IntGenerator::generateDivisibilityTest(const Expr& e, std::optional<int32_t> label) {
  const std::optional<DivisibilityForm> form = matchDivisibility(e);
  if (!form) return false;
  const SourcePos& pos = e.pos;
  // The matched form can only be asked about with = or <>; under whole division any other sign
  // would give the same answer for every X.
  if (e.symbol != TokenSymbol::Equal && e.symbol != TokenSymbol::NotEqual) {
    diagnostics_.unrelatedError(
        40, pos, "with --int, / divides whole numbers and this comparison is always the same");
    return true;
  }
  const bool turboDialect = options_.dialect.value == Dialect::TurboBasic;
  diagnostics_.warning(
      233, pos,
      std::string("with --int this asks whether N divides X, and is compiled so; ") +
          (turboDialect ? "X MOD N=0 says it plainly" : "X-X/N*N=0 says it plainly"));
  // The question becomes X MOD N compared with 0: for 12 and 4 the remainder is 0 and = holds, for
  // 13 it is 1 and <> holds. The remainder is in IA, so the 0 goes into IB.
  generateExpr(*form->dividend);
  emitBinary(*form->divisor, rt_i_mod, pos);
  gen.emitOperation(rt_i_cst1b, pos);
  gen.emitByte(0, pos);
  gen.emitOperation(label ? rt_i_ifcmp : rt_i_cmpv, pos);
  gen.emitByte(comparisonMask(e.symbol), pos);
  // The jump target comes behind the mask, and only rt_i_ifcmp has one.
  if (label) gen.emitWord(AsmExpr::of(*label), pos);
  return true;
}

// ---- Conditions ------------------------------------------------------------

void IntGenerator::generateIf(const Expr& c, int32_t label, const SourcePos& pos) {
  (void)pos;
  // Goes from the narrowest form to the widest: string equality in three shapes, any other
  // condition as a truth value, then comparisons of whole numbers. Each form folds test and jump
  // into its last operation, whose operands end with the label.
  const SourcePos& at = c.pos;
  const bool binary = c.kind == ExprKind::Binary && c.left && c.right;
  const bool equality = binary && !c.wordOperator &&
                        (c.symbol == TokenSymbol::Equal || c.symbol == TokenSymbol::NotEqual);
  const int answer = c.symbol == TokenSymbol::Equal ? 1 : 0;
  auto jumpWord = [&] { gen.emitWord(AsmExpr::of(label), at); };
  if (equality && c.left->isString && isPlainStringVariable(*c.right)) {
    generateStringExpr(*c.left);
    emitVariable(rt_i_sveq_if, *c.right);
    gen.emitByte(answer, at);
    jumpWord();
    return;
  }
  // The same single-character test as in generateStringComparison, in the variant that jumps.
  if (equality && isSameCharacter(*c.left) && isOneCharacter(*c.right)) {
    emitCharOp(*c.left, {rt_i_chif, rt_i_chif_v});
    gen.emitByte(static_cast<uint8_t>(c.right->text[0]), at);
    gen.emitByte(answer, at);
    jumpWord();
    return;
  }
  // The length operand is one byte, so the literal must be shorter than 256, and the operation
  // gets the address of the text, which is why a text that has to be fetched first cannot use it.
  if (equality && c.left->isString && c.right->kind == ExprKind::String &&
      c.right->text.size() < 256 && !texts_.isFetched(c.right->text)) {
    generateStringExpr(*c.left);
    gen.emitOperation(rt_op_seq_if, at);
    gen.emitWord(AsmExpr::of(symbols_.textSymbol(c.right->text)), at);
    gen.emitByte(static_cast<int>(c.right->text.size()), at);
    gen.emitByte(answer, at);
    jumpWord();
    return;
  }
  const bool numberComparison =
      binary && isComparison(c) && !c.left->isString && !c.right->isString;
  // Conditions such as AND, NOT or a bare number land here, along with floating-point and the
  // remaining string comparisons: their truth goes into IA and rt_i_if tests it.
  if (!numberComparison || isFloatExpr(*c.left) || isFloatExpr(*c.right)) {
    generateTruth(c);
    gen.emitOperation(rt_i_if, at);
    jumpWord();
    return;
  }
  // Must come before the general forms, which would compile the division as written and compare
  // its result.
  if (generateDivisibilityTest(c, label)) return;
  const std::optional<int64_t> k = fittingConstant(*c.right);
  // IF A<10 is a single operation: rt_i_vk_ifb, the slot of A, 10, the mask for < and the label.
  if (isIntVariable(*c.left) && (k || isIntVariable(*c.right))) {
    if (k) {
      emitConstant(kVariableAgainstConstant, *k, at, symbols_.slotOf(c.left->varIndex));
    } else {
      emitVariable(rt_i_vv_if, *c.left);
      gen.emitByte(symbols_.slotOf(c.right->varIndex), at);
    }
  } else {
    generateExpr(*c.left);
    emitBinary(*c.right, rt_i_ifcmp, at);
  }
  // The operations of all three branches above end in the same operands, the mask and then the
  // label.
  gen.emitByte(comparisonMask(c.symbol), at);
  jumpWord();
}

// ---- Places and targets ----------------------------------------------------

void IntGenerator::emitIntoPlace(const Expr& e, RuntimeEntry place) {
  const SourcePos& pos = e.pos;
  const std::optional<int64_t> v = intConstant(e);
  // A constant within 16 bits is set directly and leaves IA alone. Others, -1 for example, are
  // computed in IA and left to rt_i_toidx at run time.
  if (v && *v >= 0 && *v <= 65535) {
    gen.emitSetPointer(place, static_cast<int>(*v), pos);
    return;
  }
  if (isIntVariable(e)) {
    emitVariable(rt_i_var_addr, e);
  } else {
    generateExpr(e);
    gen.emitOperation(rt_i_toidx, pos);
  }
  // Last operand of either operation above, so it must follow at once.
  gen.emitPlace(place, pos);
}

void IntGenerator::evaluateArguments(const std::vector<PlaceAssignment>& pairs,
                                     const SourcePos& pos, const Expr* string) {
  // Set when computing a later argument could overwrite the place of an earlier one. The first
  // argument is not asked about, because nothing has been placed before it.
  bool careful = false;
  for (size_t i = 1; i < pairs.size(); ++i)
    if (needsPlaces(*pairs[i].value)) careful = true;
  // The string is made last, after the numbers are placed. A literal that needs no fetching and a
  // plain string variable leave the places alone; anything else counts as a risk.
  if (string && !(string->kind == ExprKind::String && !texts_.isFetched(string->text)) &&
      !isPlainStringVariable(*string))
    careful = true;
  if (careful) {
    // The careful way computes all numbers before any place is written and keeps them on the
    // stack, which also carries them past the making of the string.
    for (const PlaceAssignment& pair : pairs) {
      generateExpr(*pair.value);
      gen.emitOperation(rt_i_push, pos);
    }
    if (string) generateStringExpr(*string);
    // Popping returns the last value first, so the pairs are walked backwards: with two of them i
    // is 1, then 0. The test before the decrement keeps the unsigned counter from wrapping.
    for (size_t i = pairs.size(); i-- > 0;) {
      gen.emitOperation(rt_i_pop, pos);
      gen.emitOperation(rt_i_toidx, pos);
      gen.emitPlace(pairs[i].place, pos);
    }
    return;
  }
  // Two equal arguments are computed once and IA is stored twice, which relies on rt_i_toidx
  // leaving IA as it was. Constants and whole variables are left out, since emitIntoPlace has
  // shorter forms for them.
  if (pairs.size() == 2 && sameExpr(*pairs[0].value, *pairs[1].value) &&
      isSimpleExpr(*pairs[0].value) && !intConstant(*pairs[0].value) &&
      !isIntVariable(*pairs[0].value)) {
    generateExpr(*pairs[0].value);
    for (const PlaceAssignment& pair : pairs) {
      gen.emitOperation(rt_i_toidx, pos);
      gen.emitPlace(pair.place, pos);
    }
  } else {
    for (const PlaceAssignment& pair : pairs) emitIntoPlace(*pair.value, pair.place);
  }
  if (string) generateStringExpr(*string);
}

// Works out where an array element lies, for loading with rt_i_eld or storing with rt_i_est. Two
// subscripts travel through rt_from and rt_to, a single one through IA, so whatever IA held before
// is lost.
void IntGenerator::emitElementAddress(const Expr& e) {
  gen.checkSubscripts(e);
  if (e.args.size() == 2 && e.args[0] && e.args[1]) {
    evaluateArguments({{e.args[0].get(), rt_from}, {e.args[1].get(), rt_to}}, e.pos, nullptr);
    emitVariable(rt_i_elem2, e);
  } else if (e.args.size() == 1 && e.args[0]) {
    generateExpr(*e.args[0]);
    emitVariable(rt_i_elem, e);
  }
}

// Stores IA into a variable or an array element. A target without a variable is passed over
// without a report.
void IntGenerator::emitStore(const Expr* target, const SourcePos& pos) {
  if (!target || target->varIndex < 0) return;
  // A @FLOAT target needs the number in floating point, after which the ordinary generator does
  // the storing, subscripts included.
  if (target->varKind != VariableKind::String && isFloatVariable(target->varIndex)) {
    gen.emitOperation(rt_i_tofp, pos);
    gen.storeNumber(target, pos);
    return;
  }
  if (isIntVariable(*target)) {
    emitVariable(rt_i_set, *target);
    return;
  }
  if (target->varKind != VariableKind::Array) {
    notInIntMode(pos, "storing a number there");
    return;
  }
  if (target->args.empty() || target->args.size() > 2) {
    diagnostics_.unrelatedError(9, pos, "an array has one or two subscripts");
    return;
  }
  // The subscripts are computed in IA, so the value to store is pushed before them and popped once
  // the address is known.
  gen.emitOperation(rt_i_push, pos);
  emitElementAddress(*target);
  gen.emitOperation(rt_i_pop, pos);
  gen.emitOperation(rt_i_est, pos);
}

// The one way by which this class refuses a construct: an error at its position, with no code
// emitted for it here.
void IntGenerator::notInIntMode(const SourcePos& pos, const std::string& what) {
  diagnostics_.unrelatedError(99, pos, what + " is not supported in int mode yet (--int)");
}

}  // namespace kvl
