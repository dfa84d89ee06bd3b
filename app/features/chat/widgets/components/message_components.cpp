/*
 * Runs one bot interaction at a time and shows its progress, error and private answer in a single
 * column. Message-row presses, answer-row presses, the automatic command start and a submitted
 * form all go through start(), which turns them away while _busy is set and otherwise spawns
 * run(). run() invokes, waits for the bot and fetches the answer, writing _state, _answer and
 * _error as it goes; refresh() then redraws the column from those fields. After a wait, a
 * coroutine checks its StillShown guard before it touches a member, because the view can go while
 * the bot is still thinking.
 */
#include "features/chat/widgets/components/message_components.h"

#include "core/constants/app_colors.h"
#include "core/l10n/translations.h"
#include "core/theme/app_fonts.h"
#include "core/theme/follow_palette.h"
#include "core/utils/after_next_frame.h"
#include "core/utils/spawn.h"
#include "features/chat/widgets/components/component_modal.h"
#include "features/chat/widgets/components/component_rows_view.h"
#include "features/chat/widgets/components/ephemeral_answer.h"
#include "features/chat/widgets/components/interaction_lines.h"
#include "features/chat/widgets/components/interaction_runner.h"
#include "features/rewards/widgets/feedback_dialog.h"
#include "shared/widgets/media_glyphs.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace belmiq {

namespace {

constexpr int kErrorIconSize = 14;

// The command's title line: "/name" in the accent colour and the bot's name, small and faint.
QWidget* commandTitle(const QString& command, const QString& botName, QWidget* parent) {
    auto* line = new QWidget(parent);
    line->setObjectName(QStringLiteral("command_title"));
    auto* row = new QHBoxLayout(line);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    auto* name = new QLabel(QLatin1Char('/') + command, line);
    name->setTextFormat(Qt::PlainText);
    QFont font = appFont(14);
    font.setWeight(QFont::DemiBold);
    name->setFont(font);
    followTextColour(name, &AppColors::primary);
    row->addWidget(name);
    if (!botName.isEmpty()) {
        auto* bot = new QLabel(line);
        bot->setTextFormat(Qt::PlainText);
        bot->setFont(appFont(11));
        followTextColour(bot, &AppColors::onSurfaceFaint);
        // Elided once, at 200 px, with the metrics of the label's own font, so the font has to be
        // set before this line.
        bot->setText(QFontMetrics(bot->font()).elidedText(botName, Qt::ElideRight, 200));
        row->addWidget(bot);
    }
    row->addStretch(1);
    return line;
}

// The colour is read on every paint, so a repaint after a theme change needs no extra wiring.
class ErrorIcon : public QWidget {
public:
    explicit ErrorIcon(QWidget* parent) : QWidget(parent) { setFixedSize(kErrorIconSize, kErrorIconSize); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        paintMediaGlyph(painter, MediaGlyph::error, QRectF(rect()), AppColors::danger());
    }
};

} // namespace

// The column is filled top to bottom: title, message rows, thinking line, error line. refresh()
// appends the answer below these. _rows stays null when the inputs hold no rows, which is why
// refresh() tests it.
MessageComponents::MessageComponents(MessageComponentsInputs inputs, ApiConfig& endpoints, QWidget* parent)
    : QWidget(parent)
    , _inputs(std::move(inputs))
    , _endpoints(endpoints) {
    setObjectName(QStringLiteral("message_components"));
    _column = new QVBoxLayout(this);
    _column->setContentsMargins(0, 0, 0, 0);
    _column->setSpacing(6);
    if (!_inputs.command.isEmpty())
        _column->addWidget(commandTitle(_inputs.command, _inputs.botName, this));
    if (!_inputs.rows.isEmpty()) {
        _rows = new ComponentRowsView(_inputs.rows, _inputs.maxWidth, this);
        connect(_rows, &ComponentRowsView::pressed, this, &MessageComponents::press);
        connect(_rows, &ComponentRowsView::selected, this, &MessageComponents::select);
        _column->addWidget(_rows);
    }
    _thinking = new InteractionThinking(this);
    _column->addWidget(_thinking);
    _errorLine = new QWidget(this);
    auto* errorRow = new QHBoxLayout(_errorLine);
    errorRow->setContentsMargins(0, 0, 0, 0);
    errorRow->setSpacing(6);
    errorRow->addWidget(new ErrorIcon(_errorLine), 0, Qt::AlignTop);
    _errorText = new QLabel(_errorLine);
    _errorText->setObjectName(QStringLiteral("interaction_error"));
    _errorText->setTextFormat(Qt::PlainText);
    _errorText->setWordWrap(true);
    _errorText->setFont(appFont(12));
    followTextColour(_errorText, &AppColors::danger);
    errorRow->addWidget(_errorText, 1);
    _errorLine->hide();
    _column->addWidget(_errorLine);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

MessageComponents::~MessageComponents() = default;

// Only a view with a command starts by itself; a view of message rows waits for a press. _started
// is set before the callback is queued, so hiding and showing the view again before that frame
// does not queue a second start.
void MessageComponents::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (_started || _inputs.command.isEmpty())
        return;
    _started = true;
    QPointer<MessageComponents> self(this);
    afterNextFrame(this, [self] {
        if (self)
            self->start(QStringLiteral("command"), QString(), {}, false);
    });
}

