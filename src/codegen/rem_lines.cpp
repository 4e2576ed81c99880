// The BASIC source carried into the compiled program's byproducts: the
// comment above each line's code in the listing, and the REM lines kept in
// memory the way the interpreters hold program text, for programs that read
// their own REM lines with PEEK.

#include <algorithm>
#include <string>

#include "codegen/code_generator.h"
#include "codegen/table_emitter.h"
#include "support/source_file.h"

namespace kvl {

using enum RuntimeEntry;

namespace {

// Turns BASIC source lines into listing comments and into a table of REM records in the program's
// memory. The comment comes from the source file, or is just the line number where that text can't
// be reached. For the table, one flag per program line is settled first from the --keep-rem mode;
// a single pass then writes the flagged lines in program order and ends with a closing word. A
// line can be flagged only if its one statement is a REM, which the record writer relies on.
constexpr size_t kMaxRemark = 249;

// A REM that follows other statements on its line does not count, and an empty statement slot is
// refused before it is read.
bool isRemLine(const BasicLine& line) {
  return line.statements.size() == 1 && line.statements[0] &&
         line.statements[0]->kind == StmtKind::Rem;
}

// Call it only for a line isRemLine accepts, as the first statement is read unchecked. Leading
// blanks go before the cut, so they use up none of the room.
std::string remarkOf(const BasicLine& line) {
  const std::string& text = line.statements[0]->text;
  size_t start = 0;
  while (start < text.size() && text[start] == ' ') ++start;
  std::string remark = text.substr(start);
  if (remark.size() > kMaxRemark) remark.resize(kMaxRemark);
  return remark;
}

// Both ends belong to a range, and an empty list matches no line.
bool inRanges(uint32_t number, const std::vector<LineRange>& ranges) {
  for (const LineRange& range : ranges)
    if (static_cast<int64_t>(number) >= range.first && static_cast<int64_t>(number) <= range.last)
      return true;
  return false;
}

}  // namespace

std::string CodeGenerator::lineComment(const BasicLine& line) const {
  const auto fallback = [&line] { return "line " + std::to_string(line.number); };
  const auto* sources = diagnostics.sources;
  const int file = line.pos.file;
  // File and line positions count from 1, so 0 or less means no source place, and 1 is taken off
  // for the index.
  if (!sources || file <= 0 || static_cast<size_t>(file) > sources->size()) return fallback();
  const SourceFile* source = (*sources)[static_cast<size_t>(file - 1)].get();
  if (!source || line.pos.line <= 0 || static_cast<size_t>(line.pos.line) > source->lines.size())
    return fallback();
  const std::string& text = source->lines[static_cast<size_t>(line.pos.line - 1)];
  // This tests the text before trimming: a line of blanks passes and gives an empty comment, not
  // the line number.
  if (text.empty()) return fallback();
  // The line without its trailing blanks, each byte outside printable ASCII
  // shown as '.' (so only a blank byte makes a trailing blank).
  const size_t end = text.find_last_not_of(' ') + 1;  // 0 for a line of blanks
  std::string comment(text, 0, end);
  for (char& c : comment) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 32 || byte > 126) c = '.';
  }
  return comment;
}

void TableEmitter::emitRemLines() {
  const std::vector<BasicLine>& lines = program_.lines;
  size_t leading = 0;
  while (leading < lines.size() && isRemLine(lines[leading])) ++leading;

  std::vector<bool> keep(lines.size(), false);
  switch (options_.keepRem) {
    case KeepRemMode::NotGiven: {
      // The line count stands for "none found", as no index can reach it.
      size_t withBytes = lines.size();
      for (size_t i = 0; i < lines.size(); ++i)
        if (isRemLine(lines[i]) && lines[i].statements[0]->text.find('\0') != std::string::npos) {
          withBytes = i;
          break;
        }
      if (withBytes == lines.size()) break;
      if (withBytes < leading) {
        for (size_t i = 0; i < leading; ++i) keep[i] = true;
        diagnostics_.warning(
            231, lines[withBytes].pos,
            "this REM line holds bytes rather than text, so the REM lines the program begins "
            "with (" +
                std::to_string(lines[0].number) + " to " +
                std::to_string(lines[leading - 1].number) +
                ") are kept in memory the way the interpreter holds them; --keep-rem keeps all "
                "of them, --keep-rem=none none");
      } else {
        for (size_t i = 0; i < lines.size(); ++i) keep[i] = isRemLine(lines[i]);
        diagnostics_.warning(231, lines[withBytes].pos,
                             "this REM line holds bytes rather than text, so the REM lines are "
                             "kept in memory the way the interpreter holds them; --keep-rem=LINES "
                             "says which, --keep-rem=none none");
      }
      break;
    }
    case KeepRemMode::None: break;
    case KeepRemMode::All:
      for (size_t i = 0; i < lines.size(); ++i) keep[i] = isRemLine(lines[i]);
      break;
    case KeepRemMode::Lines:
      for (size_t i = 0; i < lines.size(); ++i)
        keep[i] = isRemLine(lines[i]) && inRanges(lines[i].number, options_.keepRemLines);
      break;
  }

  assembler_.comment("REM lines, as the interpreter would hold them");
  assembler_.defineLabel(runtimeSymbol(kvl_stmtab), SourcePos{});
  bool any = false;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (!keep[i]) continue;
    any = true;
    const std::string remark = remarkOf(lines[i]);
    // Six bytes surround the text: five before it and one after. The longest remark gives 249 + 6
    // = 255, the most a byte holds, so raising kMaxRemark would wrap the length.
    const auto length = static_cast<uint8_t>(remark.size() + 6);
    std::vector<uint8_t> bytes(remark.size() + 6);
    bytes[0] = static_cast<uint8_t>(lines[i].number & 0xFF);
    bytes[1] = static_cast<uint8_t>((lines[i].number >> 8) & 0xFF);
    bytes[2] = length;
    // The length stands twice because the line's single statement ends where the line does.
    bytes[3] = length;
    bytes[4] = 0x00;  // the token of REM
    std::copy(remark.begin(), remark.end(), bytes.begin() + 5);
    bytes.back() = 0x9B;
    assembler_.bytes(bytes, lines[i].pos);
  }
  // Written even when no line is kept, so the label has a closed table behind it.
  assembler_.word(AsmExpr::number(0xFFFF), SourcePos{});
  if (!any && options_.keepRem == KeepRemMode::All)
    diagnostics_.warning(230, SourcePos{},
                         "--keep-rem was asked for, but no line is a REM on its own");
  if (!any && options_.keepRem == KeepRemMode::Lines)
    diagnostics_.warning(230, SourcePos{}, "--keep-rem names no line that is a REM on its own");
}

}  // namespace kvl
