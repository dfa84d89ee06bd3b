/*
 * Shows a person who is listed a searchable, filterable grid of other people, and shows a setup
 * form to one who is not listed or is editing their answers. chooseFace picks between the two from
 * _listing and _editing, so both must be up to date before it runs. Once the listing has loaded,
 * the search text and the chosen facets feed reload, whose page passes through applyResults to the
 * grid, the filter bar and the body. The coroutines test their StillShown guard after a wait
 * before touching the page again, and a generation counter drops the answer of a superseded
 * reload. Friendship states come from the friend store, whose change signal renews the invitation
 * banner and the cards it affects.
 */
#include "features/people/screens/people_discovery.h"

#include "core/constants/app_colors.h"
#include "core/l10n/translations.h"
#include "core/services/friend_store.h"
#include "core/services/people_service.h"
#include "core/theme/app_fonts.h"
#include "core/theme/follow_palette.h"
#include "core/utils/clock.h"
#include "core/utils/spawn.h"
#include "core/utils/transient_notice.h"
#include "features/people/screens/people_setup.h"
#include "features/people/utils/people_texts.h"
#include "features/people/widgets/facet_dropdown.h"
#include "features/people/widgets/facet_strip.h"
#include "features/people/widgets/invitation_banner.h"
#include "features/people/widgets/people_chips.h"
#include "features/people/widgets/people_glyphs.h"
#include "features/people/widgets/people_grid.h"
#include "features/people/widgets/person_card.h"
#include "features/profile/widgets/user_profile_dialog.h"
#include "shared/widgets/busy_ring.h"
#include "shared/widgets/confirm_dialog.h"
#include "shared/widgets/empty_state.h"
#include "shared/widgets/gamified_primary_button.h"
#include "shared/widgets/people_dialog_seams.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedLayout>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace belmiq {

namespace {

// In milliseconds this is 86,400,000, which still fits a 32-bit int; about 24 days would be the
// limit.
constexpr int kNoticeStaysMs = 24 * 3600 * 1000; // a notice with an action waits for it

QString peopleText(const char* key) {
    return l10n::tr(QString::fromLatin1(key));
}

QString namedText(const char* key, const Person& person) {
    return l10n::trArgs(QString::fromLatin1(key), {{QStringLiteral("name"), peopleDisplayName(person)}});
}

// Qt style sheets read eight hex digits as alpha first, so a half-transparent red becomes
// #80ff0000 and keeps its transparency.
QString colorCss(const QColor& color) {
    return color.name(QColor::HexArgb);
}

// An underlined text link of the result line.
QPushButton* textLink(const QString& name, const QString& text, QWidget* parent = nullptr) {
    auto* link = new QPushButton(text, parent);
    link->setObjectName(name);
    link->setFlat(true);
    link->setCursor(Qt::PointingHandCursor);
    QFont font = appFont(13);
    font.setUnderline(true);
    link->setFont(font);
    // The link gets its colours nowhere else, so both the normal and the hover colour have to be
    // set in this callback.
    followPalette(link, [link] {
        link->setStyleSheet(
            QStringLiteral("QPushButton { color: %1; border: none; background: transparent; padding: 0; }"
                           " QPushButton:hover { color: %2; }")
                .arg(colorCss(AppColors::primaryLight()), colorCss(AppColors::onSurface())));
    });
    return link;
}

QLabel* resultText(const QString& name, const QString& text) {
    auto* label = new QLabel(text);
    label->setObjectName(name);
    label->setFont(appFont(13));
    followTextColour(label, &AppColors::textSecondary);
    return label;
}

// The visibility pill of the wide filter bar: an open eye and a green tint while listed.
class VisibilityChip : public QAbstractButton {
public:
    VisibilityChip() {
        setObjectName(QStringLiteral("people_visibility"));
        setCursor(Qt::PointingHandCursor);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }
    // The text is set before updateGeometry because sizeHint measures it: the two states have
    // labels of different widths, and the row must ask for the size again.
    void setListed(bool visible) {
        _visible = visible;
        setText(peopleText(visible ? "people_listed_to_matches" : "people_not_listed"));
        setAccessibleName(text());
        updateGeometry();
        update();
    }
    bool isListedVisible() const { return _visible; }
    QSize sizeHint() const override {
        // Left padding 14, glyph 16, gap 6, the text, right padding 14: a label 100 pixels wide
        // gives a chip of 150 by 36. paintEvent uses the same offsets, so change them together.
        return {14 + 16 + 6 + QFontMetrics(appFont(13)).horizontalAdvance(text()) + 14, 36};
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // One green serves the whole listed state: at 14% for the fill, at 40% for the border and
        // in full for the eye and the text.
        const QColor green = AppColors::statusText(QColor(0xFF4CAF50));
        QColor fill = green;
        fill.setAlphaF(0.14);
        QColor border = green;
        border.setAlphaF(0.4);
        // Half a pixel in on each side, a one-pixel pen falls on whole pixels and stays sharp. At
        // a height of 36 the box is 35 high, so the radius of 17.5 makes the ends full half
        // circles.
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        painter.setBrush(_visible ? fill : AppColors::inputFill());
        painter.setPen(QPen(_visible ? border : AppColors::divider(), 1));
        painter.drawRoundedRect(box, box.height() / 2, box.height() / 2);
        // The hover tint goes over the fill but under the glyph and text, which are drawn
        // afterwards. It depends on enterEvent and leaveEvent asking for a repaint.
        if (underMouse()) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(AppColors::onSurfaceAlpha(0.05));
            painter.drawRoundedRect(box, box.height() / 2, box.height() / 2);
        }
        const QColor ink = _visible ? green : AppColors::textSecondary();
        // The glyph is centred by hand: in a chip 36 high it covers 10 to 26. The text then starts
        // at 36, which is 14 + 16 + 6.
        paintPeopleGlyph(painter, _visible ? PeopleGlyph::eye : PeopleGlyph::eyeOff,
                         QRectF(14, height() / 2.0 - 8, 16, 16), ink);
        painter.setFont(appFont(13));
        painter.setPen(ink);
        painter.drawText(QRectF(36, 0, width() - 36, height()), Qt::AlignVCenter | Qt::AlignLeft, text());
    }
    void enterEvent(QEnterEvent*) override { update(); }
    void leaveEvent(QEvent*) override { update(); }

private:
    bool _visible = true;
};

