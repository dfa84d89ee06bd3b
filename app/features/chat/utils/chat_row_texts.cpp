/*
 * Makes the texts of chat rows: day labels, the unread date and the runs of a system message. The
 * functions that take a created_at text parse it first and pass a readable time on to those that
 * take a QDateTime, which turn it to local time before formatting. No call leaves anything behind
 * for the next.
 */
#include "features/chat/utils/chat_row_texts.h"

#include "core/l10n/date_format.h"
#include "core/l10n/translations.h"
#include "core/models/record_reading.h"
#include "core/utils/text/message_time.h"

#include <QRegularExpression>

namespace belmiq {

namespace {

const QString kFullDatePattern = QStringLiteral("d MMMM yyyy");

std::optional<QDateTime> separatorTimeOf(const QString& createdAt) {
    return createdAt.isEmpty() ? std::nullopt : parseIsoTime(createdAt);
}

} // namespace

QString dateSeparatorLabel(const QDateTime& messageTime, const QDateTime& now) {
    const QDateTime local = messageTime.toLocalTime();
    const qint64 days = calendarDaysAgo(local, now.toLocalTime());
    // Both times are local, so the day changes at local midnight: a message of 23:59 seen at 00:01
    // is from yesterday. The test is below 1 rather than equal to 0, so a negative count also
    // reads as today.
    if (days < 1)
        return l10n::tr(QStringLiteral("today"));
    if (days == 1)
        return l10n::tr(QStringLiteral("yesterday"));
    return l10n::formatDate(local, kFullDatePattern);
}

QString unreadSeparatorDate(const QDateTime& messageTime) {
    return l10n::formatDate(messageTime.toLocalTime(), kFullDatePattern);
}

QString dateSeparatorLabelFor(const QString& createdAt, const QDateTime& now) {
    const std::optional<QDateTime> at = separatorTimeOf(createdAt);
    return at ? dateSeparatorLabel(*at, now) : QString();
}

QString unreadSeparatorDateFor(const QString& createdAt) {
    const std::optional<QDateTime> at = separatorTimeOf(createdAt);
    return at ? unreadSeparatorDate(*at) : QString();
}

// "see [thread:a1:News] now" gives three runs: "see ", the link "News" with id "a1", and " now".
// Empty content gives none.
QList<SystemTextRun> splitThreadReferences(const QString& content) {
    static const QRegularExpression threadRef(QStringLiteral(R"(\[thread:([a-fA-F0-9\-]+):([^\]]+)\])"));
    QList<SystemTextRun> runs;
    qsizetype plainFrom = 0;
    for (auto refs = threadRef.globalMatch(content); refs.hasNext();) {
        const QRegularExpressionMatch ref = refs.next();
        // A link at the start, or right after another, has no plain text before it, and no empty
        // run is added.
        if (ref.capturedStart() > plainFrom)
            runs.append({content.mid(plainFrom, ref.capturedStart() - plainFrom), QString()});
        runs.append({ref.captured(2), ref.captured(1)});
        plainFrom = ref.capturedEnd();
    }
    if (plainFrom < content.size())
        runs.append({content.mid(plainFrom), QString()});
    return runs;
}

QString trimLeadingNewlines(const QString& selected) {
    qsizetype start = 0;
    while (start < selected.size() && selected[start] == u'\n')
        ++start;
    return selected.mid(start);
}

} // namespace belmiq
