/*
 * Shows and edits the member's nickname and picture on the current server. The form is built
 * first, then filled by load() unless the core server is selected. Nickname edits go through a
 * delayed save; pictures from the picker, a drop or the adjust button all pass through
 * placeAvatar() and then uploadAvatar(). Saves share _busy, which disables the buttons and the
 * drop zone, and a successful answer updates the member overlay before the cached chat profile is
 * dropped. Coroutines that use the section after waiting hold a QPointer to it and check it first.
 */
#include "features/servers/widgets/community_profile_section.h"

#include "core/api/api_client.h"
#include "core/api/api_config.h"
#include "core/api/token_manager.h"
#include "core/cache/cache_manager.h"
#include "core/config/app_mode_controller.h"
#include "core/constants/app_colors.h"
#include "core/l10n/translations.h"
#include "core/models/channel_profile.h"
#include "core/services/server_service.h"
#include "core/services/storage_service.h"
#include "core/theme/app_fonts.h"
#include "core/utils/spawn.h"
#include "core/utils/transient_notice.h"
#include "features/chat/widgets/chat_view.h"
#include "features/servers/widgets/server_general_tab.h"
#include "features/servers/widgets/server_settings_page_parts.h"
#include "features/settings/settings_seams.h"
#include "shared/avatar/avatar_placement_editor.h"
#include "shared/avatar/user_avatar.h"
#include "shared/widgets/busy_ring.h"
#include "shared/widgets/cached_image.h"
#include "shared/widgets/home_icons.h"
#include "shared/widgets/plain_scroll_area.h"
#include "shared/widgets/upload_drop_zone.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace belmiq {

