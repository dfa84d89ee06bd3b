#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>

#include <qcoro/qcorotask.h>

class QStackedLayout;

namespace belmiq {

// A page that may refuse to be popped (unsaved changes, a running upload); it may ask the user.
class PopGuard {
public:
    virtual ~PopGuard() = default;
    virtual QCoro::Task<bool> mayPop() = 0;
};

// A stack of pages of which the top one is shown: the main window's pages, or the own stack
// of a dialog. The navigator owns its pages and deletes the ones that leave the stack.
class Navigator : public QWidget {
    Q_OBJECT
public:
    explicit Navigator(QWidget* parent = nullptr);
    ~Navigator() override;

    // The main window's navigator, once it made itself so.
    static Navigator* root();
    void makeRoot();
    // The nearest navigator that holds `widget` (null when none does).
    static Navigator* of(const QWidget* widget);

    void push(QWidget* page);
    // Replaces the top page (pushes onto an empty stack).
    void replace(QWidget* page);
    // The stack becomes just `page`.
    void replaceAll(QWidget* page);
    // Removes the top page without asking; the last page stays.
    void pop();
    // Asks the top page (when it is a PopGuard) and pops when allowed; false when refused,
    // when only one page is left, or when the navigator died while the page was asking.
    QCoro::Task<bool> maybePop();

    bool canPop() const { return _pages.size() > 1; }
    int depth() const { return int(_pages.size()); }
    QWidget* top() const { return _pages.isEmpty() ? nullptr : _pages.last().data(); }
    QList<QWidget*> pages() const;

signals:
    void pagesChanged();

private:
    void add(QWidget* page);
    void discard(QWidget* page);
    void showTop();

    QStackedLayout* _layout;
    QList<QPointer<QWidget>> _pages;
};

} // namespace belmiq
