#pragma once

#include "core/models/member.h"

#include <QHash>
#include <QList>
#include <QString>
#include <functional>
#include <optional>

namespace belmiq {

// A bot joins voice rooms as "bot:" and its user id; the room shows it as its server membership.
inline constexpr char kBotVoiceIdentityPrefix[] = "bot:";

// Bot identity -> the name the room shows.
QHash<QString, QString> botVoiceNames(const QList<Member>& members);
// Bot identity -> its avatar; `resolve` turns a server-relative avatar into a full URL.
QHash<QString, QString> botVoiceAvatars(const QList<Member>& members,
                                        const std::function<QString(const QString&)>& resolve);
// "Bot" for a bot identity with an id, none otherwise.
std::optional<QString> botFallbackName(const QString& identity);

} // namespace belmiq
