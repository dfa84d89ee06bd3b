/*
 * Reads packs, the user's own contributions, a server's wallet and history pages from JSON, each
 * through a JsonReader over its own object. Nested lists pass the element type's fromJson to
 * looseList, so a history page builds its items and each item builds its source. Level settings
 * are the one record that is also written back to JSON.
 */
#include "core/models/sparks.h"

namespace belmiq {

namespace {

qint64 sparksNumber(const JsonReader& reader, std::string_view key) {
    return reader.truncated(key, 0);
}

std::optional<QString> nameOf(const JsonReader& reader, std::string_view key) {
    const auto object = reader.looseObject(key);
    if (!object)
        return std::nullopt;
    return object->optText("name");
}

} // namespace

SparksPack SparksPack::fromJson(const Json& json) {
    const JsonReader reader(json);
    return {reader.text("key"), sparksNumber(reader, "sparks"), reader.optTruncated("price_amount"),
            reader.text("currency").toLower()};
}

MySparksContribution MySparksContribution::fromJson(const Json& json) {
    const JsonReader reader(json);
    MySparksContribution contribution{reader.text("server_id"), reader.text("icon_url"), sparksNumber(reader, "total"),
                                      std::nullopt};
    // Thresholds stay none when the member is missing or is not an array, while an empty array
    // gives an empty list.
    if (const Json* thresholds = reader.find("thresholds"); thresholds && thresholds->is_array()) {
        QList<qint64> values;
        // Entries that are not numbers are dropped, so later ones move up: [10, "x", 30.9] gives
        // 10 and 30.
        for (const Json& value : *thresholds)
            if (value.is_number())
                values.append(value.is_number_float() ? qint64(value.get<double>()) : value.get<qint64>());
        contribution.thresholds = values;
    }
    return contribution;
}

MySparks MySparks::fromJson(const Json& json) {
    const JsonReader reader(json);
    return {sparksNumber(reader, "balance"),
            reader.looseList<MySparksContribution>("contributions", MySparksContribution::fromJson)};
}

SparksContributor SparksContributor::fromJson(const Json& json) {
    const JsonReader reader(json);
    return {reader.text("user_id"), sparksNumber(reader, "total"), reader.boolDefaultTrue("public")};
}

SparksLevelConfig SparksLevelConfig::fromJson(const Json& json) {
    const JsonReader reader(json);
    return {sparksNumber(reader, "level"), sparksNumber(reader, "threshold"), reader.text("role_id")};
}

Json SparksLevelConfig::toJson() const {
    Json json{{"level", level}, {"threshold", threshold}};
    if (!roleId.isEmpty())
        json["role_id"] = roleId.toStdString();
    return json;
}

ServerWallet ServerWallet::fromJson(const Json& json) {
    const JsonReader reader(json);
    ServerWallet wallet;
    wallet.balance = sparksNumber(reader, "balance");
    wallet.contributors = reader.looseList<SparksContributor>("contributors", SparksContributor::fromJson);
    wallet.levels = reader.looseList<SparksLevelConfig>("levels", SparksLevelConfig::fromJson);
    // Without a "me" object myTotal stays none, which keeps "no data about the user" apart from a
    // total of 0.
    if (const auto me = reader.looseObject("me")) {
        wallet.myTotal = sparksNumber(*me, "total");
        wallet.showMePublicly = me->boolean("show_publicly");
    }
    return wallet;
}

std::optional<QList<qint64>> ServerWallet::thresholds() const {
    // Seven or nine levels give none, so a returned list has one value for each of the eight
    // levels and can be indexed without a further size check.
    if (levels.size() != 8)
        return std::nullopt;
    QList<qint64> values;
    for (const SparksLevelConfig& level : levels)
        values.append(level.threshold);
    return values;
}

SparksHistorySource SparksHistorySource::fromJson(const Json& json) {
    const JsonReader reader(json);
    return {reader.text("type", QStringLiteral("other")), nameOf(reader, "user"), reader.text("item_name"),
            nameOf(reader, "server")};
}

SparksHistoryItem SparksHistoryItem::fromJson(const Json& json) {
    const JsonReader reader(json);
    SparksHistoryItem item;
    item.id = sparksNumber(reader, "id");
    item.time = QDateTime::fromString(reader.tolerantText("created_at"), Qt::ISODateWithMs);
    // A missing or unreadable time parses to an invalid QDateTime. Replacing it with the epoch
    // means callers can compare and format the time without testing it.
    if (!item.time.isValid())
        item.time = QDateTime::fromSecsSinceEpoch(0, Qt::UTC);
    item.delta = sparksNumber(reader, "delta");
    // A missing source is read from an empty object, so its defaults come from
    // SparksHistorySource::fromJson and are not repeated here.
    item.source = SparksHistorySource::fromJson(reader.looseObject("source") ? reader.looseObject("source")->json()
                                                                               : Json::object());
    return item;
}

SparksHistoryPage SparksHistoryPage::fromJson(const Json& json) {
    const JsonReader reader(json);
    return {reader.looseList<SparksHistoryItem>("items", SparksHistoryItem::fromJson),
            reader.nonEmptyText("next_cursor")};
}

} // namespace belmiq
