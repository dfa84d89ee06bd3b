/*
 * Builds one person's card: a banner, the avatar with name and presence, a strip per facet, and a
 * footer with the friend button or state chip beside the report and menu buttons. The constructor
 * makes the widgets empty and ends in rebind, which fills them and can be called again to turn the
 * card over to another person. Heights come from text measurements and fixed spacings without any
 * widget, so the grid can plan its rows with the numbers the card itself uses; a spacing changed
 * in the layout has to change in that sum as well. Hovering animates one glow value, which the
 * card uses for its border and its parent for the shadow around it.
 */
#include "features/people/widgets/person_card.h"

#include "core/constants/app_colors.h"
#include "core/l10n/translations.h"
#include "core/theme/app_decorations.h"
#include "core/theme/app_fonts.h"
#include "core/theme/shadow_painter.h"
#include "core/utils/clock.h"
#include "features/people/utils/people_texts.h"
#include "features/people/widgets/facet_strip.h"
#include "features/people/widgets/game_banner.h"
#include "features/people/widgets/people_chips.h"
#include "features/people/widgets/pinned_footer.h"
#include "shared/avatar/name_badges.h"
#include "shared/avatar/user_avatar.h"
#include "shared/banners/banner_view.h"
#include "shared/hats/hat_tints.h"
#include "shared/widgets/cached_image.h"
#include "shared/widgets/gamified_primary_button.h"
#include "shared/widgets/painted_once.h"
#include "shared/widgets/row_bands.h"

#include <QAbstractButton>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QMenu>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>
#include <QStaticText>
#include <QTextLayout>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <QWidgetAction>
#include <cmath>
#include <utility>

