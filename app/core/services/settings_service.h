#pragma once

#include "core/models/screen_share_options.h"
#include "core/utils/json.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

namespace belmiq {

// Typed device settings of voice, camera, screen share and notification sound over the
// device settings store. On its first use on a device the account's settings list is copied
// in once; values already on the device win. Getters never fail: any error gives the default.
// Setters yield whether the store took the value; a volume that is not a number is refused.
class SettingsService {
public:
    static QCoro::Task<std::optional<QString>> getVoiceInputDeviceId();
    static QCoro::Task<std::optional<QString>> getVoiceOutputDeviceId();
    static QCoro::Task<std::optional<QString>> getVoiceCameraDeviceId();
    static QCoro::Task<bool> setVoiceInputDeviceId(QString id);
    static QCoro::Task<bool> setVoiceOutputDeviceId(QString id);
    static QCoro::Task<bool> setVoiceCameraDeviceId(QString id);

    static QCoro::Task<double> getVoiceInputVolume();
    static QCoro::Task<double> getVoiceOutputVolume();
    static QCoro::Task<double> getVoiceScreenShareVolume();
    static QCoro::Task<double> getNotificationSoundVolume();
    static QCoro::Task<bool> setVoiceInputVolume(double volume);
    static QCoro::Task<bool> setVoiceOutputVolume(double volume);
    static QCoro::Task<bool> setVoiceScreenShareVolume(double volume);
    static QCoro::Task<bool> setNotificationSoundVolume(double volume);

    static QCoro::Task<QString> getVoiceInputProfile();
    static QCoro::Task<bool> getVoicePushToTalk();
    static QCoro::Task<bool> getVoiceMuteSoundsEnabled();
    static QCoro::Task<bool> getVoiceMicEnabled();
    static QCoro::Task<bool> getVoiceDeafened();
    static QCoro::Task<bool> setVoicePushToTalk(bool enabled);
    static QCoro::Task<bool> setVoiceMuteSoundsEnabled(bool enabled);
    static QCoro::Task<bool> setVoiceMicEnabled(bool enabled);
    static QCoro::Task<bool> setVoiceDeafened(bool deafened);

    static QCoro::Task<std::optional<qint64>> getVoicePttKeyId();
    static QCoro::Task<std::optional<qint64>> getVoicePttPhysicalKeyCode();
    static QCoro::Task<std::optional<qint64>> getVoiceMuteKeyId();
    static QCoro::Task<std::optional<qint64>> getVoiceMutePhysicalKeyCode();
    static QCoro::Task<std::optional<qint64>> getVoiceDeafenKeyId();
    static QCoro::Task<std::optional<qint64>> getVoiceDeafenPhysicalKeyCode();
    static QCoro::Task<bool> setVoicePttKeyId(qint64 id);
    static QCoro::Task<bool> setVoicePttPhysicalKeyCode(qint64 code);
    static QCoro::Task<bool> setVoiceMuteKeyId(qint64 id);
    static QCoro::Task<bool> setVoiceMutePhysicalKeyCode(qint64 code);
    static QCoro::Task<bool> setVoiceDeafenKeyId(qint64 id);
    static QCoro::Task<bool> setVoiceDeafenPhysicalKeyCode(qint64 code);
    static QCoro::Task<bool> clearVoicePttKey();
    static QCoro::Task<bool> clearVoiceMuteKey();
    static QCoro::Task<bool> clearVoiceDeafenKey();

    static QCoro::Task<QString> getVoiceBackgroundEffect();
    static QCoro::Task<bool> setVoiceBackgroundEffect(QString effect);
    // A data URL, normally kept in a blob file.
    static QCoro::Task<std::optional<QString>> getVoiceBackgroundImage();
    static QCoro::Task<bool> setVoiceBackgroundImage(QString dataUrl);
    static QCoro::Task<bool> setVoiceAutoSensitivity();
    static QCoro::Task<bool> setVoiceSensitivityThreshold();

    static QCoro::Task<QString> getScreenShareResolution();
    static QCoro::Task<int> getScreenShareMaxFps();
    static QCoro::Task<int> getScreenShareBitrate();
    static QCoro::Task<bool> getScreenShareBitrateAuto();
    static QCoro::Task<ScreenShareOptimizeFor> getScreenShareOptimizeFor();
    static QCoro::Task<bool> getScreenShareShowCursor();
    static QCoro::Task<bool> getScreenShareAudio();
    static QCoro::Task<ScreenShareOptions> getScreenShareOptions();
    static QCoro::Task<bool> setScreenShareOptions(ScreenShareOptions options);

    // Every inline device setting as [{"key", "value"}], the shape of the account's list.
    static QCoro::Task<Json> getAllSettings();
    static QCoro::Task<bool> setSetting(QString key, QString value);
    static QCoro::Task<bool> deleteSetting(QString key);
    // Entries of [{"key", "value"}]; empty keys are skipped, a later entry of a key wins.
    static QCoro::Task<bool> setSettingsBatch(Json entries);

    // The preference that marks the import done on this device.
    static const QString kImportedKey;
    // Forgets the import state of this process (tests).
    static void resetImportState();

private:
    static QCoro::Task<> ensureImported();
    // The inline value of `key` as getAllSettings lists it.
    static QCoro::Task<std::optional<QString>> listed(QString key);
    // The value of `key` from the store, blob files included.
    static QCoro::Task<std::optional<QString>> stored(QString key);
    static QCoro::Task<double> volume(QString key, bool listedRead, double defaultValue, double max);
    static QCoro::Task<bool> setVolume(QString key, double volume, double max);
    static QCoro::Task<bool> setOptionalText(QString key, QString value);
    static QCoro::Task<std::optional<qint64>> keyCode(QString key);
    static QCoro::Task<bool> removeBoth(QString first, QString second);
};

} // namespace belmiq