// The narrow listing menu's face: the eye of the listing's state and a down arrow.
QIcon listingMenuIcon(PeopleGlyph eye) {
    // The pixmap is made in device pixels but drawn in logical ones: at a ratio of 2 it holds 72
    // by 36 pixels, while the two glyphs are still placed within 36 by 18.
    const qreal ratio = qApp->devicePixelRatio();
    QPixmap pixmap(QSize(36, 18) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    paintPeopleGlyph(painter, eye, QRectF(0, 0, 18, 18), AppColors::textSecondary());
    paintPeopleGlyph(painter, PeopleGlyph::expandMore, QRectF(20, 1, 16, 16), AppColors::textSecondary());
    // Painting has to end before the icon takes its copy of the pixmap.
    painter.end();
    return QIcon(pixmap);
}

} // namespace

// The set belongs to the process and not to one page, so a request dismissed here stays dismissed
// when the page is closed and built again. It is not stored, so a restart begins with an empty
// set.
QSet<QString>& PeopleDiscovery::dismissedRequestIds() {
    static QSet<QString> ids;
    return ids;
}

// A null service means the shared instance. The order in the body matters: buildDirectory creates
// the grid and the directory, which the palette hook, the friend store's handler and chooseFace
// then use, and boot starts last.
PeopleDiscovery::PeopleDiscovery(PeopleDiscoveryInputs inputs, PeopleService* people, FriendStore* friends,
                                 QWidget* parent)
    : QWidget(parent)
    , _inputs(std::move(inputs))
    , _people(people ? *people : PeopleService::instance())
    , _friends(friends ? *friends : FriendStore::instance()) {
    setObjectName(QStringLiteral("people_discovery"));
    // Each facet has an entry from the start, so a filter is active when some list is non-empty,
    // not when the map has keys. hasFilters and clearFilters work on that basis.
    for (const Facet facet : allFacets)
        _selected.insert(facet, {});
    _faces = new QStackedLayout(this);
    buildDirectory();
    // The cards' pills and banners take their colours when made.
    followPalette(_grid, [grid = _grid] { grid->rebuildCards(); });
    connect(&_friends, &FriendStore::changed, this, [this] {
        refreshBanner();
        // Only the cards whose friendship changed: the list arriving as the directory scrolls
        // changes none or a few.
        _grid->rebuildCards([this](const PersonCard& card) {
            // A card keeps the person as decorated when it was made. Decorating that person again
            // gives the present state, and a difference means the card's buttons are out of date.
            return _friends.decorate(card.person()).friendState != card.person().friendState;
        });
    });
    // A first choice from the initial listing, so that a face is up before boot has an answer;
    // boot chooses again with the loaded listing.
    chooseFace();
    spawn(boot(), this, QStringLiteral("opening the people directory"));
}

// A search may still be waiting out its debounce when the page closes.
PeopleDiscovery::~PeopleDiscovery() {
    Clock::instance().cancel(_debounce);
}

// Loads in order of need: the viewer's listing decides the face, then a listed viewer gets the
// people and the filter options, and the friend list comes last so that it doesn't hold up the
// directory. Nothing of the page is used after the last wait, so that one needs no check.
QCoro::Task<> PeopleDiscovery::boot() {
    StillShown shown(this);
    QCoro::Task<MyListing> loading = _people.loadMine();
    MyListing listing = co_await std::move(loading);
    if (!shown)
        co_return;
    _listing = listing;
    chooseFace();
    if (_listing.listed) {
        QCoro::Task<> first = reload(true);
        co_await std::move(first);
        if (!shown)
            co_return;
    } else {
        // No reload runs for an unlisted viewer, and reload is the only other place that ends the
        // loading state. Without this the body would stay on its busy ring.
        _loading = false;
        refreshBody();
    }
    QCoro::Task<> friendsLoading = _friends.ensureLoaded();
    co_await std::move(friendsLoading);
}

bool PeopleDiscovery::isSetupShown() const {
    return _setup && _faces->currentWidget() == _setup;
}