namespace belmiq {

namespace {

// Space between the avatar and the text beside it. Measuring and painting both use it, so that
// lines break where they were measured.
constexpr int kNameGap = 16;
// The divider line over the footer and the space under it.
constexpr int kDividerGap = 17;
// Space between the name and the presence line; it counts in the header's height as well as in the
// painting.
constexpr int kLineGap = 2;

QFont cardNameFont() {
    QFont font = appFont(18);
    font.setWeight(QFont::Bold);
    return font;
}

QFont cardPresenceFont() {
    return appFont(13);
}

// A veil of 80 % white (0xCC of 255) in the light theme, 60 % black (0x99) in the dark one.
QColor cardHalo() {
    return AppColors::isLight() ? QColor(255, 255, 255, 0xCC) : QColor(0, 0, 0, 0x99);
}

// Text laid out in at most two lines, the second cut with an ellipsis when it runs on.
struct TwoLines {
    QStringList lines;
    QList<int> starts; // where each line starts in the text
    // Set when the text ran past two lines; it decides whether the headline offers a tooltip.
    bool cut = false;
    qreal lineHeight = 0;
    qreal height() const { return lines.size() * lineHeight; }
};

// The same function serves the height calculation and the painting, which therefore agree on the
// number of lines. An empty text gives one empty line, not none, so it still takes up its height.
TwoLines twoLines(const QString& text, const QFont& font, qreal width) {
    TwoLines result;
    const QFontMetricsF metrics(font);
    result.lineHeight = metrics.height();
    if (!text.contains(u'\n') && metrics.horizontalAdvance(text) <= width) {
        // One line: most names and presence lines, and the grid measures every card with it.
        result.lines = QStringList{text};
        result.starts = {0};
        return result;
    }
    QTextLayout layout(text, font);
    // A stretch with no place to break is broken anywhere rather than run past the card's edge.
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    QList<std::pair<int, int>> spans;
    // Runs on to the end of the text although two lines are shown, because a third one is what
    // tells that the text is cut.
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        // Keeps the line at least a pixel wide for a card that has no width yet.
        line.setLineWidth(std::max<qreal>(1, width));
        spans.append({line.textStart(), line.textLength()});
    }
    layout.endLayout();
    if (spans.isEmpty())
        spans.append({0, 0});
    result.cut = spans.size() > 2;
    for (qsizetype i = 0; i < std::min<qsizetype>(2, spans.size()); ++i) {
        const bool last = i == 1 && result.cut;
        // The last line of a cut text gets all that remains, not just its own stretch: that
        // stretch fits the width, so no ellipsis would appear. Simplifying turns line breaks in
        // the rest into spaces.
        const QString part = last ? text.mid(spans[i].first) : text.mid(spans[i].first, spans[i].second);
        result.lines.append(last ? metrics.elidedText(part.simplified(), Qt::ElideRight, width)
                                 : part.trimmed());
        result.starts.append(spans[i].first);
    }
    return result;
}

// The tag is read only where a span is found for it; otherwise the name stands alone. The headline
// relies on the display name coming first when it colours the tag.
QString fullName(const Person& person) {
    const QString name = peopleDisplayName(person);
    return UserTag::spanFor(person.tag) ? name + QStringLiteral(" #") + *person.tag : name;
}

// What the insets on both sides, the avatar's diameter and the gap leave of the card's width, and
// at least 1.
int textWidthBeside(int cardWidth) {
    return std::max(1, cardWidth - 2 * PersonCard::kInset - 2 * PersonCard::kAvatarRadius - kNameGap);
}

// When both measured widths fit, each text takes one line and nothing has to be shaped, which
// makes measuring a long list cheap. Otherwise both are broken into lines. Either way the avatar's
// diameter is the least height, and fractions round up so the text isn't clipped.
int headerHeight(const Person& person, int cardWidth, const PersonCard::Texts* texts = nullptr) {
    const int width = textWidthBeside(cardWidth);
    if (texts && texts->name <= width && texts->presence <= width) {
        // The fonts are the same for every card, so this is worked out once for the whole run.
        static const qreal oneLineEach =
            QFontMetricsF(cardNameFont()).height() + kLineGap + QFontMetricsF(cardPresenceFont()).height();
        return std::max(2 * PersonCard::kAvatarRadius, int(std::ceil(oneLineEach)));
    }
    const qreal text =
        twoLines(fullName(person), cardNameFont(), width).height() + kLineGap +
        twoLines(peoplePresenceLine(person, Clock::instance().now()), cardPresenceFont(), width).height();
    return std::max(2 * PersonCard::kAvatarRadius, int(std::ceil(text)));
}

// The card's height with a header of `header` px: the strips, footer and insets are fixed.
int heightBelow(int header) {
    static const int pillRow = int(std::ceil(answerPillHeight()));
    // Three strips with two gaps of 8: with pill rows of 30 px that is 3 * 30 + 16 = 106. These
    // gaps, and the 20 and 12 below, repeat the spacings the constructor puts into the body.
    const int strips = 3 * pillRow + 2 * 8;
    const int body = header + 20 + strips + 12;
    // The divider line and the space under it, 1 + 16, are the footer's kDividerGap of 17. The 16
    // added at the end is the space place() leaves under the footer.
    const int footer = 1 + 16 + PersonCard::kFooterRow;
    return PersonCard::kContentTop + body + footer + 16;
}

// Uses the painter's current font, so the caller sets that first. The four copies shifted by a
// pixel go down before the text, which would otherwise be covered by them.
void drawHaloText(QPainter& painter, const QPointF& baseline, const QString& text, const QColor& color) {
    // Shaped once for the halo's four copies and the text over them.
    QStaticText shaped(text);
    // By default a static text guesses whether it holds markup; a name with angle brackets has to
    // show as typed.
    shaped.setTextFormat(Qt::PlainText);
    shaped.prepare(painter.transform(), painter.font());
    // Static text is placed by its top left corner, not its baseline, so the ascent is taken off.
    const QPointF topLeft = baseline - QPointF(0, QFontMetricsF(painter.font()).ascent());
    painter.setPen(cardHalo());
    for (const QPointF& shift : {QPointF(-1, 0), QPointF(1, 0), QPointF(0, -1), QPointF(0, 1)})
        painter.drawStaticText(topLeft + shift, shaped);
    painter.setPen(color);
    painter.drawStaticText(topLeft, shaped);
}

} // namespace

