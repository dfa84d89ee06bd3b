/*
 * Runs the settings dialog of one server: it works out which tabs the viewer may see, builds the
 * page of the selected one and hosts the editor behind the general tab. The constructor copies the
 * server, starts the provider reloads and background loads, and starts the frame last. From then
 * on the frame base class calls back through the overrides for rows, title and page. A change of
 * permissions or Sparks packs goes through refreshTabs, which replaces the rows only, while a
 * click goes through selectTab, which changes the page. Pages are built on demand and one at a
 * time, and closing the dialog closes the editor, which sends what is still unsaved.
 */
#include "features/servers/screens/server_settings_screen.h"

#include "core/api/token_manager.h"
#include "core/config/app_mode_controller.h"
#include "core/l10n/translations.h"
#include "core/models/permissions.h"
#include "core/services/server_service.h"
#include "core/services/sparks_service.h"
#include "core/theme/app_fonts.h"
#include "core/utils/after_next_frame.h"
#include "core/utils/spawn.h"
#include "core/utils/transient_notice.h"
#include "features/emojis/screens/emoji_settings_screens.h"
#include "features/home/widgets/dialogs/dialog_icons.h"
#include "features/servers/providers/server_providers.h"
#include "features/servers/screens/billing_screen.h"
#include "features/servers/services/server_general_editor.h"
#include "features/servers/widgets/ban_list_widget.h"
#include "features/servers/widgets/community_profile_section.h"
#include "features/servers/widgets/invite_list_widget.h"
#include "features/servers/widgets/member_management_widget.h"
#include "features/servers/widgets/role_list_widget.h"
#include "features/servers/widgets/server_bots_tab.h"
#include "features/servers/widgets/server_general_tab.h"
#include "features/servers/widgets/server_moderation_tab.h"
#include "features/servers/widgets/server_notifications_tab.h"
#include "features/servers/widgets/server_welcome_tab.h"
#include "features/settings/models/settings_tabs.h"
#include "features/settings/widgets/settings_frame_parts.h"
#include "features/sparks/widgets/server_wallet_tab.h"
#include "shared/widgets/dialog_outcome.h"
#include "shared/widgets/home_icons.h"
#include "shared/widgets/people_icons.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

