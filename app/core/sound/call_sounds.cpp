/*
 * Keeps the user's choice of call sounds in the device settings and turns a choice into something
 * playable. A choice is a built-in name or the reserved name "custom", whose bytes and display
 * name have keys of their own. Stored values are checked when read, so a choice that no longer
 * fits falls back to the default without being rewritten.
 */
#include "core/sound/call_sounds.h"

#include "core/services/device_settings_store.h"

namespace belmiq {

namespace {

const QString kRingKey = QStringLiteral("call_ring_sound");
const QString kRingbackKey = QStringLiteral("call_ringback_sound");
const QString kCustomBytesKey = QStringLiteral("call_sound_custom");
const QString kCustomNameKey = QStringLiteral("call_sound_custom_name");

} // namespace

// Must also be in builtInNames(), or sourceFor() would find no sound for the fallback.
const QString CallSounds::kDefaultName = QStringLiteral("Pyxis");
const QString CallSounds::kCustomName = QStringLiteral("custom");

CallSounds::CallSounds(DeviceSettingsStore& store)
    : _store(&store) {}

CallSounds& CallSounds::instance() {
    static CallSounds sounds;
    return sounds;
}

// Without a store of its own the object asks for the process's store at each use.
DeviceSettingsStore& CallSounds::store() const {
    return _store ? *_store : DeviceSettingsStore::instance();
}

const QStringList& CallSounds::builtInNames() {
    static const QStringList names{
        QStringLiteral("Pyxis"), QStringLiteral("Atria"),  QStringLiteral("Callisto"), QStringLiteral("Dione"),
        QStringLiteral("Ganymede"), QStringLiteral("Luna"), QStringLiteral("Oberon"), QStringLiteral("Phobos"),
        QStringLiteral("Sedna"), QStringLiteral("Titania"), QStringLiteral("Triton"),
    };
    return names;
}

QString CallSounds::ringChoice() const {
    return choice(kRingKey);
}

QString CallSounds::ringbackChoice() const {
    return choice(kRingbackKey);
}

// A missing or unknown name gives "Pyxis". "custom" holds only while a custom display name is
// stored.
QString CallSounds::choice(const QString& settingKey) const {
    const QString stored = store().get(settingKey).value_or(QString());
    if (stored == kCustomName)
        return customName() ? kCustomName : kDefaultName;
    return builtInNames().contains(stored) ? stored : kDefaultName;
}

std::optional<QString> CallSounds::customName() const {
    // The display name marks that a custom sound exists, so an empty one counts as none.
    auto name = store().get(kCustomNameKey);
    if (!name || name->isEmpty())
        return std::nullopt;
    return name;
}

std::optional<PlayableSound> CallSounds::sourceFor(const QString& name) const {
    if (name == kCustomName) {
        const auto text = store().get(kCustomBytesKey);
        if (!text || text->isEmpty())
            return std::nullopt;
        // Decoding is strict: damaged text gives no sound, where a lenient decode would skip the
        // bad characters and return wrong bytes.
        auto decoded = QByteArray::fromBase64Encoding(text->toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded || decoded.decoded.isEmpty())
            return std::nullopt;
        return BytesSound{decoded.decoded, QStringLiteral("audio/mpeg")};
    }
    // Only listed names become part of an asset path.
    if (builtInNames().contains(name))
        return AssetSound{QStringLiteral("sounds/ringtones/") + name + QStringLiteral(".mp3")};
    return std::nullopt;
}

// The caller multiplies this by the volume level: a built-in ringback at level 0.5 plays at 0.63 *
// 0.5 = 0.315.
double CallSounds::gainFor(const QString& name, bool ring) {
    if (name == kCustomName)
        return ring ? 0.6 : 0.4;
    return ring ? 1.0 : 0.63;
}

// Stores the name unchecked; choice() sorts out unknown ones on reading.
bool CallSounds::setRingChoice(const QString& name) {
    return store().set(kRingKey, name);
}

bool CallSounds::setRingbackChoice(const QString& name) {
    return store().set(kRingbackKey, name);
}

bool CallSounds::setCustom(const QString& displayName, const QByteArray& bytes) {
    if (bytes.isEmpty() || bytes.size() > kMaxCustomBytes)
        return false;
    // The store takes text, hence base64. The bytes go first, so if they cannot be stored the
    // display name stays untouched.
    if (!store().set(kCustomBytesKey, QString::fromLatin1(bytes.toBase64())))
        return false;
    return store().set(kCustomNameKey, displayName);
}

void CallSounds::removeCustom() {
    store().remove(kCustomBytesKey);
    store().remove(kCustomNameKey);
    // Only choices set to "custom" are reset. Left in place, such a choice would read as the
    // default for now but switch back to "custom" as soon as another custom sound was added.
    for (const QString& key : {kRingKey, kRingbackKey})
        if (store().get(key) == kCustomName)
            store().set(key, kDefaultName);
}

} // namespace belmiq
