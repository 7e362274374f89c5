#pragma once
// The one-line text input: a line edit that hands every change the user
// makes to the toolkit field's on_edit. Showing the application's value does
// not count as a change.

#include <QLineEdit>
#include <functional>
#include <string>

#include "qt/controls/bound_control.hpp"
#include "qt/controls/rebindable.hpp"
#include "ui/widgets.hpp"

namespace qthost {

class TextField final : public QLineEdit, public Rebindable {
  Q_OBJECT

 public:
  TextField(const ui::TextInput& model, AfterInput after_input, QWidget* parent = nullptr);
  bool rebind(const ui::Widget& model) override;

 private:
  std::function<void(const std::string&)> on_edit_;
};

}  // namespace qthost
