// Files that appear only when complete, on POSIX systems: the partial file
// beside the target, links written through, what is no regular file refused
// untouched, stale and live partial files, long names, results of several
// files, the file size limit and interrupts.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "lib/safe_output/output_file.h"
#include "lib/safe_output/partial_cleanup.h"
#include "lib/safe_output/tests/output_file_helpers.h"
#include "support/output_names.h"

namespace safe_output {
namespace {

namespace fs = std::filesystem;

using testing_files::Contents;
using testing_files::Put;
using testing_files::WriteOutput;

// Runs `body` in a child process and answers its wait status, so that what
// changes the process (limits, signal handlers) stays there.
int InChild(const std::function<int()>& body) {
  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid == 0) _exit(body());
  int status = 0;
  waitpid(pid, &status, 0);
  return status;
}

class OutputFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char name[] = "/tmp/output_file_test.XXXXXX";
    ASSERT_NE(mkdtemp(name), nullptr);
    folder_ = name;
  }
  void TearDown() override { fs::remove_all(folder_); }
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder_)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  std::string Path(const std::string& name) const { return (folder_ / name).string(); }
  fs::path folder_;
};

TEST_F(OutputFileTest, AppearsOnlyWhenPutInPlace) {
  const std::string path = Path("out.bin");
  std::string reason;
  {
    OutputFile file;
    ASSERT_TRUE(file.Open(path, &reason)) << reason;
    EXPECT_EQ(file.partial(), Path(".out.bin~"));
    std::fputs("partial", file.stream());
    EXPECT_EQ(Names(), std::vector<std::string>{".out.bin~"});
  }  // never put in place
  EXPECT_TRUE(Names().empty());

  OutputFile file;
  ASSERT_TRUE(file.Open(path, &reason)) << reason;
  std::fputs("whole", file.stream());
  ASSERT_TRUE(file.Finish(&reason)) << reason;
  EXPECT_EQ(Names(), std::vector<std::string>{".out.bin~"});  // finished, not yet in place
  ASSERT_TRUE(file.PutInPlace(&reason)) << reason;
  EXPECT_EQ(Contents(path), "whole");
  EXPECT_EQ(Names(), std::vector<std::string>{"out.bin"});
  struct stat info {};
  ASSERT_EQ(stat(path.c_str(), &info), 0);
  const mode_t mask = umask(0);
  umask(mask);
  EXPECT_EQ(info.st_mode & 0777, 0666 & ~mask);
}

TEST_F(OutputFileTest, ReplacesAnOldFileAndReportsMissingFolders) {
  const std::string path = Path("out.bin");
  EXPECT_EQ(WriteOutput(path, "first"), "");
  EXPECT_EQ(WriteOutput(path, "second!"), "");
  EXPECT_EQ(Contents(path), "second!");
  EXPECT_EQ(WriteOutput(Path("no/out.bin"), "x"), "cannot create a file beside it: No such file or directory");
}

TEST_F(OutputFileTest, WritesThroughSymbolicLinks) {
  fs::create_directory(folder_ / "sub");
  Put(folder_ / "sub" / "real.bin", "old");
  fs::create_symlink("sub/real.bin", folder_ / "second");  // relative to the link's folder
  fs::create_symlink(Path("second"), folder_ / "first");   // absolute
  OutputFile file;
  std::string reason;
  ASSERT_TRUE(file.Open(Path("first"), &reason)) << reason;
  EXPECT_EQ(file.target(), Path("sub/real.bin"));
  EXPECT_EQ(file.partial(), Path("sub/.real.bin~"));  // beside the file that is replaced
  std::fputs("new", file.stream());
  ASSERT_TRUE(file.Commit(&reason)) << reason;
  EXPECT_TRUE(fs::is_symlink(folder_ / "first"));
  EXPECT_TRUE(fs::is_symlink(folder_ / "second"));
  EXPECT_EQ(Contents(folder_ / "sub" / "real.bin"), "new");

  // A link that leads nowhere names the file to make.
  fs::create_symlink("sub/made.bin", folder_ / "dangling");
  EXPECT_EQ(WriteOutput(Path("dangling"), "made"), "");
  EXPECT_TRUE(fs::is_symlink(folder_ / "dangling"));
  EXPECT_EQ(Contents(folder_ / "sub" / "made.bin"), "made");

  fs::create_symlink("loop2", folder_ / "loop1");
  fs::create_symlink("loop1", folder_ / "loop2");
  const std::string loop = WriteOutput(Path("loop1"), "x");
  EXPECT_NE(loop.find("it leads through more than 40 symbolic links"), std::string::npos) << loop;
  EXPECT_EQ(Names(), (std::vector<std::string>{"dangling", "first", "loop1", "loop2", "second", "sub"}));
}

