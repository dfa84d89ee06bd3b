/*
 * Lets the user report a user or a message: pick a reason, add details, send. The constructor
 * builds the form and keeps the chosen reason in step with the radio buttons. submit() locks the
 * form through setBusy() and starts send(), which fills the report, awaits the service and turns
 * the outcome into a notice. A delivered report closes the dialog, a failed one unlocks the form
 * for another try. showReportDialog() opens the dialog and waits for it to close.
 */
#include "shared/widgets/report_dialog.h"

#include "core/api/api_exception.h"
#include "core/constants/app_colors.h"
#include "core/l10n/translations.h"
#include "core/services/report_service.h"
#include "core/theme/app_fonts.h"
#include "core/utils/spawn.h"
#include "core/utils/transient_notice.h"
#include "shared/widgets/busy_ring.h"
#include "shared/widgets/dialog_outcome.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace belmiq {

// Each code serves three ends: it is sent as the report's reason, and with the prefix "reason_" it
// is both the translation key and the radio button's object name. Renaming one changes all three.
const QStringList& ReportDialog::reasons() {
    static const QStringList codes{QStringLiteral("spam"),     QStringLiteral("harassment"),
                                   QStringLiteral("hate"),     QStringLiteral("sexual"),
                                   QStringLiteral("violence"), QStringLiteral("self_harm"),
                                   QStringLiteral("other")};
    return codes;
}

