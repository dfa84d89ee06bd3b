#pragma once

#include <QWidget>

#include <functional>

namespace belmiq {

// Stands in for a view that failed to build: the heading and the error's text in
// a selectable monospace block on a dark red panel.
class VisibleErrorWidget : public QWidget {
    Q_OBJECT
public:
    explicit VisibleErrorWidget(const QString& error, QWidget* parent = nullptr);
};

// Builds a view; when building throws, the error box takes its place.
QWidget* buildViewOrError(const std::function<QWidget*()>& build);

} // namespace belmiq
