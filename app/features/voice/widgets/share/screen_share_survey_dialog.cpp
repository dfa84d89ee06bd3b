/*
 * Collects a star rating with an optional comment and sends both with the share's metrics.
 * askAfterShare() decides whether to ask and spawns openOver(), which owns the dialog's lifetime.
 * Inside the dialog, the rating and the busy flag together decide what can be pressed: setRating()
 * ends in setBusy(), the one place that enables the controls. Both buttons leave through
 * closeByChoice(), send after the service has accepted the rating.
 */
#include "features/voice/widgets/share/screen_share_survey_dialog.h"

#include "core/api/token_manager.h"
#include "core/config/app_mode_controller.h"
#include "core/constants/app_colors.h"
#include "core/l10n/translations.h"
#include "core/services/account_preferences_services.h"
#include "core/utils/spawn.h"
#include "core/utils/transient_notice.h"
#include "features/voice/services/share/screen_share_survey.h"
#include "features/voice/widgets/share/share_dialog_parts.h"
#include "shared/widgets/dialog_outcome.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace belmiq {

ScreenShareSurveyDialog::ScreenShareSurveyDialog(Json metrics, QWidget* parent)
    : QDialog(parent)
    , _metrics(std::move(metrics))
    , _comment(new QPlainTextEdit)
    , _never(new QCheckBox(l10n::tr(QStringLiteral("share_survey_never"))))
    , _later(new QPushButton(l10n::tr(QStringLiteral("share_survey_later"))))
    , _send(new QPushButton(l10n::tr(QStringLiteral("feedback_send")))) {
    setObjectName(QStringLiteral("screen_share_survey_dialog"));
    setModal(true);
    setWindowTitle(l10n::tr(QStringLiteral("share_survey_title")));
    setFixedWidth(shareDialogWidth(parent, 420));
    auto* layout = new QVBoxLayout(this);
    QLabel* title = shareDialogTitle(windowTitle(), 18);
    title->setAlignment(Qt::AlignCenter);
    layout->addWidget(title);

    auto* stars = new QHBoxLayout;
    stars->addStretch();
    for (int n = 1; n <= 5; ++n) {
        auto* star = new QToolButton;
        star->setObjectName(QStringLiteral("share_survey_star_%1").arg(n));
        l10n::TrArgs args;
        args.append({QStringLiteral("n"), QString::number(n)});
        star->setToolTip(l10n::trArgs(QStringLiteral("share_survey_star"), args));
        star->setAutoRaise(true);
        star->setCursor(Qt::PointingHandCursor);
        QFont starFont = star->font();
        starFont.setPixelSize(28);
        star->setFont(starFont);
        // n is captured by value, because the loop variable is gone by the time a star is clicked.
        connect(star, &QToolButton::clicked, this, [this, n] { setRating(n); });
        stars->addWidget(star);
        // The order matters: setRating() takes the star at index i to stand for the rating i + 1.
        _stars << star;
    }
    stars->addStretch();
    layout->addLayout(stars);

    _comment->setObjectName(QStringLiteral("share_survey_comment"));
    _comment->setPlaceholderText(l10n::tr(QStringLiteral("share_survey_improve_hint")));
    // The field grows from three to six text lines plus 12 pixels: with a line spacing of 16 that
    // is 60 to 108.
    const int line = _comment->fontMetrics().lineSpacing();
    _comment->setMinimumHeight(3 * line + 12);
    _comment->setMaximumHeight(6 * line + 12);
    connect(_comment, &QPlainTextEdit::textChanged, this, [this] {
        const QString text = _comment->toPlainText();
        // Typing and pasting both end up here, and whatever goes past the limit is cut off the
        // end. The blocker keeps setPlainText() from triggering this handler again, and since that
        // call puts the cursor at the start, it is moved back to the end.
        if (text.size() > kMaxComment) {
            const QSignalBlocker quiet(_comment);
            _comment->setPlainText(text.left(kMaxComment));
            _comment->moveCursor(QTextCursor::End);
        }
    });
    layout->addWidget(_comment);
    _never->setObjectName(QStringLiteral("share_survey_never"));
    layout->addWidget(_never);

    auto* footer = new QHBoxLayout;
    footer->setSpacing(8);
    footer->addStretch();
    _later->setObjectName(QStringLiteral("share_survey_later"));
    _later->setFlat(true);
    _send->setObjectName(QStringLiteral("feedback_send"));
    _send->setDefault(true);
    footer->addWidget(_later);
    footer->addWidget(_send);
    layout->addLayout(footer);
    connect(_later, &QPushButton::clicked, this, &ScreenShareSurveyDialog::closeByChoice);
    connect(_send, &QPushButton::clicked, this, [this] { spawn(send(), this, QStringLiteral("sending the share rating")); });
    // Needs the stars and buttons built above: it draws the stars hollow and leaves send disabled
    // until one is picked.
    setRating(0);
}

