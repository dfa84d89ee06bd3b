/*
 * Builds a dialog with a clan ranking on top and a list of finished games below, both filled by
 * coroutines that fetch through the sheet's own API object. The constructor lays out the fixed
 * parts first and then starts both loads, which write into the row layouts created just before.
 * Switching the scope goes through pick(), which starts a new ranking load and leaves the list of
 * games alone. Replies can come after the sheet is gone or after the scope has changed again, so
 * each load checks that before it touches a widget.
 */
#include "features/voice/widgets/marble_world/marble_world_ranking_sheet.h"

#include "core/constants/app_colors.h"
#include "core/l10n/translations.h"
#include "core/utils/spawn.h"
#include "features/voice/games/marble_world/client/marble_world_error.h"
#include "features/voice/widgets/marble_world/marble_glyphs.h"
#include "features/voice/widgets/marble_world/marble_world_widgets.h"
#include "shared/hats/hat_glyph.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>

namespace belmiq {

using marble_world_widgets::css;

namespace {

// With a width the cell is fixed and right-aligned, which suits the number columns; with 0 it
// keeps its natural width and the label's default alignment, so a caller can stretch or centre it.
QLabel* cell(const QString& text, const QColor& color, QWidget* parent, int width = 0, int weight = 700) {
    auto* label = new QLabel(text, parent);
    label->setStyleSheet(QStringLiteral("color: %1; font-weight: %2;").arg(css(color)).arg(weight));
    if (width > 0) {
        label->setFixedWidth(width);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }
    return label;
}

// takeAt() hands the layout item over to the caller, so it is deleted here. Deleting the item does
// not delete the widget it wraps, hence the separate deleteLater(). Nested layouts would not be
// emptied, so add just widgets to a layout that is cleared this way.
void clear(QVBoxLayout* layout) {
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* widget = item->widget())
            widget->deleteLater();
        delete item;
    }
}

} // namespace

// Works from the UTC date, so that the season does not depend on the machine's time zone: 00:30 on
// 1 January 2025 at UTC+2 is still 31 December in UTC and gives "2024-12".
QString MarbleWorldRankingSheet::seasonOf(const QDateTime& time) {
    const QDate date = time.toUTC().date();
    return QStringLiteral("%1-%2").arg(date.year(), 4, 10, QChar('0')).arg(date.month(), 2, 10, QChar('0'));
}

// The sheet is deleted once it closes, so a caller that keeps the returned pointer needs a
// QPointer. The width is capped at 560 but never exceeds the parent's window: a window 1200 wide
// gives 560, one 400 wide gives 400. Without a parent the layout decides the size.
MarbleWorldRankingSheet* MarbleWorldRankingSheet::show(QWidget* parent, const QString& season,
                                                       CoreMarbleWorldApi api) {
    auto* sheet = new MarbleWorldRankingSheet(season, std::move(api), parent);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    if (parent)
        sheet->resize(std::min(560, parent->window()->width()), int(parent->window()->height() * 0.82));
    // open() returns at once and leaves the event loop running, which the loads need to finish.
    sheet->open();
    return sheet;
}

