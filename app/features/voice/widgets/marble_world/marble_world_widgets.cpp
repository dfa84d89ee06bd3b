/*
 * Paints the live pieces of the world screen and builds its player and clan widgets. The rolling
 * number and the board keep a reference to the controller and read it afresh on each paint, so
 * their owner just calls update(), and the controller has to outlive their painting. Faces, chips
 * and lists work the other way round: they copy what they need when built and show a change once
 * they are built again. The list builders create the faces themselves and pass them through the
 * caller's wrapper, which can add click actions before a face is placed.
 */
#include "features/voice/widgets/marble_world/marble_world_widgets.h"

#include "core/api/ws_client.h"
#include "core/constants/app_colors.h"
#include "core/l10n/translations.h"
#include "core/theme/follow_palette.h"
#include "features/voice/games/marble_world/client/marble_world_controller.h"
#include "features/voice/widgets/marble_world/marble_glyphs.h"
#include "features/voice/widgets/marble_world/world_board_painter.h"
#include "shared/avatar/user_avatar.h"
#include "shared/hats/hat_glyph.h"
#include "shared/widgets/cached_image.h"

#include <QBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QToolButton>
#include <algorithm>
#include <cmath>
#include <numbers>

namespace belmiq {

// HexArgb writes #AARRGGBB and so keeps the alpha that the translucent fills and borders here
// depend on; a plain name() would drop it. Opaque white becomes #ffffffff.
QString marble_world_widgets::css(const QColor& color) {
    return color.name(QColor::HexArgb);
}

using marble_world_widgets::css;

MarbleRollingNumber::MarbleRollingNumber(const MarbleWorldController& world, int fontSize, QWidget* parent)
    : QWidget(parent)
    , m_world(world)
    , m_fontSize(fontSize) {
    setObjectName("marble_world_number");
    // Fixed both ways, so a layout gives the number exactly its sizeHint(), which follows the font
    // size and not the digits shown.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void MarbleRollingNumber::setFontSize(int size) {
    m_fontSize = size;
    // The size hint depends on the font size, so the layout has to be told; update() alone would
    // paint the new size into the old rectangle.
    updateGeometry();
    update();
}

QString MarbleRollingNumber::text() const {
    return QString::number(m_world.shownNumber());
}

QColor MarbleRollingNumber::color() const {
    // A roll is under way strictly between 0 and 1; at either end the number rests and is gold.
    // During a roll it turns red only if the drop took the number down: from 12 to 5 is red, from
    // 5 to 12 stays gold.
    const double p = m_world.rollProgress();
    const bool rolling = p > 0 && p < 1;
    const auto& drop = m_world.lastDrop();
    const bool fell = rolling && drop && drop->number < drop->from;
    return fell ? AppColors::dangerSoft() : AppColors::goldText();
}

double MarbleRollingNumber::swell() const {
    // Half a sine wave over the roll, so the scale starts and ends at 1 without a jump. At p = 0.5
    // it peaks at 1 + 0.1 * 1 = 1.1.
    const double p = m_world.rollProgress();
    return p > 0 && p < 1 ? 1 + 0.1 * std::sin(std::numbers::pi * p) : 1.0;
}

QSize MarbleRollingNumber::sizeHint() const {
    QFont font = this->font();
    font.setPixelSize(m_fontSize);
    font.setWeight(QFont::Black);
    const QFontMetrics metrics(font);
    // Measured on four zeros and not on the current number, so the panel around it does not shift
    // as the digits roll. The font must match the one paintEvent() sets. At size 26 the height is
    // int(27.3) + 4 = 31.
    return QSize(metrics.horizontalAdvance(QStringLiteral("0000")) + 8, int(m_fontSize * 1.05) + 4);
}

void MarbleRollingNumber::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QFont font = this->font();
    font.setPixelSize(m_fontSize);
    font.setWeight(QFont::Black);
    painter.setFont(font);
    const double p = m_world.rollProgress();
    const double k = swell();
    // Scaling happens around the middle of the left edge: move that point to the origin, scale,
    // move back. The number then grows to the right and evenly up and down, while its left edge
    // stays put.
    const QPointF start(0, height() / 2.0);
    painter.translate(start);
    painter.scale(k, k);
    painter.translate(-start);
    if (p > 0 && p < 1) {
        // The glow: the number drawn blurred behind itself, approximated by soft offsets.
        QColor glow = color() == AppColors::dangerSoft() ? AppColors::danger() : QColor::fromRgba(0xFFE8C98A);
        // The glow follows the same half wave as swell(), so both fade together. At p = 0.5 each
        // of the four offset copies has an alpha of 0.8 * 1 * 0.25 = 0.2; the number itself is
        // drawn last, on top of them.
        glow.setAlphaF(float(0.8 * std::sin(std::numbers::pi * p) * 0.25));
        painter.setPen(glow);
        for (auto [dx, dy] : {std::pair{-2, 0}, {2, 0}, {0, -2}, {0, 2}})
            painter.drawText(rect().translated(dx, dy), Qt::AlignLeft | Qt::AlignVCenter, text());
    }
    painter.setPen(color());
    painter.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter, text());
}

