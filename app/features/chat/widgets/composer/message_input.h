#pragma once

#include "core/utils/text/dice_result.h"
#include "features/chat/models/mention_suggestion.h"
#include "features/chat/utils/slash_command_catalogue.h"
#include "features/chat/widgets/composer/composer_send_request.h"

#include <QPointer>
#include <QRandomGenerator>
#include <QWidget>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

class QLabel;
class QMenu;

namespace belmiq {

class AnimatedActionSlot;
class ComposerAttachmentChips;
struct PendingAttachment;
class ClockAnimation;
class ComposerContextBar;
class ComposerField;
class ComposerIconButton;
class BusyRing;
class ComposerEmojiPanel;
class ComposerRollBand;
class EmojiSuggestionOverlay;
class FormatHintStrip;
class MentionOverlay;
class SlashCommandOverlay;

// The message composer of a channel or a direct-message conversation: the field with its key
// map, the edit and reply bars, the add control, the length counter and the send button. It
// rewrites emoticons and emoji short names as the user types, checks the length limit on
// send (offering to send an over-long text as a file where the host can take files) and hands
// the finished text to the host, which does all the sending. A text leaves the composer only
// when the host takes it.
class MessageInput : public QWidget {
    Q_OBJECT
public:
    enum class Host { channel, directMessage };
    using SendHandler = std::function<ComposerSendVerdict(const ComposerSendRequest&)>;
    // Asks whether to send an over-long text (of `codePoints`) as a file.
    using SendAsFilePrompt = std::function<QCoro::Task<bool>(QWidget* parent, int codePoints)>;

    // Below this window width the action buttons fold away while the field has focus.
    static constexpr int kNarrowWindowWidth = 600;
    static constexpr int kShortHintWindowWidth = 992;
    // The room around the drawn box for its shadow.
    static constexpr int kBoxInset = 8;

    explicit MessageInput(Host host, QWidget* parent = nullptr);
    ~MessageInput() override;

    // The text lives here: hosts read and fill it, drafts bind to it.
    ComposerField* field() const { return _field; }
    bool isDm() const { return _host == Host::directMessage; }

    void setSendHandler(SendHandler handler) { _onSend = std::move(handler); }
    void setHintText(const QString& hint);
    // The counter's denominator; the limit itself stays 4,000.
    void setMaxLength(int maxLength);
    // An attachment is uploading: the add and send buttons become spinners.
    void setUploading(bool uploading);
    // Which add entries exist; with neither the add control is absent.
    void setCanPickFile(bool can);
    void setCanCreatePoll(bool can);
    // Whether an over-long text may be offered as a file.
    void setCanSendAsFile(bool can);
    void setReply(std::optional<ComposerReply> reply);
    const std::optional<ComposerReply>& reply() const { return _reply; }
    // The host's pending attachments, shown as chips above the field.
    void setAttachments(const QList<PendingAttachment>& attachments);
    ComposerAttachmentChips* attachmentChips() const { return _chips; }
    // The emoji picker under the field on a narrow window.
    ComposerEmojiPanel* emojiPanel() const { return _emojiPanel; }
    // A picture pasted with Ctrl+V goes here as (bytes, "clipboard_image.<ext>"); none: paste
    // is text only.
    using PasteImageHandler = std::function<void(const QByteArray& bytes, const QString& name)>;
    void setPasteImageHandler(PasteImageHandler handler);
    // Files copied in a file manager and pasted go here as their local paths; none: such a
    // paste is the paths as text.
    using PasteFilesHandler = std::function<void(const QStringList& paths)>;
    void setPasteFilesHandler(PasteFilesHandler handler);
    // A pasted picture larger than this is refused with a notice, before any decoding.
    static constexpr qsizetype kPastedImageLimit = 52'428'800;
    void setEditing(bool editing);
    // The names offered after "@"; an empty list switches mentions off.
    void setMentionSuggestions(QList<MentionSuggestion> suggestions);
    // The user's permission bits in the channel, which choose the moderation commands offered.
    void setPermissions(qint64 permissions) { _permissions = permissions; }
    // The channel's bot commands (as the server lists them) for the command list.
    void setBotCommands(QList<Json> commands) { _botCommands = std::move(commands); }
    const QList<Json>& botCommands() const { return _botCommands; }
    // Shows the GIF button; a GIF chosen in its picker comes out as gifPicked.
    void setCanAttachGif(bool can);
    // The usage line of the command being typed; empty when none.
    QString usageHint() const;

