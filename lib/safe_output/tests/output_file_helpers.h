// What the output-file tests of both platforms do to files: read one whole,
// put text into one directly, and write one through an OutputFile.
#pragma once

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "lib/safe_output/output_file.h"

namespace safe_output::testing_files {

inline std::string Contents(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void Put(const std::filesystem::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// Writes `text` to `path` through an OutputFile; the reason on failure, ""
// on success.
inline std::string WriteOutput(const std::string& path, const std::string& text) {
  OutputFile file;
  std::string reason;
  if (!file.Open(path, &reason)) return reason;
  std::fputs(text.c_str(), file.stream());
  if (!file.Commit(&reason)) return reason;
  return "";
}

}  // namespace safe_output::testing_files
