/*
 * Builds the sheet a long press opens for one message and carries out what is picked in it.
 * MessageActionSheet::open creates the sheet; the constructor turns the list from
 * messageSheetEntries into buttons that emit chosen, and adds emoji buttons with signals of their
 * own. open ties those signals to the caller's handlers: an entry that messageActionOf maps goes
 * to trigger, while copying text and copying or downloading a picture are done here. The sheet
 * deletes itself on close, so code that runs later reaches it through a QPointer.
 */
#include "features/chat/widgets/actions/message_action_sheet.h"

#include "core/constants/app_colors.h"
#include "core/l10n/translations.h"
#include "core/theme/app_fonts.h"
#include "core/utils/platform/file_transfer.h"
#include "core/utils/spawn.h"
#include "core/utils/transient_notice.h"
#include "features/chat/services/chat_message_actions.h"
#include "features/chat/widgets/actions/image_copy_notice.h"

#include <QClipboard>
#include <QEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace belmiq {

// The order of the appends is the order on screen. One's own text message with the other inputs at
// their defaults gives reply, copy, forward, edit, pinForMe, remove; someone else's gives reply,
// copy, forward, pinForMe, report. Keep reply beside copy and the two picture entries together:
// they share rows, so one added later would jump up into the row its partner opened.
QList<SheetEntry> messageSheetEntries(const MessageActionInputs& in) {
    QList<SheetEntry> entries{SheetEntry::reply};
    if (!in.mediaOnly)
        entries << SheetEntry::copy;
    if (in.imageUrl)
        entries << SheetEntry::copyImage << SheetEntry::downloadImage;
    entries << SheetEntry::forward;
    // The right to manage messages does not stand in for ownership here, as it does for remove
    // below.
    if (in.isOwn && !in.mediaOnly && in.canEdit)
        entries << SheetEntry::edit;
    if (in.canPinForMe)
        entries << SheetEntry::pinForMe;
    if (in.canManageMessages)
        entries << SheetEntry::pin;
    // The sheet keeps "report" in self-hosted mode too; the dialog then says that nobody takes
    // reports there.
    if (!in.isOwn && in.reportable)
        entries << SheetEntry::report;
    if (in.isOwn || in.canManageMessages)
        entries << SheetEntry::remove;
    return entries;
}

// An empty result tells open that the entry is not for handlers.trigger and that the sheet's own
// code has to do it. A new SheetEntry needs a case here: without one it falls through to the last
// return, and open would then treat it as a text copy.
std::optional<MessageAction> messageActionOf(SheetEntry entry) {
    switch (entry) {
    case SheetEntry::reply:
        return MessageAction::reply;
    case SheetEntry::copy:
    case SheetEntry::copyImage:
    case SheetEntry::downloadImage:
        return std::nullopt;
    case SheetEntry::forward:
        return MessageAction::forward;
    case SheetEntry::edit:
        return MessageAction::edit;
    case SheetEntry::pinForMe:
        return MessageAction::pinForMe;
    case SheetEntry::pin:
        return MessageAction::pin;
    case SheetEntry::report:
        return MessageAction::report;
    case SheetEntry::remove:
        return MessageAction::remove;
    }
    return std::nullopt;
}

// Built on the first call and kept from then on, so the returned reference stays valid. An emoji's
// position becomes the number in its button's object name, so reordering the list changes which
// emoji sheet_reaction_0 stands for.
const QStringList& MessageActionSheet::quickReactions() {
    static const QStringList emoji{QStringLiteral("👍"), QStringLiteral("\u2764\uFE0F"),
                                   QStringLiteral("😂"), QStringLiteral("😮"),
                                   QStringLiteral("🔥"), QStringLiteral("🎉")};
    return emoji;
}

