/*
 * texelkit: textures for the target texture unit, in twelve texel types.
 *
 * Synopsis
 *   DeliverHeader h = {0};
 *   h.width = 64; h.height = 32; h.fmt = TEXELKIT_FMT_RGBA; h.siz = TEXELKIT_SIZ_32;
 *   h.layout = TEXELKIT_LAYOUT_PLAIN;
 *   DELIVER *rgba = CreateDeliver(h);          // texels zero-filled, fill them
 *   DELIVER *ci = ChangeType(rgba, CI4_RGBA);  // new container, 16-entry palette
 *   DeleteDeliver(ci);
 *   DeleteDeliver(rgba);
 *
 * Ownership: every container is allocated and released by this library. A
 * function that returns a DELIVER hands a new one to its caller, who releases
 * it with DeleteDeliver. No other export changes or releases a container it is
 * given.
 *
 * Messages: failures print one line each to standard output (CP932 text) and
 * flush it at once; results say what failed (null, 0 or 255).
 *
 * Byte order: 16- and 32-bit texels and palette entries are little-endian
 * words in memory on every host; WriteTexelBytes and WritePaletteBytes give
 * them in big or little byte order.
 *
 * ChangeType to the type the texture already has is not a copy: it returns
 * null, printing nothing.
 *
 * Only the low 8 bits of a fmt, siz, layout, mipmapLevels or TexelType
 * argument count.
 *
 * This header is plain C99 and C++.
 */
#ifndef TEXELKIT_TEXELKIT_H
#define TEXELKIT_TEXELKIT_H

#include <stdint.h>

#if defined(_WIN32)
#if defined(TEXELKIT_BUILDING)
#define TEXELKIT_API __declspec(dllexport)
#else
/* Callers reach the functions through the import library's stubs. Without
 * dllimport the same objects also link straight against the library's own
 * objects, as the tests of the plug-ins do. */
#define TEXELKIT_API
#endif
#else
#define TEXELKIT_API __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* A texel type: one of the twelve constants below, or TEXELKIT_NO_TYPE. */
typedef uint8_t TexelType;

enum {
  I4 = 0,
  I8 = 1,
  IA31 = 2,
  IA44 = 3,
  IA88 = 4,
  RGBA5551 = 5,
  RGBA8888 = 6,
  YUV = 7,
  CI4_RGBA = 8,
  CI8_RGBA = 9,
  CI4_IA = 10,
  CI8_IA = 11,
  TEXELKIT_TYPE_COUNT = 12,
  TEXELKIT_NO_TYPE = 255
};

/* Storage format codes (DeliverHeader.fmt). */
enum { TEXELKIT_FMT_RGBA = 0, TEXELKIT_FMT_YUV = 1, TEXELKIT_FMT_CI = 2, TEXELKIT_FMT_IA = 3, TEXELKIT_FMT_I = 4 };

/* Texel size codes (DeliverHeader.siz): 4 << siz bits per texel. */
enum { TEXELKIT_SIZ_4 = 0, TEXELKIT_SIZ_8 = 1, TEXELKIT_SIZ_16 = 2, TEXELKIT_SIZ_32 = 3 };

/* Palette types (DeliverHeader.paletteType), meaningful when fmt is CI:
 * entries are RGBA5551 words (colour) or IA88 words (intensity). */
#define PaletteColor 0x8000u
#define PaletteIntensity 0xC000u

/* Layouts (DeliverHeader.layout): 0 and 1 are tiled, 2 is plain rows. */
enum { TEXELKIT_LAYOUT_TILED = 0, TEXELKIT_LAYOUT_TILED_ALT = 1, TEXELKIT_LAYOUT_PLAIN = 2 };

