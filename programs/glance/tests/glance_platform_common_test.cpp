// What both platform layers share: the order in which temporary numbers are
// tried, and which claim records are taken as glance's own.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "programs/glance/platform_common.h"

namespace {

using glance::Claim;
using glance::platform_common::ClaimTemporaryNumber;
using glance::platform_common::ParseClaimRecord;

// The numbers tried while `taken` are skipped and `failing` fails.
std::vector<unsigned> Tried(unsigned number, unsigned varying, unsigned taken, unsigned failing, bool* made) {
  std::vector<unsigned> tried;
  *made = ClaimTemporaryNumber(number, varying, [&](unsigned candidate) {
    tried.push_back(candidate);
    if (candidate == failing) return Claim::kFailed;
    return tried.size() <= taken ? Claim::kTaken : Claim::kMade;
  });
  return tried;
}

TEST(PlatformCommon, TemporaryNumbersFromTheGivenOneOnAndRoundPastFFFF) {
  bool made = false;
  EXPECT_EQ(Tried(0xFFFE, 7, 2, 0, &made), (std::vector<unsigned>{0xFFFE, 0xFFFF, 1}));
  EXPECT_TRUE(made);
  // Number 0 starts where the varying value points, within 1 to FFFF.
  EXPECT_EQ(Tried(0, 0xFFFF, 0, 0, &made), (std::vector<unsigned>{1}));
  EXPECT_EQ(Tried(0, 0x12345, 0, 0, &made), (std::vector<unsigned>{0x2347}));
  // A number past FFFF wraps as a varying one does.
  EXPECT_EQ(Tried(0x10001, 0, 0, 0, &made), (std::vector<unsigned>{2}));
  // A failure ends the search.
  EXPECT_EQ(Tried(5, 0, 9, 6, &made), (std::vector<unsigned>{5, 6}));
  EXPECT_FALSE(made);
  // Every number taken: each is tried once.
  EXPECT_EQ(Tried(1, 0, 0xFFFF, 0, &made).size(), 0xFFFFu);
  EXPECT_FALSE(made);
}

TEST(PlatformCommon, ClaimRecordsNameOnlyFilesBesideTheClaim) {
  const std::string mark("glance claim", sizeof "glance claim");
  const struct {
    const char* what;
    std::string bytes;
    const char* claim;
    const char* separators;
    const char* notInNames;
    bool taken;
    std::vector<std::string> owned;
  } cases[] = {
      {"the mark alone", mark, "/w/kzt1.tmp", "/", "/", true, {}},
      {"two names", mark + "/w/a.rgb" + '\0' + "/w/b" + '\0', "/w/kzt1.tmp", "/", "/", true, {"/w/a.rgb", "/w/b"}},
      {"no mark", "glance claim", "/w/kzt1.tmp", "/", "/", false, {}},
      {"another's file", "some text", "/w/kzt1.tmp", "/", "/", false, {}},
      {"a name not ended", mark + "/w/a.rgb", "/w/kzt1.tmp", "/", "/", false, {}},
      {"another folder", mark + "/x/a.rgb" + '\0', "/w/kzt1.tmp", "/", "/", false, {}},
      {"a folder below", mark + "/w/d/a.rgb" + '\0', "/w/kzt1.tmp", "/", "/", false, {}},
      {"the folder itself", mark + "/w/" + '\0', "/w/kzt1.tmp", "/", "/", false, {}},
      {"a claim with no folder", mark + "a.rgb" + '\0', "kzt1.tmp", "/", "/", false, {}},
      {"Windows", mark + "C:\\w\\a.rgb" + '\0', "C:\\w\\KZT1.tmp", "\\", "\\/:", true, {"C:\\w\\a.rgb"}},
      {"Windows, a drive", mark + "C:\\w\\D:a" + '\0', "C:\\w\\KZT1.tmp", "\\", "\\/:", false, {}},
      {"Windows, a slash", mark + "C:\\w\\d/a" + '\0', "C:\\w\\KZT1.tmp", "\\", "\\/:", false, {}},
  };
  for (const auto& c : cases) {
    std::vector<std::string> owned;
    EXPECT_EQ(ParseClaimRecord(c.bytes, c.claim, c.separators, c.notInNames, &owned), c.taken) << c.what;
    if (c.taken) {
      EXPECT_EQ(owned, c.owned) << c.what;
    }
  }
}

}  // namespace
