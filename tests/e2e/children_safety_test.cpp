// morph and loupe as processes, where their outputs must stay safe: runs
// interrupted while writing, a file size limit, long output names, outputs
// that are links, devices, pipes or folders, names that begin with "-", and
// hostile inputs. Each run is limited in CPU time, so a program that would
// read or draw for minutes fails here instead.
#include <fcntl.h>
#include <sys/ptrace.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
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

#include "lib/bank/bank.h"
#include "programs/draw_samples/images.h"
#include "support/output_names.h"
#include "tests/e2e/run_program.h"
#include "tests/support/syscall_stop.h"
#include "texelkit/texelkit.h"

namespace {

namespace fs = std::filesystem;

constexpr rlim_t kCpuSeconds = 20;  // far more than any run here needs

using e2etest::Finish;
using e2etest::Limits;
using e2etest::Result;
using e2etest::Start;

Result RunProgram(const fs::path& folder, const std::string& program, const std::vector<std::string>& args,
                  Limits limits = {}) {
  limits.cpuSeconds = kCpuSeconds;
  int outputFd = -1;
  const pid_t pid = Start(folder, program, args, limits, false, &outputFd);
  return Finish(pid, outputFd);
}

// The NUL-terminated text at `address` in the stopped tracee.
std::string PeekText(pid_t pid, unsigned long long address) {
  std::string text;
  while (text.size() < 4096) {
    errno = 0;
    const long word = ptrace(PTRACE_PEEKDATA, pid, reinterpret_cast<void*>(address + text.size()), nullptr);
    if (errno != 0) break;
    char bytes[sizeof word];
    std::memcpy(bytes, &word, sizeof word);
    for (char c : bytes) {
      if (c == '\0') return text;
      text.push_back(c);
    }
  }
  return text;
}

bool IsWrite(unsigned long long nr) { return nr == SYS_write || nr == SYS_writev || nr == SYS_pwrite64; }

// Runs the program under ptrace and sends it `signal` the moment its first
// write into the file named `partialName` returns: the program is then in
// the middle of writing its output, every time. *reached tells whether that
// moment came.
Result RunAndSignalWhileWriting(const fs::path& folder, const std::string& program,
                                const std::vector<std::string>& args, const std::string& partialName, int signal,
                                bool* reached) {
  *reached = false;
  int outputFd = -1;
  const pid_t pid = Start(folder, program, args, {.cpuSeconds = kCpuSeconds}, true, &outputFd);
  int status = 0;
  waitpid(pid, &status, 0);  // the child's own SIGSTOP
  ptrace(PTRACE_SETOPTIONS, pid, nullptr,
         reinterpret_cast<void*>(PTRACE_O_TRACESYSGOOD | PTRACE_O_EXITKILL | PTRACE_O_TRACEEXEC));
  bool opening = false, writing = false;
  long long partialFd = -1;
  int deliver = 0;
  while (ptrace(PTRACE_SYSCALL, pid, nullptr, reinterpret_cast<void*>(static_cast<long>(deliver))) == 0) {
    deliver = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFSTOPPED(status)) break;
    if (WSTOPSIG(status) != (SIGTRAP | 0x80)) {
      // Exec events pass; any other signal goes on to the program.
      if (status >> 16 == 0) deliver = WSTOPSIG(status);
      continue;
    }
    __ptrace_syscall_info info{};
    if (ptrace(PTRACE_GET_SYSCALL_INFO, pid, reinterpret_cast<void*>(sizeof info), &info) <= 0) break;
    if (info.op == PTRACE_SYSCALL_INFO_ENTRY) {
      const auto& e = info.entry;
      if (e.nr == SYS_openat && (e.args[2] & O_CREAT) != 0) {
        const std::string path = PeekText(pid, e.args[1]);
        opening = path.size() >= partialName.size() &&
                  path.compare(path.size() - partialName.size(), partialName.size(), partialName) == 0;
      }
      writing = partialFd >= 0 && IsWrite(e.nr) && static_cast<long long>(e.args[0]) == partialFd;
    } else if (info.op == PTRACE_SYSCALL_INFO_EXIT) {
      if (opening) partialFd = info.exit.rval;
      opening = false;
      if (writing) {
        *reached = true;
        kill(pid, signal);
        ptrace(PTRACE_DETACH, pid, nullptr, nullptr);
        break;
      }
    }
  }
  return Finish(pid, outputFd);
}