/* Description of one texture. The library fills it at creation. */
typedef struct DeliverHeader {
  char name[16];        /* texture name, NUL-padded, at most 8 bytes of text from loaders */
  uint32_t width;       /* texels per row, at least 1 */
  uint32_t height;      /* rows, at least 1 */
  uint32_t pitch;       /* bytes per plain row, computed from width and siz */
  uint8_t fmt;          /* TEXELKIT_FMT_* */
  uint8_t siz;          /* TEXELKIT_SIZ_* */
  uint8_t paletteBank;  /* 4-bit CI: entries 16*paletteBank .. +15 are used */
  uint8_t mipmapLevels; /* levels below the base image, 0..7 */
  uint32_t paletteType; /* PaletteColor, PaletteIntensity or 0 */
  int32_t overlap;      /* non-zero: tiles and mipmaps carry a border */
  uint8_t layout;       /* TEXELKIT_LAYOUT_* */
  uint8_t hasTiles;     /* 1 when the tile fields describe the texture */
  uint16_t tileWidth;
  uint16_t tileHeight;
  uint16_t tileColumns; /* full tile columns; one narrower column follows */
  uint16_t tileRows;    /* full tile rows; one lower row follows */
} DeliverHeader;

/* The texture container. palette holds 256 little-endian 16-bit entries and is
 * present exactly when fmt is CI. texels holds texelBytes bytes of texel data
 * (plain rows of pitch bytes, row 0 first, for layout 2). */
typedef struct DELIVER {
  DeliverHeader* header;
  uint16_t* palette;
  uint8_t* texels;
  uint32_t texelBytes;
} DELIVER;

/* The texel type for fmt, siz and (for CI) paletteType; 255 when there is
 * none. Prints nothing. */
TEXELKIT_API TexelType GetFmtSiz(unsigned fmt, unsigned siz, uint32_t paletteType);

/* 1 when fmt and siz name a texel type, else 0. Prints nothing. */
TEXELKIT_API int IsFmtSizUsable(unsigned fmt, unsigned siz);

/* 1 when the container can be read: record, header, texels (and palette for
 * CI) present, fmt/siz usable and pitch large enough. On 0 prints the reason. */
TEXELKIT_API int IsDeliverUsable(const DELIVER* deliver);

/* The container's texel type; 255 when it is not usable (reason printed) or its
 * codes name no type (nothing printed). */
TEXELKIT_API TexelType GetFmtSizFromDeliver(const DELIVER* deliver);

/* Releases the container and all its blocks. Null does nothing. */
TEXELKIT_API void DeleteDeliver(DELIVER* deliver);

/* A new container of the given size and type, its palette and texels
 * zero-filled, or null after printing why. The caller releases it with
 * DeleteDeliver. */
TEXELKIT_API DELIVER* CreateDeliverFromParameter(uint32_t width, uint32_t height, unsigned fmt, unsigned siz,
                                                 int32_t overlap, uint32_t paletteType, unsigned layout,
                                                 unsigned mipmapLevels);

/* CreateDeliverFromParameter with the header's width, height, fmt, siz,
 * overlap, paletteType, layout and mipmapLevels; its other fields, name
 * included, are ignored (the new name is all zero). */
TEXELKIT_API DELIVER* CreateDeliver(DeliverHeader header);

/* A new plain container (layout 2, no mipmaps) holding the texture converted
 * to `type`, with the source's size, name and overlap; the source is not
 * changed. `type` must differ from the source's own type: converting to the
 * same type gives null (nothing printed), never a copy. Null also when the
 * source is not usable (reason printed), when `type` is above 11 (nothing
 * printed), or when a step fails (its messages printed). The caller releases
 * the result with DeleteDeliver. */
TEXELKIT_API DELIVER* ChangeType(const DELIVER* deliver, unsigned type);

/* Options of ChangeTypeWithOptions. Every field at zero means "as
 * ChangeType": a record of all zeros (or a null pointer) gives exactly
 * ChangeType's bytes. Set `size` to sizeof(ChangeTypeOptions); fields that
 * end beyond `size` count as zero, so a caller built against an older, shorter
 * record keeps working. Bytes past the fields this library knows, up to
 * `size`, must be zero, and so must `reserved` (room for later fields). */
typedef struct ChangeTypeOptions {
  uint32_t size;           /* bytes of the record the caller fills; 0: all defaults */
  uint8_t quality;         /* TEXELKIT_QUALITY_* */
  uint8_t refineRounds;    /* refinement rounds of a refined palette; 0: 8 */
  uint8_t dither;          /* TEXELKIT_DITHER_* */
  uint8_t alphaThreshold;  /* 1-bit alpha: opaque at or above it; 0: 128 (ChangeType's rule) */
  uint16_t ditherStrength; /* 1..256 in 1/256 steps; 0: 256 (full strength) */
  uint16_t flags;          /* TEXELKIT_OPTION_* bits */
  uint32_t reserved[13];   /* zero */
} ChangeTypeOptions;

