/*
 * Filters a facet's options by a typed query and shows them in a floating panel opened by a
 * pill-shaped button. The button holds the label, options, selected slugs and query; setState and
 * the search field change them, and refresh pushes rows, ticks and footer text into the open panel
 * and places it. A click on a row travels as a slug from the list to the callback given at
 * construction, and the ticks move only when setState brings a new selection. The panel is a child
 * of the window, so open, close and the destructor handle its life together with an
 * application-wide event filter.
 */
#include "features/people/widgets/facet_dropdown.h"

#include "core/constants/app_colors.h"
#include "core/l10n/translations.h"
#include "core/theme/app_fonts.h"
#include "core/theme/shadow_painter.h"
#include "features/people/widgets/people_chips.h"
#include "features/people/widgets/people_glyphs.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace belmiq {

// Both sides are lower-cased, so " Ger " finds "German" and "Algeria" alike. A query of nothing
// but spaces counts as no query and gives back the whole list.
QList<FacetOption> facetMatches(const QList<FacetOption>& options, const QString& query) {
    const QString needle = query.trimmed().toLower();
    if (needle.isEmpty())
        return options;
    QList<FacetOption> found;
    for (const FacetOption& option : options)
        if (option.label.toLower().contains(needle))
            found.append(option);
    return found;
}

// `total` counts the matches of the query, not all options of the facet. With 40 rows at most, 55
// matches give the "narrow" text with 40 and 55, while 12 matches are all listed and give the
// plain count. The zero case comes first, because 0 shown of 0 would also pass the equality test.
QString facetFooterText(qsizetype total, qsizetype shown, const QString& query) {
    if (total == 0)
        return l10n::trArgs(QStringLiteral("people_facet_none"), {{QStringLiteral("q"), query.trimmed()}});
    if (shown == total)
        return l10n::trArgs(QStringLiteral("people_facet_options"),
                            {{QStringLiteral("n"), QString::number(total)}});
    return l10n::trArgs(QStringLiteral("people_facet_narrow"),
                        {{QStringLiteral("shown"), QString::number(shown)},
                         {QStringLiteral("total"), QString::number(total)}});
}

namespace {

// The floating panel's card: colour, rounded border and its soft shadow inside the margin.
class FacetPanel : public QWidget {
public:
    // Room for the shadow at the left, right and bottom; the card touches the top edge of the
    // widget. The layout margins in open() and the geometry in placePanel() count on the same
    // three sides.
    static constexpr int kShadow = 16;
    explicit FacetPanel(QWidget* parent)
        : QWidget(parent) {
        setObjectName(QStringLiteral("facet_panel"));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF card = QRectF(rect()).adjusted(kShadow, 0, -kShadow, -kShadow);
        paintBoxShadows(painter, card, 8, {BoxShadow{QColor(0, 0, 0, 64), QPointF(0, 4), 12}});
        painter.setBrush(AppColors::cardBackground());
        painter.setPen(QPen(AppColors::divider(), 1));
        // Moved in by half a pixel so that the one-pixel border falls on whole pixels and stays
        // inside the card.
        painter.drawRoundedRect(card.adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    }
};

} // namespace

FacetOptionList::FacetOptionList(QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("facet_options"));
    // Tracking delivers moves without a pressed button, which the hover highlight needs.
    setMouseTracking(true);
    setCursor(Qt::PointingHandCursor);
}

// The fixed height is what makes the scroll area scroll: 40 rows of 34 pixels make a list of 1360
// in a viewport of at most 236.
void FacetOptionList::setRows(QList<FacetOption> rows, QSet<QString> selected) {
    _rows = std::move(rows);
    _selected = std::move(selected);
    setFixedHeight(int(_rows.size()) * kRow);
    update();
}

void FacetOptionList::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    for (int i = 0; i < _rows.size(); ++i)
        paintPeopleCheckRow(painter, rowRect(i), _rows[i].label, _selected.contains(_rows[i].slug),
                            i == _hover, QString::number(_rows[i].count));
}

