#pragma once

#include "core/models/bot_command.h"
#include "core/utils/json.h"

#include <QDialog>
#include <QHash>
#include <QList>
#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QScrollArea;

namespace belmiq {

// One member, channel or role a command option can point at.
struct CommandTarget {
    QString id;     // what is sent
    QString label;  // what is shown
    QString detail; // a channel's type; empty otherwise
};

// What the option pickers offer, filled by the channel for the kinds a command asks for.
struct CommandOptionCatalog {
    QList<CommandTarget> members;
    QList<CommandTarget> channels;
    QList<CommandTarget> roles;

    // Members for a user option, roles for a role option, the channels of the option's types
    // (and those without a type) for a channel option; nothing for the rest.
    QList<CommandTarget> forOption(const CommandOption& option) const;
};

// Collects a bot command's options before it runs: one input per option, checked on Run. Its
// parts are named "command_options_dialog", "command_option_<name>" (the input) and
// "command_option_error_<name>", "command_options_cancel" and "command_run".
class CommandOptionsDialog : public QDialog {
    Q_OBJECT
public:
    CommandOptionsDialog(BotCommand command, CommandOptionCatalog catalog, const QString& argumentText,
                         QWidget* parent = nullptr);

    // Opens it over `parent`: the option values (text, whole number or boolean by name) once
    // the user runs it, none when they cancel or dismiss it.
    static QCoro::Task<std::optional<Json>> ask(QWidget* parent, BotCommand command,
                                                CommandOptionCatalog catalog, QString argumentText);

    // Checks every option; with no error the dialog closes with the values.
    void run();
    // The values it closed with.
    const Json& values() const { return _values; }
    // The error shown under the option; empty for none.
    QString errorFor(const QString& optionName) const { return _errors.value(optionName); }

private:
    struct Input {
        CommandOption option;
        QLineEdit* text = nullptr;
        QComboBox* choices = nullptr;
        QCheckBox* toggle = nullptr;
        QLabel* error = nullptr;
    };

    QWidget* buildOption(Input& input, const CommandOptionCatalog& catalog, bool prefill,
                         const QString& argumentText);
    void clearError(const QString& optionName);
    void showErrors();
    void fitScrollHeight();

    BotCommand _command;
    QScrollArea* _scroll = nullptr;
    QList<Input> _inputs;
    QHash<QString, bool> _switches; // only the switches the user flipped
    QHash<QString, QString> _errors;
    Json _values = Json::object();
};

} // namespace belmiq
