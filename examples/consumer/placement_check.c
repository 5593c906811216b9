/* placement_check: finds a mipmap level and a tile through the library's
 * placement queries, checks them against the texel arrangement of
 * docs/bank-format.md worked out by hand, and writes texels in big byte
 * order. Prints one line and answers 0 when everything agrees, else names
 * what differs and answers 1. */
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>

#include "texelkit/texelkit.h"

#define CHECK(cond)                                   \
  do {                                                \
    if (!(cond)) {                                    \
      printf("placement_check: failed: %s\n", #cond); \
      failures++;                                     \
    }                                                 \
  } while (0)

int main(void) {
  int failures = 0;
  TexelkitPlacement level;
  TexelkitPlacement tile;
  uint8_t* bytes;
  uint32_t needed;
  /* RGBA5551 16x8, two smaller levels, overlap: level 1 is 8x4 with a border
   * of 2, its rows of 8 + 2 texels (20 bytes) padded to 24, after the 12 rows
   * of 40 bytes of level 0. */
  DELIVER* chain =
      CreateDeliverFromParameter(16, 8, TEXELKIT_FMT_RGBA, TEXELKIT_SIZ_16, 1, 0, TEXELKIT_LAYOUT_PLAIN, 2);
  /* I8 100x50 in tiles: a tile of 4096 bytes holds 39 rows of 100 texels
   * (104 bytes each), so tile (1, 0) holds the last 11 rows from byte 4056. */
  DELIVER* tiled = CreateDeliverFromParameter(100, 50, TEXELKIT_FMT_I, TEXELKIT_SIZ_8, 0, 0, TEXELKIT_LAYOUT_TILED, 0);
  if (chain == NULL || tiled == NULL) {
    printf("placement_check: could not create the textures\n");
    return 1;
  }
  CHECK(GetLevelPlacement(chain, 1, &level) == 1);
  CHECK(level.offset == 480 && level.width == 8 && level.height == 4);
  CHECK(level.pitch == 24 && level.rows == 6 && level.bytes == 144);
  CHECK(GetLevelPlacement(chain, 3, &level) == 0);

  CHECK(GetTilePlacement(tiled, 1, 0, &tile) == 1);
  CHECK(tile.offset == 4056 && tile.x == 0 && tile.y == 39 && tile.width == 100 && tile.height == 11);
  CHECK(tile.pitch == 104 && tile.bytes == 1144);
  CHECK(GetTilePlacement(tiled, 0, 1, &tile) == 0);
  CHECK(GetTilePlacement(chain, 0, 0, &tile) == 0);

  /* The first texel word of level 1 in big byte order: high byte first. */
  chain->texels[480] = 0x01;
  chain->texels[481] = 0xF8;
  needed = WriteTexelBytes(chain, TEXELKIT_ORDER_BIG, NULL, 0);
  CHECK(needed == chain->texelBytes);
  bytes = malloc(needed);
  if (bytes != NULL) {
    CHECK(WriteTexelBytes(chain, TEXELKIT_ORDER_BIG, bytes, needed) == needed);
    CHECK(bytes[480] == 0xF8 && bytes[481] == 0x01);
    free(bytes);
  }
  DeleteDeliver(tiled);
  DeleteDeliver(chain);
  if (failures == 0) printf("placement_check: level 1 at byte 480, 8x4 in 6 rows of 24 bytes\n");
  return failures == 0 ? 0 : 1;
}
