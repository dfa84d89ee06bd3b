/*
 * Holds the dialogs and the popup that a message's actions open: naming a new thread, reading the
 * edit history, confirming a delete and picking a quick reaction. The first three are coroutines
 * that wait for their dialog and hand back its answer where there is one. EditHistoryDialog starts
 * load from its constructor, shows a spinner meanwhile and swaps in the page showHistory builds.
 * QuickReactionPopup reports through signals instead, which openOver ties to the caller's react
 * function. The thread dialog, the history dialog and the popup delete themselves on close, so
 * results are copied out first and later callbacks check a QPointer.
 */
#include "features/chat/widgets/actions/message_dialogs.h"

#include "core/constants/app_colors.h"
#include "core/l10n/translations.h"
#include "core/services/message_service.h"
#include "core/theme/app_fonts.h"
#include "core/utils/spawn.h"
#include "features/chat/services/chat_message_actions.h"
#include "shared/widgets/confirm_dialog.h"
#include "shared/widgets/busy_ring.h"
#include "shared/widgets/dialog_outcome.h"

#include <QDateTime>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace belmiq {

namespace {

// Word wrap keeps long messages inside the dialog's width, and the transparent background lets the
// dialog's own colour show through.
QLabel* dialogLabel(const QString& text, int size, const QColor& color, QWidget* parent, bool bold = false) {
    auto* label = new QLabel(text, parent);
    // Message text passes through here. Without the plain format QLabel would guess, and a message
    // holding markup such as <b> could be rendered instead of shown as written.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    QFont font = appFont(size);
    if (bold)
        font.setWeight(QFont::DemiBold);
    label->setFont(font);
    label->setStyleSheet(
        QStringLiteral("color: %1; background: transparent;").arg(color.name(QColor::HexArgb)));
    return label;
}

QFrame* dialogDivider(QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setFixedHeight(1);
    line->setStyleSheet(QStringLiteral("background: %1;").arg(AppColors::divider().name(QColor::HexArgb)));
    return line;
}

} // namespace

// ---- thread name ----