bool PtraceWorks() {
  const pid_t pid = fork();
  if (pid == 0) _exit(ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) == 0 ? 0 : 1);
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::string Contents(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void Put(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// A bank of one texture, written directly (not by morph).
void WriteBankFile(const fs::path& path, std::uint32_t x, std::uint32_t y, std::uint32_t width, std::uint32_t height) {
  bank::Bank bank;
  DELIVER* texture = CreateDeliverFromParameter(width, height, TEXELKIT_FMT_I, TEXELKIT_SIZ_8, 0, 0, 2, 0);
  ASSERT_NE(texture, nullptr);
  bank.Add({x, y, false, texture});
  std::FILE* file = std::fopen(path.c_str(), "wb");
  ASSERT_NE(file, nullptr);
  std::string reason;
  EXPECT_TRUE(bank::WriteBank(file, bank, &reason)) << reason;
  std::fclose(file);
}

class ChildrenSafety : public ::testing::Test {
 protected:
  void SetUp() override {
    char name[] = "/tmp/texelkit_children.XXXXXX";
    ASSERT_NE(mkdtemp(name), nullptr);
    folder_ = name;
    // 16 colours scattered at random: a small 4-bit bank, a preview that
    // compresses poorly.
    draw_samples::IndexedImage noise;
    noise.width = noise.height = 128;
    std::uint32_t state = 12345;
    auto next = [&state] {
      state = state * 1664525u + 1013904223u;
      return static_cast<std::uint8_t>(state >> 24);
    };
    for (auto& colour : noise.palette) colour = {next(), next(), next()};
    for (std::uint32_t i = 0; i < 128 * 128; ++i) noise.indices.push_back(next() & 15);
    std::FILE* file = std::fopen((folder_ / "noise.bmp").c_str(), "wb");
    ASSERT_NE(file, nullptr);
    ASSERT_TRUE(draw_samples::WriteBmp8(file, noise));
    std::fclose(file);
    ASSERT_EQ(Morph("noise.rpz", "noise.bmp").exitStatus, 0);
    WriteBankFile(folder_ / "small.rpz", 0, 0, 3, 2);
  }
  void TearDown() override { fs::remove_all(folder_); }

  Result Morph(const std::string& out, const std::string& input, const Limits& limits = {}) {
    return RunProgram(folder_, "morph", {"-f", "CI", "-s", "4", "-o", out, input}, limits);
  }
  // Names in the folder that begin with "." (partial files).
  std::vector<std::string> Hidden() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder_)) {
      const std::string name = entry.path().filename().string();
      if (name[0] == '.') names.push_back(name);
    }
    return names;
  }

  fs::path folder_;
};

TEST_F(ChildrenSafety, InterruptedWhileWritingLeavesNoPartialFile) {
  if (!PtraceWorks()) GTEST_SKIP() << "ptrace is not allowed here";
  Put(folder_ / "k.rpz", "old bank");
  Put(folder_ / "out.bin", "old bank");
  Put(folder_ / "out.png", "old preview");
  const struct {
    const char* program;
    std::vector<std::string> args;
    const char* partial;
  } runs[] = {
      {"morph", {"-f", "CI", "-s", "4", "-o", "k.rpz", "noise.bmp"}, ".k.rpz~"},
      {"loupe", {"-o", "out.bin", "noise.rpz"}, ".out.bin~"},  // the preview's partial file is open too
      // The manifest is the last of four outputs: the partial files of the bank, the raw file and the header exist
      // by then.
      {"morph", {"-f", "CI", "-s", "4", "--emit", "raw,c,json", "-o", "k.rpz", "noise.bmp"}, ".k.json~"},
  };
  for (const auto& run : runs) {
    for (const int signal : {SIGTERM, SIGINT, SIGHUP, SIGPIPE}) {
      SCOPED_TRACE(testing::Message() << run.program << " signal " << signal);
      bool reached = false;
      const Result result = RunAndSignalWhileWriting(folder_, run.program, run.args, run.partial, signal, &reached);
      ASSERT_TRUE(reached) << result.output;
      EXPECT_EQ(result.signal, signal) << result.output;
      EXPECT_EQ(Hidden(), std::vector<std::string>{});
      EXPECT_EQ(Contents(folder_ / "k.rpz"), "old bank");
      EXPECT_EQ(Contents(folder_ / "out.bin"), "old bank");
      EXPECT_EQ(Contents(folder_ / "out.png"), "old preview");
      EXPECT_FALSE(fs::exists(folder_ / "k.h"));
    }
  }
}