// Made on the first call, which is what ties every later run to the community selected at that
// moment. Calling this earlier, for instance from the constructor, would fix the server too soon.
std::shared_ptr<InteractionRunner> MessageComponents::runner() {
    if (!_runner)
        _runner = ApiInteractionRunner::forCurrentCommunity(_endpoints);
    return _runner;
}

void MessageComponents::press(const QString& customId) {
    start(QStringLiteral("component"), customId, {}, false);
}

void MessageComponents::select(const QString& customId, const QStringList& values) {
    start(QStringLiteral("component"), customId, values, false);
}

// The previous error and answer are dropped at once, so an old answer's rows leave the screen
// before the new request goes out. fromAnswer tells run() whether the control belongs to the
// message or to the last private answer.
void MessageComponents::start(const QString& kind, const QString& customId, const QStringList& values,
                              bool fromAnswer, Json fields) {
    // One run at a time: a second press while the bot thinks is not sent.
    if (_busy)
        return;
    // Set before the task starts, so nothing between here and its first wait lets a press in.
    _busy = true;
    _error.reset();
    _answer.reset();
    _state = InteractionState::pending;
    refresh();
    spawn(run(kind, customId, std::move(fields), values, fromAnswer), this, QStringLiteral("running an interaction"));
}

// The parameters are taken by value because the coroutine goes on after start() has returned, when
// the strings its caller referred to may be gone.
QCoro::Task<> MessageComponents::run(QString kind, QString customId, Json fields, QStringList values,
                                     bool fromAnswer) {
    const StillShown shown(this);
    InteractionRequest request;
    request.botId = _inputs.botId;
    request.channelId = _inputs.channelId;
    request.type = kind;
    if (kind == u"command") {
        request.command = _inputs.command;
        request.options = _inputs.options;
    }
    request.customId = customId;
    // Form fields travel only with a form submission; the other kinds send an empty object,
    // whatever was passed in.
    request.fields = kind == u"modal_submit" ? std::move(fields) : Json::object();
    request.values = values;
    // A control is identified either by its message or by the interaction that produced it. A
    // button in the answer to interaction "i7" sends an empty messageId and interactionId "i7"; a
    // button of the message itself sends the messageId and an empty interactionId.
    request.messageId = fromAnswer ? QString() : _inputs.messageId;
    request.interactionId = fromAnswer ? _lastInteractionId : QString();
    // This local copy keeps the runner alive across the waits below even if the view and its
    // _runner member are destroyed meanwhile.
    const std::shared_ptr<InteractionRunner> through = runner();
    QCoro::Task<InvokeResult> invoking = through->invoke(std::move(request));
    const InvokeResult started = co_await invoking;
    if (!shown)
        co_return;
    // The request was not accepted, so there is nothing to wait for. A missing or blank error
    // text, such as "  ", falls back to the general failure line, so the error line is never shown
    // empty. _lastInteractionId keeps its former value.
    if (!started.interaction) {
        _busy = false;
        _state.reset();
        const QString text = started.error.value_or(QString()).trimmed();
        _error = text.isEmpty() ? l10n::tr(QStringLiteral("interaction_failed")) : text;
        refresh();
        co_return;
    }
    QCoro::Task<std::optional<Interaction>> settling = through->settle(started.interaction->id);
    const std::optional<Interaction> settled = co_await settling;
    if (!shown)
        co_return;
    // No result and an explicit timedOut state end the same way: the controls are enabled again,
    // the state reads timedOut, and no answer is fetched.
    if (!settled || settled->state == InteractionState::timedOut) {
        _busy = false;
        _state = InteractionState::timedOut;
        refresh();
        co_return;
    }
    QCoro::Task<EphemeralFetch> fetching = through->ephemeral(settled->id);
    const EphemeralFetch fetched = co_await fetching;
    if (!shown)
        co_return;
    // Both _busy and _lastInteractionId must be up to date before a form opens or answer rows
    // appear: start() would refuse the follow-up while _busy is set, and the follow-up names its
    // origin through _lastInteractionId.
    _busy = false;
    _state = settled->state;
    _lastInteractionId = settled->id;
    // A feedback response goes to its own dialog and never becomes _answer. This path returns
    // before the onDone check below.
    if (fetched.response && fetched.response->type == u"feedback") {
        _answer.reset();
        refresh();
        QCoro::Task<> feedback = openFeedback(fetched.response->content);
        co_await feedback;
        co_return;
    }
    // An empty response counts as no answer, which lets a purely public reply reach onDone.
    if (fetched.response && !fetched.response->isEmpty())
        _answer = fetched.response;
    else
        _answer.reset();
    // The bot did answer but its private part could not be fetched. The error also holds back
    // onDone, so the view stays and can show this line.
    if (fetched.failed)
        _error = l10n::tr(QStringLiteral("interaction_answer_lost"));
    else
        _error.reset();
    refresh();
    // The form is passed as a copy, so openModal() does not depend on _answer, which a later
    // start() or a cancel resets.
    if (_answer && _answer->modal) {
        QCoro::Task<> asking = openModal(*_answer->modal);
        co_await asking;
        co_return;
    }
    // Called only when the bot responded and neither an answer nor an error is left to show. It is
    // the last step, so no member is read after the callback returns.
    if (_state == InteractionState::responded && !_answer && !_error && _inputs.onDone)
        _inputs.onDone();
}

