// The preview file: a full-colour PNG drawn a row at a time from the canvas,
// or an indexed one for a colour-index texture alone.
#pragma once

#include <cstdio>
#include <string>

#include "programs/loupe/canvas.h"
#include "programs/loupe/indexed_preview.h"

namespace loupe {

// False with *reason set when memory runs out or writing fails.
bool WriteCanvasPng(std::FILE* out, Canvas* canvas, std::string* reason);
bool WriteIndexedPng(std::FILE* out, const DELIVER& texture, const IndexedPlan& plan, std::string* reason);

}  // namespace loupe
