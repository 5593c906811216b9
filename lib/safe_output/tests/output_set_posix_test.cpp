// Sets of outputs put in place as one on POSIX systems, with the old files
// kept as hard links and, as where the file system has none, renamed aside:
// a whole set replaced, a failure in the middle taken back, interrupts held
// until the set is whole, and what a run killed outright leaves.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "lib/safe_output/output_file.h"
#include "lib/safe_output/output_set.h"
#include "lib/safe_output/output_set_platform.h"
#include "lib/safe_output/partial_cleanup.h"
#include "lib/safe_output/tests/output_file_helpers.h"
#include "tests/support/syscall_stop.h"

namespace safe_output {
namespace {

namespace fs = std::filesystem;

using testing_files::Contents;
using testing_files::Put;

struct Backups {
  const char* name;
  bool hardLinks;
};
constexpr Backups kBackups[] = {{"hard links", true}, {"renamed aside", false}};

class OutputSetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char name[] = "/tmp/output_set_test.XXXXXX";
    ASSERT_NE(mkdtemp(name), nullptr);
    folder_ = name;
  }
  void TearDown() override {
    platform::AllowHardLinks(true);
    fs::remove_all(folder_);
  }
  // Empties the folder and puts the old set in it: a.bin and b.h, no c.json.
  void OldSet() {
    for (const auto& entry : fs::directory_iterator(folder_)) fs::remove_all(entry.path());
    Put(folder_ / "a.bin", "old a");
    Put(folder_ / "b.h", "old b");
  }
  // The new set, each file finished and none in place; empty on a failure.
  std::vector<std::unique_ptr<OutputFile>> NewSet() {
    std::vector<std::unique_ptr<OutputFile>> files;
    for (const char* name : {"a.bin", "b.h", "c.json"}) {
      auto file = std::make_unique<OutputFile>();
      std::string reason;
      if (!file->Open(Path(name), &reason)) return {};
      std::fputs((std::string("new ") + name[0]).c_str(), file->stream());
      if (!file->Finish(&reason)) return {};
      files.push_back(std::move(file));
    }
    return files;
  }
  static bool PutTogether(const std::vector<std::unique_ptr<OutputFile>>& files, std::size_t* failed,
                          std::string* reason) {
    std::vector<OutputFile*> all;
    for (const auto& file : files) all.push_back(file.get());
    return PutInPlaceTogether(all, failed, reason);
  }
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder_)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  void ExpectOldSet() const {
    EXPECT_EQ(Contents(folder_ / "a.bin"), "old a");
    EXPECT_EQ(Contents(folder_ / "b.h"), "old b");
    EXPECT_FALSE(fs::exists(folder_ / "c.json"));
  }
  void ExpectNewSet() const {
    EXPECT_EQ(Names(), (std::vector<std::string>{"a.bin", "b.h", "c.json"}));
    EXPECT_EQ(Contents(folder_ / "a.bin"), "new a");
    EXPECT_EQ(Contents(folder_ / "b.h"), "new b");
    EXPECT_EQ(Contents(folder_ / "c.json"), "new c");
  }
  std::string Path(const std::string& name) const { return (folder_ / name).string(); }
  fs::path folder_;
};

TEST_F(OutputSetTest, ReplacesTheWholeSetAndRemovesWhatAKilledRunKept) {
  for (const Backups& backups : kBackups) {
    SCOPED_TRACE(backups.name);
    platform::AllowHardLinks(backups.hardLinks);
    OldSet();
    Put(folder_ / ".a.bin~old~", "kept by a killed run");
    const auto files = NewSet();
    ASSERT_EQ(files.size(), 3u);
    std::size_t failed = 99;
    std::string reason;
    ASSERT_TRUE(PutTogether(files, &failed, &reason)) << reason;
    ExpectNewSet();
  }
}

