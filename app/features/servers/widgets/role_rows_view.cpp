/*
 * Paints roles as rows of fixed height and turns mouse input into either a click or a new order.
 * Rows are addressed by index, computed from the y coordinate alone. A press records the row, a
 * move may turn it into a drag, and the release emits one signal or none. A drop does not change
 * the rows here: the owner gets the order and answers with setRoles(). positionsForOrder() stands
 * apart from the widget and turns such an order into position numbers.
 */
#include "features/servers/widgets/role_rows_view.h"

#include "core/constants/app_colors.h"
#include "core/l10n/translations.h"
#include "core/theme/app_fonts.h"
#include "shared/avatar/name_badges.h"
#include "shared/widgets/cached_image.h"
#include "shared/widgets/home_icons.h"
#include "shared/widgets/people_icons.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

namespace belmiq {

// Reuses the positions the listed roles already have. With A 5, B 3, C 1 and the new order C, A,
// B, the sorted places are 1, 3, 5; handed out from the bottom they give B 1, A 3, C 5. Ids
// without a matching role are skipped, as are default roles.
QList<std::pair<QString, qint64>> positionsForOrder(const QList<Role>& rolesTopFirst,
                                                    const QStringList& newOrderTopFirst) {
    QList<qint64> places;
    QList<const Role*> ordered;
    for (const QString& id : newOrderTopFirst)
        for (const Role& role : rolesTopFirst)
            if (role.id == id && !role.isDefault) {
                ordered.append(&role);
                places.append(role.position);
            }
    std::sort(places.begin(), places.end());
    QList<std::pair<QString, qint64>> changes;
    std::optional<qint64> under;
    for (qsizetype i = 0; i < ordered.size(); ++i) {
        const Role& role = *ordered[ordered.size() - 1 - i];
        // Equal positions are pulled apart on the way up. With A 1, B 1, C 0 and the order B, A,
        // C, the places are 0, 1, 1: C keeps 0, A keeps 1, and B gets max(1, 2) = 2, so B is the
        // only change.
        const qint64 position = under ? std::max(places[i], *under + 1) : places[i];
        under = position;
        if (position != role.position)
            changes.prepend({role.id, position});
    }
    return changes;
}

RoleRowsView::RoleRowsView(QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("role_rows"));
    // Without tracking, Qt sends move events only while a button is held, and rows would not react
    // to hovering.
    setMouseTracking(true);
    connect(&ImageStore::instance(), &ImageStore::imageReady, this, qOverload<>(&QWidget::update));
}

// Hover, press and drag are dropped because they are indices into the old list and could now point
// at other rows or past the end. New roles arriving in the middle of a drag therefore cancel it.
// updateGeometry() is needed as the size hint follows the number of rows.
void RoleRowsView::setRoles(QList<Role> rolesTopFirst, std::function<bool(const Role&)> editable) {
    _roles = std::move(rolesTopFirst);
    _editable = std::move(editable);
    _hovered = -1;
    _pressed = -1;
    _dragging = false;
    updateGeometry();
    update();
}

QSize RoleRowsView::sizeHint() const {
    return {320, int(_roles.size()) * kRowHeight};
}

QRect RoleRowsView::rowRect(const QString& roleId) const {
    for (qsizetype i = 0; i < _roles.size(); ++i)
        if (_roles[i].id == roleId)
            return {0, int(i) * kRowHeight, width(), kRowHeight};
    return {};
}

int RoleRowsView::rowAt(int y) const {
    const int index = y / kRowHeight;
    // The sign is tested on y itself, since integer division rounds towards zero and -5 / 56 would
    // give row 0. The result is -1 outside the rows.
    return y >= 0 && index < _roles.size() ? index : -1;
}

// The gap the dragged row would fall into, as the index it takes among the others.
int RoleRowsView::dropIndexAt(int y) const {
    // The gap changes at the middle of a row: y 83 gives 111 / 56 = 1, y 84 gives 112 / 56 = 2.
    // The result runs from 0 to the number of rows, counted with the dragged row still in its
    // place.
    return std::clamp((y + kRowHeight / 2) / kRowHeight, 0, int(_roles.size()));
}

// Accepts the -1 of rowAt() and answers false. Without an `editable` function every existing row
// counts as editable.
bool RoleRowsView::isEditable(int index) const {
    return index >= 0 && index < _roles.size() && (!_editable || _editable(_roles[index]));
}