MarbleBoardView::MarbleBoardView(const MarbleWorldController& world, QWidget* parent)
    : QWidget(parent)
    , m_world(world) {
    setObjectName("marble_world_board");
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // Together with hasHeightForWidth() this makes layouts derive the height from the width they
    // hand out, which keeps the board's proportions.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    // Pinned so that a right-to-left application does not pass its direction on to the board.
    setLayoutDirection(Qt::LeftToRight);
}

int MarbleBoardView::heightForWidth(int width) const {
    // A width of 280 gives 280 * 438 / 640 = 191.6, rounded to 192.
    return int(std::round(width * 438.0 / 640.0));
}

QSize MarbleBoardView::sizeHint() const {
    return QSize(280, heightForWidth(280));
}

void MarbleBoardView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    WorldBoardPainter(m_world).paint(painter, size());
}

MarbleFace::MarbleFace(const QString& name, const QString& avatarUrl, double radius, QWidget* parent,
                       std::optional<QColor> ring)
    : QWidget(parent)
    , m_name(name)
    , m_avatar(avatarUrl)
    , m_radius(radius)
    , m_ring(ring) {
    // A ring adds 1.5 px on every side, hence 3 to the diameter: radius 9 with a ring gives a 21
    // px square, radius 10 without one gives 20. clanFaces() counts on the 21.
    const int side = int(std::ceil(2 * radius + (ring ? 3 : 0)));
    setFixedSize(side, side);
    setToolTip(name);
}

void MarbleFace::setActions(std::function<void()> onTap, std::function<void()> onMenu) {
    m_onTap = std::move(onTap);
    m_onMenu = std::move(onMenu);
    // The hand cursor appears if either gesture is set; a face given two empty functions keeps the
    // normal cursor and ignores clicks.
    if (m_onTap || m_onMenu)
        setCursor(Qt::PointingHandCursor);
}

void MarbleFace::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The ring is a filled disc over the whole widget with the avatar painted on top, moved in by
    // 1.5 px so that just the rim of the disc stays visible.
    const double inset = m_ring ? 1.5 : 0;
    if (m_ring) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(*m_ring);
        painter.drawEllipse(QRectF(rect()));
    }
    UserAvatarSpec spec;
    spec.name = m_name;
    spec.radius = m_radius;
    // The URL is left unset when there is none, so the avatar has only the name to go by.
    if (!m_avatar.isEmpty())
        spec.avatarUrl = m_avatar;
    UserAvatar::paint(painter, QPointF(inset, inset), spec, ImageStore::instance());
}

