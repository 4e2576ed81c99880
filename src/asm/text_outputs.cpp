// The listing, the symbol map, the label table and the MADS source of an
// assembled program, built from the items and labels as the final assembly
// left them (addresses, sizes, emitted bytes, label values).

#include "asm/text_outputs.h"

#include "support/text.h"

#include <algorithm>
#include <set>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace kvl {

namespace {

std::string_view mnemonicText(Mnemonic m) {
  const auto index = static_cast<size_t>(m);
  return index < mnemonicNames.size() ? mnemonicNames[index] : std::string_view("???");
}

// A constant as "$" and two hex digits below 256, else four; a negative one
// is written "-" and its magnitude.
std::string constantText(int32_t value) {
  // Widened to 64 bits first, since the magnitude of the lowest int32_t does not fit in 32 bits. A
  // value of -5 becomes "-$05" and 300 becomes "$012C".
  const int64_t magnitude = std::llabs(static_cast<int64_t>(value));
  std::string text = value < 0 ? "-" : "";
  text += formatHex(static_cast<uint32_t>(magnitude), magnitude < 256 ? 2 : 4);
  return text;
}

// Appends every part to `out` in turn.
template <typename... Parts>
void put(std::string& out, const Parts&... parts) {
  (out.append(std::string_view(parts)), ...);
}

void appendHex4Line(std::string& out, std::string_view prefix, uint32_t value) {
  out += prefix;
  out += formatHex(value, 4);
  out += '\n';
}

}  // namespace

void listingLine(std::string& out, uint32_t address, const ItemBytes& bytes,
                 size_t first, size_t count, std::string_view text) {
  const size_t lineStart = out.size();
  out += hexDigits(address, 4) + "  ";
  size_t shown = 0;
  // Stops at whichever comes first, the end of the bytes or `count`, so the last row of a long
  // block may be short.
  for (size_t k = first; k < bytes.size() && k < first + count; ++k) {
    out += hexDigits(bytes[k], 2) + ' ';
    shown += 3;
  }
  // Sixteen columns hold five bytes at three characters each. A row of eight takes 24, gets no
  // padding, and its text follows directly.
  if (shown < 16) out.append(16 - shown, ' ');
  out += text;
  // Trimming stops at lineStart, so it cannot eat into lines already in `out`. It matters for
  // continuation rows, whose text is empty.
  size_t end = out.size();
  while (end > lineStart && out[end - 1] == ' ') --end;
  out.resize(end);
  out += '\n';
}

// Builds label, minus label and constant in that order, then puts the whole under < or > when only
// one byte is wanted. With `names` null the labels' own names are used; otherwise `names` must
// hold one entry per label id, as madsNames returns it.
std::string Assembler::expressionText(const AsmExpr& expr, OperandPart part,
                                     const std::vector<std::string>* names) const {
  auto nameOf = [this, names](int32_t id) -> std::string {
    if (validLabel(id)) return names ? (*names)[static_cast<size_t>(id)] : labels_[static_cast<size_t>(id)].name;
    return "__L" + std::to_string(id);
  };
  std::string text;
  // A negative id means that the expression has no such label. A lone constant is written in hex,
  // but one added to a label in decimal: 10 gives "$0A" alone and "NAME+10" with a label.
  if (expr.label < 0 && expr.minusLabel < 0) {
    text = constantText(expr.constant);
  } else {
    if (expr.label >= 0) text = nameOf(expr.label);
    if (expr.minusLabel >= 0) {
      text += '-';
      text += nameOf(expr.minusLabel);
    }
    if (expr.constant != 0) {
      text += expr.constant > 0 ? '+' : '-';
      text += std::to_string(std::llabs(static_cast<int64_t>(expr.constant)));
    }
  }
  if (part == OperandPart::Whole) return text;
  // Brackets make < or > apply to the whole sum: the low part of NAME+1 is "<[NAME+1]", while a
  // label or constant alone stays "<NAME". A lone subtracted label is bracketed too, because of
  // its minus sign.
  const bool bracketed = expr.minusLabel >= 0 || (expr.label >= 0 && expr.constant != 0);
  std::string out(1, part == OperandPart::Low ? '<' : '>');
  if (bracketed) out += '[';
  out += text;
  if (bracketed) out += ']';
  return out;
}

