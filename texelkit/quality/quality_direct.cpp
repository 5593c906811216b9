// RGBA5551, IA31, IA44 and I4 rounded to nearest and dithered.
#include <cstdint>

#include "texelkit/container/container.h"
#include "texelkit/kit/texel_access.h"
#include "texelkit/kit/texel_formats.h"
#include "texelkit/quality/dither.h"
#include "texelkit/quality/quality_convert.h"

namespace texelkit {
namespace {

// How one 8-bit channel becomes a field: code[v] and the 8-bit value the
// code widens back to. A 1-bit field takes the threshold.
struct FieldTable {
  std::uint8_t code[256];
  std::uint8_t value[256];
  // The step is (255 + top / 2) / top. For 5 bits that is 270 / 31 = 8; for 4 bits 262 / 15 = 17;
  // for 3 bits 258 / 7 = 36; for 1 bit 255.
  int spread;  // one step between neighbouring widened values
};

// Bits other than 3 and 4 are widened as 5-bit fields.
std::uint32_t WidenField(std::uint32_t code, unsigned bits) {
  switch (bits) {
    case 3:
      return Widen<3, 8>(code);
    case 4:
      return Widen<4, 8>(code);
    default:
      return Widen<5, 8>(code);
  }
}

// A 1-bit field is decided by the threshold. Without rounding, a code is the top bits: for 5 bits,
// 200 >> 3 = 25. With rounding, every code is tried and the one whose widened value has the
// smallest squared distance to v is kept. On a tie the lower code stays, because the test is
// strict.
void FillTable(FieldTable* table, unsigned bits, bool nearest, unsigned threshold) {
  const std::uint32_t top = (1u << bits) - 1;
  table->spread = static_cast<int>((255 + top / 2) / top);
  for (unsigned v = 0; v < 256; ++v) {
    std::uint32_t code;
    if (bits == 1) {
      code = v >= threshold ? 1 : 0;
    } else if (!nearest) {
      code = v >> (8 - bits);
    } else {
      code = 0;
      for (std::uint32_t c = 1; c <= top; ++c) {
        const int gap = static_cast<int>(WidenField(c, bits)) - static_cast<int>(v);
        const int best = static_cast<int>(WidenField(code, bits)) - static_cast<int>(v);
        if (gap * gap < best * best) code = c;
      }
    }
    table->code[v] = static_cast<std::uint8_t>(code);
    // A 1-bit field widens to 0 or 255.
    table->value[v] = static_cast<std::uint8_t>(bits == 1 ? code * 255 : WidenField(code, bits));
  }
}

// Colour channels are always dithered; the alpha channel only with ditherAlpha. The ordered swing
// of each channel is its table's step.
DitherPlan PlanOf(const QualitySettings& settings, unsigned colourChannels, unsigned alphaChannel,
                  const FieldTable* tables, unsigned channels) {
  DitherPlan plan;
  plan.kind = settings.dither;
  plan.strength = settings.strength;
  plan.channels = colourChannels;
  if (settings.ditherAlpha) plan.channels |= alphaChannel;
  for (unsigned c = 0; c < channels; ++c) plan.spread[c] = tables[c].spread;
  return plan;
}

}  // namespace

// The result is derived at the target's size. The working texture's rows then pass through
// DitherRows, and the codes are written straight into the result's texels.
DELIVER* QuantiseDirect(const DELIVER* work, TexelType target, const QualitySettings& settings) {
  DELIVER* result = DeriveDeliver(work, target);
  if (result == nullptr) return nullptr;
  const std::uint32_t width = work->header->width;
  const std::uint32_t height = work->header->height;
  const std::uint8_t* in = work->texels;
  std::uint8_t* out = result->texels;
  const bool nearest = settings.Rounds();
  const unsigned threshold = TransparencyThreshold(target, settings);
  bool done;
  if (target == RGBA5551) {
    FieldTable tables[4];
    for (unsigned c = 0; c < 3; ++c) FillTable(&tables[c], 5, nearest, threshold);
    // The alpha table splits at the threshold, matching the `solid` test below.
    FillTable(&tables[3], 1, nearest, threshold);
    done = DitherRows<4>(
        width, height, PlanOf(settings, 0x7u, 0x8u, tables, 4),
        [in, width](std::uint32_t x, std::uint32_t y, int* v) {
          const Rgba t = RGBA8888Layout::Unpack(Texels32::Load(in, std::size_t{y} * width + x));
          v[0] = static_cast<int>(t.r), v[1] = static_cast<int>(t.g), v[2] = static_cast<int>(t.b);
          v[3] = static_cast<int>(t.a);
        },
        [threshold](const int* v) { return static_cast<unsigned>(v[3]) >= threshold; },
        [&tables](const int* v, int* o) {
          std::uint32_t f[4];
          for (unsigned c = 0; c < 4; ++c) {
            f[c] = tables[c].code[v[c]];
            o[c] = tables[c].value[v[c]];
          }
          return RGBA5551Layout::Pack({f[0], f[1], f[2], f[3]});
        },
        [out, width](std::uint32_t y, const std::uint32_t* codes) {
          for (std::uint32_t x = 0; x < width; ++x) Texels16::Store(out, std::size_t{y} * width + x, codes[x]);
        });
  } else {
    // Intensity targets: channel 0 is I, channel 1 is A.
    const unsigned iBits = target == IA31 ? 3 : 4;
    // I4 has no alpha field, so aBits is 0 and its codes are the intensity alone.
    const unsigned aBits = target == IA31 ? 1 : (target == IA44 ? 4 : 0);
    FieldTable tables[2];
    FillTable(&tables[0], iBits, nearest, threshold);
    // I4 still fills a 4-bit alpha table so that tables[1] is valid. Its code is dropped, and its
    // channel is never dithered.
    FillTable(&tables[1], aBits == 0 ? 4 : aBits, nearest, threshold);
    // Without alpha, every I4 texel takes part in the dithering.
    const bool solidAlways = target == I4;
    const std::size_t pitch = NibbleRowBytes(width);
    done = DitherRows<2>(
        width, height, PlanOf(settings, 0x1u, aBits == 0 ? 0u : 0x2u, tables, 2),
        [in, width](std::uint32_t x, std::uint32_t y, int* v) {
          const IntensityAlpha t = IA88Layout::Unpack(Texels16::Load(in, std::size_t{y} * width + x));
          v[0] = static_cast<int>(t.i), v[1] = static_cast<int>(t.a);
        },
        [threshold, solidAlways](const int* v) { return solidAlways || static_cast<unsigned>(v[1]) >= threshold; },
        [&tables, aBits](const int* v, int* o) {
          o[0] = tables[0].value[v[0]];
          o[1] = tables[1].value[v[1]];
          const std::uint32_t i = tables[0].code[v[0]];
          // IA44 with i = 0xA and a = 0x3 packs to 0xA3. IA31 packs as i << 1 | a.
          return aBits == 0 ? i : i << aBits | tables[1].code[v[1]];
        },
        [out, width, pitch, target](std::uint32_t y, const std::uint32_t* codes) {
          // IA44 stores one byte per texel; IA31 and I4 go two texels to a byte, in rows of
          // `pitch` bytes.
          if (target == IA44) {
            for (std::uint32_t x = 0; x < width; ++x)
              out[std::size_t{y} * width + x] = static_cast<std::uint8_t>(codes[x]);
            return;
          }
          PackNibbleRow(codes, out + std::size_t{y} * pitch, width);
        });
  }
  // DitherRows fails only when its row storage cannot be had.
  if (!done) {
    ReportCannotMake(target);
    DeleteDeliver(result);
    return nullptr;
  }
  return result;
}

}  // namespace texelkit
