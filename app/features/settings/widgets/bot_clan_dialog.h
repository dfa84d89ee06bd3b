#pragma once

#include "core/models/bot_clan_choices.h"

#include <QDialog>
#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

namespace belmiq {

// Which community's clan tag a bot wears, or none. Named "bot_clan_dialog"; its options are
// "bot_clan_option_<server id>" ("bot_clan_option_" for none), the worn one marked
// "bot_clan_worn_<server id>".
class BotClanDialog : public QDialog {
    Q_OBJECT
public:
    BotClanDialog(const QString& botName, const BotClanChoices& choices, QWidget* parent = nullptr);

    QString chosen() const { return _chosen; }

    // The chosen server id, empty for no clan; none when cancelled or dismissed.
    static QCoro::Task<std::optional<QString>> ask(QWidget* parent, QString botName, BotClanChoices choices);

private:
    QString _chosen;
};

} // namespace belmiq
