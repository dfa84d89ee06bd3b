#pragma once

#include "core/models/message_component.h"

#include <QColor>
#include <QList>
#include <QWidget>

namespace belmiq {

// The colours of a bot button of one style.
struct ComponentButtonColors {
    QColor background;
    QColor foreground;

    // Enabled or not (a disabled button fades both).
    static ComponentButtonColors of(ComponentButtonStyle style, bool enabled);
};

// A bot message's rows of buttons and drop-down selects. Each row wraps its components onto
// further lines when they do not fit. Buttons are named "component_button_<custom id or label>",
// selects "component_select_<custom id>". A press of a link button opens its link (after the
// user saw the host) and never starts an interaction; any other press or a pick is reported.
class ComponentRowsView : public QWidget {
    Q_OBJECT
public:
    static constexpr int kButtonHeight = 32;
    static constexpr int kSelectMinWidth = 180;
    static constexpr int kSpacing = 6;

    ComponentRowsView(QList<ComponentRow> rows, int maxWidth, QWidget* parent = nullptr);

    void setDisabled(bool disabled);
    bool isDisabledByOwner() const { return _disabled; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

signals:
    void pressed(const QString& customId);
    void selected(const QString& customId, const QStringList& values);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    struct Cell {
        QWidget* widget = nullptr;
        MessageComponent component;
    };

    // Places the cells for `width` (when `apply`) and gives the height they take.
    int arrange(int width, bool apply) const;
    QWidget* makeButton(const ButtonComponent& button);
    QWidget* makeSelect(const SelectComponent& select);
    void restyle();

    QList<ComponentRow> _rows;
    QList<QList<Cell>> _cells;
    int _maxWidth;
    bool _disabled = false;
};

} // namespace belmiq
