#pragma once

// One person of the kingdom game's roster: the face in the member's colour (the bot's robot for
// the game's bot), the crown of the last game's winner, and the kingdom number on a pill. A tap
// watches the member's stream, a right click or long press opens the member's menu.

#include <QColor>
#include <QWidget>
#include <functional>
#include <optional>

#include "shared/hats/hat_tints.h"

namespace belmiq {

class VoiceMemberGestures;

struct KingdomChipLook {
    QString name;
    QColor color;
    int number = 1;
    bool dimmed = false;
    bool crowned = false;
    bool isBot = false;
    std::optional<QString> avatarUrl;
    std::optional<QString> hat;
    std::optional<HatTint> hatTint;
    std::optional<QString> weapon;
    std::function<void()> onWatch;
    std::function<void()> onMenu;
};

class KingdomRosterChip : public QWidget {
    Q_OBJECT
public:
    // The room above the row where the crown stands.
    static constexpr int kCrownRoom = 9;
    static constexpr int kRowHeight = 24;

    KingdomRosterChip(KingdomChipLook look, bool narrow, QWidget* parent = nullptr);
    void setLook(KingdomChipLook look, bool narrow);
    const KingdomChipLook& look() const { return m_look; }
    QSize sizeHint() const override;
    // Where the roster slot's corner lies in the chip: below the crown's room and past the
    // room that the held weapon takes before the avatar.
    QPoint slotOffset() const { return QPoint(m_weaponLead, kCrownRoom); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double pillWidth() const;

    KingdomChipLook m_look;
    int m_weaponLead = 0;
    int m_weaponBelow = 0;
    VoiceMemberGestures* m_gestures = nullptr;
};

} // namespace belmiq
