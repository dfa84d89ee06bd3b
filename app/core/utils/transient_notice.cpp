/*
 * Shows a short message at the bottom of a window, with an optional icon, action and close button.
 * Each host joins a shared list when it is built; showTransientNotice asks instance() for the one
 * to use and hands it the notice. A new notice replaces the one its host is showing. The timer,
 * the two buttons and dismissAll() all end a notice through dismiss(), which cancels the timer and
 * drops the action.
 */
#include "core/utils/transient_notice.h"

#include "core/l10n/translations.h"
#include "core/utils/clock.h"

#include <QDialog>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>
#include <algorithm>

namespace belmiq {

namespace {
// Oldest first; a host leaves the list when it goes.
QList<TransientNoticeHost*>& noticeHosts() {
    static QList<TransientNoticeHost*> hosts;
    return hosts;
}
constexpr int bottomMargin = 16;
constexpr int widestNotice = 560;
constexpr int closeIconSize = 16;

// A cross drawn for the notice's light-on-dark look, at the screen's pixel ratio.
QIcon closeIcon(qreal pixelRatio) {
    // The pixmap is sized in device pixels; once its ratio is set, the painter works in logical
    // ones, so the cross runs from 4 to 12 within 16 at any ratio.
    QPixmap pixmap(QSize(closeIconSize, closeIconSize) * pixelRatio);
    pixmap.setDevicePixelRatio(pixelRatio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(255, 255, 255, 200), 1.6, Qt::SolidLine, Qt::RoundCap));
    const QRectF box = QRectF(0, 0, closeIconSize, closeIconSize).adjusted(4, 4, -4, -4);
    painter.drawLine(box.topLeft(), box.bottomRight());
    painter.drawLine(box.topRight(), box.bottomLeft());
    return QIcon(pixmap);
}
} // namespace

TransientNoticeHost::TransientNoticeHost(QWidget* window)
    : QWidget(window)
    , _icon(new QLabel(this))
    , _label(new QLabel(this))
    , _actionButton(new QPushButton(this))
    , _closeButton(new QToolButton(this)) {
    setObjectName(QStringLiteral("transientNotice"));
    // Without this attribute a QWidget subclass does not paint the background its style sheet
    // sets.
    setAttribute(Qt::WA_StyledBackground);
    _label->setWordWrap(true);
    _actionButton->setObjectName(QStringLiteral("transientNoticeAction"));
    _actionButton->setFlat(true);
    _closeButton->setObjectName(QStringLiteral("transientNoticeClose"));
    _closeButton->setAutoRaise(true);
    _closeButton->setCursor(Qt::PointingHandCursor);
    _closeButton->setToolTip(l10n::tr(QStringLiteral("close")));
    _closeButton->setAccessibleName(_closeButton->toolTip());
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(16, 10, 12, 10);
    _icon->setObjectName(QStringLiteral("transientNoticeIcon"));
    _icon->hide();
    auto* message = new QHBoxLayout;
    message->setSpacing(10);
    message->addWidget(_icon, 0, Qt::AlignVCenter);
    message->addWidget(_label, 1);
    layout->addLayout(message, 1);
    layout->addWidget(_actionButton);
    layout->addWidget(_closeButton);
    connect(_closeButton, &QToolButton::clicked, this, &TransientNoticeHost::dismiss);
    connect(_actionButton, &QPushButton::clicked, this, [this] {
        // The action is taken out first because dismiss() clears it. It runs after the dismissal,
        // so a notice that the action itself shows is not hidden again.
        auto action = std::exchange(_action, nullptr);
        dismiss();
        if (action)
            action();
    });
    hide();
    // The host is in no layout of the window, so it has to watch the window's resizes to keep its
    // place.
    if (window)
        window->installEventFilter(this);
    noticeHosts().append(this);
}

TransientNoticeHost::~TransientNoticeHost() {
    noticeHosts().removeOne(this);
}

TransientNoticeHost* TransientNoticeHost::instance() {
    const auto& hosts = noticeHosts();
    // Newest first, so a visible dialog's host is preferred to that of the window opened before
    // it.
    for (auto it = hosts.crbegin(); it != hosts.crend(); ++it) {
        const QWidget* window = (*it)->parentWidget();
        if (window && window->isVisible())
            return *it;
    }
    // With no visible window the newest host still takes the notice; null means that there is no
    // host at all.
    return hosts.isEmpty() ? nullptr : hosts.last();
}