/* ChangeTypeOptions.quality: PLAIN keeps ChangeType's palettes and rounding;
 * REFINED builds palettes by a squared-error median cut refined with k-means
 * and finished in the entry precision, and rounds direct types to nearest. */
enum { TEXELKIT_QUALITY_PLAIN = 0, TEXELKIT_QUALITY_REFINED = 1 };

/* ChangeTypeOptions.dither: error diffusion (Floyd-Steinberg, serpentine)
 * or an 8x8 ordered (Bayer) pattern. Applies to RGBA5551, IA31, IA44, I4 and
 * the four colour-index types. */
enum { TEXELKIT_DITHER_NONE = 0, TEXELKIT_DITHER_DIFFUSION = 1, TEXELKIT_DITHER_ORDERED = 2 };

/* Transparent texels: alpha below alphaThreshold for the types with 1-bit
 * alpha (RGBA5551, IA31, CI4_RGBA, CI8_RGBA). Where alpha has more bits, a
 * threshold that is set turns alpha below it to 0, and by default only alpha
 * 0 counts as transparent. */

/* ChangeTypeOptions.flags. DITHER_ALPHA: alpha is dithered too (else it is
 * thresholded or rounded). TRANSPARENT_INDEX0: a refined palette's shared
 * transparent entry is entry 0 (else it follows the others). BLEED:
 * transparent texels take the colours of their nearest opaque neighbours,
 * opaque texels unchanged. */
#define TEXELKIT_OPTION_DITHER_ALPHA 0x0001u
#define TEXELKIT_OPTION_TRANSPARENT_INDEX0 0x0002u
#define TEXELKIT_OPTION_BLEED 0x0004u

/* 1 when the options can be used (null counts as all defaults), else 0.
 * Prints nothing. */
TEXELKIT_API int IsChangeTypeOptionsUsable(const ChangeTypeOptions* options);

/* ChangeType with options: a new plain container (layout 2, no mipmaps) of
 * `type`, the source unchanged. With default options the result is byte for
 * byte ChangeType's, with the same nulls and messages. Null, after printing
 * why, when the options are not usable; otherwise null as ChangeType. The
 * caller releases the result with DeleteDeliver. */
TEXELKIT_API DELIVER* ChangeTypeWithOptions(const DELIVER* deliver, unsigned type, const ChangeTypeOptions* options);

/* A palette for several textures. Entries are RGBA5551 words for the colour
 * types (CI4_RGBA, CI8_RGBA) and IA88 words for the intensity types, as in a
 * container's palette. Entry i is pinned when bit (i & 7) of pinned[i >> 3]
 * is set: the builders below keep its word as the caller put it and fill the
 * other entries around it. count is the number of entries in use, 1..256: a
 * conversion against the palette searches entries 0 .. count - 1 only (for
 * 4-bit types, those of the bank). reserved must be zero. */
typedef struct TexelkitPalette {
  uint16_t entries[256];
  uint8_t pinned[32];
  uint16_t count;
  uint16_t reserved[7];
} TexelkitPalette;

/* One palette of `type` (a colour-index type: 16 entries for CI4_*, 256 for
 * CI8_*) for `count` >= 1 source textures, built from the histogram of all
 * their texels, each counted once, after the options' alpha rule and
 * bleeding. With quality PLAIN it is the median cut of ChangeType over the
 * sources as RGBA5551 (colour) or IA88 (intensity) texels; with REFINED the
 * refined palette of ChangeTypeWithOptions. For one source whose conversion
 * passes through that type (any colour source for a colour type, any
 * non-index source for an intensity type) the entries are those the
 * conversion of that source alone puts in its palette. Pinned entries (of the
 * first 16 or 256) stay; texels of a pinned entry's exact value are left to
 * it, and a pinned transparent entry (alpha 0) stands for the transparent
 * texels. Sets `count` and the unpinned entries; entries past the type's
 * size are set to 0 unless pinned. 1 on success; 0 after printing why
 * (unusable source, bad arguments, or storage), the palette then unchanged. */
