/*
 * Shows a tab strip with the directory of the selected tab under it. The selected index picks a
 * tab key, the tab key picks a directory key, and the switcher's factory builds the widget for
 * that key. A choice in the strip is only reported through tabChosen; the directory follows when
 * setTabs is called with the new selection. Staff rights and joined servers are passed on to the
 * directories that use them.
 */
#include "features/home/widgets/centre/discover_page.h"

#include "core/constants/app_colors.h"
#include "core/l10n/translations.h"
#include "core/theme/follow_palette.h"
#include "core/utils/keyed_switcher.h"
#include "core/utils/spawn.h"
#include "features/people/screens/people_discovery.h"
#include "features/servers/screens/bot_discovery.h"
#include "features/servers/screens/server_discovery.h"
#include "features/staff/providers/staff_access.h"
#include "features/staff/widgets/staff_sheets.h"
#include "shared/widgets/segmented_tabs.h"

#include <QLabel>
#include <QVBoxLayout>

namespace belmiq {

namespace {

constexpr int kDiscoverTabHeight = 34;
constexpr int kDiscoverTabWidth = 130;

// Keeps the order of the keys, so an index in the strip is also an index into _tabKeys.
QStringList discoverTabLabels(const QStringList& keys) {
    QStringList labels;
    for (const QString& key : keys)
        labels << l10n::tr(key);
    return labels;
}

// The directory a tab shows: people and bots have their own, every other tab the servers'.
QString directoryKeyOf(const QString& tabKey) {
    if (tabKey == u"discover_people")
        return QStringLiteral("people_discovery");
    if (tabKey == u"discover_tab_bots")
        return QStringLiteral("bot_discovery");
    // An empty key ends here too, which is what QStringList::value gives for an index outside the
    // list.
    return QStringLiteral("server_discovery");
}

} // namespace

// Members are initialised in the order they are declared: _tabKeys comes before _tabs, so the
// labels are read from the filled member and not from the moved-from parameter. _narrow comes
// after _tabs, which is why the strip's width is chosen from the parameter.
DiscoverPage::DiscoverPage(QStringList tabKeys, int selected, bool selfHosted, bool narrow, DiscoverPeopleUser user,
                           QWidget* parent)
    : QWidget(parent), _tabKeys(std::move(tabKeys)),
      _tabs(new SegmentedTabs(discoverTabLabels(_tabKeys), selected, kDiscoverTabHeight, narrow ? 0 : kDiscoverTabWidth)),
      _narrow(narrow), _user(std::move(user)) {
    setObjectName(QStringLiteral("discover"));
    setAttribute(Qt::WA_StyledBackground);
    followPalette(this, [this] {
        setStyleSheet(QStringLiteral("#discover { background-color: %1; }").arg(AppColors::background().name(QColor::HexArgb)));
    });
    _tabs->setObjectName(QStringLiteral("discover_tabs"));
    connect(_tabs, &SegmentedTabs::chosen, this, &DiscoverPage::tabChosen);

    auto* header = new QVBoxLayout;
    header->setSpacing(0);
    if (narrow) {
        header->setContentsMargins(12, 8, 12, 8);
    } else {
        header->setContentsMargins(28, 20, 28, 12);
        auto* title = new QLabel(l10n::tr(QStringLiteral("discover")));
        title->setObjectName(QStringLiteral("discover_title"));
        QFont titleFont = title->font();
        titleFont.setPixelSize(24);
        titleFont.setBold(true);
        title->setFont(titleFont);
        followTextColour(title, &AppColors::onSurface);
        auto* subtitle = new QLabel(
            l10n::tr(selfHosted ? QStringLiteral("discover_subtitle") : QStringLiteral("discover_subtitle_bots")));
        subtitle->setObjectName(QStringLiteral("discover_subtitle"));
        subtitle->setWordWrap(true);
        QFont subtitleFont = subtitle->font();
        subtitleFont.setPixelSize(14);
        subtitle->setFont(subtitleFont);
        followTextColour(subtitle, &AppColors::textSecondary);
        header->addWidget(title);
        header->addSpacing(4);
        header->addWidget(subtitle);
        header->addSpacing(14);
    }
    // Without an alignment the strip fills the narrow header's width; aligned left it keeps its
    // own width.
    header->addWidget(_tabs, 0, narrow ? Qt::Alignment() : Qt::AlignLeft);

    // Reads the page's members when a directory is built, not when the page is, so it sees the
    // joined servers of that moment.
    _directory = new KeyedSwitcher([this](const QString& key) -> QWidget* {
        if (key == u"people_discovery") {
            PeopleDiscoveryInputs inputs{_user.username, _user.userId, _user.avatarUrl, std::nullopt,
                                         [this] { emit pendingFriendsRequested(); }, {}};
            return new PeopleDiscovery(std::move(inputs));
        }
        if (key == u"bot_discovery") {
            BotDiscovery::Actions actions;
            actions.createBot = [this] { emit botDeveloperRequested(); };
            auto* bots = new BotDiscovery(std::move(actions));
            // Run once for the present rights and again at each change. An empty action takes the
            // staff entry away when the rights are lost.
            const auto followStaff = [this, bots] {
                if (!StaffAccess::instance().isStaff()) {
                    bots->setStaffAction({});
                    return;
                }
                bots->setStaffAction([this](QString botId, QString botName) {
                    spawn(showStaffBotSheet(this, std::move(botId), std::move(botName)), this,
                          QStringLiteral("showing a bot's staff sheet"));
                });
            };
            followStaff();
            // With the directory as context object the connection ends when it is destroyed, so
            // the lambda's pointer to it is not used after that.
            connect(&StaffAccess::instance(), &StaffAccess::changed, bots, followStaff);
            return bots;
        }
        // Starts with the present staff state; the connection below brings later changes.
        auto* servers = new ServerDiscovery(
            _joinedServerIds, [this](const QString& id) { emit serverJoined(id); },
            StaffAccess::instance().isStaff());
        connect(&StaffAccess::instance(), &StaffAccess::changed, servers, &ServerDiscovery::setStaff);
        return servers;
    });
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addLayout(header);
    layout->addWidget(_directory, 1);
    // Needs both the tab strip and the factory, so it comes last.
    _directory->setKey(directoryKey());
}

// The order matters: directoryKey reads both _tabKeys and the strip's selection, so both must be
// new before the directory is chosen.
void DiscoverPage::setTabs(const QStringList& tabKeys, int selected) {
    if (tabKeys != _tabKeys) {
        _tabKeys = tabKeys;
        _tabs->setLabels(discoverTabLabels(_tabKeys));
        // The fixed width was set for the old labels and must be measured again; a narrow page has
        // none.
        if (!_narrow)
            _tabs->setFixedWidth(_tabs->sizeHint().width());
    }
    _tabs->setSelected(selected);
    _directory->setKey(directoryKey());
}

void DiscoverPage::setJoinedServerIds(const QSet<QString>& ids) {
    if (ids == _joinedServerIds)
        return;
    _joinedServerIds = ids;
    // The cast gives null while people or bots are shown. The stored set then reaches the server
    // directory through the factory.
    if (auto* servers = qobject_cast<ServerDiscovery*>(_directory->current()))
        servers->setJoinedServerIds(ids);
}

// With tabs discover_people and discover_tab_bots and index 1 selected, the result is
// bot_discovery.
QString DiscoverPage::directoryKey() const {
    return directoryKeyOf(_tabKeys.value(_tabs->selected()));
}

} // namespace belmiq
