#pragma once

#include <QToolButton>

class QLineEdit;

namespace belmiq {

// The eye button of a password field; out of the focus chain so Tab goes field to field.
class PasswordVisibilityToggle : public QToolButton {
    Q_OBJECT
public:
    explicit PasswordVisibilityToggle(QWidget* parent = nullptr);

    bool isVisibleText() const { return isChecked(); }
    // Sits inside `field` at its trailing end, where the text leaves room for it, so the field
    // keeps the width of the fields around it.
    void embedIn(QLineEdit* field);

private:
    void retranslate();
};

} // namespace belmiq
