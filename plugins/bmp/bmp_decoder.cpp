// Bitmap decoding as a whole, with every refusal in one place: what cannot
// be read at all (bmp_read.cpp says why), then the formats refused with
// their messages, those the library refuses with its own, and the
// compressions refused silently once the library has had its say.
#include "plugins/bmp/bmp_decoder.h"

#include <utility>

#include "plugins/bmp/bmp_image.h"
#include "plugins/common/loader.h"
#include "plugins/common/messages.h"
#include "support/console.h"
#include "texelkit/kit/deliver_ptr.h"

namespace plugins::bmp {
namespace {

constexpr Result kUnreadable{Outcome::kUnreadable, nullptr};
constexpr Result kRefused{Outcome::kDone, nullptr};

Result Refuse(const support::Message& message) {
  support::PutMessage(message);
  return kRefused;
}

// A missing or locked file is unreadable, after "Cannot open" (which says
// when a writer holds the file).
Result CannotOpen(const char* path, OpenFailure why) {
  if (why == OpenFailure::kLocked) {
    support::PrintMessage(msg::kBmpCannotOpenLocked, path);
  } else {
    support::PrintMessage(msg::kBmpCannotOpen, path);
  }
  return kUnreadable;
}

}  // namespace

Result DecodeBmp(ByteSource& source, const char* path) {
  BmpImage image;
  if (!ReadBmpFile(source, &image)) return kUnreadable;
  // Refused only once the whole file is known to be there: a file that is
  // also cut short is unreadable instead.
  if (IsRunLength(image)) return Refuse(msg::kBmpRleRefused);
  if (image.bitCount == 16 || image.bitCount == 32) return Refuse(msg::kBmpBitCountRefused);
  // The library refuses the other bit counts and a width or height of 0.
  texelkit::DeliverPtr texture(CreateDeliver(TextureHeader(image)));
  if (texture == nullptr || !IsDeliverUsable(texture.get())) return kRefused;
  // Only plain pixels are decoded; other bit fields and compressions are
  // refused at every bit count, as they would decode to noise.
  if (!IsPlain(image)) return kRefused;
  if (!FillTexture(image, source, *texture)) {
    support::PutMessage(msg::kBmpPixelsShort);
    return kUnreadable;
  }
  return {Outcome::kDone, NamedTexture(std::move(texture), path)};
}

Result LoadBmpFile(const char* path) { return LoadFile(path, DecodeBmp, CannotOpen); }

}  // namespace plugins::bmp
