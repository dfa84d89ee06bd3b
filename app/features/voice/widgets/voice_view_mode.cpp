/*
 * Converts voice view modes to stored names and label keys, restores and saves the choice, and
 * broadcasts requests to switch mode. A request travels through the shared Requests object, whose
 * changed signal reaches listeners, while save touches just the preferences.
 */
#include "features/voice/widgets/voice_view_mode.h"

#include "core/utils/preferences.h"

namespace belmiq::voice_view_mode {

// These strings are what the preferences hold, so changing one makes fromPrefs miss choices saved
// under the old name.
QString storedName(VoiceViewMode mode) {
    switch (mode) {
    case VoiceViewMode::list:
        return QStringLiteral("list");
    case VoiceViewMode::bubbles:
        return QStringLiteral("bubbles");
    case VoiceViewMode::waves:
        return QStringLiteral("waves");
    case VoiceViewMode::marbles:
        return QStringLiteral("marbles");
    case VoiceViewMode::marbleWorld:
        return QStringLiteral("marbleWorld");
    }
    return QStringLiteral("bubbles");
}

QString labelKey(VoiceViewMode mode) {
    switch (mode) {
    case VoiceViewMode::list:
        return QStringLiteral("list_view");
    case VoiceViewMode::bubbles:
        return QStringLiteral("bubble_view");
    case VoiceViewMode::waves:
        return QStringLiteral("wave_view");
    case VoiceViewMode::marbles:
        return QStringLiteral("marble_view");
    case VoiceViewMode::marbleWorld:
        return QStringLiteral("marble_world_view");
    }
    return QStringLiteral("bubble_view");
}

VoiceViewMode fromPrefs(const Preferences& prefs) {
    // An unknown stored name matches no mode and falls through to the older setting.
    if (const std::optional<QString> stored = prefs.getString(QStringLiteral("voiceViewMode")))
        for (VoiceViewMode mode : kAll)
            if (storedName(mode) == *stored)
                return mode;
    return prefs.getBool(QStringLiteral("voiceBubbleView")).value_or(true) ? VoiceViewMode::bubbles
                                                                           : VoiceViewMode::list;
}

void save(VoiceViewMode mode, Preferences& prefs) {
    prefs.setString(QStringLiteral("voiceViewMode"), storedName(mode));
}

Requests& Requests::instance() {
    // Created on first use and not deleted, so no destructor runs at exit.
    static Requests* requests = new Requests;
    return *requests;
}

void Requests::set(std::optional<VoiceViewMode> mode) {
    if (mode == _requested)
        return;
    // Stored before the signal, so a listener that calls requested() sees the new mode.
    _requested = mode;
    emit changed(mode);
}

void requestMarbleWorld(Preferences& prefs) {
    // set ignores an equal value, so asking for marbleWorld twice would emit nothing the second
    // time without this reset. Listeners therefore also receive the empty value and must accept
    // it.
    Requests::instance().set(std::nullopt);
    Requests::instance().set(VoiceViewMode::marbleWorld);
    save(VoiceViewMode::marbleWorld, prefs);
}

} // namespace belmiq::voice_view_mode
