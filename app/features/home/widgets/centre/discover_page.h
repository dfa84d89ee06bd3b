#pragma once

#include <QSet>
#include <QStringList>
#include <QWidget>

#include <optional>

class QLabel;

namespace belmiq {

class KeyedSwitcher;
class SegmentedTabs;

// The signed-in user as the people directory's setup shows them.
struct DiscoverPeopleUser {
    QString username;
    QString userId;
    std::optional<QString> avatarUrl;
};

// The discover page: a header with the tab strip, and under it the selected tab's directory
// (people, bots or servers).
class DiscoverPage : public QWidget {
    Q_OBJECT
public:
    // `tabKeys`: the translation keys of the tabs, in order; `narrow`: the window is narrow.
    DiscoverPage(QStringList tabKeys, int selected, bool selfHosted, bool narrow, DiscoverPeopleUser user = {},
                 QWidget* parent = nullptr);

    // The tabs or the selection changed under the page's key.
    void setTabs(const QStringList& tabKeys, int selected);
    SegmentedTabs& tabs() const { return *_tabs; }
    // The shown directory's key: "people_discovery", "bot_discovery" or "server_discovery".
    QString directoryKey() const;
    // The user's servers, which the server directory shows as joined.
    void setJoinedServerIds(const QSet<QString>& ids);

signals:
    void tabChosen(int index);
    // A listed server was joined, or a joined one opened.
    void serverJoined(const QString& serverId);
    // The people directory's banner asked for the pending friend requests.
    void pendingFriendsRequested();
    // The bot catalogue's create button: the bot developer area.
    void botDeveloperRequested();

private:
    QStringList _tabKeys;
    SegmentedTabs* _tabs;
    KeyedSwitcher* _directory;
    bool _narrow;
    DiscoverPeopleUser _user;
    QSet<QString> _joinedServerIds;
};

} // namespace belmiq
