#pragma once

#include <QDialog>

#include <qcoro/qcorotask.h>

#include <any>
#include <functional>

namespace belmiq {

class Navigator;

// Builds the first page of a dialog flow.
using RivovurPageBuilder = std::function<QWidget*()>;

// A modal dialog that runs a flow of pages on a navigator of its own: Escape goes back a page
// and closes the dialog from the first one.
class RivovurDialogShell : public QDialog {
    Q_OBJECT
public:
    RivovurDialogShell(const RivovurPageBuilder& firstPage, QWidget* parent = nullptr);

    Navigator* navigator() const { return _navigator; }
    // Closes the dialog with the value the flow ends in.
    void finish(std::any result);
    const std::any& flowResult() const { return _result; }

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QCoro::Task<> goBack();
    void fitToWindow();

    Navigator* _navigator;
    std::any _result;
};

// Opens the dialog over `context`'s window and gives the value the flow closed it with; an
// empty value when the user closed it.
QCoro::Task<std::any> showRivovurDialog(QWidget* context, RivovurPageBuilder firstPage);
// Closes the dialog that holds `context` with `result`; nothing when no dialog holds it.
void closeRivovurDialog(const QWidget* context, std::any result = {});

} // namespace belmiq