    // Dice roll before the host posts: random faces every 60 ms, the real rolls at 1.3 s and
    // `done` 0.2 s later. Meanwhile the field and the send button are off. A newer roll
    // replaces this one, whose `done` then never runs.
    void playRollAnimation(const DiceResult& result, std::function<void()> done);
    bool isRolling() const { return _rollResult.has_value(); }
    const QList<qint64>& rollFaces() const { return _rollFaces; }

    // The default opens the composer's dialog.
    void setSendAsFilePrompt(SendAsFilePrompt prompt) { _prompt = std::move(prompt); }

    bool isNearLimit() const { return _nearLimit; }
    bool isOverLimit() const;
    bool isSendBlocked() const;
    bool areActionsShown() const;

    // The send path of the send button and of Enter.
    void send();

signals:
    void focused();
    void editLastOwnMessageRequested();
    void replyCancelled();
    void editCancelled();
    void pickFileRequested();
    void removeAttachmentRequested(int index);
    void createPollRequested();
    void gifPicked(const QString& url);
    // A row of the command list was picked: its name ("/roll") and, for a bot's command, the
    // bot's id (empty otherwise), so that the send can run that bot's command.
    void slashCommandPicked(const QString& name, const QString& botId);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QCoro::Task<> offerSendAsFile(QString text);
    QCoro::Task<> pasteImage(QByteArray bytes);
    void deliver(const ComposerSendRequest& request);
    ComposerSendRequest requestFor(const QString& text, bool asFile) const;
    void onTextChanged();
    void onLengthChanged();
    void onFocusChanged(bool hasFocus);
    void openAddControl();
    void openEmojiPicker();
    void openGifPicker();
    void refreshOverlays();
    void pickSlashAt(int index);
    void showRollFaces(QList<qint64> faces);
    void endRoll();
    void insertAtCaret(const QString& text, bool focus = true);
    void refreshPasteInterceptor();
    void refreshActions();
    void refreshAddTip();
    void retranslate();
    void refreshHint();
    void refreshSendLook();
    void playBounce(double progress);
    bool isNarrow() const;

    Host _host;
    bool _clearingAfterSend = false;
    SendHandler _onSend;
    SendAsFilePrompt _prompt;
    PasteImageHandler _pasteImage;
    PasteFilesHandler _pasteFiles;
    std::optional<ComposerReply> _reply;
    int _maxLength = 4000;
    bool _uploading = false;
    bool _canPickFile = false;
    bool _canCreatePoll = false;
    bool _canSendAsFile = false;
    bool _canAttachGif = false;
    qint64 _permissions = 0;
    QList<Json> _botCommands;
    QList<ArgSuggestion> _argSuggestions;
    std::optional<DiceResult> _rollResult;
    QList<qint64> _rollFaces;
    std::function<void()> _rollDone;
    int _rollTimer = 0;
    int _rollGeneration = 0;
    QRandomGenerator _rollRandom{QRandomGenerator::securelySeeded()};
    bool _focused = false;
    bool _actionsExpanded = true;
    bool _nearLimit = false;
    bool _rewriting = false;
    double _focusBlend = 0;

    ComposerContextBar* _editBar;
    ComposerContextBar* _replyBar;
    ComposerAttachmentChips* _chips;
    ComposerField* _field;
    QLabel* _counter;
    ComposerIconButton* _chevron;
    AnimatedActionSlot* _chevronSlot;
    ComposerIconButton* _add;
    AnimatedActionSlot* _addSlot;
    ComposerIconButton* _gif;
    AnimatedActionSlot* _gifSlot;
    ComposerIconButton* _emoji;
    AnimatedActionSlot* _emojiSlot;
    QLabel* _usage;
    ComposerRollBand* _rollBand;
    ComposerEmojiPanel* _emojiPanel;
    BusyRing* _addSpinner;
    ComposerIconButton* _send;
    BusyRing* _sendSpinner;
    QMenu* _addMenu;
    ClockAnimation* _bounce;
    ClockAnimation* _focusRun;
    // The lists live in the window, above the composer.
    QPointer<MentionOverlay> _mentions;
    QPointer<SlashCommandOverlay> _slash;
    QPointer<EmojiSuggestionOverlay> _emojiList;
    QPointer<FormatHintStrip> _formatHint;
};

} // namespace belmiq
