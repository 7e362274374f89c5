/*
 * Builds a push button from a toolkit button model: the model's id names the object, its label
 * becomes the text and accessible name, and a back control gets a "Back to" name and an Escape
 * shortcut. A click runs the stored action and then the host's after-input callback. rebind
 * replaces only the stored action, so the label, icon and style stay as first built.
 */
#include "qt/controls/action_button.hpp"

#include <QShortcut>
#include <algorithm>
#include <string_view>

#include "qt/controls/icons.hpp"
#include "qt/controls/theme.hpp"

namespace qthost {
namespace {
constexpr int kIconSize = 20;
// Fusion's buttons hug their label; a little air reads as a button.
constexpr int kExtraWidth = 16;
}  // namespace

// True for "back" itself or for an id ending in ".back": "scan.back" matches, while "feedback"
// does not because the character before "back" is not a dot.
bool is_back_control(const std::string& id) {
  constexpr std::string_view kBack = "back";
  return id == kBack || (id.size() > kBack.size() && id.ends_with(kBack) &&
                         id[id.size() - kBack.size() - 1] == '.');
}

ActionButton::ActionButton(const ui::Button& model, AfterInput after_input, QWidget* parent)
    : FocusButton(QString::fromStdString(model.label), parent), action_(model.on_action) {
  setObjectName(QString::fromStdString(model.id));
  setAccessibleName(is_back_control(model.id) ? QStringLiteral("Back to %1").arg(text()) : text());
  setMinimumHeight(std::max(0, model.size_hint));
  setCursor(Qt::PointingHandCursor);
  if (model.icon) {
    setIcon(qthost::icon(*model.icon));
    setIconSize(QSize(kIconSize, kIconSize));
  }
  // Measured after the icon is set, so the extra width is added to a hint that already includes
  // the icon.
  setMinimumWidth(sizeHint().width() + kExtraWidth);
  if (is_back_control(model.id)) {
    // Escape goes back wherever a back control is showing.
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    escape->setContext(Qt::WindowShortcut);
    // A disabled back button ignores Escape, just as it ignores a click.
    connect(escape, &QShortcut::activated, this, [this] {
      if (isEnabled()) click();
    });
  }
  switch (model.style) {
    case ui::ButtonStyle::Secondary:
    case ui::ButtonStyle::PlainSecondary:
      theme::use_accent_button(*this);
      break;
    case ui::ButtonStyle::Primary:
    case ui::ButtonStyle::Plain:
      break;
  }
  connect(this, &QPushButton::clicked, this, [this, after = std::move(after_input)] {
    // A copy: the action may lead to this button being rebound.
    const auto action = action_;
    if (action) action();
    if (after) after();
  });
}

bool ActionButton::rebind(const ui::Widget& model) {
  const auto* button = dynamic_cast<const ui::Button*>(&model);
  // A model of another kind is refused and the old action is kept.
  if (!button) return false;
  action_ = button->on_action;
  return true;
}

}  // namespace qthost
