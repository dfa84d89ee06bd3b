#pragma once

#include "core/livekit/device_choices.h"
#include "core/utils/platform/mic_test.h"
#include "features/settings/settings_seams.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <optional>

namespace rtcweave {
struct MediaDeviceInfo;
}

namespace belmiq {

class SettingsScreen;

enum class VoiceHotKeyKind { ptt, mute, deafen };

// What the voice tab shows and changes: this computer's voice settings, the device lists read
// once when the dialog opened, and the microphone test. It lives as long as the dialog, so the
// test goes on while another tab is shown; every change reaches a live voice room through the
// home shell's callbacks.
class VoiceSettingsModel : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 kMicTestRestartMs = 100;

    // The dialog's one model, made on first use.
    static VoiceSettingsModel& of(SettingsScreen& screen);
    VoiceSettingsModel(SettingsVoiceCallbacks callbacks, QObject* parent = nullptr);
    // Stops a running test; monitoring ends with the callback, so the live microphone comes back.
    ~VoiceSettingsModel() override;

    bool loading() const { return _loading; }
    QString inputDeviceId() const { return _inputDeviceId; }
    QString outputDeviceId() const { return _outputDeviceId; }
    const QList<VoiceDeviceChoice>& inputChoices() const { return _inputChoices; }
    const QList<VoiceDeviceChoice>& outputChoices() const { return _outputChoices; }
    double inputVolume() const { return _inputVolume; }
    double outputVolume() const { return _outputVolume; }
    QString inputProfile() const { return _inputProfile; }
    bool pushToTalk() const { return _pushToTalk; }
    bool muteSoundsEnabled() const { return _muteSounds; }
    std::optional<qint64> keyId(VoiceHotKeyKind kind) const;
    bool micTesting() const { return _micTesting; }
    bool micMonitoring() const { return _micMonitoring; }
    double micLevel() const { return _micLevel; }

    QCoro::Task<> load();
    QCoro::Task<> applyInputDevice(QString deviceId);
    QCoro::Task<> applyOutputDevice(QString deviceId);
    void setInputVolume(double volume);
    void setOutputVolume(double volume);
    QCoro::Task<> setInputProfile(QString profile);
    QCoro::Task<> setMuteSounds(bool enabled);
    QCoro::Task<> setPushToTalk(bool enabled);
    // A refusal text for a key already bound to one of the two other actions.
    std::optional<QString> validateKey(VoiceHotKeyKind kind, qint64 keyId) const;
    QCoro::Task<> bindKey(VoiceHotKeyKind kind, qint64 keyId, qint64 physicalCode);
    QCoro::Task<> unbindKey(VoiceHotKeyKind kind);
    QCoro::Task<> startMicTest();
    void stopMicTest();
    void toggleMicMonitoring();
    QCoro::Task<> resetAudioDefaults();

signals:
    void changed();
    // The test's level only: the meter redraws, nothing else.
    void levelChanged(double level);

private:
    static QHash<quint64, VoiceSettingsModel*>& livingModels();
    void notifyKeyChanged(VoiceHotKeyKind kind, std::optional<qint64> keyId);
    std::optional<qint64>& keySlot(VoiceHotKeyKind kind);

    SettingsVoiceCallbacks _callbacks;
    bool _loading = true;
    QString _inputDeviceId;
    QString _outputDeviceId;
    QList<VoiceDeviceChoice> _inputChoices;
    QList<VoiceDeviceChoice> _outputChoices;
    double _inputVolume = 1.0;
    double _outputVolume = 1.0;
    QString _inputProfile = QStringLiteral("isolation_expensive");
    bool _pushToTalk = false;
    bool _muteSounds = true;
    std::optional<qint64> _pttKeyId;
    std::optional<qint64> _muteKeyId;
    std::optional<qint64> _deafenKeyId;
    bool _micTesting = false;
    bool _micMonitoring = false;
    double _micLevel = 0;
    MicTestHandle _micTest;
    bool _disposed = false;
    quint64 _serial = 0;
};

} // namespace belmiq
