/*
 * Builds the two emoji settings pages, each by filling an EmojiManagerSource with callbacks into
 * CustomEmojiService and handing it to an EmojiManager. The server page can also carry two policy
 * switches, which loadPolicy() fills and unlocks and whose clicks go through savePolicy(). The
 * page's fields hold the policy, and showPolicy() copies them to the switches. Once a listing of
 * the server's emojis is done, refreshMeta() passes the limit and the managing right on to the
 * manager. The coroutines can outlive the page, so they check a QPointer after waiting.
 */
#include "features/emojis/screens/emoji_settings_screens.h"

#include "core/l10n/translations.h"
#include "core/models/permissions.h"
#include "core/services/custom_emoji_service.h"
#include "core/services/server_service.h"
#include "core/services/server_settings_changes.h"
#include "core/utils/json.h"
#include "core/utils/spawn.h"
#include "core/utils/transient_notice.h"
#include "features/emojis/widgets/emoji_manager.h"
#include "features/settings/settings_seams.h"
#include "features/settings/widgets/settings_switch.h"

#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

namespace belmiq {

namespace {

QVBoxLayout* bareColumn(QWidget* owner) {
    auto* column = new QVBoxLayout(owner);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    return column;
}

} // namespace

PersonalEmojisScreen::PersonalEmojisScreen(QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("personal_emojis_screen"));
    // The callbacks capture the service and not the screen, so they don't depend on the screen's
    // lifetime.
    CustomEmojiService* service = &CustomEmojiService::instance();
    EmojiManagerSource source;
    source.load = [service] { return service->listPersonal(); };
    source.upload = [service](EmojiUpload upload) { return service->uploadPersonal(std::move(upload)); };
    source.remove = [service](QString id) { return service->deletePersonal(std::move(id)); };
    source.subtitleKey = QStringLiteral("emoji_personal_subtitle");
    // A limit of 0 goes with a list that has no limit, and users may always manage their own
    // emojis.
    _manager = new EmojiManager(std::move(source), 0, true);
    bareColumn(this)->addWidget(_manager);
}

ServerEmojisScreen::ServerEmojisScreen(bool canEditPolicy, WsClient* socket, QWidget* parent)
    : QWidget(parent)
    , _canEditPolicy(canEditPolicy) {
    setObjectName(QStringLiteral("server_emojis_screen"));
    QVBoxLayout* column = bareColumn(this);
    if (_canEditPolicy) {
        // Created without a parent; adding it to the column below makes it a child of this screen.
        auto* block = new QWidget;
        block->setObjectName(QStringLiteral("emoji_policy"));
        auto* rows = new QVBoxLayout(block);
        rows->setContentsMargins(16, 16, 16, 4);
        rows->setSpacing(6);
        rows->addWidget(settingsHeading(l10n::tr(QStringLiteral("emoji_server_policy")).toUpper()));
        _personalRow = new SwitchRow(l10n::tr(QStringLiteral("allow_personal_emojis")),
                                     l10n::tr(QStringLiteral("allow_personal_emojis_desc")));
        _personalRow->setObjectName(QStringLiteral("allow_personal_emojis"));
        _externalRow = new SwitchRow(l10n::tr(QStringLiteral("allow_external_emojis")),
                                     l10n::tr(QStringLiteral("allow_external_emojis_desc")));
        _externalRow->setObjectName(QStringLiteral("allow_external_emojis"));
        for (SwitchRow* row : {_personalRow, _externalRow}) {
            // Qt ignores setChecked() on a button that is not checkable, so this has to come
            // before showPolicy().
            row->toggle()->setCheckable(true);
            rows->addWidget(row);
        }
        // The policy is not loaded yet, so this first call shows both switches disabled.
        showPolicy();
        // clicked, unlike toggled, is not emitted by setChecked(). showPolicy() can therefore set
        // the switches without starting another save.
        connect(_personalRow->toggle(), &QAbstractButton::clicked, this, &ServerEmojisScreen::togglePersonal);
        connect(_externalRow->toggle(), &QAbstractButton::clicked, this, &ServerEmojisScreen::toggleExternal);
        column->addWidget(block);
    }

    CustomEmojiService* service = &CustomEmojiService::instance();
    EmojiManagerSource source;
    // The listing outlives the manager that holds this callback when the screen closes during
    // it: what it needs is copied into its own frame, not read from the callback's captures.
    source.load = [self = QPointer<ServerEmojisScreen>(this)] { return listServerEmojis(self); };
    source.upload = [service](EmojiUpload upload) { return service->uploadServer(std::move(upload)); };
    source.remove = [service](QString id) { return service->deleteServer(std::move(id)); };
    source.subtitleKey = QStringLiteral("emoji_server_subtitle");
    source.serverScope = true;
    source.socket = socket;
    // Until the server's own verdict arrives, the policy right stands in for it.
    _manager = new EmojiManager(std::move(source), _limit, _canEditPolicy);
    column->addWidget(_manager, 1);

    if (_canEditPolicy)
        spawn(loadPolicy(), this, QStringLiteral("loading the emoji policy"));
}

