#pragma once

#include "core/utils/json.h"

#include <QDateTime>
#include <QTimeZone>
#include <QList>
#include <QString>

#include <optional>

namespace belmiq {

// Numbers of these records are JSON numbers cut toward zero; a missing number reads as 0.

struct SparksPack {
    QString key;
    qint64 sparks = 0;
    std::optional<qint64> priceAmount; // in hundredths of the currency unit
    QString currency;                  // lower-case currency code

    static SparksPack fromJson(const Json& json);
};

struct MySparksContribution {
    QString serverId;
    QString iconUrl;
    qint64 total = 0;
    std::optional<QList<qint64>> thresholds;

    static MySparksContribution fromJson(const Json& json);
};

struct MySparks {
    qint64 balance = 0;
    QList<MySparksContribution> contributions;

    static MySparks fromJson(const Json& json);
};

struct SparksContributor {
    QString userId;
    qint64 total = 0;
    bool isPublic = true;

    static SparksContributor fromJson(const Json& json);
};

struct SparksLevelConfig {
    qint64 level = 0;
    qint64 threshold = 0;
    QString roleId; // empty: no reward role

    static SparksLevelConfig fromJson(const Json& json);
    Json toJson() const;
    bool operator==(const SparksLevelConfig&) const = default;
};

struct ServerWallet {
    qint64 balance = 0;
    QList<SparksContributor> contributors;
    QList<SparksLevelConfig> levels;
    std::optional<qint64> myTotal;
    bool showMePublicly = false;

    static ServerWallet fromJson(const Json& json);
    // The thresholds of exactly eight configured levels, in list order; else none.
    std::optional<QList<qint64>> thresholds() const;
};

struct SparksHistorySource {
    QString type = QStringLiteral("other");
    std::optional<QString> userName;
    QString itemName;
    std::optional<QString> serverName;

    static SparksHistorySource fromJson(const Json& json);
    bool fromPerson() const { return type == u"gift" || type == u"topup"; }
};

struct SparksHistoryItem {
    qint64 id = 0;
    QDateTime time; // the Unix epoch when the answer has none
    qint64 delta = 0;
    SparksHistorySource source;

    static SparksHistoryItem fromJson(const Json& json);
};

struct SparksHistoryPage {
    QList<SparksHistoryItem> items;
    std::optional<QString> nextCursor; // none: no older page

    static SparksHistoryPage fromJson(const Json& json);
};

} // namespace belmiq
