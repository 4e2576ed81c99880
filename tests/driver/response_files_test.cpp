// Splitting response files into words and expanding @FILE words.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "driver/response_files.h"
#include "helpers/test_files.h"

namespace kvl {
namespace {

using Words = std::vector<std::string>;

TEST(ResponseFile, Split) {
  struct Case {
    std::string content;
    Words words;
  };
  const Case cases[] = {
      {"-O1\n# a comment \"x y\n\"my prog.bas\" --list out.txt\n",
       {"-O1", "my prog.bas", "--list", "out.txt"}},
      {"-O1\r\n# a comment\r\n\"my prog.bas\" --list out.txt\r\n",
       {"-O1", "my prog.bas", "--list", "out.txt"}},
      {"\xEF\xBB\xBF-v\n", {"-v"}},
      {"\xEF\xBB\xBF#comment\n-v", {"-v"}},
      // "#" after a word is part of a word.
      {"-v #not-a-comment", {"-v", "#not-a-comment"}},
      {"a#b", {"a#b"}},
      // Blanks in front of "#" keep the line start.
      {"  \t# comment\n-v", {"-v"}},
      // Quotes join text; "" is an empty word.
      {"ab\"c d\"e", {"abc de"}},
      {"\"\" x", {"", "x"}},
      {"\"\"", {""}},
      // A line feed inside quotes stays in the word.
      {"\"a\nb\"", {"a\nb"}},
      {"#only a comment", {}},
      {"", {}},
      {" \t\r\n\v\f", {}},
      // Words beginning with "@" are ordinary words here.
      {"@other.rsp", {"@other.rsp"}},
  };
  for (const Case& c : cases) {
    const ResponseFileWords split = splitResponseFile(c.content);
    EXPECT_EQ(split.words, c.words) << c.content;
    EXPECT_EQ(split.unclosedQuoteLine, 0u) << c.content;
  }
}

TEST(ResponseFile, AQuoteLeftOpenIsFoundOnItsLine) {
  struct Case {
    std::string content;
    std::size_t line;  // of the quote that is not closed
  };
  const Case cases[] = {
      {"\"open to the end\n#x", 1},
      {"-v\r\n-O1 \"a b\" \"c\r\n", 2},
      // A quoted line feed belongs to the word: the quote after it is on line 2.
      {"\"a\nb\" \"x", 2},
      {"\xEF\xBB\xBF-v\n\n--list \"out.txt\n", 3},
      {"ab\"c", 1},
  };
  for (const Case& c : cases) EXPECT_EQ(splitResponseFile(c.content).unclosedQuoteLine, c.line) << c.content;
  // A quote in a comment line opens nothing.
  EXPECT_EQ(splitResponseFile("# \"not a quote\n-v").unclosedQuoteLine, 0u);
}

class ResponseFileExpand : public ::testing::Test {
 protected:
  std::string write(const std::string& name, const std::string& content) {
    return temp_.write(name, content).string();
  }
  test::TempDir temp_{"kvl-rsp"};
  const std::filesystem::path dir_ = temp_.path();
};

TEST_F(ResponseFileExpand, ReplacesTheWordInPlaceOnce) {
  const std::string inner = write("inner.rsp", "--never-read");
  const std::string outer = write("outer.rsp", "-O1 @" + inner + "\n");
  Words out;
  std::vector<std::filesystem::path> read;
  std::string error;
  ASSERT_TRUE(expandResponseFiles({"a", "@" + outer, "@", "b", "@" + outer}, out, read, error))
      << error;
  EXPECT_EQ(out, (Words{"a", "-O1", "@" + inner, "@", "b", "-O1", "@" + inner}));
  // The files read, as their paths were written (inner.rsp is not read).
  EXPECT_EQ(read, (std::vector<std::filesystem::path>{outer, outer}));
}

TEST_F(ResponseFileExpand, UnreadableFile) {
  Words out;
  std::vector<std::filesystem::path> read;
  std::string error;
  EXPECT_FALSE(expandResponseFiles({"@missing.rsp"}, out, read, error));
  EXPECT_EQ(error, "cannot read response file 'missing.rsp'");
  // A directory is not a response file.
  const std::string folder = dir_.string();
  EXPECT_FALSE(expandResponseFiles({std::string("@").append(folder)}, out, read, error));
  EXPECT_EQ(error, std::string("cannot read response file '").append(folder).append("'"));
}

TEST_F(ResponseFileExpand, AQuoteLeftOpenNamesTheFileAndLine) {
  const std::string path = write("open.rsp", "-O1\n--list \"out put.txt\n-v\n");
  Words out;
  std::vector<std::filesystem::path> read;
  std::string error;
  EXPECT_FALSE(expandResponseFiles({"prog.bas", "@" + path}, out, read, error));
  EXPECT_EQ(error, "response file '" + path + "', line 2: the double quote has no closing quote");
}

}  // namespace
}  // namespace kvl