// Can be called again at any time: it works out the face afresh from _listing and _editing. The
// setup form lives only while it is wanted, whereas the directory is kept and merely refreshed
// when it comes back.
void PeopleDiscovery::chooseFace() {
    const bool wantSetup = !_listing.listed || _editing;
    if (wantSetup) {
        // A repeated call while the form is up reuses it, so it isn't replaced under the person
        // filling it in.
        if (!_setup) {
            // Cancel is offered only to a listed viewer, who has a directory to go back to. For an
            // unlisted one chooseFace would pick the setup again, so the callback stays empty.
            std::function<void()> onCancel;
            if (_listing.listed)
                onCancel = [this] {
                    _editing = false;
                    chooseFace();
                };
            PeopleSetupInputs setup;
            setup.listing = _listing;
            setup.displayName = _inputs.username;
            setup.avatarUrl = _inputs.avatarUrl;
            setup.userId = _inputs.userId;
            // The listing and the flag are updated before chooseFace, which reads both. That call
            // also drops this form, so the reload is started from the page and not from the form.
            setup.onSaved = [this](const MyListing& saved) {
                _listing = saved;
                _editing = false;
                chooseFace();
                spawn(reload(true), this, QStringLiteral("loading people"));
            };
            setup.onCancel = std::move(onCancel);
            setup.playtime = _inputs.playtime;
            _setup = new PeopleSetup(std::move(setup), &_people);
            _faces->addWidget(_setup);
        }
        _faces->setCurrentWidget(_setup);
        return;
    }
    if (_setup) {
        // Cleared at once, so the next edit builds a new form from the listing as it is then, even
        // if the old one has not been deleted yet.
        PeopleSetup* old = std::exchange(_setup, nullptr);
        _faces->removeWidget(old);
        old->deleteLater(); // it may be the caller of its own save action
    }
    _faces->setCurrentWidget(_directory);
    // The directory may have been behind the form while the listing or the friend requests
    // changed, so all its parts are brought up to date.
    refreshFilters();
    refreshBanner();
    refreshBody();
}

// Creates the parts that last as long as the page: the search field, the facet buttons, the result
// row and the body. They must exist before the palette hook near the end, since buildFilterBar
// only arranges them.
void PeopleDiscovery::buildDirectory() {
    _directory = new QWidget;
    _directory->setObjectName(QStringLiteral("people_directory"));
    auto* outer = new QVBoxLayout(_directory);
    outer->setContentsMargins(0, 0, 0, 0);
    _scroll = new QScrollArea;
    _scroll->setObjectName(QStringLiteral("people_scroll"));
    _scroll->setFrameShape(QFrame::NoFrame);
    _scroll->setWidgetResizable(true);
    _scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("people_column"));
    // Filled with the page's own colour, the column is opaque and covers the whole scroll area:
    // a scroll step moves its painted pixels and draws only the strip that comes into view, not
    // every card again. No style sheet is needed, so the cards are polished and drawn by the
    // plain style.
    content->setAutoFillBackground(true);
    followPalette(content, [content] {
        QPalette palette = content->palette();
        palette.setColor(QPalette::Window, AppColors::background());
        content->setPalette(palette);
    });
    _column = new QVBoxLayout(content);
    _column->setContentsMargins(0, 0, 0, 0);
    _column->setSpacing(0);

    _search = new QLineEdit;
    _search->setObjectName(QStringLiteral("people_search"));
    _search->setFixedHeight(40);
    _search->setFont(appFont(14));
    _search->setPlaceholderText(peopleText("people_search_placeholder"));
    // Added with an empty icon; the palette hook below gives it the real one in the current
    // colour.
    QAction* searchIcon = _search->addAction(QIcon(), QLineEdit::TrailingPosition);
    followPalette(_search, [search = _search, searchIcon] {
        search->setStyleSheet(QStringLiteral("QLineEdit { background: %1; border: 1px solid %2; border-radius: "
                                             "8px; padding: 0 10px; color: %3; }")
                                  .arg(colorCss(AppColors::inputFill()), colorCss(AppColors::divider()),
                                       colorCss(AppColors::onSurface())));
        searchIcon->setIcon(peopleGlyphIcon(PeopleGlyph::search, AppColors::textTertiary(), 18));
    });
    // textEdited is sent for typing but not for clear() or setText(), so clearFilters can empty
    // the field without starting a debounced search as well.
    connect(_search, &QLineEdit::textEdited, this, &PeopleDiscovery::onSearchChanged);
    for (const Facet facet : allFacets) {
        auto* button =
            new FacetDropdown(facet, [this, facet](const QString& slug) { toggleFilter(facet, slug); });
        _facetButtons.insert(facet, button);
    }
    _resultRow = new FlowRow(10, 8);
    _resultRow->setObjectName(QStringLiteral("people_result_row"));
    _resultRow->setCentred(true);

    _body = new QStackedWidget;
    _body->setObjectName(QStringLiteral("people_body"));
    // The loader must be the first page added: refreshBody and bodyState know it by index 0. The
    // grid follows it, and an empty state is added behind them when needed.
    auto* loader = new QWidget;
    loader->setObjectName(QStringLiteral("people_loader"));
    auto* loaderColumn = new QVBoxLayout(loader);
    loaderColumn->setContentsMargins(0, 60, 0, 60);
    loaderColumn->addWidget(new BusyRing(32), 0, Qt::AlignCenter);
    _body->addWidget(loader);
    // The grid comes back to card() for what a card shows and does, so a rebuilt card picks up the
    // friend store's current state.
    _grid = new PeopleGrid([this](const Person& person) { return card(person); });
    _body->addWidget(_grid);

    // The bar's controls copy theme colours into style sheets and icons: a new palette builds it again.
    followPalette(_directory, [this] { buildFilterBar(); });
    _column->addWidget(_body);
    _column->addStretch(1);
    _scroll->setWidget(content);
    outer->addWidget(_scroll);
    _faces->addWidget(_directory);
    // Scrolling changes which rows are in view, and the grid has to be told; resizeEvent and
    // refreshBody do the same for their changes.
    connect(_scroll->verticalScrollBar(), &QScrollBar::valueChanged, _grid, &PeopleGrid::updateShownRows);
}

