#pragma once

// The screen of the global marble world game: one world controller for as long as it is shown,
// the move, attack and muster controls wired to the controller's orders, three clocks (a frame
// ticker while something flashes, a march timer while armies march, a one-second clock for the
// countdowns), and two forms: a phone form below 720 px wide (the map full screen under floating
// panels) and a wide form (the map beside a 300 px column).

#include <QSizeF>
#include <QString>
#include <QWidget>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>
#include <set>
#include <vector>

class QVBoxLayout;

namespace belmiq {

class Clock;
class MarbleActionBar;
class MarbleActionPicker;
class MarbleWorldBattleWindow;
class MarbleWorldController;
class WorldMapView;
class WorldZoomButtons;
struct WorldPlayer;

// A person in the voice room that shows the game; the room owns the real participant.
struct MarbleWorldParticipant {
    QString identity; // the user id
    bool local = false;
};

struct MarbleWorldRoom {
    std::vector<MarbleWorldParticipant> participants;
    std::set<QString> sharing;
    std::function<void(const MarbleWorldParticipant&)> onWatch;
    std::function<void(const MarbleWorldParticipant&)> onMenu;
};

class VoiceMarbleWorldView : public QWidget {
    Q_OBJECT
public:
    // Without a controller the view makes its own over the app's core connection.
    explicit VoiceMarbleWorldView(MarbleWorldRoom room = {},
                                  std::unique_ptr<MarbleWorldController> world = nullptr,
                                  Clock* clock = nullptr, QWidget* parent = nullptr);
    ~VoiceMarbleWorldView() override;

    // The phone form below 720 logical pixels; exactly 720, or no number, is the wide form.
    static bool phoneLayout(QSizeF size);

    void setRoom(MarbleWorldRoom room);
    // The room's compact view picker at the end of the phone form's top bar, before the more
    // menu; none takes it away. It stays the room's: the view only holds it in its bar.
    void setTrailing(QWidget* control);
    QWidget* trailing() const;
    // The application went hidden or paused (false) or came back (true).
    void setApplicationVisible(bool visible);

    MarbleWorldController& world() { return *m_world; }
    MarbleActionPicker& picker() { return *m_picker; }
    WorldMapView& map() { return *m_map; }
    bool wideLayout() const { return m_wide; }
    bool flashing() const;
    bool tickerRunning() const { return m_ticker != 0; }
    int marchTicks() const { return m_march; }
    qint64 marchStepMicros() const;

    // Wraps a world player's face with the voice-room gestures when that player is in the room.
    QWidget* inCall(const WorldPlayer& player, QWidget* face) const;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void onWorld();
    void animate();
    void clockStep();
    void frame();
    void layoutForms();
    void refreshPanels();
    void refreshClockTexts();
    // The clans of the game ranked by cities into `layout`; false when there are none.
    bool fillStandings(QWidget* parent, QVBoxLayout* layout);
    // What the player wears into battle, with the bonuses in its tooltip.
    QWidget* gearLine(const WorldPlayer& player, QWidget* parent);
    QCoro::Task<> confirmLeave();
    QCoro::Task<> wearClan();
    QCoro::Task<> giveClanTag();
    void showRules();
    void showGameInfo();
    void showRanking();
    std::optional<std::chrono::milliseconds> rejoinIn();

    struct Parts;
    MarbleWorldRoom m_room;
    std::unique_ptr<MarbleWorldController> m_world;
    Clock& m_clock;
    std::unique_ptr<MarbleActionPicker> m_picker;
    WorldMapView* m_map = nullptr;
    std::unique_ptr<Parts> m_parts;
    bool m_wide = true;
    bool m_boardOpen = false;
    int m_clockTimer = 0;
    int m_ticker = 0;
    int m_marchTimer = 0;
    int m_tick = 0;
    int m_march = 0;
};

} // namespace belmiq
