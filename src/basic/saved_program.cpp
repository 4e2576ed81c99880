/*
 * Turns the bytes of a SAVEd BASIC program back into the text LIST would show, and finds how long
 * such a program is or what is wrong with its header. A listing first turns the header's pointers
 * into file offsets, then reads the stored variable names, replaces the unusable ones, and walks
 * the statement table token by token. Block depth and the mark for Turbo-BASIC XL tokens carry
 * over from line to line, so the lines have to be listed in order by one object. Damage met on the
 * way is thrown as a failure and comes out as an error text with no partial listing.
 */
#include "basic/saved_program.h"

#include <cstdio>
#include <unordered_set>

#include "basic/atari_float.h"
#include "support/text.h"

namespace kvl {

namespace {

// Statement tokens the lister treats on their own.
constexpr std::uint8_t kStmtRem = 0x00;
constexpr std::uint8_t kStmtData = 0x01;
constexpr std::uint8_t kStmtIf = 0x07;
constexpr std::uint8_t kStmtFor = 0x08;
constexpr std::uint8_t kStmtNext = 0x09;
constexpr std::uint8_t kStmtErrorLine = 0x37;
constexpr std::uint8_t kStmtRepeat = 0x3C;
constexpr std::uint8_t kStmtUntil = 0x3D;
constexpr std::uint8_t kStmtWhile = 0x3E;
constexpr std::uint8_t kStmtWend = 0x3F;
constexpr std::uint8_t kStmtElse = 0x40;
constexpr std::uint8_t kStmtEndif = 0x41;
constexpr std::uint8_t kStmtDo = 0x45;
constexpr std::uint8_t kStmtLoop = 0x46;
constexpr std::uint8_t kStmtProc = 0x4F;
constexpr std::uint8_t kStmtEndproc = 0x51;
constexpr std::uint8_t kStmtDashes = 0x54;
constexpr std::uint8_t kLastAtariStatement = 0x37;
// The number of entries in statementTokenNames(). A token is compared with it before it indexes
// that table, so the two have to grow together.
constexpr unsigned kStatementTokenCount = 101;

// Operand tokens.
constexpr std::uint8_t kOpLongVariable = 0x00;
constexpr std::uint8_t kOpHexNumber = 0x0D;
constexpr std::uint8_t kOpNumber = 0x0E;
constexpr std::uint8_t kOpString = 0x0F;
// The token of the first entry in operatorTokenNames(); a token's index there is the token minus
// this, so THEN, 0x1B, is entry 11.
constexpr std::uint8_t kOpFirstNamed = 0x10;
constexpr std::uint8_t kOpEndStatement = 0x14;
constexpr std::uint8_t kOpEndLine = 0x16;
constexpr std::uint8_t kOpThen = 0x1B;
constexpr std::uint8_t kOpNot = 0x28;
// Up to this token a name that begins with a name character (TO, STEP, AND) gets blanks around it.
// The function names begin right after it and get none, so that a bracket can follow directly.
constexpr std::uint8_t kOpLastSpaced = 0x3C;
constexpr std::uint8_t kOpLastAtari = 0x54;
constexpr std::uint8_t kOpLastNamed = 0x6D;

constexpr std::uint8_t kEol = 0x9B;

// Reads a 16-bit number stored low byte first: the bytes 0x00 0x01 give 256. It checks no bounds,
// so the caller makes sure that at + 1 lies inside the span.
std::uint16_t word(std::span<const std::uint8_t> b, std::size_t at) {
  return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
}

// Turbo-BASIC XL operators that are words and stand between blanks.
bool spacedTurboOperator(std::uint8_t t) {
  return t == 0x5A /* EXOR */ || t == 0x5D /* DIV */ || t == 0x61 /* MOD */ ||
         t == 0x62 /* EXEC */ || t == 0x6A /* GO# */;
}

// "V", the variable's number and its kind's suffix: the name of a variable
// whose stored name cannot be used.
std::string numberedName(std::size_t number, std::string_view suffix) {
  std::string name(1, 'V');
  name += std::to_string(number);
  name += suffix;
  return name;
}

// Labels and variables have names of their own: a label's key has a '#'.
std::string variableKey(const std::string& name, bool label) {
  std::string key;
  if (label) key.push_back('#');
  key += name;
  return key;
}

// Stops the listing with a message; caught inside listSavedProgram only.
struct ListingFailure {
  // Becomes SavedListing::error.
  std::string message;
};

std::string tokenMessage(const char* what, unsigned token) {
  std::string message(what);
  message += " token ";
  message += std::to_string(token);
  message += " is not one we know";
  return message;
}

// Carries what one listing needs from line to line. It keeps a view of the bytes and a reference
// to the names, so both must outlive it.
class Lister {
 public:
  Lister(std::span<const std::uint8_t> bytes, bool indent, const std::vector<std::string>& names)
      : b_(bytes), indent_(indent), names_(names) {}

