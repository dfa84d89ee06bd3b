/*
 * Builds the dialog that writes or edits a poll and hands its content back to a coroutine.
 * askForPoll opens it and waits; submit checks the fields, stores a result and accepts, and the
 * accepted signal carries that result out. The option fields live in _options in the order of the
 * rows on screen, and each change to that list has to be followed by refreshOptions. The duration
 * functions map one enum to seconds and to label text.
 */
#include "features/chat/widgets/polls/create_poll_dialog.h"

#include "core/constants/app_colors.h"
#include "core/l10n/translations.h"
#include "core/theme/app_fonts.h"
#include "shared/widgets/chat_icons.h"
#include "shared/widgets/dialog_outcome.h"
#include "shared/widgets/media_glyphs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace belmiq {

// Built once on first use, so the returned reference stays valid. submit() turns a combo box index
// back into a duration through this list, so its order must be the order in which the constructor
// fills the box.
const QList<PollDuration>& pollDurations() {
    static const QList<PollDuration> all{PollDuration::none,   PollDuration::min5,  PollDuration::min15,
                                         PollDuration::min30,  PollDuration::hour1, PollDuration::hour6,
                                         PollDuration::hour12, PollDuration::day1,  PollDuration::day3,
                                         PollDuration::week1};
    return all;
}

// No limit gives an empty optional rather than 0, so a caller can tell a poll without an end from
// a number. The others are plain seconds: six hours are 6 * 3600 = 21600 and a week is 7 * 86400 =
// 604800.
std::optional<qint64> pollDurationSeconds(PollDuration duration) {
    switch (duration) {
    case PollDuration::none:
        return std::nullopt;
    case PollDuration::min5:
        return 300;
    case PollDuration::min15:
        return 900;
    case PollDuration::min30:
        return 1800;
    case PollDuration::hour1:
        return 3600;
    case PollDuration::hour6:
        return 21600;
    case PollDuration::hour12:
        return 43200;
    case PollDuration::day1:
        return 86400;
    case PollDuration::day3:
        return 259200;
    case PollDuration::week1:
        return 604800;
    }
    return std::nullopt;
}

QString pollDurationLabel(PollDuration duration) {
    // The number stands before the translated unit, and singular and plural units are separate
    // keys: hour1 looks up poll_hour, hour6 poll_hours.
    const auto label = [](int number, const char* unit) {
        return QString::number(number) + u' ' + l10n::tr(QLatin1String(unit));
    };
    switch (duration) {
    case PollDuration::none:
        return l10n::tr(QStringLiteral("poll_no_limit"));
    case PollDuration::min5:
        return label(5, "poll_minutes");
    case PollDuration::min15:
        return label(15, "poll_minutes");
    case PollDuration::min30:
        return label(30, "poll_minutes");
    case PollDuration::hour1:
        return label(1, "poll_hour");
    case PollDuration::hour6:
        return label(6, "poll_hours");
    case PollDuration::hour12:
        return label(12, "poll_hours");
    case PollDuration::day1:
        return label(1, "poll_day");
    case PollDuration::day3:
        return label(3, "poll_days");
    case PollDuration::week1:
        return label(1, "poll_week");
    }
    return {};
}

namespace {

QLabel* pollHeading(const QString& text, int size, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    QFont font = appFont(size);
    font.setWeight(QFont::DemiBold);
    label->setFont(font);
    return label;
}

} // namespace

// The presence of a poll decides the mode for the life of the dialog. An edit fills the fields
// from the poll and offers neither multiple choice nor duration, so _multiple and _duration stay
// null in that mode and must not be read.
CreatePollDialog::CreatePollDialog(std::optional<Poll> poll, QWidget* parent)
    : QDialog(parent)
    , _editing(poll.has_value()) {
    setObjectName(QStringLiteral("create_poll_dialog"));
    const QString title = l10n::tr(_editing ? QStringLiteral("edit_poll") : QStringLiteral("create_poll"));
    setWindowTitle(title);
    setMaximumWidth(420);
    setMinimumWidth(380);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 20, 24, 16);
    column->setSpacing(10);
    column->addWidget(pollHeading(QStringLiteral("📊  ") + title, 17, this));
    _question = new QLineEdit(this);
    _question->setObjectName(QStringLiteral("poll_question"));
    _question->setPlaceholderText(l10n::tr(QStringLiteral("poll_question_hint")));
    column->addWidget(_question);
    column->addWidget(pollHeading(l10n::tr(QStringLiteral("poll_options")), 13, this));
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setMaximumHeight(250);
    auto* list = new QWidget(scroll);
    _optionList = new QVBoxLayout(list);
    _optionList->setContentsMargins(0, 0, 0, 0);
    _optionList->setSpacing(6);
    // The stretch stays the last item of the list and keeps a few rows at the top; appendOption
    // counts on it when it inserts.
    _optionList->addStretch(1);
    scroll->setWidget(list);
    column->addWidget(scroll);
    _add = new QPushButton(QStringLiteral("+  ") + l10n::tr(QStringLiteral("add_option")), this);
    _add->setObjectName(QStringLiteral("poll_add_option"));
    _add->setProperty("variant", QStringLiteral("text"));
    connect(_add, &QPushButton::clicked, this, &CreatePollDialog::addOption);
    column->addWidget(_add, 0, Qt::AlignLeft);
    if (_editing) {
        _question->setText(poll->question);
        for (const PollOption& option : poll->options)
            appendOption(option.text, option.id);
    } else {
        appendOption(QString(), std::nullopt);
        appendOption(QString(), std::nullopt);
        _multiple = new QCheckBox(l10n::tr(QStringLiteral("poll_allow_multiple")), this);
        _multiple->setObjectName(QStringLiteral("poll_allow_multiple"));
        column->addWidget(_multiple);
        column->addWidget(pollHeading(l10n::tr(QStringLiteral("poll_duration")), 13, this));
        _duration = new QComboBox(this);
        _duration->setObjectName(QStringLiteral("poll_duration"));
        for (const PollDuration duration : pollDurations())
            _duration->addItem(
                (duration == PollDuration::none ? QStringLiteral("∞  ") : QStringLiteral("⏱  ")) +
                pollDurationLabel(duration));
        column->addWidget(_duration);
    }
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* cancel = new QPushButton(l10n::tr(QStringLiteral("cancel")), this);
    cancel->setObjectName(QStringLiteral("poll_cancel"));
    cancel->setProperty("variant", QStringLiteral("text"));
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* main =
        new QPushButton(l10n::tr(_editing ? QStringLiteral("save") : QStringLiteral("create_poll")), this);
    main->setObjectName(QStringLiteral("poll_submit"));
    main->setDefault(true);
    connect(main, &QPushButton::clicked, this, &CreatePollDialog::submit);
    buttons->addWidget(cancel);
    buttons->addWidget(main);
    column->addLayout(buttons);
    // Runs once after the starting rows are in, since appendOption alone leaves them without
    // object names, placeholders or the right button visibility.
    refreshOptions();
    _question->setFocus();
}

