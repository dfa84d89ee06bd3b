/*
 * Asks for a bot command's options in a modal form and returns the answers as one JSON object
 * keyed by option name. The constructor makes an Input per option, and buildOption() gives it a
 * checkbox, a list or a text line, plus a hidden error label. run() reads them all back: problems
 * go to _errors and keep the dialog open, while a clean pass fills _values and accepts. Errors and
 * checkbox states are also keyed by option name, so names must be distinct within a command.
 */
#include "features/chat/widgets/commands/command_options_dialog.h"

#include "core/constants/app_colors.h"
#include "core/l10n/translations.h"
#include "core/theme/app_fonts.h"
#include "shared/widgets/dialog_values.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>
#include <memory>

namespace belmiq {

namespace {

constexpr int kOptionsColumnWidth = 360;
constexpr int kOptionsMaxHeight = 420;

// A missing bound becomes empty text: with a minimum of 1 and no maximum, min is "1" and max is
// "".
QString optionRangeText(const CommandOption& option) {
    return l10n::trArgs(QStringLiteral("command_option_range"),
                        {{QStringLiteral("min"), option.min ? QString::number(*option.min) : QString()},
                         {QStringLiteral("max"), option.max ? QString::number(*option.max) : QString()}});
}

QLabel* secondaryLabel(const QString& text, int size, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(appFont(size));
    label->setStyleSheet(QStringLiteral("color: %1;").arg(AppColors::textSecondary().name(QColor::HexArgb)));
    return label;
}

} // namespace

// Gives the entries to offer for an option, or an empty list for types the catalogue does not
// cover. A channel option without channelTypes takes every channel; otherwise a channel is kept
// when its detail is listed or empty. If only "a" is listed, details "a" and "" stay and "b" is
// dropped.
QList<CommandTarget> CommandOptionCatalog::forOption(const CommandOption& option) const {
    switch (option.type) {
    case CommandOptionType::user:
        return members;
    case CommandOptionType::role:
        return roles;
    case CommandOptionType::channel: {
        if (option.channelTypes.isEmpty())
            return channels;
        QList<CommandTarget> fitting;
        for (const CommandTarget& channel : channels)
            if (channel.detail.isEmpty() || option.channelTypes.contains(channel.detail))
                fitting.append(channel);
        return fitting;
    }
    default:
        return {};
    }
}

CommandOptionsDialog::CommandOptionsDialog(BotCommand command, CommandOptionCatalog catalog,
                                           const QString& argumentText, QWidget* parent)
    : QDialog(parent)
    , _command(std::move(command)) {
    // The parameter command has been moved from by now, so the code below reads _command.
    setObjectName(QStringLiteral("command_options_dialog"));
    setModal(true);
    setWindowTitle(QLatin1Char('/') + _command.name);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 20, 24, 16);
    column->setSpacing(4);
    auto* title = new QLabel(QLatin1Char('/') + _command.name, this);
    title->setObjectName(QStringLiteral("command_options_title"));
    title->setTextFormat(Qt::PlainText);
    QFont titleFont = appFont(17);
    titleFont.setWeight(QFont::DemiBold);
    title->setFont(titleFont);
    column->addWidget(title);
    for (const QString& line : {_command.botName, _command.description})
        if (!line.isEmpty())
            column->addWidget(secondaryLabel(line, 12, this));
    column->addSpacing(10);

    // Has no parent yet; setWidget() below hands it to the scroll area, which then owns it.
    auto* body = new QWidget;
    body->setFixedWidth(kOptionsColumnWidth);
    auto* options = new QVBoxLayout(body);
    options->setContentsMargins(0, 0, 0, 0);
    options->setSpacing(14);
    // The typed argument goes to the first free-text option, as the send would have used it.
    bool prefilled = argumentText.isEmpty();
    for (const CommandOption& option : _command.inputOptions()) {
        Input input;
        input.option = option;
        // At most one option gets the argument. With an integer option followed by two free-text
        // ones, the first free-text option takes it and sets prefilled, so the second stays empty.
        // An empty argument counts as already placed.
        const bool prefill =
            !prefilled && option.type == CommandOptionType::string && option.choices.isEmpty();
        prefilled = prefilled || prefill;
        _inputs.append(input);
        // Passes the element inside _inputs, not the local copy, because buildOption() stores the
        // widget pointers that run() and showErrors() use later.
        options->addWidget(buildOption(_inputs.back(), catalog, prefill, argumentText));
    }
    options->addStretch(1);
    auto* scroll = new QScrollArea(this);
    _scroll = scroll;
    scroll->setWidget(body);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setMinimumWidth(kOptionsColumnWidth + 12);
    // Needs _scroll set and its body in place, since it measures that body.
    fitScrollHeight();
    column->addWidget(scroll, 1);

