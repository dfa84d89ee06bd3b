#pragma once

#include "core/api/api_exception.h"
#include "core/utils/json.h"

#include <QString>
#include <QWidget>
#include <optional>
#include <qcoro/qcorotask.h>

class QLineEdit;
class QPushButton;
class QStackedWidget;

namespace belmiq {

class BusyRing;
class FriendStore;
class FriendsTabBar;
class RowListView;
struct Friend;

// The pages of the friends view, in tab order.
enum class FriendsTab { online, all, pending, add };

// The friends screen of the home centre: friends online, all friends, requests both ways and
// the add-by-username form. The lists are the friend store's; the view keeps no copy of them.
class FriendsView : public QWidget {
    Q_OBJECT
public:
    // `store` none: the app's friend store.
    explicit FriendsView(FriendsTab initialTab, FriendStore* store = nullptr, QWidget* parent = nullptr);

    FriendsTab currentTab() const { return _tab; }
    void selectTab(FriendsTab tab);
    bool isLoading() const;
    bool isSending() const { return _sending; }
    int pendingBadge() const;
    RowListView* list(FriendsTab tab) const;
    QLineEdit* usernameField() const { return _username; }

    // The add-friend form's action, with the field's text.
    QCoro::Task<> sendFriendRequestByUsername(QString text);

signals:
    // {"id": conversation id, "partner": the friend's profile map or null}.
    void conversationOpened(const belmiq::Json& conversation);

private:
    void refresh();
    void rebuildLists();
    QWidget* buildAddFriendPage();
    QWidget* buildGuestLocked();
    void onHotspot(const QString& key, const QString& hotspot);
    void onRowClicked(const QString& key);
    void onSwiped(const QString& key, bool towardsEnd);
    const Friend* rowByKey(const QString& key) const;
    QCoro::Task<> openConversation(Friend row);
    QCoro::Task<> confirmRemoveFriend(Friend row);
    QCoro::Task<> cancelRequest(Friend row);
    QCoro::Task<> answerRequest(Friend row, bool accept);
    QCoro::Task<> handleBlockedByYou(QString userId, QString name);
    QCoro::Task<> finishRequest(QString name, QString userId);
    void reportRequest(const std::optional<ApiException>& refusal);
    void showSnack(const QString& message, bool error = false);
    void setSending(bool sending);
    void submit();

    FriendStore& _store;
    FriendsTab _tab;
    bool _sending = false;
    BusyRing* _loader;
    QWidget* _content;
    FriendsTabBar* _tabs;
    QStackedWidget* _pages;
    RowListView* _online;
    RowListView* _all;
    RowListView* _pending;
    QLineEdit* _username = nullptr;
    QPushButton* _sendButton = nullptr;
    BusyRing* _sendSpinner = nullptr;
};

} // namespace belmiq
