// Writing a bank: every texture is checked as the reader would check it
// before the first byte goes out, so a bank that is written can be read.
#include <cerrno>
#include <cstring>

#include "lib/bank/bank.h"
#include "lib/bank/messages.h"
#include "lib/bank/record.h"
#include "support/byte_order.h"
#include "support/format_string.h"

namespace bank {
namespace {

bool RecordOf(const Entry& entry, unsigned index, std::uint16_t version, Record* record, std::string* reason) {
  // IsDeliverUsable would print a message of its own; the checks below say
  // everything in the bank's terms instead.
  const DELIVER* t = entry.texture.get();
  if (t == nullptr || t->header == nullptr || t->texels == nullptr ||
      (t->header->fmt == TEXELKIT_FMT_CI && t->palette == nullptr)) {
    *reason = support::FormatString(msg::kUnusable, index);
    return false;
  }
  record->x = entry.x;
  record->y = entry.y;
  record->flags = entry.background ? kFlagBackground : 0;
  record->header = *t->header;
  record->texelBytes = t->texelBytes;
  return CheckRecord(*record, index, version, reason);
}

bool Put(std::FILE* out, const void* bytes, std::size_t count, std::string* reason) {
  if (count == 0 || std::fwrite(bytes, 1, count, out) == count) return true;
  *reason = support::FormatString(msg::kWriteFailed, std::strerror(errno));
  return false;
}

}  // namespace

bool WriteBank(std::FILE* out, const Bank& bank, std::string* reason) {
  const std::vector<Entry>& entries = bank.entries();
  if (entries.empty()) {
    *reason = msg::kNoTextures;
    return false;
  }
  if (entries.size() > UINT32_MAX) {
    *reason = msg::kTooLarge;
    return false;
  }
  // Version 1 whenever it can hold the bank, so plain banks keep their bytes.
  std::uint16_t version = kVersion;
  for (const Entry& entry : entries) {
    const DELIVER* t = entry.texture.get();
    if (t != nullptr && t->header != nullptr && !IsPlain(*t->header)) version = kVersion2;
  }
  std::vector<Record> records(entries.size());
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (!RecordOf(entries[i], static_cast<unsigned>(i), version, &records[i], reason)) return false;
  }

  std::uint8_t header[kFileHeaderBytes] = {};
  std::memcpy(header, kMagic, sizeof kMagic);
  support::StoreLe16(header + 4, version);
  support::StoreLe32(header + 8, static_cast<std::uint32_t>(entries.size()));
  if (!Put(out, header, sizeof header, reason)) return false;

  for (std::size_t i = 0; i < entries.size(); ++i) {
    std::uint8_t fixed[kRecordBytes];
    EncodeRecord(records[i], fixed);
    if (!Put(out, fixed, sizeof fixed, reason)) return false;
    const DELIVER* t = entries[i].texture.get();
    if (t->header->fmt == TEXELKIT_FMT_CI) {
      std::uint8_t palette[kPaletteBytes];
      for (std::size_t e = 0; e < kPaletteBytes / 2; ++e) support::StoreLe16(palette + 2 * e, t->palette[e]);
      if (!Put(out, palette, sizeof palette, reason)) return false;
    }
    if (!Put(out, t->texels, t->texelBytes, reason)) return false;
  }
  if (std::fflush(out) != 0) {
    *reason = support::FormatString(msg::kWriteFailed, std::strerror(errno));
    return false;
  }
  return true;
}

}  // namespace bank
