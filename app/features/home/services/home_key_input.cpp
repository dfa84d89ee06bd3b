/*
 * Turns keys into voice actions along two routes. Inside the app, a filter on the application
 * object passes key events to handleKeyEvent, which matches the logical push-to-talk key. Outside
 * it, updatePttHotKeyRegistration builds a set of physical keys with callbacks and applies it to
 * the process-wide PttGlobalHotKeys. The two loaders fill the key fields from the settings and end
 * in that same registration, which reads the fields and the voice state afresh, so it has to run
 * again whenever the connection or the push-to-talk flag changes.
 */
#include "features/home/services/home_key_input.h"

#include "core/ptt_global_hotkey_io.h"
#include "core/services/settings_service.h"
#include "core/utils/debug_print.h"
#include "core/utils/spawn.h"
#include "features/home/services/home_voice.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QWidget>

namespace belmiq {

HomeKeyInput::HomeKeyInput(HomeVoice& voice, QObject* parent)
    : QObject(parent)
    , _voice(voice) {
    qApp->installEventFilter(this);
}

HomeKeyInput::~HomeKeyInput() {
    qApp->removeEventFilter(this);
    PttGlobalHotKeys& keys = PttGlobalHotKeys::instance();
    // The task is tied to the key registry, not to this object, which is gone before an
    // asynchronous release could finish.
    spawn(keys.clearHotKeys(), &keys, QStringLiteral("releasing the voice keys"));
}

bool HomeKeyInput::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if ((type == QEvent::KeyPress || type == QEvent::KeyRelease) &&
        handleKeyEvent(*static_cast<QKeyEvent*>(event)))
        return true;
    return QObject::eventFilter(watched, event);
}

bool HomeKeyInput::handleKeyEvent(const QKeyEvent& event) {
    // The stored key is tested for presence before the last operand dereferences it. A false
    // result lets the event go on to its normal receiver.
    if (!_voice.isConnected() || !_voice.flags().pushToTalk || !_pttKeyId || isTextInputFocused() ||
        event.key() != *_pttKeyId)
        return false;
    if (event.type() == QEvent::KeyPress)
        _voice.activatePtt(); // a repeat while open refreshes it
    else if (!event.isAutoRepeat())
        _voice.deactivatePtt(); // the window system's releases between repeats are not the key coming up
    // The release inside a repeat is consumed too, although it changes nothing, so the focused
    // widget sees no part of the held key.
    return true;
}

bool HomeKeyInput::isTextInputFocused() {
    // Editable text fields take input methods; read-only ones and other views do not.
    const QWidget* focus = QApplication::focusWidget();
    return focus && focus->testAttribute(Qt::WA_InputMethodEnabled);
}

QCoro::Task<> HomeKeyInput::loadPttKeyId() {
    // The screen can be destroyed while a settings read is suspended, so both values wait in
    // locals and the members are touched only after this pointer is tested.
    QPointer<HomeKeyInput> self(this);
    const std::optional<qint64> keyId = co_await SettingsService::getVoicePttKeyId();
    const std::optional<qint64> physical = co_await SettingsService::getVoicePttPhysicalKeyCode();
    if (!self)
        co_return;
    _pttKeyId = keyId;
    _pttPhysicalKey = physical;
    co_await updatePttHotKeyRegistration();
}

QCoro::Task<> HomeKeyInput::loadMuteDeafenKeys() {
    QPointer<HomeKeyInput> self(this);
    const std::optional<qint64> mute = co_await SettingsService::getVoiceMutePhysicalKeyCode();
    const std::optional<qint64> deafen = co_await SettingsService::getVoiceDeafenPhysicalKeyCode();
    if (!self)
        co_return;
    _muteHotKey = mute;
    _deafenHotKey = deafen;
    co_await updatePttHotKeyRegistration();
}

QCoro::Task<> HomeKeyInput::updatePttHotKeyRegistration() {
    // Stays empty outside a session; applying the empty set is what gives the keys back.
    VoiceHotKeySet set;
    if (_voice.isConnected()) {
        // Each action does nothing once the home screen is gone.
        QPointer<HomeKeyInput> self(this);
        const auto voiceAction = [self](void (HomeVoice::*action)()) {
            return [self, action] {
                if (self)
                    (self->_voice.*action)();
            };
        };
        // Needs both the mode and a stored key. Without either, the mute and deafen keys below are
        // still registered.
        if (_voice.flags().pushToTalk && _pttPhysicalKey) {
            set.pttKey = _pttPhysicalKey;
            set.pttPress = voiceAction(&HomeVoice::activatePtt);
            set.pttRelease = voiceAction(&HomeVoice::deactivatePtt);
        }
        if (_muteHotKey) {
            set.muteKey = _muteHotKey;
            set.muteToggle = voiceAction(&HomeVoice::toggleMicByUser);
        }
        if (_deafenHotKey) {
            set.deafenKey = _deafenHotKey;
            set.deafenToggle = voiceAction(&HomeVoice::toggleDeafenByUser);
        }
    }
    // A failure ends here as a log line, so the loaders awaiting this finish normally.
    try {
        co_await PttGlobalHotKeys::instance().applyHotKeys(std::move(set));
    } catch (const std::exception& error) {
        debugPrint(QStringLiteral("[VOICE] registering the voice keys failed: ") + errorText(error));
    }
}

} // namespace belmiq