  // Tells something about the whole program only after listLines has returned, since the mark is
  // set as tokens are met.
  bool turboTokens() const { return turbo_; }

  // Lists the statement table from `start`; appends the lines to `out` and
  // the offsets of their variables' names to `nameStarts`.
  void listLines(std::size_t start, std::string& out,
                 std::vector<std::vector<std::uint32_t>>& nameStarts) {
    const std::size_t size = b_.size();
    std::size_t pos = start;
    // Three bytes are the line number and the length byte. The length check below keeps pos from
    // passing size, so the unsigned subtraction cannot wrap.
    while (size - pos >= 3) {
      const std::uint16_t number = word(b_, pos);
      // A number from 32768 on belongs to the immediate line, which stands behind the program's
      // own lines and is not listed.
      if (number >= 32768) return;
      std::size_t length = b_[pos + 2];
      if (length == 0) length = chainedLength(pos);
      // Four bytes are the least a line can have, as listLine reads the first statement's end byte
      // at offset 3 without a check of its own.
      if (length < 4 || length > size - pos)
        throw ListingFailure{"a line runs past the end of the program"};
      // The offsets collected for a line count from the start of that line's text, not from the
      // start of `out`.
      nameStarts_.clear();
      listLine(pos, length, number, out);
      nameStarts.push_back(nameStarts_);
      pos += length;
    }
  }

 private:
  // For a length byte of 0: follows the statements' end bytes to the first
  // statement whose last byte is the end-of-line token.
  std::size_t chainedLength(std::size_t line) const {
    const std::size_t size = b_.size();
    std::size_t offset = 3;
    while (line + offset < size) {
      const std::size_t end = b_[line + offset];
      // An end byte that does not move forward would loop for ever, and one past the data would be
      // read outside it. For example, with end bytes 10 and then 20, the walk looks at byte 9 of
      // the line, moves to offset 10, and gives 20 if byte 19 is the end-of-line token.
      if (end <= offset || end > size - line) break;
      if (b_[line + end - 1] == kOpEndLine) return end;
      offset = end;
    }
    throw ListingFailure{"a line runs past the end of the program"};
  }

  void listLine(std::size_t line, std::size_t length, std::uint16_t number, std::string& out) {
    std::string text = std::to_string(number);
    text.push_back(' ');
    if (indent_) {
      // A copy, because a closing word or ELSE at the start of a line moves just this line to the
      // left; level_ itself changes when listStatement reaches the statement. With level_ at 2, a
      // line that begins with NEXT is indented by one level, two blanks.
      int level = level_;
      // The first statement's token, only when it lies inside that statement.
      const std::size_t firstEnd = b_[line + 3];
      if (firstEnd > 4 && firstEnd <= length) {
        const std::uint8_t t = b_[line + 4];
        if (t == kStmtNext || t == kStmtUntil || t == kStmtWend || t == kStmtElse ||
            t == kStmtEndif || t == kStmtLoop || t == kStmtEndproc)
          level = level > 0 ? level - 1 : 0;
      }
      text.append(static_cast<std::size_t>(level) * 2, ' ');
    }

    std::size_t offset = 3;
    // Set when the statement before ended in THEN: the statement that follows is the body of the
    // IF and is joined to it without a ':'.
    bool afterThen = false;
    bool first = true;
    while (offset < length) {
      // End bytes count from the start of the line, not of the statement, so each one is also the
      // offset of the next statement.
      const std::size_t end = b_[line + offset];
      // The statement needs its end byte and its token inside the line.
      if (end <= offset + 1 || end > length)
        throw ListingFailure{"a statement runs past the end of its line"};
      if (!first && !afterThen) text.push_back(':');
      afterThen = listStatement(line + offset, line + end, end == length, text);
      first = false;
      offset = end;
    }
    // The line is added in one piece once all its statements are listed, and ends with the Atari
    // end-of-line byte 0x9B rather than a newline.
    out += text;
    out.push_back(static_cast<char>(kEol));
  }

