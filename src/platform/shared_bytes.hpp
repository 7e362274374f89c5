#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace platform {

// Bytes shared between threads and views without copying: page images,
// pixels, previews. Never written after they are shared; an edit makes a new
// buffer, so the pointer names the content.
using SharedBytes = std::shared_ptr<const std::vector<std::uint8_t>>;

}  // namespace platform
