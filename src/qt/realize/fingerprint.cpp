/*
 * Computes a 64-bit fingerprint for every node of a widget tree, bottom-up. A node's value mixes
 * its kind, the fields that affect what it shows, its child count and each child's fingerprint in
 * order. The recursive call records each node's value in the table, keyed by node address, which
 * the realizer uses to match new subtrees with old widgets. Hasher folds typed values into one
 * running state, so the order of add calls is part of the result.
 */
#include "qt/realize/fingerprint.hpp"

#include <bit>
#include <cmath>
#include <functional>
#include <string_view>

#include "ui/widgets.hpp"

namespace qthost {
namespace {

class Hasher {
 public:
  Hasher& add(std::uint64_t value) {
    // splitmix64 over the running state: cheap, and good enough that equal
    // fingerprints mean equal content in practice.
    state_ += 0x9e3779b97f4a7c15ULL + value;
    std::uint64_t z = state_;
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    state_ = z ^ (z >> 31);
    return *this;
  }
  // Adds the length before the hash of the bytes, so adjacent strings split differently give
  // different sequences: "ab" then "c" differs from "a" then "bc".
  Hasher& add(std::string_view text) {
    add(text.size());
    return add(std::hash<std::string_view>{}(text));
  }
  Hasher& add(bool value) { return add(std::uint64_t{value ? 1u : 0u}); }
  // The int is sign-extended to 64 bits first, so -1 adds a value with all bits set.
  Hasher& add(int value) {
    return add(static_cast<std::uint64_t>(static_cast<std::int64_t>(value)));
  }
  Hasher& add(double value) {
    // Every NaN is replaced by one canonical NaN, so NaNs with different payloads fingerprint
    // alike. +0.0 and -0.0 keep distinct bit patterns and so fingerprint differently.
    if (std::isnan(value)) value = std::nan("");
    return add(std::bit_cast<std::uint64_t>(value));
  }
  template <typename T>
  Hasher& add(const std::optional<T>& value) {
    add(value.has_value());
    if (value) add(*value);
    return *this;
  }
  // Adds the buffer's address, not its bytes: two image buffers holding equal pixels at different
  // addresses give different fingerprints.
  Hasher& add(const void* pointer) { return add(reinterpret_cast<std::uintptr_t>(pointer)); }
  std::uint64_t value() const { return state_; }

