/*
 * Fills a shared status-pane layout with the texts, icons and actions of each server state.
 * Constructors connect the buttons once and register a callback with followLanguage() that writes
 * the texts. Panes whose state can change keep it in members, and their setters store the new
 * value and rerun retranslate(), so a language change and a state change take the same path. The
 * panes act on nothing themselves; clicks leave as signals for the owner to handle.
 */
#include "features/home/widgets/panes/server_status_panes.h"

#include "core/constants/app_colors.h"
#include "core/l10n/date_format.h"
#include "core/l10n/follow_language.h"
#include "core/l10n/translations.h"
#include "shared/widgets/core_unreachable_banner.h"

#include <QPushButton>

namespace belmiq {

namespace {

// Keys are read as Latin-1, which suits plain ASCII literals; other characters in a key would be
// misread.
QString trKey(const char* key) {
    return l10n::tr(QString::fromLatin1(key));
}

} // namespace

QString removeServerLabel(bool selfHosted) {
    return trKey(selfHosted ? "rivovur_forget_server" : "remove_from_list");
}

CoreUnreachablePane::CoreUnreachablePane(CoreHealthState health, QWidget* parent)
    : StatusPane(QStringLiteral("core_unreachable_pane"), HomeIcon::cloudOff, &AppColors::warnFill, parent),
      _health(std::move(health)) {
    connect(primary(), &QPushButton::clicked, this, &CoreUnreachablePane::retryRequested);
    connect(secondary(), &QPushButton::clicked, this, &CoreUnreachablePane::useSelfHostedRequested);
    l10n::followLanguage(this, [this] { retranslate(); });
}

void CoreUnreachablePane::setHealth(const CoreHealthState& health) {
    _health = health;
    retranslate();
}

void CoreUnreachablePane::retranslate() {
    setTitle(trKey("core_unreachable"));
    // The message depends on the health state and the hint does not; a blank line keeps them
    // apart.
    setDetail(coreUnreachableMessage(_health) + QStringLiteral("\n\n") + trKey("core_unreachable_hint"));
    setAction(primary(), trKey("retry"), HomeIcon::refresh);
    setAction(secondary(), trKey("core_unreachable_use_rivovur"), HomeIcon::serverRack);
}

NoServersPane::NoServersPane(QWidget* parent)
    : StatusPane(QStringLiteral("no_servers"), HomeIcon::serverRack, &AppColors::textTertiary, parent) {
    connect(primary(), &QPushButton::clicked, this, &NoServersPane::discoverRequested);
    l10n::followLanguage(this, [this] {
        setTitle(trKey("no_servers_yet"));
        setAction(primary(), trKey("discover_servers"), HomeIcon::explore);
    });
}

ChannelsFailedPane::ChannelsFailedPane(bool selfHosted, QWidget* parent)
    : StatusPane(QStringLiteral("channels_failed"), HomeIcon::cloudOff, &AppColors::warnFill, parent) {
    connect(primary(), &QPushButton::clicked, this, &ChannelsFailedPane::retryRequested);
    connect(destructive(), &QPushButton::clicked, this, &ChannelsFailedPane::removeRequested);
    // `selfHosted` is captured by value because no member holds it and the callback runs again
    // long after the constructor returned. It is therefore fixed for the life of the pane.
    l10n::followLanguage(this, [this, selfHosted] {
        setTitle(trKey("channels_load_failed"));
        setDetail(trKey("channels_load_failed_hint"));
        setAction(primary(), trKey("retry"), HomeIcon::refresh);
        setAction(destructive(), removeServerLabel(selfHosted), HomeIcon::remove);
    });
}

NoChannelPane::NoChannelPane(bool canManage, QWidget* parent)
    : StatusPane(QStringLiteral("no_channel"), HomeIcon::forum, &AppColors::textTertiary, parent), _canManage(canManage) {
    connect(primary(), &QPushButton::clicked, this, &NoChannelPane::createChannelRequested);
    l10n::followLanguage(this, [this] { retranslate(); });
}

void NoChannelPane::setCanManage(bool canManage) {
    // The new right has to be stored before the rebuild, which reads it for both the hint and the
    // button.
    _canManage = canManage;
    retranslate();
}

void NoChannelPane::retranslate() {
    setTitle(trKey("no_channels_yet"));
    setDetail(trKey(_canManage ? "no_channels_hint" : "no_channels_hint_member"));
    // A member who cannot manage gets an empty label in place of the action's text. The click
    // connection stays, so a later setCanManage(true) needs no new one.
    setAction(primary(), _canManage ? trKey("create_channel") : QString(), HomeIcon::add);
}

ServerOfflinePane::ServerOfflinePane(bool selfHosted, QWidget* parent)
    : StatusPane(QStringLiteral("server_offline_pane"), HomeIcon::cloudOff, &AppColors::warnFill, parent),
      _selfHosted(selfHosted) {
    connect(primary(), &QPushButton::clicked, this, &ServerOfflinePane::retryRequested);
    connect(destructive(), &QPushButton::clicked, this, &ServerOfflinePane::removeRequested);
    l10n::followLanguage(this, [this] { retranslate(); });
}

void ServerOfflinePane::setRemoveEnabled(bool enabled) {
    _removeEnabled = enabled;
    retranslate();
}

void ServerOfflinePane::retranslate() {
    setTitle(trKey("server_offline"));
    setDetail(trKey("server_offline_hint"));
    setAction(primary(), trKey("retry"), HomeIcon::refresh);
    // The flag goes along on each rebuild, so a language change while a removal runs does not
    // offer the button again. Setting it on the button alone would not survive the next
    // setAction().
    setAction(destructive(), removeServerLabel(_selfHosted), HomeIcon::remove, _removeEnabled);
}

SuspendedPane::SuspendedPane(HostingStatus status, bool exporting, QWidget* parent)
    : StatusPane(QStringLiteral("server_suspended_pane"), HomeIcon::pauseCircle, &AppColors::warnFill, parent),
      _status(std::move(status)), _exporting(exporting) {
    connect(primary(), &QPushButton::clicked, this, &SuspendedPane::bringBackRequested);
    // The flag is read at click time, not at connection time, so the one connection follows each
    // setStatus(). Clicks during an export are dropped.
    connect(secondary(), &QPushButton::clicked, this, [this] {
        if (!_exporting)
            emit downloadDataRequested();
    });
    l10n::followLanguage(this, [this] { retranslate(); });
}

void SuspendedPane::setStatus(const HostingStatus& status, bool exporting) {
    _status = status;
    // Both values are stored before the single rebuild, so the date text and the download label
    // cannot show different states.
    _exporting = exporting;
    retranslate();
}

void SuspendedPane::retranslate() {
    setTitle(trKey("hosted_state_suspended"));
    // The deletion date is optional and is dereferenced only inside this branch. Without one, a
    // separate text is used that needs no date filled in.
    if (_status.deleteAfter)
        setDetail(l10n::trArgs(QStringLiteral("hosted_life_suspended"),
                               {{QStringLiteral("date"), l10n::formatDateSkeleton(*_status.deleteAfter, QStringLiteral("yMMMd"))}}));
    else
        setDetail(trKey("hosted_life_suspended_nodate"));
    setAction(primary(), trKey("hosted_bring_it_back"), HomeIcon::play);
    // The label switches on the same flag that blocks the click, so the button says why it does
    // not respond.
    setAction(secondary(), trKey(_exporting ? "hosted_preparing_export" : "hosted_download_data"), HomeIcon::download);
}

} // namespace belmiq