std::string Assembler::operandText(const AsmItem& item, bool mads,
                                  const std::vector<std::string>* names) const {
  const std::string e = expressionText(item.operand, item.part, names);
  // The z: and a: prefixes make MADS use the operand size this assembler settled on instead of
  // picking one from the value; a different choice would shift every address after it. The listing
  // goes without them.
  const std::string_view zp = mads ? "z:" : "";
  const std::string_view abs = mads ? "a:" : "";
  auto join = [](auto... parts) {
    std::string text;
    put(text, parts...);
    return text;
  };
  switch (item.mode) {
    case AddressMode::Implied: return {};
    // An empty result tells the callers to write the mnemonic alone, without a blank after it.
    case AddressMode::Accumulator: return mads ? std::string() : std::string("A");
    case AddressMode::Immediate: return join("#", e);
    case AddressMode::ZeroPage: return join(zp, e);
    case AddressMode::ZeroPageX: return join(zp, e, ",X");
    case AddressMode::ZeroPageY: return join(zp, e, ",Y");
    case AddressMode::Absolute: return join(abs, e);
    case AddressMode::AbsoluteX: return join(abs, e, ",X");
    case AddressMode::AbsoluteY: return join(abs, e, ",Y");
    case AddressMode::Indirect: return join("(", e, ")");
    case AddressMode::IndirectX: return join("(", e, ",X)");
    case AddressMode::IndirectY: return join("(", e, "),Y");
    // The target is written as an expression, not as the displacement byte that the branch
    // encodes.
    case AddressMode::Relative: return e;
  }
  return e;
}

std::string Assembler::listing() const {
  // Passed for lines that emit nothing; their byte column is then all padding and the text still
  // lines up.
  static const ItemBytes kNoBytes;
  std::string out;
  for (const AsmItem& item : items_) {
    switch (item.kind) {
      case AsmItemKind::Org:
        out += '\n';
        appendHex4Line(out, "; org ", item.orgAddress);
        break;
      case AsmItemKind::Label: {
        const std::string name = validLabel(item.label) ? labels_[static_cast<size_t>(item.label)].name
                                                        : "__L" + std::to_string(item.label);
        listingLine(out, item.address, kNoBytes, 0, 0, name + ":");
        break;
      }
      case AsmItemKind::Instruction: {
        std::string text = "        ";
        text += mnemonicText(item.mnemonic);
        const std::string operand = operandText(item, false);
        if (!operand.empty()) put(text, " ", operand);
        listingLine(out, item.address, item.bytes, 0, item.bytes.size(), text);
        break;
      }
      case AsmItemKind::Branch: {
        std::string text = "        ";
        text += mnemonicText(item.mnemonic);
        put(text, " ", operandText(item, false));
        // The line keeps the branch's own mnemonic and only notes the long form; madsSource spells
        // the same item out as an inverse branch and a JMP.
        if (item.isLong) text += "  ; long";
        listingLine(out, item.address, item.bytes, 0, item.bytes.size(), text);
        break;
      }
      case AsmItemKind::Byte:
        listingLine(out, item.address, item.bytes, 0, item.bytes.size(),
                    "        .BYTE " + expressionText(item.operand, item.part));
        break;
      case AsmItemKind::Word:
        listingLine(out, item.address, item.bytes, 0, item.bytes.size(),
                    "        .WORD " + expressionText(item.operand, OperandPart::Whole));
        break;
      case AsmItemKind::Bytes:
        // Each row of eight carries its own address, and only the first has text. Twenty bytes at
        // $2000 give rows at $2000, $2008 and $2010, the last with four bytes; an item without
        // bytes prints nothing.
        for (size_t k = 0; k < item.bytes.size(); k += 8) {
          listingLine(out, item.address + static_cast<uint32_t>(k), item.bytes, k, 8,
                      k == 0 ? "        .BYTE ..." : "");
        }
        break;
      case AsmItemKind::Reserve:
        listingLine(out, item.address, kNoBytes, 0, 0, "        .DS " + std::to_string(item.size));
        break;
      case AsmItemKind::Comment:
        // A split point is a marker kept among the comments; neither this listing nor the MADS
        // source prints it.
        if (item.splitPoint) break;
        out += "; ";
        out += item.text;
        out += '\n';
        break;
    }
  }
  if (auto value = runAddress()) {
    out += '\n';
    appendHex4Line(out, "; run ", *value);
  }
  if (auto value = initAddress()) appendHex4Line(out, "; init ", *value);
  return out;
}

