// Runs the real glance binary in a sandbox: a temporary program directory
// holding a copy of glance (it finds its converter beside its own file, so a
// symlink would not do) and fake converter and viewer programs, and a separate
// working directory that becomes glance's current directory. The same
// interface on POSIX systems and on Windows, where the programs carry ".exe",
// paths use backslashes and glance's output, written in the C runtime's text
// mode, has its "\r\n" line ends turned into "\n" (the raw bytes are kept).
#pragma once

#ifdef _WIN32
#include <windows.h>

#include "tests/support/windows_child.h"
#else
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;
#endif

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "programs/glance/messages.h"

namespace glancetest {

namespace fs = std::filesystem;

#ifdef _WIN32
inline constexpr char kSeparator[] = "\\";
inline constexpr char kExe[] = ".exe";
inline constexpr char kPathListSeparator[] = ";";
// The digits of a temporary number: the system's own form.
inline constexpr char kHexDigit[] = "[0-9A-Fa-f]";
// What glance adds to "failed." for a fake that ends itself abruptly: nothing
// here, where it ends with status 9.
inline constexpr char kKilledLine[] = "";
#else
inline constexpr char kSeparator[] = "/";
inline constexpr char kExe[] = "";
inline constexpr char kPathListSeparator[] = ":";
inline constexpr char kHexDigit[] = "[0-9A-F]";
inline constexpr char kKilledLine[] = "It was ended by signal 9.\n";
#endif

struct Result {
  std::string output;  // everything glance and its children wrote to stdout
  std::string raw;     // the same bytes before any "\r\n" became "\n"
  int status = -1;     // the exit status; -1 when glance did not exit normally
  int signal = 0;      // POSIX: the signal that ended glance, if one did
};

// A glance that has been started and not yet waited for.
struct Started {
#ifdef _WIN32
  HANDLE process = nullptr;
  std::string outputPath;
#else
  pid_t pid = -1;
  int output = -1;  // the read end of glance's standard output
#endif
};

// One recorded call of a fake child.
struct Call {
  std::string program;                 // converter or viewer, by its file name
  std::vector<std::string> arguments;  // argv[0] first
  std::vector<bool> existed;           // per argument: a file of that name existed
};

struct RunOptions {
  std::optional<std::string> cwd;   // default: the sandbox's working directory
  std::optional<std::string> path;  // PATH for glance; default: PATH unset
  bool removeCwd = false;           // remove the current directory before glance starts
};

class Sandbox {
 public:
  Sandbox() {
    root_ = MakeRoot();
    programDir_ = root_ + kSeparator + "bin" + kSeparator;
    workDir_ = root_ + kSeparator + "work";
    fs::create_directory(programDir_);
    fs::create_directory(workDir_);
    fs::copy_file(GLANCE_PATH, programDir_ + "glance" + kExe);
  }
  Sandbox(const Sandbox&) = delete;
  Sandbox& operator=(const Sandbox&) = delete;
  ~Sandbox() {
    std::error_code ignored;
    fs::remove_all(root_, ignored);
  }

  // The program directory with its trailing separator, and the working
  // directory.
  const std::string& programDir() const { return programDir_; }
  const std::string& workDir() const { return workDir_; }
  const std::string& root() const { return root_; }

  // Puts a fake child called `name` ("morph" or "loupe") into `directory`
  // (default: the program directory).
  void AddFake(const std::string& name, std::optional<std::string> directory = std::nullopt) const {
    const std::string dir = directory.value_or(programDir_);
    fs::create_directories(dir);
    fs::copy_file(GLANCE_FAKE_CHILD_PATH, fs::path(dir) / (name + kExe));
  }
  void AddFakes() const {
    AddFake("morph");
    AddFake("loupe");
  }

  // Statuses for the successive calls of a fake in the program directory.
  void SetStatuses(const std::string& name, const std::string& statuses) const {
    std::ofstream(programDir_ + name + ".status") << statuses;
  }

  // Milliseconds a fake waits after writing its output.
  void SetDelay(const std::string& name, int milliseconds) const {
    std::ofstream(programDir_ + name + ".delay") << milliseconds;
  }

  // Calls of the fake that fail leave the partial files of their outputs.
  void LeavePartialFiles(const std::string& name) const { std::ofstream(programDir_ + name + ".partial") << ""; }