namespace {

constexpr double kCommunityAvatarRadius = 20;

QString profileSectionCss(const QColor& color) {
    return color.name(QColor::HexArgb);
}

// Folds an empty string into nullopt, so the rest of the code has a single form of "not set" to
// test for.
std::optional<QString> nonEmptyText(const std::optional<QString>& text) {
    return text && !text->isEmpty() ? text : std::nullopt;
}

// The member's picture here, or the initials of the nickname being typed.
class CommunityAvatar : public QWidget {
public:
    // The spec is asked for anew at each paint, so the widget keeps no copy of name or picture;
    // whoever changes either has to call update().
    explicit CommunityAvatar(std::function<UserAvatarSpec()> spec)
        : _spec(std::move(spec)) {
        setObjectName(QStringLiteral("community_avatar"));
        // 20 * 2 + 8 gives a side of 48. Painting starts at (4, 4), which leaves a margin of 4 on
        // each side of a circle 40 wide.
        setFixedSize(int(kCommunityAvatarRadius * 2) + 8, int(kCommunityAvatarRadius * 2) + 8);
        // The picture may arrive after the first paint, so any image that becomes ready causes a
        // repaint.
        connect(&ImageStore::instance(), &ImageStore::imageReady, this, [this] { update(); });
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        UserAvatar::paint(painter, QPointF(4, 4), _spec(), ImageStore::instance());
    }

private:
    std::function<UserAvatarSpec()> _spec;
};

QPushButton* profileSectionButton(const QString& name, const QString& key, const QIcon& icon = {}) {
    auto* button = new QPushButton(icon, l10n::tr(key));
    button->setObjectName(name);
    button->setProperty("variant", QStringLiteral("outlined"));
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

// Runs on when the section is gone (a pending save as the settings close): the overlay and the
// notice only follow while it is shown.
QCoro::Task<> sendNickname(QString nickname, QPointer<CommunityProfileSection> section,
                           std::function<void(std::optional<Member>)> answered) {
    // The nickname was passed by value and lives in this coroutine's frame, so the request needs
    // nothing from the section.
    auto patching = ServerService::instance().patchMemberMe(Json{{"nickname", nickname}});
    const std::optional<Member> member = co_await patching;
    // The callback uses the section without a check of its own, so this test has to stay in front
    // of it.
    if (section)
        answered(member);
}

// Compares base URLs, and is false when there is no core client. The constructor uses it to open
// the form at once, without asking the server for a member record.
bool coreServerSelected() {
    const std::shared_ptr<ApiClient> core = ApiConfig::instance().coreApi();
    return core && ApiConfig::instance().currentCommunityBaseUrl() == core->baseUrl();
}

} // namespace

CommunityProfileSection::CommunityProfileSection(QString serverName, QString fallbackName,
                                                 std::function<void()> onChanged, QWidget* parent)
    : QWidget(parent)
    , _serverName(std::move(serverName))
    , _fallbackName(std::move(fallbackName))
    , _onChanged(std::move(onChanged)) {
    setObjectName(QStringLiteral("community_profile_section"));
    _stack = serverSettingsLoadingStack(this);
    // The form is built before load() starts, so the widgets load() fills exist by then. It has to
    // be page 1 of the stack, since that is the index shown later; this counts on the helper
    // having added exactly one page.
    _stack->addWidget(plainScrollArea(buildForm()));
    if (coreServerSelected()) {
        _stack->setCurrentIndex(1);
        return;
    }
    _loading = true;
    spawn(load(), this, QStringLiteral("loading the server profile"));
}

CommunityProfileSection::~CommunityProfileSection() {
    // Has to happen in this body: a pending save reads the nickname field and refreshes the
    // buttons, and those child widgets are destroyed only afterwards, by the QWidget destructor.
    _nicknameSave.flush();
}

QCoro::Task<> CommunityProfileSection::load() {
    QPointer<CommunityProfileSection> self(this);
    auto fetching = ServerService::instance().getMemberMe();
    const std::optional<Member> member = co_await fetching;
    if (!self)
        co_return;
    _loading = false;
    if (member) {
        // setText does not emit textEdited, so filling the field from the server schedules no
        // save.
        _nickname->setText(member->nickname.value_or(QString()));
        // Two addresses are kept: the picture set on this server, which decides whether it can be
        // adjusted or removed, and the one in effect, which is what gets painted.
        _serverAvatarUrl = nonEmptyText(member->avatarUrl);
        _displayAvatarUrl = nonEmptyText(member->effectiveAvatarUrl());
    }
    // Reached without a member too, so the form replaces the loading page whatever the answer was.
    _stack->setCurrentIndex(1);
    refresh();
}

QWidget* CommunityProfileSection::buildForm() {
    const bool core = !AppModeController::isRivovur();
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(24, 20, 24, 24);
    column->setSpacing(8);
    auto* heading =
        new QLabel(l10n::tr(QStringLiteral("settings_server_profile")) + QStringLiteral(": ") + _serverName);
    heading->setObjectName(QStringLiteral("server_profile_heading"));
    heading->setTextFormat(Qt::PlainText);
    QFont headingFont = appFont(16);
    headingFont.setWeight(QFont::DemiBold);
    heading->setFont(headingFont);
    column->addWidget(heading);
    if (core) {
        auto* hint = new QLabel(l10n::tr(QStringLiteral("settings_server_profile_hint")));
        hint->setObjectName(QStringLiteral("server_profile_hint"));
        hint->setWordWrap(true);
        hint->setFont(appFont(12));
        hint->setStyleSheet(QStringLiteral("color: %1;").arg(profileSectionCss(AppColors::textSecondary())));
        column->addWidget(hint);
    }

    auto* block = new QWidget;
    auto* blockColumn = new QVBoxLayout(block);
    blockColumn->setContentsMargins(12, 12, 12, 12);
    blockColumn->setSpacing(8);
    _avatar = new CommunityAvatar([this] {
        UserAvatarSpec spec;
        // _nickname is created further down in this method, so it is still null when this lambda
        // is made.
        const QString typed = _nickname ? _nickname->text() : QString();
        spec.name = typed.isEmpty() ? _fallbackName : typed;
        spec.radius = kCommunityAvatarRadius;
        spec.avatarUrl = _displayAvatarUrl;
        return spec;
    });
    blockColumn->addWidget(_avatar, 0, Qt::AlignHCenter);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    buttons->addStretch(1);
    _upload = profileSectionButton(QStringLiteral("settings_upload_server_avatar"),
                                   QStringLiteral("settings_upload_server_avatar"));
    _adjust =
        profileSectionButton(QStringLiteral("community_adjust_avatar"), QStringLiteral("avatar_adjust"));
    _remove = profileSectionButton(QStringLiteral("settings_remove_server_avatar"),
                                   QStringLiteral("settings_remove_server_avatar"),
                                   homeIcon(HomeIcon::close, AppColors::statusText(AppColors::danger()), 14));
    _remove->setStyleSheet(QStringLiteral("QPushButton { color: %1; }")
                               .arg(profileSectionCss(AppColors::statusText(AppColors::danger()))));
    for (QPushButton* button : {_upload, _adjust, _remove})
        buttons->addWidget(button);
    buttons->addStretch(1);
    blockColumn->addLayout(buttons);
    connect(_upload, &QPushButton::clicked, this,
            [this] { spawn(pickAvatar(), this, QStringLiteral("picking a server avatar")); });
    connect(_adjust, &QPushButton::clicked, this,
            [this] { spawn(adjustAvatar(), this, QStringLiteral("adjusting the server avatar")); });
    connect(_remove, &QPushButton::clicked, this,
            [this] { spawn(removeAvatar(), this, QStringLiteral("removing the server avatar")); });
    // _noteHost exists only if the seam is set, and refresh() relies on that: a host means the
    // function can be called.
    if (core && SettingsSeams::instance().animatedAvatarNote) {
        _noteHost = new QWidget;
        auto* noteColumn = new QVBoxLayout(_noteHost);
        noteColumn->setContentsMargins(0, 0, 0, 0);
        blockColumn->addWidget(_noteHost, 0, Qt::AlignHCenter);
    }
    QPointer<CommunityProfileSection> self(this);
    // The drop zone wraps the whole block, so a file can be dropped on the picture or the buttons
    // alike.
    _drop = new UploadDropZone(
        block, l10n::tr(QStringLiteral("drop_server_avatar")), [self](const QList<DroppedFile>& files) {
            if (self)
                spawn(self->dropAvatar(files), self, QStringLiteral("taking a dropped server avatar"));
        });
    _drop->setObjectName(QStringLiteral("community_avatar_drop"));
    column->addWidget(_drop);

    auto* label = new QLabel(l10n::tr(QStringLiteral("settings_server_nickname")));
    QFont labelFont = appFont(12);
    labelFont.setWeight(QFont::DemiBold);
    label->setFont(labelFont);
    label->setStyleSheet(QStringLiteral("color: %1;").arg(profileSectionCss(AppColors::textSecondary())));
    column->addWidget(label);
    _nickname = new QLineEdit;
    _nickname->setObjectName(QStringLiteral("server_nickname"));
    _nickname->setPlaceholderText(l10n::tr(QStringLiteral("settings_display_name")));
    // textEdited fires for the user's typing and not for setText. The initials follow at once,
    // while the save waits for its schedule or for the destructor's flush.
    connect(_nickname, &QLineEdit::textEdited, this, [this] {
        _avatar->update();
        _nicknameSave.schedule([this] { saveNickname(); });
    });
    column->addWidget(_nickname);
    column->addStretch(1);
    // Comes last because it touches the avatar, the buttons and the drop zone, all of which must
    // exist by now.
    refresh();
    return body;
}

void CommunityProfileSection::refreshButtons() {
    // A picture that is in effect but was not set on this server leaves _serverAvatarUrl empty, so
    // Upload is then the one button shown.
    const bool own = _serverAvatarUrl.has_value();
    _adjust->setVisible(own);
    _remove->setVisible(own);
    for (QPushButton* button : {_upload, _adjust, _remove})
        button->setEnabled(!_busy);
    _drop->setEnabled(!_busy);
    _avatar->update();
}

void CommunityProfileSection::refresh() {
    refreshButtons();
    if (_noteHost) {
        // The note belongs to one picture, so it is rebuilt each time. The pointer is overwritten
        // right after the delete, and the factory may return null, which leaves the host empty.
        delete _note;
        _note = SettingsSeams::instance().animatedAvatarNote(_displayAvatarUrl);
        if (_note)
            _noteHost->layout()->addWidget(_note);
    }
}

// Also runs as the section closes: it touches only the buttons, and the answer only while the
// section is shown.
void CommunityProfileSection::saveNickname() {
    _busy = true;
    refreshButtons();
    QPointer<CommunityProfileSection> self(this);
    // Dereferences self unchecked, because sendNickname calls it only while the section still
    // exists.
    auto answered = [self](std::optional<Member> member) {
        self->_busy = false;
        self->refreshButtons();
        if (!member) {
            self->toast(l10n::tr(QStringLiteral("upload_failed")), true);
            return;
        }
        // The overlay is replaced as a whole, so the current server picture goes along; leaving it
        // out would wipe it from the overlay.
        self->pushOverlay(member->nickname, self->_serverAvatarUrl);
        if (const std::optional<QString> me = TokenManager::instance().currentUserId())
            ChatView::invalidateProfileCache(*me);
        self->toast(l10n::tr(QStringLiteral("saved")), false);
    };
    // Spawned without an owner, unlike the other tasks here, as this request must outlive the
    // section. Trimming turns "  Ann " into "Ann", and a field of spaces is sent as an empty
    // nickname.
    spawn(sendNickname(_nickname->text().trimmed(), self, answered), nullptr,
          QStringLiteral("saving the server nickname"));
}

QCoro::Task<> CommunityProfileSection::pickAvatar() {
    QPointer<CommunityProfileSection> self(this);
    auto picking = pickSettingsFile(this, QStringLiteral("Images (*.png *.jpg *.jpeg *.gif *.webp)"));
    const std::optional<ChosenFile> picked = co_await picking;
    // A cancelled picker and an empty file both end here without a message.
    if (!self || !picked || picked->bytes.isEmpty())
        co_return;
    // The part after the last dot gives the type: "me.old.png" yields "png". A name without a dot
    // is passed on whole.
    co_await placeAvatar(picked->bytes, imageMimeFromExtension(picked->name.section(u'.', -1)), picked->name);
}

QCoro::Task<> CommunityProfileSection::dropAvatar(QList<DroppedFile> files) {
    // Only the first file of a drop is used. The busy test is repeated here because the method is
    // public and can be called without going through the drop zone.
    if (_busy || files.isEmpty())
        co_return;
    // The reference stays valid across the wait below, since files is a by-value parameter that
    // lives in the coroutine's frame.
    const DroppedFile& first = files.first();
    co_await placeAvatar(
        first.bytes, first.mimeType ? first.mimeType : imageMimeFromExtension(first.extension()), first.name);
}

// The common path for picked, dropped and adjusted pictures: the editor returns the placed file,
// or nothing, in which case nothing is uploaded and the old picture stays.
QCoro::Task<> CommunityProfileSection::placeAvatar(QByteArray bytes, std::optional<QString> mimeType,
                                                   QString fileName) {
    QPointer<CommunityProfileSection> self(this);
    auto placing =
        AvatarPlacementEditor::place(this, std::move(bytes), std::move(mimeType), std::move(fileName), {});
    const std::optional<PlacedAvatarFile> placed = co_await placing;
    if (!self || !placed)
        co_return;
    co_await uploadAvatar(*placed);
}

QCoro::Task<> CommunityProfileSection::adjustAvatar() {
    // The button is hidden without an own picture, but a direct call can still get here with
    // nothing to fetch.
    if (!_displayAvatarUrl || _busy)
        co_return;
    QPointer<CommunityProfileSection> self(this);
    auto fetching = fetchAvatarBytes(*_displayAvatarUrl);
    const std::optional<QByteArray> bytes = co_await fetching;
    if (!self)
        co_return;
    if (!bytes) {
        toast(l10n::tr(QStringLiteral("avatar_editor_load_failed")), true);
        co_return;
    }
    // Only the bytes are known for a fetched picture, so type and file name are left open.
    co_await placeAvatar(*bytes, std::nullopt, QString());
}

// Works in two requests: the upload stores the file and returns its address, then the patch makes
// that address the member's avatar. _busy stays set across both and is released on each path where
// the section still exists.
QCoro::Task<> CommunityProfileSection::uploadAvatar(PlacedAvatarFile placed) {
    QPointer<CommunityProfileSection> self(this);
    _busy = true;
    refresh();
    auto uploading =
        StorageService::instance().uploadMemberAvatar(placed.bytes, placed.fileName, placed.mimeType);
    const CommunityUploadResult result = co_await uploading;
    if (!self)
        co_return;
    if (!result.url) {
        _busy = false;
        refresh();
        toast(result.error.value_or(l10n::tr(QStringLiteral("upload_failed"))), true);
        co_return;
    }
    auto patching = ServerService::instance().patchMemberMe(Json{{"avatar_url", *result.url}});
    const std::optional<Member> member = co_await patching;
    if (!self)
        co_return;
    _busy = false;
    if (member) {
        _serverAvatarUrl = nonEmptyText(member->avatarUrl);
        _displayAvatarUrl = nonEmptyText(member->effectiveAvatarUrl());
        // The overlay gets the picture set on this server, not the one in effect that is shown
        // here.
        pushOverlay(member->nickname, member->avatarUrl);
        if (const std::optional<QString> me = TokenManager::instance().currentUserId()) {
            ChatView::invalidateProfileCache(*me);
            UserAvatar::clearFailedUrl(_displayAvatarUrl);
        }
    }
    refresh();
}

QCoro::Task<> CommunityProfileSection::removeAvatar() {
    QPointer<CommunityProfileSection> self(this);
    _busy = true;
    refresh();
    // Removal is sent as an empty address in the same field that sets a picture.
    auto patching = ServerService::instance().patchMemberMe(Json{{"avatar_url", ""}});
    const std::optional<Member> member = co_await patching;
    if (!self)
        co_return;
    _busy = false;
    _serverAvatarUrl.reset();
    _displayAvatarUrl.reset();
    if (member) {
        pushOverlay(member->nickname, std::nullopt);
        if (const std::optional<QString> me = TokenManager::instance().currentUserId())
            ChatView::invalidateProfileCache(*me);
    }
    refresh();
}

// Put, tell the opener, and the caller then drops the entry again with the cached profile, so
// the next render fetches both.
void CommunityProfileSection::pushOverlay(const std::optional<QString>& nickname,
                                          const std::optional<QString>& avatarUrl) {
    // The overlay's key is built from the user's id, so without one nothing is stored and the
    // opener is not told.
    const std::optional<QString> me = TokenManager::instance().currentUserId();
    if (!me)
        return;
    // Starts from a blank overlay, so a value the caller leaves out is cleared, not kept. Callers
    // therefore pass nickname and picture together.
    CommunityMemberOverlay overlay;
    overlay.nickname = nonEmptyText(nickname);
    overlay.avatarUrl = nonEmptyText(avatarUrl);
    CacheManager::instance().memberOverlays.put(communityMemberOverlayKey(*me), overlay);
    if (_onChanged)
        _onChanged();
}

void CommunityProfileSection::toast(const QString& text, bool error) {
    TransientNotice notice;
    notice.text = text;
    notice.failure = error;
    showTransientNotice(notice);
}

} // namespace belmiq