void RoleRowsView::paintRow(QPainter& painter, const Role& role, const QRect& box, bool enabled,
                            bool hovered) const {
    if (hovered && enabled)
        painter.fillRect(box, AppColors::hover());
    const std::optional<QColor> parsed = roleColorOf(role.color);
    const QColor fill = parsed.value_or(AppColors::textSecondary());
    // The centre of a QRect rounds down, hence the + 1: for a row at top 0 it is 27, so the circle
    // starts at 14 and leaves 14 pixels above and below.
    const QRectF lead(box.left() + 16, box.center().y() - 14 + 1, 28, 28);
    const QString iconUrl = role.iconUrl.value_or(QString()).trimmed();
    painter.setRenderHint(QPainter::Antialiasing);
    if (!iconUrl.isEmpty()) {
        RoleIconBadge::paint(painter, lead, {iconUrl, role.name}, false, ImageStore::instance());
    } else {
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        painter.drawEllipse(lead);
        if (role.isDefault)
            paintPeopleIcon(painter, PeopleIcon::people, lead.adjusted(7, 7, -7, -7), Qt::white);
    }
    const QColor dim = enabled ? QColor() : AppColors::onSurface38();
    const int textLeft = box.left() + 16 + 28 + 14;
    const int textRight = box.right() - 40;
    QFont title = appFont(15);
    title.setWeight(QFont::DemiBold);
    painter.setFont(title);
    // A role without a usable colour gets a grey circle but a title in the normal text colour.
    const QColor titleColor = parsed ? fill : AppColors::onSurface();
    painter.setPen(enabled ? titleColor : dim);
    const QString name = role.name.isEmpty() ? QStringLiteral("Role") : role.name;
    const QRect titleBox(textLeft, box.top() + 9, textRight - textLeft, 20);
    painter.drawText(titleBox, Qt::AlignLeft | Qt::AlignVCenter,
                     QFontMetrics(title).elidedText(name, Qt::ElideRight, titleBox.width()));
    painter.setFont(appFont(11));
    painter.setPen(enabled ? AppColors::textSecondary() : dim);
    painter.drawText(
        QRect(textLeft, box.top() + 30, textRight - textLeft, 16), Qt::AlignLeft | Qt::AlignVCenter,
        l10n::tr(QStringLiteral("position")) + QStringLiteral(": ") + QString::number(role.position));
    if (enabled)
        paintHomeIcon(painter, HomeIcon::chevronForward,
                      QRectF(box.right() - 32, box.center().y() - 9, 18, 18), AppColors::textSecondary());
}

void RoleRowsView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const int dragged = _dragging ? _pressed : -1;
    const int drop = _dragging ? dropIndexAt(_dragY) : -1;
    for (qsizetype i = 0; i < _roles.size(); ++i) {
        // The dragged row's slot stays empty, and the other rows do not close up until the owner
        // sets a new list.
        if (i == dragged)
            continue;
        const QRect box(0, int(i) * kRowHeight, width(), kRowHeight);
        paintRow(painter, _roles[i], box, isEditable(int(i)), i == _hovered);
    }
    if (dragged < 0)
        return;
    // Where it lands, then the row itself under the pointer.
    painter.fillRect(QRect(8, drop * kRowHeight - 1, width() - 16, 3), AppColors::primary());
    const QRect lifted(0, _dragY - kRowHeight / 2, width(), kRowHeight);
    painter.setOpacity(0.92);
    painter.fillRect(lifted, AppColors::cardBackground());
    // Painted as enabled without asking, because a drag can start only on an editable row.
    paintRow(painter, _roles[dragged], lifted, true, false);
}

void RoleRowsView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    _pressed = rowAt(event->position().toPoint().y());
    _pressPos = event->position().toPoint();
    _dragging = false;
}

void RoleRowsView::mouseMoveEvent(QMouseEvent* event) {
    const QPoint point = event->position().toPoint();
    const int hovered = rowAt(point.y());
    if (hovered != _hovered) {
        _hovered = hovered;
        setCursor(isEditable(hovered) ? Qt::PointingHandCursor : Qt::ArrowCursor);
        update();
    }
    // Default roles can be clicked when editable, but never dragged.
    if (_pressed < 0 || !(event->buttons() & Qt::LeftButton) || !isEditable(_pressed) ||
        _roles[_pressed].isDefault)
        return;
    // The distance matters only for starting. Once dragging, moving back near the start does not
    // turn the gesture into a click again.
    if (!_dragging && std::abs(point.y() - _pressPos.y()) < QApplication::startDragDistance())
        return;
    _dragging = true;
    // Qt keeps sending moves to the pressed widget when the pointer leaves it, so y is held within
    // the rows.
    _dragY = std::clamp(point.y(), 0, int(_roles.size()) * kRowHeight);
    update();
}

void RoleRowsView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return QWidget::mouseReleaseEvent(event);
    // The state is copied and cleared before any signal goes out, since a receiver may call
    // setRoles() at once.
    const int pressed = _pressed;
    const bool dragged = _dragging;
    _pressed = -1;
    _dragging = false;
    update();
    if (pressed < 0)
        return;
    if (!dragged) {
        if (rowAt(event->position().toPoint().y()) == pressed && isEditable(pressed))
            emit roleClicked(_roles[pressed].id);
        return;
    }
    int drop = dropIndexAt(_dragY);
    // Taking the row out shifts the gaps below it up by one. Dragging row 0 to y 130 gives gap 158
    // / 56 = 2, which becomes index 1. The gaps directly above and below the row both come out as
    // its own index, and nothing is emitted.
    if (drop > pressed)
        --drop;
    if (drop == pressed)
        return;
    QStringList order;
    for (const Role& role : _roles)
        order.append(role.id);
    order.move(pressed, drop);
    emit reordered(order);
}

void RoleRowsView::leaveEvent(QEvent*) {
    _hovered = -1;
    update();
}

} // namespace belmiq
