// Stands in for the converter and the viewer in glance's tests. Copied into a
// program directory as "morph" or "loupe" (with ".exe" on Windows), it appends
// a record of each call to calls.log in its own directory, writes the file
// named after -o (the converter: "texture of <input>"; the viewer: the bytes
// of every bank it was given, in order), prints "<name> ran" and ends with the
// status that <name>.status in its directory gives for this call.
//
// calls.log, per call: "call <name> <count>\n", then for each argument,
// argv[0] included: "<length> <1 when a file of that name exists>\n<bytes>\n".
// <name>.status: whitespace-separated statuses, one per call in order (the
// last one repeats, none means 0); a number may be hexadecimal ("0xC0000135");
// "kill" ends the call abruptly (SIGKILL, or TerminateProcess on Windows);
// "wait" writes its process number to <name>.waiting and waits to be ended
// by a signal.
// Further files in its directory change a call: <name>.delay holds
// milliseconds to wait after writing the output; with <name>.partial present
// a call whose status is not 0 leaves the partial files of its outputs (the
// viewer's include its preview's), as a program ended while writing would.
#ifdef _WIN32
#include <windows.h>
#else
#include <signal.h>
#include <unistd.h>
#endif
#include <sys/stat.h>

#include <chrono>
#include <thread>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/output_names.h"

namespace {

#ifdef _WIN32
constexpr char kSeparator = '\\';
constexpr char kSuffix[] = ".exe";

std::string OwnPath() {
  char buffer[4096];
  const DWORD length = GetModuleFileNameA(nullptr, buffer, sizeof buffer);
  if (length == 0 || length >= sizeof buffer) std::exit(99);
  return std::string(buffer, length);
}

[[noreturn]] void EndAbruptly() {
  TerminateProcess(GetCurrentProcess(), 9);
  std::abort();
}

int OwnProcessNumber() { return static_cast<int>(GetCurrentProcessId()); }

[[noreturn]] void WaitForTheEnd() {
  for (;;) Sleep(INFINITE);
}
#else
constexpr char kSeparator = '/';
constexpr char kSuffix[] = "";

std::string OwnPath() {
  char buffer[4096];
  const ssize_t length = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  if (length <= 0) std::exit(99);
  return std::string(buffer, static_cast<std::size_t>(length));
}

[[noreturn]] void EndAbruptly() {
  raise(SIGKILL);
  std::abort();
}

int OwnProcessNumber() { return static_cast<int>(getpid()); }

// Every signal has its default action here, so one that ends a process ends
// this one without any clean-up.
[[noreturn]] void WaitForTheEnd() {
  for (;;) pause();
}
#endif

bool Exists(const char* path) {
  struct stat info {};
  return stat(path, &info) == 0;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// This call's number for `name`, counted in <name>.count.
int NextCallNumber(const std::string& counterPath) {
  const std::string text = ReadFile(counterPath);
  const int number = text.empty() ? 0 : std::atoi(text.c_str());
  std::ofstream(counterPath, std::ios::trunc) << number + 1;
  return number;
}

std::string StatusFor(const std::string& statusPath, int call) {
  std::istringstream in(ReadFile(statusPath));
  std::vector<std::string> statuses;
  for (std::string word; in >> word;) statuses.push_back(word);
  if (statuses.empty()) return "0";
  return statuses[static_cast<std::size_t>(call) < statuses.size() ? static_cast<std::size_t>(call)
                                                                   : statuses.size() - 1];
}

}  // namespace

int main(int argc, char** argv) {
  const std::string self = OwnPath();
  const std::size_t slash = self.rfind(kSeparator);
  const std::string directory = self.substr(0, slash + 1);
  std::string name = self.substr(slash + 1);
  const std::size_t suffixLength = std::strlen(kSuffix);
  if (name.size() > suffixLength && name.compare(name.size() - suffixLength, suffixLength, kSuffix) == 0)
    name.resize(name.size() - suffixLength);

  std::string record = "call " + name + " " + std::to_string(argc) + "\n";
  for (int i = 0; i < argc; ++i) {
    record += std::to_string(std::strlen(argv[i])) + (Exists(argv[i]) ? " 1\n" : " 0\n");
    record += argv[i];
    record += '\n';
  }
  std::ofstream(directory + "calls.log", std::ios::binary | std::ios::app) << record;

  std::string output;
  std::vector<std::string> banks;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "-o") == 0 && i + 1 < argc) {
      output = argv[++i];
    } else if (argv[i][0] != '-') {
      banks.push_back(argv[i]);
    }
  }
  if (!output.empty()) {
    std::string content;
    if (name == "morph") {
      content = "texture of " + std::string(argv[argc - 1]) + '\n';
    } else {
      for (const std::string& bank : banks) content += ReadFile(bank);
    }
    std::ofstream(output, std::ios::binary) << content;
    const std::string delay = ReadFile(directory + name + ".delay");
    if (!delay.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(std::atoi(delay.c_str())));
  }

  const std::string ran = name + " ran\n";
  if (std::fwrite(ran.data(), 1, ran.size(), stdout) != ran.size() || std::fflush(stdout) != 0) return 98;

  const std::string status = StatusFor(directory + name + ".status", NextCallNumber(directory + name + ".count"));
  if (status != "0" && !output.empty() && Exists((directory + name + ".partial").c_str())) {
    std::vector<std::string> partials = {support::PartialPathFor(output)};
    if (name == "loupe") partials.push_back(support::PartialPathFor(support::PreviewPathFor(output)));
    for (const std::string& partial : partials) std::ofstream(partial, std::ios::binary) << "partial";
  }
  if (status == "kill") EndAbruptly();
  if (status == "wait") {
    std::ofstream(directory + name + ".waiting") << OwnProcessNumber();
    WaitForTheEnd();
  }
  return static_cast<int>(std::strtoul(status.c_str(), nullptr, 0));
}
