#pragma once
// The writer behind buildIntRuntime: lines of assembler text, and the
// building blocks the routines are made of (inline operands read through
// rt_pc, a variable's address from kvl_varlo/kvl_varhi, byte-wise work
// unrolled over the four bytes of a number).

#include <initializer_list>
#include <string>
#include <string_view>

namespace kvl::intrt {

// The operand of byte n of a place: "FR0" for n = 0, else "FR0+n".
std::string byteOf(std::string_view base, int n);
inline std::string fr0Byte(int n) { return byteOf("FR0", n); }
inline std::string fr1Byte(int n) { return byteOf("FR1", n); }
inline std::string scratchByte(int n) { return byteOf("rt_i_t", n); }

class IntText {
 public:
  // A line at column 0: a label, an equate or a comment.
  void appendLine(std::string_view text);
  // Eight blanks and the instruction.
  void appendInstruction(std::string_view text);
  void code(std::initializer_list<std::string_view> instructions);
  // A routine's comment lines (each given without the "; ") and its label.
  void routine(std::string_view name, std::initializer_list<std::string_view> comment);
  void label(std::string_view name) { appendLine(name); }

  // X = the byte after the operation, rt_pc moved past it; `label` is the
  // branch target the block defines.
  void fetchInlineByte(std::string_view label);
  // fetchInlineByte, then rt_var = the address of that variable.
  void fetchInlineVar(std::string_view label);
  // rt_tmp16 = the address of variable X.
  void loadVarPointer();
  // rt_pc moved on by n bytes.
  void skipInlineBytes(int n, std::string_view label);
  void checkOverflow() { appendInstruction("bvs rt_i_ovf"); }
  // IA's upper three bytes nought.
  void clearFr0();
  // Z set when the four bytes at `operand` are all nought.
  void testZero(std::string_view operand);
  // `op` over the four bytes, lowest first: lda a+n, op b+n, sta to+n.
  void bytewise(std::string_view a, std::string_view op, std::string_view b,
                std::string_view to, int count = 4);
  // count bytes copied, lowest first.
  void copy(std::string_view from, std::string_view to, int count = 4);
  // Four bytes through the pointer `pointer` into `to` (or back, `store`),
  // highest first, Y from 3 down to 0.
  void copyThrough(std::string_view pointer, std::string_view place, bool store);

  const std::string& text() const { return text_; }

 private:
  std::string text_;
};

// The routines, by topic (int_runtime.cpp, int_runtime_memory.cpp,
// int_runtime_text.cpp), in the order of the text.
void writeValues(IntText& t);
void writeArithmetic(IntText& t);
void writeComparisons(IntText& t);
void writeMemory(IntText& t);
void writeArrays(IntText& t);
void writeForNext(IntText& t);
void writeConversions(IntText& t);
void writeStrings(IntText& t);
void writeShiftsAndBits(IntText& t);
void writeReading(IntText& t);

}  // namespace kvl::intrt