TEXELKIT_API int BuildSharedPalette(const DELIVER* const* sources, unsigned count, unsigned type,
                                    const ChangeTypeOptions* options, TexelkitPalette* palette);

/* A new plain container of the colour-index `type` holding the source's
 * texels mapped to the nearest entries of `palette` (no palette is built),
 * dithered as the options say. For CI8_* entries 0 .. count - 1 are searched;
 * for CI4_* the 16 entries of bank `paletteBank` (0..15, entries
 * 16 * paletteBank .. + 15, those below count), and the result's header
 * names that bank. The result's palette is all 256 words of `palette`. With
 * default options texels are matched as ChangeType matches them, so a
 * palette built by BuildSharedPalette from this source alone gives
 * ChangeType's (or ChangeTypeWithOptions') bytes. Null after printing why
 * when an argument is bad or a step fails; the caller releases the result
 * with DeleteDeliver. */
TEXELKIT_API DELIVER* ChangeTypeWithPalette(const DELIVER* deliver, unsigned type, const TexelkitPalette* palette,
                                            unsigned paletteBank, const ChangeTypeOptions* options);

/* Places `count` (1 to 4096) source textures in the 16 banks of one 256-entry
 * palette for the 4-bit `type` (CI4_RGBA or CI4_IA) and writes each one's
 * bank to banks[i]. Textures share a bank when together their values (as for
 * BuildSharedPalette) fit its entries exactly, and then each one's values are
 * exact; with more groups than banks, the two whose merge adds the least
 * squared error are merged until 16 are left, and a bank that cannot hold its
 * values exactly gets the refined palette of their union. Pinned entries must
 * be among the first 16: pinned entry p is entry p of every bank. Each bank
 * in use is filled (unused entries repeat its first one), count is 16 x the
 * banks in use, and the banks are numbered in the order of their first
 * texture. 1 on success; 0 after printing why, palette and banks then
 * unchanged. */
TEXELKIT_API int AssignPaletteBanks(const DELIVER* const* sources, unsigned count, unsigned type,
                                    const ChangeTypeOptions* options, TexelkitPalette* palette, uint8_t* banks);
/* Mipmap filters of TexelkitFill: a 2x2 average, or a sharper 8-tap
 * Kaiser-windowed sinc (taps -2 -6 15 57 57 15 -6 -2, per axis, out of 128),
 * its edge texels repeated beyond the image. */
enum { TEXELKIT_FILTER_BOX = 0, TEXELKIT_FILTER_KAISER = 1 };

/* Options of FillDeliver. A null pointer or all zeros: box filter, levels
 * converted as ChangeType converts. */
typedef struct TexelkitFill {
  uint32_t size;                       /* sizeof(TexelkitFill), or 0 for all defaults */
  uint8_t filter;                      /* TEXELKIT_FILTER_* */
  uint8_t reserved8[3];                /* zero */
  const ChangeTypeOptions* conversion; /* how each level becomes the target's type; null: ChangeType's */
  uint32_t reserved[4];                /* zero */
} TexelkitFill;

/* Fills `target`, a container made by CreateDeliverFromParameter of any
 * layout and mipmapLevels, from `source`, a plain texture (layout 2, no
 * mipmaps) of the same width and height and any type. Level 0 is the source
 * converted to the target's type; each smaller level is filtered from the
 * level above in linear light with alpha-weighted averaging and then
 * converted. A colour-index target keeps the palette (and paletteBank) of its
 * level 0 for every level. Texels are arranged as docs/bank-format.md
 * describes ("Texel arrangement"). 1 on success; 0 after printing why, the
 * target's texels then undefined. The same input gives the same bytes on
 * every platform. */
TEXELKIT_API int FillDeliver(DELIVER* target, const DELIVER* source, const TexelkitFill* fill);

/* Where a mipmap level or a tile lies in a container's texels; every
 * offset counts bytes from the start of `texels`. The split types (YUV, and
 * RGBA8888 in tiles or a mipmap chain) store each texel as two halves: the
 * low-order bytes of its word in the rows at `offset`, the high-order bytes
 * in the rows at `secondOffset`. Other arrangements leave the second fields
 * 0. docs/bank-format.md ("Texel arrangement") has the full rules. */
