#pragma once

#include "core/utils/text/dice_roller.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <optional>

class QGridLayout;
class QLabel;
class QToolButton;
class QComboBox;

namespace belmiq {

// One throw of the tray: every die in throw order with whether it counts, the dice that count
// and their sum.
struct DiceBoxRoll {
    QList<qint64> shown;
    QList<bool> flags;
    QList<qint64> kept;
    qint64 total = 0;
    QString label;
};

// `mode`: 1 advantage (the higher of each pair), 0 normal, -1 disadvantage (the lower); a tie
// keeps the first die.
DiceBoxRoll rollDiceBox(int count, int mode, qint64 sides, const RandomSource& random);
// "d20", "3×d6", "2×d20 ⬆".
QString diceBoxLabel(int count, qint64 sides, int mode);
// "🎲 **Aria** · 3×d6: **11**  ([4, 2, 5])".
QString diceBoxChatText(const std::optional<QString>& rollAs, const DiceBoxRoll& roll);

// The dice tray of a game channel's side panel.
class DiceBox : public QWidget {
    Q_OBJECT
public:
    static constexpr qint64 kPrivateResultDelayMs = 1400;

    DiceBox(QString channelId, std::optional<QString> dmUserId, QStringList characterNames,
            QWidget* parent = nullptr);

    int count() const { return _count; }
    int mode() const { return _mode; }
    std::optional<QString> rollAs() const { return _rollAs; }
    void setCount(int count);
    void setMode(int mode);
    void setRollAs(std::optional<QString> name);
    // A tap on a die button; the random source for tests.
    void roll(qint64 sides);
    void setRandomForTests(RandomSource random) { _random = std::move(random); }

signals:
    // The chat text that went out (or none for a private roll), after the send.
    void rolled(const belmiq::DiceBoxRoll& roll, const QString& sentText);

private:
    void refresh();
    QToolButton* toggle(const QString& objectName, const QString& icon, const QString& tooltip);
    void showLocal(DiceBoxRoll roll, qint64 sides);

    QString _channelId;
    std::optional<QString> _dmUserId;
    QStringList _characterNames;
    int _count = 1;
    int _mode = 0;
    std::optional<QString> _rollAs;
    RandomSource _random;
    QLabel* _countLabel = nullptr;
    QToolButton* _minus = nullptr;
    QToolButton* _plus = nullptr;
    QList<QToolButton*> _modes;
    QList<QToolButton*> _visibilities;
    QComboBox* _rollAsBox = nullptr;
    QLabel* _visibilityName = nullptr;
};

} // namespace belmiq
