/*
 * Paints small line icons and builds the styled widgets that use them: buttons, labels, scroll
 * areas, a round avatar and a chip with tap and long press. An icon is chosen by name in
 * paintTabletopIcon(), which scales its shape to the given box; the icon, label and button helpers
 * reach it through tabletopIconSet(), and the avatar calls it directly for its placeholder. The
 * helpers return widgets without a parent, so the caller has to put them into a layout or own
 * them. The style functions read the colours when called, and the returned text keeps those
 * colours.
 */
#include "features/dnd/widgets/tabletop_kit.h"

#include "core/api/api_config.h"
#include "core/constants/app_colors.h"
#include "core/theme/follow_palette.h"
#include "core/utils/clock.h"
#include "features/dnd/dnd_theme.h"
#include "shared/widgets/cached_image.h"
#include "shared/widgets/chat_icons.h"
#include "shared/widgets/home_icons.h"

#include <QContextMenuEvent>
#include <QDialog>
#include <QHBoxLayout>
#include <QLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <cmath>

namespace belmiq {

namespace {

// y is the height of the tip, and the two ends lie 22% of the box height behind it. As y grows
// downwards, an upward arrow has its ends at y + h: in a box 10 high with the tip at 2 they are at
// 4.2.
void arrow(QPainter& p, const QRectF& b, qreal y, bool up) {
    const qreal h = b.height() * 0.22;
    QPainterPath path;
    path.moveTo(b.left() + b.width() * 0.2, up ? y + h : y - h);
    path.lineTo(b.center().x(), y);
    path.lineTo(b.right() - b.width() * 0.2, up ? y + h : y - h);
    p.drawPath(path);
}

// One head and shoulders, kept to the left 64% of the box so that group_add has room for its plus
// sign.
void people(QPainter& p, const QRectF& b) {
    const qreal r = b.width() * 0.14;
    p.drawEllipse(QPointF(b.left() + b.width() * 0.38, b.top() + b.height() * 0.32), r, r);
    QPainterPath body;
    body.moveTo(b.left() + b.width() * 0.12, b.bottom() - b.height() * 0.15);
    // The control point pulls the curve without being reached. With ends at 85% of the height and
    // the control point at 42%, the shoulders peak halfway, at 63.5%, below the head.
    body.quadTo(b.left() + b.width() * 0.38, b.top() + b.height() * 0.42, b.left() + b.width() * 0.64,
                b.bottom() - b.height() * 0.15);
    p.drawPath(body);
}

} // namespace

// Names in the table go to the shared home icons and the others are drawn here. An unknown name
// draws nothing and reports nothing. Lengths are mostly fractions of the width, so the box should
// be square.
void paintTabletopIcon(QPainter& p, const QString& name, const QRectF& box, const QColor& color) {
    static const QHash<QString, HomeIcon> shell{{"close", HomeIcon::close},    {"eye", HomeIcon::eye},
                                                {"eye_off", HomeIcon::eyeOff}, {"add", HomeIcon::add},
                                                {"person", HomeIcon::person},  {"edit", HomeIcon::edit}};
    // Returns before save(), so that save() and restore() stay paired.
    if (const auto found = shell.constFind(name); found != shell.constEnd()) {
        paintHomeIcon(p, *found, box, color);
        return;
    }
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const qreal w = box.width();
    // The line is a twelfth of the width but not thinner than 1.2: a box of 24 gives 2, one of 18
    // gives 1.5, and one of 12 would give 1 and gets 1.2.
    QPen pen(color, std::max(1.2, w / 12), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    // The 12% margin leaves room for the half of the line that falls outside the shape, about 4%
    // of the width. A box of 24 leaves 18.24 to draw in.
    const QRectF b = box.adjusted(w * 0.12, w * 0.12, -w * 0.12, -w * 0.12);
    const QPointF c = b.center();
    if (name == u"die") {
        p.drawRoundedRect(b, w * 0.16, w * 0.16);
        // The outline is already drawn, so from here the brush fills the three pips, and without a
        // pen they keep their exact radius.
        p.setBrush(color);
        p.setPen(Qt::NoPen);
        const qreal r = w * 0.07;
        for (const QPointF& at : {QPointF(b.left() + b.width() * 0.28, b.top() + b.height() * 0.28), c,
                                  QPointF(b.right() - b.width() * 0.28, b.bottom() - b.height() * 0.28)})
            p.drawEllipse(at, r, r);
    } else if (name == u"swords") {
        p.drawLine(b.topLeft(), b.bottomRight());
        p.drawLine(b.topRight(), b.bottomLeft());
        p.drawLine(QPointF(b.left(), b.bottom() - w * 0.25), QPointF(b.left() + w * 0.25, b.bottom()));
        p.drawLine(QPointF(b.right(), b.bottom() - w * 0.25), QPointF(b.right() - w * 0.25, b.bottom()));
    } else if (name == u"skip") {
        QPainterPath tri;
        tri.moveTo(b.left() + w * 0.05, b.top());
        // The tip stops a fifth of the width short of the right edge, where the upright bar is
        // drawn.
        tri.lineTo(b.right() - w * 0.2, c.y());
        tri.lineTo(b.left() + w * 0.05, b.bottom());
        tri.closeSubpath();
        p.setBrush(color);
        p.drawPath(tri);
        p.drawLine(QPointF(b.right(), b.top()), QPointF(b.right(), b.bottom()));
    } else if (name == u"shield") {
        QPainterPath shield;
        shield.moveTo(c.x(), b.top());
        shield.lineTo(b.right(), b.top() + b.height() * 0.2);
        shield.quadTo(b.right(), b.bottom() - b.height() * 0.2, c.x(), b.bottom());
        shield.quadTo(b.left(), b.bottom() - b.height() * 0.2, b.left(), b.top() + b.height() * 0.2);
        shield.closeSubpath();
        p.drawPath(shield);
    } else if (name == u"globe") {
        p.drawEllipse(b);
        // An ellipse 44% as wide inside the circle suggests the curve of a sphere.
        p.drawEllipse(QRectF(c.x() - b.width() * 0.22, b.top(), b.width() * 0.44, b.height()));
        p.drawLine(QPointF(b.left(), c.y()), QPointF(b.right(), c.y()));
    } else if (name == u"eye_outline") {
        QPainterPath eye;
        eye.moveTo(b.left(), c.y());
        // Each lid reaches halfway to its control point, 0.19 of the width from the centre, which
        // leaves room for the pupil with its radius of 0.1.
        eye.quadTo(c.x(), b.top(), b.right(), c.y());
        eye.quadTo(c.x(), b.bottom(), b.left(), c.y());
        p.drawPath(eye);
        p.drawEllipse(c, w * 0.1, w * 0.1);
    } else if (name == u"menu") {
        p.setBrush(color);
        p.setPen(Qt::NoPen);
        // The steps -1, 0 and 1 place the dots above, on and below the centre; in a box of 18 they
        // are 4.68 apart.
        for (int i = -1; i <= 1; ++i)
            p.drawEllipse(QPointF(c.x(), c.y() + i * w * 0.26), w * 0.08, w * 0.08);
    } else if (name == u"monster") {
        p.drawEllipse(
            QRectF(b.left() + w * 0.1, b.top() + w * 0.2, b.width() - w * 0.2, b.height() - w * 0.2));
        p.drawLine(QPointF(b.left() + w * 0.18, b.top() + w * 0.3), QPointF(b.left(), b.top()));
        p.drawLine(QPointF(b.right() - w * 0.18, b.top() + w * 0.3), QPointF(b.right(), b.top()));
        // Set after the head and horns, so that those stay outlines and just the eyes are filled.
        p.setBrush(color);
        p.drawEllipse(QPointF(c.x() - w * 0.14, c.y() + w * 0.05), w * 0.05, w * 0.05);
        p.drawEllipse(QPointF(c.x() + w * 0.14, c.y() + w * 0.05), w * 0.05, w * 0.05);
    } else if (name == u"group_add") {
        people(p, b);
        p.drawLine(QPointF(b.right() - w * 0.18, c.y() - w * 0.18),
                   QPointF(b.right() - w * 0.18, c.y() + w * 0.18));
        p.drawLine(QPointF(b.right() - w * 0.36, c.y()), QPointF(b.right(), c.y()));
    } else if (name == u"group_off") {
        people(p, b);
        p.drawLine(b.topLeft(), b.bottomRight());
    } else if (name == u"up2") {
        // The tips are at 20% and 55% of the height and the arms take 22%, so the arrows span 20
        // to 42 and 55 to 77 and do not touch.
        arrow(p, b, b.top() + b.height() * 0.2, true);
        arrow(p, b, b.top() + b.height() * 0.55, true);
    } else if (name == u"down2") {
        arrow(p, b, b.bottom() - b.height() * 0.2, false);
        arrow(p, b, b.bottom() - b.height() * 0.55, false);
    } else if (name == u"dash" || name == u"minus") {
        p.drawLine(QPointF(b.left() + w * 0.1, c.y()), QPointF(b.right() - w * 0.1, c.y()));
    } else if (name == u"check") {
        QPainterPath tick;
        tick.moveTo(b.left(), c.y());
        tick.lineTo(c.x() - w * 0.1, b.bottom() - w * 0.15);
        tick.lineTo(b.right(), b.top() + w * 0.1);
        p.drawPath(tick);
    } else if (name == u"flame") {
        QPainterPath flame;
        flame.moveTo(c.x(), b.top());
        // Two mirrored curves, down the right side and back up the left. The control points lie
        // beyond the edges, but the curves bend towards them without reaching them.
        flame.cubicTo(b.right() + w * 0.1, c.y(), b.right(), b.bottom(), c.x(), b.bottom());
        flame.cubicTo(b.left(), b.bottom(), b.left() - w * 0.1, c.y(), c.x(), b.top());
        p.drawPath(flame);
    } else if (name == u"sparkles") {
        // Two crosses made by the same strokes: a large one in the centre and a small one at the
        // upper right.
        for (const auto& [at, r] :
             {std::pair{c, w * 0.3}, std::pair{QPointF(b.right() - w * 0.08, b.top() + w * 0.1), w * 0.12}}) {
            p.drawLine(QPointF(at.x(), at.y() - r), QPointF(at.x(), at.y() + r));
            p.drawLine(QPointF(at.x() - r, at.y()), QPointF(at.x() + r, at.y()));
        }
    }
    // Undoes the pen, brush and antialiasing changes, so the caller's painter is as it was.
    p.restore();
}

// The stretch pushes the buttons to the right, in the order of the list. A click closes the dialog
// with that button's code as its result, so the codes must differ for the caller to tell the
// answers apart.
QLayout* tabletopAnswerRow(QDialog* dialog, const QList<std::pair<QPushButton*, int>>& answers) {
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    for (const auto& [button, code] : answers) {
        row->addWidget(button);
        QObject::connect(button, &QPushButton::clicked, dialog,
                         [dialog, code = code] { dialog->done(code); });
    }
    return row;
}

// The object name goes to the label and not to the returned scroll area, so a lookup by name finds
// the text itself.
QScrollArea* tabletopTextArea(const QString& objectName, const QString& text) {
    auto* body = new QLabel(text);
    body->setObjectName(objectName);
    body->setWordWrap(true);
    body->setTextInteractionFlags(Qt::TextSelectableByMouse);
    body->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    body->setStyleSheet(QStringLiteral("font-size: 13px;"));
    auto* area = new QScrollArea;
    // Lets the label take the width of the area, so that long text wraps and scrolls downwards
    // instead of running off sideways.
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    area->setWidget(body);
    return area;
}

QLabel* tabletopTitle(const QString& objectName, const QString& text) {
    auto* title = new QLabel(text);
    title->setObjectName(objectName);
    title->setWordWrap(true);
    title->setStyleSheet(
        QStringLiteral("font-size: 18px; font-weight: bold; color: %1;").arg(DndColors::parchment().name()));
    return title;
}

QIcon tabletopIconSet(const QString& name, const QColor& color, int size) {
    return paintedIcon(size, [&](QPainter& painter, const QRectF& box) { paintTabletopIcon(painter, name, box, color); });
}

// The pixmap is painted once in the given colour and does not change with the theme afterwards,
// unlike the icon of tabletopIconButton(). The style keeps a parent's background and border rules
// off the label.
QLabel* tabletopIcon(const QString& name, int size, const QColor& color) {
    auto* label = new QLabel;
    label->setFixedSize(size, size);
    label->setPixmap(tabletopIconSet(name, color, size).pixmap(size, size));
    label->setStyleSheet(QStringLiteral("background: transparent; border: none;"));
    return label;
}

// The button has no text, so the tooltip also serves as its accessible name. An invalid colour
// asks for the theme's own.
QToolButton* tabletopIconButton(const QString& objectName, const QString& icon, const QString& tooltip,
                                const QColor& color) {
    auto* button = new QToolButton;
    button->setObjectName(objectName);
    button->setToolTip(tooltip);
    button->setAccessibleName(tooltip);
    button->setCursor(Qt::PointingHandCursor);
    button->setAutoRaise(true);
    button->setIconSize(QSize(18, 18));
    // Whatever depends on the theme is worked out inside this callback, so each run reads the
    // current colours. A valid colour from the caller stays fixed; the default tint is looked up
    // anew.
    followPalette(button, [button, icon, color] {
        const QColor tint = color.isValid() ? color : AppColors::onSurface70();
        QIcon icons = tabletopIconSet(icon, tint, 18);
        QColor dim = tint;
        // Replaces the tint's opacity instead of scaling it: a tint of 0.7 becomes 0.3 and not
        // 0.21. The dimmed pixmap is then given for the disabled state, so Qt does not make up its
        // own.
        dim.setAlphaF(0.3f);
        for (const QPixmap& disabled : {tabletopIconSet(icon, dim, 18).pixmap(18, 18)})
            icons.addPixmap(disabled, QIcon::Disabled);
        button->setIcon(icons);
        button->setStyleSheet(
            QStringLiteral("QToolButton { border: none; border-radius: 6px; padding: 4px; }"
                           "QToolButton:hover { background: %1; }"
                           "QToolButton:pressed { background: %2; }")
                .arg(AppColors::hover().name(QColor::HexArgb), AppColors::selected().name(QColor::HexArgb)));
    });
    return button;
}

// Empties the layout but keeps the layout itself, which must not be null. Widgets are deleted at
// once and not later, so do not call this from a signal of a widget inside the layout.
void clearLayout(QLayout* layout) {
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* widget = item->widget())
            delete widget;
        else if (QLayout* inner = item->layout())
            clearLayout(inner);
        // takeAt() has passed ownership to this loop. For a nested layout the item is the layout
        // itself, emptied just above; for a spacer this is the sole step needed.
        delete item;
    }
}

