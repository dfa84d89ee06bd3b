/*
 * Turns an exception thrown while a view is built into a red box with its message, in the place of
 * that view. buildViewOrError runs the builder, passes a failure to the installed handler and then
 * returns the box, even if the handler throws. There is one handler for the whole process.
 */
#include "boot/visible_error_widget.h"

#include "core/analytics/error_description.h"
#include "core/utils/debug_print.h"

#include <QFontDatabase>
#include <QLabel>
#include <QPlainTextEdit>
#include <QStyle>
#include <QVBoxLayout>

#include <exception>
#include <utility>

namespace belmiq {

namespace {

// Starts out as presentViewError, so errors are printed until another handler is set; an empty
// handler leaves just the box.
ViewErrorHandler& installedHandler() {
    static ViewErrorHandler handler = presentViewError;
    return handler;
}

// The error box shows whatever the handler does; a copy runs, so that it may replace itself.
void handOnViewError(std::exception_ptr error) {
    const ViewErrorHandler handler = installedHandler();
    if (!handler)
        return;
    try {
        handler(error);
    } catch (...) {
        // A failing handler must not take the error box down with it.
    }
}

} // namespace

VisibleErrorWidget::VisibleErrorWidget(const QString& error, QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("visible_error"));
    setAutoFillBackground(true);
    QPalette red = palette();
    // Window and WindowText colour the page and its labels, Base and Text the details field.
    red.setColor(QPalette::Window, QColor(0x4A, 0x0E, 0x12));
    red.setColor(QPalette::WindowText, QColor(0xFF, 0xE4, 0xE4));
    red.setColor(QPalette::Base, QColor(0x33, 0x08, 0x0B));
    red.setColor(QPalette::Text, QColor(0xFF, 0xE4, 0xE4));
    setPalette(red);

    auto* layout = new QVBoxLayout(this);
    auto* heading = new QHBoxLayout;
    auto* icon = new QLabel(this);
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxCritical).pixmap(24, 24));
    heading->addWidget(icon);
    heading->addWidget(new QLabel(QStringLiteral("Something on this screen failed to draw."), this), 1);
    layout->addLayout(heading);

    auto* details = new QPlainTextEdit(error, this);
    details->setObjectName(QStringLiteral("visible_error_text"));
    details->setReadOnly(true);
    details->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    layout->addWidget(details, 1);
}

QWidget* buildViewOrError(const std::function<QWidget*()>& build) {
    // Held outside the try so that the handler runs after the catch block has ended.
    std::exception_ptr error;
    try {
        return build();
    } catch (...) {
        error = std::current_exception();
    }
    handOnViewError(error);
    return new VisibleErrorWidget(ErrorDescription::of(error).message);
}

ViewErrorHandler setViewErrorHandler(ViewErrorHandler handler) {
    // The replaced handler goes back to the caller, who can restore it later.
    return std::exchange(installedHandler(), std::move(handler));
}

// This refers to the live handler, so a later set changes what it shows; copy it to keep the old
// one, as installErrorHooks does.
const ViewErrorHandler& viewErrorHandler() {
    return installedHandler();
}

void presentViewError(std::exception_ptr error) {
    debugPrint(QStringLiteral("Error building a view: ") + ErrorDescription::of(error).message);
}

} // namespace belmiq
