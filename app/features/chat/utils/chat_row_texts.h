#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

namespace belmiq {

// The day label above the first message of a day: "today" or "yesterday" (translated) by
// calendar day, else the full date ("d MMMM yyyy") in the date locale of the language.
QString dateSeparatorLabel(const QDateTime& messageTime, const QDateTime& now);
// The unread separator's date: always the full date.
QString unreadSeparatorDate(const QDateTime& messageTime);
// Either label for a created_at text; the empty text when it does not read as a date.
QString dateSeparatorLabelFor(const QString& createdAt, const QDateTime& now);
QString unreadSeparatorDateFor(const QString& createdAt);

// A system message's text, split into plain runs and thread links
// ("[thread:<hex id>:<name>]").
struct SystemTextRun {
    QString text;
    QString threadId; // empty for plain text

    bool isLink() const { return !threadId.isEmpty(); }
    bool operator==(const SystemTextRun&) const = default;
};
QList<SystemTextRun> splitThreadReferences(const QString& content);

// The text that copying a selection gives: without the newlines it starts with; empty when
// nothing else is left, which copies nothing.
QString trimLeadingNewlines(const QString& selected);

} // namespace belmiq