std::string Assembler::symbolList() const {
  std::vector<std::pair<uint16_t, size_t>> symbols;
  for (size_t id = 0; id < labels_.size(); ++id) {
    // Labels without a value are left out of the map.
    if (auto value = labelValue(static_cast<int32_t>(id))) {
      // The value is cut to 16 bits before sorting, so -1 sorts and prints as $FFFF.
      symbols.emplace_back(static_cast<uint16_t>(*value), id);
    }
  }
  // Only the value is compared. As the pairs were added in id order, the stable sort keeps labels
  // that share an address in that order.
  std::stable_sort(symbols.begin(), symbols.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  std::string out;
  for (const auto& [value, id] : symbols) {
    out += formatHex(value, 4);
    out += "  ";
    out += labels_[id].name;
    if (labels_[id].kind == AsmLabelKind::Equate) out += " (equate)";
    out += '\n';
  }
  return out;
}

std::string Assembler::labelTable() const {
  std::string out = "mads 2.1.0 (Korvale)\nLabel table:\n";
  for (size_t id = 0; id < labels_.size(); ++id) {
    auto value = labelValue(static_cast<int32_t>(id));
    if (!value) continue;
    // Rows follow label id, not address, with tabs between the columns. The mask cuts values to 16
    // bits just as symbolList does.
    out += "00\t" + hexDigits(static_cast<uint32_t>(*value) & 0xFFFF, 4) + '\t';
    out += labels_[id].name;
    out += '\n';
  }
  return out;
}

// The result is indexed by label id, so each label adds exactly one name, even if it has no value
// or is never written.
std::vector<std::string> Assembler::madsNames() const {
  // The generator names constants and variables after their values and
  // names (const_1.5, var_NAME$, var_TAB(); MADS takes only letters, digits
  // and '_', so every other character is spelled out.
  std::vector<std::string> names;
  // Holds the names in upper case, so that two differing only in case count as a clash; MADS
  // ignores case by default.
  std::set<std::string> taken;
  names.reserve(labels_.size());
  for (size_t id = 0; id < labels_.size(); ++id) {
    std::string safe;
    for (char c : labels_[id].name) {
      if (isLetter(c) || isDigit(c) || c == '_') {
        safe += c;
        continue;
      }
      // For example, "const_1.5" becomes "const_1_D5" and "var_NAME$" becomes "var_NAME_S".
      switch (c) {
        case '$': safe += "_S"; break;
        case '(': safe += "_A"; break;
        case '.': safe += "_D"; break;
        case '+': safe += "_P"; break;
        case '-': safe += "_M"; break;
        default: {
          // The cast to unsigned char keeps a character above 127 from being sign-extended, so $C4
          // gives "_XC4".
          safe += "_X" + hexDigits(static_cast<unsigned char>(c), 2);
          break;
        }
      }
    }
    // Spelling out can make two names equal: "A$" and a label already called "A_S" both give
    // "A_S". The later one, say with id 7, becomes "A_S_7"; the suffix is repeated until the name
    // is free.
    if (safe.empty()) safe.append("__L").append(std::to_string(id));
    while (!taken.insert(toUpper(safe)).second) safe.append("_").append(std::to_string(id));
    names.push_back(std::move(safe));
  }
  return names;
}

// Works in two passes over the items: the first finds which labels are named and which are defined
// in place, the second writes the lines. The equates go between them, ahead of the code that uses
// them.
std::string Assembler::madsSource() const {
  std::string out = "; Generated by Korvale - assemble with MADS\n";
  const std::vector<std::string> names = madsNames();

  // An address label that no Label item defines (the label of an aligned
  // reserve, such as the player-missile block) has no place in the item
  // lines; it is written as an equate of its value so that the source still
  // defines every label it names.
  std::vector<bool> definedByItem(labels_.size(), false);
  // Set for labels that an operand, an equate, an aligned reserve or the run or init address
  // names. Only these get an equate when no Label item defines them.
  std::vector<bool> needed(labels_.size(), false);
  auto mark = [&](std::vector<bool>& set, int32_t id) {
    if (validLabel(id)) set[static_cast<size_t>(id)] = true;
  };
  auto markExpr = [&](const AsmExpr& expr) {
    mark(needed, expr.label);
    mark(needed, expr.minusLabel);
  };
  for (const AsmItem& item : items_) {
    switch (item.kind) {
      case AsmItemKind::Label: mark(definedByItem, item.label); break;
      case AsmItemKind::Reserve:
        if (item.align != 0) mark(needed, item.label);
        break;
      case AsmItemKind::Instruction:
        // Operands of these two modes are never written, so a label in one does not need a
        // definition.
        if (item.mode != AddressMode::Implied && item.mode != AddressMode::Accumulator) markExpr(item.operand);
        break;
      case AsmItemKind::Branch:
      case AsmItemKind::Byte:
      case AsmItemKind::Word: markExpr(item.operand); break;
      default: break;
    }
  }
  for (const AsmLabel& entry : labels_) {
    if (entry.kind == AsmLabelKind::Equate) markExpr(entry.expr);
  }
  if (hasRun_) markExpr(run_);
  if (hasInit_) markExpr(init_);

  // An equate that names a label the leaving-out pass undefined (an
  // equate choosing a runtime variant the program does not use) is left
  // out: nothing that stays names it, or the assembly would have failed.
  auto writable = [&](auto&& self, int32_t id, int depth) -> bool {
    // "No label" counts as writable, so an equate of a plain constant passes. The lambda takes
    // itself as `self` to follow chains: with A = B+1 and B = C, leaving out C drops A and B as
    // well.
    if (!validLabel(id)) return true;
    const AsmLabel& entry = labels_[static_cast<size_t>(id)];
    if (entry.leftOut) return false;
    if (entry.kind != AsmLabelKind::Equate) return true;
    // Ends the recursion on equates that refer to each other in a circle; these are then left out.
    if (depth > 33) return false;
    return self(self, entry.expr.label, depth + 1) && self(self, entry.expr.minusLabel, depth + 1);
  };
  for (size_t id = 0; id < labels_.size(); ++id) {
    const AsmLabel& entry = labels_[id];
    if (entry.kind == AsmLabelKind::Equate && !writable(writable, static_cast<int32_t>(id), 0)) continue;
    if (entry.kind == AsmLabelKind::Equate) {
      // Equates stay symbolic, so MADS works out their values from the labels they name.
      put(out, names[id], " = ", expressionText(entry.expr, OperandPart::Whole, &names), "\n");
    } else if (entry.kind == AsmLabelKind::Address && entry.hasValue && needed[id] && !definedByItem[id]) {
      // No line places this label, so its final address is written as a number.
      put(out, names[id], " = ", formatHex(entry.value, 4), "\n");
    }
  }

  for (const AsmItem& item : items_) {
    switch (item.kind) {
      case AsmItemKind::Org:
        appendHex4Line(out, "\torg ", item.orgAddress);
        break;
      case AsmItemKind::Label:
        out += validLabel(item.label) ? names[static_cast<size_t>(item.label)]
                                      : "__L" + std::to_string(item.label);
        out += '\n';
        break;
      case AsmItemKind::Instruction: {
        out += '\t';
        out += mnemonicText(item.mnemonic);
        const std::string operand = operandText(item, true, &names);
        if (!operand.empty()) put(out, " ", operand);
        out += '\n';
        break;
      }
      case AsmItemKind::Branch:
        out += '\t';
        // The inverse branch skips the JMP: two bytes for the branch and three for the jump make
        // *+5 the next instruction. A long BEQ to T becomes "BNE *+5" and "JMP a:T".
        if (item.isLong) {
          out += mnemonicText(inverseBranch(item.mnemonic));
          put(out, " *+5\n\tJMP a:", operandText(item, true, &names), "\n");
        } else {
          out += mnemonicText(item.mnemonic);
          put(out, " ", operandText(item, true, &names), "\n");
        }
        break;
      case AsmItemKind::Byte: {
        OperandPart part = item.part;
        // A label's value is an address and may not fit in one byte, so its low byte is asked for
        // explicitly: a label at $2345 gives $45. Plain constants are written unchanged.
        if (part == OperandPart::Whole && (item.operand.label >= 0 || item.operand.minusLabel >= 0)) {
          part = OperandPart::Low;
        }
        put(out, "\tdta ", expressionText(item.operand, part, &names), "\n");
        break;
      }
      case AsmItemKind::Word:
        // The a() form stores a 16-bit value, low byte first.
        put(out, "\tdta a(", expressionText(item.operand, OperandPart::Whole, &names), ")\n");
        break;
      case AsmItemKind::Bytes:
        for (size_t k = 0; k < item.bytes.size(); k += 16) {
          out += "\tdta ";
          for (size_t j = k; j < item.bytes.size() && j < k + 16; ++j) {
            if (j != k) out += ',';
            out += formatHex(item.bytes[j], 2);
          }
          out += '\n';
        }
        break;
      case AsmItemKind::Reserve:
        put(out, "\t.ds ", std::to_string(item.size), "\n");
        break;
      case AsmItemKind::Comment:
        if (item.splitPoint) break;
        put(out, "; ", item.text, "\n");
        break;
    }
  }

  // Written from the expressions, so labels keep their names here, whereas the listing prints the
  // resolved addresses.
  if (hasRun_) put(out, "\trun ", expressionText(run_, OperandPart::Whole, &names), "\n");
  if (hasInit_) put(out, "\tini ", expressionText(init_, OperandPart::Whole, &names), "\n");
  return out;
}

}  // namespace kvl