// The avatar with the name and presence lines beside it, each cut after two lines (with the
// whole text as a tooltip then).
class PersonHeadline : public QWidget {
public:
    explicit PersonHeadline(QWidget* parent = nullptr)
        : QWidget(parent) {
        setObjectName(QStringLiteral("person_header"));
        // The signal may concern any image, the avatar among them; repainting picks it up once it
        // is there.
        connect(&ImageStore::instance(), &ImageStore::imageReady, this, [this] { update(); });
    }
    // The presence line and status are worked out here, for the present time, and stay as they are
    // until the next call.
    void setPerson(const Person& person) {
        _person = person;
        _presence = peoplePresenceLine(person, Clock::instance().now());
        _status = peopleEffectiveStatus(person);
        measure();
        update();
    }
    QString nameToolTip() const { return _nameCut ? fullName(_person) : QString(); }
    QString presenceToolTip() const { return _presenceCut ? _presence : QString(); }

protected:
    // The tooltip is set just before the base class handles the event, so it belongs to the text
    // under the pointer. An uncut text gives an empty tip.
    bool event(QEvent* event) override {
        if (event->type() == QEvent::ToolTip) {
            const auto* help = static_cast<QHelpEvent*>(event);
            const QString tip = help->pos().y() < _nameBottom ? nameToolTip() : presenceToolTip();
            setToolTip(tip);
        }
        return QWidget::event(event);
    }
    void resizeEvent(QResizeEvent*) override { measure(); }
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::TextAntialiasing);
        UserAvatarSpec avatar;
        avatar.name = peopleDisplayName(_person);
        avatar.radius = PersonCard::kAvatarRadius;
        avatar.status = _status;
        avatar.avatarUrl = _person.avatarUrl;
        avatar.hatId = _person.wornHatId;
        avatar.hatTint = hatTintOf(_person.id); // reading the person remembered their colours
        // The avatar is centred in the headline's height, which is greater than its diameter when
        // the text needs more.
        UserAvatar::paint(painter, QPointF(0, (height() - 2 * PersonCard::kAvatarRadius) / 2.0), avatar,
                          ImageStore::instance());

        // The name and presence, shaped and haloed once: the list scrolls over them strip by strip.
        _text.paint(*this, painter, [this](QPainter& into) {
            into.setRenderHint(QPainter::Antialiasing);
            into.setRenderHint(QPainter::TextAntialiasing);
            const qreal left = 2 * PersonCard::kAvatarRadius + kNameGap;
            const qreal textHeight = _name.height() + kLineGap + _presenceLines.height();
            // Centres the text block as well, but never lets it start above the top edge.
            qreal y = std::max<qreal>(0, (height() - textHeight) / 2);
            const QFont nameFont = cardNameFont();
            const QFontMetricsF nameMetrics(nameFont);
            // The full name is the display name followed by the tag, so the tag begins at the
            // display name's length.
            const int tagStart = int(peopleDisplayName(_person).size());
            for (qsizetype i = 0; i < _name.lines.size(); ++i) {
                into.setFont(nameFont);
                const QPointF baseline(left, y + nameMetrics.ascent());
                const QString& line = _name.lines[i];
                const int start = _name.starts[i];
                const bool hasTag = UserTag::spanFor(_person.tag).has_value();
                // The number of this line's characters that belong to the name. With a name of 10
                // characters, a line starting at 8 has 2 of them before the tag, and one starting
                // at 12 clamps to 0 and is all tag. Without a tag the whole line is name.
                const int split =
                    hasTag ? std::clamp(tagStart - start, 0, int(line.size())) : int(line.size());
                drawHaloText(into, baseline, line.left(split), AppColors::onSurface());
                if (split < line.size()) {
                    // The tag has the name's size but normal weight, and is shifted by the width
                    // of the bold part before it.
                    QFont tagFont = appFont(18);
                    tagFont.setWeight(QFont::Normal);
                    into.setFont(tagFont);
                    drawHaloText(into, baseline + QPointF(nameMetrics.horizontalAdvance(line.left(split)), 0),
                                 line.mid(split), AppColors::textTertiary());
                }
                y += _name.lineHeight;
            }
            // Kept for the tooltip, which has to tell the name from the presence line under it.
            _nameBottom = int(y);
            y += kLineGap;
            into.setFont(cardPresenceFont());
            const QFontMetricsF presenceMetrics(cardPresenceFont());
            for (const QString& line : _presenceLines.lines) {
                drawHaloText(into, QPointF(left, y + presenceMetrics.ascent()), line,
                             AppColors::textSecondary());
                y += _presenceLines.lineHeight;
            }
        });
    }

private:
    // Runs whenever the person or the width changes. The painted text is forgotten first, as it
    // shows the old lines. The insets are not taken off here because the headline already lies
    // within them.
    void measure() {
        _text.forget();
        const qreal width = std::max(1, this->width() - 2 * PersonCard::kAvatarRadius - kNameGap);
        _name = twoLines(fullName(_person), cardNameFont(), width);
        _presenceLines = twoLines(_presence, cardPresenceFont(), width);
        _nameCut = _name.cut;
        _presenceCut = _presenceLines.cut;
    }

    Person _person;
    QString _presence;
    QString _status;
    TwoLines _name;
    TwoLines _presenceLines;
    bool _nameCut = false;
    bool _presenceCut = false;
    int _nameBottom = 0;
    PaintedOnce _text;

    friend class PersonCard;
};