// With the dialog as its parent, the notice appears inside the dialog, and instance() considers
// this host only while the dialog is visible.
DialogToastHost::DialogToastHost(QDialog* dialog) : TransientNoticeHost(dialog) {}

QString TransientNoticeHost::text() const {
    // The label keeps its old text after a dismissal, so a hidden notice has to be reported as
    // empty here.
    return isShowing() ? _label->text() : QString();
}

QString TransientNoticeHost::key() const {
    return isShowing() ? _key : QString();
}

QPixmap TransientNoticeHost::icon() const {
    return isShowing() && _icon->isVisibleTo(this) ? _icon->pixmap() : QPixmap();
}

void TransientNoticeHost::showNotice(const TransientNotice& notice, const QPixmap& icon) {
    // The timer of the notice being replaced would otherwise hide the new one too early.
    Clock::instance().cancel(_timer);
    // A failure reads as one at a glance: white on dark red instead of the neutral dark grey.
    setStyleSheet(
        QStringLiteral("#transientNotice { background: %1; border-radius: 8px; }"
                       "#transientNotice QLabel { color: white; }")
            .arg(notice.failure ? QStringLiteral("#C62828") : QStringLiteral("rgba(32, 34, 37, 235)")));
    setProperty("failure", notice.failure);
    _label->setText(notice.text);
    _icon->setPixmap(icon);
    _icon->setVisible(!icon.isNull());
    _action = notice.action;
    _key = notice.key;
    _actionButton->setText(notice.actionLabel);
    // The button needs both a label and something to call; with one of them missing it stays
    // hidden.
    _actionButton->setVisible(!notice.actionLabel.isEmpty() && notice.action);
    // A notice that stays must not cover what is under it for good.
    _closeButton->setVisible(notice.durationMs <= 0);
    // Drawn anew for each notice, since the window may have moved to a screen with another pixel
    // ratio.
    _closeButton->setIcon(closeIcon(devicePixelRatioF()));
    // Placing comes after the texts and buttons are set, because the height depends on them, and
    // before show(), so the notice does not appear at its old place. raise() then puts it above
    // its sibling widgets.
    place();
    show();
    raise();
    // A duration of 0 or less keeps the notice until it is acted on or replaced.
    _timer = notice.durationMs > 0
                 ? Clock::instance().singleShot(notice.durationMs, this, [this] { dismiss(); })
                 : 0;
}

void TransientNoticeHost::dismiss() {
    // The stored id is reset together with the cancelling, so a finished timer's id is not used
    // again.
    Clock::instance().cancel(std::exchange(_timer, 0));
    _action = nullptr;
    hide();
}

void TransientNoticeHost::dismissAll() {
    for (TransientNoticeHost* host : noticeHosts())
        host->dismiss();
}

bool TransientNoticeHost::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget() && event->type() == QEvent::Resize && isShowing())
        place();
    // The event is only observed: the base class returns false, so the window still handles its
    // own resize.
    return QWidget::eventFilter(watched, event);
}

void TransientNoticeHost::place() {
    const QWidget* window = parentWidget();
    if (!window)
        return;
    // A window 1000 wide gives the full 560 at x = 220; one 400 wide gives 400 - 32 = 368 at x =
    // 16.
    const int width = std::min(widestNotice, window->width() - 2 * bottomMargin);
    // The label wraps, so the height follows from the width. heightForWidth() is negative when the
    // layout has no such dependency, and the size hint serves then.
    const int height = heightForWidth(width) > 0 ? heightForWidth(width) : sizeHint().height();
    setGeometry((window->width() - width) / 2, window->height() - height - bottomMargin, width, height);
}

bool showTransientNotice(const QString& text) {
    TransientNotice notice;
    notice.text = text;
    return showTransientNotice(notice);
}

bool showTransientNotice(const TransientNotice& notice, const QPixmap& icon) {
    TransientNoticeHost* host = TransientNoticeHost::instance();
    // False tells the caller that no host exists and the notice was dropped.
    if (!host)
        return false;
    host->showNotice(notice, icon);
    return true;
}

} // namespace belmiq
