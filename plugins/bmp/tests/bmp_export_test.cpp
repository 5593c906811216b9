// oxBMP.so as a host sees it: loaded with dlopen by a separate process from
// another working directory, and ending that process on unreadable files.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "plugins/bmp/tests/bmp_builder.h"
#include "plugins/common/file_reader.h"
#include "plugins/common/tests/run_host.h"
#include "plugins/common/tests/temp_files.h"
#include "plugins/common/tests/writer_hold.h"

namespace {

using testsupport::BmpFile;

// Runs the host program named by HOST_FILE on the plug-in named by PLUGIN_FILE with `args`, and
// returns its exit status and output.
testsupport::HostRun Host(const std::vector<std::string>& args) {
  return testsupport::RunHost(HOST_FILE, PLUGIN_FILE, args);
}

// An 8-bit 3 × 2 image: rows of 3 bytes padded to 4 give 8 pixel bytes, every index 1, into a
// table whose entries are all 0x40.
BmpFile ThreeByTwo() {
  BmpFile file;
  file.width = 3;
  file.height = 2;
  file.bitCount = 8;
  file.table = std::vector<std::uint8_t>(1024, 0x40);
  file.pixels = std::vector<std::uint8_t>(8, 1);
  return file;
}

TEST(BmpExport, LoadsFromAnyWorkingDirectoryAndExportsBothFunctions) {
  testsupport::TempFiles files;
  const std::string valid = files.Write("valid.bmp", ThreeByTwo().Bytes());
  // The options print one line each, in order: "bmp" and "dib" match in any letter case, while a
  // leading dot, a longer name, the empty string and -E give 0.
  const auto run = Host({"-e", "bmp", "-e", "BMP", "-e", "Dib", "-e", "rgb", "-e", ".bmp", "-e", "bmpx", "-e", "", "-E",
                         "-l", valid, "-L"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.output,
            "ext bmp 1\next BMP 1\next Dib 1\next rgb 0\next .bmp 0\next bmpx 0\next  0\next (null) 0\n"
            "texture 3 2 2 1 valid\n"
            "null\n");
}

TEST(BmpExport, UnreadableFilesEndTheHostWithStatusOne) {
  testsupport::TempFiles files;
  const std::string valid = files.Write("valid.bmp", ThreeByTwo().Bytes());
  std::vector<std::uint8_t> notBitmap = ThreeByTwo().Bytes();
  notBitmap[0] = 'P';
  std::vector<std::uint8_t> cut = ThreeByTwo().Bytes();
  cut.pop_back();
  const std::string missing = files.Path("missing.bmp");
  const std::string folder = files.Path("folder.bmp");
  std::filesystem::create_directory(folder);
  const struct {
    std::string path;
    std::string messages;
  } cases[] = {
      {missing, "Cannot open \"" + missing + "\".\n"},
      {folder, "Cannot open \"" + folder + "\".\n"},
      {files.Write("no.bmp", notBitmap), "This is not Windows Bitmap File.\n"},
      {files.Write("cut.bmp", cut), "Failed to Read Pixel Data.\n"},
  };
  for (const auto& c : cases) {
    // A texture loaded earlier makes no difference: the process ends.
    const auto run = Host({"-l", valid, "-l", c.path, "-l", valid});
    EXPECT_EQ(run.status, 1) << c.path;
    // The second valid file prints nothing: after the bad file's own message comes the host's
    // "Cannot Read", and then the process has ended.
    EXPECT_EQ(run.output, "texture 3 2 2 1 valid\n" + c.messages + "Cannot Read \"" + c.path + "\".\n");
  }
}

TEST(BmpExport, ReadersInTwoProcessesShareAFile) {
  testsupport::TempFiles files;
  const std::string valid = files.Write("valid.bmp", ThreeByTwo().Bytes());
  plugins::FileReader reader;  // this process reads it while the host does
  // Open lets other readers share the file, so holding it open here must not keep the host from
  // reading it.
  ASSERT_TRUE(reader.Open(valid.c_str()));
  const auto run = Host({"-l", valid});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.output, "texture 3 2 2 1 valid\n");
}

TEST(BmpExport, AFileAWriterHoldsEndsTheHostSayingItIsLocked) {
  testsupport::TempFiles files;
  const std::string valid = files.Write("valid.bmp", ThreeByTwo().Bytes());
  const testsupport::WriterHold writer(valid);
  // Without the hold, the host would simply read the file and the expected locked message would
  // not be tested.
  ASSERT_TRUE(writer.held());
  const auto run = Host({"-l", valid});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.output,
            "Cannot open \"" + valid + "\": another program is writing it.\nCannot Read \"" + valid + "\".\n");
}

TEST(BmpExport, RefusedFormatsReturnNullAndTheHostGoesOn) {
  testsupport::TempFiles files;
  BmpFile rle = ThreeByTwo();
  rle.compression = 1;
  rle.imageSize = 8;
  // The image size 8 matches the 8 pixel bytes, so the file is refused as RLE rather than reported
  // cut; the host then prints null and still answers the later -e.
  const auto run = Host({"-l", files.Write("rle.bmp", rle.Bytes()), "-e", "dib"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.output, "RLE Compressed Files are not supported in this version.\nnull\next dib 1\n");
}

}  // namespace
