// morph's manual page lists exactly the options of the option table: each
// option is the first word of one tagged paragraph (.TP) of the page.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "programs/morph/option_table.h"

namespace morph {
namespace {

// The option a tag line such as `.BR "\-\-quality fast" | best` or
// `.BI \-o " out"` names: its first word, with roff's "\-" read as "-".
std::string OptionOfTag(const std::string& line) {
  std::size_t at = line.find(' ');
  if (at == std::string::npos) return "";
  ++at;
  if (at < line.size() && line[at] == '"') ++at;
  std::string name;
  for (; at < line.size() && line[at] != ' ' && line[at] != '"'; ++at) {
    if (line.compare(at, 2, "\\-") == 0) ++at;
    name += line[at];
  }
  return name;
}

TEST(MorphManualPage, ListsEveryOptionOfTheTableAndNoOther) {
  std::ifstream page(MORPH_MANUAL_PAGE);
  ASSERT_TRUE(page) << MORPH_MANUAL_PAGE;
  std::vector<std::string> onPage;
  bool tagNext = false;
  for (std::string line; std::getline(page, line);) {
    if (tagNext) onPage.push_back(OptionOfTag(line));
    tagNext = line == ".TP";
  }
  std::vector<std::string> inTable;
  for (const OptionRow& row : OptionTable()) inTable.emplace_back(row.name);
  std::sort(onPage.begin(), onPage.end());
  std::sort(inTable.begin(), inTable.end());
  EXPECT_EQ(onPage, inTable);
}

}  // namespace
}  // namespace morph