namespace {

// The notice says how it went only while the sheet still shows: one the user closed meanwhile
// is left alone.
QCoro::Task<> copyImageFromSheet(QPointer<MessageActionSheet> sheet, QString url) {
    // The sheet may close and delete itself during this wait. The QPointer is null once it is
    // deleted, and isVisible covers a sheet that is closed but not yet deleted. Both parameters
    // are taken by value so that they live in the coroutine's frame across the wait.
    const bool copied = co_await copyImageToClipboard(url);
    if (!sheet || !sheet->isVisible())
        co_return;
    // A failed copy closes the sheet too; the notice is what tells the two outcomes apart.
    sheet->close();
    showImageCopyOutcome(copied);
}

QCoro::Task<> downloadImage(QString url) {
    co_await downloadUrl(url);
}

QString sheetLabelKey(SheetEntry entry, const MessageActionInputs& in) {
    switch (entry) {
    case SheetEntry::reply:
        return QStringLiteral("reply");
    case SheetEntry::copy:
        return QStringLiteral("copy");
    case SheetEntry::copyImage:
        return QStringLiteral("copy_image");
    case SheetEntry::downloadImage:
        return QStringLiteral("download_image");
    case SheetEntry::forward:
        return QStringLiteral("forward");
    case SheetEntry::edit:
        return QStringLiteral("edit");
    case SheetEntry::pinForMe:
        return in.isPinnedForMe ? QStringLiteral("unpin_for_me") : QStringLiteral("pin_for_me");
    case SheetEntry::pin:
        return in.isPinned ? QStringLiteral("unpin") : QStringLiteral("pin");
    case SheetEntry::report:
        return QStringLiteral("report");
    case SheetEntry::remove:
        return QStringLiteral("delete");
    }
    return {};
}

} // namespace

// The parent must not be null: the sheet watches its size and takes its own position and width
// from it.
MessageActionSheet::MessageActionSheet(const MessageActionInputs& inputs, bool offersAllEmoji,
                                       QWidget* parent)
    : QFrame(parent, Qt::Popup)
    , _entries(messageSheetEntries(inputs)) {
    setObjectName(QStringLiteral("message_action_sheet"));
    // Closing only schedules the deletion, so the click handlers below can close first and still
    // emit from this object.
    setAttribute(Qt::WA_DeleteOnClose);
    setStyleSheet(
        QStringLiteral("QFrame#message_action_sheet { background: %1; border-top-left-radius: 16px; "
                       "border-top-right-radius: 16px; border: 1px solid %2; }"
                       "QPushButton, QToolButton { background: transparent; border: none; color: %3; "
                       "text-align: left; padding: 10px 16px; } QPushButton:hover, QToolButton:hover { "
                       "background: %4; }")
            .arg(AppColors::cardBackground().name(QColor::HexArgb),
                 AppColors::divider().name(QColor::HexArgb), AppColors::onSurface().name(QColor::HexArgb),
                 AppColors::onSurfaceAlpha(0.08).name(QColor::HexArgb)));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(8, 12, 8, 12);
    column->setSpacing(0);
    QHBoxLayout* firstRow = nullptr;
    QHBoxLayout* imageRow = nullptr;
    for (const SheetEntry entry : std::as_const(_entries)) {
        auto* button = new QPushButton(l10n::tr(sheetLabelKey(entry, inputs)), this);
        // Default inputs leave both pin flags false, so the name does not follow the pin state: a
        // pinned message's entry reads as the "unpin" label but is still called sheet_pin. The
        // remove entry is named after its key, sheet_delete.
        button->setObjectName(QStringLiteral("sheet_") + sheetLabelKey(entry, {}));
        button->setFont(appFont(15));
        button->setCursor(Qt::PointingHandCursor);
        // A style set on the button itself overrides just the text colour; padding and hover still
        // come from the sheet's style.
        if (entry == SheetEntry::report || entry == SheetEntry::remove)
            button->setStyleSheet(
                QStringLiteral("color: %1;").arg(AppColors::danger().name(QColor::HexArgb)));
        connect(button, &QPushButton::clicked, this, [this, entry] {
            // A picture's copy closes the sheet once it is done.
            if (entry != SheetEntry::copyImage)
                close();
            emit chosen(entry);
        });
        // Reply and copy share the first row, the picture's copy and download the next.
        if (entry == SheetEntry::reply || entry == SheetEntry::copy) {
            // The row is made when its first button arrives, which fixes its place in the column.
            // Without a copy entry, reply fills the row alone; with one, the equal stretch divides
            // the space between them.
            if (!firstRow) {
                firstRow = new QHBoxLayout;
                column->addLayout(firstRow);
            }
            firstRow->addWidget(button, 1);
        } else if (entry == SheetEntry::copyImage || entry == SheetEntry::downloadImage) {
            if (!imageRow) {
                imageRow = new QHBoxLayout;
                column->addLayout(imageRow);
            }
            imageRow->addWidget(button, 1);
        } else {
            column->addWidget(button);
        }
    }
    auto* divider = new QFrame(this);
    divider->setFixedHeight(1);
    divider->setStyleSheet(
        QStringLiteral("background: %1; border: none;").arg(AppColors::divider().name(QColor::HexArgb)));
    column->addWidget(divider);
    auto* emojiRow = new QHBoxLayout;
    for (qsizetype i = 0; i < quickReactions().size(); ++i) {
        auto* button = new QToolButton(this);
        button->setObjectName(QStringLiteral("sheet_reaction_%1").arg(i));
        button->setText(quickReactions()[i]);
        QFont emojiFont = appFont(22);
        emojiFont.setFamilies(QStringList{QStringLiteral("Noto Color Emoji")} + appFontFamilies());
        button->setFont(emojiFont);
        const QString emoji = quickReactions()[i];
        connect(button, &QToolButton::clicked, this, [this, emoji] {
            close();
            emit reactionChosen(emoji);
        });
        emojiRow->addWidget(button);
    }
    column->addLayout(emojiRow);
    if (offersAllEmoji) {
        auto* all = new QPushButton(QStringLiteral("☺  ") + l10n::tr(QStringLiteral("all_emojis")), this);
        all->setObjectName(QStringLiteral("sheet_all_emojis"));
        connect(all, &QPushButton::clicked, this, [this] {
            close();
            emit allEmojiRequested();
        });
        column->addWidget(all);
    }
    // The sheet is a separate window that no layout of the parent moves, so eventFilter calls
    // place again whenever the parent is resized.
    parent->installEventFilter(this);
    place();
    raise();
}