  // The bytes of a file in the working directory ("" when there is none).
  std::string ReadWorkFile(const std::string& name) const {
    std::ifstream in(workDir_ + kSeparator + name, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
  }

#ifdef _WIN32
  Started Start(const std::vector<std::string>& args, const RunOptions& options = {}) const {
    std::string line = Quoted(programDir_ + "glance.exe");
    for (const std::string& arg : args) line += " " + Quoted(arg);

    // The environment without PATH, and PATH as the options give it.
    std::vector<char> environment;
    char* block = GetEnvironmentStringsA();
    for (const char* entry = block; *entry != '\0'; entry += std::strlen(entry) + 1) {
      if (_strnicmp(entry, "PATH=", 5) != 0)
        environment.insert(environment.end(), entry, entry + std::strlen(entry) + 1);
    }
    FreeEnvironmentStringsA(block);
    if (options.path) {
      const std::string entry = "PATH=" + *options.path;
      environment.insert(environment.end(), entry.begin(), entry.end());
      environment.push_back('\0');
    }
    environment.push_back('\0');

    // glance's standard output goes to a file that it and its children share.
    Started started;
    started.outputPath = root_ + "\\stdout" + std::to_string(runs_++) + ".txt";
    const HANDLE output = testsupport::CreateChildOutput(started.outputPath, FILE_SHARE_READ | FILE_SHARE_WRITE);
    if (output == INVALID_HANDLE_VALUE) std::abort();
    const std::string cwd = options.cwd.value_or(workDir_);
    started.process = testsupport::StartWithOutput(line, output, environment.data(), cwd.c_str());
    CloseHandle(output);
    return started;
  }

  static Result Finish(const Started& started) {
    Result result;
    if (started.process != nullptr) result.status = testsupport::WaitAndClose(started.process);
    result.raw = testsupport::ReadChildOutput(started.outputPath);
    result.output = testsupport::WithoutCarriageReturns(result.raw);
    return result;
  }

#else
  Started Start(const std::vector<std::string>& args, const RunOptions& options = {}) const {
    std::vector<std::string> environment;
    for (char** entry = environ; *entry != nullptr; ++entry) {
      if (std::strncmp(*entry, "PATH=", 5) != 0) environment.emplace_back(*entry);
    }
    if (options.path) environment.push_back("PATH=" + *options.path);

    const std::string program = programDir_ + "glance";
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (std::string& entry : environment) envp.push_back(entry.data());
    envp.push_back(nullptr);
    const std::string cwd = options.cwd.value_or(workDir_);

    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) std::abort();
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0) {
      dup2(pipeEnds[1], STDOUT_FILENO);
      close(pipeEnds[0]);
      close(pipeEnds[1]);
      if (chdir(cwd.c_str()) != 0) _exit(120);
      if (options.removeCwd && rmdir(cwd.c_str()) != 0) _exit(121);
      execve(argv[0], argv.data(), envp.data());
      _exit(122);
    }
    close(pipeEnds[1]);
    fcntl(pipeEnds[0], F_SETFD, FD_CLOEXEC);  // later runs must not hold it open
    return Started{child, pipeEnds[0]};
  }

  // Waits for glance; its output is read unless the caller closed it
  // (Started::output set to -1).
  static Result Finish(const Started& started) {
    Result result;
    char buffer[4096];
    ssize_t n;
    if (started.output >= 0) {
      while ((n = read(started.output, buffer, sizeof buffer)) > 0)
        result.output.append(buffer, static_cast<std::size_t>(n));
      close(started.output);
    }
    int status = 0;
    waitpid(started.pid, &status, 0);
    if (WIFEXITED(status)) result.status = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
    result.raw = result.output;
    return result;
  }

#endif

  Result Run(const std::vector<std::string>& args, const RunOptions& options = {}) const {
    return Finish(Start(args, options));
  }

  // The calls the fakes in `directory` recorded, in order.
  std::vector<Call> Calls(std::optional<std::string> directory = std::nullopt) const {
    std::ifstream in(fs::path(directory.value_or(programDir_)) / "calls.log", std::ios::binary);
    std::vector<Call> calls;
    std::string word;
    while (in >> word) {
      Call call;
      std::size_t count = 0;
      in >> call.program >> count;
      for (std::size_t i = 0; i < count; ++i) {
        std::size_t length = 0;
        int existed = 0;
        in >> length >> existed;
        in.get();  // the newline before the bytes
        std::string argument(length, '\0');
        in.read(argument.data(), static_cast<std::streamsize>(length));
        call.arguments.push_back(argument);
        call.existed.push_back(existed == 1);
      }
      calls.push_back(call);
    }
    return calls;
  }