QCoro::Task<std::optional<QString>> askThreadName(QWidget* parent, QString defaultName) {
    // Deletes itself on close, which can happen before the coroutine resumes, so after the wait
    // neither the dialog nor its field may be touched.
    QPointer<QDialog> dialog = new QDialog(parent);
    dialog->setObjectName(QStringLiteral("create_thread_dialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(l10n::tr(QStringLiteral("create_thread")));
    dialog->setMinimumWidth(360);
    auto* column = new QVBoxLayout(dialog);
    column->setContentsMargins(24, 20, 24, 16);
    column->setSpacing(12);
    column->addWidget(
        dialogLabel(l10n::tr(QStringLiteral("create_thread")), 17, AppColors::onSurface(), dialog, true));
    auto* field = new QLineEdit(defaultName, dialog);
    field->setObjectName(QStringLiteral("thread_name_field"));
    field->setPlaceholderText(l10n::tr(QStringLiteral("thread_name")));
    column->addWidget(field);
    auto* buttons = new QDialogButtonBox(dialog);
    auto* cancel = buttons->addButton(l10n::tr(QStringLiteral("cancel")), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("create_thread_cancel"));
    auto* create = buttons->addButton(l10n::tr(QStringLiteral("create")), QDialogButtonBox::AcceptRole);
    create->setObjectName(QStringLiteral("create_thread_confirm"));
    create->setDefault(true);
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    QObject::connect(field, &QLineEdit::returnPressed, dialog, &QDialog::accept);
    column->addWidget(buttons);
    // Carries the name out of the dialog. The accepted handler copies the field's text while the
    // field still exists, and the coroutine's own share keeps the string alive after the dialog
    // and its connections are gone.
    auto name = std::make_shared<QString>();
    QObject::connect(dialog, &QDialog::accepted, dialog, [name, field] { *name = field->text().trimmed(); });
    field->setFocus();
    // With the suggested name selected, typing replaces it and Enter alone accepts it.
    field->selectAll();
    const std::optional<int> result = co_await openDialogAndWait(dialog);
    // A missing result counts as a cancel. An accepted blank field gives an empty string rather
    // than nullopt, so the caller can tell the two apart.
    if (!result || *result != QDialog::Accepted)
        co_return std::nullopt;
    co_return *name;
}

// ---- edit history ----

QString EditHistoryDialog::timeStampText(const Json& record) {
    // Falls back in steps: a missing or non-text stamp gives an empty string, a text that does not
    // parse is shown as it came, and a valid one is turned into local time. A stamp of 10:30 UTC
    // reads 12:30 on a machine two hours ahead.
    const auto found = record.find("edited_at");
    if (found == record.end() || !found->is_string())
        return QString();
    const QString raw = jsonToQString(*found);
    const QDateTime at = QDateTime::fromString(raw, Qt::ISODateWithMs);
    if (!at.isValid())
        return raw;
    return at.toLocalTime().toString(QStringLiteral("dd.MM.yyyy HH:mm"));
}

EditHistoryDialog::EditHistoryDialog(QString messageId, QString currentContent, MessageService& service,
                                     QWidget* parent)
    : QDialog(parent)
    , _messageId(std::move(messageId))
    , _currentContent(std::move(currentContent))
    , _service(service) {
    setObjectName(QStringLiteral("edit_history_dialog"));
    setWindowTitle(l10n::tr(QStringLiteral("edit_history")));
    QWidget* window = parent ? parent->window() : nullptr;
    // Judged once, by the width of the parent's window at opening: 599 fills the window, 600 gives
    // an ordinary dialog. Without a parent it is an ordinary dialog too.
    _fullScreen = window && window->width() < 600;
    const QColor background = AppColors::isLight() ? AppColors::cardBackground() : QColor(0xFF1E1E3A);
    setStyleSheet(QStringLiteral("QDialog#edit_history_dialog { background: %1; }")
                      .arg(background.name(QColor::HexArgb)));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(_fullScreen ? 0 : 24, _fullScreen ? 0 : 20, _fullScreen ? 0 : 24,
                               _fullScreen ? 0 : 12);
    column->setSpacing(12);
    if (_fullScreen) {
        // A close button in a top bar takes the place of the button row built further down. Both
        // use the object name edit_history_close, but only one of them is made for a given dialog.
        auto* bar = new QWidget(this);
        auto* row = new QHBoxLayout(bar);
        row->setContentsMargins(8, 8, 16, 8);
        auto* close = new QToolButton(bar);
        close->setObjectName(QStringLiteral("edit_history_close"));
        close->setText(QStringLiteral("✕"));
        close->setAutoRaise(true);
        connect(close, &QToolButton::clicked, this, &QDialog::reject);
        row->addWidget(close);
        row->addWidget(
            dialogLabel(l10n::tr(QStringLiteral("edit_history")), 17, AppColors::onSurface(), bar, true), 1);
        column->addWidget(bar);
        // window cannot be null here, since _fullScreen is only true when there is one.
        setGeometry(window->geometry());
    } else {
        column->addWidget(
            dialogLabel(l10n::tr(QStringLiteral("edit_history")), 17, AppColors::onSurface(), this, true));
    }
    // The stack starts with the spinner as its only and so current page; showHistory adds the
    // second page and switches to it.
    _body = new QStackedWidget(this);
    _body->setObjectName(QStringLiteral("edit_history_body"));
    auto* spinnerPage = new QWidget(_body);
    auto* spinnerRow = new QHBoxLayout(spinnerPage);
    spinnerRow->addStretch(1);
    spinnerRow->addWidget(new BusyRing(28, 3, spinnerPage));
    spinnerRow->addStretch(1);
    _body->addWidget(spinnerPage);
    // The fixed width gives the ordinary dialog its size whatever the texts inside; in full screen
    // the body follows the window instead.
    if (!_fullScreen)
        _body->setFixedWidth(400);
    _body->setMinimumHeight(120);
    column->addWidget(_body, 1);
    if (!_fullScreen) {
        auto* buttons = new QDialogButtonBox(this);
        auto* close = buttons->addButton(l10n::tr(QStringLiteral("close")), QDialogButtonBox::RejectRole);
        close->setObjectName(QStringLiteral("edit_history_close"));
        connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
        column->addWidget(buttons);
    }
    // Started last because the result goes into _body, which has to exist by then.
    spawn(load(), this, QStringLiteral("loading the edit history"));
}

// Fetches the records and shows them, unless the dialog went away during the wait.
QCoro::Task<> EditHistoryDialog::load() {
    // Set up before the wait and tested after it: once the dialog is gone, no member may be
    // touched, and showHistory would use several.
    StillShown shown(this);
    // Kept as a named task and moved into the co_await, for the reason given in
    // askToDeleteMessage.
    QCoro::Task<QList<Json>> loading = _service.getEditHistory(_messageId);
    const QList<Json> history = co_await std::move(loading);
    if (!shown)
        co_return;
    showHistory(history);
}

// Builds the page that replaces the spinner. Records keep the order they arrive in, and the
// current text closes the list: two records give time, old text, divider, time, old text, divider,
// the "current" caption and the current text.
void EditHistoryDialog::showHistory(const QList<Json>& history) {
    _loading = false;
    QWidget* page = nullptr;
    if (history.isEmpty()) {
        auto* label =
            dialogLabel(l10n::tr(QStringLiteral("no_edit_history")), 14, AppColors::textSecondary(), _body);
        label->setObjectName(QStringLiteral("no_edit_history"));
        label->setAlignment(Qt::AlignCenter);
        page = label;
    } else {
        auto* scroll = new QScrollArea(_body);
        scroll->setObjectName(QStringLiteral("edit_history_list"));
        // Lets the content take the viewport's width, which the wrapped labels need to break their
        // lines there instead of scrolling sideways.
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setStyleSheet(QStringLiteral("background: transparent;"));
        auto* content = new QWidget(scroll);
        auto* column = new QVBoxLayout(content);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(8);
        for (qsizetype i = 0; i < history.size(); ++i) {
            if (i > 0)
                column->addWidget(dialogDivider(content));
            const Json& record = history[i];
            auto* time = dialogLabel(timeStampText(record), 12, AppColors::textTertiary(), content);
            time->setObjectName(QStringLiteral("edit_history_time"));
            column->addWidget(time);
            const auto old = record.find("old_content");
            // A record without a text in old_content still gets its time and an empty label, so no
            // edit drops out of the list.
            const QString text = old != record.end() && old->is_string() ? jsonToQString(*old) : QString();
            auto* body = dialogLabel(text, 14, AppColors::onSurface(), content);
            body->setObjectName(QStringLiteral("edit_history_old"));
            column->addWidget(body);
        }
        column->addWidget(dialogDivider(content));
        column->addWidget(dialogLabel(l10n::tr(QStringLiteral("edit_history_current")), 12,
                                      AppColors::primary(), content, true));
        auto* current = dialogLabel(_currentContent, 14, AppColors::onSurface(), content);
        current->setObjectName(QStringLiteral("edit_history_current"));
        column->addWidget(current);
        // Takes up spare height, so a short history stays at the top instead of spreading over the
        // page.
        column->addStretch(1);
        scroll->setWidget(content);
        page = scroll;
    }
    // The page has to be in the stack before it can be made current. The spinner page stays in the
    // stack, hidden.
    _body->addWidget(page);
    _body->setCurrentWidget(page);
    // Sent last, so a listener finds the finished page already showing.
    emit loaded();
}

QCoro::Task<> openEditHistory(QWidget* parent, QString messageId, QString currentContent,
                              MessageService& service) {
    QPointer<EditHistoryDialog> dialog =
        new EditHistoryDialog(std::move(messageId), std::move(currentContent), service, parent);
    // Set here and not in the constructor, so the dialog deletes itself only when opened this way;
    // code that constructs one directly decides its lifetime itself.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    co_await openDialogAndWait(dialog, OutsideClick::closes);
}

// Only asks: nothing is deleted here, and the caller acts on the answer.
QCoro::Task<bool> askToDeleteMessage(QWidget* parent) {
    // Temporaries inside a co_await expression are destroyed twice: the question is made first.
    ConfirmQuestion question{QStringLiteral("delete_message"),
                             l10n::tr(QStringLiteral("delete")),
                             l10n::tr(QStringLiteral("confirm_delete_message")),
                             l10n::tr(QStringLiteral("cancel")),
                             l10n::tr(QStringLiteral("delete")),
                             true};
    QCoro::Task<bool> asking = ConfirmDialog::ask(parent, std::move(question));
    co_return co_await std::move(asking);
}

// ---- quick reactions ----

void QuickReactionPopup::openOver(QWidget* parent, QWidget* list, const QRect& box, QWidget* pickerAnchor, bool isDm,
                                  std::function<void(const QString& emoji)> react) {
    // Decides whether the popup offers the full picker; the click on that button looks the picker
    // up again, as it may have changed by then.
    const ChatMessageActions::EmojiPicker& picker = ChatMessageActions::emojiPicker();
    auto* popup = new QuickReactionPopup(ChatMessageActions::quickReactions(), bool(picker), parent);
    // box is in the list's coordinates while a popup is placed on the screen. The popup's right
    // edge lands 16 left of the box's: with the list at screen x 100 and box.right() at 600, that
    // is 684, and the 300 wide popup starts at 384.
    const QPoint topRight = list->mapToGlobal(QPoint(box.right() - 16, box.top()));
    popup->move(topRight.x() - popup->width(), topRight.y());
    // With parent as the context, a pick no longer reaches react once parent is destroyed.
    QObject::connect(popup, &QuickReactionPopup::picked, parent, react);
    QObject::connect(popup, &QuickReactionPopup::allRequested, parent,
                     [anchor = QPointer<QWidget>(pickerAnchor), isDm, react] {
                         const ChatMessageActions::EmojiPicker& all = ChatMessageActions::emojiPicker();
                         if (!all || !anchor)
                             return;
                         // The picker may answer much later, so the anchor is checked again then,
                         // and an empty emoji is dropped.
                         all(anchor, isDm, [anchor, react](const QString& emoji) {
                             if (anchor && !emoji.isEmpty())
                                 react(emoji);
                         });
                     });
    popup->show();
}

// Lays the emoji out in a grid and makes each button close the popup before it reports. Deletion
// on close is only scheduled, so the signal after close() still leaves a living object.
QuickReactionPopup::QuickReactionPopup(const QStringList& emoji, bool offersAll, QWidget* parent)
    : QFrame(parent, Qt::Popup) {
    setObjectName(QStringLiteral("quick_reaction_popup"));
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedWidth(300);
    setStyleSheet(
        QStringLiteral(
            "QFrame#quick_reaction_popup { background: %1; border: 1px solid %2; border-radius: 10px; }"
            "QToolButton { border: none; border-radius: 6px; background: transparent; }"
            "QToolButton:hover { background: %3; }")
            .arg(AppColors::cardBackground().name(QColor::HexArgb),
                 AppColors::divider().name(QColor::HexArgb),
                 AppColors::onSurfaceAlpha(0.10).name(QColor::HexArgb)));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(8, 8, 8, 8);
    column->setSpacing(6);
    auto* grid = new QGridLayout;
    grid->setSpacing(2);
    constexpr int kColumns = 8;
    for (qsizetype i = 0; i < emoji.size(); ++i) {
        auto* button = new QToolButton(this);
        button->setObjectName(QStringLiteral("quick_reaction_%1").arg(i));
        button->setText(emoji[i]);
        // The colour emoji font first: the text fonts carry plain outlines of some emoji.
        QFont emojiFont = appFont(20);
        emojiFont.setFamilies(QStringList{QStringLiteral("Noto Color Emoji")} + appFontFamilies());
        button->setFont(emojiFont);
        button->setFixedSize(34, 34);
        button->setCursor(Qt::PointingHandCursor);
        // A copy for the click handler, because the emoji list belongs to the caller and need not
        // outlive the constructor.
        const QString chosen = emoji[i];
        connect(button, &QToolButton::clicked, this, [this, chosen] {
            close();
            emit picked(chosen);
        });
        // Fills row by row: index 7 ends the first row, index 8 starts the second and index 9
        // stands at row 1, column 1.
        grid->addWidget(button, int(i / kColumns), int(i % kColumns));
    }
    column->addLayout(grid);
    if (offersAll) {
        column->addWidget(dialogDivider(this));
        auto* all = new QToolButton(this);
        all->setObjectName(QStringLiteral("quick_reaction_all"));
        all->setText(QStringLiteral("☺  ") + l10n::tr(QStringLiteral("all_emojis")));
        all->setToolButtonStyle(Qt::ToolButtonTextOnly);
        all->setCursor(Qt::PointingHandCursor);
        all->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        all->setStyleSheet(
            QStringLiteral("color: %1; padding: 6px;").arg(AppColors::onSurface().name(QColor::HexArgb)));
        connect(all, &QToolButton::clicked, this, [this] {
            close();
            emit allRequested();
        });
        column->addWidget(all);
    }
    // Gives the popup its final height from the finished layout before it is shown; the width
    // stays at the fixed 300 that openOver counts on.
    adjustSize();
}

} // namespace belmiq
