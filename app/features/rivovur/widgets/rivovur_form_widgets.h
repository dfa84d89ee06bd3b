#pragma once

#include <QPushButton>

#include <optional>

class QLabel;
class QLineEdit;

namespace belmiq {

// The main button of a self-hosted form: disabled and showing a progress mark instead of its
// label while the form's request runs.
class RivovurBusyButton : public QPushButton {
    Q_OBJECT
public:
    explicit RivovurBusyButton(QString objectName, QWidget* parent = nullptr);

    void setLabel(const QString& label);
    void setBusy(bool busy);
    bool isBusy() const { return _busy; }

private:
    void refresh();

    QString _label;
    bool _busy = false;
};

// The failure under a form's button: red, centred, wrapped; hidden while empty.
QLabel* rivovurErrorLabel(const QString& objectName);
// A short remark in small secondary text.
QLabel* rivovurNoteLabel(const QString& objectName);
// A field for names and codes, which no spelling help should touch.
QLineEdit* rivovurPlainField(const QString& objectName);
// A flat button that reads as a link.
QPushButton* rivovurTextButton(const QString& objectName);
// Shows `text` in `label`, cut to 500 characters, hiding the label when there is none.
void showRivovurText(QLabel* label, const std::optional<QString>& text);

} // namespace belmiq
