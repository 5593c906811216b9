// A fresh directory under the system's temporary folder for the files a test
// writes; removed with everything in it when the test ends.
#pragma once

#ifdef _WIN32
#include <windows.h>
#else
#include <stdlib.h>
#endif

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace testsupport {

class TempFiles {
 public:
  TempFiles() {
#ifdef _WIN32
    const std::string base = (std::filesystem::temp_directory_path() / "texelkit-plugins-").string();
    for (unsigned attempt = 0; attempt < 1000 && dir_.empty(); ++attempt) {
      const std::string candidate = base + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(attempt);
      if (CreateDirectoryA(candidate.c_str(), nullptr)) dir_ = candidate;
    }
#else
    std::string pattern = (std::filesystem::temp_directory_path() / "texelkit-plugins-XXXXXX").string();
    if (mkdtemp(pattern.data()) != nullptr) dir_ = pattern;
#endif
  }
  TempFiles(const TempFiles&) = delete;
  TempFiles& operator=(const TempFiles&) = delete;
  ~TempFiles() {
    std::error_code ignored;
    if (!dir_.empty()) std::filesystem::remove_all(dir_, ignored);
  }

  // Writes `bytes` to the file `name` in the directory; answers its full path.
  std::string Write(const std::string& name, const std::vector<std::uint8_t>& bytes) const {
    const std::string path = Path(name);
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return path;
  }

  std::string Path(const std::string& name) const { return (dir_ / name).string(); }

 private:
  std::filesystem::path dir_;
};

}  // namespace testsupport
