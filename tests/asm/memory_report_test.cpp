// --memory and --memory-map of small assembler programs whose every piece
// is known: the list by address, the totals, the RAM under the ROM and the
// banks, and the summary with its bar, word for word.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "helpers/run_program.h"
#include "helpers/test_files.h"
#include "helpers/test_names.h"

namespace kvl::test {
namespace {

// Two blocks with reserved space between them, the PM graphics at $8300.
// With the heap label behind the second block the gap below it counts as
// the program; with it behind the first, nothing is the heap.
std::string program(bool heapAtTheEnd) {
  // LDA #1 and RTS fill $2000-$2002, and the .DS moves the next label to $2013 without storing
  // bytes. A heap label there lies inside the free piece from $2003, which is then not called the
  // heap; with --mem-lo $2800 the piece starts above the label and is. Behind the second block the
  // label is $3004. The PM size of $500 gives $8300-$87FF.
  return std::string(" ORG $2000\nstart LDA #1\n RTS\n .DS 16\n") +
         (heapAtTheEnd ? "" : "kvl_heap\n") +
         " ORG $3000\n .BYTE 1,2,3,4\n" + (heapAtTheEnd ? "kvl_heap\n" : "") +
         "kvl_pm_strips = $8300\nkvl_pm_size = $500\n RUN start\n";
}

// Closes the summary that --memory prints; the cases with --memory-map alone end at the line of
// totals. The addresses are the limits without --mem-lo, --mem-top or --ramtop, so a case that
// changes them cannot share this text.
const char* const kSummaryEnd =
    "  (counted between $2000 and $BC1F; --mem-lo and --mem-top change that, --memory-map lists "
    "every piece)\n";

struct ReportCase {
  const char* name;
  bool heapAtTheEnd;
  // Put behind the fixed words of the command line, one element for each word.
  std::vector<std::string> options;
  std::string report;
};

// A failing case shows its name.
void PrintTo(const ReportCase& c, std::ostream* os) { *os << c.name; }

const std::vector<ReportCase>& cases() {
  // The totals must add up to the counted range: $2000-$BC1F is 39968 bytes, and 5380 used plus
  // 34588 free give that. The used bytes include the PM graphics and reserved ranges, so the first
  // case has 4100 + 1280 and the second 256 more. Bytes outside the limits count on neither side.
  // With the BASIC screen its 992 bytes are missing from both: 1319 + 38649 is 40960 - 992. The
  // bar has 30 cells, and 13 % fills 3 of them, 3.9 rounded down.
  static const std::vector<ReportCase> all = {
      {"the heap runs from the program up to the PM graphics",
       true,
       {"--memory", "--memory-map"},
       std::string("Korvale: memory $2000-$BC1F\n"
                   "Korvale:   program  $2000-$3003   4100 bytes\n"
                   "Korvale:   free     $3004-$82FF  21244 bytes  (the heap: DIM and strings)\n"
                   "Korvale:   PMG      $8300-$87FF   1280 bytes\n"
                   "Korvale:   free     $8800-$BC1F  13344 bytes\n"
                   "Korvale: program 5380 bytes, free 34588 bytes (the heap 21244), largest block "
                   "21244 bytes at $3004\n"
                   "Korvale: memory [###---------------------------] 13 % full\n"
                   "  used by the program:    5380 bytes\n"
                   "  still free:            34588 bytes\n"
                   "  of it for DIM:         21244 bytes  (the heap, which FRE(0) shows at the "
                   "start)\n"
                   "  biggest free piece:    21244 bytes\n"
                   "  PM graphics:            1280 bytes  at $8300 (in \"used\")\n") +
           kSummaryEnd},
      {"a reserved range ends the heap",
       true,
       {"--memory-map", "--reserve", "$5000-$50FF"},
       "Korvale: memory $2000-$BC1F\n"
       "Korvale:   program  $2000-$3003   4100 bytes\n"
       "Korvale:   free     $3004-$4FFF   8188 bytes  (the heap: DIM and strings)\n"
       "Korvale:   reserved $5000-$50FF    256 bytes\n"
       "Korvale:   free     $5100-$82FF  12800 bytes\n"
       "Korvale:   PMG      $8300-$87FF   1280 bytes\n"
       "Korvale:   free     $8800-$BC1F  13344 bytes\n"
       "Korvale: program 5636 bytes, free 34332 bytes (the heap 8188), largest block 13344 bytes "
       "at $8800\n"},
      {"below --mem-lo is outside",
       false,
       {"--memory-map", "--mem-lo", "$2800"},
       "Korvale: memory $2800-$BC1F\n"
       "Korvale:   outside  $2000-$2002      3 bytes  (below --mem-lo or above --mem-top)\n"
       "Korvale:   free     $2800-$2FFF   2048 bytes  (the heap: DIM and strings)\n"
       "Korvale:   program  $3000-$3003      4 bytes\n"
       "Korvale:   free     $3004-$82FF  21244 bytes\n"
       "Korvale:   PMG      $8300-$87FF   1280 bytes\n"
       "Korvale:   free     $8800-$BC1F  13344 bytes\n"
       "Korvale: program 1284 bytes, free 36636 bytes (the heap 2048), largest block 21244 bytes "
       "at $3004\n"},
      {"the BASIC screen is neither used nor free",
       false,
       {"--memory-map", "--basic-screen", "--ramtop", "$C000"},
       "Korvale: memory $2000-$BFFF\n"
       "Korvale:   program  $2000-$2002      3 bytes\n"
       "Korvale:   free     $2003-$2FFF   4093 bytes\n"
       "Korvale:   program  $3000-$3003      4 bytes\n"
       "Korvale:   free     $3004-$82FF  21244 bytes\n"
       "Korvale:   PMG      $8300-$87FF   1280 bytes\n"
       "Korvale:   free     $8800-$9BFF   5120 bytes\n"
       "Korvale:   reserved $9C00-$9C1F     32 bytes\n"
       "Korvale:   screen   $9C20-$9FFF    992 bytes\n"
       "Korvale:   free     $A000-$BFFF   8192 bytes\n"
       "Korvale: program 1319 bytes, free 38649 bytes (the heap 0), largest block 21244 bytes at "
       "$3004\n"},
      // More under the ROM than it holds shows 0 free, never less; a full
      // bank shows 0 too.
      {"banks and the RAM under the ROM",
       false,
       {"--memory", "--embed", "b100.bin@2:$4000", "--embed", "b16k.bin@1:$4000", "--embed",
        "b15k.bin@$C000"},
       std::string("Korvale: memory [------------------------------] 3 % full\n"
                   "  used by the program:    1287 bytes\n"
                   "  still free:            38681 bytes\n"
                   "  of it for DIM:             0 bytes  (the heap, which FRE(0) shows at the "
                   "start)\n"
                   "  biggest free piece:    21244 bytes\n"
                   "  PM graphics:            1280 bytes  at $8300 (in \"used\")\n"
                   "  free under the ROM:        0 bytes\n"
                   "  bank 1                     0 bytes free of 16384\n"
                   "  bank 2                 16284 bytes free of 16384\n") +
           kSummaryEnd},
  };
  return all;
}

class MemoryReport : public ::testing::TestWithParam<ReportCase> {};

// Runs the real program once per case and compares the complete text, so a change in one column or
// one extra message fails it.
TEST_P(MemoryReport, PrintsEveryPiece) {
  const ReportCase& c = GetParam();
  TempDir dir("kvl-memory-report");
  dir.write("prog.asm", program(c.heapAtTheEnd));
  // The three files are written for every case, though just the last one embeds them. 100 bytes
  // leave 16284 of a bank's 16384, 16384 fill a bank exactly, and 15000 are more than the RAM
  // under the ROM holds.
  dir.write("b100.bin", std::string(100, '\0'));
  dir.write("b16k.bin", std::string(16384, '\0'));
  dir.write("b15k.bin", std::string(15000, '\0'));
  std::vector<std::string> words = {"prog.asm", "-o", "prog.xex"};
  words.insert(words.end(), c.options.begin(), c.options.end());
  // The words name the files without a directory, so the run is given the temporary one.
  const RunResult run = runKorvale(words, dir.path());
  // Expected rather than asserted, so that after a failed run the report is still compared and
  // shown.
  EXPECT_EQ(run.status, 0) << run.err;
  // The report goes to the error stream, where warnings would land too; a case therefore has to be
  // free of them.
  EXPECT_EQ(run.err, c.report);
}

// Makes one test of each case, so a new entry in cases() is run without further code.
INSTANTIATE_TEST_SUITE_P(Goldens, MemoryReport, ::testing::ValuesIn(cases()),
                         NameOfCase());

}  // namespace
}  // namespace kvl::test
