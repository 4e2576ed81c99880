/*
 * Translates between ATASCII bytes and UTF-8 text, parses the user's character map and turns
 * ATASCII into screen codes. The two functions that take UTF-8 drop a leading byte order mark and
 * decode through one lenient reader, which consumes at least one byte per call, so a loop over it
 * ends. The map that readCharmap fills is consulted by utf8ToAtascii ahead of the built-in
 * graphics, but after line ends, tab and printable ASCII. Nothing is kept between calls.
 */
#include "basic/charset.h"

#include <array>

#include "support/text.h"

namespace kvl {
namespace {

// The code points of ATASCII $00-$1F, the graphics characters of the Atari.
constexpr std::array<std::uint32_t, 32> kControlGlyphs = {
    0x2665, 0x2523, 0x2503, 0x251B, 0x252B, 0x2513, 0x2571, 0x2572,  // $00-$07
    0x25E2, 0x2597, 0x25E3, 0x259D, 0x2598, 0x2594, 0x2581, 0x2596,  // $08-$0F
    0x2663, 0x250F, 0x2501, 0x254B, 0x25CF, 0x2584, 0x258E, 0x2533,  // $10-$17
    0x253B, 0x258C, 0x2517, 0x241B, 0x2191, 0x2193, 0x2190, 0x2192,  // $18-$1F
};

constexpr std::uint32_t kFullBlock = 0x2588;       // ATASCII $A0, the inverse blank
constexpr std::uint32_t kPrivateBase = 0xE000;     // $80-$FF as U+E080-U+E0FF
constexpr unsigned char kEol = 0x9B;

struct Char {
  std::uint32_t value;
  std::size_t length;
};

// Reads one character at pos, leniently: a broken or cut-off sequence gives
// its lead byte alone, with the byte as its value.
Char readChar(std::string_view text, std::size_t pos) {
  // The lead byte is read unchecked, so pos must be below text.size().
  const auto lead = static_cast<unsigned char>(text[pos]);
  std::size_t length;
  std::uint32_t value;
  if (lead < 0x80) return {lead, 1};
  if ((lead & 0xE0) == 0xC0) {
    length = 2;
    value = lead & 0x1F;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3;
    value = lead & 0x0F;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4;
    value = lead & 0x07;
  } else {
    return {lead, 1};
  }
  // Since pos is below the size, the subtraction cannot wrap, and the loop below stays inside the
  // text.
  if (length > text.size() - pos) return {lead, 1};
  for (std::size_t i = 1; i < length; ++i) {
    const auto next = static_cast<unsigned char>(text[pos + i]);
    if ((next & 0xC0) != 0x80) return {lead, 1};
    // Each continuation byte adds six bits: for E2 99 A5 the value goes from 2 to $99 to $2665,
    // the heart.
    value = (value << 6) | (next & 0x3F);
  }
  return {value, length};
}

std::string_view dropBom(std::string_view text) {
  if (text.size() >= 3 && text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  return text;
}

}  // namespace

void appendUtf8(std::string& out, std::uint32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp <= 0xFFFF) {
    // Three bytes cover all the graphics characters: $2588 is split into 2, $16 and 8 and written
    // as E2 96 88.
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | ((cp >> 18) & 0x07)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

std::string atasciiToUtf8(std::string_view atascii) {
  std::string out;
  out.reserve(atascii.size());
  for (const char ch : atascii) {
    const auto b = static_cast<unsigned char>(ch);
    // $9B and $A0 need their own tests ahead of the last branch, which would otherwise send them
    // to the private area.
    if (b == kEol) {
      out.push_back('\n');
    } else if (b == 0x7F) {
      out.push_back('\t');
    } else if (b < 0x20) {
      appendUtf8(out, kControlGlyphs[b]);
    } else if (b < 0x7F) {
      out.push_back(ch);
    } else if (b == 0xA0) {
      appendUtf8(out, kFullBlock);
    } else {
      // An inverse A, $C1, becomes U+E0C1; utf8ToAtascii subtracts the same base, so the byte
      // survives a round trip.
      appendUtf8(out, kPrivateBase + b);
    }
  }
  return out;
}

std::string utf8ToAtascii(std::string_view text, int* unmapped, const Charmap* charmap) {
  text = dropBom(text);
  std::string out;
  out.reserve(text.size());
  int missing = 0;
  std::size_t pos = 0;
  while (pos < text.size()) {
    const Char c = readChar(text, pos);
    pos += c.length;
    const std::uint32_t v = c.value;
    if (v == '\r') {
      out.push_back(static_cast<char>(kEol));
      // CR LF is one line end, so the LF is swallowed here; a CR alone still ends a line.
      if (pos < text.size() && text[pos] == '\n') ++pos;
      continue;
    }
    if (v == '\n') {
      out.push_back(static_cast<char>(kEol));
      continue;
    }
    if (v == '\t') {
      out.push_back(0x7F);
      continue;
    }
    if (v >= 0x20 && v <= 0x7E) {
      out.push_back(static_cast<char>(v));
      continue;
    }
    // Looked up before the built-in characters, so a map entry can give the full block, a private
    // code point or a graphics character another byte.
    if (charmap) {
      const auto it = charmap->codes.find(v);
      if (it != charmap->codes.end()) {
        out.push_back(static_cast<char>(it->second));
        continue;
      }
    }
    if (v == kFullBlock) {
      out.push_back(static_cast<char>(0xA0));
      continue;
    }
    if (v >= kPrivateBase + 0x80 && v <= kPrivateBase + 0xFF) {
      out.push_back(static_cast<char>(v - kPrivateBase));
      continue;
    }
    bool found = false;
    // The index in the table is the ATASCII code itself: $2665 is found at 0 and gives byte $00.
    for (std::size_t b = 0; b < kControlGlyphs.size(); ++b) {
      if (kControlGlyphs[b] == v) {
        out.push_back(static_cast<char>(b));
        found = true;
        break;
      }
    }
    // Other control characters, such as U+001B, end up here too, as no branch above takes them.
    if (!found) {
      out.push_back('?');
      ++missing;
    }
  }
  if (unmapped) *unmapped = missing;
  return out;
}

std::string charmapError(int line, std::string_view message) {
  std::string text = "line " + std::to_string(line) + ": ";
  text.append(message);
  return text;
}

bool readCharmap(std::string_view text, std::map<std::uint32_t, std::uint8_t>& codes,
                 std::string& error) {
  static constexpr std::string_view kAscii =
      "a map lists characters outside ASCII, each with its code (\xC3\xA1 $01); an ASCII "
      "character stays what it is";
  static constexpr std::string_view kLayout = "one character, a blank and its code";
  static constexpr std::string_view kNumber = "the code is a number, such as 23 or $17";
  static constexpr std::string_view kByte = "the code is a byte, 0 to 255 or $00 to $FF";
  static constexpr std::string_view kTrailing = "one character and its code on a line";
  static constexpr std::string_view kEolCode = "$9B ends a line and cannot be a letter";
  static constexpr std::string_view kTwice = "the character is listed twice";

  text = dropBom(text);
  int lineNumber = 0;
  LineReader lines(text, LineEnds::Lf);
  for (std::string_view line; lines.next(line);) {
    ++lineNumber;
    // Sets the message and yields false, so that a bad line can be left with a single return.
    auto fail = [&](std::string_view message) {
      error = charmapError(lineNumber, message);
      return false;
    };

    std::size_t pos = 0;
    while (pos < line.size() && isBlankOrLineEnd(line[pos])) ++pos;
    // Empty lines and those starting with ';' are skipped, but they have been counted, so messages
    // give the line's place in the file.
    if (pos == line.size() || line[pos] == ';') continue;

    const Char c = readChar(line, pos);
    pos += c.length;
    if (c.value < 128) return fail(kAscii);
    // The separator is required: a code written directly against the character is refused.
    if (pos == line.size() || !isBlankOrLineEnd(line[pos])) return fail(kLayout);
    while (pos < line.size() && isBlankOrLineEnd(line[pos])) ++pos;

    const bool hex = pos < line.size() && line[pos] == '$';
    if (hex) ++pos;
    if (pos == line.size()) return fail(kNumber);
    unsigned value = 0;
    std::size_t digits = 0;
    while (pos < line.size()) {
      const char d = line[pos];
      unsigned digit;
      if (d >= '0' && d <= '9') {
        digit = static_cast<unsigned>(d - '0');
      } else if (hex && d >= 'a' && d <= 'f') {
        digit = static_cast<unsigned>(d - 'a' + 10);
      } else if (hex && d >= 'A' && d <= 'F') {
        digit = static_cast<unsigned>(d - 'A' + 10);
      } else {
        break;
      }
      value = value * (hex ? 16u : 10u) + digit;
      // Checked after each digit, so value never exceeds 255 * 16 + 15 before the test and a long
      // run of digits cannot overflow it.
      if (value > 255) return fail(kByte);
      ++digits;
      ++pos;
    }
    // Catches a code that starts with something other than a digit, such as a '$' followed by G.
    if (digits == 0) return fail(kNumber);

    while (pos < line.size() && isBlankOrLineEnd(line[pos])) ++pos;
    // A ';' may follow the code directly and starts a remark; with 12x the digits stop at x, which
    // is refused here.
    if (pos < line.size() && line[pos] != ';') return fail(kTrailing);
    if (value == kEol) return fail(kEolCode);
    // Entries already in codes when the call was made count as duplicates too. The insertion comes
    // after every check, so a refused line adds nothing.
    if (codes.contains(c.value)) return fail(kTwice);
    codes.emplace(c.value, static_cast<std::uint8_t>(value));
  }
  return true;
}

std::string toScreenCodes(std::string_view atascii) {
  std::string out(atascii);
  for (char& ch : out) {
    const auto b = static_cast<unsigned char>(ch);
    // Bit 7, the inverse flag, is set aside and put back, so $41 becomes $21 and $C1 becomes $A1.
    const unsigned high = b & 0x80u;
    unsigned low = b & 0x7Fu;
    // Three blocks trade places: $00-$1F moves to $40-$5F, $20-$5F to $00-$3F, and $60-$7F stays,
    // so no two bytes share a result.
    if (low < 0x20) {
      low += 0x40;
    } else if (low < 0x60) {
      low -= 0x20;
    }
    ch = static_cast<char>(high | low);
  }
  return out;
}

}  // namespace kvl