namespace {

// A 34 x 34 icon target with a tooltip and a hover tint.
class CardIconButton : public QAbstractButton {
public:
    // The button has no text of its own, so the tip also serves as its name for screen readers.
    CardIconButton(PeopleGlyph glyph, const QString& tip, QColor hoverTint, QWidget* parent = nullptr)
        : QAbstractButton(parent)
        , _glyph(glyph)
        , _hoverTint(hoverTint) {
        setFixedSize(34, 34);
        setToolTip(tip);
        setAccessibleName(tip);
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Focus tints it too, which lets keyboard users see where they are.
        if (underMouse() || isDown() || hasFocus()) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(_hoverTint);
            painter.drawRoundedRect(QRectF(rect()), 8, 8);
        }
        // An 18 px glyph in the middle of 34: (34 - 18) / 2 = 8 on each side.
        paintPeopleGlyph(painter, _glyph, QRectF(8, 8, 18, 18), AppColors::textTertiary());
    }
    // Painting asks underMouse(), so entering and leaving have to cause a repaint.
    void enterEvent(QEnterEvent*) override { update(); }
    void leaveEvent(QEvent*) override { update(); }

private:
    PeopleGlyph _glyph;
    QColor _hoverTint;
};

} // namespace

// The state of a friendship that needs no button: "Blocked", "Friends" or "Request sent".
class SentChip : public QWidget {
public:
    explicit SentChip(QWidget* parent = nullptr)
        : QWidget(parent) {
        setObjectName(QStringLiteral("person_sent_chip"));
        // The friend button has this same height, so swapping one for the other leaves the card's
        // height alone.
        setFixedHeight(PersonCard::kFooterRow);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    void setState(PeopleGlyph glyph, const QString& text) {
        _glyph = glyph;
        _text = text;
        setAccessibleName(_text);
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setBrush(AppColors::inputFill());
        painter.setPen(QPen(AppColors::divider(), 1));
        // Half a pixel inwards, so the 1 px outline falls on whole pixels and inside the widget.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
        QFont font = appFont(14);
        font.setWeight(QFont::DemiBold);
        const QFontMetricsF metrics(font);
        // The icon and its gap take 26 of the 60, which leaves at least 17 px on either side: in a
        // chip 200 wide, text of up to 140 makes 166 of content.
        const QString text = metrics.elidedText(_text, Qt::ElideRight, width() - 60);
        const qreal content = 18 + 8 + metrics.horizontalAdvance(text);
        const qreal left = (width() - content) / 2;
        paintPeopleGlyph(painter, _glyph, QRectF(left, (height() - 18) / 2.0, 18, 18),
                         AppColors::textSecondary());
        painter.setFont(font);
        painter.setPen(AppColors::textSecondary());
        painter.drawText(QRectF(left + 26, 0, width(), height()), Qt::AlignVCenter | Qt::AlignLeft, text);
    }

private:
    PeopleGlyph _glyph = PeopleGlyph::clock;
    QString _text;
};

// The shared count on its frosted backdrop.
class CountBadge : public QWidget {
public:
    explicit CountBadge(QWidget* parent = nullptr)
        : QWidget(parent) {
        setObjectName(QStringLiteral("person_shared_count"));
        // The badge lies over the card, and the pointer has to reach what is under it.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    void setCount(const QString& text, bool highlighted) {
        if (text == _pill.label && highlighted == _highlighted)
            return;
        _pill = countPill(text, highlighted);
        _highlighted = highlighted;
        setAccessibleName(text);
        // Rounding to whole pixels can go down, so a pixel is added to the width: 80.4 becomes 81
        // rather than 80.
        setFixedSize(_pill.size().toSize() + QSize(1, 0));
        update();
    }

protected:
    void paintEvent(QPaintEvent* event) override {
        QPainter painter(this);
        // Round ends all the way down: each row is several antialiased spans.
        paintInRowBands(painter, event->rect(), 8, [this](QPainter& band) {
            band.setRenderHint(QPainter::Antialiasing);
            band.setPen(Qt::NoPen);
            band.setBrush(AppColors::isLight() ? QColor(255, 255, 255, 0xD9) : QColor(0, 0, 0, 0xB3));
            band.drawRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
        });
        _pill.paint(painter, rect());
    }

private:
    PeoplePill _pill;
    bool _highlighted = false;
};

namespace {

// One entry of the card's menu: its icon and text, 38 high; the block entry in danger colours.
class CardMenuRow : public QWidget {
public:
    // The row keeps plain pointers to the action and the menu; it is the action's default widget
    // and goes with them.
    CardMenuRow(PeopleGlyph glyph, QString text, bool danger, QAction* action, QMenu* menu)
        : _glyph(glyph)
        , _text(std::move(text))
        , _danger(danger)
        , _action(action)
        , _menu(menu) {
        setFixedHeight(38);
        setMinimumWidth(224);
        setMouseTracking(true);
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        if (underMouse())
            painter.fillRect(rect(), AppColors::onSurfaceAlpha(0.05));
        const QColor icon = _danger ? AppColors::dangerSoft() : AppColors::textTertiary();
        paintPeopleGlyph(painter, _glyph, QRectF(14, 10, 18, 18), icon);
        painter.setFont(appFont(13));
        painter.setPen(_danger ? AppColors::dangerSoft() : AppColors::textSecondary());
        // The text starts at 44 and leaves 12 px at the right: 168 px of text in a row 224 wide.
        painter.drawText(QRectF(44, 0, width() - 56, height()), Qt::AlignVCenter | Qt::AlignLeft,
                         QFontMetricsF(appFont(13)).elidedText(_text, Qt::ElideRight, width() - 56));
    }
    void enterEvent(QEnterEvent*) override { update(); }
    void leaveEvent(QEvent*) override { update(); }
    // A widget placed in a menu receives the release itself, so it has to close the menu and run
    // the action on its own. The menu deletes itself on close, but only once control is back in
    // the event loop, so the action still exists when it is triggered.
    void mouseReleaseEvent(QMouseEvent*) override {
        _menu->close();
        _action->trigger();
    }

private:
    PeopleGlyph _glyph;
    QString _text;
    bool _danger;
    QAction* _action;
    QMenu* _menu;
};

QString cardText(const char* key) {
    return l10n::tr(QString::fromLatin1(key));
}

// Fills the text's name placeholder with the display name.
QString withName(const char* key, const Person& person) {
    return l10n::trArgs(QString::fromLatin1(key), {{QStringLiteral("name"), peopleDisplayName(person)}});
}

} // namespace

PersonCard::PersonCard(const Person& person, const PersonAnswers& mine, PersonCardActions actions,
                       QWidget* parent)
    : QWidget(parent) {
    setAttribute(Qt::WA_Hover);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);