ReportDialog::ReportDialog(QString targetType, QString targetId, Json context, bool disclosesPlaintext,
                           QWidget* parent)
    : QDialog(parent)
    , _targetType(std::move(targetType))
    , _targetId(std::move(targetId))
    , _context(std::move(context)) {
    setObjectName(QStringLiteral("report_dialog"));
    // Any target type other than "user" gets the message wording.
    const QString title =
        l10n::tr(_targetType == u"user" ? QStringLiteral("report_user") : QStringLiteral("report_message"));
    setWindowTitle(title);
    setMinimumWidth(380);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(24, 20, 24, 16);
    outer->setSpacing(12);
    auto* heading = new QLabel(title, this);
    heading->setObjectName(QStringLiteral("report_title"));
    QFont headingFont = appFont(17);
    headingFont.setWeight(QFont::DemiBold);
    heading->setFont(headingFont);
    outer->addWidget(heading);

    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* content = new QWidget(scroll);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    // Tells the user that sending discloses plaintext; it sits inside the scrolled column, above
    // the reasons.
    if (disclosesPlaintext) {
        auto* notice =
            new QLabel(QStringLiteral("🔓  ") + l10n::tr(QStringLiteral("report_e2ee_notice")), content);
        notice->setObjectName(QStringLiteral("report_e2ee_notice"));
        notice->setWordWrap(true);
        notice->setFont(appFont(12));
        const QColor orange = AppColors::warnFill();
        // The background is the text's own colour at 12% opacity, so both follow the theme's
        // colour together.
        QColor tint = orange;
        tint.setAlphaF(0.12);
        notice->setStyleSheet(
            QStringLiteral("QLabel { color: %1; background: %2; border-radius: 8px; padding: 8px; }")
                .arg(orange.name(QColor::HexArgb), tint.name(QColor::HexArgb)));
        column->addWidget(notice);
    }
    auto* reasonLabel = new QLabel(l10n::tr(QStringLiteral("report_reason")), content);
    QFont bold = appFont(14);
    bold.setWeight(QFont::DemiBold);
    reasonLabel->setFont(bold);
    column->addWidget(reasonLabel);
    auto* group = new QButtonGroup(this);
    for (const QString& code : reasons()) {
        auto* radio = new QRadioButton(l10n::tr(QStringLiteral("reason_") + code), content);
        radio->setObjectName(QStringLiteral("reason_") + code);
        // Checked before the signal is connected, so the initial choice does not run the handler;
        // _reason already holds that code.
        radio->setChecked(code == _reason);
        group->addButton(radio);
        // Changing the choice toggles two buttons, the old one off and the new one on. Only the
        // one switched on may write _reason, or the result would depend on the order of the
        // signals.
        connect(radio, &QRadioButton::toggled, this, [this, code](bool on) {
            if (on)
                _reason = code;
        });
        column->addWidget(radio);
        _radios << radio;
    }
    _details = new QPlainTextEdit(content);
    _details->setObjectName(QStringLiteral("report_details"));
    _details->setPlaceholderText(l10n::tr(QStringLiteral("report_details_hint")));
    // Room for three lines of text plus 16 pixels for the frame and margins.
    _details->setFixedHeight(QFontMetrics(_details->font()).lineSpacing() * 3 + 16);
    column->addWidget(_details);
    _counter = new QLabel(QStringLiteral("0/%1").arg(kMaxDetails), content);
    _counter->setAlignment(Qt::AlignRight);
    _counter->setFont(appFont(11));
    column->addWidget(_counter);
    // The 501st character is not taken.
    connect(_details, &QPlainTextEdit::textChanged, this, [this] {
        const QString text = _details->toPlainText();
        if (text.size() > kMaxDetails) {
            QTextCursor cursor = _details->textCursor();
            // The cursor is remembered before the text is replaced, because setPlainText moves it
            // to the start. After pasting up to 600 characters with a limit of 500, position 600
            // becomes 500; a cursor at 20 stays at 20.
            const int at = std::min<int>(cursor.position(), kMaxDetails);
            // This emits textChanged again, and the nested call, now within the limit, updates the
            // counter. That is why the outer call returns without doing so.
            _details->setPlainText(text.left(kMaxDetails));
            cursor = _details->textCursor();
            cursor.setPosition(at);
            _details->setTextCursor(cursor);
            return;
        }
        _counter->setText(QStringLiteral("%1/%2").arg(text.size()).arg(kMaxDetails));
    });
    scroll->setWidget(content);
    outer->addWidget(scroll, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    _cancel = new QPushButton(l10n::tr(QStringLiteral("cancel")), this);
    _cancel->setObjectName(QStringLiteral("report_cancel"));
    _cancel->setProperty("variant", QStringLiteral("text"));
    connect(_cancel, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(_cancel);
    _submit = new QPushButton(l10n::tr(QStringLiteral("report_submit")), this);
    _submit->setObjectName(QStringLiteral("report_submit"));
    _submit->setStyleSheet(
        QStringLiteral("QPushButton { background: #D32F2F; color: white; border: none; border-radius: 6px; "
                       "padding: 7px 16px; } QPushButton:disabled { background: #8E2424; }"));
    // A layout inside the button centres the ring on it; setBusy() empties the button's text while
    // the ring shows.
    auto* submitRow = new QHBoxLayout(_submit);
    submitRow->setContentsMargins(0, 0, 0, 0);
    _spinner = new BusyRing(16, 2, _submit);
    _spinner->hide();
    submitRow->addWidget(_spinner, 0, Qt::AlignCenter);
    connect(_submit, &QPushButton::clicked, this, &ReportDialog::submit);
    buttons->addWidget(_submit);
    outer->addLayout(buttons);
}

// Locks or unlocks the whole form. The details and the reason thus stay as sent while a report is
// under way, and are still there if it fails.
void ReportDialog::setBusy(bool busy) {
    _busy = busy;
    for (QAbstractButton* radio : std::as_const(_radios))
        radio->setEnabled(!busy);
    _details->setEnabled(!busy);
    _cancel->setEnabled(!busy);
    _submit->setEnabled(!busy);
    _submit->setText(busy ? QString() : l10n::tr(QStringLiteral("report_submit")));
    _spinner->setVisible(busy);
}

void ReportDialog::submit() {
    // Keeps a second report from starting while the first is under way.
    if (_busy)
        return;
    setBusy(true);
    spawn(send(), this, QStringLiteral("sending a report"));
}

QCoro::Task<> ReportDialog::send() {
    // The dialog can go away while the report is being sent, for instance by Escape, which
    // setBusy() does not block. This guard is what send() asks before it touches the dialog again.
    StillShown shown(this);
    AbuseReport report;
    report.targetType = _targetType;
    report.targetId = _targetId;
    report.reason = _reason;
    report.details = _details->toPlainText();
    // The service gets a JSON object in any case: a null or other non-object context is replaced
    // by {}.
    report.context = _context.is_object() ? _context : Json::object();
    QString notice;
    bool sent = false;
    try {
        QCoro::Task<ReportDelivery> sending = ReportService::report(std::move(report));
        const ReportDelivery delivery = co_await std::move(sending);
        // Reached when the service returns without throwing. That includes the unavailable result,
        // so the dialog closes then too, with its own notice.
        sent = true;
        // Without a core account there is nobody to send it to: the user is told so.
        notice = l10n::tr(delivery == ReportDelivery::unavailable ? QStringLiteral("report_unavailable")
                                                                  : QStringLiteral("report_submitted"));
    } catch (const ApiException& refused) {
        // Status 409 means this report was already made. It gets its own wording but still counts
        // as not sent, so the form opens up again.
        notice = l10n::tr(refused.status == 409 ? QStringLiteral("report_already_submitted")
                                                : QStringLiteral("report_failed"));
    } catch (...) {
        // Any other exception must end here as well; if it left the coroutine, the form would stay
        // locked with the ring turning.
        notice = l10n::tr(QStringLiteral("report_failed"));
    }
    // The report itself has been dealt with by now; if the dialog is gone, its outcome is dropped
    // without a notice or signal.
    if (!shown)
        co_return;
    showTransientNotice(notice);
    // Emitted for success and failure alike, so one dialog can emit it several times when the user
    // tries again. It comes before accept(), while the dialog is still open.
    emit settled(notice);
    if (sent)
        accept();
    else
        setBusy(false);
}

QCoro::Task<> showReportDialog(QWidget* parent, Json reportContext, QString targetId, QString targetType,
                               bool disclosesPlaintext) {
    // The constructor takes type, id and context, the reverse of this function's order. Type and
    // id are both strings, so the compiler would not notice a swap.
    QPointer<ReportDialog> dialog = new ReportDialog(std::move(targetType), std::move(targetId),
                                                     std::move(reportContext), disclosesPlaintext, parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // A click beside the dialog closes it, and details typed so far are lost with it.
    co_await openDialogAndWait(dialog, OutsideClick::closes);
}

} // namespace belmiq
