// The check every message-table test makes of each of its entries.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "support/message.h"
#include "tests/support/cp932_decode.h"

namespace testsupport {

// `printed` (the entry the code prints) holds the table's `bytes` and `text`,
// and those bytes decode from CP932 to the readable `text`. Counts the entry.
inline void ExpectMessageEntry(const char* name, const support::Message& printed, const std::string& bytes,
                               const std::string& text, int* count) {
  bool ok = false;
  EXPECT_EQ(Cp932ToUtf8(bytes, &ok), text) << name;
  EXPECT_TRUE(ok) << name << " is not CP932";
  EXPECT_EQ(printed.bytes(), bytes) << name;
  EXPECT_EQ(printed.text(), text) << name;
  ++*count;
}

}  // namespace testsupport
