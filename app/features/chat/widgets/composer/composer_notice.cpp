/*
 * Shows a short message with a status icon and a close button, and takes it away after a while.
 * setNotice() fills the label and starts a timer on the shared Clock; the timer and the close
 * button both end in requestDismiss(), which emits the signal and then clears. _timer holds the id
 * of the running timer and 0 means none, so the code that starts, cancels or fires it must keep
 * that field in step. The icon is painted by hand in the space the layout margins leave free, so
 * placeMargins() and paintEvent() have to agree on the same offsets.
 */
#include "features/chat/widgets/composer/composer_notice.h"

#include "core/constants/app_colors.h"
#include "core/l10n/translations.h"
#include "core/theme/app_fonts.h"
#include "core/utils/clock.h"
#include "features/chat/widgets/composer/composer_glyphs.h"
#include "features/chat/widgets/composer/composer_icon_button.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

namespace belmiq {

namespace {

constexpr int kNoticeIconSize = 16;

} // namespace

ComposerNotice::ComposerNotice(QWidget* parent)
    : QWidget(parent)
    , _label(new QLabel(this))
    , _close(new ComposerIconButton(QStringLiteral("composer_notice_dismiss"), l10n::tr("close"),
                                    {composer_glyphs::close(), kNoticeIconSize, 24, false, false,
                                     [] { return AppColors::textSecondary(); }},
                                    this)) {
    setObjectName(QStringLiteral("composer_notice"));
    _label->setObjectName(QStringLiteral("composer_notice_text"));
    _label->setFont(appFont(13));
    _label->setTextFormat(Qt::PlainText);
    _label->setMinimumWidth(0);
    // Ignored makes the layout disregard the width of the text, so a long message cannot force the
    // row wider.
    _label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    auto* row = new QHBoxLayout(this);
    row->setSpacing(8);
    row->addWidget(_label, 1);
    row->addWidget(_close);
    connect(_close, &QAbstractButton::clicked, this, &ComposerNotice::requestDismiss);
    placeMargins();
    hide();
}

void ComposerNotice::placeMargins() {
    // The icon is painted at the start side; the text begins after it.
    const int start = 16 + kNoticeIconSize + 8;
    if (isRightToLeft())
        layout()->setContentsMargins(16, 0, start, 6);
    else
        layout()->setContentsMargins(start, 0, 16, 6);
}

void ComposerNotice::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LayoutDirectionChange)
        placeMargins();
}

void ComposerNotice::setNotice(const QString& text, bool isError, qint64 durationMs) {
    // With the same text and a timer still running, durationMs is ignored, while isError and the
    // colour still take effect.
    const bool changed = text != _text || _timer == 0;
    _text = text;
    _isError = isError;
    _label->setText(text);
    _label->setToolTip(text);
    _label->setStyleSheet(QStringLiteral("color: %1;").arg(AppColors::onSurface70().name(QColor::HexArgb)));
    if (changed)
        restartTimer(durationMs);
    show();
    update();
}

void ComposerNotice::clear() {
    cancelTimer();
    _text.clear();
    hide();
}

void ComposerNotice::restartTimer(qint64 durationMs) {
    cancelTimer();
    _timer = Clock::instance().singleShot(durationMs, this, [this] {
        // The timer has fired, so its id is dropped first; otherwise clear() would cancel an id
        // that is no longer running.
        _timer = 0;
        requestDismiss();
    });
}

void ComposerNotice::cancelTimer() {
    if (_timer != 0)
        Clock::instance().cancel(_timer);
    _timer = 0;
}

void ComposerNotice::requestDismiss() {
    // clear() empties _text, so a dismissal that arrives after it emits nothing.
    if (_text.isEmpty())
        return; // already gone
    emit dismissRequested();
    // A host that did not clear the notice still gets it out of the way.
    clear();
}

void ComposerNotice::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor colour = _isError ? AppColors::dangerSoft() : AppColors::primaryLight();
    // The 6 px bottom margin is left out of the centring, to line the icon up with the text: at a
    // height of 30 the icon starts at 4.
    const double top = (height() - 6 - kNoticeIconSize) / 2.0;
    painter.translate(isRightToLeft() ? width() - 16 - kNoticeIconSize : 16, top);
    // The circle and the glyph paths are laid out on a 24 unit grid, which this shrinks to the 16
    // px icon.
    painter.scale(kNoticeIconSize / 24.0, kNoticeIconSize / 24.0);
    painter.setPen(QPen(colour, 2.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(QRectF(3, 3, 18, 18));
    painter.drawPath(_isError ? composer_glyphs::errorMark() : composer_glyphs::check());
}

} // namespace belmiq