// The border is written with its alpha, which a plain name() would drop. The text has no selector,
// so it suits setStyleSheet() on a single widget.
QString goldBadgeStyle(const QColor& text) {
    const DndBorder border = DndColors::goldBorder();
    return QStringLiteral(
               "color: %1; border: %2px solid %3; border-radius: 4px; padding: 1px 6px; font-weight: bold;"
               " font-size: 11px; background: transparent;")
        .arg(text.name(), QString::number(border.width), border.color.name(QColor::HexArgb));
}

// The rule for the disabled state comes after the one for hover because the later of two equal
// rules wins if both match. Its colours are written with their alpha.
QString primaryButtonStyle() {
    return QStringLiteral(
               "QPushButton { background: %1; color: %2; border: none; border-radius: 6px; padding: 6px 12px;"
               " font-weight: 600; }"
               "QPushButton:hover { background: %3; }"
               "QPushButton:disabled { background: %4; color: %5; }")
        .arg(AppColors::primary().name(), AppColors::onFill(AppColors::primary()).name(),
             AppColors::primaryLight().name(), AppColors::onSurface12().name(QColor::HexArgb),
             AppColors::onSurface38().name(QColor::HexArgb));
}

// %1 stands twice in the text and one argument fills both, so the border and the label share a
// colour.
QString outlinedButtonStyle(const QColor& color) {
    return QStringLiteral(
               "QPushButton { background: transparent; color: %1; border: 1px solid %1; border-radius: 6px;"
               " padding: 6px 10px; font-weight: 600; }"
               "QPushButton:hover { background: %2; }")
        .arg(color.name(), AppColors::hover().name(QColor::HexArgb));
}

