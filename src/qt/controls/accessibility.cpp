#include "qt/controls/accessibility.hpp"

#include <QAbstractButton>
#include <QAccessibleWidget>
#include <QLabel>
#include <QVariant>
#include <QWidget>

namespace qthost {
namespace {

constexpr const char* kRoleProperty = "orvaneAccessibleRole";
constexpr const char* kRadioProperty = "orvaneRadioOption";
constexpr const char* kChosenProperty = "orvaneRadioChosen";

// One option of a one-of-many choice: a checkable push button underneath,
// told as a radio button so a screen reader says "1 of 3, selected".
class RadioOption final : public QAccessibleWidget {
 public:
  explicit RadioOption(QAbstractButton* button)
      : QAccessibleWidget(button, QAccessible::RadioButton) {}

  QAccessible::State state() const override {
    QAccessible::State state = QAccessibleWidget::state();
    state.checkable = true;
    const QVariant chosen = widget()->property(kChosenProperty);
    state.checked = chosen.isValid() ? chosen.toBool() : button()->isChecked();
    return state;
  }

  QString text(QAccessible::Text kind) const override {
    if (kind == QAccessible::Name) {
      const QString name = widget()->accessibleName();
      return name.isEmpty() ? button()->text() : name;
    }
    return QAccessibleWidget::text(kind);
  }

  QStringList actionNames() const override {
    QStringList names = QAccessibleWidget::actionNames();
    if (widget()->isEnabled()) names.prepend(pressAction());
    return names;
  }

  void doAction(const QString& name) override {
    if (name == pressAction() || name == toggleAction()) {
      if (widget()->isEnabled()) button()->click();
      return;
    }
    QAccessibleWidget::doAction(name);
  }

 private:
  QAbstractButton* button() const { return static_cast<QAbstractButton*>(widget()); }
};

// The first text shown inside `widget`, in the order its parts were added:
// the title a card without a header starts with.
QString first_text(const QWidget& widget) {
  for (QObject* object : widget.children()) {
    auto* child = qobject_cast<QWidget*>(object);
    if (!child || child->isHidden()) continue;
    if (auto* label = qobject_cast<QLabel*>(child); label && !label->text().isEmpty()) {
      return label->text();
    }
    if (QString text = first_text(*child); !text.isEmpty()) return text;
  }
  return {};
}

bool holds_radio_options(const QWidget& widget) {
  for (QObject* object : widget.children()) {
    if (object->property(kRadioProperty).toBool()) return true;
  }
  return false;
}

// A card or other group: one without a name of its own is named by the text
// it starts with (a printer card by its printer), so that moving into it
// says which one it is rather than just "panel".
class Group final : public QAccessibleWidget {
 public:
  explicit Group(QWidget* widget) : QAccessibleWidget(widget, QAccessible::Grouping) {}

  QString text(QAccessible::Text kind) const override {
    QString text = QAccessibleWidget::text(kind);
    if (kind == QAccessible::Name && text.isEmpty()) text = first_text(*widget());
    // The options of a choice inside a titled card (the scanners under
    // "Scanner") are named by the card.
    if (kind == QAccessible::Name && text.isEmpty() && holds_radio_options(*widget())) {
      for (const QWidget* above = widget()->parentWidget(); above && text.isEmpty();
           above = above->parentWidget()) {
        text = above->accessibleName();
      }
    }
    return text;
  }
};

QAccessibleInterface* orvane_factory(const QString&, QObject* object) {
  auto* widget = qobject_cast<QWidget*>(object);
  if (!widget) return nullptr;
  if (widget->property(kRadioProperty).toBool()) {
    if (auto* button = qobject_cast<QAbstractButton*>(widget)) return new RadioOption(button);
  }
  const QVariant role = widget->property(kRoleProperty);
  if (role.isValid()) {
    const auto as_role = static_cast<QAccessible::Role>(role.toInt());
    if (as_role == QAccessible::Grouping) return new Group(widget);
    return new QAccessibleWidget(widget, as_role);
  }
  return nullptr;
}

}  // namespace

void install_accessibility() {
  static const bool installed = [] {
    QAccessible::installFactory(&orvane_factory);
    return true;
  }();
  (void)installed;
}

void set_accessible_role(QWidget& widget, QAccessible::Role role) {
  widget.setProperty(kRoleProperty, static_cast<int>(role));
}

void mark_radio_option(QAbstractButton& button) { button.setProperty(kRadioProperty, true); }

void mark_radio_option(QAbstractButton& button, bool chosen) {
  mark_radio_option(button);
  button.setProperty(kChosenProperty, chosen);
  // Naming the button may already have made Qt's own interface for it (a
  // push button); it is dropped so that the next query makes a radio button.
  if (QAccessibleInterface* made = QAccessible::queryAccessibleInterface(&button);
      made && made->role() != QAccessible::RadioButton) {
    QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
  }
}

namespace {
std::function<void(QWidget&)>& announcement_listener() {
  static std::function<void(QWidget&)> listener;
  return listener;
}
}  // namespace

void set_announcement_listener(std::function<void(QWidget&)> listener) {
  announcement_listener() = std::move(listener);
}

void announce(QWidget& widget) {
  if (announcement_listener()) announcement_listener()(widget);
  QAccessibleEvent event(&widget, QAccessible::Alert);
  QAccessible::updateAccessibility(&event);
}

}  // namespace qthost