    // Made first, so the content and the count badge, added later, lie above it.
    _banner = new GameBanner({}, QString(), this);

    auto* body = new QWidget;
    body->setObjectName(QStringLiteral("person_body"));
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 12);
    column->setSpacing(0);
    _headline = new PersonHeadline;
    _backdrop = new BannerBackdrop(std::nullopt, _headline, 8, 0.55);
    column->addWidget(_backdrop);
    column->addSpacing(20);
    // Measured once and given to all strips, so their labels take the same column.
    const qreal labelWidth = FacetStrip::labelColumnWidth();
    const qreal pillHeight = answerPillHeight();
    for (const Facet facet : allFacets) {
        if (facet != Facet::lang)
            column->addSpacing(8);
        _strips.append(new FacetStrip(facet, {}, {}, labelWidth, pillHeight));
        column->addWidget(_strips.last());
    }
    // The footer has to exist before rebind below, which puts the friend button or chip into its
    // row.
    _content = new PinnedFooter(body, buildFooter(), this);
    _countPill = new CountBadge(this);
    _countPill->raise();
    rebind(person, mine, std::move(actions));
}

// Brings every part of the card up to date, for new data on the same person as well as for
// somebody else.
void PersonCard::rebind(const Person& person, const PersonAnswers& mine, PersonCardActions actions) {
    // Compared before _person is overwritten. An empty id never counts as the same, so the
    // constructor's call always goes through the full reset.
    const bool samePerson = person.id == _person.id && !_person.id.isEmpty();
    _person = person;
    _actions = std::move(actions);
    _texts = textsOf(person);
    // These heights were worked out from the old texts.
    _headerHeights.clear();
    if (!samePerson) {
        setObjectName(QStringLiteral("person_card_") + person.id);
        // Another person's card starts at rest; the pointer entering it raises its glow again.
        if (_glowAnimation)
            _glowAnimation->stop();
        // Only for another person: a refresh of the same one keeps the hover and its glow, so a
        // card under the pointer doesn't flicker.
        _hovered = false;
        _glow = 0;
        _backdrop->setUserId(person.id);
    }
    _banner->setGames(person.answers.games, peopleDisplayName(person));
    _headline->setPerson(person);
    const QList<FacetAnswer> shared = person.sharedWith(mine);
    const QList<FacetAnswer> others = person.notSharedDetailWith(mine);
    // Every strip is set, with empty lists where nothing applies; a reused card would otherwise go
    // on showing the previous person's answers.
    for (FacetStrip* strip : std::as_const(_strips)) {
        QList<Answer> sharedHere;
        QList<Answer> othersHere;
        for (const FacetAnswer& answer : shared)
            if (answer.second == strip->facet())
                sharedHere.append(answer.first);
        for (const FacetAnswer& answer : others)
            if (answer.second == strip->facet())
                othersHere.append(answer.first);
        strip->setAnswers(sharedHere, othersHere);
    }
    _countPill->setCount(sharedText(), sharedHighlighted());
    showFriendState();
    _reportButton->setVisible(bool(_actions.report)); // offered only where a report dialog is installed
    // The header's height may change while the card's size does not, and then no resize event
    // would come to lay it out.
    place();
    updateGeometry();
    update();
}

