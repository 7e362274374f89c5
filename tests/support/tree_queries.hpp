#pragma once
// Questions asked of a widget tree: which texts it shows, where, how often,
// and its controls and cards by id or title.

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "ui/controls.hpp"
#include "ui/widgets.hpp"

namespace support {

inline bool has_text(const ui::Widget& root, const std::string& text) {
  const auto all = ui::texts(root);
  return std::find(all.begin(), all.end(), text) != all.end();
}

// The same for a view that may not be there (false then).
inline bool has_text(const ui::Widget* root, const std::string& text) {
  return root != nullptr && has_text(*root, text);
}

// Some text of the tree contains `part`.
inline bool has_text_containing(const ui::Widget& root, const std::string& part) {
  for (const auto& text : ui::texts(root)) {
    if (text.find(part) != std::string::npos) return true;
  }
  return false;
}

inline std::size_t count_text(const ui::Widget& root, const std::string& text) {
  const auto all = ui::texts(root);
  return static_cast<std::size_t>(std::count(all.begin(), all.end(), text));
}

// Position of a text among all texts of the tree; -1 when absent.
inline long text_position(const ui::Widget& root, const std::string& text) {
  const auto all = ui::texts(root);
  const auto found = std::find(all.begin(), all.end(), text);
  return found == all.end() ? -1 : static_cast<long>(found - all.begin());
}

inline const ui::Button* button(const ui::Widget& root, std::string_view id) {
  return dynamic_cast<const ui::Button*>(ui::find_control(root, id));
}

// Every button of the tree with this id, in tree order.
inline std::vector<const ui::Button*> buttons_with_id(const ui::Widget& root, std::string_view id) {
  std::vector<const ui::Button*> out;
  for (const auto* candidate : ui::find_all<ui::Button>(root)) {
    if (candidate->id == id) out.push_back(candidate);
  }
  return out;
}

// The ids of every button, in tree order.
inline std::vector<std::string> button_ids(const ui::Widget& root) {
  std::vector<std::string> ids;
  for (const ui::Button* candidate : ui::find_all<ui::Button>(root)) ids.push_back(candidate->id);
  return ids;
}

inline const ui::Card* card_titled(const ui::Widget& root, const std::string& title) {
  for (const ui::Card* card : ui::find_all<ui::Card>(root)) {
    if (card->title == title) return card;
  }
  return nullptr;
}

}  // namespace support