    auto* buttons = new QDialogButtonBox(this);
    auto* cancel = buttons->addButton(l10n::tr(QStringLiteral("cancel")), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("command_options_cancel"));
    cancel->setProperty("variant", QStringLiteral("text"));
    cancel->setCursor(Qt::PointingHandCursor);
    auto* runButton =
        buttons->addButton(l10n::tr(QStringLiteral("command_run")), QDialogButtonBox::AcceptRole);
    runButton->setObjectName(QStringLiteral("command_run"));
    runButton->setCursor(Qt::PointingHandCursor);
    // Enter in a text line therefore triggers run().
    runButton->setDefault(true);
    // Run closes only once every option is answered, so the box's accept is not wired.
    connect(runButton, &QPushButton::clicked, this, &CommandOptionsDialog::run);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    column->addSpacing(8);
    column->addWidget(buttons);
}

QWidget* CommandOptionsDialog::buildOption(Input& input, const CommandOptionCatalog& catalog, bool prefill,
                                           const QString& argumentText) {
    const CommandOption& option = input.option;
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);

    auto* labelRow = new QHBoxLayout;
    labelRow->setSpacing(6);
    auto* name = new QLabel(option.name, box);
    name->setTextFormat(Qt::PlainText);
    QFont nameFont = appFont(13);
    nameFont.setWeight(QFont::DemiBold);
    name->setFont(nameFont);
    labelRow->addWidget(name);
    QLabel* need = secondaryLabel(l10n::tr(option.required ? QStringLiteral("command_option_required")
                                                           : QStringLiteral("command_option_optional")),
                                  11, box);
    labelRow->addWidget(need);
    if (!option.description.isEmpty()) {
        QLabel* description = secondaryLabel(option.description, 12, box);
        // The label below ignores its own preferred width and takes what is left of the row, so a
        // long description is cut off; the tooltip holds it in full.
        description->setToolTip(option.description);
        description->setMinimumWidth(0);
        description->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        labelRow->addWidget(description, 1);
    } else {
        labelRow->addStretch(1);
    }
    column->addLayout(labelRow);

    const QString inputName = QStringLiteral("command_option_") + option.name;
    const QList<CommandTarget> targets = catalog.forOption(option);
    if (option.type == CommandOptionType::boolean) {
        input.toggle = new QCheckBox(box);
        input.toggle->setObjectName(inputName);
        input.toggle->setCursor(Qt::PointingHandCursor);
        connect(input.toggle, &QCheckBox::toggled, this, [this, optionName = option.name](bool on) {
            // Only a box the user has toggled gets an entry. That lets run() tell an untouched box
            // from one switched on and off again, which counts as an answer of false.
            _switches.insert(optionName, on);
            clearError(optionName);
        });
        column->addWidget(input.toggle);
    } else if (!option.choices.isEmpty() || !targets.isEmpty()) {
        input.choices = new QComboBox(box);
        input.choices->setObjectName(inputName);
        input.choices->setPlaceholderText(l10n::tr(QStringLiteral("interaction_select_hint")));
        // An optional list starts with an entry whose data is empty. Picking it withdraws an
        // earlier choice, because run() treats empty data as no answer. It must be added first, as
        // the italic font is set on index 0.
        if (!option.required) {
            input.choices->addItem(l10n::tr(QStringLiteral("command_option_none")), QString());
            QFont italic = input.choices->font();
            italic.setItalic(true);
            input.choices->setItemData(0, italic, Qt::FontRole);
        }
        // Fixed choices only when the catalogue has nothing for the option.
        if (targets.isEmpty() || !option.choices.isEmpty())
            for (const CommandChoice& choice : option.choices)
                input.choices->addItem(choice.name, choice.value);
        else
            for (const CommandTarget& target : targets)
                input.choices->addItem(target.label, target.id);
        // Nothing is selected at first, so the placeholder shows and run() sees no answer until
        // the user picks one.
        input.choices->setCurrentIndex(-1);
        connect(input.choices, &QComboBox::activated, this,
                [this, optionName = option.name] { clearError(optionName); });
        column->addWidget(input.choices);
    } else {
        input.text = new QLineEdit(box);
        input.text->setObjectName(inputName);
        if (option.type == CommandOptionType::integer) {
            // This only keeps other characters out. "-" and "3-4" still pass and are turned down
            // by the number check in run().
            input.text->setValidator(
                new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[-0-9]*")), input.text));
            input.text->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
            if (option.min || option.max)
                input.text->setPlaceholderText(optionRangeText(option));
        }
        if (prefill)
            input.text->setText(argumentText);
        // textEdited fires for the user's typing but not for setText().
        connect(input.text, &QLineEdit::textEdited, this,
                [this, optionName = option.name] { clearError(optionName); });
        column->addWidget(input.text);
    }

    input.error = new QLabel(box);
    input.error->setObjectName(QStringLiteral("command_option_error_") + option.name);
    input.error->setTextFormat(Qt::PlainText);
    QFont errorFont = appFont(11);
    errorFont.setPixelSize(11);
    input.error->setFont(errorFont);
    input.error->setStyleSheet(QStringLiteral("color: %1;").arg(AppColors::danger().name(QColor::HexArgb)));
    input.error->hide();
    column->addWidget(input.error);
    return box;
}