// Leaves the first place in the row free: showFriendState inserts the button or the chip at index
// 0, before the 8 px gap.
QWidget* PersonCard::buildFooter() {
    auto* footer = new QWidget;
    footer->setObjectName(QStringLiteral("person_footer"));
    auto* column = new QVBoxLayout(footer);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // The card paints the divider line in the first pixel row.
    column->addSpacing(kDividerGap);
    _footerRow = new QHBoxLayout;
    _footerRow->setSpacing(0);
    _footerRow->setContentsMargins(0, 0, 0, 0);
    _footerRow->addSpacing(8);
    QColor reportTint = AppColors::dangerSoft();
    reportTint.setAlphaF(0.12);
    auto* report = new CardIconButton(PeopleGlyph::flag, cardText("report"), reportTint);
    report->setObjectName(QStringLiteral("person_report"));
    // The action is looked up at the click, not at connection, so a rebound card acts for its new
    // person without reconnecting.
    connect(report, &QAbstractButton::clicked, this, [this] {
        if (_actions.report)
            _actions.report();
    });
    _reportButton = report;
    _footerRow->addWidget(report);
    _footerRow->addSpacing(4);
    auto* more = new CardIconButton(PeopleGlyph::moreVertical, cardText("more_options"),
                                    AppColors::onSurfaceAlpha(0.06));
    more->setObjectName(QStringLiteral("person_more"));
    connect(more, &QAbstractButton::clicked, this, &PersonCard::openMenu);
    _menuButton = more;
    _footerRow->addWidget(more);
    column->addLayout(_footerRow);
    return footer;
}

// After each call exactly one of the friend button and the chip exists and the other pointer is
// null. The one already there is reused, so a card that stays in the same group only changes its
// text and icon.
void PersonCard::showFriendState() {
    const FriendState state = _person.friendState;
    if (state == FriendState::none || state == FriendState::pendingIn) {
        const bool accept = state == FriendState::pendingIn;
        if (!_friendButton) {
            delete std::exchange(_sentChip, nullptr);
            auto* button = new GamifiedPrimaryButton(QString());
            button->setObjectName(QStringLiteral("person_add_friend"));
            button->setPadding({12, 10, 12, 10});
            button->setFixedHeight(kFooterRow);
            button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
            connect(button, &QAbstractButton::clicked, this, [this] {
                if (_actions.addFriend)
                    _actions.addFriend();
            });
            // Takes all the width that the two icon buttons and the gaps leave over.
            _footerRow->insertWidget(0, button, 1);
            _friendButton = button;
            // Made after the other buttons, it comes first all the same.
            setTabOrder(button, _reportButton);
            setTabOrder(_reportButton, _menuButton);
        }
        const QString text = cardText(accept ? "accept" : "add_friend");
        // The text tells whether the state changed; if not, the icon isn't painted anew.
        if (_friendButton->text() != text) {
            _friendButton->setText(text);
            _friendButton->setIcon(
                peopleGlyphIcon(accept ? PeopleGlyph::personCheck : PeopleGlyph::personAdd, Qt::white, 20));
        }
        _sentText.clear();
        return;
    }
    if (!_sentChip) {
        delete std::exchange(_friendButton, nullptr);
        _sentChip = new SentChip;
        _footerRow->insertWidget(0, _sentChip, 1);
    }
    // Any state that is neither blocked nor friends ends up here as a request sent, with the
    // clock.
    _sentText = cardText(state == FriendState::blocked   ? "blocked"
                         : state == FriendState::friends ? "friends"
                                                         : "people_request_sent");
    _sentChip->setState(state == FriendState::blocked   ? PeopleGlyph::block
                        : state == FriendState::friends ? PeopleGlyph::personCheck
                                                        : PeopleGlyph::clock,
                        _sentText);
}

