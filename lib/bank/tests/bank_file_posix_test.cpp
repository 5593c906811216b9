// Reading bank files from paths that name no regular file: each is refused
// with what it is, before a byte is read (a named pipe without a writer, a
// device that never ends, a folder whose size is no size).
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "lib/bank/bank.h"

namespace bank {
namespace {

TEST(BankFilePosix, WhatIsNoRegularFileIsRefusedBeforeReading) {
  char name[] = "/tmp/bank_file_test.XXXXXX";
  ASSERT_NE(mkdtemp(name), nullptr);
  const std::filesystem::path folder = name;
  const std::string fifo = (folder / "pipe.rpz").string();
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  std::filesystem::create_symlink("/dev/null", folder / "null.rpz");
  // A reader that waits on the pipe or reads on forever ends the test here.
  alarm(60);
  const struct {
    std::string path, reason;
  } cases[] = {
      {".", "it is a folder"},
      {folder.string(), "it is a folder"},
      {"/dev/null", "it is a device, not a file"},
      {(folder / "null.rpz").string(), "it is a device, not a file"},
      {fifo, "it is a named pipe, not a file"},
  };
  for (const auto& c : cases) {
    Bank bank;
    std::string reason;
    EXPECT_FALSE(ReadBankFile(c.path.c_str(), &bank, &reason)) << c.path;
    EXPECT_EQ(reason, c.reason) << c.path;
  }
  alarm(0);
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace bank