MarbleWorldRankingSheet::MarbleWorldRankingSheet(QString season, CoreMarbleWorldApi api, QWidget* parent)
    : QDialog(parent)
    , m_season(std::move(season))
    , m_api(std::move(api)) {
    setObjectName("marble_world_ranking_sheet");
    setWindowTitle(l10n::tr("marble_world_ranking"));
    // The selector names the dialog itself, so the background is not applied to the child widgets
    // as well.
    setStyleSheet(QStringLiteral("#marble_world_ranking_sheet { background: %1; }")
                      .arg(css(AppColors::panelBackground())));
    auto* column = new QVBoxLayout(this);
    auto* title = new QHBoxLayout;
    auto* trophy = new QLabel(this);
    trophy->setPixmap(marbleGlyphIcon(MarbleGlyph::trophy, AppColors::goldText(), 20).pixmap(20, 20));
    title->addWidget(trophy);
    title->addWidget(cell(l10n::tr("marble_world_ranking"), AppColors::onSurface(), this), 1);
    column->addLayout(title);
    auto* scope = new QHBoxLayout;
    scope->setSpacing(0);
    m_seasonButton = new QPushButton(l10n::tr("marble_world_season"), this);
    m_seasonButton->setObjectName("marble_world_season");
    m_allTimeButton = new QPushButton(l10n::tr("marble_world_all_time"), this);
    m_allTimeButton->setObjectName("marble_world_all_time");
    for (QPushButton* button : {m_seasonButton, m_allTimeButton}) {
        button->setCheckable(true);
        scope->addWidget(button, 1);
    }
    // Matches the initial false of m_allTime, which the first loadRows() reads.
    m_seasonButton->setChecked(true);
    connect(m_seasonButton, &QPushButton::clicked, this, [this] { pick(false); });
    connect(m_allTimeButton, &QPushButton::clicked, this, [this] { pick(true); });
    auto* scopeBox = new QWidget(this);
    scopeBox->setObjectName("marble_world_ranking_scope");
    scopeBox->setLayout(scope);
    column->addWidget(scopeBox);

    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* body = new QWidget(scroll);
    auto* bodyColumn = new QVBoxLayout(body);
    auto* header = new QHBoxLayout;
    // The 28 here and the widths 56, 48 and 52 below are repeated in the tiles of loadRows();
    // change them in both places or the headings drift away from their numbers.
    header->addSpacing(28);
    header->addWidget(cell(l10n::tr("marble_world_col_clan"), AppColors::textSecondary(), body), 1);
    header->addWidget(cell(l10n::tr("marble_world_col_points"), AppColors::textSecondary(), body, 56));
    header->addWidget(cell(l10n::tr("marble_world_col_wins"), AppColors::textSecondary(), body, 48));
    header->addWidget(cell(l10n::tr("marble_world_col_games"), AppColors::textSecondary(), body, 52));
    bodyColumn->addLayout(header);
    m_rows = new QVBoxLayout;
    bodyColumn->addLayout(m_rows);
    bodyColumn->addSpacing(12);
    bodyColumn->addWidget(cell(l10n::tr("marble_world_past_games"), AppColors::textSecondary(), body));
    m_games = new QVBoxLayout;
    bodyColumn->addLayout(m_games);
    bodyColumn->addStretch(1);
    scroll->setWidget(body);
    column->addWidget(scroll, 1);
    // A QCoro task runs at once up to its first suspension, so loadRows() already uses m_rows
    // inside this constructor. Both row layouts must therefore exist before these two calls.
    spawn(loadRows(), this, "world ranking");
    spawn(loadGames(), this, "world games");
}

// A checkable button toggles itself when clicked, so a click on the scope already chosen would
// leave it unchecked. Setting both buttons before the early return restores them even when nothing
// has to be loaded. setChecked() does not emit clicked(), so this does not call itself again.
void MarbleWorldRankingSheet::pick(bool allTime) {
    m_seasonButton->setChecked(!allTime);
    m_allTimeButton->setChecked(allTime);
    if (allTime == m_allTime)
        return;
    m_allTime = allTime;
    spawn(loadRows(), this, "world ranking");
}

// The key serves both as the translation key and as the label's object name.
void MarbleWorldRankingSheet::note(QVBoxLayout* layout, const QString& key) {
    auto* label = cell(l10n::tr(key), AppColors::textSecondary(), this, 0, 400);
    label->setObjectName(key);
    label->setAlignment(Qt::AlignCenter);
    layout->addWidget(label);
}