void MarbleFace::mouseReleaseEvent(QMouseEvent* event) {
    // Right click opens the menu and left click runs the tap action. A face without a tap action
    // opens its menu on a left click too, but only in a window narrower than 992 px: at 800 px the
    // click opens the menu, at 1200 px it does nothing.
    if (event->button() == Qt::RightButton && m_onMenu)
        m_onMenu();
    else if (event->button() == Qt::LeftButton && m_onTap)
        m_onTap();
    else if (event->button() == Qt::LeftButton && m_onMenu && window()->width() < 992)
        m_onMenu();
}

MarbleErrorBanner::MarbleErrorBanner(std::function<void()> onClose, QWidget* parent)
    : QWidget(parent) {
    // The close button calls onClose without checking it, so the function passed in must not be
    // empty. Pressing the button does not hide the banner; that is left to the owner.
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 6, 6, 6);
    m_text = new QLabel(this);
    m_text->setObjectName("marble_world_error");
    m_text->setWordWrap(true);
    row->addWidget(m_text, 1);
    auto* close = new QToolButton(this);
    close->setObjectName("marble_world_error_close");
    close->setAutoRaise(true);
    // Both the text and the icon depend on the theme's ink colour, so they are set together here
    // and again on a theme change. The fill needs no such step, as paintEvent() reads it each
    // time.
    followPalette(this, [this, close] {
        const QColor ink =
            AppColors::isLight() ? AppColors::onFill(QColor::fromRgba(0xFFB42318)) : QColor(Qt::white);
        m_text->setStyleSheet(QStringLiteral("color: %1; font-weight: 700;").arg(css(ink)));
        close->setIcon(marbleGlyphIcon(MarbleGlyph::close, ink, 16));
    });
    close->setToolTip(l10n::tr("close"));
    row->addWidget(close);
    connect(close, &QToolButton::clicked, this, [onClose = std::move(onClose)] { onClose(); });
}

void MarbleErrorBanner::setMessage(const QString& message) {
    m_text->setText(message);
}

void MarbleErrorBanner::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor fill = AppColors::danger();
    fill.setAlphaF(0.92f);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(QRectF(rect()), 9, 9);
}

