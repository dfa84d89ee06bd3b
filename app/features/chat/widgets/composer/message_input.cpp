/*
 * Runs the message composer: it sends what is typed, keeps the suggestion lists in step with the
 * text and offers files, polls, GIFs, emojis and pasted pictures. An edit or caret move goes
 * through onTextChanged, which may rewrite the text and then lets refreshOverlays choose the list.
 * send checks the text and deliver hands it to the owner, whose verdict decides whether the field
 * is cleared. Setters store a flag and call the refresh methods, which derive the look of the
 * buttons from the flags together. Dialogs and coroutines answer later and first check that the
 * composer still exists.
 */
#include "features/chat/widgets/composer/message_input.h"

#include "core/config/app_mode_controller.h"
#include "core/constants/app_colors.h"
#include "core/l10n/follow_language.h"
#include "core/l10n/translations.h"
#include "core/services/custom_emoji_service.h"
#include "core/services/reward_moments.h"
#include "core/theme/app_fonts.h"
#include "core/theme/shadow_painter.h"
#include "core/utils/breakpoints.h"
#include "core/utils/clock.h"
#include "core/utils/platform/outgoing_image.h"
#include "core/utils/platform/pending_attachment.h"
#include "core/utils/spawn.h"
#include "core/utils/text/file_format.h"
#include "core/utils/transient_notice.h"
#include "features/chat/utils/composer_queries.h"
#include "features/chat/widgets/composer/animated_action_slot.h"
#include "features/chat/widgets/composer/composer_attachment_chips.h"
#include "features/chat/widgets/composer/composer_context_bar.h"
#include "features/chat/widgets/composer/composer_emoji_panel.h"
#include "features/chat/widgets/composer/composer_emoji_warm_up.h"
#include "features/chat/widgets/composer/composer_field.h"
#include "features/chat/widgets/composer/composer_glyphs.h"
#include "features/chat/widgets/composer/composer_icon_button.h"
#include "features/chat/widgets/composer/composer_limits.h"
#include "features/chat/widgets/composer/composer_roll_band.h"
#include "features/chat/widgets/composer/composer_suggestion_list.h"
#include "features/chat/widgets/composer/composer_text_rewriter.h"
#include "features/chat/widgets/composer/emoji_suggestion_overlay.h"
#include "features/chat/widgets/composer/gif_picker_dialog.h"
#include "features/chat/widgets/composer/mention_overlay.h"
#include "features/chat/widgets/composer/send_as_file_dialog.h"
#include "features/chat/widgets/composer/slash_command_overlay.h"
#include "features/emojis/widgets/custom_emoji_picker_dialog.h"
#include "shared/utils/clock_animation.h"
#include "shared/widgets/busy_ring.h"

#include <QBuffer>
#include <QEasingCurve>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QPointer>
#include <QUrl>
#include <QVBoxLayout>

