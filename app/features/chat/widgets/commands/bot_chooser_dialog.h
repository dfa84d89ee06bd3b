#pragma once

#include "core/models/bot_command.h"

#include <QDialog>
#include <QList>
#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

namespace belmiq {

// Asks which of several bots offering one command name is meant. Its rows are named
// "bot_choice_<index>", its cancel button "bot_chooser_cancel".
class BotChooserDialog : public QDialog {
    Q_OBJECT
public:
    explicit BotChooserDialog(QList<BotCommand> matching, QWidget* parent = nullptr);

    // The chosen command; none when the user cancels or dismisses it.
    static QCoro::Task<std::optional<BotCommand>> ask(QWidget* parent, QList<BotCommand> matching);

    int chosen() const { return _chosen; }

private:
    QList<BotCommand> _matching;
    int _chosen = -1;
};

} // namespace belmiq
