#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <optional>

class QKeyEvent;

namespace belmiq {

class HomeVoice;

// The voice keys while the home screen runs. While the app has the keyboard, the push-to-talk key
// is watched here by its logical key, unless it types into a focused text field. While the voice
// session is connected, the push-to-talk, mute and deafen keys are also the system-wide keys by
// their physical codes, so that they work when another program has the focus; outside a session
// no system-wide key is held, and the keys belong to the other programs again.
class HomeKeyInput : public QObject {
    Q_OBJECT
public:
    // Watches the app's keys until it goes; `parent` is the home screen whose lifetime bounds it.
    HomeKeyInput(HomeVoice& voice, QObject* parent);
    // The system-wide keys go with the screen.
    ~HomeKeyInput() override;

    // Read the stored keys (at start and after an assignment in the settings), then register.
    QCoro::Task<> loadPttKeyId();
    QCoro::Task<> loadMuteDeafenKeys();
    // Replaces the system-wide keys by those the session's state calls for: none unless connected.
    QCoro::Task<> updatePttHotKeyRegistration();

    // True when the event was the push-to-talk key of a connected push-to-talk session and was
    // used here, so that it goes no further.
    bool handleKeyEvent(const QKeyEvent& event);
    // The focus is in an editable text field, where keys type.
    static bool isTextInputFocused();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    HomeVoice& _voice;
    std::optional<qint64> _pttKeyId;
    std::optional<qint64> _pttPhysicalKey;
    std::optional<qint64> _muteHotKey;
    std::optional<qint64> _deafenHotKey;
};

} // namespace belmiq