typedef struct TexelkitPlacement {
  uint32_t offset;       /* first byte of the first stored row */
  uint32_t width;        /* texels: a level's image, or a tile with its overlap column */
  uint32_t height;       /* rows: a level's image, or a tile with its overlap row */
  uint32_t pitch;        /* bytes from one stored row to the next; 0 for the level of a tiled container */
  uint32_t rows;         /* stored rows (a mipmap level's overlap border included) */
  uint32_t bytes;        /* bytes from offset: rows x pitch, or all texelBytes for a plain or tiled container */
  uint32_t x;            /* a tile's first column in the image; 0 for a level */
  uint32_t y;            /* a tile's first row in the image; 0 for a level */
  uint32_t secondOffset; /* split types: first byte of the rows of second halves */
  uint32_t secondPitch;  /* split types: bytes from one row of second halves to the next */
  uint32_t secondBytes;  /* split types: bytes at secondOffset (a tile's whole 2048-byte block) */
  uint32_t reserved[5];  /* set to 0 */
} TexelkitPlacement;

/* Where level `level` of the container lies: 0 is the base image, 1 ..
 * mipmapLevels the smaller images of a mipmap chain. A plain container's one
 * level is its rows; a tiled container's is its whole block (pitch 0: the
 * rows lie in the tiles, see GetTilePlacement). 1 with *placement filled; 0,
 * *placement unchanged, when an argument is null, the container is not one
 * CreateDeliverFromParameter makes (its header and texelBytes disagree) or
 * `level` is above mipmapLevels. Prints nothing. */
TEXELKIT_API int GetLevelPlacement(const DELIVER* deliver, unsigned level, TexelkitPlacement* placement);

/* Where tile (`row`, `column`) of a tiled container (layout 0 or 1, no
 * mipmaps) lies. Rows 0 .. tileRows and columns 0 .. tileColumns are tiles:
 * the last row and column are the lower and narrower ones. Tiles follow each
 * other row of tiles by row, left to right. A stored row holds width texels,
 * except that a row of an odd number of 4-bit texels whose bytes are a
 * multiple of 8 drops its last texel. 1 with *placement filled; 0,
 * *placement unchanged, for a null argument, a container that is plain,
 * mipmapped or not one creation makes, or a tile beyond the grid. Prints
 * nothing. */
TEXELKIT_API int GetTilePlacement(const DELIVER* deliver, unsigned row, unsigned column, TexelkitPlacement* placement);

/* Byte orders of WriteTexelBytes and WritePaletteBytes. BIG: each 16- or
 * 32-bit word most significant byte first (an RGBA8888 texel as R, G, B, A);
 * LITTLE: as the container holds them. The halves of split types in tiles
 * and chains are turned as halves (RGBA8888: 16-bit words; YUV: bytes). 4-
 * and 8-bit texels are bytes in either order. */
enum { TEXELKIT_ORDER_BIG = 0, TEXELKIT_ORDER_LITTLE = 1 };

/* Writes the container's texelBytes bytes of texels in `order` to `out`, the
 * bytes morph's raw texel file holds for it. Returns the number of bytes
 * the texels take (texelBytes); writes only when `out` is not null and
 * `capacity` is at least that, so a call with a null `out` asks the size. 0
 * for a null or unusable container, a block of no bytes or an unknown order.
 * Allocates and prints nothing. */
TEXELKIT_API uint32_t WriteTexelBytes(const DELIVER* deliver, unsigned order, uint8_t* out, uint32_t capacity);

/* Writes the 256 palette entries of a colour-index container in `order` to
 * `out`: 512 bytes, those of morph's raw palette file. Returns 512, writing
 * only when `out` is not null and `capacity` is at least 512; 0 for a null or
 * unusable container, one that is not colour-index or an unknown order.
 * Allocates and prints nothing. */
TEXELKIT_API uint32_t WritePaletteBytes(const DELIVER* deliver, unsigned order, uint8_t* out, uint32_t capacity);

#ifdef __cplusplus
}
#endif

#endif /* TEXELKIT_TEXELKIT_H */