// A blank address counts as none, and the choice between picture and initial is made here once.
// The resolved address is kept in the "imageUrl" property, where paintEvent() reads it.
TabletopAvatar::TabletopAvatar(QString name, const QString& avatarUrl, bool npc, int size, QWidget* parent)
    : QWidget(parent)
    , _name(std::move(name))
    , _npc(npc)
    , _hasUrl(!avatarUrl.trimmed().isEmpty()) {
    setObjectName(QStringLiteral("tabletop_avatar"));
    setFixedSize(size, size);
    setAttribute(Qt::WA_TranslucentBackground);
    if (_hasUrl) {
        const QString url = ApiConfig::instance().resolveAttachmentUrl(avatarUrl.trimmed());
        setProperty("imageUrl", url);
        // The signals' argument is ignored: a repaint follows news of any image, and paintEvent()
        // asks the store for its own.
        connect(&ImageStore::instance(), &ImageStore::imageReady, this, [this](const QString&) { update(); });
        connect(&ImageStore::instance(), &ImageStore::imageFailed, this,
                [this](const QString&) { update(); });
    }
}

QString TabletopAvatar::initial() const {
    return _name.isEmpty() ? QStringLiteral("?") : _name.left(1).toUpper();
}

// Draws the picture if the store has it, a person icon while it does not, and the initial when
// there was no address. A failed picture thus keeps the person icon and does not turn into the
// initial.
void TabletopAvatar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = rect();
    QPainterPath circle;
    circle.addEllipse(box);
    if (_hasUrl) {
        ImageRequest request{property("imageUrl").toString(), {}, size() * devicePixelRatioF(), false, {}};
        const std::optional<QImage> image = ImageStore::instance().image(request);
        if (image) {
            painter.setClipPath(circle);
            // Scales to cover the circle and then takes the middle. For an avatar of 40 at a pixel
            // ratio of 2 the target is 80 by 80; a 200 by 100 picture becomes 160 by 80, and the
            // part drawn starts at x = (160 - 80) / 2 = 40.
            const QImage scaled = image->scaled(size() * devicePixelRatioF(), Qt::KeepAspectRatioByExpanding,
                                                Qt::SmoothTransformation);
            painter.drawImage(box, scaled,
                              QRectF(QPointF((scaled.width() - width() * devicePixelRatioF()) / 2,
                                             (scaled.height() - height() * devicePixelRatioF()) / 2),
                                     size() * devicePixelRatioF()));
            return;
        }
        painter.fillPath(circle, AppColors::onSurface12());
        paintTabletopIcon(painter, QStringLiteral("person"),
                          box.adjusted(width() * 0.2, height() * 0.2, -width() * 0.2, -height() * 0.2),
                          AppColors::onSurface60());
        return;
    }
    painter.fillPath(circle, _npc ? QColor::fromRgba(0xFF8B1A1A) : QColor::fromRgba(0xFF1E63C4));
    QFont font = painter.font();
    font.setBold(true);
    // Half the height but at least 8: an avatar of 40 gets 20, one of 12 gets 8 instead of 6.
    font.setPixelSize(std::max(8, height() / 2));
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(box, Qt::AlignCenter, initial());
}

// A left press starts a timer, and what happens first decides the gesture. If the release comes
// first, it cancels the timer and may send tapped; if the timer fires first, it sends longPressed,
// and the release that follows sends nothing.
void TabletopChip::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    _longFired = false;
    _pressTimer = Clock::instance().singleShot(500, this, [this] {
        // The id is cleared before the signal goes out, so a later release does not try to cancel
        // a timer that has already fired.
        _pressTimer = 0;
        _longFired = true;
        emit longPressed();
    });
}

void TabletopChip::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return QWidget::mouseReleaseEvent(event);
    // A non-zero id means the timer is still running. It is cleared and cancelled in one step,
    // even if the pointer has left the chip.
    if (_pressTimer)
        Clock::instance().cancel(std::exchange(_pressTimer, 0));
    // Letting go outside the chip gives up the tap, and a long press already sent is not followed
    // by one.
    if (!_longFired && rect().contains(event->position().toPoint()))
        emit tapped();
}

// The platform's context menu request, such as a right click, counts as a long press without
// waiting. Accepting the event keeps it from going on to the parent.
void TabletopChip::contextMenuEvent(QContextMenuEvent* event) {
    event->accept();
    emit longPressed();
}

} // namespace belmiq
