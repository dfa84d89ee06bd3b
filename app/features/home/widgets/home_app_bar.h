#pragma once

#include <QWidget>

class QLabel;
class QToolButton;

namespace belmiq {

// The bar over the centre of a narrow window: the menu button that opens the left panel's
// drawer, the title, and while a channel is shown its side-panel buttons (threads, pinned
// messages, search, members).
class HomeAppBar : public QWidget {
    Q_OBJECT
public:
    explicit HomeAppBar(QWidget* parent = nullptr);

    void setTitle(const QString& title);
    // `threadsShown`: the threads button, absent inside a thread.
    void setChannelActions(bool shown, bool threadsShown);

signals:
    void menuRequested();
    void threadsRequested();
    void pinnedRequested();
    void searchRequested();
    void membersRequested();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QLabel* _title;
    QToolButton* _threads;
    QToolButton* _pinned;
    QToolButton* _search;
    QToolButton* _members;
};

} // namespace belmiq
