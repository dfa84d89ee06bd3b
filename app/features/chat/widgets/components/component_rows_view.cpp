/*
 * Turns rows of message components into push buttons and combo boxes, places them by hand without
 * a layout, and reports presses and picks as signals. The constructor stores each widget beside a
 * copy of its component in _cells. restyle reads those copies to set colours and the enabled
 * state, and runs again when the owner disables the view or the palette changes. arrange does the
 * line wrapping for both measuring and placing, so the height reported to the parent layout
 * matches what resizeEvent lays out.
 */
#include "features/chat/widgets/components/component_rows_view.h"

#include "core/constants/app_colors.h"
#include "core/l10n/translations.h"
#include "core/theme/app_fonts.h"
#include "core/theme/follow_palette.h"
#include "shared/widgets/external_link_prompt.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QEvent>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <algorithm>

namespace belmiq {

namespace {

constexpr int kSelectItemHeight = 40;

// Scales the alpha the colour already has instead of replacing it: 0.7 faded by 0.45 becomes
// 0.315.
QColor withAlpha(QColor color, double alpha) {
    color.setAlphaF(color.alphaF() * alpha);
    return color;
}

// Writes a colour for a Qt style sheet with alpha as an integer from 0 to 255, not as a CSS
// fraction; an opaque colour ends in 255.
QString rgba(const QColor& color) {
    return QStringLiteral("rgba(%1,%2,%3,%4)")
        .arg(color.red())
        .arg(color.green())
        .arg(color.blue())
        .arg(color.alpha());
}

// An option's label on its line and, when it has one, its description below in small faint type.
class SelectOptionDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Draws the whole item without calling the base class, so highlight, label and description all
    // have to be painted here. The painter is shared between items, hence the save and restore.
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        painter->save();
        if (option.state & (QStyle::State_Selected | QStyle::State_MouseOver))
            painter->fillRect(option.rect, AppColors::hover());
        const QRect inner = option.rect.adjusted(10, 3, -10, -3);
        const QString description = index.data(Qt::UserRole + 1).toString();
        QFont label = appFont(13);
        painter->setFont(label);
        painter->setPen(AppColors::onSurface());
        const QFontMetrics metrics(label);
        // With a description the box is split in half: an item 40 high leaves 34 inside, 17 for
        // the label and 17 for the description.
        const QRect labelBox = description.isEmpty() ? inner : inner.adjusted(0, 0, 0, -inner.height() / 2);
        painter->drawText(labelBox, Qt::AlignLeft | Qt::AlignVCenter,
                          metrics.elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight, inner.width()));
        if (!description.isEmpty()) {
            const QFont small = appFont(11);
            painter->setFont(small);
            painter->setPen(AppColors::textTertiary());
            painter->drawText(inner.adjusted(0, inner.height() / 2, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                              QFontMetrics(small).elidedText(description, Qt::ElideRight, inner.width()));
        }
        painter->restore();
    }
    // Must agree with paint on when there are two lines: 40 high with a description, 30 without.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const bool twoLines = !index.data(Qt::UserRole + 1).toString().isEmpty();
        return {QStyledItemDelegate::sizeHint(option, index).width(), twoLines ? kSelectItemHeight : 30};
    }
};

// Buttons without a custom id, as links can be, are named by their label.
QString buttonName(const ButtonComponent& button) {
    return QStringLiteral("component_button_") + (button.customId.isEmpty() ? button.label : button.customId);
}

} // namespace

ComponentButtonColors ComponentButtonColors::of(ComponentButtonStyle style, bool enabled) {
    ComponentButtonColors colors;
    switch (style) {
    case ComponentButtonStyle::primary:
        colors = {AppColors::primary(), Qt::white};
        break;
    case ComponentButtonStyle::danger:
        colors = {AppColors::danger(), Qt::white};
        break;
    case ComponentButtonStyle::secondary:
    case ComponentButtonStyle::link:
        colors = {AppColors::inputFill(), AppColors::onSurfaceAlpha(0.7)};
        break;
    }
    // Fading comes after the style is chosen, so it works the same way for each style.
    if (!enabled)
        colors = {withAlpha(colors.background, 0.35), withAlpha(colors.foreground, 0.45)};
    return colors;
}