// Rows are equally tall, so a division finds the one under the mouse: y = 70 gives 70 / 34 = 2,
// the third row. Space below the last row counts as no hover (-1), and a repaint is asked for only
// when the row changes.
void FacetOptionList::mouseMoveEvent(QMouseEvent* event) {
    const int hover = int(event->position().y()) / kRow;
    if (hover != _hover) {
        _hover = hover < _rows.size() ? hover : -1;
        update();
    }
}

void FacetOptionList::leaveEvent(QEvent*) {
    _hover = -1;
    update();
}

// The row is judged by where the button is released. Only the slug goes out; the list leaves its
// own ticks alone until setRows brings new ones.
void FacetOptionList::mouseReleaseEvent(QMouseEvent* event) {
    const int index = int(event->position().y()) / kRow;
    if (event->button() == Qt::LeftButton && index >= 0 && index < _rows.size())
        emit toggled(_rows[index].slug);
}

FacetDropdown::FacetDropdown(Facet facet, std::function<void(const QString&)> onToggle, QWidget* parent)
    : QAbstractButton(parent)
    , _facet(facet)
    , _onToggle(std::move(onToggle)) {
    setObjectName(QStringLiteral("facet_") + facetWireName(facet));
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // The event filter leaves presses on the button alone, so that this click finds the panel
    // still open and closes it. Were the press to close it, the click would open it again.
    connect(this, &QAbstractButton::clicked, this, [this] { isOpen() ? close() : open(); });
}

// The window is the panel's parent, so deleting the button would otherwise leave the panel behind.
// If the window has deleted the panel first, the QPointer is null and nothing is deleted twice.
FacetDropdown::~FacetDropdown() {
    if (_panel) {
        qApp->removeEventFilter(this);
        delete _panel;
    }
}

void FacetDropdown::setState(const QString& label, QList<FacetOption> options, QSet<QString> selected) {
    _label = label;
    _options = std::move(options);
    _selected = std::move(selected);
    setAccessibleName(label);
    // The size hint depends on the label and on whether anything is selected, so the layout has to
    // ask for it again.
    updateGeometry();
    refresh();
}

// Left padding, icon, gap, text, gap, chevron and right padding: 68 pixels plus the text, so a
// label 50.2 wide gives 51 + 68 = 119. The weight must follow the selection as in paintEvent,
// since the heavier text is wider.
QSize FacetDropdown::sizeHint() const {
    QFont font = appFont(13);
    font.setWeight(_selected.isEmpty() ? QFont::Normal : QFont::DemiBold);
    const int text = int(std::ceil(QFontMetricsF(font).horizontalAdvance(_label)));
    return {14 + 16 + 6 + text + 4 + 16 + 12, 36};
}

void FacetDropdown::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool accent = !_selected.isEmpty();
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setBrush(accent ? peopleAccentTint() : AppColors::inputFill());
    painter.setPen(QPen(accent ? peopleAccentBorder() : AppColors::divider(), 1));
    painter.drawRoundedRect(box, box.height() / 2, box.height() / 2);
    if (_hovered || isDown()) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(AppColors::onSurfaceAlpha(0.05));
        painter.drawRoundedRect(box, box.height() / 2, box.height() / 2);
    }
    const QColor ink = accent ? AppColors::primaryLight() : AppColors::textSecondary();
    const qreal middle = height() / 2.0;
    paintFacetIcon(painter, _facet, QRectF(14, middle - 8, 16, 16), ink);
    QFont font = appFont(13);
    font.setWeight(accent ? QFont::DemiBold : QFont::Normal);
    painter.setFont(font);
    painter.setPen(ink);
    const qreal text = QFontMetricsF(font).horizontalAdvance(_label);
    // The text starts at 36, which is the 14 + 16 + 6 of sizeHint before it.
    painter.drawText(QRectF(36, 0, text + 1, height()), Qt::AlignVCenter | Qt::AlignLeft, _label);
    paintPeopleGlyph(painter, isOpen() ? PeopleGlyph::expandLess : PeopleGlyph::expandMore,
                     QRectF(36 + text + 4, middle - 8, 16, 16), ink);
}

