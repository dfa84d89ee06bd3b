/*
 * Turns the result of one round into a dialog and into a short notice with its icon, which share
 * the same headline. The card is built completely in its constructor: headline, score and rank,
 * then what the player got and what the clan got, each reward as an icon with text. Colours are
 * handed around as functions instead of values, so that the parts can be coloured again when the
 * palette changes. showRoundResultCard() opens the card, waits for it and reports whether the user
 * chose the main button.
 */
#include "features/voice/widgets/marble_world/marble_world_results_card.h"

#include "core/constants/app_colors.h"
#include "core/l10n/translations.h"
#include "core/theme/follow_palette.h"
#include "core/utils/transient_notice.h"
#include "features/voice/widgets/marble_world/marble_glyphs.h"
#include "features/voice/widgets/marble_world/marble_world_widgets.h"
#include "shared/hats/hat_catalog.h"
#include "shared/hats/hat_glyph.h"
#include "shared/weapons/weapon_catalog.h"
#include "shared/widgets/dialog_outcome.h"
#include "shared/widgets/gamified_primary_button.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>

namespace belmiq {

using marble_world_widgets::css;

// A win needs no place; otherwise the text carries the clan's place and the number of clans, such
// as place 3 of 7.
QString roundResultHeadline(const RoundResult& result) {
    if (result.won)
        return l10n::trArgs("mk_results_clan_won", {{"clan", result.clanLabel()}});
    return l10n::trArgs("mk_results_clan_placed", {{"clan", result.clanLabel()},
                                                   {"place", QString::number(result.place)},
                                                   {"clans", QString::number(result.clans)}});
}

namespace {

QColor accentOf(bool won) {
    return won ? AppColors::goldText() : AppColors::primaryLight();
}

// The card's colours come from the theme: each part takes them again when the palette changes,
// as the desktop's light or dark setting may change while the card is open.
using Colour = std::function<QColor()>;

// The same in both themes; it is a function just to fit where a Colour is expected.
QColor flagColour() {
    return QColor::fromRgba(0xFFC9A66B);
}

// Takes a function that builds the style sheet, because a finished string would keep the colours
// of the moment it was made.
void followStyle(QWidget* widget, std::function<QString()> style) {
    followPalette(widget, [widget, style = std::move(style)] { widget->setStyleSheet(style()); });
}

// The glyph is drawn into a pixmap, which a style sheet cannot recolour, so a palette change has
// to render it again. The lambda holds its own copy of the colour function, as it outlives this
// call.
QLabel* iconLabel(MarbleGlyph glyph, Colour colour, int size, QWidget* parent) {
    auto* icon = new QLabel(parent);
    icon->setFixedSize(size, size);
    followPalette(icon, [icon, glyph, colour = std::move(colour), size] {
        icon->setPixmap(marbleGlyphIcon(glyph, colour(), size).pixmap(size, size));
    });
    return icon;
}

// Takes over the icon, which must not be null: it is moved into the row and is deleted with it.
// The key names the row, and with "_text" and "_sub" added the two labels. An empty sub adds no
// second label, so the row takes no extra height.
QWidget* line(QWidget* icon, const QString& text, const QString& key, const QString& sub, QWidget* parent) {
    auto* row = new QWidget(parent);
    row->setObjectName(key);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 2, 0, 2);
    icon->setParent(row);
    layout->addWidget(icon, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    auto* main = new QLabel(text, row);
    main->setObjectName(key + "_text");
    main->setWordWrap(true);
    followTextColour(main, &AppColors::onSurface);
    texts->addWidget(main);
    if (!sub.isEmpty()) {
        auto* below = new QLabel(sub, row);
        below->setObjectName(key + "_sub");
        below->setWordWrap(true);
        followTextColour(below, &AppColors::textSecondary);
        texts->addWidget(below);
    }
    layout->addLayout(texts, 1);
    return row;
}

QLabel* heading(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text.toUpper(), parent);
    followStyle(label, [] {
        return QStringLiteral("color: %1; font-weight: 700; margin-top: 8px;")
            .arg(css(AppColors::textSecondary()));
    });
    return label;
}

// The key becomes both the object name and the style sheet's selector, so it must be usable as an
// identifier there. Selecting by name keeps the tinted background off the two labels inside the
// tile.
QWidget* stat(const QString& label, const QString& value, const QString& key, QWidget* parent) {
    auto* tile = new QWidget(parent);
    tile->setObjectName(key);
    tile->setAttribute(Qt::WA_StyledBackground);
    followStyle(tile, [key] {
        QColor tint = AppColors::primary();
        tint.setAlphaF(0.12f);
        return QStringLiteral("#%1 { background: %2; border-radius: 10px; }").arg(key, css(tint));
    });
    auto* column = new QVBoxLayout(tile);
    auto* big = new QLabel(value, tile);
    big->setObjectName(key + "_value");
    big->setAlignment(Qt::AlignCenter);
    followStyle(big, [] {
        return QStringLiteral("color: %1; font-size: 20px; font-weight: 800;")
            .arg(css(AppColors::onSurface()));
    });
    column->addWidget(big);
    auto* small = new QLabel(label, tile);
    small->setAlignment(Qt::AlignCenter);
    followTextColour(small, &AppColors::textSecondary);
    column->addWidget(small);
    return tile;
}

// Any reason not listed, an empty one included, gets the quest wording.
QString reasonText(const QString& reason) {
    if (reason == QLatin1String("victor"))
        return l10n::tr("mk_results_reason_victor");
    if (reason == QLatin1String("usurper"))
        return l10n::tr("mk_results_reason_usurper");
    if (reason == QLatin1String("regalia"))
        return l10n::tr("mk_results_reason_regalia");
    if (reason == QLatin1String("broken_crown"))
        return l10n::tr("mk_results_reason_broken_crown");
    return l10n::tr("mk_results_reason_quest");
}

} // namespace

