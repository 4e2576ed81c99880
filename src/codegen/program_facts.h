#pragma once
// The facts of the whole program that the code generator needs to choose
// the FOR form, the line operations, the runtime's variants and the tables:
// gathered by one walk over every line, every statement in the body of
// IF ... THEN and every expression, before the first operation is made,
// and handed to the generator as one value.

#include <set>
#include <string>

#include "basic/parse_tree.h"
#include "support/options.h"

namespace kvl {

struct ProgramFacts {
  // *F or *F- anywhere: FOR loops whose body is skipped when the start is
  // already past the limit.
  bool hasStarF = false;
  // TRACE anywhere, or a PEEK of the current statement's pointer: every
  // line's code carries its line number, and STMCUR points at it.
  bool everyLine = false;
  // Turbo-BASIC XL with a REPEAT, WHILE or DO: the loops stand on the GOSUB
  // stack, in the order of the interpreter's one stack of loops, FOR loops
  // and GOSUBs, which their closing words, EXIT, NEXT and POP meet whatever
  // else the program has (a GOTO out of a loop is enough for the order to
  // matter); RETURN takes them off, and the stack has room for twice the
  // entries.
  bool loopsOnGosubStack = false;
  // GOTO, GOSUB, ON or TRAP to a line worked out while the program runs:
  // the line table is filled.
  bool computedJumps = false;
  // A TRAP that may be set to a line the program does not have (one worked
  // out while it runs, or a constant line the program lacks).
  bool trapToNoLine = false;
  // POKE 106: the program moves the top of memory, which the layout keeps
  // apart. With --int DPOKE 106 counts too, as the --int generator compiles
  // POKE and DPOKE alike.
  bool movesMemTop = false;
  // XBANK or XANTIC: the extended-memory hook is in.
  bool usesXbankOrXantic = false;
  // Words that reach an extended-memory bank (a bank not the constant 0),
  // or --code-only with an --embed into a bank. Texts that --text-in-banks
  // puts into banks are not among them: where a text goes is decided at
  // its first use, while the code is made (TextPlacement::placedInBanks).
  bool usesBanks = false;
  // The start-up code calls kvl_xm_init: extended-memory words, texts in
  // banks, or --code-only with an --embed into a bank.
  bool callsXmInit = false;
  // A PMGRAPHICS that may choose single-line resolution: the 2 KB block.
  bool pmBlockLarge = false;
  // A PMGRAPHICS that may choose double-line resolution, in which ANTIC
  // reads the block from 384 on.
  bool pmDoubleLine = false;
};

ProgramFacts gatherProgramFacts(const Program& program, const Options& options);

}  // namespace kvl
