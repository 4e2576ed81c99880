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
      // A line feed inside quotes stays in the word; an open quote runs to the end.
      {"\"a\nb\"", {"a\nb"}},
      {"\"open to the end\n#x", {"open to the end\n#x"}},
      {"#only a comment", {}},
      {"", {}},
      {" \t\r\n\v\f", {}},
      // Words beginning with "@" are ordinary words here.
      {"@other.rsp", {"@other.rsp"}},
  };
  for (const Case& c : cases) EXPECT_EQ(splitResponseFile(c.content), c.words) << c.content;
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
  std::string error;
  ASSERT_TRUE(expandResponseFiles({"a", "@" + outer, "@", "b"}, out, error)) << error;
  EXPECT_EQ(out, (Words{"a", "-O1", "@" + inner, "@", "b"}));
}

TEST_F(ResponseFileExpand, UnreadableFile) {
  Words out;
  std::string error;
  EXPECT_FALSE(expandResponseFiles({"@missing.rsp"}, out, error));
  EXPECT_EQ(error, "cannot read response file 'missing.rsp'");
  // A directory is not a response file.
  const std::string folder = dir_.string();
  EXPECT_FALSE(expandResponseFiles({std::string("@").append(folder)}, out, error));
  EXPECT_EQ(error, std::string("cannot read response file '").append(folder).append("'"));
}

}  // namespace
}  // namespace kvl
