#pragma once

#include "core/models/channel.h"

#include <QDateTime>
#include <QList>
#include <QMenu>
#include <QPointer>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <optional>

class QLineEdit;
class QVBoxLayout;

namespace belmiq {

class ChannelService;
class TokenManager;

// How long ago a thread was last active: "5m ago", "3h ago", "12d ago", and past 30 days the
// number of 30-day periods; none without a readable time.
std::optional<QString> threadAgeText(const std::optional<QString>& lastActivityAt, const QDateTime& now);

// The side panel of every thread of the community server: pinned, open and closed ones, found
// by name, opened on a click, and pinned, unpinned or closed by managers and their creators.
class ThreadsPanel : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 340;
    static constexpr qint64 kManageBits = 0x40 | 0x8; // Administrator or Manage Channels
    static constexpr int kLongPressMs = 500;
    static constexpr int kMenuEntryHeight = 48;

    ThreadsPanel(ChannelService& channels, TokenManager& tokens, qint64 permissions, QWidget* parent = nullptr);

    bool isLoading() const { return _loading; }
    // The section headings and the thread cards as shown, top to bottom: "#" + heading, or the
    // thread's name (for tests and the lead's tooling).
    QStringList outline() const;
    QWidget* card(const QString& threadId) const;
    QMenu* openMenu() const { return _menu; }
    bool canManageThread(const Channel& thread) const;

signals:
    void threadSelected(const belmiq::Channel& thread);
    void closeRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QCoro::Task<> load();
    QCoro::Task<> changeThread(Channel thread, bool close);
    void rebuild();
    void addHeading(const QString& text);
    void addCard(const Channel& thread);
    void showMenu(const Channel& thread, const QPoint& globalPosition);
    void cancelLongPress();

    ChannelService& _channels;
    TokenManager& _tokens;
    qint64 _permissions;
    QList<Channel> _threads;
    bool _loading = true;
    QString _query;
    QLineEdit* _search;
    QWidget* _body;
    QVBoxLayout* _list;
    QPointer<QMenu> _menu;
    int _longPressTimer = 0;   // a Clock timer id while a card is held down
    QPoint _longPressAt;       // where that press began, in global coordinates
    bool _longPressed = false; // the held card opened its menu: its release opens nothing
};

} // namespace belmiq
