// oxRGB.so as a host sees it: loaded with dlopen by a separate process from
// another working directory; it always returns to the host.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "plugins/common/tests/run_host.h"
#include "plugins/common/tests/temp_files.h"
#include "plugins/common/tests/writer_hold.h"
#include "plugins/sgi/tests/sgi_builder.h"

namespace {

testsupport::HostRun Host(const std::vector<std::string>& args) {
  // HOST_FILE and PLUGIN_FILE are the two paths passed to every run; each call starts a new
  // process.
  return testsupport::RunHost(HOST_FILE, PLUGIN_FILE, args);
}

TEST(SgiExport, LoadsFromAnyWorkingDirectoryAndAnswersItsExtensions) {
  testsupport::TempFiles files;
  testsupport::SgiHeader header;
  header.width = 3;
  header.height = 2;
  header.channels = 3;
  const std::string plain = files.Write("plain.rgb", testsupport::PlainSgi(header, std::vector<std::uint8_t>(18, 9)));
  const std::string rle = files.Write(
      "run_length_file.sgi",
      testsupport::RunLengthSgi(header, std::vector<std::uint8_t>(18, 9), testsupport::RleOrder::kRowsTogether));
  // Extensions are answered without regard to case. bmp and rgbx are refused, and -E asks with no
  // extension, shown as (null).
  const auto run = Host({"-e", "rgb", "-e", "RGBA", "-e", "int", "-e",  "Inta", "-e", "SGI",
                         "-e", "bmp", "-e", "rgbx", "-E", "-l",  plain, "-l",   rle,  "-L"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.output,
            "ext rgb 1\next RGBA 1\next int 1\next Inta 1\next SGI 1\next bmp 0\next rgbx 0\next (null) 0\n"
            "texture 3 2 0 3 plain\n"
            "texture 3 2 0 3 run_leng\n"
            "null\n");
}

TEST(SgiExport, AFileThatCannotBeOpenedGivesNullAndOneMessage) {
  testsupport::TempFiles files;
  const auto run = Host({"-l", files.Path("missing.rgb"), "-e", "sgi"});
  EXPECT_EQ(run.status, 0);
  // The expected bytes are compared exactly, followed by the null line. The extension query
  // afterwards shows that the host kept going.
  EXPECT_EQ(run.output,
            "\x83t\x83@\x83"
            "C\x83\x8B\x82\xF0\x8A"
            "J\x82\xAD\x82\xB1\x82\xC6\x82\xAA\x82\xC5\x82\xAB\x82\xDC\x82\xB9"
            "\x82\xF1\n"
            "null\next sgi 1\n");
}

TEST(SgiExport, AFileAWriterHoldsGivesNullSayingItIsLocked) {
  testsupport::TempFiles files;
  testsupport::SgiHeader header;
  const std::string path = files.Write("held.rgb", testsupport::PlainSgi(header, {7}));
  const testsupport::WriterHold writer(path);
  // The hold must be in place before the host runs, or the test would not exercise a locked file.
  ASSERT_TRUE(writer.held());
  const auto run = Host({"-l", path, "-e", "sgi"});
  EXPECT_EQ(run.status, 0);
  // The message bytes here differ from those for a missing file, and the same null and extension
  // lines follow.
  EXPECT_EQ(run.output,
            "\x91\xBC\x82\xCC\x83"
            "v\x83\x8D\x83"
            "O\x83\x89\x83\x80\x82\xAA\x8F\x91\x82\xAB\x8D\x9E\x82\xDD\x92\x86\x82\xCC\x82\xBD\x82\xDF\x81"
            "A\x83"
            "t\x83"
            "@\x83"
            "C\x83\x8B\x82\xF0\x8A"
            "J\x82\xAD\x82\xB1\x82\xC6\x82\xAA\x82\xC5\x82\xAB\x82\xDC\x82\xB9\x82\xF1\n"
            "null\next sgi 1\n");
}

}  // namespace
