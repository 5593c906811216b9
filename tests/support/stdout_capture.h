// Captures what the code under test writes to the C-level standard output
// (file descriptor 1), byte for byte, so tests can compare the exact CP932
// bytes of messages. On Windows standard output is switched to binary mode
// while capturing, so the bytes are those the code wrote, before the C
// runtime's translation of "\n" to "\r\n".
#pragma once

#include <unistd.h>
#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

#include <cstdio>
#include <cstdlib>
#include <string>

namespace testsupport {

class StdoutCapture {
 public:
  StdoutCapture() {
    std::fflush(stdout);
    file_ = std::tmpfile();
    if (file_ == nullptr) std::abort();
    saved_ = dup(STDOUT_FILENO);
    dup2(fileno(file_), STDOUT_FILENO);
#ifdef _WIN32
    savedMode_ = _setmode(STDOUT_FILENO, _O_BINARY);
#endif
  }
  StdoutCapture(const StdoutCapture&) = delete;
  StdoutCapture& operator=(const StdoutCapture&) = delete;
  ~StdoutCapture() {
    Restore();
    std::fclose(file_);
  }

  // Stops capturing and answers everything written since construction.
  std::string Finish() {
    Restore();
    std::string text;
    std::rewind(file_);
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, file_)) > 0) text.append(buffer, n);
    return text;
  }

 private:
  void Restore() {
    if (saved_ < 0) return;
    std::fflush(stdout);
#ifdef _WIN32
    if (savedMode_ != -1) _setmode(STDOUT_FILENO, savedMode_);
#endif
    dup2(saved_, STDOUT_FILENO);
    close(saved_);
    saved_ = -1;
  }

  std::FILE* file_ = nullptr;
  int saved_ = -1;
#ifdef _WIN32
  int savedMode_ = -1;
#endif
};

}  // namespace testsupport