// In the order they stand from left to right. The chip takes no focus and is left out; the grid
// chains these lists from card to card.
QList<QWidget*> PersonCard::tabStops() const {
    QList<QWidget*> stops;
    if (_friendButton)
        stops.append(_friendButton);
    stops.append({_reportButton, _menuButton});
    return stops;
}

// Made anew for each opening, so its texts, colours and actions are those of the moment. It is
// only built here; the caller shows it.
QMenu* PersonCard::buildMenu(QWidget* parent) {
    auto* menu = new QMenu(parent);
    menu->setObjectName(QStringLiteral("person_menu"));
    // Closing the menu deletes it along with its entries, so nothing may hold on to it afterwards.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->setMinimumWidth(224);
    menu->setMaximumWidth(260); // a long name is cut in its entries
    menu->setStyleSheet(
        QStringLiteral("QMenu { background: %1; border: 1px solid %2; border-radius: 8px; padding: 4px 0; }"
                       " QMenu::separator { height: 1px; background: %2; margin: 7px 0; }")
            .arg(AppColors::cardBackground().name(QColor::HexArgb),
                 AppColors::divider().name(QColor::HexArgb)));
    const auto entry = [&](const char* name, PeopleGlyph glyph, const QString& text, bool danger,
                           std::function<void()> run) {
        auto* action = new QWidgetAction(menu);
        action->setObjectName(QString::fromLatin1(name));
        action->setText(text);
        action->setDefaultWidget(new CardMenuRow(glyph, text, danger, action, menu));
        // The entry holds its own copy of the action: if the card is rebound while the menu is
        // open, the entry still acts for the person it names.
        connect(action, &QAction::triggered, this, [run] {
            if (run)
                run();
        });
        menu->addAction(action);
    };
    entry("profile", PeopleGlyph::personOutline, cardText("people_view_profile"), false,
          _actions.viewProfile);
    entry("copy", PeopleGlyph::copy, cardText("people_copy_username"), false, _actions.copyUsername);
    entry("hide", PeopleGlyph::eyeOff, withName("people_dont_show", _person), false, _actions.hide);
    menu->addSeparator();
    entry("block", PeopleGlyph::block, withName("people_block_name", _person), true, _actions.block);
    return menu;
}

void PersonCard::openMenu() {
    QMenu* menu = buildMenu(this);
    const QSize size = menu->sizeHint();
    // Lines up the right edges: with a button 34 wide and a menu 224 wide the offset is 34 - 224 =
    // -190, directly under the button.
    const QPoint below =
        _menuButton->mapToGlobal(QPoint(_menuButton->width() - size.width(), _menuButton->height()));
    menu->popup(below);
}

// The widths of both texts on a single line. They don't depend on the card's width, so one
// measurement serves every width the grid tries.
PersonCard::Texts PersonCard::textsOf(const Person& person) {
    return {QFontMetricsF(cardNameFont()).horizontalAdvance(fullName(person)),
            QFontMetricsF(cardPresenceFont())
                .horizontalAdvance(peoplePresenceLine(person, Clock::instance().now()))};
}

// Needs no card, which is how the grid knows the height of rows it hasn't built. The texts are
// optional and only save work.
int PersonCard::heightFor(const Person& person, int width, const Texts* texts) {
    return heightBelow(headerHeight(person, width, texts));
}

int PersonCard::heightForWidth(int width) const {
    return heightBelow(headerHeightAt(width));
}