// Each call takes a new request number, and a reply is drawn just when its number is still the
// latest. Switching to all time and back while the first load is pending makes requests 1, 2 and
// 3; replies 1 and 2 are dropped, whatever order they arrive in.
QCoro::Task<> MarbleWorldRankingSheet::loadRows() {
    QPointer<MarbleWorldRankingSheet> self(this);
    const int request = ++m_rowsRequest;
    clear(m_rows);
    auto* spinner = cell(QStringLiteral("…"), AppColors::textSecondary(), this, 0, 400);
    spinner->setObjectName("marble_world_ranking_loading");
    m_rows->addWidget(spinner);
    // Stays empty when the request throws, which sets a failure apart from a reply without clans.
    std::optional<std::vector<WorldRankRow>> rows;
    try {
        auto loaded = co_await m_api.ranking(m_allTime ? QStringLiteral("all") : m_season);
        rows = std::move(loaded);
    } catch (const std::exception&) {
    }
    // The order matters: m_rowsRequest is a member and may be read just when the sheet still
    // exists.
    if (!self || request != m_rowsRequest)
        co_return;
    clear(m_rows);
    if (!rows) {
        note(m_rows, "marble_world_ranking_failed");
        co_return;
    }
    if (rows->empty()) {
        note(m_rows, "marble_world_ranking_empty");
        co_return;
    }
    for (std::size_t k = 0; k < rows->size(); ++k) {
        const WorldRankRow& row = (*rows)[k];
        // The rank is the position in the reply, which is not sorted here; clans with equal points
        // still get different ranks.
        const int rank = int(k) + 1;
        // Set for the first three ranks; from the fourth on the number takes the secondary text
        // colour and the border is transparent.
        std::optional<QColor> accent;
        if (rank == 1)
            accent = AppColors::goldText();
        else if (rank == 2) {
            accent = AppColors::onSurface();
            accent->setAlphaF(0.75f);
        } else if (rank == 3) {
            accent = QColor::fromRgba(0xFFC9A66B);
            accent->setAlphaF(0.7f);
        }
        auto* tile = new QWidget(this);
        tile->setObjectName("marble_world_rank_" + row.serverId);
        tile->setAttribute(Qt::WA_StyledBackground);
        // The border has half the accent's opacity: 0.5 for the first rank, 0.375 for the second
        // and 0.35 for the third. The other tiles keep a transparent border of the same width, so
        // all tiles measure the same.
        QColor border = accent.value_or(Qt::transparent);
        if (accent)
            border.setAlphaF(0.5f * accent->alphaF());
        tile->setStyleSheet(
            QStringLiteral("#%1 { background: %2; border: 1px solid %3; border-radius: 8px; }")
                .arg(tile->objectName(), css(AppColors::cardBackground()), css(border)));
        auto* line = new QHBoxLayout(tile);
        line->setContentsMargins(8, 6, 8, 6);
        auto* number = cell(QString::number(rank), accent.value_or(AppColors::textSecondary()), tile);
        number->setObjectName("marble_world_rank_number");
        number->setFixedWidth(28);
        line->addWidget(number);
        // The label renders rich text, so tag and name are escaped; a tag "a<b" would otherwise be
        // read as markup.
        QString clan =
            QStringLiteral("<span style=\"font-weight:900\">[%1]</span>").arg(row.tag.toHtmlEscaped());
        // Both values go in with one arg() call, so a name that contains "%1" is not substituted
        // again. The spaces are non-breaking because rich text collapses ordinary ones.
        if (!row.name.isEmpty())
            clan += QStringLiteral("&nbsp;&nbsp;<span style=\"color:%1\">%2</span>")
                        .arg(css(AppColors::textSecondary()), row.name.toHtmlEscaped());
        auto* clanLabel = cell(clan, AppColors::onSurface(), tile, 0, 400);
        clanLabel->setTextFormat(Qt::RichText);
        clanLabel->setObjectName("marble_world_rank_clan");
        line->addWidget(clanLabel, 1);
        line->addWidget(cell(QString::number(row.points), AppColors::goldText(), tile, 56));
        line->addWidget(cell(QString::number(row.wins), AppColors::onSurface(), tile, 48));
        line->addWidget(cell(QString::number(row.games), AppColors::onSurface(), tile, 52));
        // Adding the tile to the layout also moves it from the dialog to the scrolled body.
        m_rows->addWidget(tile);
    }
}

