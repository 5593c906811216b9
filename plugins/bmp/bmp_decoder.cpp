#include "plugins/bmp/bmp_decoder.h"

#include "plugins/bmp/bmp_image.h"
#include "plugins/common/file_reader.h"
#include "plugins/common/messages.h"
#include "support/console.h"

namespace plugins::bmp {

Result DecodeBmp(ByteSource& source, const char* path) {
  BmpImage image;
  if (!ReadBmpFile(source, &image)) return {Outcome::kUnreadable, nullptr};
  // Refused only once the whole file is known to be there: a file that is
  // also cut short is unreadable instead.
  if (IsRunLength(image)) {
    support::PutMessage(msg::kBmpRleRefused);
    return {Outcome::kDone, nullptr};
  }
  if (image.bitCount == 16 || image.bitCount == 32) {
    support::PutMessage(msg::kBmpBitCountRefused);
    return {Outcome::kDone, nullptr};
  }
  return BmpToDeliver(image, source, path);
}

Result LoadBmpFile(const char* path) {
  FileReader reader;
  if (!reader.Open(path)) {
    if (reader.openFailure() == OpenFailure::kLocked) {
      support::PrintMessage(msg::kBmpCannotOpenLocked, path);
    } else {
      support::PrintMessage(msg::kBmpCannotOpen, path);
    }
    return {Outcome::kUnreadable, nullptr};
  }
  reader.Seek(0);
  FileSource source(reader);
  const Result result = DecodeBmp(source, path);
  reader.Close();
  return result;
}

}  // namespace plugins::bmp