// Adds one row and its record in _options without checking kMaxOptions or renumbering; addOption
// does both around it. The id is that of an existing option, or none for one the user adds.
void CreatePollDialog::appendOption(const QString& text, std::optional<QString> id) {
    OptionRow option;
    option.row = new QWidget(_optionList->parentWidget());
    auto* row = new QHBoxLayout(option.row);
    row->setContentsMargins(0, 0, 0, 0);
    option.field = new QLineEdit(text, option.row);
    option.remove = new QPushButton(option.row);
    option.remove->setIcon(paintedIcon(16, [](QPainter& p, const QRectF& box) {
        paintMediaGlyph(p, MediaGlyph::close, box, AppColors::textSecondary());
    }));
    option.remove->setToolTip(l10n::tr(QStringLiteral("remove")));
    option.remove->setAccessibleName(option.remove->toolTip());
    option.remove->setFixedWidth(28);
    option.remove->setProperty("variant", QStringLiteral("text"));
    option.id = std::move(id);
    row->addWidget(option.field, 1);
    row->addWidget(option.remove);
    QWidget* rowWidget = option.row;
    connect(option.remove, &QPushButton::clicked, this, [this, rowWidget] {
        for (int i = 0; i < _options.size(); ++i)
            if (_options[i].row == rowWidget)
                removeOption(i);
    });
    // Inserts just before the stretch: with two rows the layout counts three items, so the new row
    // goes in at index 2. _options appends, which keeps both orders equal.
    _optionList->insertWidget(_optionList->count() - 1, option.row);
    _options.append(option);
}

void CreatePollDialog::refreshOptions() {
    for (int i = 0; i < _options.size(); ++i) {
        OptionRow& option = _options[i];
        option.field->setObjectName(QStringLiteral("poll_option_%1").arg(i));
        option.field->setPlaceholderText(l10n::tr(QStringLiteral("option")) + u' ' + QString::number(i + 1));
        option.remove->setObjectName(QStringLiteral("poll_remove_option_%1").arg(i));
        // With exactly kMinOptions rows no remove button shows; with three or more, each row has
        // one.
        option.remove->setVisible(_options.size() > kMinOptions);
    }
    _add->setVisible(_options.size() < kMaxOptions);
}

void CreatePollDialog::addOption() {
    if (_options.size() >= kMaxOptions)
        return;
    appendOption(QString(), std::nullopt);
    refreshOptions();
    _options.last().field->setFocus();
}

void CreatePollDialog::removeOption(int index) {
    if (_options.size() <= kMinOptions || index < 0 || index >= _options.size())
        return;
    delete _options.takeAt(index).row;
    refreshOptions();
}

void CreatePollDialog::submit() {
    CreatePollResult result;
    result.question = _question->text().trimmed();
    if (result.question.isEmpty())
        return;
    // Blank fields are dropped together with their ids, so both lists stay parallel: fields Tea,
    // blank, Coffee give two options and the ids of the first and third row.
    for (const OptionRow& option : std::as_const(_options)) {
        const QString text = option.field->text().trimmed();
        if (text.isEmpty())
            continue;
        result.options << text;
        result.optionIds << option.id;
    }
    if (result.options.size() < kMinOptions)
        return;
    // Only a new poll has these two controls; an edit leaves multiple false and the duration
    // empty, whatever the poll had.
    if (!_editing) {
        result.multiple = _multiple->isChecked();
        result.durationSeconds = pollDurationSeconds(pollDurations().value(_duration->currentIndex()));
    }
    // Stored before accept(), because the accepted handler in askForPoll reads it through
    // result().
    _result = std::move(result);
    accept();
}

QCoro::Task<std::optional<CreatePollResult>> askForPoll(QWidget* parent, std::optional<Poll> poll) {
    QPointer<CreatePollDialog> dialog = new CreatePollDialog(std::move(poll), parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // The result lives outside the dialog, which deletes itself on close and so may be gone when
    // the wait ends. It stays empty unless the accepted signal fires, and that is how a cancel
    // returns none.
    auto result = std::make_shared<std::optional<CreatePollResult>>();
    // result() here is the dialog's own method returning the filled form. It hides the int one of
    // QDialog, so the pointer must keep the type CreatePollDialog.
    QObject::connect(dialog, &QDialog::accepted, dialog,
                     [result, raw = dialog.data()] { *result = raw->result(); });
    co_await openDialogAndWait(dialog);
    co_return *result;
}

} // namespace belmiq
