// The Bank container and the reader: header, then each record checked in
// full before anything is allocated for it.
#include "bank/bank.h"

#include <cstring>
#include <utility>

#include "bank/messages.h"
#include "bank/record.h"
#include "support/byte_order.h"
#include "support/format_string.h"

namespace bank {

void Bank::Append(Bank&& other) {
  entries_.reserve(entries_.size() + other.entries_.size());
  for (Entry& entry : other.entries_) entries_.push_back(std::move(entry));
  other.entries_.clear();
}

namespace {

// A container for a checked record, filled from the bytes that follow it
// (`payload` holds exactly PayloadBytes(record) bytes).
texelkit::DeliverPtr MakeTexture(const Record& record, const std::uint8_t* payload) {
  const DeliverHeader& h = record.header;
  texelkit::DeliverPtr texture(
      CreateDeliverFromParameter(h.width, h.height, h.fmt, h.siz, h.overlap, h.paletteType, TEXELKIT_LAYOUT_PLAIN, 0));
  if (!texture) return nullptr;
  // The library computes pitch and size itself; they agree with the checked
  // record, so the copies below stay inside the blocks it allocated.
  if (texture->header->pitch != h.pitch || texture->texelBytes != record.texelBytes) return nullptr;
  std::memcpy(texture->header->name, h.name, sizeof h.name);
  texture->header->paletteBank = h.paletteBank;
  if (h.fmt == TEXELKIT_FMT_CI) {
    for (std::size_t i = 0; i < kPaletteBytes / 2; ++i) texture->palette[i] = support::LoadLe16(payload + 2 * i);
    payload += kPaletteBytes;
  }
  std::memcpy(texture->texels, payload, record.texelBytes);
  return texture;
}

}  // namespace

bool ParseBank(const std::uint8_t* data, std::size_t size, Bank* out, std::string* reason) {
  if (size < kFileHeaderBytes) {
    *reason = msg::kShortHeader;
    return false;
  }
  if (std::memcmp(data, kMagic, sizeof kMagic) != 0) {
    *reason = msg::kBadMagic;
    return false;
  }
  const std::uint16_t version = support::LoadLe16(data + 4);
  if (version != kVersion) {
    *reason = support::FormatString(msg::kBadVersion, unsigned{version});
    return false;
  }
  if (support::LoadLe16(data + 6) != 0) {
    *reason = msg::kBadReserved;
    return false;
  }
  const std::uint32_t count = support::LoadLe32(data + 8);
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
  for (std::uint32_t index = 0; index < count; ++index) {
    if (size - offset < kRecordBytes) {
      *reason = support::FormatString(msg::kRecordCut, static_cast<unsigned>(index));
      return false;
    }
    Record record;
    DecodeRecord(data + offset, &record);
    offset += kRecordBytes;
    if (!CheckRecord(record, index, reason)) return false;
    const std::uint64_t payload = PayloadBytes(record);
    if (payload > size - offset) {
      *reason = support::FormatString(msg::kRecordCut, static_cast<unsigned>(index));
      return false;
    }
    texelkit::DeliverPtr texture = MakeTexture(record, data + offset);
    if (!texture) {
      *reason = support::FormatString(msg::kNoMemory, static_cast<unsigned>(index));
      return false;
    }
    offset += static_cast<std::size_t>(payload);
    bank.Add({record.x, record.y, (record.flags & kFlagBackground) != 0, texture.release()});
  }
  if (offset != size) {
    *reason = support::FormatString(msg::kTrailingBytes, size - offset);
    return false;
  }
  out->Append(std::move(bank));
  return true;
}

}  // namespace bank
