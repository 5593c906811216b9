// same_png_pixels A.png B.png: status 0 when both files decode (through
// libpng) to the same size and the same RGBA8 pixels, 1 when they differ,
// 2 when one cannot be read. For comparing PNG files that builds with
// different compressors write: their bytes differ, their pixels must not.
#include <png.h>

#include <cstdio>
#include <vector>

namespace {

struct Pixels {
  png_uint_32 width = 0;
  png_uint_32 height = 0;
  std::vector<png_byte> rgba;
};

bool Decode(const char* path, Pixels* pixels) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path)) {
    std::fprintf(stderr, "same_png_pixels: %s: %s\n", path, image.message);
    return false;
  }
  image.format = PNG_FORMAT_RGBA;
  pixels->width = image.width;
  pixels->height = image.height;
  pixels->rgba.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, pixels->rgba.data(), 0, nullptr)) {
    std::fprintf(stderr, "same_png_pixels: %s: %s\n", path, image.message);
    png_image_free(&image);
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: same_png_pixels A.png B.png\n");
    return 2;
  }
  Pixels a, b;
  if (!Decode(argv[1], &a) || !Decode(argv[2], &b)) return 2;
  if (a.width != b.width || a.height != b.height) {
    std::fprintf(stderr, "same_png_pixels: %ux%u against %ux%u\n", static_cast<unsigned>(a.width),
                 static_cast<unsigned>(a.height), static_cast<unsigned>(b.width), static_cast<unsigned>(b.height));
    return 1;
  }
  for (std::size_t i = 0; i < a.rgba.size(); ++i) {
    if (a.rgba[i] != b.rgba[i]) {
      const std::size_t pixel = i / 4;
      std::fprintf(stderr, "same_png_pixels: first difference at (%zu, %zu)\n", pixel % a.width, pixel / a.width);
      return 1;
    }
  }
  return 0;
}