TEST_F(OutputSetTest, AFailureInTheMiddleGivesBackTheOldSet) {
  const struct {
    const char* name;
    const char* failing;  // the file of the set that cannot be put in place
    std::function<void(const fs::path&, const OutputFile&)> spoil;
    std::size_t failed;
    std::string reason;
    std::vector<std::string> names;
  } cases[] = {
      {"the last target became a folder",
       "c.json",
       [](const fs::path& folder, const OutputFile&) { fs::create_directory(folder / "c.json"); },
       2,
       "cannot put the new file in its place: it is a folder",
       {"a.bin", "b.h", "c.json"}},
      {"a partial file removed by someone",
       "b.h",
       [](const fs::path&, const OutputFile& file) { fs::remove(file.partial()); },
       1,
       "cannot put the new file in its place: No such file or directory",
       {"a.bin", "b.h"}},
  };
  for (const Backups& backups : kBackups) {
    for (const auto& c : cases) {
      SCOPED_TRACE(testing::Message() << backups.name << ", " << c.name);
      platform::AllowHardLinks(backups.hardLinks);
      OldSet();
      const auto files = NewSet();
      ASSERT_EQ(files.size(), 3u);
      const std::size_t index = std::string(c.failing) == "b.h" ? 1 : 2;
      c.spoil(folder_, *files[index]);
      std::size_t failed = 99;
      std::string reason;
      EXPECT_FALSE(PutTogether(files, &failed, &reason));
      EXPECT_EQ(failed, c.failed);
      EXPECT_EQ(reason, c.reason);
      EXPECT_EQ(Contents(folder_ / "a.bin"), "old a");
      EXPECT_EQ(Contents(folder_ / "b.h"), "old b");
      EXPECT_FALSE(fs::is_regular_file(folder_ / "c.json"));
      // Nothing hidden: the partial file of what failed is gone, and no old file is left aside.
      EXPECT_EQ(Names(), c.names);
    }
  }
}

// Runs the new set in a child that stops for tracing first; the child ends
// with status 0 when the set is in place, 1 when it failed.
pid_t StartTracedSet(const std::function<std::vector<std::unique_ptr<OutputFile>>()>& newSet) {
  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    std::signal(SIGTERM, SIG_DFL);  // as from a shell, even under a background test run
    RemovePartialsOnInterrupt();
    testsupport::StopForTracer();
    const auto files = newSet();
    std::size_t failed = 0;
    std::string reason;
    std::vector<OutputFile*> all;
    for (const auto& file : files) all.push_back(file.get());
    _exit(!files.empty() && PutInPlaceTogether(all, &failed, &reason) ? 0 : 1);
  }
  return pid;
}

TEST_F(OutputSetTest, InterruptDuringTheRenamesWaitsUntilTheNewSetIsWhole) {
  if (!testsupport::TracingWorks()) GTEST_SKIP() << "ptrace is not allowed here";
  for (const Backups& backups : kBackups) {
    platform::AllowHardLinks(backups.hardLinks);
    // One rename per file; renamed aside, one more per old file.
    const int renames = backups.hardLinks ? 3 : 5;
    for (int at = 1; at <= renames; ++at) {
      SCOPED_TRACE(testing::Message() << backups.name << ", SIGTERM at rename " << at);
      OldSet();
      const pid_t pid = StartTracedSet([this] { return NewSet(); });
      ASSERT_TRUE(testsupport::ActAtSystemCall(pid, testsupport::RenameCalls(), at, [pid] { kill(pid, SIGTERM); }));
      int status = 0;
      ASSERT_EQ(waitpid(pid, &status, 0), pid);
      ASSERT_TRUE(WIFSIGNALED(status)) << "exit status " << WEXITSTATUS(status);
      EXPECT_EQ(WTERMSIG(status), SIGTERM);
      ExpectNewSet();
    }
  }
}

TEST_F(OutputSetTest, KilledOutrightInTheRenamesLeavesOldFilesAsideForTheNextRunToRemove) {
  if (!testsupport::TracingWorks()) GTEST_SKIP() << "ptrace is not allowed here";
  OldSet();
  const pid_t pid = StartTracedSet([this] { return NewSet(); });
  // a.bin is replaced; b.h is about to be.
  ASSERT_TRUE(testsupport::ActAtSystemCall(pid, testsupport::RenameCalls(), 2, [pid] { kill(pid, SIGKILL); }));
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(Contents(folder_ / "a.bin"), "new a");
  EXPECT_EQ(Contents(folder_ / ".a.bin~old~"), "old a");
  EXPECT_EQ(Contents(folder_ / "b.h"), "old b");
  EXPECT_EQ(Names(), (std::vector<std::string>{".a.bin~old~", ".b.h~", ".b.h~old~", ".c.json~", "a.bin", "b.h"}));

  const auto files = NewSet();
  ASSERT_EQ(files.size(), 3u);
  std::size_t failed = 99;
  std::string reason;
  ASSERT_TRUE(PutTogether(files, &failed, &reason)) << reason;
  ExpectNewSet();
}

}  // namespace
}  // namespace safe_output
