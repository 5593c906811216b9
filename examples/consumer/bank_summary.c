/* bank_summary BANK...: one line per texture of each texture bank (the format
 * is in docs/bank-format.md): its name, size, texel type and place, and a
 * checksum of the texture converted to RGBA8888 by libtexelkit, so that a run
 * can be compared with the expected lines. Status 1 for a bank it cannot
 * read. */
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "texelkit/texelkit.h"

enum { kHeaderBytes = 12, kRecordBytes = 68, kPaletteBytes = 512 };

static const char* const kTypeNames[TEXELKIT_TYPE_COUNT] = {
    "I4", "I8", "IA31", "IA44", "IA88", "RGBA5551", "RGBA8888", "YUV", "CI4_RGBA", "CI8_RGBA", "CI4_IA", "CI8_IA"};

static uint32_t Le32(const unsigned char* p) {
  return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24;
}

/* FNV-1a over the bytes. */
static uint32_t Checksum(const uint8_t* bytes, size_t count) {
  uint32_t hash = 2166136261u;
  size_t i;
  for (i = 0; i < count; ++i) hash = (hash ^ bytes[i]) * 16777619u;
  return hash;
}

/* The whole file, or null. */
static unsigned char* ReadFile(const char* path, size_t* size) {
  FILE* file = fopen(path, "rb");
  unsigned char* data = NULL;
  long length;
  if (file == NULL) return NULL;
  if (fseek(file, 0, SEEK_END) == 0 && (length = ftell(file)) > 0 && fseek(file, 0, SEEK_SET) == 0) {
    data = malloc((size_t)length);
    if (data != NULL && fread(data, 1, (size_t)length, file) != (size_t)length) {
      free(data);
      data = NULL;
    }
    *size = (size_t)length;
  }
  fclose(file);
  return data;
}

/* Prints one texture; returns the bytes it takes in the file, or 0 when the
 * record does not fit in `left` bytes or names no texel type. */
static size_t PrintTexture(const unsigned char* record, size_t left, unsigned index) {
  DeliverHeader header;
  DELIVER* texture;
  DELIVER* rgba;
  TexelType type;
  size_t size = kRecordBytes;
  uint32_t texelBytes;
  if (left < kRecordBytes) return 0;
  memset(&header, 0, sizeof header);
  memcpy(header.name, record + 12, sizeof header.name);
  header.name[sizeof header.name - 1] = '\0';
  type = GetFmtSiz(record[40], record[41], Le32(record + 44));
  if (type == TEXELKIT_NO_TYPE) return 0;
  texture = CreateDeliverFromParameter(Le32(record + 28), Le32(record + 32), record[40], record[41], 0,
                                       Le32(record + 44), TEXELKIT_LAYOUT_PLAIN, 0);
  if (texture == NULL) return 0;
  texture->header->paletteBank = record[42];
  texelBytes = Le32(record + 64);
  if (record[40] == TEXELKIT_FMT_CI) {
    if (left - size < kPaletteBytes) size = 0;
    if (size != 0) {
      unsigned i;
      for (i = 0; i < 256; ++i) texture->palette[i] = (uint16_t)(record[size + 2 * i] | record[size + 2 * i + 1] << 8);
      size += kPaletteBytes;
    }
  }
  if (size == 0 || texelBytes != texture->texelBytes || left - size < texelBytes) {
    DeleteDeliver(texture);
    return 0;
  }
  memcpy(texture->texels, record + size, texelBytes);
  size += texelBytes;

  rgba = ChangeType(texture, RGBA8888);
  if (rgba == NULL) {
    DeleteDeliver(texture);
    return 0;
  }
  printf("  %u %-8s %3lux%-3lu %-8s at %3lu,%-3lu%s rgba %08lx\n", index, header.name, (unsigned long)Le32(record + 28),
         (unsigned long)Le32(record + 32), kTypeNames[type], (unsigned long)Le32(record),
         (unsigned long)Le32(record + 4), (record[8] & 1) ? " background" : "",
         (unsigned long)Checksum(rgba->texels, rgba->texelBytes));
  DeleteDeliver(rgba);
  DeleteDeliver(texture);
  return size;
}

static int PrintBank(const char* path) {
  size_t size = 0, offset = kHeaderBytes;
  unsigned char* data = ReadFile(path, &size);
  uint32_t count, i;
  const char* name = strrchr(path, '/');
  int ok = 0;
  if (data != NULL && size >= kHeaderBytes && memcmp(data, "TXBK", 4) == 0 && data[4] == 1 && data[5] == 0) {
    count = Le32(data + 8);
    printf("%s: %lu texture(s)\n", name != NULL ? name + 1 : path, (unsigned long)count);
    ok = 1;
    for (i = 0; i < count && ok; ++i) {
      const size_t used = PrintTexture(data + offset, size - offset, (unsigned)i);
      ok = used != 0;
      offset += used;
    }
    ok = ok && offset == size;
  }
  free(data);
  if (!ok) printf("%s: not a texture bank this program reads\n", path);
  return ok;
}

int main(int argc, char** argv) {
  int status = 0, i;
  for (i = 1; i < argc; ++i) {
    if (!PrintBank(argv[i])) status = 1;
  }
  return status;
}
