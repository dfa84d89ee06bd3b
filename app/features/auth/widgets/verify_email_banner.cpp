/*
 * Keeps a strip widget in step with an EmailVerification object, which holds the waiting address,
 * the dismissal and the time of the next resend. Changes to these lead to refresh(), which works
 * out visibility, texts and button states anew. Clicks go back to the same object or open the
 * inbox link. While a cooldown runs, a one-second ticker repeats refresh() to count down. Resizing
 * only moves the controls between one row and two, and a small host widget puts the strip above
 * the content.
 */
#include "features/auth/widgets/verify_email_banner.h"

#include "core/analytics/analytics.h"
#include "core/constants/app_colors.h"
#include "core/l10n/follow_language.h"
#include "core/l10n/translations.h"
#include "core/theme/follow_palette.h"
#include "core/utils/clock.h"
#include "core/utils/platform/open_link.h"
#include "core/utils/spawn.h"
#include "features/auth/services/auth_analytics.h"
#include "features/auth/services/email_verification.h"
#include "shared/widgets/home_icons.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>

namespace belmiq {

namespace {

// One flag for the whole process, so the shown event is reported at most once per run, however
// many banners are built or hidden and shown again.
bool verificationShownEver = false;

// Holds the banner only through a QPointer, since the widget can be destroyed while the request is
// under way. settle writes to the banner's fields, so it runs only if the pointer is still set. An
// exception from resend() ends here and becomes failed = true.
QCoro::Task<> resendFromBanner(QPointer<VerifyEmailBanner> banner, EmailVerification* verification,
                               std::function<void(bool)> settle) {
    bool failed = false;
    try {
        co_await verification->resend();
    } catch (...) {
        captureAuthEvent(QStringLiteral("email_confirmation_resend_failed"),
                         {{"source", "banner"}, {"reason", sanitizeAuthError(std::current_exception()).toStdString()}});
        failed = true;
    }
    if (banner)
        settle(failed);
}

} // namespace

// verification is kept by reference and must outlive the banner. The child widgets start without a
// parent and are adopted when they enter a layout. The two text buttons share a widget of their
// own, so that placeControls() can move them as one item.
VerifyEmailBanner::VerifyEmailBanner(EmailVerification& verification, QWidget* parent)
    : QWidget(parent), _verification(verification), _grid(new QGridLayout(this)), _icon(new QLabel),
      _title(new QLabel), _detail(new QLabel), _buttons(new QWidget), _inbox(new QPushButton),
      _resend(new QPushButton), _close(new QToolButton) {
    setObjectName(QStringLiteral("verify_email_banner"));
    // paintEvent() draws the background itself.
    setAttribute(Qt::WA_StyledBackground, false);
    _grid->setContentsMargins(16, 10, 10, 10);
    _grid->setHorizontalSpacing(12);
    _grid->setVerticalSpacing(6);
    QFont bold = _title->font();
    bold.setWeight(QFont::DemiBold);
    _title->setFont(bold);
    _detail->setObjectName(QStringLiteral("verify_email_detail"));
    _detail->setWordWrap(true);
    // Room for two wrapped lines and 2 pixels more: a line spacing of 16 gives 34. Longer text is
    // cut off instead of making the strip taller.
    _detail->setMaximumHeight(_detail->fontMetrics().lineSpacing() * 2 + 2);
    auto* text = new QWidget;
    auto* textColumn = new QVBoxLayout(text);
    textColumn->setContentsMargins(0, 0, 0, 0);
    textColumn->setSpacing(2);
    textColumn->addWidget(_title);
    textColumn->addWidget(_detail);
    text->setObjectName(QStringLiteral("verify_email_text"));
    _inbox->setObjectName(QStringLiteral("verify_email_open_inbox"));
    _inbox->setFlat(true);
    _inbox->setCursor(Qt::PointingHandCursor);
    _resend->setObjectName(QStringLiteral("verify_email_resend"));
    _resend->setCursor(Qt::PointingHandCursor);
    _close->setObjectName(QStringLiteral("verify_email_dismiss"));
    _close->setAutoRaise(true);
    _close->setCursor(Qt::PointingHandCursor);
    auto* buttonRow = new QHBoxLayout(_buttons);
    buttonRow->setContentsMargins(0, 0, 0, 0);
    buttonRow->addWidget(_inbox);
    buttonRow->addWidget(_resend);
    _buttons->setObjectName(QStringLiteral("verify_email_buttons"));
    _grid->addWidget(_icon, 0, 0, Qt::AlignTop);
    _grid->addWidget(text, 0, 1);
    _grid->setColumnStretch(1, 1);
    // Needs the filled button row from above. One row is only the starting guess; resizeEvent()
    // corrects it once the real width is known.
    placeControls(true);

    connect(_inbox, &QPushButton::clicked, this, [this] {
        // Looked up again at the click, because the address may have changed or gone since the
        // button was last drawn.
        const std::optional<InboxLink> link = inboxFor(_verification.unverifiedEmail().value().value_or(QString()));
        if (!link)
            return;
        captureAuthEvent(QStringLiteral("verify_email_open_inbox_tapped"), {{"provider", link->provider.toStdString()}});
        openUrl(link->url, this); // a browser that does not open leaves the link on the clipboard
    });
    connect(_resend, &QPushButton::clicked, this, &VerifyEmailBanner::sendAgain);
    connect(_close, &QToolButton::clicked, this, [this] {
        captureAuthEvent(QStringLiteral("verify_email_banner_dismissed"));
        // The strip does not hide itself here; it goes when dismissed() changes and refresh()
        // runs.
        _verification.dismiss();
    });
    connect(&_verification.unverifiedEmail(), &ObservableValueBase::changed, this, &VerifyEmailBanner::refresh);
    connect(&_verification.dismissed(), &ObservableValueBase::changed, this, &VerifyEmailBanner::refresh);
    // A new resend time needs the ticker as well as new texts, because the ticker stops itself
    // when a cooldown has run out.
    connect(&_verification.resendAvailableAt(), &ObservableValueBase::changed, this, [this] {
        restartTicker();
        refresh();
    });
    l10n::followLanguage(this, [this] { refresh(); });
    followPalette(this, [this] {
        _icon->setPixmap(homeIcon(HomeIcon::mail, AppColors::warnFill(), 20).pixmap(20, 20));
        _close->setIcon(homeIcon(HomeIcon::close, AppColors::textSecondary(), 16));
        refresh();
    });
    // A cooldown may already be running when the strip is built, and no change signal would
    // announce it.
    restartTicker();
}

// Clears an earlier failure first, so that the red text goes while the new request runs. _sent
// keeps its value until the request settles: after one success, the sent text stays up during a
// second attempt.
void VerifyEmailBanner::sendAgain() {
    captureAuthEvent(QStringLiteral("verify_email_resend_tapped"));
    _failed = false;
    refresh();
    spawn(resendFromBanner(this, &_verification,
                           [this](bool failed) {
                               _sent = !failed;
                               _failed = failed;
                               refresh();
                           }),
          this, QStringLiteral("resending the confirmation mail"));
}

// Replaces a running ticker, so two never count at once; 0 stands for none. A new one starts only
// while seconds remain.
void VerifyEmailBanner::restartTicker() {
    if (_ticker)
        Clock::instance().cancel(_ticker);
    _ticker = 0;
    if (_verification.secondsLeft() <= 0)
        return;
    _ticker = Clock::instance().periodic(1000, this, [this] {
        // At zero the ticker stops itself, but the refresh() below still runs: it is the one that
        // enables the button and takes the countdown off its label.
        if (_verification.secondsLeft() <= 0) {
            Clock::instance().cancel(_ticker);
            _ticker = 0;
        }
        refresh();
    });
}

// Can be called at any time, as it derives everything from the current state. While the strip is
// hidden it returns early, so the texts may be stale until the refresh() that shows it again.
void VerifyEmailBanner::refresh() {
    const std::optional<QString> email = _verification.unverifiedEmail().value();
    const bool shown = email.has_value() && !_verification.dismissed().value();
    setVisible(shown);
    if (!shown)
        return;
    if (!verificationShownEver) {
        verificationShownEver = true;
        captureAuthEvent(QStringLiteral("verify_email_banner_shown"));
    }
    _title->setText(l10n::tr(QStringLiteral("verify_email_banner")));
    if (_failed) {
        _detail->setText(l10n::tr(QStringLiteral("join_something_wrong")));
        _detail->setStyleSheet(QStringLiteral("color: %1;").arg(AppColors::danger().name()));
    } else {
        _detail->setText(l10n::trArgs(_sent ? QStringLiteral("verify_email_sent") : QStringLiteral("verify_email_banner_detail"),
                                      {{QStringLiteral("email"), *email}}));
        _detail->setStyleSheet(QStringLiteral("color: %1;").arg(AppColors::textSecondary().name()));
    }
    // An address for which inboxFor() knows no provider hides the shortcut.
    const std::optional<InboxLink> link = inboxFor(*email);
    _inbox->setVisible(link.has_value());
    if (link)
        _inbox->setText(QStringLiteral("↗ ") +
                        l10n::trArgs(QStringLiteral("verify_email_open_inbox"), {{QStringLiteral("provider"), link->provider}}));
    // Read once, so that state and label agree: 42 disables the button and shows 42, 0 enables it
    // with the plain label.
    const int seconds = _verification.secondsLeft();
    _resend->setEnabled(seconds <= 0);
    _resend->setText(seconds > 0 ? l10n::trArgs(QStringLiteral("verify_email_resend_wait"),
                                                {{QStringLiteral("seconds"), QString::number(seconds)}})
                                 : l10n::tr(QStringLiteral("verify_email_resend")));
    _close->setAccessibleName(l10n::tr(QStringLiteral("verify_email_dismiss")));
    _close->setToolTip(_close->accessibleName());
}

// Moves the same two widgets between grid cells. removeWidget() neither hides nor deletes them, so
// they must be added again in the same call.
void VerifyEmailBanner::placeControls(bool oneRow) {
    _oneRow = oneRow;
    _grid->removeWidget(_buttons);
    _grid->removeWidget(_close);
    if (oneRow) {
        _grid->addWidget(_buttons, 0, 2, Qt::AlignVCenter);
        _grid->addWidget(_close, 0, 3, Qt::AlignVCenter);
    } else {
        _grid->addWidget(_close, 0, 3, Qt::AlignTop);
        // Second row, spanning columns 1 and 2: under the text and clear of the icon, while the
        // close button stays at the top right.
        _grid->addWidget(_buttons, 1, 1, 1, 2, Qt::AlignRight);
    }
}

void VerifyEmailBanner::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The grid is rebuilt only when the width crosses the limit: 600 gives one row, 599 two. Doing
    // it on every resize would invalidate the layout each time.
    const bool oneRow = width() >= kOneRowMinWidth;
    if (oneRow != _oneRow)
        placeControls(oneRow);
}

// Lays a 12 percent wash over whatever is behind the strip and a one-pixel divider inside its
// bottom edge. The colours are read at each paint, so a new palette needs only a repaint.
void VerifyEmailBanner::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    QColor wash = AppColors::warnFill();
    wash.setAlphaF(0.12);
    painter.fillRect(rect(), wash);
    painter.fillRect(QRect(0, height() - 1, width(), 1), AppColors::divider());
}

VerifyEmailBannerHost::VerifyEmailBannerHost(EmailVerification& verification, QWidget* child, QWidget* parent)
    : ChildHost(child, parent) {
    addAbove(new VerifyEmailBanner(verification));
}

} // namespace belmiq