// Remembers up to four widths, as a layout asks for the same few again and again, and starts over
// when a fifth comes.
int PersonCard::headerHeightAt(int width) const {
    if (const auto known = _headerHeights.constFind(width); known != _headerHeights.cend())
        return *known;
    if (_headerHeights.size() >= 4)
        _headerHeights.clear();
    return *_headerHeights.insert(width, headerHeight(_person, width, &_texts));
}

QSize PersonCard::sizeHint() const {
    return {352, heightForWidth(352)};
}

// A count below 1 gives the newcomer text instead of a zero.
QString PersonCard::sharedText() const {
    if (_person.sharedCount < 1)
        return cardText("people_new_here");
    return l10n::trArgs(QStringLiteral("people_shared_count"),
                        {{QStringLiteral("n"), QString::number(_person.sharedCount)}});
}

QString PersonCard::nameToolTip() const {
    return _headline->nameToolTip();
}

QString PersonCard::presenceToolTip() const {
    return _headline->presenceToolTip();
}

// Null when no strip has this facet.
FacetStrip* PersonCard::strip(Facet facet) const {
    for (FacetStrip* strip : _strips)
        if (strip->facet() == facet)
            return strip;
    return nullptr;
}

// Lays out everything outside the body's own layout. The badge is placed by its width, so its
// count has to be set before; its right edge stands 12 px from the card's.
void PersonCard::place() {
    _banner->setGeometry(0, 0, width(), GameBanner::kHeight);
    _headline->setFixedHeight(headerHeightAt(width()));
    // The width and height stop at 0 for a card smaller than its insets.
    _content->setGeometry(kInset, kContentTop, std::max(0, width() - 2 * kInset),
                          std::max(0, height() - kContentTop - 16));
    _countPill->move(width() - 12 - _countPill->width(), 22);
}

void PersonCard::resizeEvent(QResizeEvent* event) {
    place();
    // Only the rounded card shows: the banner's top corners follow its edge, which only the
    // width moves (rows of other heights give the card another height). An outline the banner
    // cuts its picture to, not a widget mask: under a mask's clip region even copying the
    // picture goes through span fills, which Qt hands to its worker threads once they are tall.
    if (event->oldSize().width() == width())
        return;
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), kRadius, kRadius);
    // The outline is cut off at the banner's height, so only the rounded top corners take effect
    // and the bottom stays straight.
    _banner->setOutline(
        QRegion(shape.toFillPolygon().toPolygon()).intersected(QRegion(0, 0, width(), GameBanner::kHeight)));
}

void PersonCard::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The border is stroked on the edge of this box, half of it outwards, so a pen of up to 1.5 px
    // stays within the card.
    const QRectF box = QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75);
    painter.setBrush(AppColors::cardBackground());
    if (_glow > 0) {
        const BorderSpec glow = AppDecorations::borderGlow(AppColors::primary());
        QColor color = glow.color;
        color.setAlphaF(color.alphaF() * _glow);
        painter.setPen(QPen(color, glow.width));
    } else {
        painter.setPen(Qt::NoPen);
    }
    painter.drawRoundedRect(box, kRadius, kRadius);
    // The line over the footer.
    const QRect footer = _content->footer()->geometry().translated(_content->pos());
    painter.fillRect(QRect(footer.left(), footer.top(), footer.width(), 1), AppColors::divider());
}

// The animation is made at the first hover, so cards never pointed at do without one.
void PersonCard::setHovered(bool hovered) {
    _hovered = hovered;
    _banner->setHovered(hovered);
    if (!_glowAnimation) {
        _glowAnimation = new QVariantAnimation(this);
        _glowAnimation->setDuration(150);
        _glowAnimation->setEasingCurve(QEasingCurve::OutCubic);
        connect(_glowAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
            _glow = value.toReal();
            // The shadow and glow are the grid's to paint, around the card.
            if (parentWidget())
                parentWidget()->update(geometry().adjusted(-24, -24, 24, 24));
            update();
        });
    }
    _glowAnimation->stop();
    // Starts from the present glow, not from an end: leaving at 0.6 fades from 0.6 to 0 without a
    // jump, again in 150 ms.
    _glowAnimation->setStartValue(_glow);
    _glowAnimation->setEndValue(hovered ? 1.0 : 0.0);
    _glowAnimation->start();
}

void PersonCard::enterEvent(QEnterEvent*) {
    setHovered(true);
}

void PersonCard::leaveEvent(QEvent*) {
    setHovered(false);
}

} // namespace belmiq
