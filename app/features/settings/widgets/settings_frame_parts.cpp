/*
 * Sizes, centres and shows a settings dialog over a window, and supplies the pieces inside it:
 * header buttons, dividers, tab icons, side bar rows and the page area with its status strip.
 * Placement chooses between the framed and the full-window layout and returns that choice to the
 * caller. Rows paint themselves from their selected, hovered and pressed state and leave the icon
 * to a painter function, which for a settings tab picks a glyph from one of two shared icon sets
 * or a line drawing made here. The content host owns one page at a time and lays out page and
 * strip together by hand.
 */
#include "features/settings/widgets/settings_frame_parts.h"

#include "core/constants/app_colors.h"
#include "core/l10n/translations.h"
#include "core/theme/app_fonts.h"
#include "features/home/widgets/dialogs/dialog_icons.h"
#include "shared/widgets/dismiss_barrier.h"
#include "shared/widgets/home_icons.h"

#include <QDialog>
#include <QFrame>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>

namespace belmiq {

namespace {

constexpr int kRowHeight = 38;
constexpr int kFramedInset = 24;
// Reached once the window is 948 wide (900 plus 24 on both sides). A window of 700 gives a dialog
// of 700 - 48 = 652.
constexpr int kFramedMaxWidth = 900;
constexpr int kFramedMaxHeight = 700;

// The tabs that neither icon family draws: simple line shapes of our own.
void paintOwnTabIcon(QPainter& painter, SettingsTab tab, const QRectF& box, const QColor& color) {
    // Pen, brush and render hint change below, and the restore at the end gives the caller its
    // painter back unchanged. A case must therefore break, not return.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const double s = box.width();
    // The stroke grows with the box but stays at least 1.4 wide: a box of 20 gives 1.67, while a
    // box of 12 would give 1.0 and gets 1.4.
    QPen pen(color, std::max(1.4, s / 12));
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    // The inset of 12 % keeps strokes and round caps inside the box: a box of 20 leaves 15.2. Both
    // directions use the width, so the box is expected to be square.
    const QRectF r = box.adjusted(s * 0.12, s * 0.12, -s * 0.12, -s * 0.12);
    switch (tab) {
    case SettingsTab::appearance: { // a palette with three dots
        painter.drawEllipse(r);
        painter.setBrush(color);
        painter.setPen(Qt::NoPen);
        const double d = s * 0.14;
        // The points are the dots' centres as fractions of the drawing area, so half the diameter
        // is taken off to get the corner that drawEllipse needs.
        for (const QPointF& at : {QPointF(0.35, 0.35), QPointF(0.62, 0.3), QPointF(0.33, 0.62)})
            painter.drawEllipse(
                QRectF(r.left() + r.width() * at.x() - d / 2, r.top() + r.height() * at.y() - d / 2, d, d));
        break;
    }
    case SettingsTab::language: { // a globe
        painter.drawEllipse(r);
        painter.drawEllipse(r.adjusted(r.width() * 0.28, 0, -r.width() * 0.28, 0));
        painter.drawLine(QPointF(r.left(), r.center().y()), QPointF(r.right(), r.center().y()));
        break;
    }
    case SettingsTab::general: { // a monitor
        const QRectF screen(r.left(), r.top() + r.height() * 0.05, r.width(), r.height() * 0.62);
        painter.drawRoundedRect(screen, 2, 2);
        painter.drawLine(QPointF(r.center().x(), screen.bottom()), QPointF(r.center().x(), r.bottom() - 1));
        painter.drawLine(QPointF(r.left() + r.width() * 0.28, r.bottom() - 1),
                         QPointF(r.right() - r.width() * 0.28, r.bottom() - 1));
        break;
    }
    case SettingsTab::video: { // a camera
        const QRectF body(r.left(), r.top() + r.height() * 0.22, r.width() * 0.66, r.height() * 0.56);
        painter.drawRoundedRect(body, 2, 2);
        QPainterPath lens;
        // The triangle's tip sits one unit off the camera body and its base lies along the right
        // edge of the drawing area.
        lens.moveTo(body.right() + 1, body.center().y());
        lens.lineTo(r.right(), body.top());
        lens.lineTo(r.right(), body.bottom());
        lens.closeSubpath();
        painter.drawPath(lens);
        break;
    }
    case SettingsTab::emojis: { // a face
        painter.drawEllipse(r);
        // Angles count in sixteenths of a degree, anticlockwise from three o'clock: from 200 over
        // 140 to 340 degrees is the lower part of the ellipse, a smile.
        painter.drawArc(r.adjusted(r.width() * 0.25, r.height() * 0.3, -r.width() * 0.25, -r.height() * 0.2),
                        200 * 16, 140 * 16);
        painter.setBrush(color);
        const double d = s * 0.1;
        painter.drawEllipse(QRectF(r.left() + r.width() * 0.32, r.top() + r.height() * 0.33, d, d));
        painter.drawEllipse(QRectF(r.right() - r.width() * 0.32 - d, r.top() + r.height() * 0.33, d, d));
        break;
    }
    case SettingsTab::bots: { // a robot's head
        const QRectF head(r.left(), r.top() + r.height() * 0.25, r.width(), r.height() * 0.7);
        painter.drawRoundedRect(head, 3, 3);
        painter.drawLine(QPointF(r.center().x(), head.top()), QPointF(r.center().x(), r.top()));
        // The brush is set after the head is drawn, so the head stays an outline and only the eyes
        // are filled.
        painter.setBrush(color);
        const double d = s * 0.12;
        painter.drawEllipse(QRectF(head.left() + head.width() * 0.25, head.center().y() - d / 2, d, d));
        painter.drawEllipse(QRectF(head.right() - head.width() * 0.25 - d, head.center().y() - d / 2, d, d));
        break;
    }
    case SettingsTab::forge: { // a shop front
        painter.drawLine(QPointF(r.left(), r.top() + r.height() * 0.3),
                         QPointF(r.right(), r.top() + r.height() * 0.3));
        painter.drawLine(QPointF(r.left() + 2, r.top()), QPointF(r.right() - 2, r.top()));
        painter.drawLine(QPointF(r.left() + 2, r.top()), QPointF(r.left(), r.top() + r.height() * 0.3));
        painter.drawLine(QPointF(r.right() - 2, r.top()), QPointF(r.right(), r.top() + r.height() * 0.3));
        painter.drawRect(QRectF(r.left() + 2, r.top() + r.height() * 0.3, r.width() - 4, r.height() * 0.7));
        break;
    }
    // Also catches any tab without a case here or in paintSettingsTabIcon, so a new tab shows the
    // hanger, with no compiler warning, until it gets its own drawing.
    default: { // a hanger, for the worn items
        QPainterPath hanger;
        hanger.moveTo(r.center().x(), r.top() + r.height() * 0.35);
        hanger.lineTo(r.right(), r.bottom() - r.height() * 0.15);
        hanger.lineTo(r.left(), r.bottom() - r.height() * 0.15);
        hanger.closeSubpath();
        painter.drawPath(hanger);
        // The negative span runs clockwise from nine o'clock over the top to six o'clock, a hook
        // open at the lower left that ends just above the hanger's tip.
        painter.drawArc(QRectF(r.center().x() - s * 0.12, r.top(), s * 0.24, s * 0.24), 180 * 16, -270 * 16);
        break;
    }
    }
    painter.restore();
}

} // namespace

bool placeSettingsDialog(QDialog& dialog, const QWidget* window) {
    // Without a window an area of 1280 x 800 is assumed, which gives the full 900 x 700, and the
    // dialog isn't moved.
    const QSize area = window ? window->size() : QSize(1280, 800);
    const bool wide = settingsWideLayout(area.width());
    QSize size = area;
    if (wide)
        size = QSize(std::min(kFramedMaxWidth, area.width() - 2 * kFramedInset),
                     std::min(kFramedMaxHeight, area.height() - 2 * kFramedInset));
    // A wide but very low window would give a negative height, for example 40 - 48 = -8, so both
    // sides are kept at 1 or more. The size is fixed: the user can't drag it, and following the
    // window takes another call.
    dialog.setFixedSize(size.expandedTo(QSize(1, 1)));
    if (window) {
        // A dialog is positioned in screen coordinates, so the window's corner is mapped first. In
        // a window of 1280 x 800 the framed dialog sits 190 right of and 50 below that corner; in
        // the full-window layout the offset is 0.
        const QPoint origin = window->mapToGlobal(QPoint(0, 0));
        dialog.move(origin + QPoint((area.width() - size.width()) / 2, (area.height() - size.height()) / 2));
    }
    return wide;
}

void showSettingsDialog(QDialog& dialog, QWidget* window) {
    if (window) {
        // A click beside the framed dialog closes it; the barrier keeps it modal meanwhile.
        new DismissBarrier(dialog, *window);
        // Real modality would make Qt hold back input to the window, including the click that
        // closes the dialog. It is set before show() because Qt doesn't apply a change of modality
        // to a visible widget.
        dialog.setWindowModality(Qt::NonModal);
    } else {
        dialog.setWindowModality(Qt::ApplicationModal);
    }
    dialog.show();
    dialog.raise();
    dialog.activateWindow();
}

// Has no parent: the caller owns it until a layout or parent takes it. The colour is read once,
// when the line is made.
QFrame* settingsDivider() {
    auto* line = new QFrame;
    line->setFixedHeight(1);
    // HexArgb keeps the colour's alpha, which the default name() would drop.
    line->setStyleSheet(
        QStringLiteral("background: %1; border: none;").arg(AppColors::divider().name(QColor::HexArgb)));
    return line;
}

QToolButton* settingsHeaderButton(const QString& name, HomeIcon icon, const QString& tooltip) {
    auto* button = new QToolButton;
    button->setObjectName(name);
    button->setIcon(homeIcon(icon, AppColors::onSurface70(), 20));
    button->setIconSize(QSize(20, 20));
    button->setToolTip(tooltip);
    // The button shows only an icon, so the tooltip doubles as the name a screen reader announces.
    // Connecting the click and placing the button are left to the caller.
    button->setAccessibleName(tooltip);
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

void paintSettingsTabIcon(QPainter& painter, SettingsTab tab, const QRectF& box, const QColor& color) {
    switch (tab) {
    case SettingsTab::account:
        return paintHomeIcon(painter, HomeIcon::person, box, color);
    case SettingsTab::sparks:
        return paintDialogIcon(painter, DialogIcon::sparkle, box, color);
    case SettingsTab::encryption:
        return paintDialogIcon(painter, DialogIcon::lock, box, color);
    case SettingsTab::notifications:
        return paintDialogIcon(painter, DialogIcon::bell, box, color);
    case SettingsTab::blocked:
        return paintHomeIcon(painter, HomeIcon::block, box, color);
    case SettingsTab::voice:
        return paintHomeIcon(painter, HomeIcon::mic, box, color);
    default:
        return paintOwnTabIcon(painter, tab, box, color);
    }
}

// The painter function copies the tab alone and not `info`, so the row doesn't depend on how long
// that record lives.
SettingsRailRow::SettingsRailRow(const SettingsTabInfo& info, QWidget* parent)
    : SettingsRailRow(
          QStringLiteral("settings_tab_") + settingsTabName(info.tab), l10n::tr(info.titleKey),
          [tab = info.tab](QPainter& painter, const QRectF& box, const QColor& color) {
              paintSettingsTabIcon(painter, tab, box, color);
          },
          info.highlighted, parent) {
    // Assigned in the body since a delegating constructor can't initialise members itself. Rows
    // made by the other constructor leave it empty, and tab() reads it unchecked, so it must not
    // be called on them.
    _tab = info.tab;
}

SettingsRailRow::SettingsRailRow(const QString& objectName, const QString& title, IconPainter paintIcon,
                                 bool highlighted, QWidget* parent)
    : QAbstractButton(parent)
    , _paintIcon(std::move(paintIcon))
    , _highlighted(highlighted) {
    setObjectName(objectName);
    setCursor(Qt::PointingHandCursor);
    setText(title);
    setAccessibleName(title);
    setMinimumHeight(kRowHeight);
    // The row stretches with the side bar's width, while its height stays at the 38 of sizeHint.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QSize SettingsRailRow::sizeHint() const {
    return {180, kRowHeight};
}

// Selection is separate from the button's checked state: a click only emits the signal, and the
// tint moves when the owner calls this on the rows.
void SettingsRailRow::setSelected(bool selected) {
    if (_selected == selected)
        return;
    _selected = selected;
    update();
}

void SettingsRailRow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(8, 2, -8, -2);
    if (_selected || _hovered || isDown()) {
        // Selection wins over hover and press. The primary colour gets its transparency here,
        // while the hover colour is used as it comes.
        QColor tint = _selected ? AppColors::primary() : AppColors::onSurface10();
        if (_selected)
            tint.setAlphaF(0.2);
        painter.setPen(Qt::NoPen);
        painter.setBrush(tint);
        painter.drawRoundedRect(box, 8, 8);
    }
    const QColor iconColor = _selected || _highlighted ? AppColors::primary() : AppColors::onSurface54();
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const double iconSize = 20;
    // A row 180 wide has its box from 8 to 172. Left to right, the icon spans 18 to 38 and the
    // text 50 to 162; right to left, the icon spans 142 to 162 and the text 18 to 130.
    const QRectF icon(rtl ? box.right() - 10 - iconSize : box.left() + 10, box.center().y() - iconSize / 2,
                      iconSize, iconSize);
    // Called unchecked, so a row must be built with a non-empty function; an empty std::function
    // would throw here.
    _paintIcon(painter, icon, iconColor);
    QFont font = appFont(14);
    font.setWeight(_selected ? QFont::DemiBold : QFont::Normal);
    painter.setFont(font);
    painter.setPen(_selected ? AppColors::textBright() : AppColors::textSecondary());
    const QRectF textBox =
        rtl ? QRectF(box.left() + 10, box.top(), icon.left() - 12 - box.left() - 10, box.height())
            : QRectF(icon.right() + 12, box.top(), box.right() - 10 - icon.right() - 12, box.height());
    // Measured with the font set above, so a selected title, being semi-bold, may be cut sooner
    // than the same title unselected.
    const QString shown = painter.fontMetrics().elidedText(text(), Qt::ElideRight, int(textBox.width()));
    painter.drawText(textBox, Qt::AlignVCenter | (rtl ? Qt::AlignRight : Qt::AlignLeft), shown);
}

void SettingsRailRow::enterEvent(QEnterEvent*) {
    _hovered = true;
    update();
}

void SettingsRailRow::leaveEvent(QEvent*) {
    _hovered = false;
    update();
}

SettingsContentHost::SettingsContentHost(QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("settings_content"));
    // Kept out of any layout because it has to overlap the page; placeChildren sets its geometry.
    _status = new QLabel(this);
    _status->setObjectName(QStringLiteral("settings_status"));
    _status->setAlignment(Qt::AlignCenter);
    _status->setWordWrap(true);
    _status->setFont(appFont(14));
    _status->hide();
}