// Runs once, from the constructor, so it needs neither a request number nor a clearing of m_games;
// the check that the sheet still exists is enough.
QCoro::Task<> MarbleWorldRankingSheet::loadGames() {
    QPointer<MarbleWorldRankingSheet> self(this);
    std::optional<std::vector<WorldPastGame>> games;
    try {
        auto loaded = co_await m_api.games();
        games = std::move(loaded);
    } catch (const std::exception&) {
    }
    if (!self)
        co_return;
    if (!games) {
        note(m_games, "marble_world_ranking_failed");
        co_return;
    }
    if (games->empty()) {
        note(m_games, "marble_world_games_empty");
        co_return;
    }
    for (const WorldPastGame& game : *games) {
        auto* tile = new QWidget(this);
        tile->setObjectName("marble_world_game_" + game.id);
        auto* column = new QVBoxLayout(tile);
        column->setContentsMargins(0, 2, 0, 2);
        auto* line = new QHBoxLayout;
        QString date;
        // The day is shown in the user's local time, unlike the season, which is counted in UTC. A
        // game without an end time keeps an empty label of the same fixed width, so the winners
        // stay in line.
        if (game.finishedAt) {
            const QDate day = game.finishedAt->toLocalTime().date();
            date = QStringLiteral("%1-%2-%3")
                       .arg(day.year())
                       .arg(day.month(), 2, 10, QChar('0'))
                       .arg(day.day(), 2, 10, QChar('0'));
        }
        auto* dateLabel = cell(date, AppColors::textSecondary(), tile, 0, 400);
        dateLabel->setObjectName("marble_world_game_date");
        dateLabel->setFixedWidth(92);
        line->addWidget(dateLabel);
        if (game.winnerServerId) {
            auto* trophy = new QLabel(tile);
            trophy->setObjectName("marble_world_game_trophy");
            trophy->setPixmap(marbleGlyphIcon(MarbleGlyph::trophy, AppColors::goldText(), 14).pixmap(14, 14));
            line->addWidget(trophy);
        }
        // Without a winner id this text stands and the trophy is left out; with one it becomes
        // "[TAG] Name", or just "[TAG]" when the name is empty.
        QString winner = l10n::tr("marble_world_no_winner");
        if (game.winnerServerId) {
            winner = "[" + game.winnerTag + "]";
            if (!game.winnerName.isEmpty())
                winner += " " + game.winnerName;
        }
        auto* winnerLabel = cell(winner, AppColors::onSurface(), tile, 0, 600);
        winnerLabel->setObjectName("marble_world_game_winner");
        line->addWidget(winnerLabel, 1);
        if (game.prize > 0) {
            auto* prize =
                cell(l10n::trArgs("marble_world_prize_sparks", {{"n", QString::number(game.prize)}}),
                     AppColors::goldText(), tile);
            prize->setObjectName("marble_world_game_prize");
            line->addWidget(prize);
        }
        column->addLayout(line);
        if (game.usurperUserId) {
            auto* usurper =
                cell(l10n::trArgs("marble_world_past_usurper",
                                  {{"name", game.usurperName}, {"n", QString::number(game.usurperScore)}}),
                     AppColors::textSecondary(), tile, 0, 400);
            auto* usurperLine = new QWidget(tile);
            usurperLine->setObjectName("marble_world_game_usurper_" + game.id);
            auto* usurperRow = new QHBoxLayout(usurperLine);
            // The indent equals the width of the date label, which puts the usurper under the
            // winner rather than under the date.
            usurperRow->setContentsMargins(92, 0, 0, 0);
            usurperRow->addWidget(new HatGlyph(QStringLiteral("usurper_crown"), 14, false, usurperLine));
            usurper->setParent(usurperLine);
            usurperRow->addWidget(usurper, 1);
            column->addWidget(usurperLine);
        }
        m_games->addWidget(tile);
    }
}

} // namespace belmiq
