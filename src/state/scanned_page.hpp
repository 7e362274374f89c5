#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "devices/service.hpp"
#include "platform/shared_bytes.hpp"
#include "ui/widgets.hpp"

namespace app {

using CropSelection = ui::CropSelection;

// The words the engine read on a page with their boxes (scan/page_words.hpp
// defines it): only the scan layer looks inside, the state carries it.
struct PageWords;

// One captured page. Copies share the two byte buffers; the identity of
// `encoded_image` names the page for recognition results.
struct ScannedPage {
  std::string status_text;
  std::string language_name;
  std::optional<std::string> recognized_text;
  platform::SharedBytes encoded_image;
  platform::SharedBytes pixels;  // RGBA
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  bool recognition_stale = false;
  bool recognition_running = false;
  // How the page was scanned, which the compact PDF stores it by; 0 dpi when
  // not known.
  devices::ColorMode color_mode = devices::ColorMode::Color;
  std::uint16_t resolution_dpi = 0;
  // Read from this very image; dropped with the text when the image changes,
  // so the boxes always match the pixels.
  std::shared_ptr<const PageWords> words;
  friend bool operator==(const ScannedPage&, const ScannedPage&) = default;
};

}  // namespace app
