/*
 * Keeps the voice settings of one settings screen in memory, saves changes through SettingsService
 * and tells the voice layer about them through optional callbacks. Simple values change in memory
 * first and are announced with changed before they are saved, while key bindings change only after
 * the save. The methods are coroutines that may outlive the model, so they hold a QPointer to it
 * and test that after waiting, before touching a member. The microphone test is run from here as
 * well, with its own start, stop and level reporting.
 */
#include "features/settings/widgets/voice/voice_settings_model.h"

#include "core/l10n/translations.h"
#include "core/services/settings_service.h"
#include "core/utils/clock.h"
#include "core/utils/debug_print.h"
#include "core/utils/spawn.h"
#include "core/utils/transient_notice.h"
#include "features/settings/screens/settings_screen.h"
#include "rtcweave/media_device_native.h"
#include "rtcweave/native_audio.h"

#include <QPointer>

namespace belmiq {

namespace {

// These names are the device kinds used to pick microphones or speakers out of the one list the
// devices come in.
const QString kAudioInput = QStringLiteral("audioinput");
const QString kAudioOutput = QStringLiteral("audiooutput");
const QString kDefaultProfile = QStringLiteral("isolation_expensive");

// Asks for the list anew on every call, so a check made before selecting a device sees what is
// connected now and not what was there at loading.
QCoro::Task<QList<rtcweave::MediaDeviceInfo>> listedDevices() {
    co_return co_await rtcweave::MediaDeviceNative::instance().enumerateDevices();
}

// The profile and the noise-cancellation flag that goes with it, in one write.
Json inputProfileBatch(const QString& profile) {
    // Derived from the id's prefix: both isolation profiles give "true" and studio gives "false".
    // A new profile gets its flag from its name. The values are stored as text, not as JSON
    // booleans.
    const std::string noiseCancellation = profile.startsWith(QLatin1String("isolation")) ? "true" : "false";
    return Json::array({Json{{"key", "voice_input_profile"}, {"value", profile.toStdString()}},
                        Json{{"key", "voice_noise_cancellation"}, {"value", noiseCancellation}}});
}

// Used on a list from voiceDeviceChoices, so a device counts as present by the same selection the
// pickers are filled from.
bool listsId(const QList<VoiceDeviceChoice>& choices, const QString& id) {
    return std::any_of(choices.begin(), choices.end(), [&](const VoiceDeviceChoice& c) { return c.deviceId == id; });
}

} // namespace

VoiceSettingsModel& VoiceSettingsModel::of(SettingsScreen& screen) {
    // The model is stored as a direct child of the screen, which makes this search the whole
    // sharing mechanism: a second tab gets the same object, and Qt deletes it along with the
    // screen.
    if (auto* model = screen.findChild<VoiceSettingsModel*>(QString(), Qt::FindDirectChildrenOnly))
        return *model;
    auto* model = new VoiceSettingsModel(screen.args().voice, &screen);
    // The caller gets the model before loading has finished and has to wait for changed.
    spawn(model->load(), model, QStringLiteral("loading the voice settings"));
    return *model;
}

// Maps serial numbers to models that still exist, so a level report can find its model without
// holding a pointer that might dangle.
QHash<quint64, VoiceSettingsModel*>& VoiceSettingsModel::livingModels() {
    static QHash<quint64, VoiceSettingsModel*> models;
    return models;
}

VoiceSettingsModel::VoiceSettingsModel(SettingsVoiceCallbacks callbacks, QObject* parent)
    : QObject(parent)
    , _callbacks(std::move(callbacks)) {
    static quint64 serials = 0;
    // Serials count up from 1 and are not reused, so a late report for a deleted model cannot
    // reach a newer one, even at the same address.
    _serial = ++serials;
    livingModels().insert(_serial, this);
}

VoiceSettingsModel::~VoiceSettingsModel() {
    // Leaving the map first cuts off level reports. _disposed then keeps stopMicTest from emitting
    // changed out of a half-destroyed object, while the test is still ended and the monitoring
    // callback still told.
    livingModels().remove(_serial);
    _disposed = true;
    stopMicTest();
}

std::optional<qint64> VoiceSettingsModel::keyId(VoiceHotKeyKind kind) const {
    switch (kind) {
    case VoiceHotKeyKind::ptt:
        return _pttKeyId;
    case VoiceHotKeyKind::mute:
        return _muteKeyId;
    case VoiceHotKeyKind::deafen:
        return _deafenKeyId;
    }
    return std::nullopt;
}

// The writable counterpart of keyId, for bindKey and unbindKey. A kind that is neither ptt nor
// mute ends up at the deafen slot.
std::optional<qint64>& VoiceSettingsModel::keySlot(VoiceHotKeyKind kind) {
    return kind == VoiceHotKeyKind::ptt ? _pttKeyId : kind == VoiceHotKeyKind::mute ? _muteKeyId : _deafenKeyId;
}

// Everything is read into locals first and the members are set together after the last wait. That
// needs a single check for the model's existence, and no listener sees a half-loaded state.
QCoro::Task<> VoiceSettingsModel::load() {
    QPointer<VoiceSettingsModel> self(this);
    const QString input = (co_await SettingsService::getVoiceInputDeviceId()).value_or(QString());
    const QString output = (co_await SettingsService::getVoiceOutputDeviceId()).value_or(QString());
    const double inputVolume = co_await SettingsService::getVoiceInputVolume();
    const double outputVolume = co_await SettingsService::getVoiceOutputVolume();
    const QString profile = co_await SettingsService::getVoiceInputProfile();
    const bool pushToTalk = co_await SettingsService::getVoicePushToTalk();
    const bool muteSounds = co_await SettingsService::getVoiceMuteSoundsEnabled();
    const std::optional<qint64> ptt = co_await SettingsService::getVoicePttKeyId();
    const std::optional<qint64> mute = co_await SettingsService::getVoiceMuteKeyId();
    const std::optional<qint64> deafen = co_await SettingsService::getVoiceDeafenKeyId();
    QList<rtcweave::MediaDeviceInfo> devices;
    // A failed listing is logged and leaves the device list empty; the remaining settings load all
    // the same.
    try {
        devices = co_await listedDevices();
    } catch (const std::exception& error) {
        debugPrint(QStringLiteral("[VOICE] could not list the audio devices: ") + errorText(error));
    }
    if (!self)
        co_return;
    _inputDeviceId = input;
    _outputDeviceId = output;
    // Stored values are limited like new ones: a saved 1.7 becomes 1.0 for the microphone but
    // stays 1.7 for the speaker, which may go up to 2.0.
    _inputVolume = std::clamp(inputVolume, 0.0, 1.0);
    _outputVolume = std::clamp(outputVolume, 0.0, 2.0);
    _inputProfile = profile;
    _pushToTalk = pushToTalk;
    _muteSounds = muteSounds;
    _pttKeyId = ptt;
    _muteKeyId = mute;
    _deafenKeyId = deafen;
    const QString defaultLabel = l10n::tr(QStringLiteral("voice_default_device"));
    _inputChoices = voiceDeviceChoices(devices, kAudioInput, defaultLabel);
    _outputChoices = voiceDeviceChoices(devices, kAudioOutput, defaultLabel);
    // Must be cleared before the signal, because the tab's refresh ignores a model that is still
    // loading.
    _loading = false;
    emit changed();
}

QCoro::Task<> VoiceSettingsModel::applyInputDevice(QString deviceId) {
    QPointer<VoiceSettingsModel> self(this);
    // The picker shows the choice at once; saving and switching follow.
    _inputDeviceId = deviceId;
    emit changed();
    try {
        co_await SettingsService::setVoiceInputDeviceId(deviceId);
        // An empty id stands for the default device: it is saved, but there is nothing to select.
        if (!deviceId.isEmpty()) {
            const QList<rtcweave::MediaDeviceInfo> devices = co_await listedDevices();
            if (listsId(voiceDeviceChoices(devices, kAudioInput, {}), deviceId))
                co_await rtcweave::NativeAudioManagement::selectAudioInput(deviceId);
        }
        // The steps before this use only the local id and static services, so they complete even
        // if the dialog closes meanwhile. From here on members are needed.
        if (!self)
            co_return;
        if (_callbacks.onInputDeviceChanged)
            _callbacks.onInputDeviceChanged(deviceId);
        // The test follows the new microphone.
        if (_micTesting) {
            stopMicTest();
            // The pause lies between ending the old test and opening the new device. The dialog
            // can close during it, so the model is checked once more.
            co_await Clock::instance().delay(kMicTestRestartMs);
            if (self)
                co_await startMicTest();
        }
    } catch (const std::exception& error) {
        debugPrint(QStringLiteral("Error applying input device: ") + errorText(error));
    }
}

QCoro::Task<> VoiceSettingsModel::applyOutputDevice(QString deviceId) {
    QPointer<VoiceSettingsModel> self(this);
    _outputDeviceId = deviceId;
    emit changed();
    co_await SettingsService::setVoiceOutputDeviceId(deviceId);
    if (!deviceId.isEmpty()) {
        try {
            const QList<rtcweave::MediaDeviceInfo> devices = co_await listedDevices();
            if (listsId(voiceDeviceChoices(devices, kAudioOutput, {}), deviceId))
                co_await rtcweave::MediaDeviceNative::instance().selectAudioOutput(deviceId);
            else
                debugPrint(QStringLiteral("[VOICE] output device ") + deviceId + QStringLiteral(" is no longer listed"));
        } catch (const std::exception& error) {
            debugPrint(QStringLiteral("[VOICE] could not select output device ") + deviceId + QStringLiteral(": ") +
                       errorText(error));
        }
    }
    // The voice layer is told after the attempt to switch, also when the device was not listed or
    // selecting it failed, since the choice has been saved either way.
    if (self && _callbacks.onOutputDeviceChanged)
        _callbacks.onOutputDeviceChanged(deviceId);
}

// The voice layer saves every value; a drag writes once per step.
void VoiceSettingsModel::setInputVolume(double volume) {
    // The callback gets the limited value, not the argument, so what is heard, saved and shown
    // agree.
    _inputVolume = std::clamp(volume, 0.0, 1.0);
    if (_callbacks.onInputVolumeChanged)
        _callbacks.onInputVolumeChanged(_inputVolume);
    emit changed();
}

void VoiceSettingsModel::setOutputVolume(double volume) {
    _outputVolume = std::clamp(volume, 0.0, 2.0);
    if (_callbacks.onOutputVolumeChanged)
        _callbacks.onOutputVolumeChanged(_outputVolume);
    emit changed();
}

QCoro::Task<> VoiceSettingsModel::setInputProfile(QString profile) {
    QPointer<VoiceSettingsModel> self(this);
    _inputProfile = profile;
    emit changed();
    // The save comes before the callback, which carries no value: a listener that reads the stored
    // profile then finds the new one.
    co_await SettingsService::setSettingsBatch(inputProfileBatch(profile));
    if (self && _callbacks.onInputProfileChanged)
        _callbacks.onInputProfileChanged();
}

QCoro::Task<> VoiceSettingsModel::setMuteSounds(bool enabled) {
    QPointer<VoiceSettingsModel> self(this);
    _muteSounds = enabled;
    emit changed();
    co_await SettingsService::setVoiceMuteSoundsEnabled(enabled);
    if (self && _callbacks.onMuteSoundsChanged)
        _callbacks.onMuteSoundsChanged(enabled);
}

// Turning push-to-talk off keeps its binding for the next time.
QCoro::Task<> VoiceSettingsModel::setPushToTalk(bool enabled) {
    QPointer<VoiceSettingsModel> self(this);
    _pushToTalk = enabled;
    emit changed();
    co_await SettingsService::setVoicePushToTalk(enabled);
    if (self && _callbacks.onPushToTalkChanged)
        _callbacks.onPushToTalkChanged(enabled);
}

// Returns the message to show, or nothing if the key may be used. The kind's own binding is
// skipped, so pressing its present key again is accepted, and an unbound kind matches no key
// because an empty optional equals no number.
std::optional<QString> VoiceSettingsModel::validateKey(VoiceHotKeyKind kind, qint64 keyId) const {
    for (VoiceHotKeyKind other : {VoiceHotKeyKind::ptt, VoiceHotKeyKind::mute, VoiceHotKeyKind::deafen})
        if (other != kind && keyId == this->keyId(other))
            return l10n::tr(QStringLiteral("key_already_bound"));
    return std::nullopt;
}

// An empty keyId tells the listener that the binding was removed.
void VoiceSettingsModel::notifyKeyChanged(VoiceHotKeyKind kind, std::optional<qint64> keyId) {
    const auto& callback = kind == VoiceHotKeyKind::ptt    ? _callbacks.onPttKeyChanged
                           : kind == VoiceHotKeyKind::mute ? _callbacks.onMuteKeyChanged
                                                           : _callbacks.onDeafenKeyChanged;
    if (callback)
        callback(keyId);
}

// Saves first and changes the slot afterwards, so a save that throws leaves the shown binding as
// it was. The physical code is only stored; the model and its callback work with the key id.
QCoro::Task<> VoiceSettingsModel::bindKey(VoiceHotKeyKind kind, qint64 keyId, qint64 physicalCode) {
    QPointer<VoiceSettingsModel> self(this);
    switch (kind) {
    case VoiceHotKeyKind::ptt:
        co_await SettingsService::setVoicePttKeyId(keyId);
        co_await SettingsService::setVoicePttPhysicalKeyCode(physicalCode);
        break;
    case VoiceHotKeyKind::mute:
        co_await SettingsService::setVoiceMuteKeyId(keyId);
        co_await SettingsService::setVoiceMutePhysicalKeyCode(physicalCode);
        break;
    case VoiceHotKeyKind::deafen:
        co_await SettingsService::setVoiceDeafenKeyId(keyId);
        co_await SettingsService::setVoiceDeafenPhysicalKeyCode(physicalCode);
        break;
    }
    if (!self)
        co_return;
    keySlot(kind) = keyId;
    emit changed();
    notifyKeyChanged(kind, keyId);
}

QCoro::Task<> VoiceSettingsModel::unbindKey(VoiceHotKeyKind kind) {
    QPointer<VoiceSettingsModel> self(this);
    switch (kind) {
    case VoiceHotKeyKind::ptt:
        co_await SettingsService::clearVoicePttKey();
        break;
    case VoiceHotKeyKind::mute:
        co_await SettingsService::clearVoiceMuteKey();
        break;
    case VoiceHotKeyKind::deafen:
        co_await SettingsService::clearVoiceDeafenKey();
        break;
    }
    // The stored key is cleared even if the model is gone by now; only the slot, the signal and
    // the callback need it.
    if (!self)
        co_return;
    keySlot(kind).reset();
    emit changed();
    notifyKeyChanged(kind, std::nullopt);
}

QCoro::Task<> VoiceSettingsModel::startMicTest() {
    if (_micTesting)
        co_return;
    QPointer<VoiceSettingsModel> self(this);
    // Set before the wait, while _micTest is set after it. In between the test counts as running,
    // which turns a second start away and lets stopMicTest cancel by clearing the flag.
    _micTesting = true;
    emit changed();
    MicTestHandle handle;
    try {
        // The level reports hold the model's serial only: the test's polling copies its callback
        // in ways that must not touch a reference count of ours.
        std::function<void(double)> onLevel = [serial = _serial](double level) {
            // value() gives null for a serial no longer in the map. A report arriving after the
            // stop is dropped too, so the level stays at zero.
            VoiceSettingsModel* model = livingModels().value(serial);
            if (!model || !model->_micTesting)
                return;
            model->_micLevel = level;
            // A signal of its own lets the meter follow without a full refresh of the page for
            // each report.
            emit model->levelChanged(level);
        };
        std::optional<QString> device =
            _inputDeviceId.isEmpty() ? std::nullopt : std::optional<QString>(_inputDeviceId);
        // The qualified name is needed: inside the class, startMicTest alone would mean this
        // method and not the free function.
        handle = co_await belmiq::startMicTest(std::move(device), std::move(onLevel));
    } catch (const std::exception& error) {
        debugPrint(QStringLiteral("[MicTest] startMicTest failed: ") + errorText(error) + QStringLiteral("\n"));
        // Without this reset the button would keep offering to stop a test that never began, and
        // later starts would return at the top.
        if (self) {
            _micTesting = false;
            emit changed();
        }
        co_return;
    }
    // The dialog closed, or the test was stopped, while it started.
    if (!self || _disposed || !_micTesting) {
        // The handle exists only in this local so far, so neither stopMicTest nor the destructor
        // could have ended the test. Leaving without this call would keep the microphone in use.
        belmiq::stopMicTest(handle);
        co_return;
    }
    _micTest = handle;
    // The looped-back microphone is heard from the start.
    _micMonitoring = true;
    emit changed();
}

// Can be called in any state: during a test, while one is starting, or with none. For a test that
// is still starting it only clears the flags, and startMicTest ends the test once it has the
// handle.
void VoiceSettingsModel::stopMicTest() {
    if (_micTest)
        belmiq::stopMicTest(std::exchange(_micTest, nullptr));
    // Reported only if monitoring was on, and therefore before the flag is cleared below.
    if (_micMonitoring && _callbacks.onMicMonitoringChanged)
        _callbacks.onMicMonitoringChanged(false);
    // Remembered before the reset, so that a stop without a test causes no needless refresh.
    const bool wasTesting = _micTesting;
    _micMonitoring = false;
    _micTesting = false;
    _micLevel = 0;
    if (!_disposed && wasTesting)
        emit changed();
}

void VoiceSettingsModel::toggleMicMonitoring() {
    // Monitoring acts on the handle, so nothing can be switched until the test has really started.
    if (!_micTest)
        return;
    _micMonitoring = !_micMonitoring;
    setMicMonitoring(_micTest, _micMonitoring);
    if (_callbacks.onMicMonitoringChanged)
        _callbacks.onMicMonitoringChanged(_micMonitoring);
    emit changed();
}

// Devices, push-to-talk and the key bindings stay as they are.
QCoro::Task<> VoiceSettingsModel::resetAudioDefaults() {
    QPointer<VoiceSettingsModel> self(this);
    // Goes through the setters, so the voice layer hears of both volumes and the sliders move at
    // once.
    setInputVolume(1.0);
    setOutputVolume(1.0);
    _muteSounds = true;
    if (_callbacks.onMuteSoundsChanged)
        _callbacks.onMuteSoundsChanged(true);
    // This call also emits changed, which brings the mute-sounds switch up to date along with the
    // profile.
    co_await setInputProfile(kDefaultProfile);
    // The remaining writes touch no member, so the reset is carried through even if the dialog
    // closes; only the notice at the end depends on the model.
    co_await SettingsService::setVoiceMuteSoundsEnabled(true);
    co_await SettingsService::setVoiceScreenShareVolume(1.0);
    co_await SettingsService::setVoiceSensitivityThreshold();
    co_await SettingsService::setVoiceAutoSensitivity();
    if (self)
        showTransientNotice(l10n::tr(QStringLiteral("voice_reset_audio_defaults_done")));
}

} // namespace belmiq
