#pragma once

#include <QWidget>

#include <exception>
#include <functional>

namespace belmiq {

// Stands in for a view that failed to build: the heading and the error's text in
// a selectable monospace block on a dark red panel.
class VisibleErrorWidget : public QWidget {
    Q_OBJECT
public:
    explicit VisibleErrorWidget(const QString& error, QWidget* parent = nullptr);
};

// Builds a view; when building throws, the error goes to the view-error handler and the
// error box takes the view's place.
QWidget* buildViewOrError(const std::function<QWidget*()>& build);

// Given every error that building a view throws.
using ViewErrorHandler = std::function<void(std::exception_ptr error)>;
// Process-wide, presentViewError at first; returns the handler it replaces.
ViewErrorHandler setViewErrorHandler(ViewErrorHandler handler);
const ViewErrorHandler& viewErrorHandler();

// Writes "Error building a view: " + the error's text to the debug output.
void presentViewError(std::exception_ptr error);

} // namespace belmiq
