#pragma once
// What assistive technology is told about the custom controls beyond what
// Qt's own widgets say: cards and choice groups are named groups, the options
// of a choice group are radio buttons, a notice is an alert, the page glyph
// is a graphic. Qt asks every installed factory first, so the interfaces
// below win over the ones Qt would pick for the underlying QPushButton or
// QWidget.

#include <QAccessible>
#include <functional>

class QAbstractButton;
class QWidget;

namespace qthost {

// Once per process; later calls do nothing.
void install_accessibility();

// The role a plain widget reports (a QWidget is otherwise a "client").
void set_accessible_role(QWidget& widget, QAccessible::Role role);

// An option of a one-of-many choice: told as a radio button, checked when
// the button is. A button that is not checkable itself (a list of plain
// buttons, one of them marked as chosen) says whether it is the chosen one.
void mark_radio_option(QAbstractButton& button);
void mark_radio_option(QAbstractButton& button, bool chosen);

// Tells a screen reader that the widget's text just appeared.
void announce(QWidget& widget);

// Called with every widget announced from now on (empty: nobody).
void set_announcement_listener(std::function<void(QWidget&)> listener);

}  // namespace qthost