namespace belmiq {

namespace {

constexpr int kServerSettingsSideBarWidth = 200;

// Maps a tab to an icon from one of four icon sets, drawn straight into the row's painter.
// Moderation and subscription share the lock. The switch has no default, so an id without a case
// draws nothing, and a new tab needs its case here as well as in buildPage.
void paintServerSettingsTabIcon(QPainter& painter, ServerSettingsTabId id, const QRectF& box,
                                const QColor& color) {
    using Id = ServerSettingsTabId;
    switch (id) {
    case Id::general:
        return paintDialogIcon(painter, DialogIcon::gear, box, color);
    case Id::emojis:
        return paintSettingsTabIcon(painter, SettingsTab::emojis, box, color);
    case Id::bots:
        return paintSettingsTabIcon(painter, SettingsTab::bots, box, color);
    case Id::myProfile:
        return paintHomeIcon(painter, HomeIcon::person, box, color);
    case Id::members:
        return paintDialogIcon(painter, DialogIcon::person, box, color);
    case Id::bans:
        return paintHomeIcon(painter, HomeIcon::block, box, color);
    case Id::invites:
        return paintDialogIcon(painter, DialogIcon::link, box, color);
    case Id::notifications:
        return paintDialogIcon(painter, DialogIcon::bell, box, color);
    case Id::welcome:
        return paintHomeIcon(painter, HomeIcon::wavingHand, box, color);
    case Id::sparks:
        return paintDialogIcon(painter, DialogIcon::sparkle, box, color);
    case Id::roles:
        return paintPeopleIcon(painter, PeopleIcon::shield, box, color);
    case Id::moderation:
    case Id::subscription:
        return paintDialogIcon(painter, DialogIcon::lock, box, color);
    }
}

} // namespace

ServerSettingsScreen::ServerSettingsScreen(Server server, std::function<void()> onServerChanged,
                                           QWidget* window)
    : SettingsFrameDialog({QStringLiteral("server_settings"), QStringLiteral("server_settings"),
                           kServerSettingsSideBarWidth, 20, HomeIcon::arrowBack, false},
                          window)
    , _server(std::move(server))
    , _onServerChanged(std::move(onServerChanged)) {
    new DialogToastHost(this);

    const bool rivovur = AppModeController::isRivovur();
    // The callback is copied here, not moved, because the screen still needs its own copy for
    // notifyServerChanged.
    _general =
        std::make_unique<ServerGeneralEditor>(_server, rivovur, ServerService::instance(), _onServerChanged);
    connect(_general.get(), &ServerGeneralEditor::status, this,
            [this](const QString& text, bool isError) { showStatus(text, isError); });

    // The hosted views read the selected server and its roles.
    ServerProviders& providers = ServerProviders::instance();
    // Comes before the reloads, since none of them is given a server id.
    providers.setSelectedServer(_server);
    providers.roles().refresh();
    providers.bans().reload();
    providers.invites().reload();
    connect(&providers, &ServerProviders::permissionsChanged, this, &ServerSettingsScreen::refreshTabs);

    // The first list is made before any packs have arrived, so viewer() reports none;
    // loadSparksPacks refreshes the list later.
    _tabs = serverSettingsTabs(viewer());
    // Opens on the first listed tab unless the initial one is listed; later changes of the list
    // never move the selection.
    if (!_tabs.isEmpty() && std::none_of(_tabs.begin(), _tabs.end(), [this](const ServerSettingsTab& tab) {
            return tab.id == _selectedTab;
        }))
        _selectedTab = _tabs.first().id;

    // The server record already tells that the listing is banned; this load adds the reason and
    // brings the flag up to date.
    if (_server.publicListingBanned && !rivovur)
        spawn(_general->loadModeration(), this, QStringLiteral("loading a server's listing ban"));
    if (rivovur)
        spawn(_general->loadRegistrationMode(), this, QStringLiteral("loading a server's registration mode"));
    else
        spawn(loadSparksPacks(), this, QStringLiteral("loading the Sparks packs"));

    // Must stay last: the frame gets its rows, title and page from overrides that read _tabs,
    // _selectedTab and _general. It also has to run in this constructor and not in the base one,
    // where virtual calls would not reach this class yet.
    startFrame();
}

// Qt deletes a page that sits in the frame along with its parent, but pageOffFrame leaves the page
// without a parent, so nobody else would free it. The destructor body runs before the members go,
// so such a page can still use _general while it is torn down.
ServerSettingsScreen::~ServerSettingsScreen() {
    // Off the frame while the narrow list shows.
    if (_page && !_page->parent())
        delete _page;
}

void ServerSettingsScreen::notifyServerChanged() {
    if (_onServerChanged)
        _onServerChanged();
}

// The dialog owns itself through WA_DeleteOnClose, so the returned pointer is only good until it
// closes; a caller that keeps it longer needs a QPointer. A null context gives a dialog without a
// parent window.
ServerSettingsScreen* ServerSettingsScreen::open(QWidget* context, Server server,
                                                 std::function<void()> onServerChanged) {
    QWidget* window = context ? context->window() : nullptr;
    auto* dialog = new ServerSettingsScreen(std::move(server), std::move(onServerChanged), window);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    showSettingsDialog(*dialog, window);
    return dialog;
}

// Without a signed-in user id this is false, so nobody counts as the owner.
bool ServerSettingsScreen::viewerOwns() const {
    const std::optional<QString> me = TokenManager::instance().currentUserId();
    return me && *me == _server.ownerId;
}

// Put together afresh on each call, so it reflects the permission bits and packs of that moment.
// Code that keeps the result must call again after a change.
ServerSettingsViewer ServerSettingsScreen::viewer() const {
    ServerSettingsViewer viewer;
    viewer.owner = viewerOwns();
    viewer.bits = ServerProviders::instance().currentUserPermissions();
    viewer.rivovur = AppModeController::isRivovur();
    viewer.hasSparksPacks = !_sparksPacks.isEmpty();
    return viewer;
}

// The editor ignores a second close, so its destructor, which closes it too, does not save again.
void ServerSettingsScreen::closeDown() {
    _general->close();
}

// The page of the selected tab outlives the frame around it: what it loaded stays.
QWidget* ServerSettingsScreen::pageForFrame() {
    // Taken out of its old parent first, so that deleting the old frame does not delete the page
    // with it. The pointer is a QPointer: if the page was destroyed elsewhere it reads as null and
    // a new one is built.
    if (_page && _pageTab == _selectedTab) {
        _page->setParent(nullptr);
        return _page;
    }
    // Deleting null is harmless, which covers the first call. The old page goes before the new one
    // is built, so two pages never exist side by side, and its unsaved widget state goes with it.
    delete _page;
    _page = buildPage(_selectedTab);
    _pageTab = _selectedTab;
    return _page;
}

// The narrow list shows no page: the selected tab's stays, off the frame.
void ServerSettingsScreen::pageOffFrame() {
    if (!_page)
        return;
    // A widget without a parent counts as a window of its own, so it is hidden explicitly. From
    // here until pageForFrame hands it out again, this class alone is responsible for deleting it.
    _page->setParent(nullptr);
    _page->hide();
}

void ServerSettingsScreen::setUpSideBarTitle(QLabel& title, bool narrow) {
    title.setObjectName(QStringLiteral("server_settings_name"));
    // Server names are free text. Left to detect the format itself, the label would render a name
    // such as <b>x</b> as markup.
    title.setTextFormat(Qt::PlainText);
    // The room for the name in pixels: a side bar 200 wide leaves 160, a narrow window 360 wide
    // leaves 288. The max keeps a window under 72 from giving a negative width. The tooltip
    // carries the full name in case it was cut.
    const int room = narrow ? std::max(0, width() - 72) : sideBarWidth() - 40;
    title.setText(QFontMetrics(title.font()).elidedText(_server.name, Qt::ElideRight, room));
    title.setToolTip(_server.name);
}

QList<SettingsRailRow*> ServerSettingsScreen::buildTabRows() {
    QList<SettingsRailRow*> rows;
    for (const ServerSettingsTab& tab : _tabs) {
        // Rows are created without a parent, so the caller takes them over. The lambdas copy the
        // tab's id and not the tab, because refreshTabs replaces _tabs while rows may still be
        // alive.
        auto* row = new SettingsRailRow(
            QStringLiteral("server_settings_tab_") + serverSettingsTabName(tab.id), l10n::tr(tab.titleKey),
            [id = tab.id](QPainter& painter, const QRectF& box, const QColor& color) {
                paintServerSettingsTabIcon(painter, id, box, color);
            },
            tab.highlighted);
        // isSelectedRow reads this property back to find the selected row; both sides must use the
        // same key and the int form of the id.
        row->setProperty("tabId", int(tab.id));
        connect(row, &QAbstractButton::clicked, this, [this, id = tab.id] { selectTab(id); });
        rows << row;
    }
    return rows;
}

bool ServerSettingsScreen::isSelectedRow(const SettingsRailRow& row) const {
    return row.property("tabId").toInt() == int(_selectedTab);
}

QString ServerSettingsScreen::tabTitle() const {
    return l10n::tr(serverSettingsTabTitleKey(_selectedTab));
}

// Gives a new page without a parent; pageForFrame keeps track of it. Several pages hold a
// reference to this screen or a callback into it, so a page must not outlive the screen. Rights
// are read once, here: a later permission change updates the tab list but not a page already
// built.
QWidget* ServerSettingsScreen::buildPage(ServerSettingsTabId id) {
    switch (id) {
    case ServerSettingsTabId::general:
        return new ServerGeneralTab(*this, *_general);
    case ServerSettingsTabId::emojis:
        return new ServerEmojisScreen(canEditEmojiPolicy(viewerOwns(), viewer().bits));
    case ServerSettingsTabId::members:
        return new MemberManagementWidget(_server);
    case ServerSettingsTabId::bans:
        return new BanListWidget;
    case ServerSettingsTabId::invites:
        return new InviteListWidget(_server);
    case ServerSettingsTabId::bots:
        // Ownership or either of the two bits is enough to manage bots, so a member with only
        // manageServer qualifies.
        return new ServerBotsTab(
            _server, viewerOwns() || (viewer().bits & (permission::administrator | permission::manageServer)),
            [this](const QString& text, bool isError) { showStatus(text, isError); });
    case ServerSettingsTabId::subscription:
        return BillingScreen::inPageStack(_server.id, _server.memberCount, [this] { notifyServerChanged(); });
    case ServerSettingsTabId::myProfile:
        // The second argument is the part of the viewer's email before the @, or empty when no
        // email is known.
        return new CommunityProfileSection(
            _server.name, TokenManager::instance().currentEmail().value_or(QString()).section(u'@', 0, 0),
            [this] { notifyServerChanged(); });
    case ServerSettingsTabId::welcome:
        return new ServerWelcomeTab(*this);
    case ServerSettingsTabId::moderation:
        return new ServerModerationTab(*this);
    case ServerSettingsTabId::notifications:
        return new ServerNotificationsTab(*this);
    case ServerSettingsTabId::sparks:
        return new ServerWalletTab(_server, _sparksPacks, viewerOwns());
    case ServerSettingsTabId::roles:
        return new RoleListWidget(ServerProviders::instance(),
                                  [this](const QString& text, bool isError) { showStatus(text, isError); });
    }
    return nullptr;
}

// The packs go into a local first, because the screen may be destroyed while the request runs;
// members are touched only after self has been checked. A failed request ends like an empty
// answer, so no error reaches the user.
QCoro::Task<> ServerSettingsScreen::loadSparksPacks() {
    QPointer<ServerSettingsScreen> self(this);
    QList<SparksPack> packs;
    try {
        packs = co_await SparksService::packs();
    } catch (...) {
        // Without packs there is no Sparks tab.
    }
    if (!self || self->closing())
        co_return;
    _sparksPacks = std::move(packs);
    refreshTabs();
}

// The bits or the packs on sale changed: the list follows, the selection and the page stay.
void ServerSettingsScreen::refreshTabs() {
    const QList<ServerSettingsTab> tabs = serverSettingsTabs(viewer());
    // Most permission signals need not alter the list, and stopping here keeps the rows and spares
    // listeners a needless tabsChanged.
    if (tabs == _tabs)
        return;
    _tabs = tabs;
    // The selected tab may have dropped out of the new list. Then no row matches isSelectedRow,
    // while its page stays open until another tab is chosen.
    refreshTabRows();
    emit tabsChanged();
}

void ServerSettingsScreen::selectTab(ServerSettingsTabId id) {
    QPointer<ServerSettingsScreen> self(this);
    // A row's clicked signal leads here, so the change waits a frame and the rows are not replaced
    // while one of them is still emitting. The screen can close in between, hence the checks. The
    // wide layout swaps the page inside the frame; the narrow one moves from the list to the page.
    afterNextFrame(this, [self, id] {
        if (!self || self->closing())
            return;
        self->_selectedTab = id;
        if (self->wideLayout())
            self->rebuildFrame();
        else
            self->openSelectedPage();
    });
}

QCoro::Task<bool> ServerSettingsScreen::confirmImageUpload(QByteArray bytes) {
    auto* dialog = new QDialog(this);
    dialog->setObjectName(QStringLiteral("upload_preview"));
    dialog->setWindowTitle(l10n::tr(QStringLiteral("upload_preview")));
    // The dialog deletes itself on closing, so nothing after the wait may touch it or its
    // children; only the outcome is used.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    auto* column = new QVBoxLayout(dialog);
    column->setContentsMargins(24, 20, 24, 16);
    column->setSpacing(12);
    auto* title = new QLabel(l10n::tr(QStringLiteral("upload_preview")));
    QFont font = appFont(17);
    font.setWeight(QFont::DemiBold);
    title->setFont(font);
    column->addWidget(title);
    auto* picture = new QLabel;
    picture->setObjectName(QStringLiteral("upload_preview_image"));
    picture->setAlignment(Qt::AlignCenter);
    QPixmap image;
    image.loadFromData(bytes);
    // Bounding the 400 x 300 box by the image's own size stops small pictures from being enlarged:
    // 1600 x 900 becomes 400 x 225, while 100 x 50 stays as it is. Bytes that do not decode leave
    // the label empty, and the user can still confirm.
    if (!image.isNull())
        picture->setPixmap(image.scaled(QSize(400, 300).boundedTo(image.size()), Qt::KeepAspectRatio,
                                        Qt::SmoothTransformation));
    column->addWidget(picture);
    auto* buttons = new QDialogButtonBox;
    QPushButton* cancel =
        buttons->addButton(l10n::tr(QStringLiteral("cancel")), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("upload_preview_cancel"));
    cancel->setProperty("variant", QStringLiteral("text"));
    QPushButton* upload =
        buttons->addButton(l10n::tr(QStringLiteral("upload_confirm")), QDialogButtonBox::AcceptRole);
    upload->setObjectName(QStringLiteral("upload_preview_upload"));
    connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    column->addWidget(buttons);
    const std::optional<int> outcome = co_await openDialogAndWait(dialog);
    // An empty outcome compares unequal to Accepted, so a dialog that ended without a result
    // counts as a refusal.
    co_return outcome == QDialog::Accepted;
}

} // namespace belmiq
