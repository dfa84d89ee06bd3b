#pragma once

#include <QWidget>

namespace belmiq {

// A view that shows one child filling it, with room for content above the child
// (banners) that subclasses add with `addAbove`.
class ChildHost : public QWidget {
    Q_OBJECT
public:
    explicit ChildHost(QWidget* child, QWidget* parent = nullptr);

    QWidget* child() const { return _child; }

protected:
    void addAbove(QWidget* widget);

private:
    QWidget* _child;
};

// A centred text filling the view; stands for pages that have no content yet.
QWidget* makePlaceholderPage(const QString& objectName, const QString& text);

} // namespace belmiq
