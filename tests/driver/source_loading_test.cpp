// Loading the program (listings, SAVEd programs, Windows-1250 listings, XEX
// inputs) and the --charmap file.

#include "driver/source_loading.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "helpers/input_files_test.h"

namespace kvl {
namespace {

namespace fs = std::filesystem;

std::span<const std::uint8_t> bytesOf(const std::string& text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

TEST(Cp1250, TableOfCzechLetters) {
  const std::pair<std::uint8_t, std::uint8_t> pairs[] = {
      {0xE1, 0x01}, {0xC1, 0x02}, {0xE8, 0x03}, {0xEF, 0x04}, {0xE9, 0x05}, {0xEC, 0x06},
      {0xC8, 0x07}, {0xCF, 0x08}, {0xED, 0x09}, {0xCC, 0x0A}, {0xC9, 0x0B}, {0xCD, 0x0C},
      {0xD2, 0x0D}, {0xF2, 0x0E}, {0xF3, 0x0F}, {0xD3, 0x10}, {0xD8, 0x11}, {0xF8, 0x12},
      {0x9A, 0x13}, {0x9D, 0x14}, {0xFA, 0x15}, {0xF9, 0x16}, {0x8A, 0x17}, {0x8D, 0x18},
      {0xFD, 0x19}, {0x9E, 0x1A}, {0xDD, 0x00}, {0x8E, 0x60}, {0xDA, 0x7B}, {0xD9, 0x7C},
  };
  int mapped = 0;
  for (int b = 0; b < 256; ++b) {
    std::uint8_t expected = static_cast<std::uint8_t>(b);
    for (const auto& [from, to] : pairs)
      if (from == b) expected = to;
    EXPECT_EQ(cp1250ToAtascii(static_cast<std::uint8_t>(b)), expected) << b;
    if (expected != b) ++mapped;
  }
  EXPECT_EQ(mapped, 30);
  EXPECT_EQ(cp1250ToAtascii(0xE4), 0xE4);
}

TEST(Cp1250, LettersNeverSplitALine) {
  // Ě becomes the byte of LF and Ň the byte of CR: they stay inside their
  // line, whatever the file's line ends are.
  for (const char* end : {"\r\n", "\n", "\r"}) {
    const std::string file = std::string("10 PRINT \"\xCC\xD2\xE1\xDD\xE4\"") + end + "20 END" + end;
    const SourceText text = decodeCp1250(bytesOf(file));
    ASSERT_EQ(text.lines.size(), 2u) << end;
    EXPECT_EQ(text.lines[0], std::string("10 PRINT \"\x0A\x0D\x01\x00\xE4\"", 16)) << end;
    EXPECT_EQ(text.lines[1], "20 END");
    // The Czech positions are taken as ATASCII bytes.
    EXPECT_EQ(text.encoding, SourceEncoding::Atascii);
    EXPECT_FALSE(text.fromSaved);
  }
  // Without a Czech letter the file is the text it was.
  const SourceText plain = decodeCp1250(bytesOf("10 PRINT \"A\"\r\n20 END\r\n"));
  EXPECT_EQ(plain.lines, (std::vector<std::string>{"10 PRINT \"A\"", "20 END"}));
  EXPECT_EQ(plain.encoding, SourceEncoding::Text);
  // Letters that land on ASCII characters keep a text file text.
  const SourceText ascii = decodeCp1250(bytesOf("10 PRINT \"\x8E\xDA\xD9\"\n"));
  EXPECT_EQ(ascii.lines, std::vector<std::string>{"10 PRINT \"`{|\""});
  EXPECT_EQ(ascii.encoding, SourceEncoding::Text);
  // A byte outside the table and outside ASCII makes the line ATASCII.
  EXPECT_EQ(decodeCp1250(bytesOf("10 PRINT \"\xE4\"\n")).encoding, SourceEncoding::Atascii);
  // Lines ended by $9B stay ATASCII lines.
  const SourceText eol = decodeCp1250(bytesOf("10 PRINT\x9B" "20 END\x9B"));
  EXPECT_EQ(eol.lines, (std::vector<std::string>{"10 PRINT", "20 END"}));
  EXPECT_EQ(eol.encoding, SourceEncoding::Atascii);
}

using LoadingFiles = test::InputFilesTest;

TEST_F(LoadingFiles, ListingsAndSavedPrograms) {
  Options options;
  options.input = write("prog.bas", "10 PRINT 1\r\n20 END\r\n");
  std::string error;
  const SourceFile* file = loadSource(options, inputs, error);
  ASSERT_NE(file, nullptr) << error;
  EXPECT_EQ(file->number, 1u);
  EXPECT_EQ(file->name, options.input.string());
  EXPECT_EQ(file->lines, (std::vector<std::string>{"10 PRINT 1", "20 END"}));
  EXPECT_FALSE(file->fromSaved);

  options.input = fs::path(KVL_TEST_DATA) / "driver/data/loading/saved_turbo.bas";
  file = loadSource(options, inputs, error);
  ASSERT_NE(file, nullptr) << error;
  EXPECT_EQ(file->number, 2u);
  EXPECT_TRUE(file->fromSaved);
  EXPECT_TRUE(file->turboTokens);
  EXPECT_EQ(file->lines, (std::vector<std::string>{"10 DPOKE $D000,$0A", "20 CLS"}));

  options.input = dir_ / "missing.bas";
  EXPECT_EQ(loadSource(options, inputs, error), nullptr);
  EXPECT_EQ(error, "cannot open file '" + options.input.string() + "'");
}

TEST_F(LoadingFiles, Cp1250Input) {
  Options options;
  options.fromCp1250 = true;
  options.input = write("cz.bas", "10 PRINT \"\xE8\xCC\"\r\n20 END\r\n");
  std::string error;
  const SourceFile* file = loadSource(options, inputs, error);
  ASSERT_NE(file, nullptr) << error;
  EXPECT_EQ(file->name, options.input.string());
  EXPECT_EQ(file->path, options.input);
  EXPECT_EQ(file->includedFrom.file, 0);
  EXPECT_EQ(file->lines, (std::vector<std::string>{"10 PRINT \"\x03\x0A\"", "20 END"}));
  EXPECT_EQ(file->encoding, SourceEncoding::Atascii);

  // Read as a host file, never as a path into a disk image.
  options.input = dir_ / "missing.atr:X.BAS";
  EXPECT_EQ(loadSource(options, inputs, error), nullptr);
  EXPECT_EQ(error, "cannot open file '" + options.input.string() + "'");
}

TEST_F(LoadingFiles, XexInput) {
  Options options;
  options.input = dir_ / "game.xex";
  std::string error;
  EXPECT_EQ(loadSource(options, inputs, error), nullptr);
  EXPECT_EQ(error, "cannot open file '" + options.input.string() + "'");

  write("game.xex", std::string("\xFF\xFF\x00\x20\x00\x20\x60", 7));
  EXPECT_EQ(loadSource(options, inputs, error), nullptr);
  EXPECT_EQ(error, options.input.string() + ": no BASIC program in it: it never leaves RAM for BASIC");
  EXPECT_TRUE(inputs.files.empty());

  // As assembler source an .xex is an ordinary file.
  write("game.xex", " lda #1\n");
  options.inputKind = {InputKind::Assembler, true};
  const SourceFile* file = loadSource(options, inputs, error);
  ASSERT_NE(file, nullptr) << error;
  EXPECT_EQ(file->lines, std::vector<std::string>{" lda #1"});
}

TEST_F(LoadingFiles, Charmap) {
  Options options;
  options.input = dir_ / "prog.bas";
  Charmap charmap;

  // Nothing to read; the screen-code switch is taken in every case.
  options.screenCodes = true;
  EXPECT_TRUE(loadCharmap(options, charmap, diagnostics));
  EXPECT_TRUE(charmap.screenCodes);
  EXPECT_TRUE(charmap.codes.empty());

  // Assembler input reads nothing, even a file that does not exist.
  options.charmap = dir_ / "missing.map";
  options.inputKind = {InputKind::Assembler, true};
  EXPECT_TRUE(loadCharmap(options, charmap, diagnostics));
  EXPECT_TRUE(printed.empty());

  options.inputKind = {InputKind::Basic, false};
  EXPECT_FALSE(loadCharmap(options, charmap, diagnostics));
  const std::string missing = options.charmap.string();
  EXPECT_EQ(printed,
            std::vector<std::string>{"Korvale: error KVL201: cannot open file '" + missing + "'"});

  // A relative name found beside the program.
  write("kvl_beside_the_program.map", "\xC3\xA1 $01\n\xC4\x8D 3\n");
  options.charmap = "kvl_beside_the_program.map";
  Charmap found;
  Diagnostics clean(&inputs.files);
  clean.sink = {};
  EXPECT_TRUE(loadCharmap(options, found, clean));
  EXPECT_EQ(found.codes, (std::map<std::uint32_t, std::uint8_t>{{0xE1, 1}, {0x10D, 3}}));

  printed.clear();
  const fs::path bad = write("bad.map", "\xC3\xA1 $01\nA 5\n");
  options.charmap = bad;
  Charmap malformed;
  EXPECT_FALSE(loadCharmap(options, malformed, diagnostics));
  ASSERT_EQ(printed.size(), 1u);
  EXPECT_EQ(printed[0].rfind("Korvale: error KVL200: --charmap " + bad.string() + ": line 2: ", 0),
            0u)
      << printed[0];
}

}  // namespace
}  // namespace kvl