// Runs on a palette change and when the width crosses between narrow and wide. It builds one of
// two layouts around the same lasting controls, so the typed search text survives the change.
void PeopleDiscovery::buildFilterBar() {
    // The controls live on; only the bar that arranges them is made again.
    _search->setParent(nullptr);
    for (FacetDropdown* button : std::as_const(_facetButtons))
        button->setParent(nullptr);
    _resultRow->setParent(nullptr);
    if (_filterBar)
        delete _filterBar;
    _filterBar = new QWidget;
    _filterBar->setObjectName(QStringLiteral("people_filter_bar"));
    _filterBar->setAttribute(Qt::WA_StyledBackground);
    // The id selector keeps the line on the bar itself; a rule without one would also apply to the
    // controls inside it.
    _filterBar->setStyleSheet(QStringLiteral("#people_filter_bar { border-bottom: 1px solid %1; }")
                                  .arg(colorCss(AppColors::divider())));
    // Asks for the inset of one fixed width per layout, 0 or 1000, instead of the page's own. The
    // bar isn't rebuilt on each resize, so its inset may depend only on _narrow.
    const int inset = int(peopleSideInset(_narrow ? 0 : 1000));
    auto* column = new QVBoxLayout(_filterBar);
    column->setContentsMargins(inset, 16, inset, 12);
    column->setSpacing(0);
    if (_narrow) {
        column->addWidget(_search);
        column->addSpacing(8);
        auto* row = new QHBoxLayout;
        row->setSpacing(8);
        // The facet buttons can be wider than a narrow page, so they sit in a strip that scrolls
        // without showing bars, while the listing menu beside it stays in view.
        auto* strip = new QScrollArea;
        strip->setFrameShape(QFrame::NoFrame);
        strip->setFixedHeight(40);
        strip->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        strip->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        strip->setWidgetResizable(true);
        strip->setStyleSheet(
            QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
        auto* buttons = new QWidget;
        auto* buttonRow = new QHBoxLayout(buttons);
        buttonRow->setContentsMargins(0, 2, 0, 2);
        buttonRow->setSpacing(8);
        for (const Facet facet : allFacets)
            buttonRow->addWidget(_facetButtons.value(facet));
        buttonRow->addStretch();
        strip->setWidget(buttons);
        row->addWidget(strip, 1);
        auto* menuButton = new QToolButton;
        menuButton->setObjectName(QStringLiteral("people_listing_menu"));
        menuButton->setCursor(Qt::PointingHandCursor);
        menuButton->setToolButtonStyle(Qt::ToolButtonIconOnly);
        menuButton->setPopupMode(QToolButton::InstantPopup);
        menuButton->setFixedHeight(36);
        menuButton->setStyleSheet(
            QStringLiteral(
                "QToolButton { background: %1; border: 1px solid %2; border-radius: 18px; padding: 0 10px; }"
                " QToolButton::menu-indicator { image: none; }")
                .arg(colorCss(AppColors::inputFill()), colorCss(AppColors::divider())));
        auto* menu = new QMenu(menuButton);
        menu->setObjectName(QStringLiteral("people_listing_popup"));
        menu->setStyleSheet(QStringLiteral("QMenu::item { min-height: 48px; padding: 0 16px; }"));
        // Has no text yet: refreshFilters finds this action by its object name and gives it the
        // text and the eye for the listing's state.
        QAction* visible = menu->addAction(QString());
        visible->setObjectName(QStringLiteral("visible"));
        QAction* answers = menu->addAction(peopleGlyphIcon(PeopleGlyph::tune, AppColors::textSecondary(), 18),
                                           peopleText("people_my_answers"));
        answers->setObjectName(QStringLiteral("answers"));
        // The state is read when the entry is chosen, not when the bar is built, so the entry
        // flips whatever the listing is by then.
        connect(visible, &QAction::triggered, this, [this] {
            spawn(setListingVisible(!_listing.visible), this, QStringLiteral("changing the listing"));
        });
        connect(answers, &QAction::triggered, this, &PeopleDiscovery::editAnswers);
        menuButton->setMenu(menu);
        row->addWidget(menuButton);
        column->addLayout(row);
        column->addSpacing(8);
    } else {
        auto* row = new FlowRow(12, 10);
        row->setObjectName(QStringLiteral("people_filter_row"));
        row->setCentred(true);
        // A fixed width sets both the minimum and the maximum, and the field outlives this bar, so
        // the narrow layout has to lift both.
        _search->setFixedWidth(320);
        row->addItem(_search);
        for (const Facet facet : allFacets)
            row->addItem(_facetButtons.value(facet));
        // The chip is made without a label; the refreshFilters call at the end sets its text and
        // tint.
        auto* chip = new VisibilityChip;
        connect(chip, &QAbstractButton::clicked, this, [this] {
            spawn(setListingVisible(!_listing.visible), this, QStringLiteral("changing the listing"));
        });
        row->addItem(chip);
        auto* myAnswers = new QPushButton(peopleGlyphIcon(PeopleGlyph::tune, AppColors::primaryLight(), 18),
                                          peopleText("people_my_answers"));
        myAnswers->setObjectName(QStringLiteral("people_my_answers"));
        myAnswers->setFlat(true);
        myAnswers->setCursor(Qt::PointingHandCursor);
        myAnswers->setFont(appFont(13));
        myAnswers->setStyleSheet(
            QStringLiteral(
                "QPushButton { color: %1; border: none; background: transparent; padding: 8px 6px; }"
                " QPushButton:hover { color: %2; }")
                .arg(colorCss(AppColors::primaryLight()), colorCss(AppColors::onSurface())));
        connect(myAnswers, &QPushButton::clicked, this, &PeopleDiscovery::editAnswers);
        row->addItem(myAnswers);
        column->addWidget(row);
        column->addSpacing(12);
    }
    if (_narrow) {
        // Across the full width again after the wide bar's fixed 320.
        _search->setMinimumWidth(0);
        _search->setMaximumWidth(QWIDGETSIZE_MAX);
    }
    column->addWidget(_resultRow);
    // The column runs banner, filter bar, body, stretch. The bar goes to place 1 below a banner
    // and to place 0 without one.
    _column->insertWidget(_banner ? 1 : 0, _filterBar);
    // The new chip or menu is still blank, and this fills it from the current listing.
    refreshFilters();
}

// The grid's insets follow each resize, but the bar and the banner are made again only when the
// layout flips.
void PeopleDiscovery::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const bool narrow = peopleIsNarrow(width());
    const int inset = int(peopleSideInset(width()));
    _grid->setInsets(inset, narrow ? 12 : 20, 32);
    if (narrow != _narrow) {
        // Stored first, because buildFilterBar reads it to choose the layout.
        _narrow = narrow;
        buildFilterBar();
        // A banner takes its side inset when it is made, so the new layout needs a new one.
        refreshBanner();
    }
    _grid->updateShownRows();
}

