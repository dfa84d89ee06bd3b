/*
 * Loads the spam limits of a community, shows them in two drop-downs and writes them back on each
 * choice. The constructor shows a loading page and starts load, which fills _settings and only
 * then builds the form, so the drop-downs do not exist before that. From there _settings is the
 * source of truth: a choice updates it, refresh brings the controls in line with it, and save
 * sends it. Both coroutines check that the tab still exists after waiting for the service.
 */
#include "features/servers/widgets/server_moderation_tab.h"

#include "core/constants/app_colors.h"
#include "core/l10n/translations.h"
#include "core/services/server_service.h"
#include "core/theme/app_fonts.h"
#include "core/utils/spawn.h"
#include "features/servers/screens/server_settings_screen.h"
#include "features/servers/widgets/server_settings_page_parts.h"
#include "shared/widgets/busy_ring.h"
#include "shared/widgets/plain_scroll_area.h"

#include <QComboBox>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QStackedLayout>
#include <QVBoxLayout>
#include <cmath>

namespace belmiq {

namespace {

QLabel* moderationTitle(const QString& key) {
    auto* label = new QLabel(l10n::tr(key));
    QFont font = appFont(15);
    font.setWeight(QFont::DemiBold);
    label->setFont(font);
    return label;
}

QLabel* moderationDescription(const QString& key) {
    auto* label = new QLabel(l10n::tr(key));
    label->setWordWrap(true);
    label->setFont(appFont(12));
    // HexArgb keeps the colour's alpha, which the plain name() would drop.
    label->setStyleSheet(QStringLiteral("color: %1;").arg(AppColors::textSecondary().name(QColor::HexArgb)));
    return label;
}

std::optional<qint64> settingWholeNumber(const Json& settings, const char* key) {
    // value() throws on anything but an object, so other documents are treated as if the key were
    // missing.
    const Json value = settings.is_object() ? settings.value(key, Json()) : Json();
    if (!value.is_number())
        return std::nullopt;
    // Reading as a double accepts both integers and fractions; the cut goes toward zero, so 10.9
    // becomes 10 and -1.5 becomes -1.
    const double number = value.get<double>();
    return std::isfinite(number) ? std::optional(qint64(std::trunc(number))) : std::nullopt;
}

} // namespace

// Zero has to stay in this list: shownRate falls back to it, and refresh looks the shown value up
// among the items.
const QList<qint64>& SpamTimeoutSettings::rateChoices() {
    static const QList<qint64> choices{0, 5, 10, 15, 20, 30, 45, 60};
    return choices;
}

// 300 has to stay in this list, as shownTimeout falls back to it.
const QList<QPair<qint64, QString>>& SpamTimeoutSettings::timeoutChoices() {
    static const QList<QPair<qint64, QString>> choices{
        {60, QStringLiteral("one_minute")},           {300, QStringLiteral("five_minutes")},
        {600, QStringLiteral("ten_minutes")},         {3600, QStringLiteral("one_hour")},
        {86400, QStringLiteral("twenty_four_hours")}, {604800, QStringLiteral("seven_days")}};
    return choices;
}

SpamTimeoutSettings SpamTimeoutSettings::read(const Json& settings) {
    SpamTimeoutSettings read;
    read.maxPerMinute = settingWholeNumber(settings, "spam_max_messages_per_minute").value_or(0);
    read.timeoutSeconds = settingWholeNumber(settings, "spam_timeout_seconds").value_or(300);
    return read;
}

// Changes only what is displayed: a stored 12 shows as 0, yet maxPerMinute stays 12 and is written
// back when the other drop-down saves.
qint64 SpamTimeoutSettings::shownRate() const {
    return rateChoices().contains(maxPerMinute) ? maxPerMinute : 0;
}

// A stored 450, for example, matches no choice and shows as 300.
qint64 SpamTimeoutSettings::shownTimeout() const {
    for (const auto& [seconds, key] : timeoutChoices())
        if (seconds == timeoutSeconds)
            return seconds;
    return 300;
}

ServerModerationTab::ServerModerationTab(ServerSettingsScreen& screen, QWidget* parent)
    : QWidget(parent)
    , _screen(screen) {
    setObjectName(QStringLiteral("server_moderation_tab"));
    _stack = serverSettingsLoadingStack(this);
    spawn(load(), this, QStringLiteral("loading the moderation settings"));
}

// An unreadable document shows the defaults.
QCoro::Task<> ServerModerationTab::load() {
    // The tab can be destroyed while the request runs, so the pointer is checked before any member
    // is touched.
    QPointer<ServerModerationTab> self(this);
    auto fetching = ServerService::instance().getServerSettings();
    const std::optional<Json> stored = co_await fetching;
    if (!self)
        co_return;
    if (stored)
        _settings = SpamTimeoutSettings::read(*stored);
    // The form goes in behind the loading page, which makes it index 1.
    _stack->addWidget(plainScrollArea(buildForm()));
    _stack->setCurrentIndex(1);
}

QWidget* ServerModerationTab::buildForm() {
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(24, 20, 24, 24);
    column->setSpacing(8);
    column->addWidget(moderationTitle(QStringLiteral("spam_rate")));
    column->addWidget(moderationDescription(QStringLiteral("spam_rate_desc")));
    _rate = new QComboBox;
    _rate->setObjectName(QStringLiteral("spam_rate"));
    // Each item carries its number as data, so the code finds and reads choices by value and not
    // by translated text.
    for (const qint64 rate : SpamTimeoutSettings::rateChoices())
        _rate->addItem(rate == 0 ? l10n::tr(QStringLiteral("spam_rate_off"))
                                 : l10n::trArgs(QStringLiteral("spam_rate_n"),
                                                {{QStringLiteral("count"), QString::number(rate)}}),
                       rate);
    // activated fires for the user's choices and not for setCurrentIndex, so refresh can set the
    // index without starting another save.
    connect(_rate, &QComboBox::activated, this, [this](int index) {
        _settings.maxPerMinute = _rate->itemData(index).toLongLong();
        // Refreshing before the save greys or frees the timeout at once, without waiting for the
        // server.
        refresh();
        spawn(save(), this, QStringLiteral("saving the moderation settings"));
    });
    column->addWidget(_rate);
    column->addSpacing(12);
    column->addWidget(moderationTitle(QStringLiteral("spam_timeout_length")));
    column->addWidget(moderationDescription(QStringLiteral("spam_timeout_length_desc")));
    _timeout = new QComboBox;
    _timeout->setObjectName(QStringLiteral("spam_timeout_length"));
    for (const auto& [seconds, key] : SpamTimeoutSettings::timeoutChoices())
        _timeout->addItem(l10n::tr(key), seconds);
    connect(_timeout, &QComboBox::activated, this, [this](int index) {
        _settings.timeoutSeconds = _timeout->itemData(index).toLongLong();
        refresh();
        spawn(save(), this, QStringLiteral("saving the moderation settings"));
    });
    column->addWidget(_timeout);
    column->addStretch(1);
    // Needs both drop-downs filled, so it comes last.
    refresh();
    return body;
}

void ServerModerationTab::refresh() {
    // The shown values are taken from the choices, so findData finds an item for each of them.
    _rate->setCurrentIndex(_rate->findData(_settings.shownRate()));
    _timeout->setCurrentIndex(_timeout->findData(_settings.shownTimeout()));
    // With the rate off the timeout has no effect; it is greyed but keeps its value.
    _timeout->setEnabled(_settings.maxPerMinute != 0);
}

QCoro::Task<> ServerModerationTab::save() {
    QPointer<ServerModerationTab> self(this);
    ServerSettingsChanges changes;
    // Both fields are copied before the wait, so a choice made meanwhile goes out with its own
    // save.
    changes.spamMaxMessagesPerMinute = _settings.maxPerMinute;
    changes.spamTimeoutSeconds = _settings.timeoutSeconds;
    auto saving = ServerService::instance().updateServerSettings(changes);
    const bool saved = co_await saving;
    if (!self)
        co_return;
    // A failed save is reported but not undone: the controls and _settings keep the new choice.
    _screen.showStatus(l10n::tr(saved ? QStringLiteral("saved") : QStringLiteral("action_failed")), !saved);
}

} // namespace belmiq
