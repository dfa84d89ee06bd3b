#pragma once

#include "core/sound/sound_sink.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

namespace belmiq {

class DeviceSettingsStore;

// The call tones: a ring for incoming calls, a ringback while an outgoing call rings.
enum class CallTone { ring, ringback };

// The tone choices and the user's custom tone, kept in the device settings.
class CallSounds {
public:
    explicit CallSounds(DeviceSettingsStore& store);
    // Over the device settings installed at each use, never a store replaced since.
    static CallSounds& instance();

    static const QStringList& builtInNames();
    static const QString kDefaultName;
    static const QString kCustomName;
    static constexpr qsizetype kMaxCustomBytes = 3145728; // 3 MiB

    // A built-in name, or "custom" when a custom tone is named; "Pyxis" for anything else.
    QString ringChoice() const;
    QString ringbackChoice() const;
    std::optional<QString> customName() const;
    std::optional<PlayableSound> sourceFor(const QString& name) const;
    static double gainFor(const QString& name, bool ring);

    // Stored unchanged; checked when read.
    bool setRingChoice(const QString& name);
    bool setRingbackChoice(const QString& name);
    // False for no bytes or more than 3 MiB.
    bool setCustom(const QString& displayName, const QByteArray& bytes);
    // Choices that pointed at the custom tone fall back to "Pyxis".
    void removeCustom();

private:
    CallSounds() = default;

    QString choice(const QString& settingKey) const;
    DeviceSettingsStore& store() const;

    DeviceSettingsStore* _store = nullptr; // none: the installed one
};

} // namespace belmiq
