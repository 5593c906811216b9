// The compressed stream of a PNG's IDAT chunks, fed a band of filtered rows
// at a time so that no whole image is ever held, and the chunks' CRC. Two
// builds: ISA-L's compressor where the build found it (several times faster
// than zlib's fastest level, and no larger on previews), zlib elsewhere (the
// Windows builds). The two give different bytes for the same rows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace png_writer {

// Receives the compressed bytes, a buffer at a time. False stops the stream;
// the receiver has then set the reason.
class DeflateSink {
 public:
  virtual bool Put(const std::uint8_t* bytes, std::size_t count) = 0;

 protected:
  ~DeflateSink() = default;
};

class PngDeflate {
 public:
  PngDeflate();
  ~PngDeflate();
  PngDeflate(const PngDeflate&) = delete;
  PngDeflate& operator=(const PngDeflate&) = delete;

  // Starts a zlib stream. False with *reason set when memory runs out.
  bool Start(std::string* reason);
  // Compresses `count` bytes; `last` ends the stream and sends the rest.
  // Every full output buffer goes to `sink` as it fills. False with *reason
  // set when compression fails or the sink refuses.
  bool Add(const std::uint8_t* bytes, std::size_t count, bool last, DeflateSink* sink, std::string* reason);

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// CRC-32 as PNG chunks carry it; `crc` is 0 to start and the previous result
// to go on.
std::uint32_t Crc32(std::uint32_t crc, const std::uint8_t* bytes, std::size_t count);

}  // namespace png_writer
