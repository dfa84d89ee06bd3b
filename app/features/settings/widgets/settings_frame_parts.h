#pragma once

#include "features/settings/models/settings_tabs.h"

#include <QAbstractButton>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

class QDialog;
class QFrame;
class QLabel;
class QPainter;
class QToolButton;

namespace belmiq {

enum class HomeIcon;

// The frame that the settings dialog and the server settings share. Sizes and centres
// `dialog` over `window`: inset by 24 and at most 900 x 700 from 600 logical pixels of window
// width (true), the whole window below that (false).
bool placeSettingsDialog(QDialog& dialog, const QWidget* window);
// Shows `dialog` over `window`: a click beside it closes it, and the window takes no input
// meanwhile; without a window it is application-modal.
void showSettingsDialog(QDialog& dialog, QWidget* window);
QFrame* settingsDivider();
// An icon button of the header (close, back).
QToolButton* settingsHeaderButton(const QString& name, HomeIcon icon, const QString& tooltip);

// The side bar icon of a tab, drawn in `color`.
void paintSettingsTabIcon(QPainter& painter, SettingsTab tab, const QRectF& box, const QColor& color);

// One side bar row: the tab's icon and title on one line. Selected, it is tinted with the
// primary colour at 20 % and its title is semi-bold in the strong text colour. The server
// settings list their own tabs with the same rows.
class SettingsRailRow : public QAbstractButton {
    Q_OBJECT
public:
    using IconPainter = std::function<void(QPainter&, const QRectF& box, const QColor& color)>;

    SettingsRailRow(const SettingsTabInfo& info, QWidget* parent = nullptr);
    // A row of another dialog's tab; `highlighted` keeps its icon in the primary colour.
    SettingsRailRow(const QString& objectName, const QString& title, IconPainter paintIcon, bool highlighted,
                    QWidget* parent = nullptr);
    // The settings dialog's tab; only its own rows have one.
    SettingsTab tab() const { return *_tab; }
    void setSelected(bool selected);
    bool isSelected() const { return _selected; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    std::optional<SettingsTab> _tab;
    IconPainter _paintIcon;
    bool _highlighted = false;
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
