#pragma once

#include <QObject>
#include <QVariantMap>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

namespace belmiq {

namespace engine {
class EventChannel;
}

template <typename T> class SharedResult;
struct Done;

// A physical key code (USB HID: usage page in bits 16-23, or else 8-15; usage id in bits 0-7)
// as a Windows virtual-key code; none for keys outside the keyboard page's table.
std::optional<int> usbHidToVk(qint64 physicalKeyCode);
// {action, vk} for the runner's "register", or none when the key has no virtual-key code.
std::optional<QVariantMap> pttNativeKeyArgs(const QString& action, qint64 physicalKeyCode);

// The keys a screen wants while another application has the focus, and what they do. A key
// left unset is not registered.
struct VoiceHotKeySet {
    std::optional<qint64> pttKey;
    std::function<void()> pttPress;
    std::function<void()> pttRelease;
    std::optional<qint64> muteKey;
    std::function<void()> muteToggle;
    std::optional<qint64> deafenKey;
    std::function<void()> deafenToggle;
};

// The app's side of the runner's system-wide keys over "belmiq/ptt_hook": registration and the
// dispatch of the runner's key events to the registered callbacks. All on the Qt thread.
class PttGlobalHotKeys : public QObject {
    Q_OBJECT
public:
    static constexpr char kChannel[] = "belmiq/ptt_hook";

    static PttGlobalHotKeys& instance();
    PttGlobalHotKeys();
    ~PttGlobalHotKeys() override;

    static bool supported();

    // The entry point for screens and dialogs: replaces every registered key by `set`, one set
    // at a time. A set asked for while another is being registered waits for it; one overtaken
    // by a newer set before its turn registers nothing. A runner refusal ends the set there
    // (the keys after it stay unregistered) and fails the task.
    QCoro::Task<> applyHotKeys(VoiceHotKeySet set);
    // Forgets every key (the rebind dialog, while it listens for a new key), in the same queue.
    QCoro::Task<> clearHotKeys();

    // The single steps. The push-to-talk key unregisters everything first; mute and deafen add.
    QCoro::Task<> registerPttHotKey(qint64 physicalKeyCode, std::function<void()> press,
                                    std::function<void()> release);
    QCoro::Task<> registerMuteHotKey(qint64 physicalKeyCode, std::function<void()> toggle);
    QCoro::Task<> registerDeafenHotKey(qint64 physicalKeyCode, std::function<void()> toggle);
    QCoro::Task<> unregisterPttHotKey();

    bool channelOpen() const { return _events != nullptr; }

private:
    QCoro::Task<> runSet(std::shared_ptr<SharedResult<Done>> previous, quint64 ticket, VoiceHotKeySet set);
    // Mute and deafen: added to what is registered.
    QCoro::Task<> registerToggleKey(QString action, qint64 physicalKeyCode, std::function<void()> toggle,
                                    std::function<void()>& slot);
    QCoro::Task<> callRunner(QString method, QVariant arguments);
    void ensureChannel();
    void onRunnerEvent(const QVariant& event);

    std::unique_ptr<engine::EventChannel> _events;
    std::function<void()> _pttPress;
    std::function<void()> _pttRelease;
    std::function<void()> _muteToggle;
    std::function<void()> _deafenToggle;
    std::shared_ptr<SharedResult<Done>> _queueTail;
    quint64 _latestTicket = 0;
};

} // namespace belmiq
