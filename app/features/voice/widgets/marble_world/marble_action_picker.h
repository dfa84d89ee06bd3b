/*
 * Holds one order in progress as a step, two optional cities, a count and an all flag, read
 * through const getters and announced by the single changed signal. The order bar passes its
 * clicks to the press methods, the amount control passes its choices to setFraction, setAmount,
 * confirm and cancel, and both then redraw from the getters.
 */
#pragma once

// The steps of one move, attack or muster order on a marble map: the action, the city it starts
// from, the city it goes to and how many soldiers. Knows nothing of the game: every question
// and the finished order go through functions its creator hands in.

#include <QObject>
#include <QSet>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

namespace belmiq {

// marble_actions.h declares this enum without an underlying type, which means int. Giving it
// another type here would make the two declarations conflict.
enum class MarbleActionStep {
    idle,
    muster,
    attackFrom,
    attackTo,
    moveFrom,
    moveTo,
    musterAmount,
    attackAmount,
    moveAmount
};

// A function left empty throws std::bad_function_call when it is called, so the creator has to
// fill in each one the picker may reach.
struct MarbleActionRules {
    using Cities = QSet<qint64>;
    using Route = std::optional<std::vector<qint64>>;
    using Count = std::optional<qint64>;

    std::function<Cities()> moveSources;
    std::function<Cities(qint64)> moveTargets;
    std::function<Route(qint64, qint64)> movePath;
    std::function<Cities()> attackSources;
    std::function<Cities(qint64)> attackTargets;
    std::function<Route(qint64, qint64)> attackPath;
    std::function<Cities()> musterCities;
    std::function<qint64()> musterMax;
    std::function<qint64(qint64)> garrisonOf;
    std::function<QString(qint64)> cityName;
    std::function<void(qint64, qint64, Count)> onMove;
    std::function<void(qint64, qint64, Count)> onAttack;
    std::function<void(qint64, Count)> onMuster;
};

class MarbleActionPicker : public QObject {
    Q_OBJECT
public:
    explicit MarbleActionPicker(MarbleActionRules rules,
                                QString moveToHintKey = QStringLiteral("marble_pick_move_to"),
                                QObject* parent = nullptr);

    MarbleActionStep step() const { return m_step; }
    std::optional<qint64> from() const { return m_from; }
    std::optional<qint64> to() const { return m_to; }
    QString hintKey() const;
    bool amountStep() const;
    QSet<qint64> selectable() const;
    MarbleActionRules::Route path() const;
    std::optional<QString> sourceName() const;
    // Upper end of the count. The amount control hides its slider when this is below 2.
    qint64 amountMax() const;
    qint64 amount() const;
    bool all() const;
    qint64 fractionOf(double fraction) const;

    void pressMove();
    void pressAttack();
    void pressMuster();
    void tapCity(qint64 city);
    void setFraction(double fraction);
    void setAmount(qint64 count);
    void confirm();
    void cancel();
    void sync(bool canAct);

signals:
    void changed();

private:
    // Leaving out the last argument passes an empty target city.
    void set(MarbleActionStep step, std::optional<qint64> from, std::optional<qint64> to = std::nullopt);
    qint64 attackMax(qint64 city) const;
    void tapTarget(qint64 city, bool attack);

    MarbleActionRules m_rules;
    QString m_moveToHintKey;
    MarbleActionStep m_step = MarbleActionStep::idle;
    std::optional<qint64> m_from;
    std::optional<qint64> m_to;
    qint64 m_amount = 1;
    bool m_all = true;
};

} // namespace belmiq