RoundResultCard::RoundResultCard(const RoundResult& result, QWidget* parent)
    : QDialog(parent) {
    setObjectName("round_result_card");
    // The window itself has no background; paintEvent() draws the rounded card, and the corners
    // outside it stay see-through.
    setAttribute(Qt::WA_TranslucentBackground);
    setMaximumWidth(380);
    // Copies the flag rather than the result: the function runs again on later palette changes,
    // when the referenced result may no longer exist.
    const Colour g = [won = result.won] { return accentOf(won); };
    // The card's background is painted by hand and not styled, so a repaint is what picks up the
    // new colour.
    followPalette(this, [this] { update(); });
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(20, 20, 20, 16);
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // Lets the card drawn by paintEvent() show through the scroll area.
    scroll->setStyleSheet(QStringLiteral("background: transparent;"));
    auto* body = new QWidget(scroll);
    auto* column = new QVBoxLayout(body);
    auto* title = new QLabel(l10n::tr("mk_results_title"), body);
    title->setAlignment(Qt::AlignCenter);
    followTextColour(title, &AppColors::textSecondary);
    column->addWidget(title);
    constexpr int badgeSize = 64;
    auto* badge = iconLabel(MarbleGlyph::trophy, g, 36, body);
    badge->setObjectName("round_result_trophy");
    // Widens the label beyond its 36 pixel glyph, which is then centred in it. The radius set
    // below is half of this size, 32, which turns the square into a circle.
    badge->setFixedSize(badgeSize, badgeSize);
    badge->setAlignment(Qt::AlignCenter);
    followStyle(badge, [g] {
        QColor fill = g();
        fill.setAlphaF(0.16f);
        return QStringLiteral("#round_result_trophy { background: %1; border-radius: %2px; }")
            .arg(css(fill))
            .arg(badgeSize / 2);
    });
    column->addWidget(badge, 0, Qt::AlignHCenter);
    auto* headline = new QLabel(roundResultHeadline(result), body);
    headline->setObjectName("round_result_headline");
    headline->setAlignment(Qt::AlignCenter);
    headline->setWordWrap(true);
    followStyle(headline, [] {
        return QStringLiteral("color: %1; font-size: 16px; font-weight: 700;")
            .arg(css(AppColors::onSurface()));
    });
    column->addWidget(headline);
    auto* stats = new QHBoxLayout;
    stats->addWidget(
        stat(l10n::tr("mk_results_score"), QString::number(result.score), "round_result_score", body), 1);
    stats->addWidget(
        stat(l10n::tr("mk_results_rank"),
             l10n::trArgs("mk_results_rank_value", {{"rank", QString::number(result.rank)},
                                                    {"players", QString::number(result.players)}}),
             "round_result_rank", body),
        1);
    column->addLayout(stats);

    column->addWidget(heading(l10n::tr("mk_results_you_got"), body));
    // Counts the lines under this heading; when it is still 0 at the end, a line says that there
    // was nothing. The clan's lines further down do not count.
    int personal = 0;
    const RoundRewards& rewards = result.rewards;
    // The streak is mentioned from 2 on: a streak of 1 gives the plain text, a streak of 3 the
    // text with the number 3.
    if (rewards.usurper) {
        const QString text =
            rewards.usurperStreak < 2
                ? l10n::tr("mk_results_usurper")
                : l10n::trArgs("mk_results_usurper_streak", {{"n", QString::number(rewards.usurperStreak)}});
        column->addWidget(line(iconLabel(MarbleGlyph::trophy, &AppColors::goldText, 22, body), text,
                               "round_result_usurper", {}, body));
        ++personal;
    }
    // Remembers whether one of the items was given for the victory. Its line already carries that
    // reason, so the separate victor line below is then left out; a victor without such an item
    // still gets that line.
    bool victorItem = false;
    for (const RoundRewardItem& item : rewards.items) {
        victorItem = victorItem || item.reason == QLatin1String("victor");
        QWidget* icon = nullptr;
        QString name;
        // At most one of the two pointers is set, since the kind cannot equal both words. An id
        // the catalogue does not know gives null, and the item falls through to the generic line
        // instead of disappearing.
        const Hat* hat = item.kind() == QLatin1String("hat") ? hatById(item.ref()) : nullptr;
        const Weapon* weapon = item.kind() == QLatin1String("weapon") ? weaponById(item.ref()) : nullptr;
        if (hat) {
            icon = new HatGlyph(hat->id, 30, false, body);
            name = hatDisplayName(*hat);
        } else if (weapon) {
            // The artwork has its own colours, so unlike the glyphs it does not follow the
            // palette.
            auto* art = new QLabel(body);
            art->setFixedSize(30, 30);
            art->setPixmap(QPixmap::fromImage(weaponArt(*weapon, 30)));
            icon = art;
            name = weaponDisplayName(*weapon);
        } else {
            // Covers other kinds of items and unknown ids: a trophy glyph with the item's own
            // name, or its reference when the name is empty.
            icon = iconLabel(MarbleGlyph::trophy, &AppColors::primaryLight, 24, body);
            icon->setObjectName("round_result_gift");
            name = item.name.isEmpty() ? item.ref() : item.name;
        }
        column->addWidget(
            line(icon, name, "round_result_item_" + item.itemId, reasonText(item.reason), body));
        ++personal;
    }
    // Reads victorItem, so it has to come after the loop over the items.
    if (rewards.victor && !victorItem) {
        column->addWidget(line(iconLabel(MarbleGlyph::flag, &flagColour, 22, body),
                               l10n::tr("mk_results_victor"), "round_result_victor", {}, body));
        ++personal;
    }
    if (rewards.gameWonCounted) {
        column->addWidget(line(iconLabel(MarbleGlyph::shield, &AppColors::primaryLight, 22, body),
                               l10n::tr("mk_results_game_won_counted"), "round_result_game_won_counted", {},
                               body));
        ++personal;
    }
    if (personal == 0)
        column->addWidget(line(iconLabel(MarbleGlyph::hourglass, &AppColors::textSecondary, 22, body),
                               l10n::tr("mk_results_nothing"), "round_result_nothing", {}, body));

    column->addWidget(heading(l10n::tr("mk_results_clan_got"), body));
    // The points line is present even without points, with its own wording for values below 1, so
    // this section is never empty. The prize line below appears just for a prize above 0.
    column->addWidget(line(iconLabel(MarbleGlyph::leaderboard, &AppColors::primaryLight, 22, body),
                           result.points < 1
                               ? l10n::tr("mk_results_no_points")
                               : l10n::trArgs("mk_results_points", {{"n", QString::number(result.points)}}),
                           "round_result_points", {}, body));
    if (result.prize > 0)
        column->addWidget(line(iconLabel(MarbleGlyph::trophy, &AppColors::goldText, 22, body),
                               l10n::trArgs("mk_results_prize", {{"n", QString::number(result.prize)}}),
                               "round_result_prize", {}, body));
    column->addStretch(1);
    // The body gets its layout before it is handed over, as QScrollArea requires; the scroll area
    // owns it from here on.
    scroll->setWidget(body);
    // Just the content scrolls. The two buttons are added to the outer layout, so they stay
    // visible however long the list of rewards is.
    outer->addWidget(scroll, 1);
    // The call to action: the label is cut with an ellipsis where a translation outgrows the card.
    auto* open = new GamifiedPrimaryButton(l10n::tr("mk_results_open"), this);
    open->setIcon(marbleGlyphIcon(MarbleGlyph::globe, Qt::white, 20));
    open->setObjectName("round_result_open");
    // Accept and reject are what showRoundResultCard() tells apart: this button makes it return
    // true, the Close button false.
    connect(open, &QPushButton::clicked, this, &QDialog::accept);
    outer->addWidget(open);
    auto* close = new QPushButton(l10n::tr("close"), this);
    close->setObjectName("round_result_close");
    close->setProperty("variant", QStringLiteral("text"));
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    outer->addWidget(close);
    // Starts at the maximum width of 380; content higher than the space left in the 560 pixels
    // scrolls.
    resize(380, 560);
}

