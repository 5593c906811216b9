// Every text the loader plug-ins print, as CP932 bytes beside its readable
// form. The bytes are what is printed, except on a UTF-8 terminal, which gets
// the readable text (support/console.h); the message test checks the text
// against the bytes. Make the bytes of a new text with tools/cp932_literal.py;
// a plain-ASCII text is its own bytes, and its row A(name, text) says it once.
// "%s" entries are printf formats that take the path as it was passed in.
#pragma once

#include "support/message.h"

// clang-format off
#define PLUGIN_MESSAGES(X, A) \
  A(kBmpCannotOpen, "Cannot open \"%s\".\n") \
  A(kBmpCannotOpenLocked, "Cannot open \"%s\": another program is writing it.\n") \
  A(kBmpCannotRead, "Cannot Read \"%s\".\n") \
  A(kBmpFileHeaderShort, "Failed to Read BITMAPFILEHEADER.\n") \
  A(kBmpNotBitmap, "This is not Windows Bitmap File.\n") \
  A(kBmpInfoHeaderShort, "Failed to Read BITMAPINFOHEADER.\n") \
  A(kBmpPaletteShort, "Failed to Read Palette Data.\n") \
  A(kBmpMasksShort, "Failed to Read Mask Data.\n") \
  A(kBmpPixelsShort, "Failed to Read Pixel Data.\n") \
  A(kBmpRleRefused, "RLE Compressed Files are not supported in this version.\n") \
  A(kBmpBitCountRefused, "Bitcount 16 and 32 are not supported in this version.\n") \
  X(kSgiCannotOpen, "ファイルを開くことができません\n", \
    "\x83" "t\x83" "@\x83" "C\x83\x8B\x82\xF0\x8A" "J\x82\xAD\x82\xB1\x82\xC6\x82\xAA\x82\xC5\x82\xAB\x82\xDC\x82\xB9\x82\xF1\n") \
  X(kSgiCannotOpenLocked, "他のプログラムが書き込み中のため、ファイルを開くことができません\n", \
    "\x91\xBC\x82\xCC\x83" "v\x83\x8D\x83" "O\x83\x89\x83\x80\x82\xAA\x8F\x91\x82\xAB\x8D\x9E\x82\xDD\x92\x86\x82\xCC" \
    "\x82\xBD\x82\xDF\x81" "A\x83" "t\x83" "@\x83" "C\x83\x8B\x82\xF0\x8A" "J\x82\xAD\x82\xB1\x82\xC6\x82\xAA\x82\xC5\x82\xAB" \
    "\x82\xDC\x82\xB9\x82\xF1\n")
// clang-format on

namespace plugins::msg {
PLUGIN_MESSAGES(SUPPORT_MESSAGE, SUPPORT_ASCII_MESSAGE)
}  // namespace plugins::msg