void FacetDropdown::enterEvent(QEnterEvent*) {
    _hovered = true;
    update();
}

void FacetDropdown::leaveEvent(QEvent*) {
    _hovered = false;
    update();
}

void FacetDropdown::open() {
    if (_panel)
        return;
    // Parented to the window instead of the button, so that it can reach beyond the button and lie
    // over the widgets around it.
    auto* panel = new FacetPanel(window());
    _panel = panel;
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(FacetPanel::kShadow + 10, 10, FacetPanel::kShadow + 10,
                               FacetPanel::kShadow + 10);
    column->setSpacing(0);
    _search = new QLineEdit;
    _search->setObjectName(QStringLiteral("facet_search"));
    _search->setFixedHeight(34);
    _search->setFont(appFont(13));
    _search->setFrame(false);
    _search->setPlaceholderText(l10n::trArgs(QStringLiteral("people_facet_search"),
                                             {{QStringLiteral("n"), QString::number(_options.size())}}));
    _search->setStyleSheet(
        QStringLiteral("QLineEdit { background: %1; border-radius: 8px; padding: 0 10px; color: %2; }")
            .arg(AppColors::inputFill().name(QColor::HexArgb), AppColors::onSurface().name(QColor::HexArgb)));
    connect(_search, &QLineEdit::textChanged, this, [this](const QString& text) {
        // The text is kept as typed; facetMatches and facetFooterText trim it themselves.
        _query = text;
        refresh();
    });
    column->addWidget(_search);
    column->addSpacing(8);
    _scroll = new QScrollArea;
    _scroll->setFrameShape(QFrame::NoFrame);
    _scroll->setWidgetResizable(true);
    _scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _scroll->setStyleSheet(
        QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    _list = new FacetOptionList;
    connect(_list, &FacetOptionList::toggled, this, [this](const QString& slug) {
        if (_onToggle)
            _onToggle(slug); // the directory answers with setState, which refreshes
        // Also covers an empty callback or one that does not call setState. The selection itself
        // is not touched here.
        refresh();
    });
    _scroll->setWidget(_list);
    column->addWidget(_scroll);
    _listDivider = new QWidget;
    auto* dividerColumn = new QVBoxLayout(_listDivider);
    dividerColumn->setContentsMargins(0, 8, 0, 8);
    auto* line = new QWidget;
    line->setFixedHeight(1);
    line->setAttribute(Qt::WA_StyledBackground);
    line->setStyleSheet(QStringLiteral("background: %1;").arg(AppColors::divider().name(QColor::HexArgb)));
    dividerColumn->addWidget(line);
    column->addWidget(_listDivider);
    _footer = new QLabel;
    _footer->setObjectName(QStringLiteral("facet_footer"));
    _footer->setWordWrap(true);
    _footer->setFont(appFont(11));
    _footer->setStyleSheet(QStringLiteral("color: %1;").arg(AppColors::textTertiary().name(QColor::HexArgb)));
    column->addWidget(_footer);
    // Installed on the application, because the presses and wheel turns that close the panel land
    // on other widgets.
    qApp->installEventFilter(this);
    // Needs the list, scroll area and footer to exist, and runs before show() so that the panel
    // first appears filled and in its place.
    refresh();
    panel->show();
    panel->raise();
    _search->setFocus();
    update();
}

// The panel is deleted later because this can run from eventFilter, in the middle of delivering an
// event. The pointers are cleared at once, so isOpen() is false and the accessors answer empty
// right away. The query is cleared too, as the next open() starts with an empty search field.
void FacetDropdown::close() {
    if (!_panel)
        return;
    qApp->removeEventFilter(this);
    _panel->deleteLater();
    _panel = nullptr;
    _search = nullptr;
    _scroll = nullptr;
    _list = nullptr;
    _footer = nullptr;
    _listDivider = nullptr;
    _query.clear();
    update();
}

// Does only the repaint of the button while closed. When open, the order matters: the rows and
// footer text decide the panel's height, so placePanel comes last.
void FacetDropdown::refresh() {
    update();
    if (!_panel)
        return;
    const QList<FacetOption> matches = facetMatches(_options, _query);
    const QList<FacetOption> shown = matches.mid(0, kShown);
    _list->setRows(shown, _selected);
    _scroll->setVisible(!shown.isEmpty());
    // Grows with the rows up to 236 pixels: 6 rows take 204, while 7 would need 238 and therefore
    // scroll.
    _scroll->setFixedHeight(std::min(236, int(shown.size()) * FacetOptionList::kRow));
    _footer->setText(facetFooterText(matches.size(), shown.size(), _query));
    placePanel();
}

void FacetDropdown::placePanel() {
    if (!_panel)
        return;
    const int width = kPanelWidth + 2 * FacetPanel::kShadow;
    // The footer wraps, so the height depends on the width. A layout without such an item answers
    // -1, and the size hint is used then.
    const int height = _panel->layout()->heightForWidth(width) > 0 ? _panel->layout()->heightForWidth(width)
                                                                   : _panel->sizeHint().height();
    QPoint corner = mapTo(window(), QPoint(0, this->height() + 6));
    // In a right-to-left layout the card's right edge meets the button's: a button 120 wide puts
    // the card's left edge at 120 - 300 = -180 from its own.
    if (layoutDirection() == Qt::RightToLeft)
        corner = mapTo(window(), QPoint(this->width() - kPanelWidth, this->height() + 6));
    // Shifted left by the shadow margin so that the card, not the widget, lines up. With a corner
    // at x = 200 the widget spans 184 to 516 and the card 200 to 500. There is no shift down, as
    // the top has no margin.
    _panel->setGeometry(corner.x() - FacetPanel::kShadow, corner.y(), width, height);
}

bool FacetDropdown::eventFilter(QObject* watched, QEvent* event) {
    // A press outside the panel and the button closes it and still reaches what it landed on.
    // Judged by where it landed: a press that a child ignores passes on to its parents too.
    // A wheel outside it closes it too: the panel does not follow the page as it scrolls.
    const bool press = event->type() == QEvent::MouseButtonPress;
    // An application filter also sees events sent to objects that are not widgets, such as native
    // windows; those are skipped. The type test has to come before the casts below.
    if (_panel && (press || event->type() == QEvent::Wheel) && watched->isWidgetType()) {
        const QPointF global = press ? static_cast<QMouseEvent*>(event)->globalPosition()
                                     : static_cast<QWheelEvent*>(event)->globalPosition();
        const bool onPanel = _panel->rect().contains(_panel->mapFromGlobal(global).toPoint());
        const bool onButton = rect().contains(mapFromGlobal(global).toPoint());
        if (!onPanel && !onButton)
            close();
    }
    return QAbstractButton::eventFilter(watched, event);
}

// What is listed now, after the query and the limit of kShown, not all options of the facet.
QStringList FacetDropdown::shownSlugs() const {
    QStringList slugs;
    if (_list)
        for (const FacetOption& option : _list->rows())
            slugs.append(option.slug);
    return slugs;
}

// In the list's own coordinates, unaffected by scrolling. A slug that the query or the limit
// leaves out gives an empty rectangle.
QRect FacetDropdown::rowRect(const QString& slug) const {
    if (!_list)
        return {};
    const qsizetype index = shownSlugs().indexOf(slug);
    return index < 0 ? QRect() : _list->rowRect(int(index));
}

QString FacetDropdown::footerText() const {
    return _footer ? _footer->text() : QString();
}

// isHidden() tells only whether refresh hid the area itself for want of matches; isVisible() would
// also be false whenever the window is not shown.
bool FacetDropdown::hasListArea() const {
    return _scroll && !_scroll->isHidden();
}

} // namespace belmiq