FacetDropdown* PeopleDiscovery::facetButton(Facet facet) const {
    return _facetButtons.value(facet);
}

// Falls back to the slug when no loaded option matches, for example before the options have
// arrived, so a pill always has something to show.
QString PeopleDiscovery::optionLabel(Facet facet, const QString& slug) const {
    for (const FacetOption& option : _facetOptions)
        if (option.facet == facet && option.slug == slug)
            return option.label;
    return slug;
}

// Brings the controls in line with _selected, _facetOptions and _listing without loading anything.
// It ends with the result row, so callers needn't refresh that separately.
void PeopleDiscovery::refreshFilters() {
    for (const Facet facet : allFacets) {
        const QStringList chosen = _selected.value(facet);
        QString label = FacetStrip::labelFor(facet);
        // With two options chosen the button reads its facet's name followed by " · 2"; with none
        // it shows the name alone.
        if (!chosen.isEmpty())
            label += QStringLiteral(" · ") + QString::number(chosen.size());
        QList<FacetOption> options;
        for (const FacetOption& option : _facetOptions)
            if (option.facet == facet)
                options.append(option);
        _facetButtons.value(facet)->setState(label, options, QSet<QString>(chosen.begin(), chosen.end()));
    }
    if (_filterBar) {
        // Found by name: the chip has no meta-object of its own.
        if (auto* chip = _filterBar->findChild<QAbstractButton*>(QStringLiteral("people_visibility")))
            static_cast<VisibilityChip*>(chip)->setListed(_listing.visible);
        // Only the narrow bar has this menu and only the wide one has the chip, so one of the two
        // lookups finds nothing.
        if (auto* menu = _filterBar->findChild<QToolButton*>(QStringLiteral("people_listing_menu"))) {
            const PeopleGlyph eye = _listing.visible ? PeopleGlyph::eye : PeopleGlyph::eyeOff;
            const QString state =
                peopleText(_listing.visible ? "people_listed_to_matches" : "people_not_listed");
            menu->setIcon(listingMenuIcon(eye));
            // Matches the logical size that listingMenuIcon draws; a smaller icon size would
            // shrink the eye and the arrow.
            menu->setIconSize({36, 18});
            menu->setToolTip(state);
            if (QAction* visible = menu->menu()->findChild<QAction*>(QStringLiteral("visible"))) {
                visible->setText(state);
                visible->setIcon(peopleGlyphIcon(eye, AppColors::textSecondary(), 18));
            }
        }
    }
    refreshResultRow();
}

// Built anew each time from _total, _selected, _searchText and _lastHidden, in the order count,
// pills, clear link, hidden line with undo. Whoever changes one of these has to call this,
// directly or through refreshFilters.
void PeopleDiscovery::refreshResultRow() {
    _resultRow->clear();
    if (_total > 0)
        _resultRow->addItem(resultText(QStringLiteral("people_result_count"),
                                       l10n::trArgs(QStringLiteral("people_result_count"),
                                                    {{QStringLiteral("n"), QString::number(_total)}})));
    bool pills = false;
    for (const Facet facet : allFacets)
        for (const QString& slug : _selected.value(facet)) {
            auto* pill = new PillButton(removablePill(facet, optionLabel(facet, slug)));
            pill->setObjectName(QStringLiteral("people_filter_pill_") + facetWireName(facet) + u'_' + slug);
            // A pill stands for a chosen option, so toggling that option takes it out.
            connect(pill, &QAbstractButton::clicked, this,
                    [this, facet, slug] { toggleFilter(facet, slug); });
            _resultRow->addItem(pill);
            pills = true;
        }
    // A search of spaces alone doesn't count, the same test as in hasFilters, so the clear link
    // and the filtered empty state agree.
    if (pills || !_searchText.trimmed().isEmpty()) {
        QPushButton* clear = textLink(QStringLiteral("people_clear_all"), peopleText("people_clear_all"));
        connect(clear, &QPushButton::clicked, this, &PeopleDiscovery::clearFilters);
        _resultRow->addItem(clear);
    }
    if (_lastHidden) {
        _resultRow->addItem(
            resultText(QStringLiteral("people_hidden_line"), namedText("people_hidden_line", *_lastHidden)));
        QPushButton* undo = textLink(QStringLiteral("people_undo"), peopleText("people_undo"));
        connect(undo, &QPushButton::clicked, this,
                [this] { spawn(undoHide(), this, QStringLiteral("showing a person again")); });
        _resultRow->addItem(undo);
    }
    // With nothing to say the row is hidden, so it takes no room under the controls.
    _resultRow->setVisible(!_resultRow->items().isEmpty());
}

