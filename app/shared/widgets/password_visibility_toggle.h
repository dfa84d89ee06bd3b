#pragma once

#include <QToolButton>

namespace belmiq {

// The eye button of a password field; out of the focus chain so Tab goes field to field.
class PasswordVisibilityToggle : public QToolButton {
    Q_OBJECT
public:
    explicit PasswordVisibilityToggle(QWidget* parent = nullptr);

    bool isVisibleText() const { return isChecked(); }

private:
    void retranslate();
};

} // namespace belmiq
