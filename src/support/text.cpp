/*
 * Changes case, writes hexadecimal and cuts texts into lines, byte by byte. LineReader holds a
 * view of the caller's text and a position in it, so the text must outlive the reader and the
 * lines it hands out. For each line it asks nextLineEnd where the line stops and how many bytes to
 * skip.
 */
#include "support/text.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <utility>

namespace kvl {

std::string toUpper(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = toUpper(c);
  return out;
}

std::string toLower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = toLower(c);
  return out;
}

bool equalIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (toUpper(a[i]) != toUpper(b[i])) return false;
  return true;
}

std::string hexDigits(uint32_t value, int digits) {
  // The width is bounded so that the result fits the buffer. It is a minimum, not a cut: $12345
  // with 4 digits gives 12345.
  digits = std::clamp(digits, 0, 16);
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%0*X", digits, static_cast<unsigned>(value));
  return buffer;
}

std::string formatHex(uint32_t value, int digits) { return '$' + hexDigits(value, digits); }

void writeStderr(std::string_view text) {
  if (!text.empty()) std::fwrite(text.data(), 1, text.size(), stderr);
}

namespace {

constexpr char kCr = '\r';
constexpr char kLf = '\n';
constexpr char kEol = '\x9B';

// Where the first of `c` lies in text[from, size); size when nowhere.
// memchr, since every byte of every program read passes here.
std::size_t findByte(std::string_view text, std::size_t from, char c) {
  // `from` may equal the size, which finds nothing, but must not pass it, or the subtraction
  // wraps.
  const void* found = std::memchr(text.data() + from, c, text.size() - from);
  return found ? static_cast<std::size_t>(static_cast<const char*>(found) - text.data())
               : text.size();
}

// The next line end at or after `from`: where it begins and how many bytes
// it takes; {size, 0} when the text ends first.
std::pair<std::size_t, std::size_t> nextLineEnd(std::string_view text, LineEnds ends,
                                                std::size_t from) {
  const std::size_t n = text.size();
  switch (ends) {
    case LineEnds::Lf: {
      const std::size_t at = findByte(text, from, kLf);
      if (at < n) return {at, 1};
      break;
    }
    case LineEnds::Atascii: {
      const std::size_t at = findByte(text, from, kEol);
      if (at < n) return {at, 1};
      break;
    }
    case LineEnds::CrLf:
      // A CR on its own is passed over: in a, CR, b, CR, LF the search goes on from b and returns
      // {3, 2}.
      for (std::size_t at = findByte(text, from, kCr); at < n; at = findByte(text, at + 1, kCr))
        if (at + 1 < n && text[at + 1] == kLf) return {at, 2};
      break;
    case LineEnds::Any:
    case LineEnds::AnyOrAtascii: {
      const bool eol = ends == LineEnds::AnyOrAtascii;
      std::size_t at = from;
      while (at < n && text[at] != kLf && text[at] != kCr && !(eol && text[at] == kEol)) ++at;
      if (at == n) break;
      if (text[at] == kCr && at + 1 < n && text[at + 1] == kLf) return {at, 2};
      return {at, 1};
    }
  }
  // The length 0 leaves the reader's position at the text's end, so a last line without an end is
  // handed out once and the next call returns false.
  return {n, 0};
}

}  // namespace

bool LineReader::next(std::string_view& line) {
  if (pos_ >= text_.size()) return false;
  const auto [end, endLength] = nextLineEnd(text_, ends_, pos_);
  line = text_.substr(pos_, end - pos_);
  pos_ = end + endLength;
  return true;
}

}  // namespace kvl
