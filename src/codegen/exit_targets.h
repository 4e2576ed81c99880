#pragma once
// Where Turbo-BASIC XL's EXIT goes on. EXIT takes off whatever stands on
// top of the interpreter's one stack of loops and GOSUBs, and looks ahead
// in the program for the closing word of that entry's kind: the first one
// after the EXIT, in the order of the lines and of the statements in them
// (IF ... THEN bodies, and the tails after THEN <line>, too), that closes
// no loop of its kind begun after the EXIT. The program goes on behind it;
// when there is none, it is error 22.
// Which kind stands on top is known only when the EXIT runs, so every EXIT
// carries the closing word of each kind, worked out here before the code is
// made; the generator defines a label behind each closing word an EXIT
// goes to.
//
// A WHILE whose condition is false looks ahead for its WEND the same way,
// from behind itself and for WENDs alone: the REPEAT and DO loops that
// stand between, closed or not, do not count. Where loops stand on the
// stack, the WEND it finds takes the WHILE's entry off for it (a label in
// front of that, handed out here too), and the program goes on behind it.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <unordered_map>
#include <vector>

#include "asm/assembler.h"
#include "basic/parse_tree.h"

namespace kvl {

// The kinds of entry an EXIT may find on top of the stack, in the order of
// the runtime's kind numbers, which is the order of rt_op_exit's words.
enum class ExitKind : uint8_t { For, Repeat, While, Do };
inline constexpr size_t kExitKinds = 4;

// The word that closes the loops `opens` begins (FOR's NEXT, REPEAT's
// UNTIL, WHILE's WEND, DO's LOOP); none for a word that begins no loop.
std::optional<StmtKind> closingWordOf(StmtKind opens);

class ExitTargets {
 public:
  // Finds the closing words of every EXIT of the program.
  void find(const Program& program);

  // The closing word behind which `exit` goes on when an entry of `kind`
  // stands on top; null when none follows.
  const Stmt* closingWord(const Stmt& exit, ExitKind kind) const;
  // The WEND behind which `whileStmt` goes on when its condition is false;
  // null when none follows.
  const Stmt* wendOf(const Stmt& whileStmt) const;

  // The label behind the closing word, made at the first ask.
  int32_t labelBehind(const Stmt& closer, Assembler& assembler);
  // The label to define behind `stmt` now that its code is made, or -1;
  // each is handed out once.
  int32_t takeLabelBehind(const Stmt& stmt);
  // The labels behind closing words whose code was never made, handed out
  // once.
  std::vector<int32_t> takeLabelsLeft();

  // The label at `wend` where a false WHILE that finds it takes its entry
  // off, made at the first ask; and the same handed out once to the WEND
  // (-1 when no WHILE asked), and those whose WEND's code was never made.
  int32_t leaveLabelAt(const Stmt& wend, Assembler& assembler);
  int32_t takeLeaveLabelAt(const Stmt& wend);
  std::vector<int32_t> takeLeaveLabelsLeft();

 private:
  using Labels = std::unordered_map<const Stmt*, int32_t>;
  static int32_t labelAt(Labels& labels, const Stmt& stmt, Assembler& assembler);
  static int32_t takeLabelAt(Labels& labels, const Stmt& stmt);
  static std::vector<int32_t> takeAll(Labels& labels);

  std::unordered_map<const Stmt*, std::array<const Stmt*, kExitKinds>> closers_;
  Labels labelsBehind_;
  Labels leaveLabels_;
};

}  // namespace kvl
