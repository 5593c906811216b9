// Every text the loader plug-ins print, as CP932 bytes beside its readable
// form. The bytes are what is printed, except on a UTF-8 terminal, which gets
// the readable text (support/console.h); the message test checks the text
// against the bytes. Make the bytes of a new text with tools/cp932_literal.py.
// "%s" entries are printf formats that take the path as it was passed in.
#pragma once

#include "support/message.h"

// clang-format off
#define PLUGIN_MESSAGES(X) \
  X(kBmpCannotOpen, "Cannot open \"%s\".\n", "Cannot open \"%s\".\n") \
  X(kBmpCannotOpenLocked, "Cannot open \"%s\": another program is writing it.\n", \
    "Cannot open \"%s\": another program is writing it.\n") \
  X(kBmpCannotRead, "Cannot Read \"%s\".\n", "Cannot Read \"%s\".\n") \
  X(kBmpFileHeaderShort, "Failed to Read BITMAPFILEHEADER.\n", "Failed to Read BITMAPFILEHEADER.\n") \
  X(kBmpNotBitmap, "This is not Windows Bitmap File.\n", "This is not Windows Bitmap File.\n") \
  X(kBmpInfoHeaderShort, "Failed to Read BITMAPINFOHEADER.\n", "Failed to Read BITMAPINFOHEADER.\n") \
  X(kBmpPaletteShort, "Failed to Read Palette Data.\n", "Failed to Read Palette Data.\n") \
  X(kBmpMasksShort, "Failed to Read Mask Data.\n", "Failed to Read Mask Data.\n") \
  X(kBmpPixelsShort, "Failed to Read Pixel Data.\n", "Failed to Read Pixel Data.\n") \
  X(kBmpRleRefused, "RLE Compressed Files are not supported in this version.\n", \
    "RLE Compressed Files are not supported in this version.\n") \
  X(kBmpBitCountRefused, "Bitcount 16 and 32 are not supported in this version.\n", \
    "Bitcount 16 and 32 are not supported in this version.\n") \
  X(kSgiCannotOpen, "ファイルを開くことができません\n", \
    "\x83" "t\x83" "@\x83" "C\x83\x8B\x82\xF0\x8A" "J\x82\xAD\x82\xB1\x82\xC6\x82\xAA\x82\xC5\x82\xAB\x82\xDC\x82\xB9\x82\xF1\n") \
  X(kSgiCannotOpenLocked, "他のプログラムが書き込み中のため、ファイルを開くことができません\n", \
    "\x91\xBC\x82\xCC\x83" "v\x83\x8D\x83" "O\x83\x89\x83\x80\x82\xAA\x8F\x91\x82\xAB\x8D\x9E\x82\xDD\x92\x86\x82\xCC" \
    "\x82\xBD\x82\xDF\x81" "A\x83" "t\x83" "@\x83" "C\x83\x8B\x82\xF0\x8A" "J\x82\xAD\x82\xB1\x82\xC6\x82\xAA\x82\xC5\x82\xAB" \
    "\x82\xDC\x82\xB9\x82\xF1\n")
// clang-format on

namespace plugins::msg {
#define PLUGIN_DEFINE_MESSAGE(name, text, bytes) inline constexpr support::Message name{text, bytes};
PLUGIN_MESSAGES(PLUGIN_DEFINE_MESSAGE)
#undef PLUGIN_DEFINE_MESSAGE
}  // namespace plugins::msg