// The emitted files and the dependency file appear together or not at all;
// the dependency file names the input and the plug-in that read it.
TEST_F(ChildrenSafety, EmittedFilesAppearTogetherOrNotAtAll) {
  const std::vector<std::string> args = {"-f", "CI", "-s",  "4",  "-w",    "64",     "-h",       "64",       "--emit",
                                         "c",  "-M", "k.d", "-o", "k.rpz", "--emit", "raw,json", "noise.bmp"};
  const Result first = RunProgram(folder_, "morph", args);
  ASSERT_EQ(first.exitStatus, 0) << first.output;
  const std::string plugin = (fs::canonical(TEXELKIT_BIN_DIR) / "oxBMP.so").string();
  EXPECT_EQ(Contents(folder_ / "k.d"), "k.rpz k.texels.bin k.palettes.bin k.h k.json: \\\n  noise.bmp \\\n  " + plugin +
                                           "\n\nnoise.bmp:\n\n" + plugin + ":\n");
  const std::vector<std::string> names = {"k.rpz", "k.texels.bin", "k.palettes.bin", "k.h", "k.json", "k.d"};
  std::vector<std::string> before;
  for (const std::string& name : names) before.push_back(Contents(folder_ / name));

  // The bank and the raw files fit under the limit, the header does not:
  // nothing is replaced.
  const Result limited = RunProgram(folder_, "morph", args, {.fileSize = 20000});
  EXPECT_EQ(limited.exitStatus, 1);
  EXPECT_EQ(limited.output, "morph: cannot write \"k.h\": writing failed: File too large.\n");
  for (std::size_t i = 0; i < names.size(); ++i) EXPECT_EQ(Contents(folder_ / names[i]), before[i]) << names[i];
  EXPECT_EQ(Hidden(), std::vector<std::string>{});
}

// The files of one run, read whole, by name.
std::vector<std::string> ContentsOf(const fs::path& folder, const std::vector<std::string>& names) {
  std::vector<std::string> contents;
  for (const std::string& name : names) contents.push_back(Contents(folder / name));
  return contents;
}

// Runs the program under ptrace and runs `act` when it is about to make its
// `at`-th rename: the moment a set of outputs is half replaced, every time.
Result RunAndActAtRename(const fs::path& folder, const std::string& program, const std::vector<std::string>& args,
                         int at, const std::function<void(pid_t)>& act, bool* reached) {
  int outputFd = -1;
  const pid_t pid = Start(folder, program, args, {.cpuSeconds = kCpuSeconds}, true, &outputFd);
  *reached = testsupport::ActAtSystemCall(pid, testsupport::RenameCalls(), at, [&] { act(pid); });
  return Finish(pid, outputFd);
}

