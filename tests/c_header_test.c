/* The public header as a C99 program sees it: the record layout that hosts in
 * other languages rely on, and a round trip through the exports. */
#include <stddef.h>
#include <stdio.h>

#include "texelkit/texelkit.h"

/* On the first false condition, CHECK prints the file, line and condition text and returns 1 from
   main. The do/while (0) makes it one statement, even after an unbraced if. */
#define CHECK(cond)                                              \
  do {                                                           \
    if (!(cond)) {                                               \
      fprintf(stderr, "%s:%d: %s\n", __FILE__, __LINE__, #cond); \
      return 1;                                                  \
    }                                                            \
  } while (0)

int main(void) {
  /* Every field starts at zero, so only the fields set below shape the texture. */
  DeliverHeader header = {{0}, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  DELIVER* deliver;
  DELIVER* converted;
  ChangeTypeOptions options = {0, 0, 0, 0, 0, 0, 0, {0}};
  TexelkitPalette palette = {{0}, {0}, 0, {0}};
  const DELIVER* sources[2];
  uint8_t banks[2] = {9, 9};
  TexelkitPlacement placement;

  /* These sizes and offsets are fixed numbers rather than derived ones, so any reordering or
     padding change in the records fails here. texelBytes follows three pointers, so its offset is
     12 with 4-byte pointers and 24 with 8-byte ones. */
  CHECK(sizeof(DeliverHeader) == 52);
  CHECK(offsetof(DeliverHeader, width) == 16);
  CHECK(offsetof(DeliverHeader, pitch) == 24);
  CHECK(offsetof(DeliverHeader, fmt) == 28);
  CHECK(offsetof(DeliverHeader, mipmapLevels) == 31);
  CHECK(offsetof(DeliverHeader, paletteType) == 32);
  CHECK(offsetof(DeliverHeader, overlap) == 36);
  CHECK(offsetof(DeliverHeader, layout) == 40);
  CHECK(offsetof(DeliverHeader, tileWidth) == 42);
  CHECK(offsetof(DeliverHeader, tileRows) == 48);
  CHECK(offsetof(DELIVER, texelBytes) == 3 * sizeof(void*));
  CHECK(sizeof(ChangeTypeOptions) == 64);
  CHECK(offsetof(ChangeTypeOptions, quality) == 4);
  CHECK(offsetof(ChangeTypeOptions, alphaThreshold) == 7);
  CHECK(offsetof(ChangeTypeOptions, ditherStrength) == 8);
  CHECK(offsetof(ChangeTypeOptions, flags) == 10);
  CHECK(offsetof(ChangeTypeOptions, reserved) == 12);
  CHECK(sizeof(TexelkitPalette) == 560);
  CHECK(offsetof(TexelkitPalette, pinned) == 512);
  CHECK(offsetof(TexelkitPalette, count) == 544);
  CHECK(offsetof(TexelkitPalette, reserved) == 546);
  CHECK(sizeof(TexelkitPlacement) == 64);
  CHECK(offsetof(TexelkitPlacement, secondOffset) == 32);
  CHECK(offsetof(TexelkitPlacement, reserved) == 44);

  CHECK(GetFmtSiz(TEXELKIT_FMT_CI, TEXELKIT_SIZ_4, PaletteIntensity) == CI4_IA);
  CHECK(IsFmtSizUsable(TEXELKIT_FMT_YUV, TEXELKIT_SIZ_16) == 1);

  header.width = 16;
  header.height = 16;
  header.fmt = TEXELKIT_FMT_CI;
  header.siz = TEXELKIT_SIZ_8;
  header.paletteType = PaletteColor;
  header.layout = TEXELKIT_LAYOUT_PLAIN;
  /* A 16 by 16 CI texture of 8-bit texels in the plain layout: one byte per texel gives a pitch of
     16 and 16 × 16 = 256 texel bytes. */
  deliver = CreateDeliver(header);
  CHECK(deliver != NULL);
  CHECK(deliver->header->pitch == 16 && deliver->texelBytes == 256 && deliver->palette != NULL);
  CHECK(IsDeliverUsable(deliver) == 1);
  CHECK(GetFmtSizFromDeliver(deliver) == CI8_RGBA);
  CHECK(GetLevelPlacement(deliver, 0, &placement) == 1 && placement.pitch == 16 && placement.bytes == 256);
  /* Level 0 has a placement here, but tile 0 of this plain-layout texture does not. */
  CHECK(GetTilePlacement(deliver, 0, 0, &placement) == 0);
  /* With no buffer and size 0, the calls still return the byte counts checked; 256 equals
     texelBytes. */
  CHECK(WriteTexelBytes(deliver, TEXELKIT_ORDER_BIG, NULL, 0) == 256);
  CHECK(WritePaletteBytes(deliver, TEXELKIT_ORDER_LITTLE, NULL, 0) == 512);

  /* The size field is set to the record's own 64 bytes before the options are checked. */
  options.size = sizeof options;
  options.quality = TEXELKIT_QUALITY_REFINED;
  options.dither = TEXELKIT_DITHER_DIFFUSION;
  options.flags = TEXELKIT_OPTION_TRANSPARENT_INDEX0;
  CHECK(IsChangeTypeOptionsUsable(&options) == 1);
  converted = ChangeTypeWithOptions(deliver, CI4_RGBA, &options);
  CHECK(converted != NULL && GetFmtSizFromDeliver(converted) == CI4_RGBA);
  DeleteDeliver(converted);

  sources[0] = deliver;
  sources[1] = deliver;
  /* The same texture is given twice as the two sources. */
  CHECK(BuildSharedPalette(sources, 2, CI8_RGBA, NULL, &palette) == 1 && palette.count == 256);
  /* banks start at 9, so reading 0 in both shows the call wrote them. */
  CHECK(AssignPaletteBanks(sources, 2, CI4_RGBA, NULL, &palette, banks) == 1 && banks[0] == 0 && banks[1] == 0);
  converted = ChangeTypeWithPalette(deliver, CI4_RGBA, &palette, 0, NULL);
  CHECK(converted != NULL && converted->header->paletteBank == 0);
  DeleteDeliver(converted);
  DeleteDeliver(deliver);
  /* NULL is passed too, and main must still reach its return of 0. */
  DeleteDeliver(NULL);
  return 0;
}
