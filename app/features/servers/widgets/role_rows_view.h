#pragma once

#include "core/models/role.h"

#include <QList>
#include <QString>
#include <QWidget>
#include <optional>

namespace belmiq {

// The positions a new order of roles gives them, highest first, for the roles whose position
// changes: the moved roles take the places the others leave, and each ranks above the one now
// under it. Default roles keep theirs.
QList<std::pair<QString, qint64>> positionsForOrder(const QList<Role>& rolesTopFirst,
                                                    const QStringList& newOrderTopFirst);

// The role list's rows, highest first: a circle in the role colour (or its icon), the name in
// that colour, its position, and a chevron. A click opens the row; a row the user may edit can
// be dragged up or down to change the order, which is handed out once it is dropped.
class RoleRowsView : public QWidget {
    Q_OBJECT
public:
    static constexpr int kRowHeight = 56;

    explicit RoleRowsView(QWidget* parent = nullptr);

    // `editable` tells which rows open and move.
    void setRoles(QList<Role> rolesTopFirst, std::function<bool(const Role&)> editable);
    const QList<Role>& roles() const { return _roles; }
    // In this widget's coordinates; empty when there is no such row.
    QRect rowRect(const QString& roleId) const;
    QSize sizeHint() const override;

signals:
    void roleClicked(const QString& roleId);
    // The whole new order, highest first.
    void reordered(const QStringList& roleIdsTopFirst);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    int rowAt(int y) const;
    int dropIndexAt(int y) const;
    bool isEditable(int index) const;
    void paintRow(QPainter& painter, const Role& role, const QRect& box, bool enabled, bool hovered) const;

    QList<Role> _roles;
    std::function<bool(const Role&)> _editable;
    int _hovered = -1;
    int _pressed = -1;
    QPoint _pressPos;
    bool _dragging = false;
    int _dragY = 0;
};

} // namespace belmiq