TEST_F(OutputFileTest, RefusesWhatIsNoRegularFileAndLeavesItAlone) {
  ASSERT_EQ(mkfifo(Path("fifo").c_str(), 0600), 0);
  fs::create_directory(folder_ / "dir");
  const int server = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::snprintf(address.sun_path, sizeof address.sun_path, "%s", Path("socket").c_str());
  ASSERT_EQ(bind(server, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  fs::create_symlink("/dev/null", folder_ / "null-link");
  const struct {
    std::string path, reason;
  } cases[] = {
      {"/dev/null", "it is a device, not a file"},
      {Path("null-link"), "it links to \"/dev/null\": it is a device, not a file"},
      {Path("fifo"), "it is a named pipe, not a file"},
      {Path("dir"), "it is a folder"},
      {Path("dir") + "/", "it is a folder"},
      {Path("socket"), "it is a socket, not a file"},
  };
  for (const auto& c : cases) {
    OutputFile file;
    std::string reason;
    EXPECT_FALSE(file.Open(c.path, &reason)) << c.path;
    EXPECT_EQ(reason, c.reason);
  }
  close(server);
  EXPECT_EQ(Names(), (std::vector<std::string>{"dir", "fifo", "null-link", "socket"}));
  EXPECT_TRUE(fs::is_empty(folder_ / "dir"));
  EXPECT_TRUE(fs::is_character_file("/dev/null"));
  EXPECT_FALSE(fs::exists("/dev/.null~"));
}

TEST_F(OutputFileTest, StalePartialIsTakenOverAndLiveOneRefused) {
  Put(folder_ / ".out.bin~", "left by a killed run");
  EXPECT_EQ(WriteOutput(Path("out.bin"), "new"), "");
  EXPECT_EQ(Contents(folder_ / "out.bin"), "new");
  EXPECT_EQ(Names(), std::vector<std::string>{"out.bin"});

  // A writer that lives holds its partial file locked.
  OutputFile first;
  std::string reason;
  ASSERT_TRUE(first.Open(Path("out.bin"), &reason)) << reason;
  std::fputs("first", first.stream());
  std::fflush(first.stream());
  OutputFile second;
  EXPECT_FALSE(second.Open(Path("out.bin"), &reason));
  EXPECT_EQ(reason, "another program is writing it (its partial file " + Path(".out.bin~") + " is in use)");
  ASSERT_TRUE(first.Commit(&reason)) << reason;
  EXPECT_EQ(Contents(folder_ / "out.bin"), "first");

  // The same through a lock that another open file holds.
  Put(folder_ / ".held.bin~", "held");
  const int held = open(Path(".held.bin~").c_str(), O_RDONLY);
  ASSERT_EQ(flock(held, LOCK_EX), 0);
  EXPECT_EQ(WriteOutput(Path("held.bin"), "x"),
            "another program is writing it (its partial file " + Path(".held.bin~") + " is in use)");
  close(held);
  EXPECT_EQ(Contents(folder_ / ".held.bin~"), "held");

  // What is no partial file of a writer is not removed.
  fs::create_directory(folder_ / ".dir.bin~");
  EXPECT_EQ(WriteOutput(Path("dir.bin"), "x"), Path(".dir.bin~") + " is in the way and is not a partial file");
  fs::create_symlink("out.bin", folder_ / ".link.bin~");
  EXPECT_EQ(WriteOutput(Path("link.bin"), "x"), Path(".link.bin~") + " is in the way and is not a partial file");
  EXPECT_EQ(Contents(folder_ / "out.bin"), "first");
}

TEST_F(OutputFileTest, NamesUpToTheLimit) {
  for (const std::size_t length : {250u, 253u, 254u, 255u}) {
    SCOPED_TRACE(length);
    const std::string name(length, 'n');
    OutputFile file;
    std::string reason;
    ASSERT_TRUE(file.Open(Path(name), &reason)) << reason;
    EXPECT_EQ(file.partial(), support::PartialPathFor(Path(name)));
    std::fputs("long", file.stream());
    ASSERT_TRUE(file.Commit(&reason)) << reason;
    EXPECT_EQ(Contents(folder_ / name), "long");
    fs::remove(folder_ / name);
  }
  EXPECT_EQ(WriteOutput(Path(std::string(256, 'n')), "x"), "its name is longer than 255 bytes");
  EXPECT_TRUE(Names().empty());
}

// The interrupt handler's list has kMaxLivePartials entries: one more open
// file is refused with nothing left of it, and an entry given back is used
// again.
TEST_F(OutputFileTest, AsManyOpenFilesAsTheInterruptListHolds) {
  std::vector<OutputFile> files(kMaxLivePartials + 1);
  std::string reason;
  for (std::size_t i = 0; i < kMaxLivePartials; ++i) {
    // Appended rather than "f" + ...: GCC 12 at -O3 warns falsely on the latter.
    std::string name = "f";
    name.append(std::to_string(i));
    ASSERT_TRUE(files[i].Open(Path(name), &reason)) << reason;
  }
  EXPECT_FALSE(files.back().Open(Path("one-more"), &reason));
  EXPECT_EQ(reason, "more than 8 files are being written at once");
  EXPECT_FALSE(fs::exists(support::PartialPathFor(Path("one-more"))));
  ASSERT_TRUE(files[3].Commit(&reason)) << reason;
  EXPECT_TRUE(files.back().Open(Path("one-more"), &reason)) << reason;
}

TEST_F(OutputFileTest, FinishedFilesReplaceNothingUntilPutInPlace) {
  // A bank and its preview: both finished before either is put in place, so
  // a failure on the second leaves both old files.
  Put(folder_ / "out.bin", "old bank");
  Put(folder_ / "out.png", "old preview");
  {
    OutputFile bank, preview;
    std::string reason;
    ASSERT_TRUE(bank.Open(Path("out.bin"), &reason)) << reason;
    ASSERT_TRUE(preview.Open(Path("out.png"), &reason)) << reason;
    std::fputs("new bank", bank.stream());
    std::fputs("new preview", preview.stream());
    ASSERT_TRUE(bank.Finish(&reason)) << reason;
    close(fileno(preview.stream()));  // the preview's writing fails
    EXPECT_FALSE(preview.Finish(&reason));
    EXPECT_EQ(reason, "writing failed: Bad file descriptor");
    EXPECT_FALSE(preview.PutInPlace(&reason));
    EXPECT_EQ(reason, "the file is not complete");
  }
  EXPECT_EQ(Contents(folder_ / "out.bin"), "old bank");
  EXPECT_EQ(Contents(folder_ / "out.png"), "old preview");
  EXPECT_EQ(Names(), (std::vector<std::string>{"out.bin", "out.png"}));
}

TEST_F(OutputFileTest, FileSizeLimitFailsTheWriteAndRemovesThePartialFile) {
  const std::string path = Path("big.bin");
  const int status = InChild([&] {
    RemovePartialsOnInterrupt();
    const rlimit limit{1000, RLIM_INFINITY};
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return 10;
    OutputFile file;
    std::string reason;
    if (!file.Open(path, &reason)) return 11;
    // Held in the stream's buffer until Finish flushes it.
    const std::string block(2000, 'b');
    if (std::fwrite(block.data(), 1, block.size(), file.stream()) != block.size()) return 12;
    if (file.Finish(&reason) || reason != "writing failed: File too large") return 13;
    return 0;
  });
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_TRUE(Names().empty());
}

TEST_F(OutputFileTest, InterruptsRemovePartialFilesAndEndByTheSameSignal) {
  Put(folder_ / "out.bin", "old");
  for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) {
    SCOPED_TRACE(signal);
    const int status = InChild([&] {
      std::signal(signal, SIG_DFL);  // as in a program started from a shell, not a background job
      RemovePartialsOnInterrupt();
      OutputFile bank, preview;
      std::string reason;
      if (!bank.Open(Path("out.bin"), &reason) || !preview.Open(Path("out.png"), &reason)) return 10;
      std::fputs("new", bank.stream());
      if (!bank.Finish(&reason)) return 11;
      raise(signal);
      return 12;
    });
    ASSERT_TRUE(WIFSIGNALED(status)) << "exit status " << WEXITSTATUS(status);
    EXPECT_EQ(WTERMSIG(status), signal);
    EXPECT_EQ(Names(), std::vector<std::string>{"out.bin"});
    EXPECT_EQ(Contents(folder_ / "out.bin"), "old");
  }
}

}  // namespace
}  // namespace safe_output