// SIGTERM while a set of outputs is being renamed into place waits until the
// set is whole: every output of the run is new, none is left behind.
TEST_F(ChildrenSafety, InterruptedWhileRenamingLeavesTheNewSetWhole) {
  if (!PtraceWorks()) GTEST_SKIP() << "ptrace is not allowed here";
  const struct {
    const char* program;
    std::vector<std::string> oldArgs, newArgs;
    std::vector<std::string> names;
  } runs[] = {
      {"morph",
       {"-f", "CI", "-s", "4", "--emit", "raw,c,json", "-M", "k.d", "-o", "k.rpz", "noise.bmp"},
       {"-f", "CI", "-s", "4", "-w", "64", "-h", "64", "--emit", "raw,c,json", "-M", "k.d", "-o", "k.rpz", "noise.bmp"},
       {"k.rpz", "k.texels.bin", "k.palettes.bin", "k.h", "k.json", "k.d"}},
      {"loupe", {"-o", "out.bin", "small.rpz"}, {"-o", "out.bin", "noise.rpz"}, {"out.bin", "out.png"}},
  };
  for (const auto& run : runs) {
    ASSERT_EQ(RunProgram(folder_, run.program, run.newArgs).exitStatus, 0);
    const std::vector<std::string> fresh = ContentsOf(folder_, run.names);
    ASSERT_EQ(RunProgram(folder_, run.program, run.oldArgs).exitStatus, 0);
    const std::vector<std::string> old = ContentsOf(folder_, run.names);
    ASSERT_NE(old, fresh);
    for (int at = 1; at <= static_cast<int>(run.names.size()); ++at) {
      SCOPED_TRACE(testing::Message() << run.program << ", SIGTERM at rename " << at);
      for (std::size_t i = 0; i < run.names.size(); ++i) Put(folder_ / run.names[i], old[i]);
      bool reached = false;
      const Result result = RunAndActAtRename(
          folder_, run.program, run.newArgs, at, [](pid_t pid) { kill(pid, SIGTERM); }, &reached);
      ASSERT_TRUE(reached) << result.output;
      EXPECT_EQ(result.signal, SIGTERM) << result.output;
      EXPECT_EQ(ContentsOf(folder_, run.names), fresh);
      EXPECT_EQ(Hidden(), std::vector<std::string>{});
    }
  }
}

// When one output of the set cannot be put in place (the dependency file
// became a folder while morph ran), every other output keeps its old file.
TEST_F(ChildrenSafety, AnOutputThatCannotBePlacedLeavesTheOldSetWhole) {
  if (!PtraceWorks()) GTEST_SKIP() << "ptrace is not allowed here";
  const std::vector<std::string> names = {"k.rpz", "k.texels.bin", "k.palettes.bin", "k.h", "k.json"};
  const std::vector<std::string> oldArgs = {"-f", "CI",  "-s", "4",     "--emit",   "raw,c,json",
                                            "-M", "k.d", "-o", "k.rpz", "noise.bmp"};
  ASSERT_EQ(RunProgram(folder_, "morph", oldArgs).exitStatus, 0);
  const std::vector<std::string> old = ContentsOf(folder_, names);
  std::vector<std::string> newArgs = oldArgs;
  newArgs.insert(newArgs.begin(), {"-w", "64", "-h", "64"});
  bool reached = false;
  const Result result = RunAndActAtRename(
      folder_, "morph", newArgs, 1,
      [this](pid_t) {
        fs::remove(folder_ / "k.d");
        fs::create_directory(folder_ / "k.d");
      },
      &reached);
  ASSERT_TRUE(reached) << result.output;
  EXPECT_EQ(result.exitStatus, 1);
  EXPECT_EQ(result.output, "morph: cannot write \"k.d\": cannot put the new file in its place: it is a folder.\n");
  EXPECT_EQ(ContentsOf(folder_, names), old);
  EXPECT_TRUE(fs::is_directory(folder_ / "k.d"));
  EXPECT_EQ(Hidden(), std::vector<std::string>{});
}