namespace marble_world_widgets {

std::vector<WorldPlayer> ranked(const std::vector<WorldPlayer>& players) {
    std::vector<WorldPlayer> sorted = players;
    // The index as last key gives players with equal score and conquests a fixed order, so rows do
    // not swap places between rebuilds. With scores 30, 30, 10 and conquests 2, 5, 9 the second
    // player comes first, then the first, then the third.
    std::stable_sort(sorted.begin(), sorted.end(), [](const WorldPlayer& a, const WorldPlayer& b) {
        if (a.score != b.score)
            return a.score > b.score;
        if (a.scoreConquests != b.scoreConquests)
            return a.scoreConquests > b.scoreConquests;
        return a.i < b.i;
    });
    return sorted;
}

namespace {

QLabel* label(const QString& text, const QColor& color, QWidget* parent, bool bold = false) {
    auto* item = new QLabel(text, parent);
    // The colour is read once, when the label is built, so a new theme shows after the list is
    // built again.
    item->setStyleSheet(QStringLiteral("color: %1;%2").arg(css(color), bold ? " font-weight: 700;" : ""));
    return item;
}

QWidget* usurperMark(const QString& userId, QWidget* parent) {
    auto* mark = new HatGlyph(QStringLiteral("usurper_crown"), 16, false, parent);
    mark->setObjectName("marble_world_usurper_mark_" + userId);
    mark->setToolTip(l10n::tr("marble_world_usurper_now"));
    return mark;
}

} // namespace

QWidget* topPlayers(const std::vector<WorldPlayer>& players, qint64 viewer,
                    const std::optional<WorldUsurper>& usurper, const MarbleFaceWrapper& wrap,
                    QWidget* parent) {
    // Players without points are left out before ranking, so an early round shows no list of
    // zeros.
    std::vector<WorldPlayer> scored;
    for (const WorldPlayer& player : players)
        if (player.score > 0)
            scored.push_back(player);
    const auto order = ranked(scored);
    auto* block = new QWidget(parent);
    block->setObjectName("marble_world_top_players");
    // With nobody scored and no usurper, the caller still gets a widget it can add to a layout,
    // but one that takes no room.
    if (order.empty() && !usurper) {
        block->setFixedSize(0, 0);
        return block;
    }
    auto* column = new QVBoxLayout(block);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    auto* heading = label(l10n::tr("marble_world_top_players"), AppColors::textSecondary(), block);
    heading->setToolTip(l10n::tr("marble_world_score_explain"));
    column->addWidget(heading);
    // The first five, plus the viewer's own row with its true rank when it lies further down: a
    // viewer ranked 8th gets a sixth row numbered 8. The pointers lead into `order`, which must
    // stay unchanged until the rows are built.
    std::vector<std::pair<const WorldPlayer*, int>> rows;
    for (std::size_t k = 0; k < order.size() && k < 5; ++k)
        rows.emplace_back(&order[k], int(k) + 1);
    for (std::size_t k = 5; k < order.size(); ++k)
        if (order[k].i == viewer) {
            rows.emplace_back(&order[k], int(k) + 1);
            break;
        }
    for (auto [player, rank] : rows) {
        auto* row = new QWidget(block);
        row->setObjectName("marble_world_top_" + player->userId);
        const bool mine = player->i == viewer;
        if (mine) {
            QColor fill = AppColors::primary();
            fill.setAlphaF(0.16f);
            QColor border = AppColors::primary();
            border.setAlphaF(0.45f);
            row->setAttribute(Qt::WA_StyledBackground);
            // The selector names this one row, so the fill and border do not spread to the labels
            // and the face inside it.
            row->setStyleSheet(
                QStringLiteral("#%1 { background: %2; border: 1px solid %3; border-radius: 8px; }")
                    .arg(row->objectName(), css(fill), css(border)));
        }
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(6, 2, 6, 2);
        line->addWidget(label(QString::number(rank), AppColors::textSecondary(), row));
        line->addWidget(wrap(*player, new MarbleFace(player->name, player->avatar, 10, row)));
        if (usurper && usurper->userId == player->userId)
            line->addWidget(usurperMark(player->userId, row));
        // The label renders rich text for the coloured tag, so name and tag have to be escaped; a
        // player called <b>x</b> is then shown literally.
        QString name = player->name.toHtmlEscaped();
        if (!player->clanTag.isEmpty())
            name += QStringLiteral(" <span style=\"color:%1\">[%2]</span>")
                        .arg(css(AppColors::textSecondary()), player->clanTag.toHtmlEscaped());
        auto* nameLabel = new QLabel(name, row);
        nameLabel->setTextFormat(Qt::RichText);
        nameLabel->setObjectName("marble_world_top_name");
        nameLabel->setStyleSheet(QStringLiteral("color: %1;%2")
                                     .arg(css(mine ? AppColors::primaryLight() : AppColors::onSurface()),
                                          mine ? " font-weight: 700;" : ""));
        line->addWidget(nameLabel, 1);
        line->addWidget(label(QString::number(player->score), AppColors::goldText(), row));
        column->addWidget(row);
    }
    // The usurper gets a line of their own even when already marked in a row above, since they may
    // have no points or stand below the rows shown. The streak count is mentioned from 2 upwards.
    if (usurper) {
        auto* line = new QWidget(block);
        line->setObjectName("marble_world_usurper");
        line->setToolTip(l10n::tr("marble_world_usurper_regalia"));
        auto* row = new QHBoxLayout(line);
        row->setContentsMargins(0, 0, 0, 0);
        row->addWidget(usurperMark(usurper->userId, line));
        const QString text =
            usurper->streak < 2
                ? l10n::trArgs("marble_world_usurper_holder", {{"name", usurper->name}})
                : l10n::trArgs("marble_world_usurper_streak",
                               {{"name", usurper->name}, {"n", QString::number(usurper->streak)}});
        auto* textLabel = label(text, AppColors::goldText(), line);
        textLabel->setObjectName("marble_world_usurper_text");
        row->addWidget(textLabel, 1);
        column->addWidget(line);
    }
    return block;
}

QWidget* clanChip(const WorldClan& clan, const QString& text, QWidget* parent) {
    auto* chip = new QLabel(text, parent);
    chip->setObjectName("marble_world_clan_chip");
    QColor fill = QColor::fromRgba(clan.color);
    fill.setAlphaF(0.18f);
    QColor border = QColor::fromRgba(clan.color);
    border.setAlphaF(0.6f);
    chip->setStyleSheet(
        QStringLiteral("QLabel { background: %1; border: 1px solid %2; border-radius: 11px; padding: "
                       "2px 10px; color: %3; }")
            .arg(css(fill), css(border), css(AppColors::onSurface())));
    return chip;
}

QWidget* phoneClanChip(const WorldClan& clan, QWidget* parent) {
    QColor fill = QColor::fromRgba(clan.color);
    fill.setAlphaF(0.2f);
    // Tag and city count share one rich text label, so the tag is escaped before it goes into the
    // markup.
    auto* chip = new QLabel(
        QStringLiteral("<b>%1</b> <span style=\"color:%2\">%3</span>")
            .arg(clan.tag.toHtmlEscaped(), css(AppColors::goldText()), QString::number(clan.cities)),
        parent);
    chip->setTextFormat(Qt::RichText);
    chip->setObjectName("marble_world_my_clan");
    chip->setStyleSheet(
        QStringLiteral("QLabel { background: %1; border: 1.4px solid %2; border-radius: 12px; "
                       "padding: 2px 10px; color: %3; }")
            .arg(css(fill), css(QColor::fromRgba(clan.color)), css(AppColors::onSurface())));
    chip->setCursor(Qt::PointingHandCursor);
    return chip;
}

QWidget* clanFaces(const std::vector<const WorldPlayer*>& players, const MarbleFaceWrapper& wrap,
                   QWidget* parent) {
    auto* box = new QWidget(parent);
    if (players.empty()) {
        box->setFixedSize(0, 0);
        return box;
    }
    // At most five faces are drawn; the others are counted in a "+n" label whose tooltip lists
    // their names.
    const std::size_t shown = std::min<std::size_t>(players.size(), 5);
    // Faces are 21 px wide but only 11.16 px apart, so they overlap. Five take 4 * 11.16 + 21 =
    // 65.64, rounded up to 66, and the last one, at x = 45, ends exactly there.
    int width = int(std::ceil((double(shown) - 1) * 11.16 + 21));
    for (std::size_t i = 0; i < shown; ++i) {
        QWidget* face = wrap(*players[i], new MarbleFace(players[i]->name, players[i]->avatar, 9, box,
                                                         AppColors::panelBackground()));
        // There is no layout here, so the box must be the parent for move() to count from its
        // corner, even if the wrapper returned some other widget. Later faces lie over earlier
        // ones, and the ring in the panel's colour separates them.
        face->setParent(box);
        face->move(int(std::round(double(i) * 11.16)), 0);
    }
    if (players.size() > 5) {
        QStringList names;
        for (std::size_t i = 5; i < players.size(); ++i)
            names << players[i]->name;
        auto* more = label("+" + QString::number(players.size() - 5), AppColors::textSecondary(), box, true);
        more->setObjectName("marble_world_clan_faces_more");
        more->setToolTip(names.join(", "));
        more->adjustSize();
        // Centred on the 21 px height of the faces. adjustSize() has to come first, because both
        // this position and the box's final width use the label's real size.
        more->move(width + 2, (21 - more->height()) / 2);
        width += 4 + more->width();
    }
    box->setFixedSize(width, 21);
    return box;
}

} // namespace marble_world_widgets

} // namespace belmiq