ComponentRowsView::ComponentRowsView(QList<ComponentRow> rows, int maxWidth, QWidget* parent)
    : QWidget(parent)
    , _rows(std::move(rows))
    , _maxWidth(maxWidth) {
    setObjectName(QStringLiteral("component_rows"));
    for (const ComponentRow& row : _rows) {
        QList<Cell> cells;
        for (const MessageComponent& component : row.components) {
            // Picks the maker by the component's type at compile time. Whatever is not a button
            // goes to makeSelect, so a new component type needs its own branch here.
            QWidget* widget = std::visit(
                [this](const auto& part) -> QWidget* {
                    if constexpr (std::is_same_v<std::decay_t<decltype(part)>, ButtonComponent>)
                        return makeButton(part);
                    else
                        return makeSelect(part);
                },
                component);
            cells.append({widget, component});
        }
        _cells.append(cells);
    }
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // The style sheets hold colours as plain numbers, so they have to be rebuilt when the palette
    // changes. Registered after the loop because restyle works on _cells.
    followPalette(this, [this] { restyle(); });
}

QWidget* ComponentRowsView::makeButton(const ButtonComponent& button) {
    const bool link = button.isLink();
    auto* widget = new QPushButton(link ? button.label + QStringLiteral("  \u2197") : button.label, this);
    widget->setObjectName(buttonName(button));
    widget->setFixedHeight(kButtonHeight);
    widget->setCursor(Qt::PointingHandCursor);
    widget->setFont(appFont(13));
    if (link)
        widget->setToolTip(outsideLinkHost(button.url).value_or(button.url));
    // The button is captured by copy, since the handler outlives the parameter. A link emits no
    // signal, and one with an empty address does nothing.
    connect(widget, &QPushButton::clicked, this, [this, button, link] {
        if (!link) {
            emit pressed(button.customId);
            return;
        }
        if (!button.url.isEmpty())
            openAfterShowingHostLater(this, button.url);
    });
    return widget;
}

QWidget* ComponentRowsView::makeSelect(const SelectComponent& select) {
    auto* combo = new QComboBox(this);
    combo->setObjectName(QStringLiteral("component_select_") + select.customId);
    combo->setFixedHeight(kButtonHeight);
    combo->setCursor(Qt::PointingHandCursor);
    combo->setFont(appFont(13));
    combo->setPlaceholderText(select.placeholder.isEmpty() ? l10n::tr(QStringLiteral("interaction_select_hint"))
                                                           : select.placeholder);
    // A combo box does not take ownership of its delegate; the parent given here frees it.
    combo->setItemDelegate(new SelectOptionDelegate(combo));
    for (const SelectOption& option : select.options) {
        combo->addItem(option.label, option.value);
        // addItem puts the value in Qt::UserRole; the description goes one role higher, where
        // SelectOptionDelegate looks for it.
        combo->setItemData(combo->count() - 1, option.description.value_or(QString()), Qt::UserRole + 1);
    }
    // No option is current at first, so the placeholder shows. This follows the loop because
    // adding items can make the first one current.
    combo->setCurrentIndex(-1);
    // activated fires only for the user's own choice, also when the same option is picked again.
    // An option with an empty value is not reported; any other goes out as a list of one.
    connect(combo, &QComboBox::activated, this, [this, combo, id = select.customId](int index) {
        const QString value = combo->itemData(index).toString();
        if (index < 0 || value.isEmpty())
            return;
        emit selected(id, {value});
    });
    return combo;
}

// Works on top of each component's own disabled flag: setting it back to false does not enable a
// component that was disabled by itself.
void ComponentRowsView::setDisabled(bool disabled) {
    if (_disabled == disabled)
        return;
    _disabled = disabled;
    restyle();
}

