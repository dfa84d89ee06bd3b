/*
 * Runs the picking of cities for a muster, an attack or a move as a small state machine. A press
 * method starts or ends an action, tapCity leads it on to an amount step, and confirm hands the
 * result to a callback in the rules. Which cities are allowed and how much may be sent is asked of
 * the rules on each call; only the step, the chosen cities and the amount are kept here. Step and
 * cities change through set, which emits `changed`, and sync tests a running pick against the
 * rules again.
 */
#include "features/voice/widgets/marble_world/marble_action_picker.h"

#include <algorithm>
#include <cmath>

namespace belmiq {

using Step = MarbleActionStep;

MarbleActionPicker::MarbleActionPicker(MarbleActionRules rules, QString moveToHintKey, QObject* parent)
    : QObject(parent)
    , m_rules(std::move(rules))
    , m_moveToHintKey(std::move(moveToHintKey)) {}

// The key for moveTo comes from the constructor, so the owner decides the wording of that step.
QString MarbleActionPicker::hintKey() const {
    switch (m_step) {
    case Step::idle:
        return {};
    case Step::muster:
        return QStringLiteral("marble_pick_muster");
    case Step::attackFrom:
        return QStringLiteral("marble_pick_attack_from");
    case Step::attackTo:
        return QStringLiteral("marble_pick_attack_to");
    case Step::moveFrom:
        return QStringLiteral("marble_pick_move_from");
    case Step::moveTo:
        return m_moveToHintKey;
    case Step::musterAmount:
        return QStringLiteral("marble_amount_muster_title");
    case Step::attackAmount:
        return QStringLiteral("marble_amount_attack_title");
    case Step::moveAmount:
        return QStringLiteral("marble_amount_move_title");
    }
    return {};
}

bool MarbleActionPicker::amountStep() const {
    return m_step == Step::musterAmount || m_step == Step::attackAmount || m_step == Step::moveAmount;
}

// In the amount steps only the chosen target is returned, although tapCity still accepts other
// cities there to change the pick.
QSet<qint64> MarbleActionPicker::selectable() const {
    switch (m_step) {
    case Step::idle:
        return {};
    case Step::muster:
        return m_rules.musterCities();
    case Step::attackFrom:
        return m_rules.attackSources();
    case Step::attackTo:
        return m_from ? m_rules.attackTargets(*m_from) : QSet<qint64>();
    case Step::moveFrom:
        return m_rules.moveSources();
    case Step::moveTo:
        return m_from ? m_rules.moveTargets(*m_from) : QSet<qint64>();
    case Step::musterAmount:
    case Step::attackAmount:
    case Step::moveAmount:
        return m_to ? QSet<qint64>{*m_to} : QSet<qint64>();
    }
    return {};
}

// A route exists only in the amount steps of a move or an attack. A muster has no source, so it
// ends at the first test.
MarbleActionRules::Route MarbleActionPicker::path() const {
    if (!m_from || !m_to)
        return std::nullopt;
    if (m_step == Step::moveAmount)
        return m_rules.movePath(*m_from, *m_to);
    if (m_step == Step::attackAmount)
        return m_rules.attackPath(*m_from, *m_to);
    return std::nullopt;
}

std::optional<QString> MarbleActionPicker::sourceName() const {
    if (!m_from)
        return std::nullopt;
    return m_rules.cityName(*m_from);
}

// One unit has to stay in the city, so a garrison of 5 can send 4. The result never drops below 1,
// even for a garrison of 0 or 1, and it serves moves as well as attacks.
qint64 MarbleActionPicker::attackMax(qint64 city) const {
    return std::max<qint64>(1, m_rules.garrisonOf(city) - 1);
}

qint64 MarbleActionPicker::amountMax() const {
    switch (m_step) {
    case Step::musterAmount:
        return std::max<qint64>(1, m_rules.musterMax());
    case Step::attackAmount:
    case Step::moveAmount:
        return m_from ? attackMax(*m_from) : 1;
    default:
        return 1;
    }
}

// With `m_all` set the amount follows the maximum: if the garrison grows from 5 to 8, it goes from
// 4 to 7. Otherwise the stored number is clamped, which is valid because amountMax is at least 1.
qint64 MarbleActionPicker::amount() const {
    const qint64 max = amountMax();
    return m_all ? max : std::clamp<qint64>(m_amount, 1, max);
}

// A number picked earlier also counts as all once the maximum has shrunk to it, as when 3 was
// picked of 6 and only 3 are left.
bool MarbleActionPicker::all() const {
    return m_all || m_amount >= amountMax();
}

// With a maximum of 5, a half is 2.5 and gives 3. With a maximum of 1, a quarter rounds to 0 and
// is raised to 1.
qint64 MarbleActionPicker::fractionOf(double fraction) const {
    // std::round rounds halves away from zero.
    return std::max<qint64>(1, qint64(std::round(double(amountMax()) * fraction)));
}

void MarbleActionPicker::set(Step step, std::optional<qint64> from, std::optional<qint64> to) {
    if (step == m_step && from == m_from && to == m_to)
        return;
    // Compared before the members are overwritten. A new step or target starts again at "all";
    // `changed` is emitted once, after the whole state is written, so listeners see it complete.
    if (step != m_step || to != m_to) {
        m_amount = 1;
        m_all = true;
    }
    m_step = step;
    m_from = from;
    m_to = to;
    emit changed();
}

// Pressing the button in any step of its own action ends the action, while pressing it during
// another action drops that pick and starts this one. The attack and muster buttons work the same
// way.
void MarbleActionPicker::pressMove() {
    const bool active = m_step == Step::moveFrom || m_step == Step::moveTo || m_step == Step::moveAmount;
    set(active ? Step::idle : Step::moveFrom, std::nullopt);
}

void MarbleActionPicker::pressAttack() {
    const bool active =
        m_step == Step::attackFrom || m_step == Step::attackTo || m_step == Step::attackAmount;
    set(active ? Step::idle : Step::attackFrom, std::nullopt);
}

void MarbleActionPicker::pressMuster() {
    const bool active = m_step == Step::muster || m_step == Step::musterAmount;
    set(active ? Step::idle : Step::muster, std::nullopt);
}

// Needs `m_from` to be set; tapCity tests that. The order of the tests matters: the source itself
// undoes the choice, then a target is taken, and only then is the city tried as a new source.
void MarbleActionPicker::tapTarget(qint64 c, bool attack) {
    const qint64 from = *m_from;
    if (c == from) {
        set(attack ? Step::attackFrom : Step::moveFrom, std::nullopt);
        return;
    }
    const auto targets = attack ? m_rules.attackTargets(from) : m_rules.moveTargets(from);
    if (targets.contains(c)) {
        // With a single unit to send there is no amount to ask for, so the action fires at once
        // with an empty count. The picker is idle before the callback runs, so the callback may
        // safely start a new pick.
        if (attackMax(from) > 1) {
            set(attack ? Step::attackAmount : Step::moveAmount, from, c);
        } else {
            set(Step::idle, std::nullopt);
            (attack ? m_rules.onAttack : m_rules.onMove)(from, c, std::nullopt);
        }
        return;
    }
    // Tapping another possible source switches to it, even from the amount step, which goes back
    // to choosing a target. Any other city is ignored.
    const auto sources = attack ? m_rules.attackSources() : m_rules.moveSources();
    if (sources.contains(c))
        set(attack ? Step::attackTo : Step::moveTo, c);
}

void MarbleActionPicker::tapCity(qint64 c) {
    switch (m_step) {
    case Step::idle:
        return;
    case Step::muster:
    case Step::musterAmount: {
        if (!m_rules.musterCities().contains(c))
            return;
        // Uses the muster limit directly because the step may still be `muster`, where amountMax
        // would return 1.
        if (std::max<qint64>(1, m_rules.musterMax()) > 1) {
            set(Step::musterAmount, std::nullopt, c);
        } else {
            set(Step::idle, std::nullopt);
            m_rules.onMuster(c, std::nullopt);
        }
        return;
    }
    case Step::attackFrom:
        if (m_rules.attackSources().contains(c))
            set(Step::attackTo, c);
        return;
    case Step::moveFrom:
        if (m_rules.moveSources().contains(c))
            set(Step::moveTo, c);
        return;
    case Step::attackTo:
    case Step::attackAmount:
        if (m_from)
            tapTarget(c, true);
        return;
    case Step::moveTo:
    case Step::moveAmount:
        if (m_from)
            tapTarget(c, false);
        return;
    }
}

// Reaching the maximum switches to "all": with a maximum of 6, a count of 9 is stored as 6 and
// from then on follows the maximum. An unchanged result emits nothing.
void MarbleActionPicker::setAmount(qint64 count) {
    if (!amountStep())
        return;
    const qint64 max = amountMax();
    const qint64 clamped = std::clamp<qint64>(count, 1, max);
    const bool all = clamped >= max;
    if (clamped == m_amount && all == m_all)
        return;
    m_amount = clamped;
    m_all = all;
    emit changed();
}

void MarbleActionPicker::setFraction(double fraction) {
    setAmount(fraction >= 1 ? amountMax() : fractionOf(fraction));
}

void MarbleActionPicker::confirm() {
    if (!amountStep())
        return;
    // Read before the step goes idle, because amountMax is 1 in idle and the chosen number would
    // be lost. An empty count stands for all.
    const MarbleActionRules::Count count =
        all() ? MarbleActionRules::Count() : MarbleActionRules::Count(amount());
    // Copied since set clears the members. The picker is already idle when the rules' callback
    // runs.
    const Step step = m_step;
    const auto from = m_from;
    const auto to = m_to;
    set(Step::idle, std::nullopt);
    if (!to)
        return;
    if (step == Step::musterAmount)
        m_rules.onMuster(*to, count);
    else if (from && step == Step::moveAmount)
        m_rules.onMove(*from, *to, count);
    else if (from)
        m_rules.onAttack(*from, *to, count);
}

void MarbleActionPicker::cancel() {
    set(Step::idle, std::nullopt);
}

// Keeps a pick valid after the rules' answers have changed. A target step whose source is no
// longer allowed goes back to choosing a source; an amount step that no longer holds is cancelled.
void MarbleActionPicker::sync(bool canAct) {
    if (!canAct) {
        cancel();
        return;
    }
    switch (m_step) {
    case Step::attackTo:
        if (m_from && !m_rules.attackSources().contains(*m_from))
            set(Step::attackFrom, std::nullopt);
        return;
    case Step::moveTo:
        if (m_from && !m_rules.moveSources().contains(*m_from))
            set(Step::moveFrom, std::nullopt);
        return;
    case Step::attackAmount:
    case Step::moveAmount: {
        const bool attack = m_step == Step::attackAmount;
        const auto sources = attack ? m_rules.attackSources() : m_rules.moveSources();
        if (!m_from || !m_to || !sources.contains(*m_from)) {
            cancel();
            return;
        }
        const auto targets = attack ? m_rules.attackTargets(*m_from) : m_rules.moveTargets(*m_from);
        // The step and cities are the same, so set would stay silent, yet the maximum or the route
        // may differ. The signal is emitted directly to have them read again.
        if (targets.contains(*m_to))
            emit changed();
        else
            cancel();
        return;
    }
    case Step::musterAmount:
        if (m_to && m_rules.musterCities().contains(*m_to))
            emit changed();
        else
            cancel();
        return;
    // Idle and the first step of each action hold no chosen city, so there is nothing to check.
    default:
        return;
    }
}

} // namespace belmiq
