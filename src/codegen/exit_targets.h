#pragma once
// Where Turbo-BASIC XL's EXIT goes on. EXIT takes off whatever stands on
// top of the interpreter's one stack of loops and GOSUBs, and looks ahead
// in the program for the closing word of that entry's kind: the first one
// after the EXIT, in the order of the lines and of the statements in them
// (IF ... THEN bodies too), that closes no loop of its kind begun after the
// EXIT. The program goes on behind it; when there is none, it is error 22.
// Which kind stands on top is known only when the EXIT runs, so every EXIT
// carries the closing word of each kind, worked out here before the code is
// made; the generator defines a label behind each closing word an EXIT
// goes to.

#include <array>
#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "asm/assembler.h"
#include "basic/parse_tree.h"

namespace kvl {

// The kinds of entry an EXIT may find on top of the stack, in the order of
// the runtime's kind numbers, which is the order of rt_op_exit's words.
enum class ExitKind : uint8_t { For, Repeat, While, Do };
inline constexpr size_t kExitKinds = 4;

class ExitTargets {
 public:
  // Finds the closing words of every EXIT of the program.
  void find(const Program& program);

  // The closing word behind which `exit` goes on when an entry of `kind`
  // stands on top; null when none follows.
  const Stmt* closingWord(const Stmt& exit, ExitKind kind) const;

  // The label behind the closing word, made at the first ask.
  int32_t labelBehind(const Stmt& closer, Assembler& assembler);
  // The label to define behind `stmt` now that its code is made, or -1;
  // each is handed out once.
  int32_t takeLabelBehind(const Stmt& stmt);
  // The labels behind closing words whose code was never made, handed out
  // once.
  std::vector<int32_t> takeLabelsLeft();

 private:
  std::unordered_map<const Stmt*, std::array<const Stmt*, kExitKinds>> closers_;
  std::unordered_map<const Stmt*, int32_t> labelsBehind_;
};

}  // namespace kvl