TEST_F(ChildrenSafety, FileSizeLimitFailsTheWriteAndLeavesTheOldPair) {
  const Result morph = Morph("k.rpz", "noise.bmp", {.fileSize = 4096});
  EXPECT_EQ(morph.exitStatus, 1);
  EXPECT_EQ(morph.output, "morph: cannot write \"k.rpz\": writing failed: File too large.\n");
  EXPECT_FALSE(fs::exists(folder_ / "k.rpz"));

  // The noise bank cut in four fits under the limit and its preview (in full
  // colour, as pieces make it) does not: the bank is complete before the
  // preview fails, and still replaces nothing.
  ASSERT_EQ(RunProgram(folder_, "morph", {"-f", "CI", "-s", "4", "-w", "64", "-h", "64", "-o", "cut.rpz", "noise.bmp"})
                .exitStatus,
            0);
  ASSERT_EQ(RunProgram(folder_, "loupe", {"-o", "probe.bin", "cut.rpz"}).exitStatus, 0);
  constexpr rlim_t kLimit = 12000;
  ASSERT_LT(fs::file_size(folder_ / "probe.bin"), kLimit);
  ASSERT_GT(fs::file_size(folder_ / "probe.png"), kLimit);
  ASSERT_EQ(RunProgram(folder_, "loupe", {"-o", "out.bin", "small.rpz"}).exitStatus, 0);
  const std::string oldBank = Contents(folder_ / "out.bin"), oldPreview = Contents(folder_ / "out.png");
  const Result loupe = RunProgram(folder_, "loupe", {"-o", "out.bin", "cut.rpz"}, {.fileSize = kLimit});
  EXPECT_EQ(loupe.exitStatus, 1);
  EXPECT_EQ(loupe.output, "loupe: cannot write \"out.png\": writing failed: File too large.\n");
  EXPECT_EQ(Contents(folder_ / "out.bin"), oldBank);
  EXPECT_EQ(Contents(folder_ / "out.png"), oldPreview);
  EXPECT_EQ(Hidden(), std::vector<std::string>{});
}

TEST_F(ChildrenSafety, OutputNamesUpTo255Bytes) {
  for (const std::size_t length : {250u, 255u}) {
    SCOPED_TRACE(length);
    const std::string bankName = std::string(length - 4, 'k') + ".rpz";
    const Result morph = Morph(bankName, "noise.bmp");
    EXPECT_EQ(morph.exitStatus, 0) << morph.output;
    EXPECT_TRUE(fs::is_regular_file(folder_ / bankName));

    const std::string out = std::string(length - 4, 'o') + ".bin";
    const std::string preview = std::string(length - 4, 'o') + ".png";
    const Result loupe = RunProgram(folder_, "loupe", {"-o", out, "small.rpz"});
    EXPECT_EQ(loupe.exitStatus, 0) << loupe.output;
    EXPECT_TRUE(fs::is_regular_file(folder_ / out));
    EXPECT_TRUE(fs::is_regular_file(folder_ / preview));
  }
  // A name of 255 bytes without an extension: its preview's name would be
  // 259 bytes long, refused before either file is replaced.
  const std::string out(255, 'x');
  Put(folder_ / out, "old bank");
  const Result loupe = RunProgram(folder_, "loupe", {"-o", out, "small.rpz"});
  EXPECT_EQ(loupe.exitStatus, 1);
  EXPECT_EQ(loupe.output, "loupe: cannot write \"" + out + ".png\": its name is longer than 255 bytes.\n");
  EXPECT_EQ(Contents(folder_ / out), "old bank");
  EXPECT_EQ(Hidden(), std::vector<std::string>{});
}

