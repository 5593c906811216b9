// OutputFile on every platform: the order of creating, finishing and putting
// the partial file in place, and what is removed on each failure. The system
// calls are in output_file_posix.cpp and output_file_windows.cpp.
#include "lib/safe_output/output_file.h"

#include <cerrno>

#include "lib/safe_output/messages.h"
#include "lib/safe_output/output_file_platform.h"
#include "lib/safe_output/output_target.h"
#include "support/format_string.h"
#include "support/output_names.h"

namespace safe_output {

OutputFile::~OutputFile() { Discard(); }

void OutputFile::Discard() {
  platform::HoldInterrupts held;
  if (stream_ != nullptr) std::fclose(stream_);
  stream_ = nullptr;
  if (!partial_.empty()) platform::RemovePartial(partial_, hold_);
  platform::ReleaseHold(&hold_);
  partial_.clear();
  target_.clear();
  finished_ = false;
}

bool OutputFile::Open(const std::string& path, std::string* reason) {
  Discard();
  std::string target;
  if (!ResolveOutputTarget(path, &target, reason)) return false;
  const std::string partial = support::PartialPathFor(target);

  // Created, held and listed for the interrupt handler in one step.
  platform::HoldInterrupts held;
  platform::Created created = platform::CreatePartial(partial);
  if (created.exists) {
    if (!platform::RemoveStalePartial(partial, reason)) return false;
    created = platform::CreatePartial(partial);
    if (created.exists) {
      *reason = support::FormatString(msg::kBusy, partial.c_str());
      return false;
    }
  }
  if (created.file == platform::kNoFile) {
    *reason = support::FormatString(msg::kCannotCreate, created.error.c_str());
    return false;
  }
  if (!platform::HoldPartial(created.file, partial, reason)) return false;
  target_ = target;
  partial_ = partial;
  std::string why;
  stream_ = platform::StreamOf(created.file, &hold_, &why);
  if (stream_ == nullptr) {
    *reason = support::FormatString(msg::kCannotCreate, why.c_str());
    Discard();
    return false;
  }
  return true;
}

bool OutputFile::Finish(std::string* reason) {
  if (stream_ == nullptr) {
    *reason = support::FormatString(msg::kWriteFailed, platform::NotOpen().c_str());
    return false;
  }
  int error = 0;
  const bool flushed = std::fflush(stream_) == 0;
  if (!flushed) error = errno;
  const bool clean = std::ferror(stream_) == 0;
  const bool closed = std::fclose(stream_) == 0;
  if (!closed && error == 0) error = errno;
  stream_ = nullptr;
  if (!flushed || !clean || !closed) {
    *reason = support::FormatString(msg::kWriteFailed, platform::WriteFailure(error).c_str());
    Discard();
    return false;
  }
  finished_ = true;
  return true;
}

bool OutputFile::PutInPlace(std::string* reason) {
  if (!finished_) {
    *reason = msg::kNotFinished;
    return false;
  }
  // What was a regular file (or nothing) at Open may have been swapped for a
  // device or folder since; that is never replaced.
  std::string why;
  if (!IsReplaceable(target_, &why)) {
    *reason = support::FormatString(msg::kCannotReplace, why.c_str());
    Discard();
    return false;
  }
  platform::HoldInterrupts held;
  if (!platform::Replace(partial_, target_, hold_, &why)) {
    *reason = support::FormatString(msg::kCannotReplace, why.c_str());
    Discard();
    return false;
  }
  partial_.clear();
  Discard();  // releases the hold; nothing is left to remove
  return true;
}

}  // namespace safe_output
