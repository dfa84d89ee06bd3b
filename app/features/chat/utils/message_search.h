#pragma once

#include "core/models/channel.h"
#include "core/models/server.h"
#include "core/utils/text/styled_run.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

namespace belmiq {

// The server-wide message search's rules, apart from its panel.

// The channels a search asks: the text channels (threads included) the member may read, in the
// host's order; one the server reports no access to is skipped, one that says nothing is asked.
QStringList searchableChannelIds(const QList<Channel>& channels);

// Every occurrence of `needle` in `text` in any letter case, left to right and not overlapping.
// The spans are found in `text` itself, never in a lower-cased copy, whose length can differ (a
// dotted capital I lower-cases to two code units) and would misplace every later mark.
QList<TextRange> searchMatches(const QString& text, const QString& needle);

// A result group's heading: the channel's name, then "  ·  " and its category's name when the
// channel's category is known and named. An unknown channel reads as an empty name.
QString searchGroupLabel(const QString& channelId, const QList<Channel>& channels,
                         const QList<Category>& categories);

// A hit's time: "HH:mm" on the day it was written, else "dd.MM.yy", in local time; empty for a
// time that does not parse.
QString searchHitTime(const QString& createdAt, const QDateTime& now);

} // namespace belmiq
