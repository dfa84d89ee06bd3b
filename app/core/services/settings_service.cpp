/*
 * Keeps typed settings as text under string keys in the device store, after a one-time import of
 * the account's list. Getters read through listed or stored, which both wait for ensureImported,
 * then convert the text and fall back to a default. Setters turn their value into text and end in
 * setSetting, deleteSetting or setSettingsBatch, which wait for the same import. The import state
 * is shared by the whole process: a done flag, and one running import that concurrent callers join
 * instead of starting their own.
 */
#include "core/services/settings_service.h"

#include "core/api/api_client.h"
#include "core/api/api_config.h"
#include "core/api/shared_result.h"
#include "core/api/token_manager.h"
#include "core/config/app_mode_controller.h"
#include "core/services/device_settings_store.h"
#include "core/utils/number_text.h"
#include "core/utils/preferences.h"

#include <cmath>

namespace belmiq {

const QString SettingsService::kImportedKey = QStringLiteral("device_settings_imported_v1");

namespace {

// Short cut for this process: once true, ensureImported returns at once without reading the
// preference or the session.
bool settingsImported = false;
// The import that callers are waiting on, or null when none is pending. It is what keeps several
// getters started together from fetching the list several times.
std::shared_ptr<SharedResult<Done>> settingsImportInFlight;

DeviceSettingsStore& deviceStore() {
    return DeviceSettingsStore::instance();
}

// Treats a stored empty text like a missing key, so callers have one "not set" case to handle.
std::optional<QString> nonEmptyText(const std::optional<QString>& value) {
    if (!value || value->isEmpty())
        return std::nullopt;
    return value;
}

QString textOr(const std::optional<QString>& value, const QString& fallback) {
    return value && !value->isEmpty() ? *value : fallback;
}

// "true" or "false" in any letter case; anything else gives the fallback.
bool looseFlag(const std::optional<QString>& value, bool fallback) {
    if (value && value->compare(u"true", Qt::CaseInsensitive) == 0)
        return true;
    if (value && value->compare(u"false", Qt::CaseInsensitive) == 0)
        return false;
    return fallback;
}

// Surrounding blanks are accepted, so " 0.5 " gives 0.5. NaN is rejected although it parses,
// because std::clamp compares and would let it through to the caller of volume.
std::optional<double> parseSettingDouble(const std::optional<QString>& value) {
    if (!value)
        return std::nullopt;
    bool ok = false;
    const double number = value->trimmed().toDouble(&ok);
    if (!ok || std::isnan(number))
        return std::nullopt;
    return number;
}

// The range check comes before the cast because parseInteger can yield more than an int holds:
// 3000000000 gives nullopt here, and the caller's default applies, instead of a wrapped number.
std::optional<int> parseSettingInt(const std::optional<QString>& value) {
    const auto number = value ? parseInteger(*value) : std::nullopt;
    if (!number || *number < std::numeric_limits<int>::min() || *number > std::numeric_limits<int>::max())
        return std::nullopt;
    return int(*number);
}

// Copies the account's settings into the device store and then sets the marker. Failures are
// thrown, and ensureImported swallows them; the flag and marker stay unset on those paths, so a
// later call starts over. In the mode tested first, nothing is fetched and the marker is not
// written, just the flag of this process.
QCoro::Task<Done> importAccountSettings() {
    if (AppModeController::isRivovur()) {
        settingsImported = true;
        co_return Done{};
    }
    if (Preferences::instance().getBool(SettingsService::kImportedKey).value_or(false)) {
        settingsImported = true;
        co_return Done{};
    }
    // Ends without setting the flag: with nobody signed in there is no list to fetch, and the
    // import must still run once a user signs in.
    if (!TokenManager::instance().currentUserId())
        co_return Done{};
    const std::shared_ptr<ApiClient> core = ApiConfig::instance().coreApi();
    if (!core)
        throw std::runtime_error("the core API is not set up");
    const Json answer = co_await core->get(QStringLiteral("/settings"));
    // An answer without "data" counts as an empty list and completes the import, while "data" of
    // another type is an error.
    const Json list = answer.value("data", Json::array());
    if (!list.is_array())
        throw JsonFormatError("settings: data is not a list");
    QList<std::pair<QString, QString>> entries;
    QHash<QString, qsizetype> positions;
    for (const Json& row : list) {
        if (!row.is_object() || !row.contains("key") || row["key"].is_null() || !row.contains("value") ||
            row["value"].is_null())
            continue;
        const QString key = jsonTextForm(row["key"]);
        // The device's own value wins. This also makes a repeated import harmless to values stored
        // by an earlier attempt or changed since.
        if (key.isEmpty() || deviceStore().has(key))
            continue;
        const QString value = jsonTextForm(row["value"]);
        // A repeated key keeps its first position but takes the last value: rows a=1, b=2, a=3
        // become a=3, b=2. The hash maps a key to its index in entries, so the list holds no key
        // twice.
        if (positions.contains(key))
            entries[positions.value(key)].second = value;
        else {
            positions.insert(key, entries.size());
            entries.append({key, value});
        }
    }
    // The values go in before the marker. In the other order, a refused write would leave the
    // device marked as imported without the account's values, and no later call would fetch them.
    if (!entries.isEmpty() && !deviceStore().setMany(entries))
        throw std::runtime_error("the device settings store refused the import");
    if (!Preferences::instance().setBool(SettingsService::kImportedKey, true))
        throw std::runtime_error("the import marker could not be stored");
    settingsImported = true;
    co_return Done{};
}

} // namespace

// The stored marker is left in place, so on a device that has it the next call finds it and does
// not fetch again.
void SettingsService::resetImportState() {
    settingsImported = false;
    settingsImportInFlight.reset();
}

// Runs before each read or write of the store made by this class. It returns normally even when
// the import failed, so callers go on with what the device has.
QCoro::Task<> SettingsService::ensureImported() {
    if (settingsImported)
        co_return;
    if (!settingsImportInFlight)
        settingsImportInFlight = shareTask(importAccountSettings());
    // A local copy, because the static pointer can be reset or replaced by another caller while
    // this one is suspended. It keeps the awaited result alive and identifies it afterwards.
    const auto pending = settingsImportInFlight;
    try {
        co_await SharedResult<Done>::wait(pending);
    } catch (...) {
        // Not reported: the device copy serves, and the next call tries again.
    }
    // An import that ended without setting the flag must be dropped, or later calls would join its
    // old outcome and not try again. The comparison protects a newer attempt: if another waiter
    // has already cleared this one and a new import is running, that one stays.
    if (!settingsImported && settingsImportInFlight == pending)
        settingsImportInFlight.reset();
}

QCoro::Task<Json> SettingsService::getAllSettings() {
    co_await ensureImported();
    Json list = Json::array();
    const QHash<QString, QString> values = deviceStore().all();
    QStringList keys = values.keys();
    // QHash has no fixed order, so sorting gives the same list for the same contents.
    keys.sort();
    for (const QString& key : keys)
        list.push_back({{"key", key.toStdString()}, {"value", values.value(key).toStdString()}});
    co_return list;
}

// Builds the complete list for one lookup. Unlike stored, it sees just what the store's all()
// returns, so a value kept outside that list reads as missing here.
QCoro::Task<std::optional<QString>> SettingsService::listed(QString key) {
    const Json all = co_await getAllSettings();
    for (const Json& entry : all)
        if (jsonToQString(entry["key"]) == key)
            co_return jsonToQString(entry["value"]);
    co_return std::nullopt;
}

QCoro::Task<std::optional<QString>> SettingsService::stored(QString key) {
    co_await ensureImported();
    co_return deviceStore().get(key);
}

QCoro::Task<bool> SettingsService::setSetting(QString key, QString value) {
    co_await ensureImported();
    co_return deviceStore().set(key, value);
}

// The wait matters for removal: a key deleted before the import would look absent to its has()
// check and be copied back from the account.
QCoro::Task<bool> SettingsService::deleteSetting(QString key) {
    co_await ensureImported();
    co_return deviceStore().remove(key);
}

// Collects the entries first and hands them to the store in one setMany call. Unlike the import,
// it overwrites values the device already has, and an entry with a missing or null value is stored
// as empty text instead of being skipped.
QCoro::Task<bool> SettingsService::setSettingsBatch(Json entries) {
    co_await ensureImported();
    QList<std::pair<QString, QString>> batch;
    QHash<QString, qsizetype> positions;
    if (entries.is_array())
        for (const Json& entry : entries) {
            if (!entry.is_object() || !entry.contains("key") || entry["key"].is_null())
                continue;
            const QString key = jsonTextForm(entry["key"]);
            if (key.isEmpty())
                continue;
            const QString value =
                entry.contains("value") && !entry["value"].is_null() ? jsonTextForm(entry["value"]) : QString();
            if (positions.contains(key))
                batch[positions.value(key)].second = value;
            else {
                positions.insert(key, batch.size());
                batch.append({key, value});
            }
        }
    // Nothing usable, including input that is not an array, counts as success without touching the
    // store.
    if (batch.isEmpty())
        co_return true;
    co_return deviceStore().setMany(batch);
}

// Text that is missing or not a number gives defaultValue, while a number out of range is clamped.
// With default 1.0 and max 2.0, "abc" gives 1.0, "2.5" gives 2.0 and "-1" gives 0.0. Clamping on
// reading is needed because setSetting, the batch and the import store numbers unchecked.
QCoro::Task<double> SettingsService::volume(QString key, bool listedRead, double defaultValue, double max) {
    std::optional<QString> value;
    if (listedRead)
        value = co_await listed(key);
    else
        value = co_await stored(key);
    const auto number = parseSettingDouble(value);
    co_return number ? std::clamp(*number, 0.0, max) : defaultValue;
}

// NaN is refused before the clamp, which would pass it on unchanged. Other values are limited
// before storing: 1.7 with max 1.0 is written as 1.0. The max must match the one its getter passes
// to volume.
QCoro::Task<bool> SettingsService::setVolume(QString key, double volume, double max) {
    if (std::isnan(volume))
        co_return false;
    co_return co_await setSetting(key, doubleToText(std::clamp(volume, 0.0, max)));
}

// Empty text removes the key instead of storing an empty value, so clearing a choice leaves no
// entry behind.
QCoro::Task<bool> SettingsService::setOptionalText(QString key, QString value) {
    if (value.isEmpty())
        co_return co_await deleteSetting(key);
    co_return co_await setSetting(key, value);
}

// Missing, empty and unparsable text all come out as nullopt, so a damaged entry reads as no key
// assigned.
QCoro::Task<std::optional<qint64>> SettingsService::keyCode(QString key) {
    const auto value = co_await listed(key);
    if (!value || value->isEmpty())
        co_return std::nullopt;
    co_return parseInteger(*value);
}

// Both removals run even if the first fails, so one refusal does not keep the other key in place.
// The result is true when both succeeded.
QCoro::Task<bool> SettingsService::removeBoth(QString first, QString second) {
    const bool firstRemoved = co_await deleteSetting(first);
    const bool secondRemoved = co_await deleteSetting(second);
    co_return firstRemoved && secondRemoved;
}

// Device choices.

QCoro::Task<std::optional<QString>> SettingsService::getVoiceInputDeviceId() {
    co_return nonEmptyText(co_await listed(QStringLiteral("voice_input_device_id")));
}
QCoro::Task<std::optional<QString>> SettingsService::getVoiceOutputDeviceId() {
    co_return nonEmptyText(co_await listed(QStringLiteral("voice_output_device_id")));
}
QCoro::Task<std::optional<QString>> SettingsService::getVoiceCameraDeviceId() {
    co_return nonEmptyText(co_await listed(QStringLiteral("voice_camera_device_id")));
}
QCoro::Task<bool> SettingsService::setVoiceInputDeviceId(QString id) {
    return setOptionalText(QStringLiteral("voice_input_device_id"), std::move(id));
}
QCoro::Task<bool> SettingsService::setVoiceOutputDeviceId(QString id) {
    return setOptionalText(QStringLiteral("voice_output_device_id"), std::move(id));
}
QCoro::Task<bool> SettingsService::setVoiceCameraDeviceId(QString id) {
    return setOptionalText(QStringLiteral("voice_camera_device_id"), std::move(id));
}

// Volumes.

QCoro::Task<double> SettingsService::getVoiceInputVolume() {
    return volume(QStringLiteral("voice_input_volume"), true, 1.0, 1.0);
}
QCoro::Task<double> SettingsService::getVoiceOutputVolume() {
    return volume(QStringLiteral("voice_output_volume"), true, 1.0, 2.0);
}
QCoro::Task<double> SettingsService::getVoiceScreenShareVolume() {
    return volume(QStringLiteral("voice_screen_share_volume"), true, 1.0, 2.0);
}
QCoro::Task<double> SettingsService::getNotificationSoundVolume() {
    // Read directly from the store, and with a default of half volume, unlike the voice volumes,
    // which start at 1.0.
    return volume(QStringLiteral("notification_sound_volume"), false, 0.5, 1.0);
}
QCoro::Task<bool> SettingsService::setVoiceInputVolume(double value) {
    return setVolume(QStringLiteral("voice_input_volume"), value, 1.0);
}
QCoro::Task<bool> SettingsService::setVoiceOutputVolume(double value) {
    return setVolume(QStringLiteral("voice_output_volume"), value, 2.0);
}
QCoro::Task<bool> SettingsService::setVoiceScreenShareVolume(double value) {
    return setVolume(QStringLiteral("voice_screen_share_volume"), value, 2.0);
}
QCoro::Task<bool> SettingsService::setNotificationSoundVolume(double value) {
    return setVolume(QStringLiteral("notification_sound_volume"), value, 1.0);
}

// Voice switches.

QCoro::Task<QString> SettingsService::getVoiceInputProfile() {
    const QString profile = textOr(co_await listed(QStringLiteral("voice_input_profile")), QString());
    // The stored name "isolation" is mapped to "isolation_expensive" on reading, and an unset
    // profile gets the same result. Other names pass through unchecked.
    if (profile.isEmpty() || profile == u"isolation")
        co_return QStringLiteral("isolation_expensive");
    co_return profile;
}
QCoro::Task<bool> SettingsService::getVoicePushToTalk() {
    co_return looseFlag(co_await listed(QStringLiteral("voice_push_to_talk")), false);
}
QCoro::Task<bool> SettingsService::getVoiceMuteSoundsEnabled() {
    co_return looseFlag(co_await listed(QStringLiteral("voice_mute_sounds_enabled")), true);
}
QCoro::Task<bool> SettingsService::getVoiceMicEnabled() {
    const auto value = co_await stored(QStringLiteral("voice_mic_enabled"));
    // On when nothing is stored, but a stored value counts as on just when it is exactly "true":
    // "TRUE" or empty text gives off, unlike the switches read through looseFlag.
    co_return !value || *value == u"true";
}
QCoro::Task<bool> SettingsService::getVoiceDeafened() {
    // A missing key gives an empty optional, which equals no text, so the default is not deafened.
    co_return co_await stored(QStringLiteral("voice_deafened")) == QStringLiteral("true");
}
QCoro::Task<bool> SettingsService::setVoicePushToTalk(bool enabled) {
    return setSetting(QStringLiteral("voice_push_to_talk"), boolText(enabled));
}
QCoro::Task<bool> SettingsService::setVoiceMuteSoundsEnabled(bool enabled) {
    return setSetting(QStringLiteral("voice_mute_sounds_enabled"), boolText(enabled));
}
QCoro::Task<bool> SettingsService::setVoiceMicEnabled(bool enabled) {
    return setSetting(QStringLiteral("voice_mic_enabled"), boolText(enabled));
}
QCoro::Task<bool> SettingsService::setVoiceDeafened(bool deafened) {
    return setSetting(QStringLiteral("voice_deafened"), boolText(deafened));
}

// Hot keys.

QCoro::Task<std::optional<qint64>> SettingsService::getVoicePttKeyId() {
    return keyCode(QStringLiteral("voice_ptt_key_id"));
}
QCoro::Task<std::optional<qint64>> SettingsService::getVoicePttPhysicalKeyCode() {
    return keyCode(QStringLiteral("voice_ptt_physical_key_code"));
}
QCoro::Task<std::optional<qint64>> SettingsService::getVoiceMuteKeyId() {
    return keyCode(QStringLiteral("voice_mute_key_id"));
}
QCoro::Task<std::optional<qint64>> SettingsService::getVoiceMutePhysicalKeyCode() {
    return keyCode(QStringLiteral("voice_mute_physical_key_code"));
}
QCoro::Task<std::optional<qint64>> SettingsService::getVoiceDeafenKeyId() {
    return keyCode(QStringLiteral("voice_deafen_key_id"));
}
QCoro::Task<std::optional<qint64>> SettingsService::getVoiceDeafenPhysicalKeyCode() {
    return keyCode(QStringLiteral("voice_deafen_physical_key_code"));
}
QCoro::Task<bool> SettingsService::setVoicePttKeyId(qint64 id) {
    return setSetting(QStringLiteral("voice_ptt_key_id"), QString::number(id));
}
QCoro::Task<bool> SettingsService::setVoicePttPhysicalKeyCode(qint64 code) {
    return setSetting(QStringLiteral("voice_ptt_physical_key_code"), QString::number(code));
}
QCoro::Task<bool> SettingsService::setVoiceMuteKeyId(qint64 id) {
    return setSetting(QStringLiteral("voice_mute_key_id"), QString::number(id));
}
QCoro::Task<bool> SettingsService::setVoiceMutePhysicalKeyCode(qint64 code) {
    return setSetting(QStringLiteral("voice_mute_physical_key_code"), QString::number(code));
}
QCoro::Task<bool> SettingsService::setVoiceDeafenKeyId(qint64 id) {
    return setSetting(QStringLiteral("voice_deafen_key_id"), QString::number(id));
}
QCoro::Task<bool> SettingsService::setVoiceDeafenPhysicalKeyCode(qint64 code) {
    return setSetting(QStringLiteral("voice_deafen_physical_key_code"), QString::number(code));
}
QCoro::Task<bool> SettingsService::clearVoicePttKey() {
    return removeBoth(QStringLiteral("voice_ptt_key_id"), QStringLiteral("voice_ptt_physical_key_code"));
}
QCoro::Task<bool> SettingsService::clearVoiceMuteKey() {
    return removeBoth(QStringLiteral("voice_mute_key_id"), QStringLiteral("voice_mute_physical_key_code"));
}
QCoro::Task<bool> SettingsService::clearVoiceDeafenKey() {
    return removeBoth(QStringLiteral("voice_deafen_key_id"), QStringLiteral("voice_deafen_physical_key_code"));
}

// Camera background and voice sensitivity.

QCoro::Task<QString> SettingsService::getVoiceBackgroundEffect() {
    co_return textOr(co_await listed(QStringLiteral("voice_background_effect")), QStringLiteral("none"));
}
QCoro::Task<bool> SettingsService::setVoiceBackgroundEffect(QString effect) {
    return setSetting(QStringLiteral("voice_background_effect"), std::move(effect));
}
QCoro::Task<std::optional<QString>> SettingsService::getVoiceBackgroundImage() {
    // Uses stored, not listed, because the image can live in a blob file that the inline list
    // leaves out.
    co_return nonEmptyText(co_await stored(QStringLiteral("voice_background_image")));
}
QCoro::Task<bool> SettingsService::setVoiceBackgroundImage(QString dataUrl) {
    return setOptionalText(QStringLiteral("voice_background_image"), std::move(dataUrl));
}
QCoro::Task<bool> SettingsService::setVoiceAutoSensitivity() {
    return setSetting(QStringLiteral("voice_auto_sensitivity"), QStringLiteral("true"));
}
QCoro::Task<bool> SettingsService::setVoiceSensitivityThreshold() {
    return setSetting(QStringLiteral("voice_sensitivity_threshold"), doubleToText(-40.0));
}

// Screen share.

QCoro::Task<QString> SettingsService::getScreenShareResolution() {
    co_return textOr(co_await listed(QStringLiteral("screen_share_resolution")), QStringLiteral("720p"));
}
QCoro::Task<int> SettingsService::getScreenShareMaxFps() {
    // Zero and negative numbers are passed on as stored; the default covers just text that is
    // missing or no int.
    co_return parseSettingInt(co_await listed(QStringLiteral("screen_share_max_fps"))).value_or(30);
}
QCoro::Task<int> SettingsService::getScreenShareBitrate() {
    co_return parseSettingInt(co_await listed(QStringLiteral("screen_share_bitrate"))).value_or(1700);
}
QCoro::Task<bool> SettingsService::getScreenShareBitrateAuto() {
    // Automatic unless the mode is exactly "manual", so a missing or unknown mode also means
    // automatic.
    co_return co_await listed(QStringLiteral("screen_share_bitrate_mode")) != QStringLiteral("manual");
}
QCoro::Task<ScreenShareOptimizeFor> SettingsService::getScreenShareOptimizeFor() {
    const auto value = co_await listed(QStringLiteral("screen_share_optimize_for"));
    co_return ScreenShareSettings::parseOptimizeFor(value.value_or(QString()));
}
QCoro::Task<bool> SettingsService::getScreenShareShowCursor() {
    co_return co_await listed(QStringLiteral("screen_share_show_cursor")) == QStringLiteral("true");
}
QCoro::Task<bool> SettingsService::getScreenShareAudio() {
    // The test is for "false", so audio is on by default, whereas the cursor above needs an
    // explicit "true".
    co_return co_await listed(QStringLiteral("screen_share_audio")) != QStringLiteral("false");
}
QCoro::Task<ScreenShareOptions> SettingsService::getScreenShareOptions() {
    // Takes all options from one snapshot of the list, where the single getters would each build
    // it anew and could see a change in between.
    co_return ScreenShareOptions::fromEntries(co_await getAllSettings());
}
QCoro::Task<bool> SettingsService::setScreenShareOptions(ScreenShareOptions options) {
    return setSettingsBatch(options.toEntries());
}

} // namespace belmiq
