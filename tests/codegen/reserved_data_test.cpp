// The runtime's reserved places (its `.DS` tables, which the executable
// does not load) lie inside the program as the memory map shows it: below
// the heap, which DIM and the strings take, so that nothing the program
// allocates lands on them; those of extended memory lie below $4000 too.
// Checked at -O0, where every routine is kept, and at -O2.

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "helpers/label_file.h"
#include "helpers/run_program.h"
#include "helpers/test_files.h"
#include "runtime/runtime_text.h"

namespace kvl::test {
namespace {

struct Reserved {
  std::string name;
  int size;  // 1 when the size is an equate
};

// Every "label .DS n" of the runtime text, the label on the same line or
// on the line before.
std::vector<Reserved> reservedPlaces() {
  std::vector<Reserved> places;
  std::istringstream in{std::string(runtimeText())};
  const std::regex sameLine(R"(^([A-Za-z_][A-Za-z0-9_]*)\s+\.DS\s+(\S+))", std::regex::icase);
  const std::regex alone(R"(^([A-Za-z_][A-Za-z0-9_]*)\s*(;.*)?$)");
  const std::regex ds(R"(^\s+\.DS\s+(\S+))", std::regex::icase);
  std::string line, previous;
  std::smatch m;
  auto sizeOf = [](const std::string& text) {
    return text.find_first_not_of("0123456789") == std::string::npos ? std::stoi(text) : 1;
  };
  while (std::getline(in, line)) {
    if (std::regex_search(line, m, sameLine)) {
      places.push_back({m[1], sizeOf(m[2])});
    } else if (std::regex_search(line, m, ds)) {
      std::smatch label;
      if (std::regex_search(previous, label, alone)) places.push_back({label[1], sizeOf(m[1])});
    }
    previous = line;
  }
  return places;
}

// The free runs of --memory-map.
std::vector<std::pair<int, int>> freeRuns(const std::string& report) {
  std::vector<std::pair<int, int>> runs;
  const std::regex run(R"(free +\$([0-9A-F]{4})-\$([0-9A-F]{4}))");
  for (auto it = std::sregex_iterator(report.begin(), report.end(), run);
       it != std::sregex_iterator(); ++it)
    runs.emplace_back(std::stoi((*it)[1], nullptr, 16), std::stoi((*it)[2], nullptr, 16));
  return runs;
}

bool isXmName(const std::string& name) {
  for (const char* prefix : {"rt_xm_", "rt_xp", "rt_xdp", "rt_xmove", "rt_xfill", "rt_xb", "rt_xu"})
    if (name.rfind(prefix, 0) == 0) return true;
  return false;
}

TEST(ReservedData, LiesInsideTheProgramBelowTheHeap) {
  const std::vector<Reserved> places = reservedPlaces();
  ASSERT_GT(places.size(), 40u);
  TempDir dir("kvl-reserved");
  dir.write("prog.tbas",
            "10 DIM A$(20):A=1.5*7/3:XPOKE 0,$C000,1:PMGRAPHICS 1\n"
            "20 OPEN #1,4,0,\"H:DATA\":INPUT #1,A$:PRINT A$,A,XGET$(0,$C000,1)\n");
  dir.write("data.bin", "DATA\x9b");
  for (const char* level : {"-O0", "-O2"}) {
    SCOPED_TRACE(level);
    const RunResult run =
        runKorvale({"prog.tbas", "-o", "prog.xex", "--lab", "prog.lab", "--memory-map", "--xmem",
                    "--modern", "--file", "H:DATA=data.bin", level},
                   dir.path());
    ASSERT_EQ(run.status, 0) << run.err;
    std::string error;
    const std::optional<std::map<std::string, uint16_t>> read =
        readLabFile(readFile(dir / "prog.lab"), error);
    ASSERT_TRUE(read) << error;
    const std::map<std::string, uint16_t>& labels = *read;
    ASSERT_TRUE(labels.count("kvl_heap") && labels.count("rt_xm_end"));
    const int heap = labels.at("kvl_heap");
    const std::vector<std::pair<int, int>> free = freeRuns(run.err);
    int found = 0;
    for (const Reserved& place : places) {
      const auto at = labels.find(place.name);
      if (at == labels.end()) continue;
      ++found;
      const int first = at->second;
      const int end = first + place.size;
      EXPECT_LE(end, heap) << place.name;
      if (isXmName(place.name)) {
        EXPECT_LE(end, labels.at("rt_xm_end")) << place.name;
      }
      for (const auto& [from, to] : free)
        EXPECT_FALSE(first <= to && end - 1 >= from) << place.name << " lies in a free run";
    }
    EXPECT_GT(found, 20) << "the reserved places are not in the label file";
  }
}

}  // namespace
}  // namespace kvl::test
