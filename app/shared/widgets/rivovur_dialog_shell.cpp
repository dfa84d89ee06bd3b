#include "shared/widgets/rivovur_dialog_shell.h"

#include "core/utils/navigator.h"
#include "core/utils/spawn.h"
#include "shared/widgets/dialog_outcome.h"

#include <QKeyEvent>
#include <QPointer>
#include <QVBoxLayout>

namespace belmiq {

namespace {

constexpr int kRivovurDialogMaxWidth = 460;
constexpr int kRivovurDialogInset = 16;
constexpr double kRivovurDialogMaxHeightShare = 0.9;

} // namespace

RivovurDialogShell::RivovurDialogShell(const RivovurPageBuilder& firstPage, QWidget* parent)
    : QDialog(parent), _navigator(new Navigator) {
    setObjectName(QStringLiteral("rivovur_dialog"));
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(_navigator);
    _navigator->push(firstPage());
    fitToWindow();
}

void RivovurDialogShell::finish(std::any result) {
    _result = std::move(result);
    accept();
}

void RivovurDialogShell::showEvent(QShowEvent* event) {
    fitToWindow();
    QDialog::showEvent(event);
}

// The dialog follows its page's height (a card appearing, a longer form), up to its limit.
bool RivovurDialogShell::event(QEvent* event) {
    const bool handled = QDialog::event(event);
    if (event->type() == QEvent::LayoutRequest)
        resize(width(), qMin(sizeHint().height(), maximumHeight()));
    return handled;
}

// 460 wide (less in a narrow window) and at most 90 % of the window high, kept 16 from the
// window's edges.
void RivovurDialogShell::fitToWindow() {
    const QWidget* window = parentWidget() ? parentWidget()->window() : nullptr;
    if (!window) {
        setFixedWidth(kRivovurDialogMaxWidth);
        return;
    }
    setFixedWidth(qMax(1, qMin(kRivovurDialogMaxWidth, window->width() - 2 * kRivovurDialogInset)));
    setMaximumHeight(qMax(1, qMin(int(window->height() * kRivovurDialogMaxHeightShare),
                                  window->height() - 2 * kRivovurDialogInset)));
}

void RivovurDialogShell::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        event->accept();
        spawn(goBack(), this, QStringLiteral("going back in the dialog"));
        return;
    }
    QDialog::keyPressEvent(event);
}

// Back a page while there is one below; from the first page the dialog closes with nothing.
QCoro::Task<> RivovurDialogShell::goBack() {
    if (!_navigator->canPop()) {
        reject();
        co_return;
    }
    co_await _navigator->maybePop();
}

QCoro::Task<std::any> showRivovurDialog(QWidget* context, RivovurPageBuilder firstPage) {
    QPointer<RivovurDialogShell> dialog =
        new RivovurDialogShell(firstPage, context ? context->window() : nullptr);
    // Taken as the dialog finishes, before its deletion is due.
    auto outcome = std::make_shared<std::any>();
    QObject::connect(dialog.data(), &QDialog::finished, dialog.data(),
                     [outcome, shell = dialog.data()] { *outcome = shell->flowResult(); });
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    co_await openDialogAndWait(dialog, OutsideClick::closes);
    co_return *outcome;
}

void closeRivovurDialog(const QWidget* context, std::any result) {
    for (QWidget* widget = const_cast<QWidget*>(context); widget; widget = widget->parentWidget())
        if (auto* dialog = qobject_cast<RivovurDialogShell*>(widget))
            return dialog->finish(std::move(result));
}

} // namespace belmiq
