// glance with the real morph and loupe where runs and files meet: two runs at
// once in one folder (with their own outputs and with one output), an output
// whose preview would land on an input, and
// inputs given by absolute path. Each bank and preview is compared with the
// one a lone run of the same command made.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Starts a program of bin/ in `folder`, its output thrown away.
pid_t Start(const fs::path& folder, const std::string& program, const std::vector<std::string>& args) {
  const std::string path = std::string(TEXELKIT_BIN_DIR) + "/" + program;
  std::vector<char*> argv{const_cast<char*>(path.c_str())};
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    if (std::freopen("/dev/null", "w", stdout) == nullptr || chdir(folder.c_str()) != 0) _exit(127);
    execv(path.c_str(), argv.data());
    _exit(127);
  }
  return pid;
}

int Wait(pid_t pid) {
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

int RunToEnd(const fs::path& folder, const std::string& program, const std::vector<std::string>& args) {
  return Wait(Start(folder, program, args));
}

std::string Bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// Temporary and partial files a run may have left in `folder`.
std::vector<std::string> LeftBehind(const fs::path& folder) {
  std::vector<std::string> left;
  for (const auto& entry : fs::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind("kzt", 0) == 0 || (name.size() > 2 && name.front() == '.' && name.back() == '~'))
      left.push_back(name);
  }
  return left;
}

class GlanceSafety : public ::testing::Test {
 protected:
  void SetUp() override {
    char name[] = "/tmp/texelkit_glance_safety.XXXXXX";
    ASSERT_NE(mkdtemp(name), nullptr);
    root_ = name;
    inputs_ = root_ / "inputs";
    fs::create_directory(inputs_);
    ASSERT_EQ(RunToEnd(inputs_, "draw_samples", {inputs_.string()}), 0);
  }
  void TearDown() override { fs::remove_all(root_); }

  fs::path Folder(const std::string& name) const {
    fs::create_directory(root_ / name);
    return root_ / name;
  }

  fs::path root_;
  fs::path inputs_;
};

// The pair of commands that once swapped their images: both end with status
// 0 and each bank and preview is its own command's.
TEST_F(GlanceSafety, TwoRunsAtOnceInOneFolderKeepTheirOwnImages) {
  const std::string in = "../inputs/";
  const std::vector<std::string> a = {"-f", "RGBA", "-s", "32", "-o", "A.bin", in + "picture.png", in + "sprite.rgb"};
  const std::vector<std::string> b = {"-f", "RGBA", "-s", "32", "-o", "B.bin", in + "sprite.png", in + "picture.bmp"};
  const fs::path lone = Folder("lone");
  ASSERT_EQ(RunToEnd(lone, "glance", a), 0);
  ASSERT_EQ(RunToEnd(lone, "glance", b), 0);

  for (int round = 0; round < 3; ++round) {
    const fs::path together = Folder("together" + std::to_string(round));
    const pid_t first = Start(together, "glance", a);
    const pid_t second = Start(together, "glance", b);
    EXPECT_EQ(Wait(first), 0) << round;
    EXPECT_EQ(Wait(second), 0) << round;
    for (const char* file : {"A.bin", "A.png", "B.bin", "B.png"}) {
      EXPECT_TRUE(Bytes(together / file) == Bytes(lone / file)) << file << " differs in round " << round;
    }
    EXPECT_EQ(LeftBehind(together), std::vector<std::string>{}) << round;
  }
}

// Two runs with the same output in one folder: a viewer that finds the
// other's partial file in use fails, and must leave it alone. At least one
// run succeeds each round, the output and preview are whole (a lone run's
// bytes) and nothing is left behind.
TEST_F(GlanceSafety, TwoRunsWithOneOutputLeaveAWholeOutput) {
  // A picture large enough that the two viewers write at the same time.
  ASSERT_EQ(RunToEnd(inputs_, "draw_samples", {"--photo", "512", "photo.png"}), 0);
  const std::vector<std::string> command = {"-f", "RGBA", "-s", "32", "-o", "same.bin", "../inputs/photo.png"};
  const fs::path lone = Folder("lone");
  ASSERT_EQ(RunToEnd(lone, "glance", command), 0);

  for (int round = 0; round < 8; ++round) {
    const fs::path together = Folder("same" + std::to_string(round));
    const pid_t first = Start(together, "glance", command);
    const pid_t second = Start(together, "glance", command);
    const int firstStatus = Wait(first);
    const int secondStatus = Wait(second);
    EXPECT_TRUE(firstStatus == 0 || secondStatus == 0) << "both failed in round " << round;
    for (const char* file : {"same.bin", "same.png"}) {
      EXPECT_TRUE(Bytes(together / file) == Bytes(lone / file)) << file << " differs in round " << round;
    }
    EXPECT_EQ(LeftBehind(together), std::vector<std::string>{}) << round;
  }
}

// `-o sprite.bin sprite.png` would have the preview sprite.png written over
// the input: glance stops first and the input keeps its bytes.
TEST_F(GlanceSafety, ThePreviewNeverReplacesAnInput) {
  const fs::path work = Folder("work");
  fs::copy_file(inputs_ / "sprite.png", work / "sprite.png");
  const std::string before = Bytes(work / "sprite.png");
  EXPECT_EQ(RunToEnd(work, "glance", {"-o", "sprite.bin", "sprite.png"}), 1);
  EXPECT_TRUE(Bytes(work / "sprite.png") == before);
  EXPECT_FALSE(fs::exists(work / "sprite.bin"));
  EXPECT_EQ(LeftBehind(work), std::vector<std::string>{});
}

// An absolute input path is a file name, not an option: its bank equals the
// one made from the same file by a relative path.
TEST_F(GlanceSafety, AbsoluteInputPathsConvertLikeRelativeOnes) {
  const fs::path relative = Folder("relative");
  const fs::path absolute = Folder("absolute");
  ASSERT_EQ(
      RunToEnd(relative, "glance", {"-f", "CI", "-s", "4", "../inputs/picture.bmp", "-B", "../inputs/backdrop.bmp"}),
      0);
  ASSERT_EQ(
      RunToEnd(absolute, "glance",
               {"-f", "CI", "-s", "4", (inputs_ / "picture.bmp").string(), "-B", (inputs_ / "backdrop.bmp").string()}),
      0);
  EXPECT_TRUE(Bytes(absolute / "out.bin") == Bytes(relative / "out.bin"));
  EXPECT_TRUE(Bytes(absolute / "out.png") == Bytes(relative / "out.png"));
  EXPECT_FALSE(Bytes(absolute / "out.bin").empty());
}

}  // namespace