  // Lists one statement [start, end) (start is its end byte). Returns
  // whether its last token was THEN.
  bool listStatement(std::size_t start, std::size_t end, bool lastInLine, std::string& text) {
    const std::uint8_t token = b_[start + 1];
    // This has to come before the name lookup below, which indexes the table with the token
    // unchecked.
    if (token >= kStatementTokenCount) throw ListingFailure{tokenMessage("statement", token)};
    if (token > kLastAtariStatement) turbo_ = true;

    if (token == kStmtDashes) {
      // What follows the dashes is text, kept as a REM's is; LIST shows none
      // of it.
      text.append(30, '-');
      return false;
    }
    text += statementTokenNames()[token];
    // Opening and closing words are counted wherever they stand in a line, so FOR and NEXT on one
    // line cancel out. ELSE leaves the level as it is, and IF is settled at the end of this
    // method. The level does not fall below 0 when closing words outnumber opening ones.
    if (token == kStmtFor || token == kStmtRepeat || token == kStmtWhile || token == kStmtDo ||
        token == kStmtProc)
      ++level_;
    else if ((token == kStmtNext || token == kStmtUntil || token == kStmtWend ||
              token == kStmtEndif || token == kStmtLoop || token == kStmtEndproc) &&
             level_ > 0)
      --level_;

    std::size_t p = start + 2;
    // These statements hold plain characters instead of operand tokens, so the bytes are copied
    // and not decoded.
    if (token == kStmtRem || token == kStmtData || token == kStmtErrorLine) {
      text.push_back(' ');
      std::size_t stop = end;
      // The end-of-line byte that closes the text is dropped; otherwise appendListingByte would
      // leave a blank at the end of the line.
      if (stop > p && b_[stop - 1] == kEol) --stop;
      for (; p < stop; ++p) appendListingByte(text, b_[p]);
      return false;
    }

    const bool noOperands = p >= end || b_[p] == kOpEndLine;
    // A word without operands at the end of a line gets no blank after it, while one before a ':'
    // does. A statement with an empty name, an assignment written without LET, gets none either.
    if (!statementTokenNames()[token].empty() && !(lastInLine && noOperands)) text.push_back(' ');

    bool sawThen = false;
    bool thenLast = false;
    while (p < end) {
      const std::uint8_t t = b_[p];
      if (t == kOpEndStatement || t == kOpEndLine) break;
      // Reset for each token, so that it stays true only when THEN is the last one.
      thenLast = false;
      // One byte names variables 0 to 127: 0x80 is variable 0 and 0xFF is variable 127.
      if (t >= 0x80) {
        appendVariable(t - 0x80u, text);
        p += 1;
      } else if (t == kOpLongVariable) {
        // The token and one more byte name the variables from 128 on, so a second byte of 5 means
        // variable 133.
        if (end - p < 2) throw ListingFailure{tokenMessage("operator", 0)};
        turbo_ = true;
        appendVariable(b_[p + 1] + 128u, text);
        p += 2;
      } else if (t == kOpNumber || t == kOpHexNumber) {
        // The token and the six bytes of an Atari floating-point number.
        if (end - p < 7) throw ListingFailure{"a number runs past the end of its statement"};
        const std::uint8_t* value = &b_[p + 1];
        std::optional<std::uint16_t> hex;
        if (t == kOpHexNumber) {
          turbo_ = true;
          hex = atariFloatToWord(value);
        }
        // A hexadecimal constant is stored as a floating-point number too. One that gives no
        // 16-bit word is listed in decimal; otherwise 255 gets two digits and 256 gets four.
        if (hex) {
          text += formatHex(*hex, *hex < 256 ? 2 : 4);
        } else {
          appendListingWord(text, formatAtariFloat(value));
        }
        p += 7;
      } else if (t == kOpString) {
        // The first test makes sure that the length byte itself lies in the statement before the
        // second one reads it.
        if (end - p < 2 || end - p - 2 < b_[p + 1])
          throw ListingFailure{"a string runs past the end of its statement"};
        const std::size_t n = b_[p + 1];
        text.push_back('"');
        for (std::size_t k = 0; k < n; ++k) {
          const std::uint8_t c = b_[p + 2 + k];
          // A quote inside the string is doubled, so that it does not read as the string's end:
          // A"B is listed as "A""B".
          if (c == '"') text.push_back('"');
          appendListingByte(text, c);
        }
        text.push_back('"');
        p += 2 + n;
      } else if (t >= kOpFirstNamed && t <= kOpLastNamed) {
        if (t > kOpLastAtari) turbo_ = true;
        const std::string_view name = operatorTokenNames()[t - kOpFirstNamed];
        if (t == kOpThen) {
          sawThen = true;
          const std::size_t next = p + 1;
          // THEN with a line number behind it is not last, so the next statement then gets its
          // ':'. THEN with nothing behind it is followed by the body.
          thenLast = next >= end || b_[next] == kOpEndStatement || b_[next] == kOpEndLine;
        }
        if (!name.empty() && isNameChar(static_cast<std::uint8_t>(name[0])) &&
            (t <= kOpLastSpaced || spacedTurboOperator(t))) {
          // With indenting on, NOT gets its blank only behind it.
          if (!(indent_ && t == kOpNot)) text.push_back(' ');
          text += name;
          text.push_back(' ');
        } else {
          text += name;
        }
        p += 1;
      } else {
        throw ListingFailure{tokenMessage("operator", t)};
      }
    }

    // An IF without THEN opens a block that ENDIF closes. This is known only once all operands
    // have been read, so it cannot be counted with the other opening words above.
    if (token == kStmtIf && !sawThen) ++level_;
    return thenLast;
  }

