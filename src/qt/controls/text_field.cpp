#include "qt/controls/text_field.hpp"

namespace qthost {

TextField::TextField(const ui::TextInput& model, AfterInput after_input, QWidget* parent)
    : QLineEdit(QString::fromStdString(model.value), parent), on_edit_(model.on_edit) {
  setObjectName(QString::fromStdString(model.id));
  setAccessibleName(QString::fromStdString(model.label));
  setPlaceholderText(QString::fromStdString(model.placeholder));
  setMinimumHeight(36);
  setMinimumWidth(88);
  setClearButtonEnabled(true);
  // textEdited, not textChanged: the application's own value shown on a
  // rebuild must not come back as if the user had typed it.
  connect(this, &QLineEdit::textEdited, this,
          [this, after = std::move(after_input)](const QString& text) {
            const auto edit = on_edit_;
            if (edit) edit(text.toStdString());
            if (after) after();
          });
}

bool TextField::rebind(const ui::Widget& model) {
  const auto* field = dynamic_cast<const ui::TextInput*>(&model);
  if (!field) return false;
  on_edit_ = field->on_edit;
  const QString value = QString::fromStdString(field->value);
  if (value != text()) {
    const bool blocked = blockSignals(true);
    setText(value);
    blockSignals(blocked);
  }
  return true;
}

}  // namespace qthost
