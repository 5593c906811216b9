// One texture record of a bank file: its fixed 68 bytes, decoded and encoded
// field by field, and the checks that the reader and the writer share.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "texelkit/texelkit.h"

namespace bank {

inline constexpr char kMagic[4] = {'T', 'X', 'B', 'K'};
inline constexpr std::uint16_t kVersion = 1;   // plain rows only
inline constexpr std::uint16_t kVersion2 = 2;  // any layout and mipmap chain
inline constexpr std::size_t kFileHeaderBytes = 12;
inline constexpr std::size_t kRecordBytes = 68;
inline constexpr std::size_t kPaletteBytes = 512;  // 256 entries of 16 bits
inline constexpr std::uint8_t kFlagBackground = 0x01;
inline constexpr unsigned kMaxPaletteBank = 15;  // 16 banks of 16 entries
inline constexpr std::uint32_t kTexelBytesAlign = 8;

struct Record {
  std::uint32_t x = 0;
  std::uint32_t y = 0;
  std::uint8_t flags = 0;
  std::uint32_t reserved = 0;  // the 3 bytes after flags and the 2 after tileRows
  DeliverHeader header{};
  std::uint32_t texelBytes = 0;
};

void DecodeRecord(const std::uint8_t* bytes, Record* record);
void EncodeRecord(const Record& record, std::uint8_t* bytes);

// Checks one record's fields against each other and against what the
// library's creation makes of them (tile fields, texelBytes), for a file of
// `version`; false with *reason set. `index` counts records from 0 and is
// only used in the reason.
bool CheckRecord(const Record& record, unsigned index, std::uint16_t version, std::string* reason);

// Plain rows without mipmaps or tiles: what version 1 holds.
bool IsPlain(const DeliverHeader& header);

// Bytes that follow the fixed part: the palette (CI only) and the texels.
std::uint64_t PayloadBytes(const Record& record);

}  // namespace bank
