#pragma once

#include "core/models/custom_emoji.h"
#include "core/services/server_settings_changes.h"

#include <QPointer>
#include <QWidget>
#include <qcoro/qcorotask.h>

namespace belmiq {

class CustomEmojiService;
class EmojiManager;
class SwitchRow;
class WsClient;

// The settings dialog's emojis tab: the user's personal emojis, without a limit.
class PersonalEmojisScreen : public QWidget {
    Q_OBJECT
public:
    explicit PersonalEmojisScreen(QWidget* parent = nullptr);
    EmojiManager* manager() const { return _manager; }

private:
    EmojiManager* _manager;
};

// A community server's emojis and, for those who may set it, its emoji policy: whether members
// may use their personal emojis there and whether other servers' emojis may be used.
class ServerEmojisScreen : public QWidget {
    Q_OBJECT
public:
    // `socket`: the community socket whose events it follows, the current one when none.
    explicit ServerEmojisScreen(bool canEditPolicy, WsClient* socket = nullptr, QWidget* parent = nullptr);

    bool allowPersonal() const { return _allowPersonal; }
    bool allowExternal() const { return _allowExternal; }
    bool metaLoaded() const { return _metaLoaded; }
    // Whether the server told its policy; until then the switches take no clicks.
    bool policyLoaded() const { return _policyLoaded; }
    EmojiManager* manager() const { return _manager; }
    // None without the policy block.
    SwitchRow* personalRow() const { return _personalRow; }
    SwitchRow* externalRow() const { return _externalRow; }

private:
    QCoro::Task<> loadPolicy();
    void togglePersonal(bool on);
    void toggleExternal(bool on);
    // Sends one switch's change; a refusal puts the switch (`shown`) and the service's flag back.
    QCoro::Task<> savePolicy(ServerSettingsChanges changes, bool ServerEmojisScreen::*shown,
                             bool CustomEmojiService::*flag);
    void refreshMeta();
    // The server's emojis; the screen, when still shown, takes the limits that came with them.
    static QCoro::Task<QList<CustomEmoji>> listServerEmojis(QPointer<ServerEmojisScreen> screen);
    void showPolicy();

    bool _canEditPolicy;
    bool _allowPersonal = true;
    bool _allowExternal = true;
    int _limit = 0;
    bool _canManage = false;
    bool _metaLoaded = false;
    bool _policyLoaded = false;
    SwitchRow* _personalRow = nullptr;
    SwitchRow* _externalRow = nullptr;
    EmojiManager* _manager;
};

// Whether the user sets a server's emoji policy: its owner, or one holding Administrator,
// Manage Server or Manage Emoji Policy there.
bool canEditEmojiPolicy(bool isOwner, qint64 permissions);

// Puts the personal emojis page on the settings dialog's emojis tab.
void installEmojiSettingsPages();

} // namespace belmiq
