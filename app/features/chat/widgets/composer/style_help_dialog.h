#pragma once

#include "core/utils/json.h"

#include <QDialog>
#include <QList>
#include <QString>

namespace belmiq {

// "/style": the commands (built-in, then the channel's bots'), the formatting marks each with
// how it looks, and the composer's keys.
class StyleHelpDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int kWideWindow = 600;

    struct CommandRow {
        QString name;
        QString description;
        QString usage;

        bool operator==(const CommandRow&) const = default;
    };

    explicit StyleHelpDialog(QList<Json> botCommands, QWidget* parent = nullptr);

    // Opens it over `parent`'s window; it goes when closed.
    static StyleHelpDialog* showFor(QWidget* parent, QList<Json> botCommands);

    // /poll, /roll, /spoiler and /style, then each bot command not listed yet.
    static QList<CommandRow> commandRows(const QList<Json>& botCommands);
    // The thirteen formatting marks.
    static const QStringList& formattingSyntax();

    // Where it goes in a window of that size.
    static QRect frameFor(QSize window, int contentHeight);

protected:
    void showEvent(QShowEvent* event) override;
};

} // namespace belmiq
