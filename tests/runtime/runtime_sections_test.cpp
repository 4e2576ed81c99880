// The section files of the runtime text (src/runtime/text): the text is
// the files joined in the order of their names, and the number in front of
// a name is its topic's own, shared only by the parts of one topic
// ("05_whole", "05_whole_digits").

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "helpers/test_files.h"
#include "runtime/runtime_text.h"

namespace kvl::test {
namespace {

namespace fs = std::filesystem;

// The section files' names, sorted.
std::vector<std::string> sectionNames() {
  std::vector<std::string> names;
  for (const fs::directory_entry& entry :
       fs::directory_iterator(fs::path(KVL_SOURCE_DIR) / "src" / "runtime" / "text"))
    if (entry.path().extension() == ".asm") names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

TEST(RuntimeSections, TextIsTheFilesInTheOrderOfTheirNames) {
  const std::vector<std::string> names = sectionNames();
  ASSERT_GT(names.size(), 20u);
  std::string joined;
  for (const std::string& name : names)
    joined += readFile(fs::path(KVL_SOURCE_DIR) / "src" / "runtime" / "text" / name);
  EXPECT_TRUE(runtimeText() == joined) << "the runtime text is not its files joined in order";
}

TEST(RuntimeSections, EachTopicHasANumberOfItsOwn) {
  // Files under one number: the first one's topic, and its parts after it.
  std::map<std::string, std::string> topicOfNumber;
  for (const std::string& name : sectionNames()) {
    SCOPED_TRACE(name);
    ASSERT_GT(name.size(), 7u);
    ASSERT_TRUE(std::isdigit(static_cast<unsigned char>(name[0])) &&
                std::isdigit(static_cast<unsigned char>(name[1])) && name[2] == '_');
    const std::string number = name.substr(0, 2);
    const std::string topic = name.substr(3, name.size() - 3 - 4);  // without ".asm"
    const auto [first, inserted] = topicOfNumber.emplace(number, topic);
    if (inserted) continue;
    EXPECT_EQ(topic.rfind(first->second + "_", 0), 0u)
        << "shares " << number << " with " << first->second << ", another topic";
  }
}

}  // namespace
}  // namespace kvl::test
