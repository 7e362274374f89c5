#pragma once
// A push button for keyboard users: Enter and Return press it as Space does
// (outside dialogs Qt leaves them to the default button, and the window has
// none), and a ring around it shows where focus is once the keyboard moved
// it there. A mouse click that focuses it draws no ring.

#include <QPushButton>

namespace qthost {

class FocusButton : public QPushButton {
  Q_OBJECT

 public:
  explicit FocusButton(const QString& text, QWidget* parent = nullptr);

  // Whether the ring is showing now (for tests).
  bool shows_focus_ring() const { return hasFocus() && keyboard_focus_; }

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  bool keyboard_focus_ = false;
};

}  // namespace qthost
