// Stands in for the converter and the viewer in glance's tests. Copied into a
// program directory as "morph" or "loupe" (with ".exe" on Windows), it appends
// a record of each call to calls.log in its own directory, writes the file
// named after -o, prints "<name> ran" and ends with the status that
// <name>.status in its directory gives for this call.
//
// calls.log, per call: "call <name> <count>\n", then for each argument,
// argv[0] included: "<length> <1 when a file of that name exists>\n<bytes>\n".
// <name>.status: whitespace-separated statuses, one per call in order (the
// last one repeats, none means 0); "kill" ends the call abruptly (SIGKILL, or
// TerminateProcess on Windows).
#ifdef _WIN32
#include <windows.h>
#else
#include <signal.h>
#include <unistd.h>
#endif
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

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

  for (int i = 1; i + 1 < argc; ++i) {
    if (std::strcmp(argv[i], "-o") == 0 && name == "morph") {
      std::ofstream(argv[i + 1], std::ios::binary) << "texture of " << argv[argc - 1] << '\n';
    }
  }

  const std::string ran = name + " ran\n";
  if (std::fwrite(ran.data(), 1, ran.size(), stdout) != ran.size() || std::fflush(stdout) != 0) return 98;

  const std::string status = StatusFor(directory + name + ".status", NextCallNumber(directory + name + ".count"));
  if (status == "kill") EndAbruptly();
  return std::atoi(status.c_str());
}
