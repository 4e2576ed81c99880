// The shape of the code for statement arguments and channels: values go
// straight into their places when the later ones touch none of them and
// wait on the stack otherwise; Atari BASIC refuses channel 0 outside PRINT
// and INPUT; a channel or a target that is an element is worked out where
// it cannot overwrite the statement's other values.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "codegen/generated_program.h"

namespace kvl::test {
namespace {

using Items = std::vector<std::string>;

struct ShapeCase {
  const char* line;  // line 20, after line 10 numbers C (0), X (1) and Y (2)
  Items code;
  bool turbo = false;
};

void PrintTo(const ShapeCase& c, std::ostream* os) { *os << c.line; }

Items lineCode(const ShapeCase& c) {
  Options options = atariOptions(2);
  if (c.turbo) options.dialect = {Dialect::TurboBasic, true};
  const ParseSettings settings = c.turbo ? turbo() : atari();
  Generated g(std::string("10 DIM C(3):X=1:Y=2\n20 ") + c.line + "\n", options, settings);
  EXPECT_EQ(g.parse.diagnostics->errors, 0) << g.parse.messages();
  Items out;
  bool in = false;
  for (const std::string& item : g.code()) {
    if (item == "L line_20") {
      in = true;
      continue;
    }
    if (in && item != "op rt_op_end") out.push_back(item);
  }
  return out;
}

class ArgumentShapes : public ::testing::TestWithParam<ShapeCase> {};

TEST_P(ArgumentShapes, FollowThePlaceRules) { EXPECT_EQ(lineCode(GetParam()), GetParam().code); }

INSTANTIATE_TEST_SUITE_P(
    Statements, ArgumentShapes,
    ::testing::Values(
        ShapeCase{"PLOT X,Y",
                  {"op rt_op_var_toint", "b 1", "b <rt_from", "op rt_op_var_toint", "b 2",
                   "b <rt_to", "op rt_plot"}},
        // The second value is cheap: the first goes straight in.
        ShapeCase{"PLOT PEEK(88),Y",
                  {"op rt_ia_word", "w $58", "op rt_ia_peek", "op rt_ia_store", "b <rt_from",
                   "op rt_op_var_toint", "b 2", "b <rt_to", "op rt_plot"}},
        // PEEK uses rt_from: both wait on the stack, the first comes off last.
        ShapeCase{"PLOT X,PEEK(88)",
                  {"op rt_op_var", "b 1", "op rt_push", "op rt_ia_word", "w $58", "op rt_ia_peek",
                   "op rt_push", "op rt_pop", "op rt_ia_store", "b <rt_to", "op rt_pop",
                   "op rt_op_toint", "b <rt_from", "op rt_plot"}},
        ShapeCase{"CLOSE #0",
                  {"op rt_op_setptr", "b <rt_from", "w $00", "op rt_setchan_nz", "op rt_close",
                   "op rt_op_chan0"}},
        ShapeCase{"CLOSE #0",
                  {"op rt_op_setptr", "b <rt_from", "w $00", "op rt_setchan", "op rt_close",
                   "op rt_op_chan0"},
                  true},
        // Nothing after the ';': no line end.
        ShapeCase{"PRINT #0;",
                  {"op rt_op_setptr", "b <rt_from", "w $00", "op rt_setchan", "op rt_op_chan0"}},
        // C(1) is worked out in rt_from and rt_to: the channel is selected
        // before the mode goes into rt_to.
        ShapeCase{"OPEN #C(1),4,0,\"K:\"",
                  {"op rt_op_setptr", "b <rt_from", "w $01", "op rt_op_setptr", "b <rt_to",
                   "w $00", "op rt_op_varaddr", "b 0", "op rt_array_element", "op rt_op_ld0_ptr",
                   "b <rt_src", "op rt_op_toint", "b <rt_from", "op rt_setchan_nz",
                   "op rt_op_setptr", "b <rt_to", "w $04", "op rt_op_setptr", "b <rt_size2",
                   "w $00", "op rt_op_str", "w str_0", "b 2", "op rt_open", "op rt_op_chan0"}},
        // The byte waits on the stack while C(1)'s place is worked out.
        ShapeCase{"NOTE #1,C(1),X",
                  {"op rt_op_setptr", "b <rt_from", "w $01", "op rt_setchan_nz", "op rt_note",
                   "op rt_to_to_fp", "op rt_push", "op rt_from_to_fp", "op rt_op_st0_at",
                   "w rt_value", "op rt_op_setptr", "b <rt_from", "w $01", "op rt_op_setptr",
                   "b <rt_to", "w $00", "op rt_op_varaddr", "b 0", "op rt_array_element",
                   "op rt_op_ld0_at", "w rt_value", "op rt_op_st0_ptr", "b <rt_src", "op rt_pop",
                   "op rt_op_setvar", "b 1", "op rt_op_chan0"}},
        ShapeCase{"CIRCLE X,Y,3",
                  {"op rt_op_var_toint", "b 1", "b <rt_from", "op rt_op_var_toint", "b 2",
                   "b <rt_to", "op rt_op_setptr", "b <rt_size", "w $03", "op rt_circle3"},
                  true},
        ShapeCase{"CIRCLE X,Y,3,4",
                  {"op rt_op_var_toint", "b 1", "b <rt_from", "op rt_op_var_toint", "b 2",
                   "b <rt_to", "op rt_op_setptr", "b <rt_size", "w $03", "op rt_op_setptr",
                   "b <rt_size2", "w $04", "op rt_circle"},
                  true},
        ShapeCase{"SOUND", {"op rt_sound_off"}}));

}  // namespace
}  // namespace kvl::test
