#pragma once

// The conquest game's screen inside a voice room: the marble board, the kingdom map, the roster
// chips, the round's status and clock, the MUSTER / ATTACK / MOVE orders, the battle window and
// the rules. It shows the app's active kingdom session, or plays alone on a session of its own
// while no room is connected, and steps the session every frame. Wide boxes put the board beside
// or above the map; a phone-sized box lays the map under floating panels.

#include "core/livekit/room_participant.h"

#include <QHash>
#include <QPointer>
#include <QSet>
#include <QWidget>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QAbstractButton;
class QHBoxLayout;
class QLabel;
class QScrollArea;
class QToolButton;

namespace belmiq {

class KingdomBattleFeed;
class KingdomMapView;
class KingdomPaintLayer;
class KingdomRosterChip;
class MarbleActionBar;
class MarbleActionPicker;
class MarbleHudLentSlot;
class MarbleHudPanel;
class MarbleKingdomSession;
class MarbleRoundRing;
class MarbleRoundStatus;
class MarbleWorldBattleWindow;
class MemberColors;
struct KingdomBoardInputs;
struct KingdomChipLook;
struct MarbleLayout;

// What the voice room hands the game: its people in the room's order and a few tables by identity.
struct VoiceMarbleRoom {
    QList<RoomParticipant> participants;
    QString localIdentity;
    bool localSpeakingForced = false;
    QHash<QString, bool> speakingForced;
    QHash<QString, QString> avatarUrls;
    QHash<QString, QString> hats;
    QHash<QString, QString> displayNames;
    QSet<QString> watchable;
    std::function<void(const RoomParticipant&)> onWatch;
    std::function<void(const RoomParticipant&)> onMenu;
};

class VoiceMarbleView : public QWidget {
    Q_OBJECT
public:
    explicit VoiceMarbleView(VoiceMarbleRoom room = {}, QWidget* parent = nullptr);
    ~VoiceMarbleView() override;

    // New people or tables from the room.
    void setRoom(VoiceMarbleRoom room);
    // The room's compact controls, put at the end of the phone form's top bar; none takes them away.
    // They stay the room's: the view only holds them in its bar.
    void setControls(QWidget* controls);
    QWidget* controls() const;
    MarbleKingdomSession* session() const;
    MarbleActionPicker& picker() { return *m_picker; }
    KingdomMapView& map() { return *m_map; }
    // One frame: the speaking levels, one session step, the picker checked, a repaint.
    void tick(double dt);
    void showRules();

    // Narrower than 720 and than 1.25 times the height.
    static bool phoneLayout(QSizeF size);
    // Whether the phone form has room for the full board above the map and the action panel.
    bool boardFits(QSizeF size, int count) const;
    QColor colorOf(const std::string& identity) const;
    // This frame's speaking level of a participant, 0..1; 0 when silent.
    double levelOf(const std::string& identity) const;
    QString nameOf(const std::string& identity) const;
    bool canAct() const;
    bool canMove() const;
    bool botShown() const;
    int number() const;
    bool phone() const { return m_phone; }

protected:
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void onActiveChanged();
    void adopt(MarbleKingdomSession* next, bool owned);
    void sync();
    void reportEntry();
    void rebuild();
    void placeWide(const MarbleLayout& layout);
    void placePhone(const MarbleLayout& layout);
    void refreshRound();
    void refreshChips();
    KingdomChipLook chipLook(const RoomParticipant* participant) const;
    KingdomBoardInputs boardInputs(bool victory) const;
    QString rosterSignature() const;
    QString avatarUrlOf(const std::string& identity) const;
    std::string ownSessionSelf() const;
    int rosterCount() const;

    VoiceMarbleRoom m_room;
    QPointer<QObject> m_session; // a MarbleKingdomSession
    std::unique_ptr<MarbleKingdomSession> m_own;
    bool m_watching = false;
    std::unique_ptr<MemberColors> m_colors;
    std::unique_ptr<MarbleActionPicker> m_picker;
    std::unique_ptr<KingdomBattleFeed> m_feed;
    std::map<std::string, double> m_levels;
    int m_tick = 0;
    int m_ticker = 0;
    qint64 m_lastTickMs = 0;
    QString m_shownSignature;
    QString m_shownRound;
    bool m_reported = false;
    std::optional<bool> m_boardChoice;
    bool m_phone = false;
    bool m_boardShown = false;

    KingdomPaintLayer* m_board;
    KingdomMapView* m_map;
    std::map<std::string, KingdomRosterChip*> m_chips;
    QWidget* m_wideBar;
    MarbleActionBar* m_wideActions;
    MarbleRoundStatus* m_wideStatus;
    MarbleRoundRing* m_wideRing;
    QToolButton* m_rules;
    MarbleHudPanel* m_topBar;
    MarbleHudLentSlot* m_controls;
    QScrollArea* m_roster;
    QHBoxLayout* m_rosterRow;
    MarbleHudPanel* m_actionPanel;
    MarbleActionBar* m_thumbActions;
    MarbleRoundStatus* m_thumbStatus;
    MarbleRoundRing* m_thumbRing;
    QLabel* m_offLine;
    QAbstractButton* m_boardToggle;
    MarbleWorldBattleWindow* m_battle;
    KingdomPaintLayer* m_victory;
};

} // namespace belmiq