// Reads the colour at paint time, which is why update() is enough after a palette change. The card
// is inset by 2 pixels on each side, so 380 x 560 gives a card of 376 x 556 and the smoothed edge
// is not cut off at the window's border.
void RoundResultCard::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(AppColors::cardBackground());
    painter.drawRoundedRect(QRectF(rect()).adjusted(2, 2, -2, -2), 16, 16);
}

// The card deletes itself when it closes, so it is held in a QPointer and not used after the wait.
// An empty outcome counts as not accepted, and the dereference is reached just when there is a
// value.
QCoro::Task<bool> showRoundResultCard(QWidget* parent, RoundResult result) {
    QPointer<RoundResultCard> card = new RoundResultCard(result, parent);
    card->setAttribute(Qt::WA_DeleteOnClose);
    // A click beside the card closes it as its Close button does.
    const std::optional<int> outcome = co_await openDialogAndWait(card, OutsideClick::closes);
    co_return outcome&&* outcome == QDialog::Accepted;
}

// Takes the callback over and stores it as the notice's action. The text is built right away, so
// the notice keeps no reference to the result.
TransientNotice roundResultSnackBar(const RoundResult& result, std::function<void()> onView) {
    TransientNotice notice;
    notice.key = QStringLiteral("round_result_toast");
    notice.text = roundResultHeadline(result);
    // It stays until the user acts on it, closes it or another notice replaces it.
    notice.durationMs = 0;
    notice.actionLabel = l10n::tr("mk_results_view");
    notice.action = std::move(onView);
    return notice;
}

// Returns a finished pixmap, which does not change with the palette: gold for a won round, white
// for any other.
QPixmap roundResultSnackBarIcon(const RoundResult& result) {
    constexpr int size = 20;
    // The notice bar stays dark in the light theme too, where the theme's accents are dark.
    const QColor colour = result.won ? AppColors::goldOnDark() : QColor(Qt::white);
    return marbleGlyphIcon(MarbleGlyph::trophy, colour, size).pixmap(size, size);
}

} // namespace belmiq
