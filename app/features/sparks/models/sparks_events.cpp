/*
 * Turns loosely shaped JSON events into typed values and builds the toast text for two of them. A
 * value comes back only when its amount is at least 1; a JsonFormatError thrown during the reading
 * is caught and also ends in nullopt, so callers have one failure to handle. The message methods
 * read only the parsed fields and pass them to the translations.
 */
#include "features/sparks/models/sparks_events.h"

#include "core/l10n/translations.h"

namespace belmiq {

std::optional<SparksCredit> SparksCredit::fromEvent(const Json& event) {
    try {
        const JsonReader read(event);
        const std::optional<qint64> sparks = read.optTruncated("sparks");
        if (!sparks || *sparks < 1)
            return std::nullopt;
        SparksCredit credit;
        credit.sparks = *sparks;
        credit.pack = read.tolerantText("pack");
        credit.serverName = read.tolerantText("server_name");
        credit.topupId = read.tolerantText("topup_id");
        // Any source but "quest", a missing one too, falls back to "pack", so the field holds one
        // of two values.
        credit.source =
            read.tolerantText("source") == u"quest" ? QStringLiteral("quest") : QStringLiteral("pack");
        credit.quest = read.tolerantText("quest");
        credit.id = read.tolerantText("id");
        return credit;
    } catch (const JsonFormatError&) {
        return std::nullopt;
    }
}

std::optional<SparksGrant> SparksGrant::fromEvent(const Json& event) {
    try {
        const JsonReader read(event);
        const Json* amount = read.find("amount");
        if (!amount || !amount->is_number())
            return std::nullopt;
        const std::optional<qint64> whole = read.optTruncated("amount");
        if (!whole || *whole < 1)
            return std::nullopt;
        // The note is read inside the try, so a JsonFormatError raised by it drops the whole
        // grant.
        return SparksGrant{*whole, read.text("note").trimmed()};
    } catch (const JsonFormatError&) {
        return std::nullopt;
    }
}

QString SparksGrant::message() const {
    QString text = l10n::trArgs(QStringLiteral("sparks_granted_toast"),
                                {{QStringLiteral("n"), QString::number(amount)}});
    // A note of blanks was trimmed to nothing, so no empty quotation marks appear.
    if (!note.isEmpty())
        text += QStringLiteral(" \"") + note + u'"';
    return text;
}

std::optional<SparksGift> SparksGift::fromEvent(const Json& event) {
    try {
        const JsonReader read(event);
        SparksGift gift;
        gift.amount = read.truncated("amount", 0);
        gift.givers = read.truncated("givers", 1);
        gift.serverId = read.tolerantText("server_id");
        gift.serverName = read.tolerantText("server_name");
        gift.giverName = read.tolerantText("from_name");
        // The server id is required, while empty names are let through.
        if (gift.amount < 1 || gift.serverId.isEmpty())
            return std::nullopt;
        return gift;
    } catch (const JsonFormatError&) {
        return std::nullopt;
    }
}

QString SparksGift::message() const {
    const QString n = QString::number(amount);
    // Counts of 0 or below also take this branch, which names the giver; from 2 on only the number
    // of people is shown.
    if (givers < 2)
        return l10n::trArgs(QStringLiteral("sparks_gift_received"), {{QStringLiteral("name"), giverName},
                                                                     {QStringLiteral("server"), serverName},
                                                                     {QStringLiteral("n"), n}});
    return l10n::trArgs(QStringLiteral("sparks_gifts_received"),
                        {{QStringLiteral("people"), QString::number(givers)},
                         {QStringLiteral("server"), serverName},
                         {QStringLiteral("n"), n}});
}

} // namespace belmiq