// isHidden looks at the item's own flag, so an item can count as shown even while the page around
// it is not on screen.
QList<QWidget*> PeopleDiscovery::resultItems() const {
    QList<QWidget*> shown;
    for (QWidget* item : _resultRow->items())
        if (!item->isHidden())
            shown.append(item);
    return shown;
}

// Chooses one of three pages: the ring while loading, an empty state for no results, otherwise the
// grid. Loading is tested first, since before the first answer the results are empty too and would
// look like a directory without people.
void PeopleDiscovery::refreshBody() {
    if (_loading) {
        _body->setCurrentIndex(0);
        return;
    }
    if (_results.isEmpty()) {
        // The message and the button depend on whether filters are set, so an earlier empty state
        // is replaced and not reused.
        if (_empty) {
            _body->removeWidget(_empty);
            _empty->deleteLater();
        }
        QWidget* action = nullptr;
        // With filters on, the text blames them and a button clears them; without filters there is
        // nothing to clear, so the action stays null.
        const bool filtered = hasFilters();
        if (filtered) {
            auto* clear = new GamifiedPrimaryButton(peopleText("people_clear_filters"));
            clear->setObjectName(QStringLiteral("people_clear_filters"));
            clear->setSoft(true);
            followPalette(clear, [clear] {
                clear->setIcon(peopleGlyphIcon(PeopleGlyph::filterOff, AppColors::primaryLight(), 20));
            });
            connect(clear, &QAbstractButton::clicked, this, &PeopleDiscovery::clearFilters);
            action = clear;
        }
        auto* empty = new EmptyState(HomeIcon::personSearch,
                                     peopleText(filtered ? "people_empty_filtered" : "people_empty"), action);
        empty->setObjectName(QStringLiteral("people_empty_state"));
        empty->setContentsMargins(40, 60, 40, 60);
        _empty = empty;
        _body->addWidget(_empty);
        _body->setCurrentWidget(_empty);
        return;
    }
    _body->setCurrentWidget(_grid);
    // The grid may have been behind another page while its people or its size changed.
    _grid->updateShownRows();
}

QString PeopleDiscovery::bodyState() const {
    if (_body->currentIndex() == 0)
        return QStringLiteral("loader");
    return _body->currentWidget() == _grid ? QStringLiteral("grid") : QStringLiteral("empty");
}

QList<Friend> PeopleDiscovery::undismissedRequests() const {
    QList<Friend> waiting;
    for (const Friend& request : _friends.incoming())
        if (!dismissedRequestIds().contains(request.id))
            waiting.append(request);
    return waiting;
}

// The banner is replaced, not updated. Called from the friend store's signal, from a layout flip,
// when the directory comes back and after a dismissal.
void PeopleDiscovery::refreshBanner() {
    const QList<Friend> waiting = undismissedRequests();
    if (_banner) {
        // The banner's own dismiss callback leads here, so it may still be running; deletion has
        // to wait for the event loop.
        _banner->deleteLater();
        _column->removeWidget(_banner);
        _banner = nullptr;
    }
    if (waiting.isEmpty())
        return;
    _banner = new InvitationBanner(waiting, peopleSideInset(width()), _inputs.openFriends,
                                   [this] { dismissBanner(); });
    _column->insertWidget(0, _banner);
}

// Dismisses the requests waiting now, by id, and not the banner for good: after requests A and B
// are dismissed, a new request C brings it back with C alone.
void PeopleDiscovery::dismissBanner() {
    for (const Friend& request : _friends.incoming())
        dismissedRequestIds().insert(request.id);
    refreshBanner();
}

bool PeopleDiscovery::hasFilters() const {
    if (!_searchText.trimmed().isEmpty())
        return true;
    return std::any_of(_selected.begin(), _selected.end(),
                       [](const QStringList& slugs) { return !slugs.isEmpty(); });
}

// Starting a reload makes all earlier ones stale. If reload 1 is still waiting when reload 2
// starts, _generation is 2 and the answer to 1 is dropped, however late it comes. The loading flag
// isn't raised again, so the old cards stay up until the new page is ready.
QCoro::Task<> PeopleDiscovery::reload(bool withFacets) {
    StillShown shown(this);
    const quint64 mine = ++_generation;
    QCoro::Task<PeoplePage> listing =
        _people.list(_searchText, _selected.value(Facet::lang), _selected.value(Facet::game),
                     _selected.value(Facet::interest));
    PeoplePage page = co_await std::move(listing);
    if (!shown)
        co_return;
    // Without withFacets the present options are carried over unchanged.
    QList<FacetOption> options = _facetOptions;
    if (withFacets) {
        QCoro::Task<QList<FacetOption>> facets = _people.facets();
        options = co_await std::move(facets);
        if (!shown)
            co_return;
    }
    if (mine != _generation)
        co_return; // a newer reload is under way or applied
    // The options and the people are stored together after both waits, so pill labels and cards
    // change in one step.
    _facetOptions = std::move(options);
    _loading = false;
    applyResults(std::move(page.people), page.total);
}

// The list is taken by value, so hide and block can pass _results itself. The grid gets its people
// before refreshBody, which may show it and update its rows.
void PeopleDiscovery::applyResults(QList<Person> people, qint64 total) {
    _results = std::move(people);
    _total = total;
    _grid->setPeople(_results);
    refreshFilters();
    refreshBody();
}

