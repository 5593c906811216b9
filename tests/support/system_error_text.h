// Checks a message that ends in a Windows system error the way the programs
// tell it: the message's own start, the system's one-line text (no line
// break, no closing period), then " (system error N)". The text itself is the
// system's and differs between systems and languages.
#pragma once

#include <gtest/gtest.h>

#include <string>

namespace testsupport {

inline ::testing::AssertionResult EndsInSystemError(const std::string& message, const std::string& start,
                                                    unsigned code) {
  const std::string end = " (system error " + std::to_string(code) + ")";
  if (message.size() <= start.size() + end.size() || message.compare(0, start.size(), start) != 0 ||
      message.compare(message.size() - end.size(), end.size(), end) != 0) {
    return ::testing::AssertionFailure() << "\"" << message << "\" is not \"" << start << "TEXT" << end << "\"";
  }
  const std::string text = message.substr(start.size(), message.size() - start.size() - end.size());
  if (text.find_first_of("\r\n") != std::string::npos || text.back() == '.' || text.back() == ' ') {
    return ::testing::AssertionFailure() << "the system's text \"" << text << "\" is not one trimmed line";
  }
  return ::testing::AssertionSuccess();
}

}  // namespace testsupport