// The screen may be destroyed while the request runs, so `self` is tested before any member is
// touched.
QCoro::Task<> ServerEmojisScreen::loadPolicy() {
    QPointer<ServerEmojisScreen> self(this);
    auto fetching = ServerService::instance().getServerSettings();
    const std::optional<Json> settings = co_await fetching;
    // Unread, the server's policy is unknown: the switches stay off limits rather than show
    // defaults that a click would then write over the real values.
    if (!settings || !self)
        co_return;
    const JsonReader reader(*settings);
    // Settings that arrive without this field count as allowing it, which is not the same as
    // settings that could not be read.
    _allowPersonal = reader.optBool("allow_personal_emojis").value_or(true);
    _allowExternal = reader.optBool("allow_external_emojis").value_or(true);
    _policyLoaded = true;
    showPolicy();
}

void ServerEmojisScreen::showPolicy() {
    // The rows are null on a screen built without the policy block.
    for (auto [row, on] :
         {std::pair(_personalRow, _allowPersonal), std::pair(_externalRow, _allowExternal)}) {
        if (!row)
            continue;
        row->toggle()->setChecked(on);
        row->setRowEnabled(_policyLoaded);
    }
}

// The switch shows the new value at once; a write the server refused puts both the switch and
// the service's flag back and says so.
void ServerEmojisScreen::togglePersonal(bool on) {
    // The field has to change before savePolicy() is called, because that reads the wanted value
    // from it.
    _allowPersonal = on;
    CustomEmojiService::instance().allowPersonalEmojis = on;
    showPolicy();
    // Carries this switch's value alone; the field for the other one is left as constructed.
    ServerSettingsChanges changes;
    changes.allowPersonalEmojis = on;
    spawn(savePolicy(std::move(changes), &ServerEmojisScreen::_allowPersonal,
                     &CustomEmojiService::allowPersonalEmojis),
          this, QStringLiteral("saving the emoji policy"));
}

void ServerEmojisScreen::toggleExternal(bool on) {
    _allowExternal = on;
    CustomEmojiService::instance().allowExternalEmojis = on;
    showPolicy();
    ServerSettingsChanges changes;
    changes.allowExternalEmojis = on;
    spawn(savePolicy(std::move(changes), &ServerEmojisScreen::_allowExternal,
                     &CustomEmojiService::allowExternalEmojis),
          this, QStringLiteral("saving the emoji policy"));
}

// The member pointers let both switches share this code: `shown` names the screen's field and
// `flag` the service's field that mirrors it.
QCoro::Task<> ServerEmojisScreen::savePolicy(ServerSettingsChanges changes, bool ServerEmojisScreen::*shown,
                                             bool CustomEmojiService::*flag) {
    // `self` has to be tested before `this->*shown` after the wait: the || stops there when the
    // screen is gone, so no member of a destroyed object is read.
    QPointer<ServerEmojisScreen> self(this);
    // Read before waiting, to be compared with the field afterwards. If a click on is followed by
    // a click off during the save, `wanted` is true and the field false, so a refusal of the first
    // write changes nothing.
    const bool wanted = this->*shown;
    auto saving = ServerService::instance().updateServerSettings(std::move(changes));
    const bool saved = co_await saving;
    // A later click of the same switch decides from then on.
    if (saved || !self || this->*shown != wanted)
        co_return;
    // A click flips the switch, so the value before it was the opposite. When switching off is
    // refused, `wanted` is false and both the field and the flag return to true.
    this->*shown = !wanted;
    CustomEmojiService::instance().*flag = !wanted;
    showPolicy();
    TransientNotice notice;
    notice.text = l10n::tr(QStringLiteral("action_failed"));
    notice.failure = true;
    showTransientNotice(notice);
}

// Static, with the screen passed as a QPointer by value: the coroutine's frame owns its copy and
// needs no live screen to finish.
QCoro::Task<QList<CustomEmoji>> ServerEmojisScreen::listServerEmojis(QPointer<ServerEmojisScreen> screen) {
    auto listing = CustomEmojiService::instance().listServer();
    QList<CustomEmoji> emojis = co_await listing;
    // Only after the listing are the service's limit and right up to date for this server. The
    // emojis are returned even when the screen is gone.
    if (screen)
        screen->refreshMeta();
    co_return emojis;
}

void ServerEmojisScreen::refreshMeta() {
    const CustomEmojiService& service = CustomEmojiService::instance();
    const int limit = int(service.serverEmojiLimit);
    const bool canManage = service.canManageServerEmojis;
    // The first call has to get past this test even when the values equal the fields' defaults.
    // With a limit of 0 and no managing right nothing would seem changed, yet the manager was
    // built with the policy right and would keep it.
    if (_metaLoaded && limit == _limit && canManage == _canManage)
        return;
    _limit = limit;
    _canManage = canManage;
    _metaLoaded = true;
    _manager->setLimit(_limit);
    _manager->setCanManage(_canManage);
}

bool canEditEmojiPolicy(bool isOwner, qint64 permissions) {
    // Any one bit of the mask is enough: holding manageServer alone gives a non-zero result.
    // Without ownership, 0 gives false.
    return isOwner || (permissions & (permission::administrator | permission::manageServer |
                                      permission::manageEmojiPolicy)) != 0;
}

void installEmojiSettingsPages() {
    // Stores a factory, so each call makes a new page. It has no parent, which leaves its
    // ownership to the caller.
    SettingsSeams::instance().personalEmojis = [] { return new PersonalEmojisScreen; };
}

} // namespace belmiq
