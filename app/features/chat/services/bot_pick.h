#pragma once

#include "core/models/bot_command.h"

#include <QList>
#include <QString>
#include <optional>

namespace belmiq {

// The bot whose row the user picked from the command list, kept by the channel view until a
// bot command runs.
struct BotPick {
    QString botId;
    QString commandText; // the row's name: "/" and the command

    // The command text trimmed, without one leading "/", lower-cased.
    QString name() const;
};

// The picked bot's command among those the composer text names, when the text still begins
// with the picked command word; none otherwise.
std::optional<BotCommand> rememberedChoice(const QList<BotCommand>& matching,
                                           const std::optional<BotPick>& pick, const QString& composerText);

} // namespace belmiq
