#pragma once

#include <QObject>
#include <QString>
#include <optional>

namespace belmiq {

class Preferences;

// The ways the voice room body shows the people in a room, in menu order.
enum class VoiceViewMode { list, bubbles, waves, marbles, marbleWorld };

namespace voice_view_mode {

inline constexpr VoiceViewMode kAll[] = {VoiceViewMode::list, VoiceViewMode::bubbles, VoiceViewMode::waves,
                                         VoiceViewMode::marbles, VoiceViewMode::marbleWorld};

QString storedName(VoiceViewMode mode);
// The translation key of the mode's label.
QString labelKey(VoiceViewMode mode);
// The saved choice; else the older bubble setting (false: list), bubbles when nothing is stored.
VoiceViewMode fromPrefs(const Preferences& prefs);
void save(VoiceViewMode mode, Preferences& prefs);

// Requests from elsewhere in the app that every open room body show a mode.
class Requests : public QObject {
    Q_OBJECT
public:
    static Requests& instance();
    const std::optional<VoiceViewMode>& requested() const { return _requested; }
    void set(std::optional<VoiceViewMode> mode);

signals:
    void changed(std::optional<belmiq::VoiceViewMode> mode);

private:
    std::optional<VoiceViewMode> _requested;
};

// Every open room body shows the marble world, and it is saved as the user's choice; the detour
// through none makes a repeated request heard.
void requestMarbleWorld(Preferences& prefs);

} // namespace voice_view_mode
} // namespace belmiq
