/*
 * Builds and paints the presence popup and reports a pick through a callback. The constructor
 * makes one custom-painted button per status value and connects its click to the callback and then
 * to closing the dialog. The raw value, such as "away", identifies a row from end to end: it names
 * the row, picks its label key, colours its dot and is what the callback receives. The size is
 * settled in the constructor, so the menu can be placed before it is first shown.
 */
#include "features/home/widgets/dialogs/status_menu.h"

#include "core/constants/app_colors.h"
#include "core/l10n/translations.h"
#include "core/theme/app_fonts.h"
#include "shared/avatar/status_indicator.h"
#include "shared/widgets/rounded_popup.h"

#include <QAbstractButton>
#include <QFrame>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace belmiq {

namespace {

// One entry: the status dot, the label (bold for the current status) and its description.
class StatusMenuItem : public QAbstractButton {
public:
    // An empty description selects the one-line form, 40 px high. The two-line form needs 54: 8
    // above, 20 for the label, 18 for the description and 8 below, matching the rectangles in
    // paintEvent().
    StatusMenuItem(const QString& value, const QString& label, const QString& description, bool selected,
                   QWidget* parent)
        : QAbstractButton(parent)
        , _value(value)
        , _description(description)
        , _selected(selected) {
        setObjectName(QStringLiteral("status_menu_") + value);
        setText(label);
        setAccessibleName(label);
        setAccessibleDescription(description);
        setCursor(Qt::PointingHandCursor);
        // Has Qt repaint the row when the pointer enters or leaves, which keeps the underMouse()
        // highlight in paintEvent() current.
        setAttribute(Qt::WA_Hover);
        setFocusPolicy(Qt::StrongFocus);
        setFixedHeight(description.isEmpty() ? 40 : 54);
    }
    bool selected() const { return _selected; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // Keyboard focus gets the same highlight as hovering, so a row reached with Tab can be
        // seen.
        if (underMouse() || hasFocus()) {
            p.setPen(Qt::NoPen);
            p.setBrush(AppColors::onSurfaceAlpha(isDown() ? 0.1 : 0.06));
            p.drawRoundedRect(QRectF(rect()).adjusted(4, 1, -4, -1), 6, 6);
        }
        const bool rtl = isRightToLeft();
        // Painter coordinates are not mirrored by Qt, so right-to-left is worked out by hand. In a
        // 268 px row the dot's centre is at 22, or at 246 when mirrored.
        const qreal dotX = rtl ? width() - 22 : 22;
        // With a description the dot sits at 18, the middle of the label's box (8 + 20 / 2), not
        // the middle of the row.
        StatusIndicator::paint(p, QPointF(dotX, _description.isEmpty() ? height() / 2.0 : 18), 14, _value);
        QFont label = appFont(14);
        label.setWeight(_selected ? QFont::Bold : QFont::Normal);
        const QRect text = rtl ? rect().adjusted(10, 0, -40, 0) : rect().adjusted(40, 0, -10, 0);
        const Qt::Alignment align = rtl ? Qt::AlignRight : Qt::AlignLeft;
        p.setFont(label);
        p.setPen(AppColors::onSurface());
        if (_description.isEmpty()) {
            p.drawText(text, align | Qt::AlignVCenter, this->text());
            return;
        }
        p.drawText(QRect(text.left(), 8, text.width(), 20), align | Qt::AlignVCenter, this->text());
        p.setFont(appFont(12));
        p.setPen(AppColors::textSecondary());
        // The text is measured with the same 12 px font call it is drawn with; another font would
        // cut it at the wrong place.
        p.drawText(QRect(text.left(), 28, text.width(), 18), align | Qt::AlignVCenter,
                   QFontMetrics(appFont(12)).elidedText(_description, Qt::ElideRight, text.width()));
    }

private:
    QString _value;
    QString _description;
    bool _selected;
};

} // namespace

// The value "offline" carries the invisible label, since choosing it means appearing offline. Only
// the label changes: the callback still receives "offline".
QString statusLabelKey(const QString& status) {
    if (status == u"away")
        return QStringLiteral("status_away");
    if (status == u"busy")
        return QStringLiteral("status_busy");
    if (status == u"offline")
        return QStringLiteral("status_invisible");
    return QStringLiteral("status_online");
}

StatusMenu::StatusMenu(const QString& current, std::function<void(QString)> onStatusChanged, QWidget* parent)
    : QDialog(parent, Qt::Popup | Qt::FramelessWindowHint)
    , _onStatusChanged(std::move(onStatusChanged)) {
    setObjectName(QStringLiteral("status_menu"));
    setAccessibleName(QStringLiteral("status_menu"));
    shapeAsRoundedPopup(this, kMenuRadius);
    setFixedWidth(kMaxWidth);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(6, 8, 6, 8);
    column->setSpacing(0);
    // Rows appear in this order. A null description makes a one-line row.
    const struct {
        const char* value;
        const char* description;
    } entries[] = {{"online", nullptr},
                   {"away", nullptr},
                   {"busy", "status_busy_desc"},
                   {"offline", "status_invisible_desc"}};
    for (const auto& entry : entries) {
        const QString value = QString::fromLatin1(entry.value);
        // The bold row is found by exact comparison with the current value, so an unknown value
        // marks no row, although statusLabelKey() would label it online.
        auto* item =
            new StatusMenuItem(value, l10n::tr(statusLabelKey(value)),
                               entry.description ? l10n::tr(QLatin1String(entry.description)) : QString(),
                               value == current, this);
        // The value is captured by copy because the loop variable is gone when the click comes. An
        // empty callback is skipped, as calling it would throw, and the menu still closes.
        connect(item, &QAbstractButton::clicked, this, [this, value] {
            if (_onStatusChanged)
                _onStatusChanged(value);
            accept();
        });
        column->addWidget(item);
        if (value == u"online") {
            auto* divider = new QFrame(this);
            divider->setFixedHeight(9);
            divider->setStyleSheet(
                QStringLiteral("border: none; border-bottom: 1px solid %1; margin: 0 8px 4px 8px;")
                    .arg(AppColors::divider().name(QColor::HexArgb)));
            column->addWidget(divider);
        }
    }
    // placeOver() reads width() and height(), so the size must be final before the menu is shown.
    adjustSize();
}

// Call it after construction and before showing; a null window leaves the position alone. In a
// left-to-right window 700 px high, area.bottom() is 699, so a menu 213 px high gets y = 699 - 56
// - 213 = 430 and x = 8, then both are mapped to the screen.
void StatusMenu::placeOver(QWidget* window) {
    if (!window)
        return;
    const QRect area = window->rect();
    const int x = window->isRightToLeft() ? area.right() - 8 - width() : area.left() + 8;
    move(window->mapToGlobal(QPoint(x, area.bottom() - 56 - height())));
}

void StatusMenu::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath box;
    // The 1 px inset keeps the whole outline inside the widget, where its outer half would
    // otherwise be clipped.
    box.addRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), kMenuRadius, kMenuRadius);
    p.fillPath(box, AppColors::cardBackground());
    p.setPen(QPen(AppColors::divider(), 1));
    p.drawPath(box);
}

} // namespace belmiq
