#pragma once

#include <QWidget>

class QLabel;
class QToolButton;

namespace belmiq {

// The bar over the centre of a narrow window: the menu button that opens the left panel's
// drawer, the title, and while a channel is shown its side-panel buttons (threads, pinned
// messages, search, members). Only a narrow window shows it, so its parts are built the first time
// it is on screen: each button carries a style sheet of its own, which a wide window's first frame
// would otherwise pay for.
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
    void showEvent(QShowEvent* event) override;

private:
    void buildParts();
    void showChannelActions();

    QString _titleText;
    bool _channelActionsShown = false;
    bool _threadsShown = false;
    QLabel* _title = nullptr;
    QToolButton* _threads = nullptr;
    QToolButton* _pinned = nullptr;
    QToolButton* _search = nullptr;
    QToolButton* _members = nullptr;
};

} // namespace belmiq