QCoro::Task<> MessageComponents::openModal(InteractionModal modal) {
    const StillShown shown(this);
    // The id is copied first because the next statement moves the whole form into the dialog, and
    // it is needed again for the submission.
    const QString modalId = modal.customId;
    QCoro::Task<std::optional<Json>> asking = ComponentModal::ask(this, std::move(modal));
    const std::optional<Json> fields = co_await asking;
    if (!shown)
        co_return;
    if (!fields) {
        // Cancelled: nothing of the answer stays on screen and nothing is sent.
        _answer.reset();
        refresh();
        co_return;
    }
    // The submission is a run of its own with fromAnswer set, so it refers to the interaction that
    // brought the form. start() also clears the form from _answer.
    start(QStringLiteral("modal_submit"), modalId, {}, true, *fields);
}

// The dialog's result is not used: whether or not feedback was given, the view stays as run() left
// it. No member is touched after the wait, so no guard is held here.
QCoro::Task<> MessageComponents::openFeedback(QString content) {
    QCoro::Task<bool> asking = showFeedbackDialog(this, std::move(content));
    co_await asking;
}

// Brings every widget in line with the fields. The title, rows, thinking line and error line are
// updated in place, while the answer's widgets are thrown away and built anew on each call. Call
// it after changing _busy, _state, _answer or _error.
void MessageComponents::refresh() {
    if (_rows)
        _rows->setDisabled(_busy);
    // A responded interaction is passed on as no state at all, since the answer itself, or its
    // absence, then says enough.
    _thinking->setState(_state == InteractionState::responded ? std::nullopt : _state);
    _errorText->setText(_error.value_or(QString()));
    _errorLine->setVisible(_error.has_value());
    // A press in the answer's rows lands here from inside that button's click.
    for (QWidget* old : {static_cast<QWidget*>(_answerBlock.data()), static_cast<QWidget*>(_answerRows.data())})
        if (old) {
            // Deleting directly would destroy a button whose click handler is still on the stack.
            // Deletion therefore waits for the event loop, and hiding takes the old widget off the
            // screen and out of the layout right away.
            old->hide();
            old->deleteLater();
        }
    // A QPointer empties itself only when its object is really destroyed, which is later here.
    // Without these lines answerRowsView() would keep returning rows that are on their way out.
    _answerBlock.clear();
    _answerRows.clear();
    // A form is asked in a dialog by openModal(), so it gets no block in the column.
    if (_answer && !_answer->modal) {
        _answerBlock = new EphemeralAnswer(*_answer, _inputs.maxWidth, this);
        _column->addWidget(_answerBlock);
        _answerBlock->setVisible(isVisible());
        if (!_answer->components.isEmpty()) {
            _answerRows = new ComponentRowsView(_answer->components, _inputs.maxWidth, this);
            // Unlike the message's own rows, these start with fromAnswer set to true.
            connect(_answerRows, &ComponentRowsView::pressed, this,
                    [this](const QString& id) { start(QStringLiteral("component"), id, {}, true); });
            connect(_answerRows, &ComponentRowsView::selected, this, [this](const QString& id, const QStringList& values) {
                start(QStringLiteral("component"), id, values, true);
            });
            _column->addWidget(_answerRows);
            _answerRows->setVisible(isVisible());
        }
    }
    if (_answerRows)
        _answerRows->setDisabled(_busy);
    updateGeometry();
    emit contentChanged();
}

int MessageComponents::heightForWidth(int width) const {
    return _column->heightForWidth(width);
}

// Asks for the full maxWidth regardless of the current width, with the height worked out for that
// same width.
QSize MessageComponents::sizeHint() const {
    return {_inputs.maxWidth, heightForWidth(_inputs.maxWidth)};
}

} // namespace belmiq
