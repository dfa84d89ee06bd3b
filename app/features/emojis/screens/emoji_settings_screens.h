#pragma once

#include <QWidget>
#include <qcoro/qcorotask.h>

namespace belmiq {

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
    EmojiManager* manager() const { return _manager; }
    // None without the policy block.
    SwitchRow* personalRow() const { return _personalRow; }
    SwitchRow* externalRow() const { return _externalRow; }

private:
    QCoro::Task<> loadPolicy();
    void togglePersonal(bool on);
    void toggleExternal(bool on);
    void refreshMeta();
    void showPolicy();

    bool _canEditPolicy;
    bool _allowPersonal = true;
    bool _allowExternal = true;
    int _limit = 0;
    bool _canManage = false;
    bool _metaLoaded = false;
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
