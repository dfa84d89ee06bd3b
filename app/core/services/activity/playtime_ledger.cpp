#include "core/services/activity/playtime_ledger.h"

#include "core/utils/clock.h"
#include "core/utils/debug_print.h"
#include "core/utils/json.h"
#include "core/utils/preferences.h"

#include <algorithm>
#include <cmath>

namespace belmiq {

namespace {

const QString kPlaytimeKey = QStringLiteral("game_playtime_minutes");
constexpr qint64 kPlaytimeKeptSeconds = 30LL * 24 * 60 * 60;

// The kept entries; throws JsonFormatError when the stored text is broken beyond single entries.
Json readPlaytimeLedger() {
    const QString text = Preferences::instance().getString(kPlaytimeKey).value_or(QString());
    Json kept = Json::object();
    if (text.isEmpty())
        return kept;
    const Json stored = parseJson(text.toUtf8());
    if (!stored.is_object())
        return kept;
    const QDateTime oldest = Clock::instance().now().addSecs(-kPlaytimeKeptSeconds);
    for (const auto& [game, entry] : stored.items()) {
        if (!entry.is_object())
            continue;
        const auto seen = entry.find("seen");
        const auto minutes = entry.find("min");
        if (seen != entry.end() && !seen->is_string())
            throw JsonFormatError("a playtime entry's \"seen\" is not text");
        if (minutes != entry.end() && !minutes->is_number())
            throw JsonFormatError("a playtime entry's \"min\" is not a number");
        if (seen == entry.end() || minutes == entry.end())
            continue;
        const QDateTime seenAt = QDateTime::fromString(jsonToQString(*seen), Qt::ISODateWithMs);
        if (!seenAt.isValid() || seenAt < oldest)
            continue;
        kept[game] = entry;
    }
    return kept;
}

} // namespace

void PlaytimeLedger::record(const QString& game) {
    try {
        Json ledger = readPlaytimeLedger();
        Json& entry = ledger[game.toStdString()];
        const double minutes = entry.is_object() ? entry["min"].get<double>() : 0.0;
        entry = Json{{"min", minutes + kMinutesPerScan},
                     {"seen", Clock::instance().now().toLocalTime().toString(Qt::ISODateWithMs)}};
        if (!Preferences::instance().setString(kPlaytimeKey, QString::fromUtf8(serializeJson(ledger))))
            throw std::runtime_error("the preferences file cannot be written");
    } catch (const std::exception& error) {
        debugPrint(QStringLiteral("ActivityService: playtime write failed: ") + errorText(error));
    }
}

QList<GamePlaytime> PlaytimeLedger::recent() {
    QList<GamePlaytime> played;
    try {
        const Json ledger = readPlaytimeLedger();
        for (const auto& [game, entry] : ledger.items()) {
            const int minutes = int(std::lround(entry["min"].get<double>()));
            if (minutes > 0)
                played.append({QString::fromStdString(game), minutes});
        }
    } catch (const std::exception&) {
        return {};
    }
    std::stable_sort(played.begin(), played.end(),
                     [](const GamePlaytime& a, const GamePlaytime& b) { return a.minutes > b.minutes; });
    return played;
}

} // namespace belmiq