void ScreenShareSurveyDialog::setRating(int rating) {
    _rating = rating;
    for (qsizetype i = 0; i < _stars.size(); ++i) {
        // A rating of 3 fills the indexes 0, 1 and 2; a rating of 0 fills none.
        const bool filled = i < rating;
        _stars[i]->setText(filled ? QStringLiteral("★") : QStringLiteral("☆"));
        _stars[i]->setStyleSheet(QStringLiteral("QToolButton { color: %1; border: none; }")
                                     .arg(filled ? QStringLiteral("#F5B301") : AppColors::onSurface54().name()));
    }
    // The busy state stays as it is; the call is made so that send is enabled or disabled for the
    // new rating.
    setBusy(_busy);
}

void ScreenShareSurveyDialog::setBusy(bool busy) {
    _busy = busy;
    for (QToolButton* star : _stars)
        star->setEnabled(!busy);
    _comment->setEnabled(!busy);
    _never->setEnabled(!busy);
    _later->setEnabled(!busy);
    _send->setEnabled(!busy && _rating > 0);
}

QCoro::Task<> ScreenShareSurveyDialog::send() {
    // Keeps a second request from starting while one runs, and a comment from going out without a
    // rating.
    if (_busy || _rating == 0)
        co_return;
    // Taken before the wait, since the dialog can be destroyed while the request runs; no member
    // may be touched after it until this has been checked.
    QPointer<ScreenShareSurveyDialog> self(this);
    setBusy(true);
    const FeedbackResult result =
        co_await FeedbackService::send(QStringLiteral("screen_share"), _comment->toPlainText(), _rating, _metrics);
    if (!self)
        co_return;
    if (result == FeedbackResult::sent) {
        // Sending also honours a ticked opt-out box, as later does.
        closeByChoice();
        showTransientNotice(l10n::tr(QStringLiteral("feedback_thanks")));
        co_return;
    }
    // The rating and the comment were left untouched, so enabling the controls is enough for
    // another try.
    setBusy(false);
    showTransientNotice(l10n::tr(QStringLiteral("feedback_failed")));
}

// The buttons' way out stores the opt-out; a click beside the dialog stores nothing.
void ScreenShareSurveyDialog::closeByChoice() {
    if (_never->isChecked())
        ScreenShareSurvey::neverAskAgain();
    // openOver() ignores the outcome, so accepting here does not mean that a rating was sent.
    accept();
}

void ScreenShareSurveyDialog::askAfterShare(qint64 durationMs, QWidget* context, Json metrics) {
    if (!context || !ScreenShareSurvey::shouldAsk(TokenManager::instance().isGuest(), AppModeController::isRivovur(),
                                                  durationMs))
        return;
    // Marked before the dialog opens, so dismissing it or failing to send still counts as having
    // been asked.
    ScreenShareSurvey::markAsked();
    spawn(openOver(context, std::move(metrics)), context, QStringLiteral("the share survey"));
}

QCoro::Task<> ScreenShareSurveyDialog::openOver(QWidget* context, Json metrics) {
    QPointer<ScreenShareSurveyDialog> dialog = new ScreenShareSurveyDialog(std::move(metrics), context);
    co_await openDialogAndWait(dialog.data(), OutsideClick::closes);
    // The dialog may already be gone with its context, hence the check.
    if (dialog)
        dialog->deleteLater();
}

} // namespace belmiq
