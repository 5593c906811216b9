// Texture banks: textures with their place in the image they were cut from,
// as written by morph and read by loupe. The byte layout is in
// docs/bank-format.md.
//
// The textures are containers of the texel library; each entry owns its
// texture (texelkit::DeliverPtr), so a Bank releases what it holds.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "texelkit/kit/deliver_ptr.h"
#include "texelkit/texelkit.h"

namespace bank {

struct Entry {
  Entry() = default;
  // Takes ownership of `owned`.
  Entry(std::uint32_t left, std::uint32_t top, bool isBackground, DELIVER* owned)
      : x(left), y(top), background(isBackground), texture(owned) {}

  std::uint32_t x = 0;  // left edge inside the source image
  std::uint32_t y = 0;  // top edge inside the source image
  bool background = false;
  texelkit::DeliverPtr texture;
};

class Bank {
 public:
  // Takes ownership of entry.texture.
  void Add(Entry entry) { entries_.push_back(std::move(entry)); }
  // Moves every entry of `other` to the end of this bank.
  void Append(Bank&& other);
  const std::vector<Entry>& entries() const { return entries_; }

 private:
  std::vector<Entry> entries_;
};

// Builds a bank from the bytes of a bank file. On failure answers false and
// sets *reason to a one-line explanation without a trailing newline (the
// library may also print its own message when memory runs out). Never reads
// outside [data, data + size).
bool ParseBank(const std::uint8_t* data, std::size_t size, Bank* out, std::string* reason);

// Reads and parses the file at `path`; false with *reason as above, with the
// system's reason when the file cannot be read, or with what it is when it is
// no regular file (a folder, a device, a named pipe), before anything is read.
bool ReadBankFile(const char* path, Bank* out, std::string* reason);

// Writes the bank to `out`: version 1 when every texture is in plain rows
// without mipmaps, else version 2. Refuses (false, *reason set, nothing
// written) a bank that the reader would refuse: no textures, or a texture
// that is not usable or not as the library creates it. A failed write also
// answers false.
bool WriteBank(std::FILE* out, const Bank& bank, std::string* reason);

}  // namespace bank
