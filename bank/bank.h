// Texture banks: textures with their place in the image they were cut from,
// as written by morph and read by loupe. The byte layout is in
// docs/bank-format.md.
//
// The textures are containers of the texel library; a Bank owns the ones it
// holds and releases them with DeleteDeliver.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "texelkit/texelkit.h"

namespace bank {

struct Entry {
  std::uint32_t x = 0;  // left edge inside the source image
  std::uint32_t y = 0;  // top edge inside the source image
  bool background = false;
  DELIVER* texture = nullptr;  // owned by the Bank that holds the entry
};

class Bank {
 public:
  Bank() = default;
  Bank(const Bank&) = delete;
  Bank& operator=(const Bank&) = delete;
  Bank(Bank&& other) noexcept;
  Bank& operator=(Bank&& other) noexcept;
  ~Bank();

  // Takes ownership of entry.texture.
  void Add(const Entry& entry);
  // Moves every entry of `other` to the end of this bank.
  void Append(Bank&& other);
  const std::vector<Entry>& entries() const { return entries_; }

 private:
  void Clear();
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

// Writes the bank to `out`. Refuses (false, *reason set, nothing written)
// a bank that the reader would refuse: no textures, or a texture that is not
// usable or not in plain rows. A failed write also answers false.
bool WriteBank(std::FILE* out, const Bank& bank, std::string* reason);

}  // namespace bank
