/*
 * Collects feedback text and a category in a dialog and hands them to the feedback service. Edits
 * and the start and failure of a send go through refresh(), which derives the state of the
 * controls from the text and the sending flag. A successful send accepts the dialog; a failed one
 * unlocks it with the text kept for another try. showFeedbackDialog() opens the dialog and turns
 * its result code into a bool for the caller.
 */
#include "features/rewards/widgets/feedback_dialog.h"

#include "core/constants/app_colors.h"
#include "core/l10n/translations.h"
#include "core/services/account_preferences_services.h"
#include "core/theme/app_fonts.h"
#include "core/utils/spawn.h"
#include "core/utils/transient_notice.h"
#include "shared/widgets/dialog_outcome.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTextCursor>
#include <QVBoxLayout>

namespace belmiq {

FeedbackDialog::FeedbackDialog(const QString& initialText, QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("feedback_dialog"));
    setWindowTitle(l10n::tr(QStringLiteral("feedback_title")));
    setMinimumWidth(420);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(22, 20, 22, 16);
    column->setSpacing(12);
    auto* title = new QLabel(l10n::tr(QStringLiteral("feedback_title")));
    QFont titleFont = appFont(18);
    titleFont.setBold(true);
    title->setFont(titleFont);
    column->addWidget(title);

    auto* chips = new QHBoxLayout;
    chips->setSpacing(8);
    _chips = new QButtonGroup(this);
    _chips->setExclusive(true);
    // Each string serves as the translation key's ending, the object name's ending and the
    // category passed to the service, so renaming one changes all three.
    for (const char* name : {"general", "bug", "idea", "other"}) {
        const QString category = QString::fromLatin1(name);
        auto* chip = new QPushButton(l10n::tr(QStringLiteral("feedback_category_") + category));
        chip->setObjectName(QStringLiteral("feedback_category_") + category);
        chip->setCheckable(true);
        chip->setChecked(category == _category);
        chip->setCursor(Qt::PointingHandCursor);
        chip->setStyleSheet(
            QStringLiteral("QPushButton { border: 1px solid %1; border-radius: 14px; padding: 4px 12px; }"
                           "QPushButton:checked { background: %2; border-color: %2; color: white; }")
                .arg(AppColors::divider().name(), AppColors::primary().name()));
        _chips->addButton(chip);
        // The exclusive group unchecks the previous chip, so the handler only has to remember the
        // new category.
        connect(chip, &QPushButton::clicked, this, [this, category] { _category = category; });
        chips->addWidget(chip);
    }
    chips->addStretch();
    column->addLayout(chips);

    _text = new QPlainTextEdit;
    _text->setObjectName(QStringLiteral("feedback_text"));
    _text->setPlaceholderText(l10n::tr(QStringLiteral("feedback_hint")));
    _text->setPlainText(initialText.trimmed());
    // The field's height follows the font: with a line spacing of 16 pixels it ranges from 16 * 4
    // + 12 = 76 to 16 * 8 + 12 = 140.
    const int line = QFontMetrics(_text->font()).lineSpacing();
    _text->setMinimumHeight(line * 4 + 12);
    _text->setMaximumHeight(line * 8 + 12);
    column->addWidget(_text);
    auto* notes = new QHBoxLayout;
    _tooShort = new QLabel(l10n::tr(QStringLiteral("feedback_too_short")));
    _tooShort->setObjectName(QStringLiteral("feedback_too_short"));
    _tooShort->setWordWrap(true);
    _tooShort->setStyleSheet(QStringLiteral("color: %1;").arg(AppColors::textSecondary().name()));
    notes->addWidget(_tooShort, 1);
    _counter = new QLabel;
    _counter->setStyleSheet(QStringLiteral("color: %1;").arg(AppColors::textSecondary().name()));
    notes->addWidget(_counter, 0, Qt::AlignTop | Qt::AlignRight);
    column->addLayout(notes);

