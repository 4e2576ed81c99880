#pragma once
// The tables after the program's code: what the byte code and the runtime
// read besides the code. TableEmitter runs once, after the last line's code
// and the final end: it reads what the generator found and made, handed
// over as one value (GeneratedCode: the symbols, the texts, the DATA
// bookkeeping, the targets of ON, where each line's code starts, the
// flags), and appends the tables to the Assembler. It owns nothing past
// one emit() but what it works out on the way (which banks the data needs,
// the line map's entries, which REM lines are kept).
//
// It writes to three things only: the Assembler, which also makes the
// labels (by name) of the DATA items the code did not name; the
// Diagnostics, for the carried files that cannot be read and the REM
// lines' warnings; and the OperationTable, the owner of the runtime
// entries' labels, which makes the label of each table and equate the
// tables are the first to name.

#include <cstddef>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "asm/assembler.h"
#include "basic/parse_tree.h"
#include "codegen/operation_table.h"
#include "codegen/program_facts.h"
#include "codegen/symbol_table.h"
#include "codegen/text_placement.h"
#include "runtime/runtime_entries.h"
#include "support/diagnostics.h"
#include "support/options.h"

namespace kvl {

// The targets of one ON ... GOTO or ON ... GOSUB, laid down after the code.
struct OnTargetList {
  int32_t label = -1;                  // the list's label (the operand of ON)
  std::vector<uint32_t> lines;         // constant target lines, in order
  std::vector<int32_t> stubs;          // one label per target of a computed ON
  int32_t badLineStub = -1;            // the stub for a target line that is not there
  SourcePos pos;
};

// The targets of one ON ... EXEC or ON ... GO#: the proc_ label of each
// name, -1 for one that finds no PROC or label of its kind.
struct OnExecTargetList {
  int32_t label = -1;
  std::vector<int32_t> targets;
  int32_t missingStub = -1;  // the stub for a name that finds no place (--quirks)
  SourcePos pos;
};

// What the tables need of the generator's work, made once the code is made:
// the program, the owners of its labels and texts, and what the code
// found on the way.
// The program's line numbers (0 to 32767), one flag per number: the
// generator asks for every jump whether its line is there.
class LineNumbers {
 public:
  void insert(uint32_t line) {
    if (line >= present_.size()) present_.resize(line + 1, false);
    present_[line] = true;
  }
  bool contains(uint32_t line) const { return line < present_.size() && present_[line]; }

 private:
  std::vector<bool> present_;
};

struct GeneratedCode {
  const Program& program;
  const SymbolTable& symbols;  // the labels of lines, variables, constants, texts, PROCs
  const TextPlacement& texts;  // the texts away from the code, the packed texts

  bool turbo = false;          // Turbo-BASIC XL: its error words
  // What the whole program needs: the line table for computed jumps, the
  // size of the player/missile block.
  const ProgramFacts& facts;

  // The generator's own lists, read where they are (the tables are written
  // while the generator lives).
  const LineNumbers& lineNumbers;                // the program's lines
  const std::map<uint32_t, int>& dataOfLine;     // line -> index of its first DATA item
  const std::set<int>& dataIndicesNeedingLabel;  // DATA items a RESTORE names
  const std::vector<OnTargetList>& onTargetLists;
  const std::vector<OnExecTargetList>& onExecTargetLists;
  // Each line's number and the first item of its code.
  const std::vector<std::pair<uint32_t, size_t>>& lineStarts;
  size_t codeEnd = 0;  // item after the final rt_op_end
};

class TableEmitter {
 public:
  TableEmitter(GeneratedCode code, const Options& options, OperationTable& operations,
               Assembler& assembler, Diagnostics& diagnostics);

  // The tables, in this order: the operation table and the error return,
  // the extended-memory loader or the data file's check, the line table and
  // line map, the variables' names, the variables, the address tables of
  // variables and constants, DATA, the constants, the texts and packed
  // texts, a fence nothing moves across, the targets of ON, the REM lines
  // and carried files, the player/missile block and the start of the heap.
  // Every label the runtime text names is defined in every program: a table
  // that is not needed is an equate of 0.
  void emit();

 private:
  // What the data away from the program needs of extended memory.
  struct BanksNeeded {
    bool any = false;  // some data goes into a bank or under the OS ROM
    int highest = 0;   // the highest extended-memory bank it needs
  };

  // Labels, words and equates of the runtime's entries.
  int32_t runtimeSymbol(RuntimeEntry entry) { return operations_.symbol(entry); }
  void defineTableLabel(RuntimeEntry name);
  void defineTableWord(const AsmExpr& value);
  void defineEquate(RuntimeEntry name, RuntimeEntry target);
  void defineEquateNumber(RuntimeEntry name, int32_t value);

  // The labels the code has made already, of a line and of a variable
  // (the generator gives every line and every variable its label before
  // the tables). A DATA item's label is the Assembler's, by name, and made
  // here when the code named none.
  int32_t lineLabel(uint32_t line) const;
  int32_t variableLabel(int varIndex) const;
  int32_t dataLabel(int index);

  // table_emitter.cpp: the steps of emit().
  void emitOperationTableAndErrorReturn();
  void emitOperationTable();
  BanksNeeded banksNeeded() const;
  void emitBankTables();
  std::vector<uint8_t> dataFileSamples() const;
  void emitDataFileCheck();
  bool emitBankLoader(const BanksNeeded& needed);
  void emitLineTable();
  void emitVariableNames();
  void emitVariables();
  void emitVariableAddresses();
  void emitConstantAddresses();
  void emitDataLines();
  void emitDataItems();
  void emitConstants();
  void emitProgramTexts();
  void emitPackedTexts();
  void emitFence();
  void emitOnExecTargets();
  void emitOnTargets();
  void emitPmBlock();
  void emitHeapStart();
  // line_map.cpp
  void emitLineMap();
  void emitCarriedFiles();
  // rem_lines.cpp
  void emitRemLines();

  const GeneratedCode code_;
  const Program& program_;
  const Options& options_;
  OperationTable& operations_;
  Assembler& assembler_;
  Diagnostics& diagnostics_;
};

}  // namespace kvl
