#include "features/servers/screens/server_settings_screen.h"

#include "core/api/token_manager.h"
#include "core/config/app_mode_controller.h"
#include "core/constants/app_colors.h"
#include "core/l10n/translations.h"
#include "core/services/server_service.h"
#include "core/theme/app_fonts.h"
#include "core/utils/after_next_frame.h"
#include "core/utils/clock.h"
#include "core/utils/spawn.h"
#include "core/utils/transient_notice.h"
#include "features/emojis/screens/emoji_settings_screens.h"
#include "features/home/widgets/dialogs/dialog_icons.h"
#include "features/servers/providers/server_providers.h"
#include "features/servers/services/server_general_editor.h"
#include "features/servers/widgets/role_list_widget.h"
#include "features/servers/widgets/server_general_tab.h"
#include "features/settings/models/settings_tabs.h"
#include "features/settings/widgets/settings_frame_parts.h"
#include "shared/widgets/dialog_outcome.h"
#include "shared/widgets/home_icons.h"
#include "shared/widgets/people_icons.h"
#include "shared/widgets/plain_scroll_area.h"

#include <QDialogButtonBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace belmiq {

namespace {

constexpr int kServerSettingsSideBarWidth = 200;

QString serverSettingsHex(const QColor& color) {
    return color.name(QColor::HexArgb);
}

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
    : QDialog(window)
    , _server(std::move(server))
    , _onServerChanged(std::move(onServerChanged))
    , _window(window) {
    setObjectName(QStringLiteral("server_settings"));
    setWindowFlag(Qt::FramelessWindowHint);
    setAttribute(Qt::WA_StyledBackground);
    _root = new QVBoxLayout(this);
    _root->setContentsMargins(0, 0, 0, 0);
    new DialogToastHost(this);

    const bool rivovur = AppModeController::isRivovur();
    _general =
        std::make_unique<ServerGeneralEditor>(_server, rivovur, ServerService::instance(), _onServerChanged);
    connect(_general.get(), &ServerGeneralEditor::status, this,
            [this](const QString& text, bool isError) { showStatus(text, isError); });

    // The hosted views read the selected server and its roles.
    ServerProviders& providers = ServerProviders::instance();
    providers.setSelectedServer(_server);
    providers.roles().refresh();
    connect(&providers, &ServerProviders::permissionsChanged, this, &ServerSettingsScreen::refreshTabs);

    _tabs = listedServerSettingsTabs(viewer());
    // Opens on the first listed tab unless the initial one is listed; later changes of the list
    // never move the selection.
    if (!_tabs.isEmpty() && std::none_of(_tabs.begin(), _tabs.end(), [this](const ServerSettingsTab& tab) {
            return tab.id == _selectedTab;
        }))
        _selectedTab = _tabs.first().id;

    if (_server.publicListingBanned && !rivovur)
        spawn(_general->loadModeration(), this, QStringLiteral("loading a server's listing ban"));
    if (rivovur)
        spawn(_general->loadRegistrationMode(), this, QStringLiteral("loading a server's registration mode"));

    if (_window)
        _window->installEventFilter(this);
    place();
    rebuildFrame();
}

ServerSettingsScreen::~ServerSettingsScreen() {
    if (_statusTimer)
        Clock::instance().cancel(_statusTimer);
    // Off the frame while the narrow list shows.
    if (_page && !_page->parent())
        delete _page;
}

void ServerSettingsScreen::notifyServerChanged() {
    if (_onServerChanged)
        _onServerChanged();
}

ServerSettingsScreen* ServerSettingsScreen::open(QWidget* context, Server server,
                                                 std::function<void()> onServerChanged) {
    QWidget* window = context ? context->window() : nullptr;
    auto* dialog = new ServerSettingsScreen(std::move(server), std::move(onServerChanged), window);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    showSettingsDialog(*dialog, window);
    return dialog;
}

bool ServerSettingsScreen::viewerOwns() const {
    const std::optional<QString> me = TokenManager::instance().currentUserId();
    return me && *me == _server.ownerId;
}

ServerSettingsViewer ServerSettingsScreen::viewer() const {
    ServerSettingsViewer viewer;
    viewer.owner = viewerOwns();
    viewer.bits = ServerProviders::instance().currentUserPermissions();
    viewer.rivovur = AppModeController::isRivovur();
    return viewer;
}

void ServerSettingsScreen::done(int result) {
    if (!_closed) {
        _closed = true;
        if (_statusTimer) {
            Clock::instance().cancel(_statusTimer);
            _statusTimer = 0;
        }
        _general->close();
    }
    QDialog::done(result);
}

bool ServerSettingsScreen::eventFilter(QObject* watched, QEvent* event) {
    if (watched == _window && (event->type() == QEvent::Resize || event->type() == QEvent::Move))
        place();
    return QDialog::eventFilter(watched, event);
}

void ServerSettingsScreen::keyPressEvent(QKeyEvent* event) {
    // On the narrow layout Escape goes back to the list before it closes the dialog.
    if (event->key() == Qt::Key_Escape && !_wide && _showingContent) {
        _showingContent = false;
        rebuildFrame();
        return;
    }
    QDialog::keyPressEvent(event);
}

void ServerSettingsScreen::place() {
    const bool wide = placeSettingsDialog(*this, _window);
    if (wide != _wide) {
        _wide = wide;
        if (_frame)
            rebuildFrame();
    }
}

// The page of the selected tab outlives the frame around it: what it loaded stays.
QWidget* ServerSettingsScreen::takePage() {
    if (_page && _pageTab == _selectedTab) {
        _page->setParent(nullptr);
        return _page;
    }
    delete _page;
    _page = buildPage(_selectedTab);
    _pageTab = _selectedTab;
    return _page;
}

void ServerSettingsScreen::rebuildFrame() {
    QWidget* kept = (_wide || _showingContent) ? takePage() : nullptr;
    if (!kept && _page) {
        _page->setParent(nullptr);
        _page->hide();
    }
    if (_frame) {
        _root->removeWidget(_frame);
        _frame->hide();
        _frame->deleteLater();
    }
    _rows.clear();
    setStyleSheet(QStringLiteral("#server_settings { background: %1; border-radius: %2px; }")
                      .arg(serverSettingsHex(AppColors::background()),
                           _wide ? QStringLiteral("16") : QStringLiteral("0")));
    auto* frame = new QWidget;
    frame->setObjectName(_wide ? QStringLiteral("server_settings_wide")
                               : QStringLiteral("server_settings_narrow"));
    _content = nullptr;
    if (_wide) {
        auto* row = new QHBoxLayout(frame);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(0);
        row->addWidget(buildSideBar(false));
        auto* right = new QVBoxLayout;
        right->setSpacing(0);
        right->addWidget(buildHeader(false));
        right->addWidget(settingsDivider());
        _content = new SettingsContentHost;
        right->addWidget(_content, 1);
        row->addLayout(right, 1);
    } else {
        auto* column = new QVBoxLayout(frame);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        if (_showingContent) {
            column->addWidget(buildHeader(true));
            column->addWidget(settingsDivider());
            _content = new SettingsContentHost;
            column->addWidget(_content, 1);
        } else {
            column->addWidget(buildSideBar(true), 1);
        }
    }
    _frame = frame;
    _root->addWidget(frame);
    if (_content) {
        _content->setPage(kept);
        _content->setStatus(_statusText, _statusIsError);
    }
    refreshRows();
}

QWidget* ServerSettingsScreen::buildSideBar(bool narrow) {
    auto* bar = new QWidget;
    bar->setObjectName(QStringLiteral("server_settings_sidebar"));
    bar->setAttribute(Qt::WA_StyledBackground);
    if (!narrow) {
        bar->setFixedWidth(kServerSettingsSideBarWidth);
        const QString side =
            layoutDirection() == Qt::RightToLeft ? QStringLiteral("right") : QStringLiteral("left");
        bar->setStyleSheet(
            QStringLiteral("#server_settings_sidebar { background: %1; border-top-%2-radius: 16px; "
                           "border-bottom-%2-radius: 16px; }")
                .arg(serverSettingsHex(AppColors::panelBackground()), side));
    }
    auto* column = new QVBoxLayout(bar);
    column->setContentsMargins(0, 0, 0, 8);
    column->setSpacing(0);
    auto* title = new QLabel;
    title->setObjectName(QStringLiteral("server_settings_name"));
    title->setTextFormat(Qt::PlainText);
    QFont font = appFont(narrow ? 18 : 16);
    font.setWeight(QFont::Bold);
    title->setFont(font);
    const int room = narrow ? std::max(0, width() - 72) : kServerSettingsSideBarWidth - 40;
    title->setText(QFontMetrics(font).elidedText(_server.name, Qt::ElideRight, room));
    title->setToolTip(_server.name);
    if (narrow) {
        auto* header = new QHBoxLayout;
        header->setContentsMargins(8, 8, 16, 8);
        QToolButton* close = settingsHeaderButton(QStringLiteral("server_settings_close"), HomeIcon::close,
                                                  l10n::tr(QStringLiteral("close")));
        connect(close, &QToolButton::clicked, this, &QDialog::reject);
        header->addWidget(close);
        header->addWidget(title, 1);
        column->addLayout(header);
    } else {
        title->setContentsMargins(20, 20, 20, 14);
        column->addWidget(title);
    }
    column->addWidget(settingsDivider());

    auto* list = new QWidget;
    auto* rows = new QVBoxLayout(list);
    rows->setContentsMargins(0, 8, 0, 8);
    rows->setSpacing(2);
    for (const ServerSettingsTab& tab : _tabs) {
        auto* row = new SettingsRailRow(
            QStringLiteral("server_settings_tab_") + serverSettingsTabName(tab.id), l10n::tr(tab.titleKey),
            [id = tab.id](QPainter& painter, const QRectF& box, const QColor& color) {
                paintServerSettingsTabIcon(painter, id, box, color);
            },
            tab.highlighted);
        row->setProperty("tabId", int(tab.id));
        connect(row, &QAbstractButton::clicked, this, [this, id = tab.id] { selectTab(id); });
        rows->addWidget(row);
        _rows.append(row);
    }
    rows->addStretch(1);
    QScrollArea* scroll = plainScrollArea(list);
    scroll->setStyleSheet(
        QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    column->addWidget(scroll, 1);
    return bar;
}

QWidget* ServerSettingsScreen::buildHeader(bool narrow) {
    auto* header = new QWidget;
    header->setObjectName(QStringLiteral("server_settings_header"));
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(narrow ? 8 : 24, 12, 12, 12);
    auto* title = new QLabel(tabTitle());
    title->setObjectName(QStringLiteral("server_settings_tab_title"));
    QFont font = appFont(20);
    font.setWeight(QFont::Bold);
    title->setFont(font);
    if (narrow) {
        QToolButton* back = settingsHeaderButton(QStringLiteral("server_settings_back"), HomeIcon::arrowBack,
                                                 l10n::tr(QStringLiteral("back")));
        // The arrow points left: mirrored in a right-to-left layout.
        if (layoutDirection() == Qt::RightToLeft)
            back->setIcon(homeIcon(HomeIcon::arrowBack, AppColors::onSurface70(), 20)
                              .pixmap(20, 20)
                              .transformed(QTransform().scale(-1, 1)));
        connect(back, &QToolButton::clicked, this, [this] {
            _showingContent = false;
            rebuildFrame();
        });
        row->addWidget(back);
        row->addWidget(title, 1);
    } else {
        row->addWidget(title, 1);
        QToolButton* close = settingsHeaderButton(QStringLiteral("server_settings_close"), HomeIcon::close,
                                                  l10n::tr(QStringLiteral("close")));
        connect(close, &QToolButton::clicked, this, &QDialog::reject);
        row->addWidget(close);
    }
    return header;
}

QString ServerSettingsScreen::tabTitle() const {
    return l10n::tr(serverSettingsTabTitleKey(_selectedTab));
}

QWidget* ServerSettingsScreen::page() const {
    return _content ? _content->page() : nullptr;
}

QWidget* ServerSettingsScreen::buildPage(ServerSettingsTabId id) {
    switch (id) {
    case ServerSettingsTabId::general:
        return new ServerGeneralTab(*this, *_general);
    case ServerSettingsTabId::emojis:
        return new ServerEmojisScreen(canEditEmojiPolicy(viewerOwns(), viewer().bits));
    case ServerSettingsTabId::roles:
        return new RoleListWidget(ServerProviders::instance(),
                                  [this](const QString& text, bool isError) { showStatus(text, isError); });
    default:
        // Only tabs with a page are listed.
        return new QWidget;
    }
}

void ServerSettingsScreen::refreshRows() {
    for (SettingsRailRow* row : _rows)
        row->setSelected(row->property("tabId").toInt() == int(_selectedTab));
}

// The bits changed: the list follows, the selection and the page stay.
void ServerSettingsScreen::refreshTabs() {
    const QList<ServerSettingsTab> tabs = listedServerSettingsTabs(viewer());
    if (tabs == _tabs)
        return;
    _tabs = tabs;
    rebuildFrame();
}

void ServerSettingsScreen::selectTab(ServerSettingsTabId id) {
    QPointer<ServerSettingsScreen> self(this);
    afterNextFrame(this, [self, id] {
        if (!self || self->_closed)
            return;
        self->_selectedTab = id;
        if (!self->_wide)
            self->_showingContent = true;
        self->rebuildFrame();
    });
}

void ServerSettingsScreen::showStatus(const QString& text, bool isError) {
    if (_closed)
        return;
    if (_statusTimer)
        Clock::instance().cancel(_statusTimer);
    _statusText = text;
    _statusIsError = isError;
    if (_content)
        _content->setStatus(_statusText, _statusIsError);
    _statusTimer = Clock::instance().singleShot(isError ? 3000 : 2000, this, [this] {
        _statusTimer = 0;
        _statusText.reset();
        if (_content)
            _content->setStatus(std::nullopt, false);
    });
}

QCoro::Task<bool> ServerSettingsScreen::confirmImageUpload(QByteArray bytes) {
    auto* dialog = new QDialog(this);
    dialog->setObjectName(QStringLiteral("upload_preview"));
    dialog->setWindowTitle(l10n::tr(QStringLiteral("upload_preview")));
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
    co_return outcome == QDialog::Accepted;
}

} // namespace belmiq
