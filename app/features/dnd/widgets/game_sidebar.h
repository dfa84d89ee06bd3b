#pragma once

#include "core/models/channel.h"
#include "features/dnd/widgets/game_channel_panel.h"

#include <QWidget>
#include <functional>

class QPushButton;
class QVBoxLayout;

namespace belmiq {

class ProfileService;
class TabletopProviders;

// What the home shell hands the sidebar of a game channel.
struct GameSidebarParams {
    Channel channel;
    QString serverId;
    int membersRevision = 0;
    bool embedded = false; // fills the drawer's width instead of being a 300 px column
    qint64 permissions = 0;
    bool showRoleIcons = true;
    // Builds the members list of the server (embedded, keyed "members_" + server id); none
    // until the members sidebar exists, which leaves a stand-in on that tab.
    std::function<QWidget*(const GameSidebarParams& params)> membersSidebar;
    CharacterViewSeams characterViews;
};

// The right-hand sidebar of a game channel: a characters tab (the game channel panel) and a
// members tab. It opens on the characters tab; leaving a tab discards what it showed.
class GameSidebar : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 300;

    GameSidebar(GameSidebarParams params, TabletopProviders& providers, ProfileService& profiles,
                QWidget* parent = nullptr);

    bool showsCharacters() const { return _showCharacters; }
    void showCharacters(bool characters);
    QWidget* content() const { return _content; }

private:
    // The tabs in the theme's colours of the moment, the chosen one marked.
    void styleTabs();
    void rebuildContent();
    QPushButton* tab(const QString& objectName, const QString& label, const QString& icon, bool value);

    GameSidebarParams _params;
    TabletopProviders& _providers;
    ProfileService& _profiles;
    bool _showCharacters = true;
    QPushButton* _charactersTab;
    QPushButton* _membersTab;
    QVBoxLayout* _body;
    QWidget* _content = nullptr;
};

} // namespace belmiq
