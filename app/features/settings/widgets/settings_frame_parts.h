#pragma once

#include "features/settings/models/settings_tabs.h"

#include <QAbstractButton>
#include <QPointer>
#include <QWidget>

class QLabel;
class QPainter;

namespace belmiq {

// The side bar icon of a tab, drawn in `color`.
void paintSettingsTabIcon(QPainter& painter, SettingsTab tab, const QRectF& box, const QColor& color);

// One side bar row: the tab's icon and title on one line. Selected, it is tinted with the
// primary colour at 20 % and its title is semi-bold in the strong text colour.
class SettingsRailRow : public QAbstractButton {
    Q_OBJECT
public:
    SettingsRailRow(const SettingsTabInfo& info, QWidget* parent = nullptr);
    SettingsTab tab() const { return _info.tab; }
    void setSelected(bool selected);
    bool isSelected() const { return _selected; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    SettingsTabInfo _info;
    bool _selected = false;
    bool _hovered = false;
};

// The content area: the tab's page, with the status strip laid over its bottom edge.
class SettingsContentHost : public QWidget {
    Q_OBJECT
public:
    explicit SettingsContentHost(QWidget* parent = nullptr);
    void setPage(QWidget* page);
    QWidget* page() const { return _page; }
    // None hides the strip.
    void setStatus(const std::optional<QString>& text, bool isError);
    QLabel* statusStrip() const { return _status; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void placeChildren();

    QPointer<QWidget> _page;
    QLabel* _status;
};

} // namespace belmiq