// Takes ownership of `page`; null leaves the area empty. The old page goes through deleteLater, so
// a switch started from one of its own signals can finish first. Passing the page already shown
// would delete it, so each call needs a different one.
void SettingsContentHost::setPage(QWidget* page) {
    if (_page)
        _page->deleteLater();
    _page = page;
    if (_page) {
        // setParent hides a widget, so the page has to be shown again afterwards.
        _page->setParent(this);
        _page->show();
    }
    placeChildren();
    // A newly added child is stacked on top and would cover the strip.
    _status->raise();
}

void SettingsContentHost::setStatus(const std::optional<QString>& text, bool isError) {
    if (!text) {
        _status->hide();
        return;
    }
    const QColor fill = isError ? AppColors::dangerFill() : AppColors::success();
    _status->setStyleSheet(
        QStringLiteral("QLabel { color: white; background: %1; border-radius: 8px; padding: 10px 16px; }")
            .arg(fill.name()));
    _status->setText(*text);
    _status->show();
    // The wrapped height depends on the text and the style's padding, so the strip is measured
    // again after both are set.
    placeChildren();
    _status->raise();
}

void SettingsContentHost::resizeEvent(QResizeEvent*) {
    placeChildren();
}

void SettingsContentHost::placeChildren() {
    // The pointer clears itself if the page is deleted elsewhere, so a resize after that places
    // just the strip.
    if (_page)
        _page->setGeometry(rect());
    // Leaves 16 on both sides and below. In a host of 500 x 400 the strip is 468 wide, and one 40
    // high starts at 400 - 40 - 16 = 344. The height comes from sizeHint if the label reports none
    // for this width.
    const int width = std::max(0, this->width() - 32);
    const int height =
        _status->heightForWidth(width) > 0 ? _status->heightForWidth(width) : _status->sizeHint().height();
    _status->setGeometry(16, this->height() - height - 16, width, height);
}

} // namespace belmiq
