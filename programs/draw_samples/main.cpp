// draw_samples: writes the bundled sample images into a folder, or one large
// photo-like PNG for timing.
//
//   draw_samples FOLDER                    picture, sprite (BMP, SGI, PNG), backdrop.bmp
//   draw_samples --photo SIZE FILE.png     a SIZE x SIZE photo-like picture
//   draw_samples --frames COUNT SIZE FOLDER  frame-0.png ...: a bouncing ball, SIZE x SIZE
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>

#include "lib/png_writer/png_writer.h"
#include "lib/safe_output/output_file.h"
#include "programs/draw_samples/draw.h"
#include "programs/draw_samples/messages.h"
#include "support/console.h"

namespace {

// Sizes of the folder samples. The photo and frame limits are the ranges that the kBadSize and
// kBadFrames messages state.
constexpr std::uint32_t kPictureWidth = 192;
constexpr std::uint32_t kPictureHeight = 128;
constexpr std::uint32_t kSpriteSize = 64;
constexpr std::uint32_t kBackdropSize = 32;
constexpr long kMaxPhotoSize = 16384;
constexpr long kMaxFrames = 256;

using Writer = std::function<bool(std::FILE*, std::string*)>;

// Opens the path as a safe_output::OutputFile, runs the writer on its stream and commits only when
// the writer succeeded. A writer that fails without giving a reason gets errno's text, or EIO's
// when errno is 0. Any failure prints kCannotWrite with the reason and answers false.
bool Write(const std::string& path, const Writer& write) {
  safe_output::OutputFile file;
  std::string reason;
  if (file.Open(path, &reason)) {
    if (!write(file.stream(), &reason)) {
      if (reason.empty()) reason = std::strerror(errno != 0 ? errno : EIO);
    } else if (file.Commit(&reason)) {
      support::PrintMessage(draw_samples::msg::kWrote, path.c_str());
      return true;
    }
  }
  support::PrintMessage(draw_samples::msg::kCannotWrite, path.c_str(), reason.c_str());
  return false;
}

// The lambda holds a reference to the image, so the image must outlive every call of the returned
// writer. Each caller here keeps its image alive until Write returns.
Writer Png(const draw_samples::RgbaImage& image) {
  return [&image](std::FILE* out, std::string* reason) {
    return png_writer::WritePngRgba(out, image.width, image.height, image.pixels.data(), reason);
  };
}

// All four images are drawn before any file is written. The && chain stops at the first file that
// fails, which leaves the later files unwritten; Write has already printed why.
bool WriteSamples(const std::string& folder) {
  const draw_samples::RgbaImage picture = draw_samples::DrawPicture(kPictureWidth, kPictureHeight);
  const draw_samples::RgbaImage sprite = draw_samples::DrawSprite(kSpriteSize);
  const draw_samples::IndexedImage indexed = draw_samples::IndexedSprite(kSpriteSize);
  const draw_samples::RgbaImage backdrop = draw_samples::DrawBackdrop(kBackdropSize);
  const std::string base = folder + "/";
  return Write(base + "picture.bmp",
               [&](std::FILE* out, std::string*) { return draw_samples::WriteBmp24(out, picture); }) &&
         Write(base + "picture.rgb",
               [&](std::FILE* out, std::string*) { return draw_samples::WriteSgi(out, picture, 3); }) &&
         Write(base + "picture.png", Png(picture)) &&
         Write(base + "sprite.bmp",
               [&](std::FILE* out, std::string*) { return draw_samples::WriteBmp8(out, indexed); }) &&
         Write(base + "sprite.rgb",
               [&](std::FILE* out, std::string*) { return draw_samples::WriteSgi(out, sprite, 4); }) &&
         Write(base + "sprite.png", Png(sprite)) && Write(base + "backdrop.bmp", [&](std::FILE* out, std::string*) {
           return draw_samples::WriteBmp24(out, backdrop);
         });
}

// The frames of the bouncing ball, frame-0.png to frame-(COUNT-1).png.
bool WriteFrames(unsigned count, std::uint32_t size, const std::string& folder) {
  // Each frame is drawn, written and dropped in turn, so only one frame is held at a time. The
  // first file that fails ends the loop.
  for (unsigned k = 0; k < count; ++k) {
    const draw_samples::RgbaImage frame = draw_samples::DrawFrame(k, count, size);
    if (!Write(folder + "/frame-" + std::to_string(k) + ".png", Png(frame))) return false;
  }
  return true;
}

// A whole number from 1 to `max`, or 0.
long Count(const char* text, long max) {
  // strtol must consume the whole text. For "12x" it stops at 'x', and for an empty text value is
  // 0; both answer 0, as does any number outside 1..max.
  char* end = nullptr;
  const long value = std::strtol(text, &end, 10);
  return *end == '\0' && value >= 1 && value <= max ? value : 0;
}

}  // namespace

int main(int argc, char** argv) {
  // A single argument that does not start with '-' names the folder. Every other form is tried
  // against the options, and one that matches none prints the usage and exits with 1.
  if (argc == 2 && argv[1][0] != '-') return WriteSamples(argv[1]) ? 0 : 1;
  if (argc == 4 && std::strcmp(argv[1], "--photo") == 0) {
    char* end = nullptr;
    const long size = std::strtol(argv[2], &end, 10);
    // These are the same checks Count makes, with the photo limit: the whole text must be a number
    // from 1 to 16384.
    if (*end != '\0' || size < 1 || size > kMaxPhotoSize) {
      support::PutMessage(draw_samples::msg::kBadSize);
      return 1;
    }
    // The checks above keep size within 1..16384, so the cast to 32 bits loses nothing.
    const auto side = static_cast<std::uint32_t>(size);
    const draw_samples::RgbaImage photo = draw_samples::DrawPhoto(side, side);
    return Write(argv[3], Png(photo)) ? 0 : 1;
  }
  if (argc == 5 && std::strcmp(argv[1], "--frames") == 0) {
    // A value of 0 from either Count means that value was rejected, so one message covers both.
    const long count = Count(argv[2], kMaxFrames), size = Count(argv[3], kMaxPhotoSize);
    if (count == 0 || size == 0) {
      support::PutMessage(draw_samples::msg::kBadFrames);
      return 1;
    }
    return WriteFrames(static_cast<unsigned>(count), static_cast<std::uint32_t>(size), argv[4]) ? 0 : 1;
  }
  support::PutMessage(draw_samples::msg::kUsage);
  return 1;
}
