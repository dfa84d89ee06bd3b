#pragma once

#include "core/utils/json.h"

#include <QList>
#include <QString>

namespace belmiq {

// Readers over a bot object as the servers send it (catalogue, details, installed lists, the
// developer's own): bot records are handed on unchanged, so every view reads them the same way.
namespace bot_listing {

// The text form of `key` (any JSON value); empty when absent or null.
QString text(const Json& bot, const char* key);
QString id(const Json& bot);
// The name, else the id.
QString shownName(const Json& bot);
// `key` as a number cut toward zero; 0 when absent, null or not a number.
qint64 integer(const Json& bot, const char* key);
// The objects of a list reply's `key`: a value that is not a list gives none, an element that
// is not an object counts as empty, and empty objects are dropped.
QList<Json> objectsOf(const Json& reply, const char* key);
// "No servers yet", "On 1 server" or "On {count} servers".
QString serverCountLabel(const Json& bot);

} // namespace bot_listing

} // namespace belmiq
