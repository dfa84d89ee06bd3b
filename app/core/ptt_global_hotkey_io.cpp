/*
 * Translates physical key codes to Windows virtual-key codes, registers them with the runner over
 * a method channel and routes the runner's key events to stored callbacks. applyHotKeys puts whole
 * sets in a queue: each call takes a ticket and waits for the run before it, and a run goes on
 * only while its ticket is the newest. Within a set push-to-talk has to come before mute and
 * deafen, because its step first clears every callback. The event channel is shared by the three
 * keys, and its presence also tells whether there may be something to unregister.
 */
#include "core/ptt_global_hotkey_io.h"

#include "core/api/shared_result.h"
#include "core/ptt_debug_io.h"
#include "engine/event_channel.h"
#include "engine/method_channel.h"

#include <stdexcept>

namespace belmiq {

namespace {

constexpr int kKeyboardPage = 7;

// Usages outside the letter, digit and function-key runs.
std::optional<int> virtualKeyOfUsage(int usage) {
    switch (usage) {
    case 40:
        return 13;
    case 41:
        return 27;
    case 42:
        return 8;
    case 43:
        return 9;
    case 44:
        return 32;
    case 45:
        return 189;
    case 46:
        return 187;
    case 47:
        return 219;
    case 48:
        return 221;
    case 49:
        return 220;
    case 51:
        return 186;
    case 52:
        return 222;
    case 53:
        return 192;
    case 54:
        return 188;
    case 55:
        return 190;
    case 56:
        return 191;
    case 57:
        return 20;
    case 70:
        return 44;
    case 71:
        return 145;
    case 72:
        return 19;
    case 73:
        return 45;
    case 74:
        return 36;
    case 75:
        return 33;
    case 76:
        return 46;
    case 77:
        return 35;
    case 78:
        return 34;
    case 79:
        return 39;
    case 80:
        return 37;
    case 81:
        return 40;
    case 82:
        return 38;
    case 83:
        return 144;
    case 84:
        return 111;
    case 85:
        return 106;
    case 86:
        return 109;
    case 87:
        return 107;
    // Keypad Enter shares 13 with the main Enter (usage 40), so the two can't be told apart after
    // translation.
    case 88:
        return 13;
    case 98:
        return 96;
    case 99:
        return 110;
    // Modifiers map to their sided codes, so left Control (162) and right Control (163) stay
    // different keys.
    case 224:
        return 162;
    case 225:
        return 160;
    case 226:
        return 164;
    case 227:
        return 91;
    case 228:
        return 163;
    case 229:
        return 161;
    case 230:
        return 165;
    case 231:
        return 92;
    default:
        return std::nullopt;
    }
}

// The runner refused a registration.
class PttRegistrationRefused : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

} // namespace

// Contiguous runs are shifted by a fixed offset; what doesn't fit a run goes through the switch
// above.
std::optional<int> usbHidToVk(qint64 physicalKeyCode) {
    const qint64 page = (physicalKeyCode >> 16) & 0xff;
    const qint64 lowPage = (physicalKeyCode >> 8) & 0xff;
    // The page may sit in either position: 0x70004 and 0x0704 both give usage 4.
    if (page != kKeyboardPage && lowPage != kKeyboardPage)
        return std::nullopt;
    const int usage = int(physicalKeyCode & 0xff);
    // Letters: usage 4 becomes 65 (A) and 29 becomes 90 (Z).
    if (usage >= 4 && usage <= 29)
        return usage + 61;
    // Digits 1 to 9: usage 30 becomes 49. HID puts 0 after 9 but virtual keys put it before 1, so
    // usage 39 needs its own line.
    if (usage >= 30 && usage <= 38)
        return usage + 19;
    if (usage == 39)
        return 48;
    // F1 to F12: usage 58 becomes 112 and 69 becomes 123.
    if (usage >= 58 && usage <= 69)
        return usage + 54;
    // Keypad 1 to 9: usage 89 becomes 97. Keypad 0 is out of line here too and sits in the switch.
    if (usage >= 89 && usage <= 97)
        return usage + 8;
    return virtualKeyOfUsage(usage);
}

std::optional<QVariantMap> pttNativeKeyArgs(const QString& action, qint64 physicalKeyCode) {
    const std::optional<int> vk = usbHidToVk(physicalKeyCode);
    if (!vk)
        return std::nullopt;
    return QVariantMap{{QStringLiteral("action"), action}, {QStringLiteral("vk"), *vk}};
}

PttGlobalHotKeys& PttGlobalHotKeys::instance() {
    // Allocated once and not deleted, so its destructor doesn't run during static teardown at
    // exit.
    static PttGlobalHotKeys* keys = new PttGlobalHotKeys();
    return *keys;
}

PttGlobalHotKeys::PttGlobalHotKeys() = default;
// Defined here because the unique_ptr member needs the full EventChannel type, which the header
// only forward-declares.
PttGlobalHotKeys::~PttGlobalHotKeys() = default;

bool PttGlobalHotKeys::supported() {
#if defined(Q_OS_WIN) || defined(Q_OS_LINUX) || defined(Q_OS_MACOS)
    return true;
#else
    return false;
#endif
}

// The ticket and the queue tail are both set before this call first waits, so sets queue in the
// order of the calls. If sets 2 and 3 are asked for while 1 is registering, 1 stops at its next
// check, 2 sees ticket 3 and registers nothing, and 3 runs.
QCoro::Task<> PttGlobalHotKeys::applyHotKeys(VoiceHotKeySet set) {
    const quint64 ticket = ++_latestTicket;
    std::shared_ptr<SharedResult<Done>> previous = _queueTail;
    // The lambda takes everything as parameters, which the coroutine frame copies. Captures would
    // belong to the temporary lambda and be gone after its first suspension.
    auto running = shareTask([](PttGlobalHotKeys* self, std::shared_ptr<SharedResult<Done>> before, quint64 t,
                                VoiceHotKeySet s) -> QCoro::Task<Done> {
        co_await self->runSet(std::move(before), t, std::move(s));
        co_return Done{};
    }(this, std::move(previous), ticket, std::move(set)));
    _queueTail = running;
    co_await SharedResult<Done>::wait(running);
}

// An empty set takes a ticket like any other, so it also overtakes sets still waiting, and its run
// stops after the unregister step.
QCoro::Task<> PttGlobalHotKeys::clearHotKeys() {
    VoiceHotKeySet none;
    co_await applyHotKeys(std::move(none));
}

QCoro::Task<> PttGlobalHotKeys::runSet(std::shared_ptr<SharedResult<Done>> previous, quint64 ticket,
                                       VoiceHotKeySet set) {
    if (previous) {
        try {
            co_await SharedResult<Done>::wait(previous);
        } catch (...) {
            // The set before failed on its own; this one starts from a clean slate anyway.
        }
    }
    // A newer set replaces everything this one would register.
    if (ticket != _latestTicket)
        co_return;
    // Needed even without a push-to-talk key, since the mute and deafen steps only add and old
    // keys would otherwise stay.
    co_await unregisterPttHotKey();
    // Each step re-checks: a newer set asked for meanwhile starts over from its own unregister.
    if (set.pttKey && ticket == _latestTicket)
        co_await registerPttHotKey(*set.pttKey, set.pttPress, set.pttRelease);
    if (set.muteKey && ticket == _latestTicket)
        co_await registerMuteHotKey(*set.muteKey, set.muteToggle);
    if (set.deafenKey && ticket == _latestTicket)
        co_await registerDeafenHotKey(*set.deafenKey, set.deafenToggle);
}

QCoro::Task<> PttGlobalHotKeys::registerPttHotKey(qint64 physicalKeyCode, std::function<void()> press,
                                                  std::function<void()> release) {
    if (!supported())
        co_return;
    // Runs before the key is translated, so a key without a virtual-key code still leaves the
    // earlier keys unregistered.
    co_await unregisterPttHotKey();
    const std::optional<QVariantMap> args = pttNativeKeyArgs(QStringLiteral("ptt"), physicalKeyCode);
    if (!args)
        co_return;
    // Callbacks and channel are in place before the runner is asked, so an event that follows the
    // registration at once finds its target.
    _pttPress = std::move(press);
    _pttRelease = std::move(release);
    ensureChannel();
    co_await callRunner(QStringLiteral("register"), *args);
}

QCoro::Task<> PttGlobalHotKeys::registerMuteHotKey(qint64 physicalKeyCode, std::function<void()> toggle) {
    co_await registerToggleKey(QStringLiteral("mute"), physicalKeyCode, std::move(toggle), _muteToggle);
}

QCoro::Task<> PttGlobalHotKeys::registerDeafenHotKey(qint64 physicalKeyCode, std::function<void()> toggle) {
    co_await registerToggleKey(QStringLiteral("deafen"), physicalKeyCode, std::move(toggle), _deafenToggle);
}

// The slot refers to a member of this object, so it is valid only as long as the object lives. A
// key without a virtual-key code returns quietly and leaves the slot as it was.
QCoro::Task<> PttGlobalHotKeys::registerToggleKey(QString action, qint64 physicalKeyCode,
                                                  std::function<void()> toggle, std::function<void()>& slot) {
    if (!supported())
        co_return;
    const std::optional<QVariantMap> args = pttNativeKeyArgs(action, physicalKeyCode);
    if (!args)
        co_return;
    slot = std::move(toggle);
    ensureChannel();
    co_await callRunner(QStringLiteral("register"), *args);
}

// Drops mute and deafen along with push-to-talk; there is no step that removes a single key.
QCoro::Task<> PttGlobalHotKeys::unregisterPttHotKey() {
    if (!supported())
        co_return;
    // Without an event channel no registration has been sent since the last clearing, so the
    // runner isn't called.
    if (_events) {
        try {
            co_await callRunner(QStringLiteral("unregister"), QVariant());
        } catch (...) {
            // The local state goes anyway.
        }
        _events.reset();
    }
    _pttPress = nullptr;
    _pttRelease = nullptr;
    _muteToggle = nullptr;
    _deafenToggle = nullptr;
}

// Turns the channel's reply callback into something to await. Error and not-implemented replies
// become exceptions, which unregisterPttHotKey swallows and the register steps pass on; a
// successful reply's value is dropped.
QCoro::Task<> PttGlobalHotKeys::callRunner(QString method, QVariant arguments) {
    static const engine::MethodChannel channel{QString::fromLatin1(kChannel)};
    // Owned by both the callback and this coroutine, so it lasts until the later of the two lets
    // go.
    auto reply = std::make_shared<SharedResult<engine::MethodReply>>();
    channel.invokeMethod(method, arguments, nullptr,
                         [reply](const engine::MethodReply& answer) { reply->complete(answer); });
    const engine::MethodReply answer = co_await SharedResult<engine::MethodReply>::wait(reply);
    if (answer.kind == engine::MethodReply::Kind::Error)
        throw PttRegistrationRefused(
            (answer.errorCode + QStringLiteral(": ") + answer.errorMessage).toStdString());
    if (answer.kind == engine::MethodReply::Kind::NotImplemented)
        throw PttRegistrationRefused(
            ("no runner serves " + QString::fromLatin1(kChannel) + " " + method).toStdString());
}

void PttGlobalHotKeys::ensureChannel() {
    if (_events)
        return;
    _events = std::make_unique<engine::EventChannel>(QString::fromLatin1(kChannel));
    QObject::connect(_events.get(), &engine::EventChannel::event, this,
                     [this](const QVariant& event) { onRunnerEvent(event); });
    // Listening starts after the connection is made, so the first event already has a receiver.
    _events->listen();
}

void PttGlobalHotKeys::onRunnerEvent(const QVariant& event) {
    const QVariantMap map = event.toMap();
    const QString method = map.value(QStringLiteral("method")).toString();
    const QVariant arguments = map.value(QStringLiteral("arguments"));
    const QVariant downValue = arguments.typeId() == QMetaType::QVariantMap
                                   ? arguments.toMap().value(QStringLiteral("down"))
                                   : QVariant();
    // A missing or non-boolean "down" counts as key up: push-to-talk then runs its release
    // callback, and the toggles do nothing.
    const bool down = downValue.typeId() == QMetaType::Bool && downValue.toBool();
    pttLog(QStringLiteral("runner ") + method + QStringLiteral(" down=") +
           (down ? QStringLiteral("true") : QStringLiteral("false")));
    // Copies: a callback may register another set, which replaces these.
    if (method == QLatin1String("keyEvent")) {
        const std::function<void()> callback = down ? _pttPress : _pttRelease;
        if (callback)
            callback();
    } else if (method == QLatin1String("muteEvent")) {
        const std::function<void()> callback = _muteToggle;
        // Toggles act on the press alone; acting on the release as well would undo each press.
        if (down && callback)
            callback();
    } else if (method == QLatin1String("deafenEvent")) {
        const std::function<void()> callback = _deafenToggle;
        if (down && callback)
            callback();
    }
}

} // namespace belmiq