void CommandOptionsDialog::clearError(const QString& optionName) {
    // Skips the update and the new height measurement when this option had no error, as with most
    // keystrokes.
    if (_errors.remove(optionName) > 0)
        showErrors();
}

void CommandOptionsDialog::showErrors() {
    for (const Input& input : _inputs) {
        // An option without an entry yields an empty string, which hides its label.
        const QString error = _errors.value(input.option.name);
        input.error->setText(error);
        input.error->setVisible(!error.isEmpty());
    }
    fitScrollHeight();
}

// As tall as the options up to a point, beyond which they scroll; errors shown or gone
// change how tall they are.
void CommandOptionsDialog::fitScrollHeight() {
    QWidget* body = _scroll->widget();
    // Brings the layout up to date before it is measured, as error labels may just have been shown
    // or hidden. A body of 300 px gives a minimum of 300, one of 600 px gives 420 and scrolls.
    body->layout()->activate();
    _scroll->setMinimumHeight(std::min(body->sizeHint().height(), kOptionsMaxHeight));
}

// Checks all options before deciding, so every problem shows at once. The answers are gathered in
// a local object, and _values changes only when there are no errors. Optional options left
// unanswered get no key at all.
void CommandOptionsDialog::run() {
    Json values = Json::object();
    QHash<QString, QString> errors;
    const QString required = l10n::tr(QStringLiteral("interaction_required_field"));
    for (const Input& input : _inputs) {
        const CommandOption& option = input.option;
        const std::string key = option.name.toStdString();
        if (input.toggle) {
            if (const auto flipped = _switches.constFind(option.name); flipped != _switches.cend())
                values[key] = *flipped;
            else if (option.required)
                errors.insert(option.name, required);
        } else if (input.choices) {
            const QString picked =
                input.choices->currentIndex() < 0 ? QString() : input.choices->currentData().toString();
            if (!picked.isEmpty()) {
                bool whole = false;
                const qint64 number = picked.toLongLong(&whole);
                // Only a fixed choice of an integer option turns into a number: "5" is sent as 5
                // there, but stays "5" for a string option. Catalogue ids stay text even when they
                // are all digits.
                if (option.type == CommandOptionType::integer && !option.choices.isEmpty() && whole)
                    values[key] = number;
                else
                    values[key] = picked;
            } else if (option.required) {
                errors.insert(option.name, required);
            }
        } else {
            // Text made only of spaces counts as no answer.
            const QString typed = input.text->text().trimmed();
            if (typed.isEmpty()) {
                if (option.required)
                    errors.insert(option.name, required);
            } else if (option.type == CommandOptionType::integer) {
                bool whole = false;
                const qint64 number = typed.toLongLong(&whole);
                // Also catches numbers too large for 64 bits, for which toLongLong() reports
                // failure. Both bounds are inclusive: with 1 to 10, 1 and 10 pass while 0 and 11
                // get the range message.
                if (!whole)
                    errors.insert(option.name, l10n::tr(QStringLiteral("command_option_number")));
                else if ((option.min && number < *option.min) || (option.max && number > *option.max))
                    errors.insert(option.name, optionRangeText(option));
                else
                    values[key] = number;
            } else {
                values[key] = typed;
            }
        }
    }
    _errors = std::move(errors);
    // Runs even when there are no errors, so messages from an earlier attempt disappear.
    showErrors();
    if (!_errors.isEmpty())
        return;
    // Stored before accept(), so that whoever reads values() on acceptance finds them.
    _values = std::move(values);
    accept();
}

QCoro::Task<std::optional<Json>> CommandOptionsDialog::ask(QWidget* parent, BotCommand command,
                                                           CommandOptionCatalog catalog,
                                                           QString argumentText) {
    auto* dialog = new CommandOptionsDialog(std::move(command), std::move(catalog), argumentText, parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // The dialog deletes itself on close, so its values are fetched through this callback; nothing
    // here touches the dialog after the await.
    QCoro::Task<std::optional<Json>> asking =
        openDialogAndTakeValues(dialog, [dialog] { return dialog->values(); }, OutsideClick::closes);
    co_return co_await asking;
}

} // namespace belmiq
