#include "state/message.hpp"

namespace app {

const char* message_kind_name(const Message& message) {
  // Every kind_name is a literal, so its data is NUL-terminated.
  return std::visit([](const auto& kind) { return kind.kind_name.data(); }, message);
}

}  // namespace app