  void appendVariable(unsigned number, std::string& text) {
    // A variable number beyond the value table still gets a name, such as V200, instead of
    // stopping the listing.
    const std::string fallback = number < names_.size() ? std::string() : numberedName(number, "");
    const std::string& name = number < names_.size() ? names_[number] : fallback;
    appendListingWord(text, name);
    // Taken after the append and counted back from the end, because appendListingWord may have put
    // a blank before the name. After "10 PRINT " the name AB ends at 11, so its offset is 9.
    nameStarts_.push_back(static_cast<std::uint32_t>(text.size() - name.size()));
  }

  std::span<const std::uint8_t> b_;
  bool indent_;
  const std::vector<std::string>& names_;
  // Blocks open at this point of the program, kept across lines; counted even without indenting.
  int level_ = 0;
  bool turbo_ = false;
  std::vector<std::uint32_t> nameStarts_;  // of the line being listed
};

}  // namespace

// Fills `layout` from any 14 bytes or more, even when it returns false; savedProgramLength relies
// on that. True needs LOMEM to be 0, the pointers in ascending order, and the end to match the
// size exactly.
bool readSavedHeader(std::span<const std::uint8_t> bytes, SavedLayout& layout) {
  layout = SavedLayout{};
  if (bytes.size() < 14) return false;
  // The pointers are held in signed 32-bit numbers, so that a pointer below VNTP gives a negative
  // offset instead of wrapping round.
  const std::int32_t lomem = word(bytes, 0);
  const std::int32_t vntp = word(bytes, 2);
  const std::int32_t vntd = word(bytes, 4);
  const std::int32_t vvtp = word(bytes, 6);
  const std::int32_t stmtab = word(bytes, 8);
  const std::int32_t stmcur = word(bytes, 10);
  const std::int32_t starp = word(bytes, 12);
  // The tables follow the 14 header bytes in the file, and VNTP is the address of the first one.
  // With VNTP 256 and STMTAB 300, the statement table begins at offset 58.
  auto offset = [vntp](std::int32_t w) { return w - vntp + 14; };
  layout.nameTable = 14;
  layout.nameTableEnd = offset(vntd);
  layout.valueTable = offset(vvtp);
  layout.statementTable = offset(stmtab);
  layout.immediateLine = offset(stmcur);
  layout.end = offset(starp);
  return lomem == 0 && vntp <= vntd && vntd <= vvtp && vvtp <= stmtab && stmtab <= stmcur &&
         stmcur <= starp && layout.end >= 0 && static_cast<std::size_t>(layout.end) == bytes.size();
}

// The length of the program at the start of the bytes, which may have other data behind it; 0 when
// there is none.
std::size_t savedProgramLength(std::span<const std::uint8_t> bytes) {
  SavedLayout layout;
  if (readSavedHeader(bytes, layout)) return bytes.size();
  if (layout.end < 14 || static_cast<std::size_t>(layout.end) >= bytes.size()) return 0;
  const std::size_t length = static_cast<std::size_t>(layout.end);
  // Checked again on the shortened bytes: the first call failed at least because of the size, and
  // this one shows whether the rest of the header holds.
  if (!readSavedHeader(bytes.first(length), layout)) return 0;
  // A file that only begins with a program must hold what SAVE always
  // writes before STARP, the immediate line (a line number from 32768 on):
  // fourteen zero bytes, say, would pass for an empty program otherwise.
  const std::size_t immediate = static_cast<std::size_t>(layout.immediateLine);
  if (immediate + 3 > length || word(bytes, immediate) < 32768) return 0;
  return length;
}

// Gives a phrase that can follow a subject, or an empty string when the bytes do not begin with a
// zero LOMEM or when no fault is found. Bytes behind the program are not reported.
std::string savedHeaderFault(std::span<const std::uint8_t> bytes) {
  constexpr std::size_t kHeaderBytes = 14;
  if (bytes.size() < 2 || bytes[0] != 0 || bytes[1] != 0) return {};
  if (bytes.size() < kHeaderBytes)
    return "it is cut short (the header alone takes " + std::to_string(kHeaderBytes) +
           " bytes, the file has " + std::to_string(bytes.size()) + ")";
  // The table pointers after LOMEM, in the order the tables lie in memory.
  static constexpr const char* kPointerNames[] = {"VNTP", "VNTD", "VVTP", "STMTAB", "STMCUR",
                                                  "STARP"};
  // Pointer i lies at byte 2 * i + 2 of the header, so each round compares a pointer with the one
  // before it. Once all are in order, the length worked out below cannot be negative.
  for (std::size_t i = 1; i < std::size(kPointerNames); ++i) {
    const std::uint16_t before = word(bytes, 2 * i);
    const std::uint16_t after = word(bytes, 2 * i + 2);
    if (after < before)
      return std::string("its header's pointers run backwards (") + kPointerNames[i] + " " +
             formatAddress(after) + " lies before " + kPointerNames[i - 1] + " " +
             formatAddress(before) + ")";
  }
  // STARP, the end of the tables, as a length of the file.
  const std::size_t length =
      static_cast<std::size_t>(word(bytes, 12) - word(bytes, 2)) + kHeaderBytes;
  if (length > bytes.size())
    return "it is cut short (the header gives " + std::to_string(length) +
           " bytes, the file has " + std::to_string(bytes.size()) + ")";
  return {};
}

// Names stand one after another, and bit 7 marks the last character of each: 0x41 0xC2 is AB.
// Characters at the end of the table that no marked one closes are dropped.
std::vector<std::string> readVariableNames(std::span<const std::uint8_t> bytes,
                                           const SavedLayout& layout) {
  std::vector<std::string> names;
  std::string current;
  const std::size_t stop =
      layout.nameTableEnd < 0
          ? 0
          : std::min<std::size_t>(static_cast<std::size_t>(layout.nameTableEnd), bytes.size());
  for (std::size_t i = 14; i < stop; ++i) {
    current.push_back(static_cast<char>(bytes[i] & 0x7F));
    if (bytes[i] & 0x80) {
      names.push_back(std::move(current));
      current.clear();
    }
  }
  return names;
}

// Gives one name for each entry of the value table, in its order, so that the index is the
// variable number the tokens use. A missing, malformed or repeated stored name is replaced by a
// numbered one.
std::vector<std::string> nameSavedVariables(std::span<const std::uint8_t> bytes,
                                            const SavedLayout& layout,
                                            const std::vector<std::string>& names) {
  std::vector<std::string> result;
  if (layout.valueTable < 0 || layout.statementTable <= layout.valueTable) return result;
  const std::size_t first = static_cast<std::size_t>(layout.valueTable);
  std::size_t count = static_cast<std::size_t>(layout.statementTable - layout.valueTable) / 8;
  // Only byte 0 of each entry is read; it must lie inside the file.
  if (first >= bytes.size()) return result;
  // Rounded up, because an entry cut off by the end of the file still counts if its first byte is
  // there: 17 bytes left make 3 entries.
  count = std::min(count, (bytes.size() - first + 7) / 8);
  result.reserve(count);

  std::unordered_set<std::string> usedKeys;
  for (std::size_t n = 0; n < count; ++n) {
    // The top two bits of an entry give its type: 0x80 a string, 0x40 an array, 0xC0 a label, and
    // 0 a number. The stored name has to end in the suffix of that type.
    const std::uint8_t kind = bytes[first + n * 8] & 0xC0;
    const std::string_view suffix = kind == 0x80 ? "$" : kind == 0x40 ? "(" : "";
    const bool label = kind == 0xC0;
    std::string name = n < names.size() ? names[n] : std::string();

    // The length test comes first, so that the subtraction for substr cannot wrap. A name that is
    // nothing but its suffix is refused by it as well.
    bool good = name.size() > suffix.size() && name[0] >= 'A' && name[0] <= 'Z' &&
                std::string_view(name).substr(name.size() - suffix.size()) == suffix;
    for (std::size_t i = 1; good && i < name.size() - suffix.size(); ++i) {
      const char c = name[i];
      good = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || c == '_';
    }
    // The first variable of a name keeps it. If variables 0 and 3 are both stored as A, the second
    // is listed as V3; a label A beside a variable A is no repeat.
    if (good && usedKeys.count(variableKey(name, label))) good = false;
    if (!good) name = numberedName(n, suffix);
    usedKeys.insert(variableKey(name, label));
    result.push_back(std::move(name));
  }
  return result;
}

SavedListing listSavedProgram(std::span<const std::uint8_t> bytes, bool indent) {
  SavedListing listing;
  SavedLayout layout;
  if (!readSavedHeader(bytes, layout)) {
    listing.error = "this is not a SAVEd BASIC program";
    return listing;
  }
  const std::vector<std::string> names =
      nameSavedVariables(bytes, layout, readVariableNames(bytes, layout));
  Lister lister(bytes, indent, names);
  try {
    lister.listLines(static_cast<std::size_t>(layout.statementTable), listing.text,
                     listing.nameStarts);
  } catch (const ListingFailure& failure) {
    // A new object, so that the lines listed before the failure are not handed out with the error.
    SavedListing failed;
    failed.error = failure.message;
    return failed;
  }
  listing.turboTokens = lister.turboTokens();
  listing.ok = true;
  return listing;
}

// Indexed by the statement token, so the position of each entry matters. The empty entry 0x36 is
// the assignment without LET, and keeps the entries after it in place.
const std::vector<std::string_view>& statementTokenNames() {
  static const std::vector<std::string_view> names = {
      "REM",      "DATA",    "INPUT",  "COLOR",    "LIST",   "ENTER",    "LET",    "IF",
      "FOR",      "NEXT",    "GOTO",   "GO TO",    "GOSUB",  "TRAP",     "BYE",    "CONT",
      "COM",      "CLOSE",   "CLR",    "DEG",      "DIM",    "END",      "NEW",    "OPEN",
      "LOAD",     "SAVE",    "STATUS", "NOTE",     "POINT",  "XIO",      "ON",     "POKE",
      "PRINT",    "RAD",     "READ",   "RESTORE",  "RETURN", "RUN",      "STOP",   "POP",
      "?",        "GET",     "PUT",    "GRAPHICS", "PLOT",   "POSITION", "DOS",    "DRAWTO",
      "SETCOLOR", "LOCATE",  "SOUND",  "LPRINT",   "CSAVE",  "CLOAD",    "",       "ERROR-  ",
      "DPOKE",    "MOVE",    "-MOVE",  "*F",       "REPEAT", "UNTIL",    "WHILE",  "WEND",
      "ELSE",     "ENDIF",   "BPUT",   "BGET",     "FILLTO", "DO",       "LOOP",   "EXIT",
      "DIR",      "LOCK",    "UNLOCK", "RENAME",   "DELETE", "PAUSE",    "TIME$=", "PROC",
      "EXEC",     "ENDPROC", "FCOLOR", "*L",       "--",     "RENUM",    "DEL",    "DUMP",
      "TRACE",    "TEXT",    "BLOAD",  "BRUN",     "GO#",    "#",        "*B",     "PAINT",
      "CLS",      "DSOUND",  "CIRCLE", "%PUT",     "%GET",
  };
  return names;
}

// Indexed by the token minus 0x10. Several tokens share one spelling, such as the different "="
// and "(" entries, and the empty ones list as nothing; neither may be merged or left out, or the
// later names would shift.
const std::vector<std::string_view>& operatorTokenNames() {
  static const std::vector<std::string_view> names = {
      "",       "",       ",",     "$",      ":",
      ";",      "",       "GOTO",  "GOSUB",  "TO",  // $10-$19
      "STEP",   "THEN",   "#",     "<=",     "<>",
      ">=",     "<",      ">",     "=",      "^",  // $1A-$23
      "*",      "+",      "-",     "/",      "NOT",
      "OR",     "AND",    "(",     ")",      "=",  // $24-$2D
      "=",      "<=",     "<>",    ">=",     "<",
      ">",      "=",      "+",     "-",      "(",  // $2E-$37
      "",       "",       "(",     "(",      ",",
      "STR$",   "CHR$",   "USR",   "ASC",    "VAL",  // $38-$41
      "LEN",    "ADR",    "ATN",   "COS",    "PEEK",
      "SIN",    "RND",    "FRE",   "EXP",    "LOG",  // $42-$4B
      "CLOG",   "SQR",    "SGN",   "ABS",    "INT",
      "PADDLE", "STICK",  "PTRIG", "STRIG",  "DPEEK",  // $4C-$55
      "&",      "!",      "INSTR", "INKEY$", "EXOR",
      "HEX$",   "DEC",    "DIV",   "FRAC",   "TIME$",  // $56-$5F
      "TIME",   "MOD",    "EXEC",  "RND",    "RAND",
      "TRUNC",  "%0",     "%1",    "%2",     "%3",  // $60-$69
      "GO#",    "UINSTR", "ERR",   "ERL",           // $6A-$6D
  };
  return names;
}

// '$' counts as well, so that a string variable's name and a word right after it are kept apart.
bool isNameChar(std::uint8_t c) {
  return c == '$' || (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || c == '_' ||
         (c >= 'a' && c <= 'z');
}

// Puts a blank between two words that would otherwise run together: B after A gives "A B", while B
// after "=" gives "=B".
void appendListingWord(std::string& line, std::string_view word) {
  if (!line.empty() && !word.empty() && isNameChar(static_cast<std::uint8_t>(line.back())) &&
      isNameChar(static_cast<std::uint8_t>(word.front())))
    line.push_back(' ');
  line += word;
}

// A 0x9B inside a text would end the line early in the listing, so it is shown as a blank.
void appendListingByte(std::string& line, std::uint8_t byte) {
  line.push_back(byte == kEol ? ' ' : static_cast<char>(byte));
}

}  // namespace kvl