void MessageActionSheet::place() {
    // A popup: a press outside closes it, as a tap on the dimmed conversation would.
    QWidget* host = parentWidget();
    // A popup's geometry is in screen coordinates, hence mapToGlobal. With a host 400 wide and 700
    // high and a size hint 300 high, the sheet is 400 wide, starts 400 below the host's top and
    // ends at its bottom edge.
    const int height = sizeHint().height();
    setGeometry(QRect(host->mapToGlobal(QPoint(0, host->height() - height)), QSize(host->width(), height)));
}

bool MessageActionSheet::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        place();
    // The resize is only observed: the base class's answer is passed on, so the host still handles
    // its own event.
    return QFrame::eventFilter(watched, event);
}

MessageActionSheet* MessageActionSheet::open(QWidget* host, const MessageActionInputs& inputs, bool isDm,
                                             Handlers handlers) {
    // Read here only to decide whether the "all_emojis" button is offered; the click looks the
    // picker up again.
    const ChatMessageActions::EmojiPicker& picker = ChatMessageActions::emojiPicker();
    auto* sheet = new MessageActionSheet(inputs, bool(picker), host);
    // Empty only when the message has no picture, and then the sheet has no picture entry that
    // could use it.
    const QString imageUrl = inputs.imageUrl.value_or(QString());
    // With host as the context the connection ends when host is destroyed. The handlers are copied
    // into the lambda, so they outlive this call; they are called without a test, so the caller
    // has to set them.
    connect(sheet, &MessageActionSheet::chosen, host,
            [handlers, imageUrl, sheet = QPointer<MessageActionSheet>(sheet)](SheetEntry entry) {
                if (const std::optional<MessageAction> action = messageActionOf(entry)) {
                    handlers.trigger(*action);
                    return;
                }
                if (entry == SheetEntry::copyImage) {
                    spawn(copyImageFromSheet(sheet, imageUrl), nullptr, QStringLiteral("copying an image"));
                    return;
                }
                if (entry == SheetEntry::downloadImage) {
                    spawn(downloadImage(imageUrl), nullptr, QStringLiteral("downloading an image"));
                    return;
                }
                // Only the copy entry gets this far. The text is asked for at the click, not when
                // the sheet opens; without a text the clipboard keeps what it had and no notice
                // appears.
                if (const std::optional<QString> text = handlers.copyText()) {
                    QGuiApplication::clipboard()->setText(*text);
                    showTransientNotice(
                        TransientNotice{l10n::tr(QStringLiteral("message_copied")), 1000, {}, {}});
                }
            });
    connect(sheet, &MessageActionSheet::reactionChosen, host, handlers.react);
    // The picker may answer after the sheet is gone, so nothing here uses the sheet. host is
    // checked before the picker opens and again when an emoji arrives, and an empty emoji counts
    // as no choice.
    connect(sheet, &MessageActionSheet::allEmojiRequested, host, [host = QPointer<QWidget>(host), isDm, handlers] {
        if (const ChatMessageActions::EmojiPicker& full = ChatMessageActions::emojiPicker(); full && host)
            full(host, isDm, [host, react = handlers.react](const QString& emoji) {
                if (host && !emoji.isEmpty())
                    react(emoji);
            });
    });
    sheet->show();
    return sheet;
}

} // namespace belmiq
