// The Bank container and the reader: header, then each record checked in
// full before anything is allocated for it, its payload read straight into
// the texture made for it.
#include "lib/bank/bank.h"

#include <cstring>
#include <utility>

#include "lib/bank/byte_source.h"
#include "lib/bank/messages.h"
#include "lib/bank/record.h"
#include "support/byte_order.h"
#include "support/format_string.h"

namespace bank {

void Bank::Append(Bank&& other) {
  entries_.reserve(entries_.size() + other.entries_.size());
  for (Entry& entry : other.entries_) entries_.push_back(std::move(entry));
  other.entries_.clear();
}

namespace {

class MemorySource final : public ByteSource {
 public:
  explicit MemorySource(const std::uint8_t* data) : next_(data) {}
  bool Read(std::uint8_t* to, std::size_t count, std::string*) override {
    if (count > 0) std::memcpy(to, next_, count);
    next_ += count;
    return true;
  }

 private:
  const std::uint8_t* next_;
};

// A container for a checked record; null when memory runs out.
texelkit::DeliverPtr MakeTexture(const Record& record) {
  const DeliverHeader& h = record.header;
  texelkit::DeliverPtr texture(
      CreateDeliverFromParameter(h.width, h.height, h.fmt, h.siz, h.overlap, h.paletteType, h.layout, h.mipmapLevels));
  if (!texture) return nullptr;
  // The library computes pitch, tiles and size itself; they agree with the
  // checked record, so the reads below stay inside the blocks it allocated.
  const DeliverHeader& made = *texture->header;
  if (made.pitch != h.pitch || texture->texelBytes != record.texelBytes || made.hasTiles != h.hasTiles ||
      made.tileWidth != h.tileWidth || made.tileHeight != h.tileHeight || made.tileColumns != h.tileColumns ||
      made.tileRows != h.tileRows) {
    return nullptr;
  }
  std::memcpy(texture->header->name, h.name, sizeof h.name);
  texture->header->paletteBank = h.paletteBank;
  return texture;
}

// The bytes that follow a record (PayloadBytes of it), read into `texture`:
// the palette, then the texels in one read.
bool ReadPayload(ByteSource* source, const Record& record, DELIVER* texture, std::string* reason) {
  if (record.header.fmt == TEXELKIT_FMT_CI) {
    std::uint8_t palette[kPaletteBytes];
    if (!source->Read(palette, sizeof palette, reason)) return false;
    for (std::size_t i = 0; i < kPaletteBytes / 2; ++i) texture->palette[i] = support::LoadLe16(palette + 2 * i);
  }
  return source->Read(texture->texels, record.texelBytes, reason);
}

}  // namespace

bool ParseBankFrom(ByteSource* source, std::size_t size, Bank* out, std::string* reason) {
  if (size < kFileHeaderBytes) {
    *reason = msg::kShortHeader;
    return false;
  }
  std::uint8_t header[kFileHeaderBytes];
  if (!source->Read(header, sizeof header, reason)) return false;
  if (std::memcmp(header, kMagic, sizeof kMagic) != 0) {
    *reason = msg::kBadMagic;
    return false;
  }
  const std::uint16_t version = support::LoadLe16(header + 4);
  if (version != kVersion && version != kVersion2) {
    *reason = support::FormatString(msg::kBadVersion, unsigned{version});
    return false;
  }
  if (support::LoadLe16(header + 6) != 0) {
    *reason = msg::kBadReserved;
    return false;
  }
  const std::uint32_t count = support::LoadLe32(header + 8);
  if (count == 0) {
    *reason = msg::kNoTextures;
    return false;
  }
  std::size_t offset = kFileHeaderBytes;
  // Every record needs its fixed part, so a count beyond this is a lie that
  // must not size any allocation.
  const std::size_t room = (size - offset) / kRecordBytes;
  if (count > room) {
    *reason = support::FormatString(msg::kCountTooLarge, static_cast<unsigned>(count), room);
    return false;
  }

  Bank bank;
  bool anyArranged = false;
  for (std::uint32_t index = 0; index < count; ++index) {
    if (size - offset < kRecordBytes) {
      *reason = support::FormatString(msg::kRecordCut, static_cast<unsigned>(index));
      return false;
    }
    std::uint8_t fixed[kRecordBytes];
    if (!source->Read(fixed, sizeof fixed, reason)) return false;
    Record record;
    DecodeRecord(fixed, &record);
    offset += kRecordBytes;
    if (!CheckRecord(record, index, version, reason)) return false;
    anyArranged = anyArranged || !IsPlain(record.header);
    const std::uint64_t payload = PayloadBytes(record);
    if (payload > size - offset) {
      *reason = support::FormatString(msg::kRecordCut, static_cast<unsigned>(index));
      return false;
    }
    texelkit::DeliverPtr texture = MakeTexture(record);
    if (!texture) {
      *reason = support::FormatString(msg::kNoMemory, static_cast<unsigned>(index));
      return false;
    }
    if (!ReadPayload(source, record, texture.get(), reason)) return false;
    offset += static_cast<std::size_t>(payload);
    bank.Add({record.x, record.y, (record.flags & kFlagBackground) != 0, texture.release()});
  }
  if (offset != size) {
    *reason = support::FormatString(msg::kTrailingBytes, size - offset);
    return false;
  }
  // One bank, one encoding: the writer uses version 2 only when it must.
  if (version == kVersion2 && !anyArranged) {
    *reason = msg::kOnlyPlain;
    return false;
  }
  out->Append(std::move(bank));
  return true;
}

bool ParseBank(const std::uint8_t* data, std::size_t size, Bank* out, std::string* reason) {
  MemorySource source(data);
  return ParseBankFrom(&source, size, out, reason);
}

}  // namespace bank