void ComponentRowsView::restyle() {
    for (const QList<Cell>& row : _cells)
        for (const Cell& cell : row) {
            if (const auto* button = std::get_if<ButtonComponent>(&cell.component)) {
                const bool enabled = !button->disabled && !_disabled;
                cell.widget->setEnabled(enabled);
                const ComponentButtonColors colors = ComponentButtonColors::of(button->style, enabled);
                // Hover and pressed shades start from the enabled colours, not from the faded
                // ones.
                const ComponentButtonColors hover = ComponentButtonColors::of(button->style, true);
                cell.widget->setStyleSheet(
                    QStringLiteral("QPushButton { background: %1; color: %2; border: none; border-radius: 4px;"
                                   " padding: 0 14px; }"
                                   "QPushButton:hover { background: %3; }"
                                   "QPushButton:pressed { background: %4; }"
                                   "QPushButton:focus { border: 1px solid %5; }")
                        .arg(rgba(colors.background), rgba(colors.foreground),
                             rgba(hover.background.lighter(112)), rgba(hover.background.darker(112)),
                             rgba(AppColors::primaryLight())));
            } else {
                const auto& select = std::get<SelectComponent>(cell.component);
                const bool enabled = !select.disabled && !_disabled;
                cell.widget->setEnabled(enabled);
                const QColor fill = enabled ? AppColors::inputFill() : withAlpha(AppColors::inputFill(), 0.35);
                const QColor text = enabled ? AppColors::onSurface() : withAlpha(AppColors::onSurface(), 0.45);
                cell.widget->setStyleSheet(
                    QStringLiteral("QComboBox { background: %1; color: %2; border: none; border-radius: 4px;"
                                   " padding: 0 10px; }"
                                   "QComboBox:hover { background: %3; }"
                                   "QComboBox::drop-down { border: none; width: 22px; }"
                                   "QComboBox QAbstractItemView { background: %4; border: 1px solid %5; }")
                        .arg(rgba(fill), rgba(text), rgba(AppColors::inputFill().lighter(115)),
                             rgba(AppColors::cardBackground()), rgba(AppColors::divider())));
            }
        }
}

// Each row starts on a new line and wraps within itself. With a limit of 400, three buttons of 150
// sit at x 0 and 156, and the third, which would end at 462, moves to x 0 and y 38. The row ends
// at 70 and the next starts at 76. With apply false no widget is moved.
int ComponentRowsView::arrange(int width, bool apply) const {
    const int limit = std::max(1, std::min(width, _maxWidth));
    int y = 0;
    for (int r = 0; r < _cells.size(); ++r) {
        if (r > 0)
            y += kSpacing;
        int x = 0;
        int lineTop = y;
        for (const Cell& cell : _cells[r]) {
            const bool select = std::holds_alternative<SelectComponent>(cell.component);
            const int wanted = select ? kSelectMinWidth : cell.widget->sizeHint().width();
            const int cellWidth = std::min(limit, wanted);
            // The first cell of a line never wraps, as it was already cut to the limit; without
            // the x check a full-width cell would leave an empty line above it.
            if (x > 0 && x + cellWidth > limit) {
                x = 0;
                lineTop += kButtonHeight + kSpacing;
            }
            // A select fills the rest of its line, at least its minimum.
            const int shown = select ? std::max(cellWidth, limit - x) : cellWidth;
            if (apply)
                cell.widget->setGeometry(x, lineTop, shown, kButtonHeight);
            // After a select, x is past the limit, so whatever follows wraps. At a limit of 400, a
            // select placed at 156 becomes 244 wide and x moves to 406.
            x += shown + kSpacing;
        }
        y = lineTop + kButtonHeight;
    }
    return y;
}

int ComponentRowsView::heightForWidth(int width) const {
    return arrange(width, false);
}

QSize ComponentRowsView::sizeHint() const {
    return {_maxWidth, arrange(_maxWidth, false)};
}

// Moving the children does not resize this widget, so arranging here cannot loop.
void ComponentRowsView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    arrange(width(), true);
}

} // namespace belmiq