void PeopleDiscovery::toggleFilter(Facet facet, const QString& slug) {
    QStringList& chosen = _selected[facet];
    // removeOne reports whether the slug was there, which makes this a toggle: with a and b
    // chosen, a leaves b, and c then gives b and c.
    if (!chosen.removeOne(slug))
        chosen.append(slug);
    // The undo line belongs to the list it was hidden from, and a new filter asks for another
    // list.
    _lastHidden.reset();
    refreshFilters();
    spawn(reload(false), this, QStringLiteral("filtering people"));
}

// Empties the lists but keeps each facet's entry, and runs a single reload for all the changes
// together.
void PeopleDiscovery::clearFilters() {
    for (QStringList& chosen : _selected)
        chosen.clear();
    // Clearing the field below doesn't reach onSearchChanged, so the page's own copy of the text
    // is emptied here.
    _searchText.clear();
    _search->clear();
    _lastHidden.reset();
    refreshFilters();
    spawn(reload(false), this, QStringLiteral("filtering people"));
}

// Each edit cancels the wait of the one before, so only a pause of kSearchDebounceMs starts a
// reload. The result row doesn't wait: the clear link follows the text at once.
void PeopleDiscovery::onSearchChanged(const QString& text) {
    _searchText = text;
    Clock::instance().cancel(_debounce);
    _debounce = Clock::instance().singleShot(kSearchDebounceMs, this, [this] {
        // The timer has fired, so its id no longer names anything to cancel.
        _debounce = 0;
        spawn(reload(true), this, QStringLiteral("searching people"));
    });
    refreshResultRow();
}

// Shows the new state before the server has answered, so the control reacts at once, and puts the
// earlier one back if saving fails.
QCoro::Task<> PeopleDiscovery::setListingVisible(bool visible) {
    StillShown shown(this);
    const bool before = _listing.visible;
    _listing = _listing.copyWith(visible);
    refreshFilters();
    QCoro::Task<bool> saving = _people.setVisible(visible);
    const bool saved = co_await std::move(saving);
    if (!saved && shown) {
        _listing = _listing.copyWith(before);
        refreshFilters();
    }
}

// The cancel and save callbacks made in chooseFace lower this flag again.
void PeopleDiscovery::editAnswers() {
    _editing = true;
    chooseFace();
}

// Joins a person with their current friendship state, the viewer's own answers and the card's
// actions. The actions hold a copy of the person and a guarded pointer to the page, so one that
// runs after the page is gone does nothing.
PersonCardBinding PeopleDiscovery::card(const Person& person) {
    const Person shown = _friends.decorate(person);
    PersonCardActions actions;
    QPointer<PeopleDiscovery> self(this);
    actions.addFriend = [self, shown] {
        if (self)
            spawn(self->addFriend(shown), self, QStringLiteral("adding a friend"));
    };
    actions.hide = [self, shown] {
        if (self)
            spawn(self->hide(shown), self, QStringLiteral("hiding a person"));
    };
    actions.block = [self, shown] {
        if (self)
            spawn(self->block(shown), self, QStringLiteral("blocking a person"));
    };
    // Without a report handler the action stays empty, while the other actions are always set.
    if (PeopleDialogSeams::instance().report)
        actions.report = [self, shown] {
            if (self)
                self->report(shown);
        };
    actions.viewProfile = [self, shown] {
        if (self)
            self->viewProfile(shown);
    };
    actions.copyUsername = [self, shown] {
        if (self)
            self->copyUsername(shown);
    };
    return {shown, _listing.answers, std::move(actions)};
}

// Accepts when the person has already asked the viewer, and sends a request otherwise. The person
// is taken by value because the coroutine runs on after the caller's argument may be gone.
QCoro::Task<> PeopleDiscovery::addFriend(Person person) {
    StillShown shown(this);
    if (person.friendState == FriendState::pendingIn) {
        // If the card says a request is waiting but the store has none from this person, it falls
        // through and sends one.
        if (const std::optional<Friend> request = _friends.incomingFrom(person.id)) {
            QCoro::Task<bool> accepting = _friends.accept(request->id);
            const bool accepted = co_await std::move(accepting);
            if (shown && !accepted)
                showSnack(peopleText("people_request_failed"), {}, {}, true);
            co_return;
        }
    }
    const QString tagged = person.taggedName();
    QCoro::Task<std::optional<ApiException>> sending = _friends.sendRequest(tagged, person.id);
    // An empty result means the request went through; a value is the refusal.
    const std::optional<ApiException> refusal = co_await std::move(sending);
    if (!shown || !refusal)
        co_return;
    // The one refusal the viewer can resolve here, so it leads to an offer instead of a notice. A
    // refusal without a code counts as an empty one and gets the general failure notice.
    if (refusal->code.value_or(QString()) == u"BLOCKED_BY_YOU") {
        QCoro::Task<> offering = offerUnblockAndAdd(person, tagged);
        co_await std::move(offering);
        co_return;
    }
    showSnack(peopleText("people_request_failed"), {}, {}, true);
}

