// A name in the system's temporary folder that no other test process picks:
// tests of one binary run in parallel processes, where addresses repeat.
#pragma once

#include <chrono>
#include <filesystem>
#include <random>
#include <string>

namespace testsupport {

inline std::filesystem::path UniqueTempPath(const std::string& prefix) {
  std::random_device device;
  const auto ticks = std::chrono::steady_clock::now().time_since_epoch().count();
  return std::filesystem::temp_directory_path() / (prefix + std::to_string(ticks) + "_" + std::to_string(device()));
}

}  // namespace testsupport