namespace belmiq {

namespace {

// The layout margins, the painted box, the dice band and the overlays all work from this one
// inset, so the shadow has room and the pieces line up.
constexpr int kComposerShadowMargin = MessageInput::kBoxInset;
constexpr double kComposerRadius = 16;
constexpr qint64 kSendBounceMs = 200;
constexpr qint64 kComposerFocusMs = 200;
constexpr qint64 kRollFaceMs = 60;
constexpr qint64 kRollSettleMs = 1300;
constexpr qint64 kRollShowResultMs = 200;

// The small busy wheel (an upload runs), in the 36 px slot of the button it stands for.
BusyRing* composerSpinner(const QString& objectName, QWidget* parent) {
    auto* spinner = new BusyRing(18, 2, parent);
    spinner->setObjectName(objectName);
    spinner->setFixedSize(36, 36);
    return spinner;
}

QColor composerBlend(const QColor& from, const QColor& to, double t) {
    return QColor::fromRgbF(float(from.redF() + (to.redF() - from.redF()) * t),
                            float(from.greenF() + (to.greenF() - from.greenF()) * t),
                            float(from.blueF() + (to.blueF() - from.blueF()) * t),
                            float(from.alphaF() + (to.alphaF() - from.alphaF()) * t));
}

QColor composerFaded(QColor colour, double alpha) {
    colour.setAlphaF(float(colour.alphaF() * alpha));
    return colour;
}

// The send bounce: 1.0 to 0.8 (40 %), to 1.15 (35 %), back to 1.0 (25 %), eased out.
double sendBounceScale(double progress) {
    // The shares apply to the eased value, so in time the first stages are shorter. At a progress
    // of 0.5 OutCubic gives 0.875, which lies in the last stage: 1.15 - 0.15 * (0.125 / 0.25) =
    // 1.075.
    static const QEasingCurve curve(QEasingCurve::OutCubic);
    const double t = curve.valueForProgress(progress);
    if (t < 0.40)
        return 1.0 - 0.2 * (t / 0.40);
    if (t < 0.75)
        return 0.8 + 0.35 * ((t - 0.40) / 0.35);
    return 1.15 - 0.15 * ((t - 0.75) / 0.25);
}

} // namespace

MessageInput::MessageInput(Host host, QWidget* parent)
    : QWidget(parent)
    , _host(host)
    , _prompt(&SendAsFileDialog::ask)
    , _editBar(new ComposerContextBar(QStringLiteral("composer_edit_bar"), composer_glyphs::pencil(), this))
    , _replyBar(new ComposerContextBar(QStringLiteral("composer_reply_bar"), composer_glyphs::reply(), this))
    , _chips(new ComposerAttachmentChips(this))
    , _field(new ComposerField(this))
    , _counter(new QLabel(this))
    , _chevron(new ComposerIconButton(
          QStringLiteral("composer_show_actions"), l10n::tr(QStringLiteral("show_actions")),
          {composer_glyphs::chevronRight(), 20, 36, false, true, [] { return AppColors::textSecondary(); }}))
    , _chevronSlot(new AnimatedActionSlot(_chevron, false, this))
    , _add(new ComposerIconButton(
          QStringLiteral("composer_add"), l10n::tr(QStringLiteral("add_file")),
          {composer_glyphs::plus(), 22, 36, false, false, [] { return AppColors::textSecondary(); }}))
    , _addSlot(new AnimatedActionSlot(_add, true, this))
    , _gif(new ComposerIconButton(
          QStringLiteral("composer_gif"), l10n::tr(QStringLiteral("gif")),
          {composer_glyphs::gif(), 22, 36, true, false, [] { return AppColors::textSecondary(); }}))
    , _gifSlot(new AnimatedActionSlot(_gif, true, this))
    , _emoji(new ComposerIconButton(
          QStringLiteral("composer_emoji"), l10n::tr(QStringLiteral("emoji")),
          {composer_glyphs::smiley(), 22, 36, false, false, [] { return AppColors::textSecondary(); }}))
    , _emojiSlot(new AnimatedActionSlot(_emoji, true, this))
    , _usage(new QLabel(this))
    , _rollBand(new ComposerRollBand(this))
    , _emojiPanel(new ComposerEmojiPanel(
          host == Host::directMessage, [this](const QString& text) { insertAtCaret(text, false); }, this))
    , _addSpinner(composerSpinner(QStringLiteral("composer_add_spinner"), this))
    , _send(new ComposerIconButton(
          QStringLiteral("composer_send"), l10n::tr(QStringLiteral("send")),
          {composer_glyphs::send(), 20, 36, true, true,
           [this] { return isSendBlocked() ? AppColors::textTertiary() : AppColors::primary(); }},
          this))
    , _sendSpinner(composerSpinner(QStringLiteral("composer_send_spinner"), this))
    , _addMenu(new QMenu(this))
    , _bounce(new ClockAnimation(kSendBounceMs, this))
    , _focusRun(new ClockAnimation(kComposerFocusMs, this)) {
    setObjectName(QStringLiteral("message_input"));
    // Maximum lets the composer be squeezed below its size hint in height but not stretched above
    // it, so spare height goes to its neighbours.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);

    _editBar->hide();
    _replyBar->hide();
    _counter->setObjectName(QStringLiteral("composer_counter"));
    _counter->setFont(appFont(11));
    _counter->hide();
    _addSlot->hide();
    _gifSlot->hide();
    _usage->setObjectName(QStringLiteral("composer_usage_hint"));
    _usage->setFont(composerMonoFont(12));
    _usage->setContentsMargins(14, 6, 14, 0);
    _usage->hide();
    _addSpinner->hide();
    _sendSpinner->hide();
    _addMenu->setObjectName(QStringLiteral("composer_add_menu"));
    l10n::followLanguage(this, [this] { retranslate(); });

    auto* row = new QHBoxLayout;
    row->setContentsMargins(6, 4, 6, 4);
    row->setSpacing(2);
    row->addWidget(_chevronSlot, 0, Qt::AlignBottom);
    row->addWidget(_addSlot, 0, Qt::AlignBottom);
    row->addWidget(_addSpinner, 0, Qt::AlignBottom);
    row->addWidget(_gifSlot, 0, Qt::AlignBottom);
    row->addWidget(_emojiSlot, 0, Qt::AlignBottom);
    row->addSpacing(4);
    row->addWidget(_field, 1, Qt::AlignVCenter);
    row->addWidget(_counter, 0, Qt::AlignBottom);
    row->addWidget(_send, 0, Qt::AlignBottom);
    row->addWidget(_sendSpinner, 0, Qt::AlignBottom);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(kComposerShadowMargin, kComposerShadowMargin, kComposerShadowMargin,
                               kComposerShadowMargin);
    column->setSpacing(0);
    column->addWidget(_editBar);
    column->addWidget(_replyBar);
    auto* chipsRow = new QHBoxLayout;
    chipsRow->setContentsMargins(12, 8, 12, 0);
    chipsRow->addWidget(_chips);
    column->addLayout(chipsRow);
    column->addWidget(_usage);
    column->addLayout(row);
    column->addWidget(_emojiPanel);

    // The mention list connects to the field in its constructor, before this class does below. Qt
    // calls slots in the order of connection, so on a change the mention list is up to date when
    // refreshOverlays asks isOpen().
    _mentions = new MentionOverlay(_field, this, kBoxInset);
    _slash = new SlashCommandOverlay(_field, this, kBoxInset, [this](int index) { pickSlashAt(index); });
    _emojiList = new EmojiSuggestionOverlay(_field, this, kBoxInset);
    _formatHint = new FormatHintStrip(this, kBoxInset);
    _field->setListOverlays({_slash.data(), _mentions.data(), _emojiList.data()});

    connect(_field, &ComposerField::sendRequested, this, &MessageInput::send);
    connect(_field, &ComposerField::editLastOwnMessageRequested, this,
            &MessageInput::editLastOwnMessageRequested);
    connect(_field, &ComposerField::focusChanged, this, &MessageInput::onFocusChanged);
    connect(_field, &QPlainTextEdit::textChanged, this, &MessageInput::onTextChanged);
    connect(_field, &QPlainTextEdit::cursorPositionChanged, this, &MessageInput::onTextChanged);
    connect(_field, &QPlainTextEdit::textChanged, this, &MessageInput::onLengthChanged);
    connect(_field, &QPlainTextEdit::textChanged, this, [this] {
        if (!_clearingAfterSend)
            RewardMoments::noteTyping();
    });
    connect(_send, &QAbstractButton::clicked, this, &MessageInput::send);
    connect(_add, &QAbstractButton::clicked, this, &MessageInput::openAddControl);
    connect(_emoji, &QAbstractButton::clicked, this, &MessageInput::openEmojiPicker);
    connect(_gif, &QAbstractButton::clicked, this, &MessageInput::openGifPicker);
    connect(_chevron, &QAbstractButton::clicked, this, [this] {
        _actionsExpanded = true;
        refreshActions();
        _field->setFocus();
    });
    connect(_chips, &ComposerAttachmentChips::removeRequested, this,
            &MessageInput::removeAttachmentRequested);
    connect(_editBar, &ComposerContextBar::closeRequested, this, &MessageInput::editCancelled);
    connect(_replyBar, &ComposerContextBar::closeRequested, this, &MessageInput::replyCancelled);
    connect(_bounce, &ClockAnimation::ticked, this, &MessageInput::playBounce);
    // The run goes from 0 to 1 in both cases, so on a loss of focus it is turned round: progress
    // 0.25 gives a blend of 0.75.
    connect(_focusRun, &ClockAnimation::ticked, this, [this](double progress) {
        _focusBlend = _focused ? progress : 1 - progress;
        update();
    });
    setFocusProxy(_field);
    refreshSendLook();

    spawn(ComposerEmojiWarmUp::instance().run(isDm()), this, QStringLiteral("composer emoji warm-up"));
}

// The field loses focus while the widget tree is torn down; by then this object is no longer a
// MessageInput, so its slots must not run.
MessageInput::~MessageInput() {
    disconnect(_field, nullptr, this, nullptr);
    RewardMoments::composerClosed();
    // The overlay may live in the window, which outlasts the composer; the field, still to be
    // destroyed (and to lose its focus), must not reach it afterwards.
    _field->setListOverlays({});
    // Whichever overlay is already gone leaves a null pointer here, and deleting null does
    // nothing.
    delete _mentions.data();
    delete _slash.data();
    delete _emojiList.data();
    delete _formatHint.data();
}

void MessageInput::setHintText(const QString& hint) {
    _field->setHintText(hint);
}

void MessageInput::setMaxLength(int maxLength) {
    _maxLength = maxLength;
    onLengthChanged();
}

void MessageInput::setUploading(bool uploading) {
    _uploading = uploading;
    refreshActions();
    refreshSendLook();
}

void MessageInput::setCanPickFile(bool can) {
    _canPickFile = can;
    refreshActions();
}

void MessageInput::setCanCreatePoll(bool can) {
    _canCreatePoll = can;
    refreshActions();
}

void MessageInput::setCanSendAsFile(bool can) {
    _canSendAsFile = can;
    refreshSendLook();
}

// The reply is kept beyond the bar: requestFor puts its id into the request, and retranslate
// passes it in again to renew the label. An empty value hides the bar.
void MessageInput::setReply(std::optional<ComposerReply> reply) {
    _reply = std::move(reply);
    _replyBar->setVisible(_reply.has_value());
    if (_reply)
        _replyBar->setContent(l10n::tr(QStringLiteral("replying_to")) + QLatin1Char(' ') + _reply->authorName,
                              _reply->preview);
}

void MessageInput::setAttachments(const QList<PendingAttachment>& attachments) {
    _chips->setAttachments(attachments);
}

namespace {

// The clipboard's picture as it was copied (the encoded bytes when offered), else its bitmap as
// PNG; empty without one.
QByteArray clipboardPictureBytes(const QMimeData* source) {
    // The order is a ranking: a source that offers both PNG and GIF gives the PNG. A format that
    // is offered but holds no bytes is passed over.
    for (const char* format : {"image/png", "image/gif", "image/jpeg", "image/webp", "image/bmp"})
        if (source->hasFormat(QLatin1String(format)))
            if (QByteArray bytes = source->data(QLatin1String(format)); !bytes.isEmpty())
                return bytes;
    if (!source->hasImage())
        return {};
    const QImage image = qvariant_cast<QImage>(source->imageData());
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    // A null bitmap or a failed encoding counts as no picture, so the interceptor does not claim
    // the paste.
    if (image.isNull() || !image.save(&buffer, "PNG"))
        return {};
    return png;
}

// The local files of a copied file list; empty when it holds anything else.
QStringList clipboardLocalFiles(const QMimeData* source) {
    QStringList paths;
    if (!source->hasUrls())
        return paths;
    // One link that is not a local file rejects the whole list, so a mixed selection is not
    // attached in part.
    for (const QUrl& url : source->urls()) {
        if (!url.isLocalFile())
            return {};
        paths.append(url.toLocalFile());
    }
    return paths;
}

} // namespace

void MessageInput::setPasteImageHandler(PasteImageHandler handler) {
    _pasteImage = std::move(handler);
    refreshPasteInterceptor();
}

void MessageInput::setPasteFilesHandler(PasteFilesHandler handler) {
    _pasteFiles = std::move(handler);
    refreshPasteInterceptor();
}

void MessageInput::refreshPasteInterceptor() {
    if (!_pasteImage && !_pasteFiles) {
        _field->setPasteInterceptor({});
        return;
    }
    // True means that the paste was dealt with here. Files come before pictures, so a copied file
    // list that also carries a bitmap goes to the file handler as paths. The handlers are read
    // through this at the moment of the paste, not captured.
    _field->setPasteInterceptor([this](const QMimeData* source) {
        if (_pasteFiles) {
            if (const QStringList paths = clipboardLocalFiles(source); !paths.isEmpty()) {
                _pasteFiles(paths);
                return true;
            }
        }
        if (!_pasteImage)
            return false;
        QByteArray bytes = clipboardPictureBytes(source);
        if (bytes.isEmpty())
            return false;
        // Checked before the normalizing is spawned. The paste still counts as handled, so the
        // notice is all that comes of it; the limit is shown in whole units of 1,048,576 bytes.
        if (bytes.size() > kPastedImageLimit) {
            showTransientNotice(l10n::trArgs(QStringLiteral("file_too_large"),
                                             {{QStringLiteral("limit"), QString::number(kPastedImageLimit / 1'048'576)}}));
            return true;
        }
        spawn(pasteImage(std::move(bytes)), this, QStringLiteral("pasting a picture"));
        return true;
    });
}

QCoro::Task<> MessageInput::pasteImage(QByteArray bytes) {
    QPointer<MessageInput> self(this);
    QCoro::Task<QByteArray> normalizing = normalizePastedImage(std::move(bytes));
    const QByteArray normalized = co_await std::move(normalizing);
    // During the wait the composer may have been destroyed, or the handler taken away by
    // setPasteImageHandler, so both are tested again. self comes first, as _pasteImage belongs to
    // the object.
    if (!self || !_pasteImage || normalized.isEmpty())
        co_return;
    // The name follows the normalized bytes, which need not have the clipboard's format; unknown
    // ones are named clipboard_image.png.
    const QString format = detectFileFormat(normalized);
    const QString name = QStringLiteral("clipboard_image.") +
                         (format == QLatin1String("unknown") ? QStringLiteral("png") : format);
    _pasteImage(normalized, name);
}

void MessageInput::setEditing(bool editing) {
    _editBar->setVisible(editing);
}

void MessageInput::setMentionSuggestions(QList<MentionSuggestion> suggestions) {
    if (!isDm())
        _mentions->setSuggestions(std::move(suggestions));
}

bool MessageInput::isOverLimit() const {
    return _field->length() > kMessageCodePointLimit;
}

// Where a long text may go as a file the button stays usable, because send then offers that way
// out.
bool MessageInput::isSendBlocked() const {
    return !_canSendAsFile && isOverLimit();
}

bool MessageInput::isNarrow() const {
    return windowWidthOf(this) < kNarrowWindowWidth;
}

// A wide window shows the buttons whatever the flag says, so _actionsExpanded counts in a narrow
// one.
bool MessageInput::areActionsShown() const {
    return !isNarrow() || _actionsExpanded;
}

ComposerSendRequest MessageInput::requestFor(const QString& text, bool asFile) const {
    ComposerSendRequest request{text, std::nullopt, asFile};
    if (_reply)
        request.replyToMessageId = _reply->messageId;
    return request;
}

// Without a handler nothing happens and the text stays. The verdict kept also leaves the text in
// place; any other clears the field, and just sent counts as a message for the reward moments.
void MessageInput::deliver(const ComposerSendRequest& request) {
    if (!_onSend)
        return;
    const ComposerSendVerdict verdict = _onSend(request);
    if (verdict == ComposerSendVerdict::kept)
        return;
    // Cleared without it counting as typing: the user just finished.
    _clearingAfterSend = true;
    // clear() emits textChanged before it returns, so the flag has to span the call for the typing
    // slot to see it.
    _field->clear();
    _clearingAfterSend = false;
    if (verdict == ComposerSendVerdict::sent)
        RewardMoments::noteMessageSent();
}

// The field's sendRequested arrives here as well as the button's click, so a disabled button is
// not enough, and both the roll and the length are checked again. Empty text is not stopped here;
// it goes to the handler like other text.
void MessageInput::send() {
    if (isRolling())
        return;
    const QString text = _field->text();
    if (messageLength(text) > kMessageCodePointLimit) {
        if (_canSendAsFile) {
            spawn(offerSendAsFile(text), this, QStringLiteral("send as file"));
            return;
        }
        showTransientNotice(l10n::trArgs(QStringLiteral("message_too_long"),
                                         {{QStringLiteral("max"), QString::number(kMessageCodePointLimit)}}));
        return;
    }
    const QString resolved = CustomEmojiService::instance().resolveShortcodes(text, isDm());
    // The resolved text is written back before it is delivered, so if the verdict is kept the
    // field shows what was offered.
    if (resolved != text)
        _field->setText(resolved);
    deliver(requestFor(resolved, false));
    _bounce->start();
    _field->setFocus();
}

QCoro::Task<> MessageInput::offerSendAsFile(QString text) {
    // The text is held by value: it must survive the wait for the prompt, and what is sent is the
    // text the user was asked about, even if the field has changed since. A refusal leaves the
    // field alone.
    QPointer<MessageInput> self(this);
    auto asked = _prompt(this, messageLength(text));
    const bool confirmed = co_await std::move(asked);
    if (!self || !confirmed)
        co_return;
    deliver(requestFor(text, true));
    _field->setFocus();
}

void MessageInput::onTextChanged() {
    if (_rewriting)
        return;
    const std::optional<RewrittenText> rewritten =
        composer_rewrite::whileTyping(_field->text(), _field->caret());
    if (rewritten) {
        // The rewrite changes the field again; that pass has nothing left to rewrite.
        _rewriting = true;
        // Both the text and the caret signal lead back into this slot, and the flag turns those
        // nested calls away; the lists are then refreshed once, for the final text and caret.
        _field->setText(rewritten->text, rewritten->caret);
        _rewriting = false;
    }
    refreshOverlays();
}

QString MessageInput::usageHint() const {
    // isHidden() tells whether the label itself was hidden; isVisible() would also be false while
    // the whole composer is not on screen.
    return _usage->isHidden() ? QString() : _usage->text();
}

// Which list shows for the text and the caret: a command (or a bot command's value), else a
// mention, else an emoji, else perhaps the formatting strip.
void MessageInput::refreshOverlays() {
    if (!_slash || !_emojiList || !_formatHint)
        return;
    const QString text = _field->text();
    const int caret = _field->textCursor().position();
    const QList<SlashCommand> available =
        availableSlashCommands({_canCreatePoll, isDm(), isDm() ? 0 : _permissions, isDm() ? QList<Json>() : _botCommands});
    const auto setUsage = [this](const QString& usage) {
        if (!usage.isEmpty())
            _usage->setStyleSheet(QStringLiteral("color: %1;").arg(AppColors::textSecondary().name(QColor::HexArgb)));
        _usage->setText(usage);
        _usage->setVisible(!usage.isEmpty());
    };
    if (const std::optional<QString> query = composer_queries::slashQuery(text, caret)) {
        _emojiList->close();
        _mentions->close();
        _formatHint->setShown(false);
        // Emptied so that pickSlashAt takes the rows for commands and not for the values of an
        // earlier argument.
        _argSuggestions.clear();
        _slash->setCommands(matchSlashCommands(available, query->toLower()));
        setUsage(QString());
        return;
    }
    _argSuggestions = isDm() ? QList<ArgSuggestion>() : argSuggestions(_botCommands, text);
    if (!_argSuggestions.isEmpty()) {
        _emojiList->close();
        _mentions->close();
        _formatHint->setShown(false);
        // The values borrow the command list: each becomes a row at its own index, by which
        // pickSlashAt finds the suggestion again.
        QList<SlashCommand> rows;
        for (const ArgSuggestion& suggestion : std::as_const(_argSuggestions))
            rows.append({suggestion.label, suggestion.optionName, QString(), QStringLiteral("🎚️"), std::nullopt, false,
                         std::nullopt});
        _slash->setCommands(rows);
    } else {
        _slash->close();
    }
    setUsage(text.startsWith(u'/') ? slashUsageFor(available, text) : QString());
    if (_mentions->isOpen()) {
        _emojiList->close();
        return;
    }
    const std::optional<QString> emoji = composer_queries::emojiQuery(text, caret);
    if (!emoji) {
        _emojiList->close();
        // The strip needs the focus too: onFocusChanged hides it when the focus goes, and text set
        // without the focus must not bring it back.
        _formatHint->setShown(_field->hasFocus() && composer_queries::formattingHintWanted(text, caret));
        return;
    }
    _formatHint->setShown(false);
    _emojiList->setMatches(*emoji,
                           composer_queries::emojiRows(CustomEmojiService::instance().cachedEmojis(isDm()), *emoji));
}

// A command row writes the command and a space over what was typed; a suggested value goes
// after the command word, followed by a space.
void MessageInput::pickSlashAt(int index) {
    if (!_slash || index < 0 || index >= _slash->commands().size())
        return;
    const QString text = _field->text();
    QString written;
    if (!_argSuggestions.isEmpty() && index < _argSuggestions.size()) {
        // What follows the first space is replaced, so with "/roll d" typed and "d20" picked the
        // field reads "/roll d20 ". Text without a space is kept whole as the command word.
        const qsizetype space = text.indexOf(u' ');
        written = (space < 0 ? text : text.left(space)) + u' ' + _argSuggestions[index].label + u' ';
        _argSuggestions.clear();
    } else {
        // Taken by value, so that it stays whole whatever a slot of slashCommandPicked does to the
        // list. The signal goes out before the field is written.
        const SlashCommand command = _slash->commands()[index];
        written = command.name + u' ';
        emit slashCommandPicked(command.name, command.botId.value_or(QString()));
    }
    // written is complete by now, so closing may empty the list. setText then leads to
    // onTextChanged, which decides anew which list suits the new text.
    _slash->close();
    _field->setText(written);
    _field->setFocus();
}

void MessageInput::setCanAttachGif(bool can) {
    _canAttachGif = can;
    refreshActions();
}

void MessageInput::openGifPicker() {
    QPointer<MessageInput> self(this);
    GifPickerDialog::pick(this, [self](const QString& url) {
        if (self)
            emit self->gifPicked(url);
    });
}

// A new roll replaces one still running: its face timer is cancelled, its done callback is dropped
// uncalled, and the raised generation number turns its pending single shots into no-ops. Each
// timer callback therefore compares the number it captured before it touches the state.
void MessageInput::playRollAnimation(const DiceResult& result, std::function<void()> done) {
    Clock& clock = Clock::instance();
    if (_rollTimer)
        clock.cancel(_rollTimer);
    const int generation = ++_rollGeneration;
    _rollResult = result;
    _rollDone = std::move(done);
    const auto randomFaces = [this] {
        QList<qint64> faces;
        // At least one side, since bounded() excludes its argument: 6 sides give 0 to 5, plus 1
        // makes 1 to 6, and a single side gives 1.
        const qint64 sides = std::max<qint64>(1, _rollResult->spec.sides);
        for (qint64 i = 0; i < _rollResult->spec.count; ++i)
            faces.append(1 + qint64(_rollRandom.bounded(quint32(sides))));
        return faces;
    };
    showRollFaces(randomFaces());
    _rollTimer = clock.periodic(kRollFaceMs, this, [this, generation, randomFaces] {
        if (generation == _rollGeneration && _rollResult)
            showRollFaces(randomFaces());
    });
    clock.singleShot(kRollSettleMs, this, [this, generation] {
        if (generation != _rollGeneration || !_rollResult)
            return;
        // The face timer stops first, so that no random faces overwrite the real rolls.
        Clock::instance().cancel(std::exchange(_rollTimer, 0));
        showRollFaces(_rollResult->rolls);
        Clock::instance().singleShot(kRollShowResultMs, this, [this, generation] {
            if (generation != _rollGeneration || !_rollResult)
                return;
            // The callback is taken out and the roll ended before it is called, so it finds the
            // field usable and may itself start the next roll.
            std::function<void()> finished = std::exchange(_rollDone, {});
            endRoll();
            if (finished)
                finished();
        });
    });
}

void MessageInput::showRollFaces(QList<qint64> faces) {
    _rollFaces = faces;
    _rollBand->setFaces(std::move(faces));
    // The first call of a roll finds the band hidden, so it also locks the field and lays the band
    // over the box; later ones just change the faces.
    if (!_rollBand->isVisible()) {
        _field->setReadOnly(true);
        _field->setEnabled(false);
        _rollBand->setGeometry(rect().adjusted(kBoxInset, kBoxInset, -kBoxInset, -kBoxInset));
        _rollBand->show();
        _rollBand->raise();
        refreshSendLook();
    }
}

void MessageInput::endRoll() {
    // Cleared before refreshSendLook, which asks isRolling() whether the button may work again.
    _rollResult.reset();
    _rollFaces.clear();
    _rollBand->hide();
    _field->setEnabled(true);
    _field->setReadOnly(false);
    refreshSendLook();
}

void MessageInput::onLengthChanged() {
    const int length = _field->length();
    const bool near = length >= kMessageNearLimit;
    // The old state counts too: the change that brings the text back below the mark must still run
    // through, to hide the counter and refresh the button. With a mark of, say, 1800, going from
    // 1800 to 1799 does so, while 1799 to 1798 returns early.
    if (!near && !_nearLimit)
        return; // far from the limit nothing about the box changes
    _nearLimit = near;
    _counter->setVisible(near);
    _counter->setText(QStringLiteral("%1/%2").arg(length).arg(_maxLength));
    const QColor colour = isOverLimit() ? AppColors::danger() : AppColors::textSecondary();
    _counter->setStyleSheet(QStringLiteral("color: %1;").arg(colour.name(QColor::HexArgb)));
    refreshSendLook();
}

void MessageInput::onFocusChanged(bool hasFocus) {
    _focused = hasFocus;
    if (!hasFocus && _formatHint)
        _formatHint->setShown(false);
    if (hasFocus)
        _emojiPanel->setOpen(false);
    // In a narrow window the buttons fold away while the field has the focus and come back when it
    // is left. _focused is set before the run starts, since its ticks read it.
    _actionsExpanded = !hasFocus;
    _focusRun->start();
    refreshActions();
    if (hasFocus)
        emit focused();
}

void MessageInput::openAddControl() {
    if (_canPickFile && !_canCreatePoll) {
        emit pickFileRequested();
        return;
    }
    // Rebuilt on each opening, so the entries follow the current rights and language; clear() also
    // deletes the old actions and with them their connections.
    _addMenu->clear();
    if (_canPickFile)
        connect(_addMenu->addAction(l10n::tr(QStringLiteral("add_file"))), &QAction::triggered, this,
                &MessageInput::pickFileRequested);
    if (_canCreatePoll)
        connect(_addMenu->addAction(l10n::tr(QStringLiteral("create_poll"))), &QAction::triggered, this,
                &MessageInput::createPollRequested);
    // Opens above the button.
    const QSize menu = _addMenu->sizeHint();
    _addMenu->popup(_add->mapToGlobal(QPoint(0, -menu.height())));
}

// The picker gives the shortcode of a custom emoji the send path resolves, else a token or
// the unicode characters.
void MessageInput::openEmojiPicker() {
    if (_emojiList)
        _emojiList->close();
    // A narrow window has the picker in a panel under the field; it and the field's focus
    // never go together.
    if (isNarrow()) {
        // Opening clears the field's focus, and gaining the focus closes the panel in
        // onFocusChanged. This is why the panel inserts with focus set to false: taking the focus
        // would close it after each emoji.
        _emojiPanel->setOpen(!_emojiPanel->isOpen());
        if (_emojiPanel->isOpen())
            _field->clearFocus();
        return;
    }
    QPointer<MessageInput> self(this);
    CustomEmojiPickerDialog::showAnchored(_emoji, isDm(), [self](const QString& text) {
        if (self)
            self->insertAtCaret(text);
    });
}

void MessageInput::insertAtCaret(const QString& text, bool focus) {
    // A negative caret stands for the end of the text. The caret lands behind the insertion: ":)"
    // put into "ab" at 1 gives "a:)b" with the caret at 3.
    const int caret = _field->caret() < 0 ? int(_field->text().size()) : _field->caret();
    _field->setText(_field->text().insert(caret, text), caret + int(text.size()));
    if (focus)
        _field->setFocus();
}

void MessageInput::refreshActions() {
    const bool hasAdd = _canPickFile || _canCreatePoll;
    // Two separate questions: setVisible says whether a button is on offer at all, setShown
    // whether it is folded away for lack of room. The chevron gets the opposite of the others, and
    // the spinner takes the add button's place during an upload.
    _addSlot->setVisible(hasAdd && !_uploading);
    _addSpinner->setVisible(hasAdd && _uploading);
    _addSlot->setShown(areActionsShown());
    _gifSlot->setVisible(_canAttachGif && !AppModeController::isRivovur());
    _gifSlot->setShown(areActionsShown());
    _emojiSlot->setShown(areActionsShown());
    _chevronSlot->setShown(!areActionsShown());
    refreshAddTip();
}

void MessageInput::refreshAddTip() {
    _add->setToolTip(l10n::tr(_canCreatePoll ? QStringLiteral("create_poll") : QStringLiteral("add_file")));
}

// Every text the composer shows, again after each change of language.
void MessageInput::retranslate() {
    _chevron->setToolTip(l10n::tr(QStringLiteral("show_actions")));
    _emoji->setToolTip(l10n::tr(QStringLiteral("emoji")));
    _gif->setToolTip(l10n::tr(QStringLiteral("gif")));
    _send->setToolTip(l10n::tr(QStringLiteral("send")));
    refreshAddTip();
    _editBar->setContent(l10n::tr(QStringLiteral("editing_message")));
    refreshHint();
    if (_reply)
        setReply(_reply);
}

// The short hint fits the narrow shell, where the composer spans a small window.
void MessageInput::refreshHint() {
    const bool narrowShell = windowWidthOf(this) < kShortHintWindowWidth;
    _field->setHintText(
        l10n::tr(narrowShell ? QStringLiteral("type_message_short") : QStringLiteral("type_message")));
}

void MessageInput::refreshSendLook() {
    _send->setVisible(!_uploading);
    _sendSpinner->setVisible(_uploading);
    // Needs both a text that can go out in some way and no roll under way. The update() after it
    // repaints the glyph, whose colour comes from isSendBlocked().
    _send->setEnabled(!isSendBlocked() && !isRolling());
    _send->update();
}

void MessageInput::playBounce(double progress) {
    _send->setGlyphScale(sendBounceScale(progress));
}

void MessageInput::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if ((event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange) && _nearLimit)
        onLengthChanged(); // the counter's colours come from the theme
}

