// Every text glance prints, as CP932 bytes beside its readable form. The
// bytes are what is printed, except on a UTF-8 terminal, which gets the
// readable text (support/console.h); the message test checks the text against
// the bytes. Make the bytes of a new text with tools/cp932_literal.py; a
// plain-ASCII text is its own bytes, and its row A(name, text) says it once.
#pragma once

#include "support/message.h"

// clang-format off
#define GLANCE_MESSAGES(X, A) \
  X(kUsage, \
    "\n**** glance    Ver.%s ****\n\n書式: glance [options] InputFile\n\n" \
    "          -f fmt        テクセルのフォーマット (RGBA, YUV, CI, IA, I)\n" \
    "          -s bits       1テクセルあたりのビット数 (4, 8, 16, or 32)\n" \
    "          -t citype     パレットのタイプ (C:カラー,I:インテンシティ)\n" \
    "          -o OutputFile 出力ファイル名\n" \
    "          -B InputFile  入力ファイルに背景属性を付ける\n" \
    "          -w width      出力画像を分割する時の１枚あたりの幅\n" \
    "          -h height     出力画像を分割する時の１枚あたりの高さ\n" \
    "          -h,-H,-?      書式の表示\n", \
    "\n**** glance    Ver.%s ****\n\n\x8F\x91\x8E\xAE" ": glance [options] InputFile\n\n" \
    "          -f fmt        \x83" "e\x83" "N\x83" "Z\x83\x8B\x82\xCC\x83" "t\x83" "H\x81" "[\x83" "}\x83" "b\x83" "g (RGBA, YUV, CI, IA, I)\n" \
    "          -s bits       1\x83" "e\x83" "N\x83" "Z\x83\x8B\x82\xA0\x82\xBD\x82\xE8\x82\xCC\x83" "r\x83" "b\x83" "g\x90\x94" " (4, 8, 16, or 32)\n" \
    "          -t citype     \x83" "p\x83\x8C\x83" "b\x83" "g\x82\xCC\x83" "^\x83" "C\x83" "v (C:\x83" "J\x83\x89\x81" "[,I:\x83" "C\x83\x93\x83" "e\x83\x93\x83" "V\x83" "e\x83" "B)\n" \
    "          -o OutputFile \x8F" "o\x97\xCD\x83" "t\x83" "@\x83" "C\x83\x8B\x96\xBC\n" \
    "          -B InputFile  \x93\xFC\x97\xCD\x83" "t\x83" "@\x83" "C\x83\x8B\x82\xC9\x94" "w\x8C" "i\x91\xAE\x90\xAB\x82\xF0\x95" "t\x82\xAF\x82\xE9\n" \
    "          -w width      \x8F" "o\x97\xCD\x89\xE6\x91\x9C\x82\xF0\x95\xAA\x8A\x84\x82\xB7\x82\xE9\x8E\x9E\x82\xCC\x82" "P\x96\x87\x82\xA0\x82\xBD\x82\xE8\x82\xCC\x95\x9D\n" \
    "          -h height     \x8F" "o\x97\xCD\x89\xE6\x91\x9C\x82\xF0\x95\xAA\x8A\x84\x82\xB7\x82\xE9\x8E\x9E\x82\xCC\x82" "P\x96\x87\x82\xA0\x82\xBD\x82\xE8\x82\xCC\x8D\x82\x82\xB3\n" \
    "          -h,-H,-?      \x8F\x91\x8E\xAE\x82\xCC\x95\x5C\x8E\xA6\n") \
  A(kInvalidFormat, "invalid format\n") \
  A(kNoFiles, "No Files\n") \
  A(kNoCurrentPath, "cannot get current path\n") \
  A(kNoTemporaryFile, "cannot make Temporary File\n") \
  A(kMemoryOverflow, "memory over flow\n") \
  X(kRunConverter, "morphを実行します\n", \
    "morph\x82\xF0\x8E\xC0\x8D" "s\x82\xB5\x82\xDC\x82\xB7\n") \
  A(kCommandLine, "%s\n") \
  A(kConverterCannotRun, "\"morph.exe\" cannot run.\n") \
  A(kErrorCode, "ErrorCode is %d.\n") \
  A(kConverterFailed, "\"morph\" failed.\n") \
  X(kRunViewer, "loupeを実行します\n", \
    "loupe\x82\xF0\x8E\xC0\x8D" "s\x82\xB5\x82\xDC\x82\xB7\n") \
  A(kViewerCannotRun, "\"loupe.exe\" cannot run.\n") \
  A(kViewerFailed, "\"loupe\" failed.\n") \
  A(kChildSignal, "It was ended by signal %d.\n") \
  A(kChildSystemStatus, "It ended with system status 0x%08lX.\n") \
  A(kOutputIsInput, "the output \"%s\" would replace the input \"%s\".\n") \
  A(kPreviewIsInput, "the preview \"%s\" would replace the input \"%s\".\n")
// clang-format on

namespace glance::msg {
GLANCE_MESSAGES(SUPPORT_MESSAGE, SUPPORT_ASCII_MESSAGE)

// The version the usage text names.
inline constexpr char kVersion[] = "1.020";
}  // namespace glance::msg
