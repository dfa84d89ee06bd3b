/*
 * Turns server codes and time spans into text for the player. Two tables map codes to translation
 * keys, and keyFor searches either of them. worldActionError tries the action table first, passes
 * join codes and the cool-down on to worldJoinReason, and otherwise falls back to a general
 * failure text.
 */
#include "features/voice/games/marble_world/client/world_texts.h"

#include "core/l10n/translations.h"

#include <QLatin1StringView>

#include <algorithm>
#include <array>
#include <utility>

namespace belmiq {

namespace {

// Pads with a zero to two places, so 5 becomes "05".
QString twoDigits(qint64 n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); }

// The array size must equal the number of rows: spare slots would hold empty pairs, which an empty
// code would match. The cool-down is absent because its text needs a time filled in.
const std::array<std::pair<QLatin1StringView, QLatin1StringView>, 10> kActionErrors = {{
    {QLatin1StringView("not_your_city"), QLatin1StringView("marble_world_err_not_your_city")},
    {QLatin1StringView("not_adjacent"), QLatin1StringView("marble_world_err_not_adjacent")},
    {QLatin1StringView("friendly_city"), QLatin1StringView("marble_world_err_friendly_city")},
    {QLatin1StringView("besieged"), QLatin1StringView("marble_world_err_besieged")},
    {QLatin1StringView("no_way"), QLatin1StringView("marble_world_err_no_way")},
    {QLatin1StringView("bad_count"), QLatin1StringView("marble_world_err_bad_count")},
    {QLatin1StringView("not_joined"), QLatin1StringView("marble_world_err_not_joined")},
    {QLatin1StringView("game_over"), QLatin1StringView("marble_world_reason_game_over")},
    {QLatin1StringView("unavailable"), QLatin1StringView("marble_world_err_unavailable")},
    {QLatin1StringView("rate_limited"), QLatin1StringView("marble_world_err_rate_limited")},
}};

const std::array<std::pair<QLatin1StringView, QLatin1StringView>, 5> kJoinReasons = {{
    {QLatin1StringView("no_clan"), QLatin1StringView("marble_world_reason_no_clan")},
    {QLatin1StringView("clan_locked"), QLatin1StringView("marble_world_reason_clan_locked")},
    {QLatin1StringView("no_free_city"), QLatin1StringView("marble_world_reason_no_free_city")},
    {QLatin1StringView("game_over"), QLatin1StringView("marble_world_reason_game_over")},
    {QLatin1StringView("joined"), QLatin1StringView("marble_world_reason_joined")},
}};

// Compares the whole code, case included, and gives nothing when no row matches, leaving the
// fallback to the caller.
template <std::size_t N>
std::optional<QString> keyFor(const std::array<std::pair<QLatin1StringView, QLatin1StringView>, N>& table,
                              const QString& code) {
    const auto found = std::find_if(table.begin(), table.end(), [&](const auto& entry) { return entry.first == code; });
    return found == table.end() ? std::nullopt : std::optional<QString>(found->second);
}

} // namespace

QString worldDuration(std::chrono::milliseconds duration) {
    // Whole seconds are cut, not rounded: 65,999 ms counts as 65 s and reads "1:05".
    const qint64 seconds = std::max<qint64>(0, duration.count()) / 1000;
    const qint64 hours = seconds / 3600;
    // Minutes left over after full hours. For 3,725 s the hours are 1, the minutes 62 % 60 = 2 and
    // the seconds 5, giving "1:02:05".
    const qint64 minutes = seconds / 60 % 60;
    if (hours == 0)
        return QString::number(minutes) + u':' + twoDigits(seconds % 60);
    return QString::number(hours) + u':' + twoDigits(minutes) + u':' + twoDigits(seconds % 60);
}

QString worldActionError(const QString& code, std::optional<std::chrono::milliseconds> untilRejoin) {
    if (const std::optional<QString> key = keyFor(kActionErrors, code))
        return l10n::tr(*key);
    // The lookup here only decides whether the code belongs to joining; worldJoinReason searches
    // again for the text. Without this test such codes would end in the general failure message.
    if (code == QLatin1String("cooldown") || keyFor(kJoinReasons, code))
        return worldJoinReason(code, untilRejoin);
    return l10n::tr(QStringLiteral("marble_world_err_failed"));
}

QString worldJoinReason(const QString& code, std::optional<std::chrono::milliseconds> untilRejoin) {
    // Handled before the table, which has no row for it. When the remaining time is not given, the
    // text shows "0:00".
    if (code == QLatin1String("cooldown"))
        return l10n::trArgs(QStringLiteral("marble_world_reason_cooldown"),
                            {{QStringLiteral("time"), worldDuration(untilRejoin.value_or(std::chrono::milliseconds(0)))}});
    if (const std::optional<QString> key = keyFor(kJoinReasons, code))
        return l10n::tr(*key);
    return l10n::tr(QStringLiteral("marble_world_reason_unknown"));
}

} // namespace belmiq
