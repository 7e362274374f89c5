#pragma once
// A push button that runs the toolkit button's action when clicked, then
// lets the host know so it can schedule an update.

#include <functional>
#include <string>

#include "qt/controls/bound_control.hpp"
#include "qt/controls/focus_button.hpp"
#include "qt/controls/rebindable.hpp"
#include "ui/widgets.hpp"

namespace qthost {

// A control whose id ends in "back" leads back to where the user came from.
bool is_back_control(const std::string& id);

class ActionButton final : public FocusButton, public Rebindable {
  Q_OBJECT

 public:
  ActionButton(const ui::Button& model, AfterInput after_input, QWidget* parent = nullptr);
  bool rebind(const ui::Widget& model) override;

 private:
  std::function<void()> action_;
};

}  // namespace qthost
