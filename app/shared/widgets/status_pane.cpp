/*
 * Builds a pane that centres an icon, a title, an optional detail and a column of buttons inside a
 * scroll area. The constructor lays out everything but the buttons, which their accessors create
 * on first call through makeButton. setAction then fills a button in and shows it. Colours are not
 * fixed at construction: the palette callbacks rebuild the style sheets and button icons, and the
 * icon view asks its colour function at each paint.
 */
#include "shared/widgets/status_pane.h"

#include "core/constants/app_colors.h"
#include "core/theme/follow_palette.h"
#include "shared/widgets/plain_scroll_area.h"

#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace belmiq {

namespace {

// Role and icon are kept on the button itself, so that styleAction can rebuild its look from the
// button alone when the palette changes.
constexpr char kRoleProperty[] = "paneRole";
constexpr char kIconProperty[] = "paneIcon";

QColor actionColour(const QString& role) {
    if (role == QLatin1String("primary"))
        return AppColors::onFill(AppColors::primary());
    if (role == QLatin1String("destructive"))
        return AppColors::danger();
    return AppColors::primary();
}

// The button's text and icon in its role's colour of the moment.
void styleAction(QPushButton* button) {
    const QColor colour = actionColour(button->property(kRoleProperty).toString());
    // Text buttons take the role's colour for their label too; for a raised one the colour goes
    // into the icon alone.
    if (button->property("variant") == QLatin1String("text"))
        button->setStyleSheet(QStringLiteral("QPushButton { color: %1; }").arg(colour.name(QColor::HexArgb)));
    // The property is invalid until setAction stores an icon, so styling a button before that
    // leaves its icon alone.
    if (const QVariant icon = button->property(kIconProperty); icon.isValid())
        button->setIcon(homeIcon(HomeIcon(icon.toInt()),
                                 button->isEnabled() ? colour : AppColors::onSurface38(),
                                 button->iconSize().width()));
}

} // namespace

class StatusPane::IconView : public QWidget {
public:
    IconView(HomeIcon icon, QColor (*colour)()) : _icon(icon), _colour(colour) { setFixedSize(48, 48); }

    void set(HomeIcon icon, QColor (*colour)()) {
        _icon = icon;
        _colour = colour;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        // The inset of 4 on each side leaves a 40 by 40 area for the drawing inside the 48 square.
        paintHomeIcon(painter, _icon, QRectF(rect()).adjusted(4, 4, -4, -4), _colour());
    }

private:
    HomeIcon _icon;
    QColor (*_colour)();
};

