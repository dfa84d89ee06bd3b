#pragma once

#include <QDialog>
#include <QList>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace belmiq {

class BusyRing;

// The frame the ban and time-out dialogs share: a title, their own content, Cancel and the
// action that submits. While the action runs, the inputs and both buttons are disabled, the
// action shows a 16 px busy ring instead of its label, and nothing closes the dialog but the
// outcome. Parts are named `<name>_dialog`, `<name>_title`, `<name>_cancel`, `<name>_submit`.
class ModerationDialog : public QDialog {
    Q_OBJECT
public:
    ModerationDialog(const QString& name, const QString& title, const QString& actionText, bool actionDanger,
                     QWidget* parent = nullptr);

    void reject() override;
    bool isBusy() const { return _busy; }

protected:
    // Where the content goes, between the title and the buttons.
    QVBoxLayout* content() const { return _content; }
    // Disabled while busy.
    void addInput(QWidget* input) { _inputs << input; }
    void setBusy(bool busy);
    // Runs when the action is pressed.
    virtual void submit() = 0;

    void resizeEvent(QResizeEvent* event) override;

private:
    void placeRing();

    QVBoxLayout* _content;
    QPushButton* _cancel;
    QPushButton* _action;
    QString _actionText;
    BusyRing* _ring;
    QList<QWidget*> _inputs;
    bool _busy = false;
};

} // namespace belmiq