  // Names of the files in `directory` (default: the working directory) that
  // a run may have left: those beginning with "kzt" and partial files
  // (".name~").
  std::vector<std::string> TemporaryFilesLeft(std::optional<std::string> directory = std::nullopt) const {
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(directory.value_or(workDir_))) {
      const std::string name = entry.path().filename().string();
      const bool partial = name.size() > 2 && name.front() == '.' && name.back() == '~';
      if (name.rfind("kzt", 0) == 0 || partial) left.push_back(name);
    }
    return left;
  }

  // True for a texture name in the working directory: "kzt", a number in
  // hexadecimal without leading zeros, ".rpz".
  bool IsTextureName(const std::string& path) const {
    const std::string prefix = workDir_ + kSeparator + "kzt";
    static const std::regex rest("(?!0)" + std::string(kHexDigit) + "{1,4}\\.rpz");
    return path.compare(0, prefix.size(), prefix) == 0 && std::regex_match(path.substr(prefix.size()), rest);
  }

 private:
#ifdef _WIN32
  static std::string MakeRoot() {
    char temp[MAX_PATH];
    const DWORD length = GetTempPathA(MAX_PATH, temp);
    if (length == 0 || length >= MAX_PATH) std::abort();
    for (unsigned attempt = 0; attempt < 1000; ++attempt) {
      const std::string candidate = std::string(temp) + "glance-test-" + std::to_string(GetCurrentProcessId()) + "-" +
                                    std::to_string(GetTickCount()) + "-" + std::to_string(attempt);
      if (CreateDirectoryA(candidate.c_str(), nullptr)) return candidate;
    }
    std::abort();
  }

  // One argument as the C runtime's command-line parser reads it back.
  static std::string Quoted(const std::string& argument) {
    std::string quoted = "\"";
    std::size_t backslashes = 0;
    for (const char c : argument) {
      if (c == '\\') {
        ++backslashes;
        continue;
      }
      quoted.append(c == '"' ? backslashes * 2 + 1 : backslashes, '\\');
      backslashes = 0;
      quoted += c;
    }
    quoted.append(backslashes * 2, '\\');
    return quoted + "\"";
  }
#else
  static std::string MakeRoot() {
    std::string pattern = (fs::temp_directory_path() / "glance-test-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    return fs::canonical(pattern).string();
  }
#endif

  std::string root_;
  std::string programDir_;
  std::string workDir_;
#ifdef _WIN32
  mutable unsigned runs_ = 0;  // numbers each run's output file
#endif
};

// The temporary name converter call k wrote to (picked at run time).
inline std::string TemporaryNameOf(const std::vector<Call>& calls, std::size_t k) {
  if (calls.size() <= k || calls[k].arguments.size() < 2) return "<no converter call>";
  return calls[k].arguments[calls[k].arguments.size() - 2];
}

inline std::string FirstTemporaryName(const std::vector<Call>& calls) { return TemporaryNameOf(calls, 0); }

// What glance prints for one converter call (the fake converter adds its own
// line), and for the viewer.
inline std::string ConverterLines(const std::string& programDir, const std::string& options,
                                  const std::string& temporaryName, const std::string& file) {
  return std::string(glance::msg::kRunConverter) + "\"" + programDir + "morph" + kExe + "\"" + options + " -o \"" +
         temporaryName + "\" \"" + file + "\"\n";
}

inline std::string ViewerLines(const std::string& output, const std::vector<std::string>& temporaryNames) {
  std::string lines = std::string(glance::msg::kRunViewer) + "loupe -o \"" + output + "\"";
  for (const std::string& name : temporaryNames) lines += " \"" + name + "\"";
  return lines + "\n";
}

inline std::string UsageText() {
  std::string usage(glance::msg::kUsage);
  usage.replace(usage.find("%s"), 2, "1.020");
  return usage;
}

// Runs glance once per case and expects the case's message alone and status
// 1, with no child started by any of them.
inline void ExpectRefusals(const Sandbox& sandbox,
                           const std::vector<std::pair<std::vector<std::string>, std::string>>& cases) {
  for (const auto& [args, message] : cases) {
    const Result result = sandbox.Run(args);
    EXPECT_EQ(result.output, message);
    EXPECT_EQ(result.status, 1);
  }
  EXPECT_TRUE(sandbox.Calls().empty());
}

}  // namespace glancetest
