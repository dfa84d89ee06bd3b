/*
 * Loads four on/off settings of a community, shows them as switches and saves each one as it is
 * clicked. Loading starts in the constructor; _loading prevents a second request while one runs,
 * and _loaded makes sure that the form is built once. If loading fails, the loading page stays and
 * the next showEvent tries again. The switches themselves hold the current state: refresh reads
 * the push switch to enable the two rows below it, and a click passes the new value straight to
 * save.
 */
#include "features/servers/widgets/server_notifications_tab.h"

#include "core/config/app_mode_controller.h"
#include "core/constants/app_colors.h"
#include "core/l10n/translations.h"
#include "core/services/server_service.h"
#include "core/theme/app_fonts.h"
#include "core/utils/spawn.h"
#include "features/servers/screens/server_settings_screen.h"
#include "features/servers/widgets/server_settings_page_parts.h"
#include "shared/widgets/busy_ring.h"
#include "shared/widgets/plain_scroll_area.h"
#include "shared/widgets/switch_row.h"

#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace belmiq {

namespace {

// Missing means on.
bool settingFlagOn(const Json& settings, const char* key) {
    // value() throws on anything but an object, so load checks for one before it calls this.
    const Json value = settings.value(key, Json());
    // Only a stored false turns a setting off; null, a number or a text counts as on.
    return !value.is_boolean() || value.get<bool>();
}

} // namespace

ServerNotificationsTab::ServerNotificationsTab(ServerSettingsScreen& screen, QWidget* parent)
    : QWidget(parent)
    , _screen(screen) {
    setObjectName(QStringLiteral("server_notifications_tab"));
    _stack = serverSettingsLoadingStack(this);
    // Set before the tab is first shown, so that showEvent does not start a second request beside
    // this one.
    _loading = true;
    spawn(load(), this, QStringLiteral("loading the notification settings"));
}

void ServerNotificationsTab::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // An unread document is asked for again whenever the tab shows.
    if (!_loaded && !_loading) {
        _loading = true;
        spawn(load(), this, QStringLiteral("loading the notification settings"));
    }
}

QCoro::Task<> ServerNotificationsTab::load() {
    QPointer<ServerNotificationsTab> self(this);
    auto fetching = ServerService::instance().getServerSettings();
    const std::optional<Json> stored = co_await fetching;
    if (!self)
        co_return;
    // Cleared before the result is checked, so that a failed attempt does not block the next one.
    _loading = false;
    if (!stored || !stored->is_object())
        co_return;
    _loaded = true;
    // The four flags must follow buildForm's parameter order; all are bool, so the compiler would
    // not notice a swap.
    _stack->addWidget(plainScrollArea(buildForm(
        settingFlagOn(*stored, "push_notifications_enabled"), settingFlagOn(*stored, "push_content_enabled"),
        settingFlagOn(*stored, "push_sender_name_enabled"), settingFlagOn(*stored, "show_voice_activity"))));
    _stack->setCurrentIndex(1);
}

SwitchRow* ServerNotificationsTab::addSwitch(QVBoxLayout* column, Setting setting, const QString& key,
                                             bool on) {
    // One key serves three purposes: push_content is the title's key, push_content_desc the
    // description's, and the plain key also names the row.
    auto* row = new SwitchRow(l10n::tr(key), l10n::tr(key + QStringLiteral("_desc")));
    row->setObjectName(key);
    row->toggle()->setChecked(on);
    // clicked comes from the user and not from setChecked, so filling in the loaded value does not
    // save it back.
    connect(row->toggle(), &QAbstractButton::clicked, this, [this, setting](bool checked) {
        refresh();
        spawn(save(setting, checked), this, QStringLiteral("saving a notification setting"));
    });
    column->addWidget(row);
    return row;
}

QWidget* ServerNotificationsTab::buildForm(bool push, bool content, bool senderName, bool voiceActivity) {
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(24, 20, 24, 24);
    column->setSpacing(8);
    // When this group is left out, _push, _content and _senderName all stay null.
    if (!AppModeController::isRivovur()) {
        column->addWidget(serverSettingsCaption(QStringLiteral("push_notifications")));
        _push = addSwitch(column, Setting::push, QStringLiteral("push_notifications"), push);
        _content = addSwitch(column, Setting::content, QStringLiteral("push_content"), content);
        _senderName = addSwitch(column, Setting::senderName, QStringLiteral("push_sender_name"), senderName);
        column->addSpacing(12);
    }
    column->addWidget(serverSettingsCaption(QStringLiteral("voice_activity")));
    addSwitch(column, Setting::voiceActivity, QStringLiteral("show_voice_activity"), voiceActivity);
    column->addStretch(1);
    refresh();
    return body;
}

// The two details follow the push switch; while it is off they keep their values, greyed.
void ServerNotificationsTab::refresh() {
    // The three push rows are created together, so testing one pointer covers the other two.
    if (!_push)
        return;
    const bool pushOn = _push->toggle()->isChecked();
    _content->setRowEnabled(pushOn);
    _senderName->setRowEnabled(pushOn);
}

// A failed write is not rolled back; the opener reloads either way.
QCoro::Task<> ServerNotificationsTab::save(Setting setting, bool on) {
    // Watches the screen and not the tab: after the wait no member of the tab is used, so the
    // screen is told even if the tab is gone by then.
    QPointer<ServerSettingsScreen> screen(&_screen);
    ServerSettingsChanges changes;
    // Sets one field and leaves the rest as constructed: switching the content off sets
    // pushContentEnabled to false and touches nothing else.
    switch (setting) {
    case Setting::push:
        changes.pushNotificationsEnabled = on;
        break;
    case Setting::content:
        changes.pushContentEnabled = on;
        break;
    case Setting::senderName:
        changes.pushSenderNameEnabled = on;
        break;
    case Setting::voiceActivity:
        changes.showVoiceActivity = on;
        break;
    }
    auto saving = ServerService::instance().updateServerSettings(changes);
    co_await saving;
    if (screen)
        screen->notifyServerChanged();
}

} // namespace belmiq
