#pragma once

#include "core/models/conversation.h"
#include "core/models/user.h"
#include "core/utils/json.h"
#include "core/utils/stream_subscription.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <optional>

class QLabel;

namespace belmiq {

class ApiConfig;
class BannerClock;
class BusyRing;
class Clock;
class DMService;
class E2eeService;
class RowListView;
class SightedPoll;
class TokenManager;
struct DmNameLine;

// What the host hands the list on every rebuild.
struct DMsSidebarInputs {
    std::optional<QString> selectedConversationId;
    bool friendsSelected = false;
    qint64 friendRequestCount = 0;
    std::optional<QString> username; // the last fallback for the notes-to-self row's name
    QHash<QString, Json> knownUsers;  // profiles another view fetched, by user id
};

// Unset members are the process's own.
struct DMsSidebarServices {
    DMService* dms = nullptr;
    ApiConfig* endpoints = nullptr;
    TokenManager* tokens = nullptr;
    E2eeService* e2ee = nullptr;
    Clock* clock = nullptr;
};

// The left column of the home view without a server: the friends entry, the heading and one
// row per direct conversation (notes to self first), and the host's voice panel at the bottom.
// It keeps its rows current itself: loads through the direct-message service, counts unread
// messages from the core socket, refreshes the partners' profiles every 30 s while the app is
// in sight, hides conversations with blocked people, and mutes by swipe or by a small menu.
class DMsSidebar : public QWidget {
    Q_OBJECT
public:
    static constexpr qint64 kStatusRefreshMs = 30000;

    explicit DMsSidebar(DMsSidebarInputs inputs, DMsSidebarServices services = {}, QWidget* parent = nullptr);
    ~DMsSidebar() override;

    void setInputs(DMsSidebarInputs inputs);
    // The host's voice controls, shown under the rows while set.
    void setVoicePanel(QWidget* panel);

    const QList<Json>& rows() const { return _rows; }
    bool loading() const { return _loading; }
    int unreadOf(const QString& conversationId) const { return _unread.value(conversationId); }
    RowListView* list() const { return _list; }
    // Whether the banner behind the hovered row is moving.
    bool isBannerMoving() const;
    // Opens the row of `conversationId` as a click does.
    void openRow(const QString& conversationId);
    QCoro::Task<> load(bool silent = false);
    QCoro::Task<> toggleMute(QString conversationId);

signals:
    void friendsTapped();
    void conversationSelected(const belmiq::Json& row);
    void conversationsLoaded(const QList<belmiq::Json>& rows);
    void partnerUpdated(const QString& userId, const belmiq::Json& user);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    DMService& dms() const;
    TokenManager& session() const;
    Clock& clock() const;
    QString myId() const;
    void subscribe();
    void render();
    bool shownInList(const Json& row) const;
    QString blockedSignature() const;
    void onNewMessage(const Json& event);
    QCoro::Task<> refreshPartnerStatuses();
    QCoro::Task<> openPendingSelf();
    QCoro::Task<> showMenu(QString conversationId);
    void followHover(const QString& key);
    bool isUnreadRow(const Json& row) const;
    DmNameLine nameLineOf(const QRectF& text, const Json& row) const;
    void paintRow(QPainter& painter, const QRect& box, const Json& row, bool hovered) const;
    void paintFriends(QPainter& painter, const QRect& box, bool hovered) const;

    DMsSidebarInputs _inputs;
    DMsSidebarServices _services;
    QList<Json> _rows;
    bool _loading = true;
    QHash<QString, int> _unread;
    QHash<QString, User> _partners;
    QHash<QString, Conversation> _conversations; // of the last load, by id
    QString _lastBlockedSignature;
    bool _openingSelf = false;
    RowListView* _list;
    BusyRing* _loader;
    QLabel* _empty;
    QPointer<QWidget> _voicePanel;
    // Moves the banner behind the row under the pointer.
    BannerClock* _bannerClock;
    QString _hoveredRow;
    StreamSubscription _newMessages;
    StreamSubscription _updates;
    SightedPoll* _statusRefresh;
};

} // namespace belmiq