    auto* actions = new QHBoxLayout;
    actions->addStretch();
    _cancel = new QPushButton(l10n::tr(QStringLiteral("cancel")));
    _cancel->setObjectName(QStringLiteral("feedback_cancel"));
    _cancel->setFlat(true);
    connect(_cancel, &QPushButton::clicked, this, [this] {
        if (!_sending)
            reject();
    });
    actions->addWidget(_cancel);
    _send = new QPushButton(l10n::tr(QStringLiteral("feedback_send")));
    _send->setObjectName(QStringLiteral("feedback_send"));
    _send->setDefault(true);
    connect(_send, &QPushButton::clicked, this,
            [this] { spawn(send(), this, QStringLiteral("sending feedback")); });
    actions->addWidget(_send);
    column->addLayout(actions);

    connect(_text, &QPlainTextEdit::textChanged, this, [this] {
        // The field takes at most 4,000 characters; a paste beyond that is cut.
        const QString text = _text->toPlainText();
        if (text.size() > kMaxLength) {
            // Setting the text would emit textChanged again and re-enter this handler. With
            // signals blocked, a text of 4,100 units is cut to 4,000 once and refresh() below runs
            // once.
            QSignalBlocker block(_text);
            _text->setPlainText(text.left(kMaxLength));
            // Replacing the text puts the cursor at the start, so it is moved back to where typing
            // goes on.
            _text->moveCursor(QTextCursor::End);
        }
        refresh();
    });
    _text->setFocus();
    refresh();
}

// Outer whitespace does not count towards the minimum: 38 letters followed by 5 spaces give 38,
// which is below 40, although the counter reads 43.
int FeedbackDialog::length() const {
    return int(_text->toPlainText().trimmed().size());
}

// Has to run after each change of _sending or of the text, as nothing else updates the buttons,
// the hint and the counter.
void FeedbackDialog::refresh() {
    _tooShort->setVisible(!longEnough());
    // Counts the untrimmed text, because the upper limit is applied to the untrimmed text as well.
    _counter->setText(QStringLiteral("%1/%2").arg(_text->toPlainText().size()).arg(kMaxLength));
    _send->setEnabled(!_sending && longEnough());
    _cancel->setEnabled(!_sending);
    _text->setReadOnly(_sending);
    _text->setEnabled(!_sending);
    for (QAbstractButton* chip : _chips->buttons())
        chip->setEnabled(!_sending);
}

QCoro::Task<> FeedbackDialog::send() {
    // Repeats the button's condition, so a second call during a send, or one with too little text,
    // does nothing.
    if (_sending || !longEnough())
        co_return;
    QPointer<FeedbackDialog> self(this);
    _sending = true;
    refresh();
    const FeedbackResult result = co_await FeedbackService::send(_category, _text->toPlainText());
    // The dialog can be closed or destroyed during the wait. The pointer is tested first, since
    // isVisible() needs a living object; a dialog no longer on screen shows no notice.
    if (!self || !isVisible())
        co_return;
    if (result == FeedbackResult::sent) {
        accept();
        showTransientNotice(l10n::tr(QStringLiteral("feedback_thanks")));
        co_return;
    }
    _sending = false;
    refresh();
    // The service can itself answer that the text is too short; other failures share one message.
    showTransientNotice(l10n::tr(result == FeedbackResult::tooShort ? QStringLiteral("feedback_too_short")
                                                                    : QStringLiteral("feedback_failed")));
}

QCoro::Task<bool> showFeedbackDialog(QWidget* parent, QString initialText) {
    auto* dialog = new FeedbackDialog(initialText, parent);
    // The dialog deletes itself on closing, so the answer below is taken from the awaited result
    // and not from the dialog.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    const std::optional<int> result = co_await openDialogAndWait(dialog, OutsideClick::closes);
    // An empty result, like a rejected dialog, counts as not sent.
    co_return result&&* result == QDialog::Accepted;
}

} // namespace belmiq