StatusPane::StatusPane(const QString& objectName, HomeIcon icon, QColor (*iconColour)(), QWidget* parent)
    : QWidget(parent), _icon(new IconView(icon, iconColour)), _title(new QLabel), _detail(new QLabel),
      _buttons(new QVBoxLayout) {
    setObjectName(objectName);
    // A subclass of QWidget does not paint a style sheet's background without this attribute.
    setAttribute(Qt::WA_StyledBackground);
    followPalette(this, [this, objectName] {
        // The id selector keeps the background from spreading to the child widgets. The callback
        // holds its own copy of the name, so giving the pane another object name later would stop
        // the rule from matching.
        setStyleSheet(QStringLiteral("#%1 { background-color: %2; }")
                          .arg(objectName, AppColors::background().name(QColor::HexArgb)));
    });

    _title->setObjectName(objectName + QStringLiteral("_title"));
    QFont titleFont = _title->font();
    titleFont.setPixelSize(18);
    titleFont.setBold(true);
    _title->setFont(titleFont);
    _title->setAlignment(Qt::AlignCenter);
    _title->setWordWrap(true);
    followTextColour(_title, &AppColors::onSurface);

    _detail->setObjectName(objectName + QStringLiteral("_detail"));
    QFont detailFont = _detail->font();
    detailFont.setPixelSize(14);
    _detail->setFont(detailFont);
    _detail->setAlignment(Qt::AlignCenter);
    _detail->setWordWrap(true);
    _detail->setTextInteractionFlags(Qt::TextSelectableByMouse);
    followTextColour(_detail, &AppColors::textSecondary);
    _detail->hide();

    auto* column = new QWidget;
    // The maximum includes the margins of 24 on each side, so texts wrap at 332 or less.
    column->setMaximumWidth(kMaxWidth);
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(0);
    layout->addWidget(_icon, 0, Qt::AlignHCenter);
    layout->addSpacing(16);
    layout->addWidget(_title);
    layout->addSpacing(8);
    layout->addWidget(_detail);
    layout->addSpacing(20);
    _buttons->setSpacing(8);
    // The button layout was created without a parent; adding it here hands it to the column, along
    // with the buttons that makeButton appends later.
    layout->addLayout(_buttons);

    // The column takes the width it may have, up to its maximum; the margins take the rest.
    column->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto* row = new QHBoxLayout;
    row->addStretch(0);
    row->addWidget(column, 1);
    row->addStretch(0);
    auto* centre = new QWidget;
    auto* centring = new QVBoxLayout(centre);
    // Equal stretches above and below centre the column vertically and shrink to nothing when the
    // content is taller than the viewport, which then scrolls.
    centring->addStretch();
    centring->addLayout(row);
    centring->addStretch();
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(plainScrollArea(centre));
}

void StatusPane::setIcon(HomeIcon icon, QColor (*iconColour)()) {
    _icon->set(icon, iconColour);
}

void StatusPane::setTitle(const QString& title) {
    _title->setText(title);
}

void StatusPane::setDetail(const QString& detail) {
    _detail->setText(detail);
    _detail->setVisible(!detail.isEmpty());
}

QString StatusPane::title() const {
    return _title->text();
}

QString StatusPane::detail() const {
    return _detail->text();
}

// The three accessors share one pattern: the first call creates the button, later calls return the
// same one. As makeButton appends, the buttons stand in the order of their first calls, not in a
// fixed order of roles.
QPushButton* StatusPane::primary() {
    if (!_primary)
        _primary = makeButton(QStringLiteral("primary"), true);
    return _primary;
}

QPushButton* StatusPane::secondary() {
    if (!_secondary)
        _secondary = makeButton(QStringLiteral("secondary"), false);
    return _secondary;
}

QPushButton* StatusPane::destructive() {
    if (!_destructive)
        _destructive = makeButton(QStringLiteral("destructive"), false);
    return _destructive;
}

QPushButton* StatusPane::makeButton(const QString& role, bool raised) {
    auto* button = new QPushButton;
    // The pane's name is read at this moment, so it must already be final when the first accessor
    // is called.
    button->setObjectName(objectName() + u'_' + role);
    button->setCursor(Qt::PointingHandCursor);
    button->setProperty(kRoleProperty, role);
    // Set before the palette callback is registered, since styleAction decides by this property
    // whether to colour the label.
    if (!raised)
        button->setProperty("variant", QStringLiteral("text"));
    button->setIconSize(QSize(raised ? 20 : 18, raised ? 20 : 18));
    followPalette(button, [button] { styleAction(button); });
    // Hidden explicitly before it joins the layout, because a layout on a visible pane would
    // otherwise show the new button while it has no label.
    button->hide();
    _buttons->addWidget(button, 0, Qt::AlignHCenter);
    return button;
}

void StatusPane::setAction(QPushButton* button, const QString& label, HomeIcon icon, bool enabled) {
    button->setText(label);
    button->setProperty(kIconProperty, int(icon));
    button->setEnabled(enabled);
    // Comes after the icon property and the enabled state are set, as it reads both: a disabled
    // button gets the dimmed icon colour. Changing the enabled state elsewhere does not redraw the
    // icon.
    styleAction(button);
    button->setVisible(!label.isEmpty());
}

} // namespace belmiq
