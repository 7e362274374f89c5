#pragma once
// The words recognized on a scanned page, kept beside its text so that the
// compact PDF can lay each one over its own place in the image.

#include <vector>

#include "ocr/ocr_word.hpp"
#include "state/scanned_page.hpp"

namespace app {

struct PageWords {
  // In reading order, boxes in pixels of the image the engine read.
  std::vector<ocr::OcrWord> words;
  // The turn the engine's preparation gave the page (OcrResult::tilt_degrees).
  double tilt_degrees = 0;
};

}  // namespace app