void MessageInput::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The band is no part of the layout, so it is placed by hand here too. Crossing the narrow
    // width changes which buttons show and which hint fits, hence the two calls after it.
    _rollBand->setGeometry(rect().adjusted(kBoxInset, kBoxInset, -kBoxInset, -kBoxInset));
    refreshActions();
    refreshHint();
}

void MessageInput::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(kComposerShadowMargin, kComposerShadowMargin,
                                               -kComposerShadowMargin, -kComposerShadowMargin);
    // The shadow goes first, as the filled box has to cover the part of it that lies beneath.
    paintBoxShadows(painter, box, kComposerRadius,
                    {BoxShadow{QColor(0, 0, 0, AppColors::isLight() ? 28 : 70), {0, 2}, 8}});
    const QColor border = composerBlend(composerFaded(AppColors::divider(), 0.5),
                                        composerFaded(AppColors::primary(), 0.5), _focusBlend);
    painter.setPen(QPen(border, 1.5));
    painter.setBrush(AppColors::inputFill());
    // The pen is centred on its path, so half of its 1.5 px, 0.75, is taken off each side to keep
    // the stroke inside the box.
    painter.drawRoundedRect(box.adjusted(0.75, 0.75, -0.75, -0.75), kComposerRadius, kComposerRadius);
}

} // namespace belmiq