TEST_F(ChildrenSafety, OutputsAreWrittenThroughLinksAndNeverReplaceWhatIsNoFile) {
  fs::create_directory(folder_ / "real");
  fs::create_symlink("real/bank.bin", folder_ / "link.bin");  // leads nowhere yet
  Result loupe = RunProgram(folder_, "loupe", {"-o", "link.bin", "small.rpz"});
  EXPECT_EQ(loupe.exitStatus, 0) << loupe.output;
  EXPECT_TRUE(fs::is_symlink(folder_ / "link.bin"));
  EXPECT_EQ(Contents(folder_ / "real" / "bank.bin"), Contents(folder_ / "small.rpz"));
  EXPECT_TRUE(fs::is_regular_file(folder_ / "link.png"));
  fs::create_symlink("real/k.rpz", folder_ / "k-link.rpz");
  Put(folder_ / "real" / "k.rpz", "old");
  EXPECT_EQ(Morph("k-link.rpz", "noise.bmp").exitStatus, 0);
  EXPECT_TRUE(fs::is_symlink(folder_ / "k-link.rpz"));
  EXPECT_EQ(Contents(folder_ / "real" / "k.rpz"), Contents(folder_ / "noise.rpz"));

  ASSERT_EQ(mkfifo((folder_ / "fifo").c_str(), 0600), 0);
  fs::create_directory(folder_ / "dir");
  const Result fifo = Morph("fifo", "noise.bmp");
  EXPECT_EQ(fifo.exitStatus, 1);
  EXPECT_EQ(fifo.output, "morph: cannot write \"fifo\": it is a named pipe, not a file.\n");
  EXPECT_TRUE(fs::is_fifo(folder_ / "fifo"));
  loupe = RunProgram(folder_, "loupe", {"-o", "dir", "small.rpz"});
  EXPECT_EQ(loupe.exitStatus, 1);
  EXPECT_EQ(loupe.output, "loupe: cannot write \"dir\": it is a folder.\n");
  EXPECT_TRUE(fs::is_empty(folder_ / "dir"));
  // A device node of /dev/null's kind, where one can be made (as root).
  if (mknod((folder_ / "null").c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0) {
    loupe = RunProgram(folder_, "loupe", {"-o", "null", "small.rpz"});
    EXPECT_EQ(loupe.exitStatus, 1);
    EXPECT_EQ(loupe.output, "loupe: cannot write \"null\": it is a device, not a file.\n");
    EXPECT_TRUE(fs::is_character_file(folder_ / "null"));
    const Result morph = Morph("null", "noise.bmp");
    EXPECT_EQ(morph.output, "morph: cannot write \"null\": it is a device, not a file.\n");
    EXPECT_TRUE(fs::is_character_file(folder_ / "null"));
  }
  EXPECT_EQ(Hidden(), std::vector<std::string>{});
}

TEST_F(ChildrenSafety, NamesThatBeginWithADashAreFiles) {
  fs::copy_file(folder_ / "noise.bmp", folder_ / "-B.bmp");
  const Result morph = RunProgram(folder_, "morph", {"-f", "CI", "-s", "4", "-B", "-o", "-k.rpz", "-B.bmp"});
  ASSERT_EQ(morph.exitStatus, 0) << morph.output;
  bank::Bank bank;
  std::string reason;
  ASSERT_TRUE(bank::ReadBankFile((folder_ / "-k.rpz").c_str(), &bank, &reason)) << reason;
  ASSERT_EQ(bank.entries().size(), 1u);
  EXPECT_TRUE(bank.entries()[0].background);

  const Result loupe = RunProgram(folder_, "loupe", {"-o", "-o.bin", "--", "-k.rpz"});
  EXPECT_EQ(loupe.exitStatus, 0) << loupe.output;
  EXPECT_TRUE(fs::is_regular_file(folder_ / "-o.bin"));
  const Result after = RunProgram(folder_, "loupe", {"-o", "two.bin", "small.rpz", "-k.rpz"});
  EXPECT_EQ(after.exitStatus, 0) << after.output;
  EXPECT_EQ(after.output, "loupe: 2 textures written to two.bin\nloupe: preview written to two.png\n");
}

TEST_F(ChildrenSafety, HostileBanksAreRefusedAtOnce) {
  WriteBankFile(folder_ / "far.rpz", 16383, 16383, 1, 1);
  ASSERT_EQ(fs::file_size(folder_ / "far.rpz"), 88u);
  const struct {
    const char* bank;
    std::string output;
  } cases[] = {
      {"far.rpz",
       "loupe: the textures of \"far.rpz\" cover 1 pixels, too few to fill the 16384 by 16384 image their places "
       "span.\n"},
      {"/dev/zero", "loupe: cannot read the texture bank \"/dev/zero\": it is a device, not a file.\n"},
      {".", "loupe: cannot read the texture bank \".\": it is a folder.\n"},
  };
  for (const auto& c : cases) {
    const Result loupe = RunProgram(folder_, "loupe", {"-o", "L.bin", c.bank});
    EXPECT_EQ(loupe.exitStatus, 1) << c.bank << ": ended by signal " << loupe.signal;
    EXPECT_EQ(loupe.output, c.output);
    EXPECT_FALSE(fs::exists(folder_ / "L.bin"));
    EXPECT_FALSE(fs::exists(folder_ / "L.png"));
  }
}

}  // namespace
