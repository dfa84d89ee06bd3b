#pragma once

#include "core/models/dm_message.h"

#include <QList>
#include <QString>

namespace belmiq {

// The hits for `query` among the readable, settled messages, newest first; none for an empty query.
QList<DmMessage> searchDmMessages(const QList<DmMessage>& messages, const QString& query);

// The pieces of a hit's text, in order, each marked when it is an occurrence of the query (any
// letter case, not overlapping). Nothing is marked where lower-casing changes the text's length,
// which would misplace the marks.
struct DmSnippetPart {
    QString text;
    bool marked = false;
};
QList<DmSnippetPart> dmSearchSnippet(const QString& text, const QString& query);

} // namespace belmiq
