// SAVEd programs: the tokenized memory image that the interpreter's SAVE
// writes (Atari BASIC and Turbo-BASIC XL). The compiler does not parse the
// tokens; it lists the program back into ATASCII text, as LIST would.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kvl {

// File offsets computed from the header: each header word minus VNTP plus 14.
struct SavedLayout {
  std::int32_t nameTable = 14;
  std::int32_t nameTableEnd = 0;
  std::int32_t valueTable = 0;
  std::int32_t statementTable = 0;
  std::int32_t immediateLine = 0;
  std::int32_t end = 0;
};

// The result of listing a SAVEd program.
struct SavedListing {
  bool ok = false;
  std::string text;          // ATASCII lines, each ended by $9B
  bool turboTokens = false;  // a Turbo-BASIC XL token was met
  std::string error;         // why the program cannot be listed
  // For each line of the text, in order, the byte offsets in it where the
  // name of a variable token begins: whatever the name spells, it is read
  // back as that variable, never as a keyword.
  std::vector<std::vector<std::uint32_t>> nameStarts;
};

// Whether the bytes are a SAVEd program; fills `layout` either way (as far
// as the file is long enough to hold a header).
bool readSavedHeader(std::span<const std::uint8_t> bytes, SavedLayout& layout);

// The length of the SAVEd program the bytes begin with: all of them when
// they are one (readSavedHeader); else its header's end (STARP) when the
// header is in order, that end lies inside the bytes and the immediate line
// is there before it; 0 otherwise. A file on a disk is often longer than its
// program, and LOAD ignores what follows STARP.
std::size_t savedProgramLength(std::span<const std::uint8_t> bytes);

// Why bytes that begin as a SAVEd program cannot be one: empty when they
// hold the program their header describes, or more than it (see
// savedProgramLength), and when they do not begin with the two zero bytes of
// LOMEM, which no listing begins with (its first line starts with a number,
// a blank or a word). Otherwise the file is cut short (shorter than its
// header, or than the header's own 14 bytes) or its header's table pointers
// run backwards; the text says which, with the lengths or the pointers.
std::string savedHeaderFault(std::span<const std::uint8_t> bytes);

// The names of the variable name table, in order (a last name without its
// end mark is dropped).
std::vector<std::string> readVariableNames(std::span<const std::uint8_t> bytes,
                                           const SavedLayout& layout);

// One listing name per variable of the value table: the stored name when it
// is good and not a duplicate, else "V", the number and the kind's suffix.
std::vector<std::string> nameSavedVariables(std::span<const std::uint8_t> bytes,
                                            const SavedLayout& layout,
                                            const std::vector<std::string>& names);

// Lists the program as ATASCII text; with `indent`, in Turbo-BASIC XL's
// style: its blocks indented by two blanks per level, and no blank in front
// of NOT.
SavedListing listSavedProgram(std::span<const std::uint8_t> bytes, bool indent);

// Statement token names ($00-$64) and operator token names ($10-$6D, indexed
// by token - $10); built once, shared and read-only.
const std::vector<std::string_view>& statementTokenNames();
const std::vector<std::string_view>& operatorTokenNames();

// '$', '0'-'9', 'A'-'Z', '_' and 'a'-'z'.
bool isNameChar(std::uint8_t c);

// Appends `word`, with a blank in front when the line's last character and
// the word's first character are both name characters.
void appendListingWord(std::string& line, std::string_view word);

// Appends one byte of a string constant, a $9B as a blank.
void appendListingByte(std::string& line, std::uint8_t byte);

}  // namespace kvl
