#pragma once

// The marble board of the kingdom screen, drawn from the live session: the sheet, chute, pegs and
// slots with the flash of a fresh landing, every marble as a small armed fighter with its owner's
// face, streak, speaking glow and number, and the line for a viewer who sits this game out. Also
// the victory scene drawn over the whole screen while the session shows a winner.

#include <QColor>
#include <QPointF>
#include <QSizeF>
#include <QString>
#include <functional>
#include <string>
#include <vector>

class QPainter;

namespace belmiq {

class MarbleKingdomSession;

struct KingdomBoardInputs {
    const MarbleKingdomSession* session = nullptr;
    std::vector<std::string> ids; // the room's participants, in the room's order
    int count = 0;                // roster chips: participants, plus the bot while it is shown
    std::string selfId;
    std::function<QColor(const std::string&)> colorOf;
    std::function<QString(const std::string&)> nameOf;
    std::function<QString(const std::string&)> avatarUrlOf; // empty without a picture
    std::function<double(const std::string&)> levelOf;
    bool phone = false;
    bool boardShown = false;
};

class KingdomBoardPainter {
public:
    explicit KingdomBoardPainter(KingdomBoardInputs inputs)
        : m_in(std::move(inputs)) {}

    // The board at the layout's place for a box of `size`.
    void paintBoard(QPainter& painter, QSizeF size) const;
    // The winner's scene over the whole box; nothing while no victory is shown.
    void paintVictory(QPainter& painter, QSizeF size) const;

    // Why a viewer present in the room is not in the running game, or empty.
    static QString offLine(const MarbleKingdomSession& session, const std::string& selfId,
                           const std::vector<std::string>& ids);
    // Half the chute's width for a roster of `count` chips: a line of their marbles and room to spare.
    static double chuteHalf(int count);
    // The victory scene's strength at an age: in over 0.3 s, out between 4.2 and 5 s.
    static double victoryOpacity(double age);
    // The victory scene's size factor for a box.
    static double victoryScale(QSizeF size);

private:
    void paintSheet(QPainter& painter) const;
    void paintMarbles(QPainter& painter) const;
    void paintStatus(QPainter& painter) const;
    void disc(QPainter& painter, const std::string& identity, QPointF centre, double r, double ring,
              double opacity = 1) const;

    KingdomBoardInputs m_in;
};

// The game bot's face: a small robot head of `size` centred on a point.
void paintKingdomBotIcon(QPainter& painter, QPointF centre, const QColor& color, double size);

} // namespace belmiq