 private:
  std::uint64_t state_ = 0;
};

// The kind is added first, so two kinds with coincidentally equal fields still differ. Each case
// adds only what the widget shows; for example, a Button adds its id, label, icon, style and size
// hint.
void add_own(Hasher& h, const ui::Widget& widget) {
  using ui::Kind;
  h.add(static_cast<int>(widget.kind()));
  switch (widget.kind()) {
    case Kind::Container: {
      const auto& w = static_cast<const ui::Container&>(widget);
      h.add(w.max_width).add(w.width).add(w.height).add(w.card_look);
      break;
    }
    case Kind::Text: {
      const auto& w = static_cast<const ui::Text&>(widget);
      h.add(std::string_view(w.text)).add(w.size).add(w.heavy).add(w.secondary);
      break;
    }
    case Kind::Button: {
      const auto& w = static_cast<const ui::Button&>(widget);
      h.add(std::string_view(w.id)).add(std::string_view(w.label)).add(w.icon);
      h.add(static_cast<int>(w.style)).add(w.size_hint);
      break;
    }
    case Kind::Banner: {
      const auto& w = static_cast<const ui::Banner&>(widget);
      h.add(static_cast<int>(w.tone)).add(std::string_view(w.title)).add(w.detail.has_value());
      if (w.detail) h.add(std::string_view(*w.detail));
      h.add(w.dark_theme);
      break;
    }
    case Kind::Card: {
      const auto& w = static_cast<const ui::Card&>(widget);
      h.add(w.title.has_value());
      if (w.title) h.add(std::string_view(*w.title));
      // Only whether an action and content exist is recorded here.
      h.add(w.action != nullptr).add(w.content != nullptr);
      break;
    }
    case Kind::CardGrid: {
      const auto& w = static_cast<const ui::CardGrid&>(widget);
      h.add(w.min_card_width).add(w.max_card_width);
      break;
    }
    case Kind::ProgressBar: {
      const auto& w = static_cast<const ui::ProgressBar&>(widget);
      h.add(w.fraction).add(std::string_view(w.label));
      break;
    }
    case Kind::PagePreview: {
      const auto& w = static_cast<const ui::PagePreview&>(widget);
      h.add(std::string_view(w.label)).add(std::uint64_t{w.page}).add(std::uint64_t{w.page_count});
      break;
    }
    case Kind::Icon: {
      const auto& w = static_cast<const ui::Icon&>(widget);
      h.add(w.number).add(w.size);
      break;
    }
    case Kind::Image: {
      const auto& w = static_cast<const ui::Image&>(widget);
      h.add(static_cast<const void*>(w.pixels.get())).add(std::uint64_t{w.width});
      h.add(std::uint64_t{w.height}).add(std::string_view(w.label));
      break;
    }
    case Kind::ImageCropEditor: {
      const auto& w = static_cast<const ui::ImageCropEditor&>(widget);
      h.add(static_cast<const void*>(w.pixels.get())).add(std::uint64_t{w.width});
      h.add(std::uint64_t{w.height});
      break;
    }
    case Kind::Toggle: {
      h.add(std::string_view(static_cast<const ui::Toggle&>(widget).label));
      break;
    }
    case Kind::ToggleGroup: {
      const auto& w = static_cast<const ui::ToggleGroup&>(widget);
      // The option count comes before the options, so a list cannot match another list whose texts
      // merely concatenate the same way.
      h.add(std::string_view(w.id)).add(std::string_view(w.label)).add(w.options.size());
      for (const auto& option : w.options) h.add(std::string_view(option));
      break;
    }
    case Kind::Dropdown: {
      const auto& w = static_cast<const ui::Dropdown&>(widget);
      h.add(std::string_view(w.id)).add(std::string_view(w.label));
      h.add(std::string_view(w.placeholder)).add(w.options.size());
      for (const auto& option : w.options) {
        h.add(std::string_view(option.value)).add(std::string_view(option.label));
      }
      h.add(w.current.has_value());
      if (w.current) h.add(std::string_view(*w.current));
      break;
    }
    case Kind::NumberInput: {
      const auto& w = static_cast<const ui::NumberInput&>(widget);
      h.add(std::string_view(w.id)).add(std::string_view(w.label)).add(w.min).add(w.max);
      break;
    }
    case Kind::TextInput: {
      // The value is part of what it shows: a field whose text the
      // application changed is realized anew, never rewritten under the
      // user's cursor.
      const auto& w = static_cast<const ui::TextInput&>(widget);
      h.add(std::string_view(w.id)).add(std::string_view(w.label));
      h.add(std::string_view(w.placeholder)).add(std::string_view(w.value));
      break;
    }
    // Application widgets are told apart here only by their short name; what they show comes in
    // through their children.
    case Kind::Custom:
      h.add(widget.short_name());
      break;
    // Pure layout kinds add nothing beyond their kind; their children carry the rest.
    case Kind::Column:
    case Kind::Row:
    case Kind::Scrollable:
    case Kind::Spacer:
    case Kind::Divider:
      break;
  }
}

}  // namespace

// A null child adds zero in its slot, so it still counts toward the size and keeps later children
// in position. For example, children {A, null} add a count of 2, then A's fingerprint, then 0.
Fingerprint fingerprint(const ui::Widget& root, FingerprintTable& table) {
  Hasher h;
  add_own(h, root);
  const auto children = root.children();
  h.add(children.size());
  for (const ui::Widget* child : children) {
    h.add(child ? fingerprint(*child, table) : std::uint64_t{0});
  }
  table[&root] = h.value();
  return h.value();
}

}  // namespace qthost