// Goes on only while each step succeeds: the viewer agrees, the unblocking works, then the request
// is sent again. A second refusal ends in a notice whatever its code, so the offer can't repeat
// itself. The person stays unblocked in that case.
QCoro::Task<> PeopleDiscovery::offerUnblockAndAdd(Person person, QString taggedName) {
    StillShown shown(this);
    QCoro::Task<bool> asking =
        ConfirmDialog::ask(this, {QStringLiteral("unblock_and_add"), peopleText("unblock_and_add_title"),
                                  namedText("unblock_and_add_confirm", person), peopleText("cancel"),
                                  peopleText("unblock_and_add_cta")});
    const bool confirmed = co_await std::move(asking);
    if (!shown || !confirmed)
        co_return;
    QCoro::Task<bool> unblocking = _friends.unblock(person.id);
    const bool unblocked = co_await std::move(unblocking);
    if (!shown)
        co_return;
    if (!unblocked) {
        showSnack(peopleText("unblock_failed"), {}, {}, true);
        co_return;
    }
    QCoro::Task<std::optional<ApiException>> sending = _friends.sendRequest(taggedName, person.id);
    const std::optional<ApiException> refusal = co_await std::move(sending);
    if (shown && refusal)
        showSnack(peopleText("people_request_failed"), {}, {}, true);
}

void PeopleDiscovery::viewProfile(const Person& person) {
    UserProfileRequest request;
    request.initialProfile = person.toProfileJson();
    request.userId = person.id;
    request.hatId = person.wornHatId;
    showUserProfile(this, std::move(request));
}

void PeopleDiscovery::copyUsername(const Person& person) {
    QGuiApplication::clipboard()->setText(person.taggedName());
    showSnack(peopleText("people_username_copied"));
}

void PeopleDiscovery::report(const Person& person) {
    // card() looked for the handler when the card was made; it is looked up again at the moment of
    // use.
    const PeopleDialogSeams& seams = PeopleDialogSeams::instance();
    if (!seams.report)
        return;
    seams.report(this, Json{{"username", person.username.toStdString()}, {"surface", "people_directory"}},
                 person.id, QStringLiteral("user"));
}

// Acts before the server answers: the count drops, and both the result row and a notice offer to
// undo. Only a failure leads to a reload.
QCoro::Task<> PeopleDiscovery::hide(Person person) {
    StillShown shown(this);
    _results.removeAll(person);
    // Kept from going below zero, as a total of 0 would otherwise become -1.
    _total = std::max<qint64>(0, _total - 1);
    // Set before applyResults, which draws the undo line from it. There is one slot: after hiding
    // A and then B, undoHide brings back B.
    _lastHidden = person;
    applyResults(_results, _total);
    QPointer<PeopleDiscovery> self(this);
    showSnack(namedText("people_hidden_line", person), peopleText("people_undo"), [self] {
        if (self)
            spawn(self->undoHide(), self, QStringLiteral("showing a person again"));
    });
    // Another person may be hidden during this wait, so a failure clears _lastHidden only if the
    // id still matches: if A fails after B was hidden, B's undo line stays.
    QCoro::Task<bool> hiding = _people.hide(person.id);
    const bool hidden = co_await std::move(hiding);
    if (!shown || hidden)
        co_return;
    // The server still lists them: say so and bring them back rather than show it as done.
    if (_lastHidden && _lastHidden->id == person.id)
        _lastHidden.reset();
    showSnack(peopleText("action_failed"), {}, {}, true);
    // The reload replaces both the people and the total, which also corrects the count lowered
    // above.
    QCoro::Task<> restoring = reload(true);
    co_await std::move(restoring);
}

QCoro::Task<> PeopleDiscovery::undoHide() {
    StillShown shown(this);
    if (!_lastHidden)
        co_return;
    // Taken out before the wait, so a second press of undo, in the row or in the notice, finds
    // nothing and ends.
    const QString id = std::exchange(_lastHidden, std::nullopt)->id;
    refreshResultRow();
    QCoro::Task<bool> unhiding = _people.unhide(id);
    // The result isn't looked at: the reload below shows the list as the server has it either way.
    co_await std::move(unhiding);
    if (!shown)
        co_return;
    QCoro::Task<> reloading = reload(true);
    co_await std::move(reloading);
}

// Unlike hiding, this asks first and changes nothing until the viewer agrees. After that it too
// updates the page ahead of the server's answer.
QCoro::Task<> PeopleDiscovery::block(Person person) {
    StillShown shown(this);
    QCoro::Task<bool> asking =
        ConfirmDialog::ask(this, {QStringLiteral("people_block"), namedText("people_block_name", person),
                                  namedText("people_block_confirm", person), peopleText("cancel"),
                                  peopleText("block_user"), true});
    const bool confirmed = co_await std::move(asking);
    if (!shown || !confirmed)
        co_return;
    _results.removeAll(person);
    _total = std::max<qint64>(0, _total - 1);
    // An undo line for someone hidden earlier goes as well, so the result row offers no undo after
    // a block.
    _lastHidden.reset();
    applyResults(_results, _total);
    QCoro::Task<bool> blocking = _friends.block(person.id);
    const bool blocked = co_await std::move(blocking);
    if (!shown)
        co_return;
    // A refused block is reported; the reload shows the person as the server still has them.
    showSnack(blocked ? namedText("people_blocked", person) : peopleText("action_failed"), {}, {}, !blocked);
    // Reloads after success and failure alike, so the people and the total match the server again.
    QCoro::Task<> reloading = reload(true);
    co_await std::move(reloading);
}

void PeopleDiscovery::showSnack(const QString& text, const QString& actionLabel, std::function<void()> action,
                                bool) {
    TransientNotice notice;
    notice.text = text;
    notice.actionLabel = actionLabel;
    notice.action = std::move(action);
    // Tests the notice's own action, because the parameter has been moved from. A notice without
    // an action keeps its default duration.
    if (notice.action)
        notice.durationMs = kNoticeStaysMs;
    showTransientNotice(notice);
}

} // namespace belmiq
