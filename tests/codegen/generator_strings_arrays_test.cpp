// The shape of the code for elements, DIM, substrings and string
// assignment: the fused operations where the subscripts are plain
// variables, the in-place A(I)=A(I)+X, and DIM's sizes worked out so that
// neither size can change the other.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "codegen/generated_program.h"

namespace kvl::test {
namespace {

// The code of the line after line 10, which numbers the variables (A$ 0,
// A 1, B 2, I 3, J 4, X 5) and the constants by their first mention (at
// -O2 the sizes of the DIM take none, and 1 is 0).
std::vector<std::string> lineCode(const std::string& line, int level = 2) {
  Generated g("10 DIM A$(5),A(5),B(5,5):I=1:J=1:X=1\n20 " + line + "\n", atariOptions(level));
  EXPECT_EQ(g.parse.diagnostics->errors, 0) << g.parse.messages();
  const std::vector<std::string> code = g.code();
  std::vector<std::string> out;
  bool in = false;
  for (const std::string& item : code) {
    if (item == "L line_20") {
      in = true;
      continue;
    }
    if (in && item != "op rt_op_end") out.push_back(item);
  }
  return out;
}

using Items = std::vector<std::string>;

TEST(GeneratorShapes, ElementsWithPlainSubscriptsAreOneOperation) {
  EXPECT_EQ(lineCode("X=A(I)"), (Items{"op rt_op_elem_v", "b 3", "b 1", "op rt_op_ld0_ptr",
                                       "b <rt_src", "op rt_op_setvar", "b 5"}));
  EXPECT_EQ(lineCode("X=B(I,J)"), (Items{"op rt_op_elem_vv", "b 3", "b 4", "b 2",
                                         "op rt_op_ld0_ptr", "b <rt_src", "op rt_op_setvar",
                                         "b 5"}));
}

TEST(GeneratorShapes, ElementInPlaceWorksTheAddressOutOnce) {
  EXPECT_EQ(lineCode("A(I)=A(I)+1"),
            (Items{"op rt_op_elem_v", "b 3", "b 1", "op rt_op_ld0_ptr", "b <rt_src",
                   "op rt_op_cst1", "b 0", "op rt_fadd", "op rt_op_st0_ptr", "b <rt_src"}));
  // A(I)=A(J)+1 is not in place: the value waits while the address of A(I)
  // is worked out.
  EXPECT_EQ(lineCode("A(I)=A(J)+1"),
            (Items{"op rt_op_elem_v", "b 4", "b 1", "op rt_op_ld0_ptr", "b <rt_src",
                   "op rt_op_cst1", "b 0", "op rt_fadd", "op rt_op_st0_at", "w rt_value",
                   "op rt_op_elem_v", "b 3", "b 1", "op rt_op_ld0_at", "w rt_value",
                   "op rt_op_st0_ptr", "b <rt_src"}));
}

TEST(GeneratorShapes, OneCharacterOfAStringIsOneOperation) {
  EXPECT_EQ(lineCode("X=ASC(A$(I,I))", 0),
            (Items{"op rt_op_sget_at", "b 3", "b 0", "op rt_asc", "op rt_op_setvar", "b 5"}));
  EXPECT_EQ(lineCode("A$(I,I)=\"X\""),
            (Items{"op rt_op_sput_at", "b 3", "op rt_op_str", "w str_0", "b 1",
                   "op rt_op_varaddr", "b 0", "op rt_string_put_part"}));
}

TEST(GeneratorShapes, StringAssignmentStartsAtTheBoundLessOne) {
  EXPECT_EQ(lineCode("A$=\"X\""), (Items{"op rt_op_str", "w str_0", "b 1", "op rt_op_setptr",
                                         "b <rt_from", "w $00", "op rt_op_varaddr", "b 0",
                                         "op rt_string_put"}));
  // In floating point (-O0 takes no whole numbers for a variable bound):
  // the bound waits on the stack while the value is worked out.
  EXPECT_EQ(lineCode("A$(I)=\"X\"", 0),
            (Items{"op rt_op_var", "b 3", "op rt_push", "op rt_op_str", "w str_0", "b 1",
                   "op rt_pop", "op rt_op_toint", "b <rt_from", "op rt_from_dec",
                   "op rt_op_varaddr", "b 0", "op rt_string_put"}));
}

TEST(GeneratorShapes, DimKeepsTheFirstSizeWhileTheSecondIsWorkedOut) {
  // The sizes go whole into rt_from and rt_to (below 0 is error 3 there);
  // rt_array_size adds the ones.
  EXPECT_EQ(lineCode("DIM C(10)"),
            (Items{"op rt_op_setptr", "b <rt_from", "w $0A", "op rt_op_setptr", "b <rt_to",
                   "w $00", "op rt_array_size", "op rt_op_varaddr", "b 6", "op rt_dim_array"}));
  EXPECT_EQ(lineCode("DIM C(I,J)"),
            (Items{"op rt_op_var_toint", "b 3", "b <rt_from", "op rt_op_var_toint", "b 4",
                   "b <rt_to", "op rt_array_size", "op rt_op_varaddr", "b 6", "op rt_dim_array"}));
  // B(I) puts I into rt_from; the first size waits on the stack meanwhile.
  EXPECT_EQ(lineCode("DIM C(B(I,0),B(I,1))"),
            (Items{"op rt_op_var_toint", "b 3", "b <rt_from", "op rt_op_setptr", "b <rt_to",
                   "w $00", "op rt_op_varaddr", "b 2", "op rt_array_element", "op rt_op_ld0_ptr",
                   "b <rt_src", "op rt_push", "op rt_op_var_toint", "b 3", "b <rt_from",
                   "op rt_op_setptr", "b <rt_to", "w $01", "op rt_op_varaddr", "b 2",
                   "op rt_array_element", "op rt_op_ld0_ptr", "b <rt_src", "op rt_op_toint",
                   "b <rt_to", "op rt_pop", "op rt_op_toint", "b <rt_from", "op rt_array_size",
                   "op rt_op_varaddr", "b 6", "op rt_dim_array"}));
}

// The operations by which strings wait for their partners, with their
// operand bytes.
Items stringWaits(const Items& code) {
  Items out;
  for (size_t i = 0; i < code.size(); ++i) {
    if (code[i].rfind("op rt_str_", 0) != 0) continue;
    out.push_back(code[i]);
    if (i + 1 < code.size() && code[i + 1].rfind("b ", 0) == 0) out.push_back(code[i + 1]);
  }
  return out;
}

TEST(GeneratorShapes, AStringWaitsOnTheStackOnlyWhileAnotherOneWaits) {
  // Nothing inside the second string waits: the first waits in rt_src2.
  const Items plain = {"op rt_str_push", "op rt_str_swap"};
  EXPECT_EQ(stringWaits(lineCode("X=A$<A$(I+1)")), plain);
  EXPECT_EQ(stringWaits(lineCode("X=A$(1+(A$=\"B\"))<A$")), (Items{"op rt_str_push",
            "op rt_str_swap", "op rt_str_push", "op rt_str_swap"}));
  // A comparison inside the second string: the first waits in an entry of
  // the stack, one entry deeper for each level.
  EXPECT_EQ(stringWaits(lineCode("X=A$<A$(1+(A$>A$(1+(A$=\"B\"))))")),
            (Items{"op rt_str_push_at", "b 0", "op rt_str_push_at", "b 4", "op rt_str_push",
                   "op rt_str_swap", "op rt_str_pop_at", "b 4", "op rt_str_swap",
                   "op rt_str_pop_at", "b 0", "op rt_str_swap"}));
}

}  // namespace
}  // namespace kvl::test
