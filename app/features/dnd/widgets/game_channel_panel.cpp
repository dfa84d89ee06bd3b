/*
 * Builds a game channel's side panel and rebuilds it from provider data rather than patching
 * widgets in place. Provider changes, a new palette, selection taps and resolved owner names all
 * end in refresh, which redoes the header, list and footer and keeps the dice tray while its names
 * hold. Tiles and buttons capture copies of their character and start coroutines that ask the
 * user, then store changes through the providers' notifier. The shared state is _selection, which
 * switches taps and the footer to picking combatants, and _ownerNames, a cache filled while tiles
 * are built.
 */
#include "features/dnd/widgets/game_channel_panel.h"

#include "core/api/token_manager.h"
#include "core/constants/app_colors.h"
#include "core/l10n/translations.h"
#include "core/services/message_service.h"
#include "core/services/profile_service.h"
#include "core/theme/app_fonts.h"
#include "core/theme/follow_palette.h"
#include "core/utils/spawn.h"
#include "core/utils/transient_notice.h"
#include "features/dnd/dnd_theme.h"
#include "features/dnd/models/rule_tables.h"
#include "features/dnd/providers/tabletop_providers.h"
#include "features/dnd/services/srd_service.h"
#include "features/dnd/utils/dice_expression.h"
#include "features/dnd/widgets/dice_box.h"
#include "features/dnd/widgets/monster_picker_dialog.h"
#include "features/dnd/widgets/tabletop_kit.h"
#include "shared/widgets/busy_ring.h"
#include "shared/widgets/confirm_dialog.h"
#include "shared/widgets/dialog_outcome.h"
#include "shared/widgets/link_preview_parts.h"

#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>
#include <array>

namespace belmiq {

namespace {

// Entry i is the experience at which level i + 1 begins, so the first must be 0 and the values
// must rise. earnedLevel depends on that order.
constexpr std::array<qint64, 20> kXpThresholds{0,      300,    900,    2700,   6500,   14000,  23000,
                                               34000,  48000,  64000,  85000,  100000, 120000, 140000,
                                               165000, 195000, 225000, 265000, 305000, 355000};

// Doubles as the marker in _ownerNames for a name that is still being looked up; tile compares
// against it and leaves the owner out.
const QString kEllipsis = QStringLiteral("\u2026");
// Used both for measuring a chip's text and for the label's font size in stateRows. If the two
// differed, the text would be cut at the wrong width.
constexpr int kChipPixels = 10;
// Narrower than a tile's text column in the panel's narrowest width.
constexpr int kChipMaxWidth = 140;

// A thin bar filled to current / max.
class HpBar : public QWidget {
public:
    // Max must be above zero, which hasIntegerHp checks before a bar is made. The clamp keeps odd
    // sheets drawable: 25 of 20 gives 1.0 and -3 of 20 gives 0.0. The ratio never changes
    // afterwards; new hit points arrive with a new tile.
    HpBar(qint64 current, qint64 max)
        : _ratio(std::clamp(double(current) / double(max), 0.0, 1.0)) {
        setObjectName(QStringLiteral("character_hp_bar"));
        setFixedHeight(4);
        setMinimumWidth(60);
    }
    // Both limits belong to the lower colour: 11 of 20 is green, exactly 10 of 20 (0.5) is orange
    // and exactly 5 of 20 (0.25) is red.
    QColor fill() const {
        return _ratio > 0.5    ? QColor::fromRgba(0xFF4CAF50)
               : _ratio > 0.25 ? QColor::fromRgba(0xFFFB8C00)
                               : QColor::fromRgba(0xFFE53935);
    }

protected:
    // The track is painted over the full width first and the filled part on top of it, so a ratio
    // of 0.25 on a 60 pixel bar covers the left 15 pixels.
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(AppColors::onSurface12());
        painter.drawRoundedRect(rect(), 2, 2);
        painter.setBrush(fill());
        painter.drawRoundedRect(QRectF(0, 0, width() * _ratio, height()), 2, 2);
    }

private:
    double _ratio;
};

QLabel* mutedLabel(const QString& text, int pixels = 11) {
    auto* label = new QLabel(text);
    label->setStyleSheet(QStringLiteral("color: %1; font-size: %2px; background: transparent; border: none;")
                             .arg(AppColors::textSecondary().name())
                             .arg(pixels));
    return label;
}

// Returns true when both numbers are integers and max is above zero, which makes current / max
// valid for HpBar. A missing entry, a wrong type or a fraction such as 7.5 gives false. Callers
// must not use the outputs after false: a max of 0 is written before it is refused.
bool hasIntegerHp(const Json& data, qint64& current, qint64& max) {
    const auto hp = data.find("hp");
    if (hp == data.end() || !hp->is_object())
        return false;
    const auto c = hp->find("current");
    const auto m = hp->find("max");
    if (c == hp->end() || m == hp->end() || !c->is_number_integer() || !m->is_number_integer())
        return false;
    current = c->get<qint64>();
    max = m->get<qint64>();
    return max > 0;
}

// A missing or non-array entry gives an empty list. An element that is not a string is turned into
// text rather than dropped, so each array element yields one name, in sheet order.
QStringList conditionsOf(const Character& character) {
    QStringList names;
    const auto conditions = character.data.find("conditions");
    if (conditions != character.data.end() && conditions->is_array())
        for (const Json& condition : *conditions)
            names << conditionName(condition.is_string() ? jsonToQString(condition)
                                                         : jsonTextForm(condition));
    return names;
}

// A missing key and a value of another type both come back as an empty string, so the caller needs
// a single isEmpty test.
QString textEntry(const Json& data, const char* key) {
    const auto found = data.find(key);
    return found != data.end() && found->is_string() ? jsonToQString(*found) : QString();
}

// Returns a full copy of the sheet with one key replaced, because the callers hand the result over
// as the character's whole data. Passing on the visibility alone would leave the other sheet
// entries out of that change.
Json withVisibility(const Character& character, const QString& visibility) {
    Json data = character.data;
    data["visibility"] = visibility;
    return data;
}

} // namespace

// Runs through the table and keeps the last threshold reached: 6500 matches index 4 and gives
// level 5, while 6499 stops at index 3 and gives level 4. Negative experience matches nothing and
// stays at level 1; anything from 355000 up gives 20.
qint64 earnedLevel(qint64 xp) {
    qint64 level = 1;
    for (size_t i = 0; i < kXpThresholds.size(); ++i)
        if (kXpThresholds[i] <= xp)
            level = qint64(i) + 1;
    return level;
}

// A sheet without a numeric xp entry shows no hint, so characters levelled without experience are
// not nagged. With 2700 experience the earned level is 4: a level 3 character gets the hint and a
// level 4 one does not.
bool showsLevelUp(const Character& character) {
    if (character.isNpc())
        return false;
    const auto xp = character.data.find("xp");
    if (xp == character.data.end() || !xp->is_number())
        return false;
    return earnedLevel(sheetInteger(character.data, "xp", 0)) > character.level();
}

// The limit looks at width alone, so 599 pixels fills the screen however tall it is, and 600 does
// not.
bool sheetFillsScreen(const QSize& screen) {
    return screen.width() < 600;
}

// On wider screens the dialog keeps 32 pixels of the screen free in both directions until its
// upper limits apply: 1920 by 1080 gives 860 by 640, and 700 by 500 gives 668 by 468.
QSize sheetDialogSize(const QSize& screen) {
    if (sheetFillsScreen(screen))
        return screen;
    return {std::min(screen.width() - 32, 860), std::min(screen.height() - 32, 640)};
}

GameChannelPanel::GameChannelPanel(Channel channel, TabletopProviders& providers, ProfileService& profiles,
                                   CharacterViewSeams seams, QWidget* parent)
    : QWidget(parent)
    , _channel(std::move(channel))
    , _providers(providers)
    , _profiles(profiles)
    , _seams(std::move(seams)) {
    setObjectName(QStringLiteral("game_channel_panel"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(8, 8, 8, 8);
    column->setSpacing(8);
    // Four fixed slots stay in place for the panel's lifetime, and the rebuild methods empty and
    // refill them. Each part can therefore be redone without disturbing the order, and the list's
    // stretch of 1 gives it the spare height.
    _header = new QVBoxLayout;
    _list = new QVBoxLayout;
    _diceSlot = new QVBoxLayout;
    _footer = new QVBoxLayout;
    column->addLayout(_header);
    column->addLayout(_list, 1);
    column->addLayout(_diceSlot);
    column->addLayout(_footer);
    providers.watch(_channel.id, this);
    // The two providers have different value types, so they are cast to their common base to share
    // one loop. The signal is connected before ensure is called, so that a change reported from
    // within ensure already reaches refresh.
    for (ProviderBase* provider : {static_cast<ProviderBase*>(&providers.characters(_channel.id)),
                                   static_cast<ProviderBase*>(&providers.playersMayCreate(_channel.id))}) {
        connect(provider, &ProviderBase::changed, this, &GameChannelPanel::refresh);
        provider->ensure();
    }
    // The panel copies theme colours into style sheets and icons: a new palette builds it again.
    followPalette(this, [this] { refresh(); });
}

// Gives an empty string when there is no current user. The id is read afresh on each call instead
// of being stored in the panel.
QString GameChannelPanel::userId() const {
    return TokenManager::instance().currentUserId().value_or(QString());
}

bool GameChannelPanel::isDm() const {
    return _channel.isDm(userId());
}

bool GameChannelPanel::canEdit(const Character& character) const {
    return character.ownerUserId == userId() || isDm();
}

// Falls back to an empty list while nothing has loaded. Unlike refresh it does not look at the
// provider's error, so it can return a value that the list area is hiding behind an error.
QList<Character> GameChannelPanel::listed() const {
    return _providers.characters(_channel.id).value().value_or(QList<Character>());
}

// Redoes the panel from the providers' present state. The list gets the value and the error
// separately and ranks them itself, while the tray and the footer get characters only when there
// is a value without an error. The rebuilt signal comes last, when all four parts are up to date.
void GameChannelPanel::refresh() {
    Provider<QList<Character>>& characters = _providers.characters(_channel.id);
    const std::optional<QList<Character>> loaded =
        characters.hasValue() && characters.error().isEmpty() ? characters.value() : std::nullopt;
    rebuildHeader();
    // An error is held back while a load is running, so a retry shows the earlier list, or the
    // spinner if there is none, instead of the old failure.
    rebuildList(characters.hasValue() ? characters.value() : std::nullopt,
                characters.isLoading() ? QString() : characters.error());
    rebuildDiceBox(loaded);
    rebuildFooter(loaded);
    emit rebuilt();
}

// For anyone but the DM the slot is left empty after clearing, so a user who is not the DM never
// sees the two switches.
void GameChannelPanel::rebuildHeader() {
    clearLayout(_header);
    if (!isDm())
        return;
    auto* row = new QHBoxLayout;
    row->setSpacing(6);
    row->addWidget(tabletopIcon(QStringLiteral("shield"), 18, AppColors::goldText()));
    auto* title = new QLabel(l10n::tr(QStringLiteral("dndpanel_you_are_gm")));
    title->setObjectName(QStringLiteral("game_panel_gm_header"));
    title->setStyleSheet(QStringLiteral("font-weight: 600; color: %1;").arg(DndColors::parchment().name()));
    row->addWidget(title, 1);
    // Until the setting has loaded it counts as allowed. rebuildFooter and togglePlayersMayCreate
    // use the same fallback and must keep agreeing with this one, or the icon, the create button
    // and the next click would contradict each other.
    const bool mayCreate = _providers.playersMayCreate(_channel.id).value().value_or(true);
    QToolButton* players =
        tabletopIconButton(QStringLiteral("game_panel_players_may_create"),
                           mayCreate ? QStringLiteral("group_add") : QStringLiteral("group_off"),
                           l10n::tr(QStringLiteral("dndpanel_players_may_create")),
                           mayCreate ? QColor::fromRgba(0xFF4CAF50) : AppColors::onSurface38());
    players->setProperty("on", mayCreate);
    connect(players, &QToolButton::clicked, this, &GameChannelPanel::togglePlayersMayCreate);
    row->addWidget(players);
    // One button both starts and cancels the picking of combatants; its icon and tooltip follow
    // whether _selection holds a set, even an empty one.
    QToolButton* select =
        tabletopIconButton(QStringLiteral("game_panel_select_combatants"),
                           _selection ? QStringLiteral("close") : QStringLiteral("swords"),
                           l10n::tr(_selection ? QStringLiteral("dndpanel_cancel_selection")
                                               : QStringLiteral("dndpanel_select_combatants")));
    connect(select, &QToolButton::clicked, this, &GameChannelPanel::toggleSelection);
    row->addWidget(select);
    _header->addLayout(row);
}

// Shows exactly one of four states, and their order matters. An error wins even when an earlier
// value exists, a missing value means still loading, and an empty list gets its own text; only
// after these is it worth grouping characters.
void GameChannelPanel::rebuildList(const std::optional<QList<Character>>& characters, const QString& error) {
    clearLayout(_list);
    if (!error.isEmpty()) {
        QLabel* failed = mutedLabel(l10n::trArgs(QStringLiteral("dndpanel_error"), {{"error", error}}), 13);
        failed->setObjectName(QStringLiteral("game_panel_error"));
        failed->setAlignment(Qt::AlignCenter);
        failed->setWordWrap(true);
        _list->addWidget(failed, 1);
        return;
    }
    if (!characters) {
        auto* spinner = new BusyRing(24);
        spinner->setObjectName(QStringLiteral("game_panel_loading"));
        _list->addWidget(spinner, 1, Qt::AlignCenter);
        return;
    }
    if (characters->isEmpty()) {
        QLabel* empty = mutedLabel(l10n::tr(QStringLiteral("dndpanel_no_characters")), 13);
        empty->setObjectName(QStringLiteral("game_panel_empty"));
        empty->setAlignment(Qt::AlignCenter);
        empty->setWordWrap(true);
        _list->addWidget(empty, 1);
        return;
    }
    // Group 0 holds the user's own characters, 1 those of other players and 2 the NPCs, and titles
    // uses the same indices. The NPC test comes first, so an NPC owned by the current user still
    // lands in group 2.
    QList<Character> groups[3];
    const QString me = userId();
    for (const Character& character : *characters)
        groups[character.isNpc() ? 2 : character.ownerUserId == me ? 0 : 1] << character;
    const char* titles[3] = {"dndpanel_section_my_character", "dndpanel_section_player_characters",
                             "dndpanel_section_npcs_monsters"};
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("game_panel_list"));
    auto* rows = new QVBoxLayout(content);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(6);
    for (int g = 0; g < 3; ++g) {
        if (groups[g].isEmpty())
            continue;
        QLabel* header = mutedLabel(
            (l10n::tr(QString::fromLatin1(titles[g])) + QStringLiteral(" (%1)").arg(groups[g].size()))
                .toUpper());
        header->setObjectName(QStringLiteral("game_panel_section_%1").arg(g));
        // Appending works because mutedLabel writes bare declarations without a selector and ends
        // them with a semicolon. A selector block there would make the combined sheet invalid.
        header->setStyleSheet(header->styleSheet() +
                              QStringLiteral("font-weight: bold; letter-spacing: 1px;"));
        rows->addWidget(header);
        for (const Character& character : groups[g])
            rows->addWidget(tile(character));
    }
    // Takes up the height left under a short list; without it the few tiles would be spread or
    // stretched over the whole column.
    rows->addStretch();
    auto* scroll = new QScrollArea;
    scroll->setWidget(content);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // The content follows the width of the view and cannot be scrolled sideways, so whatever a
    // tile holds has to shrink or wrap to fit. That is why the long labels in tile and stateRows
    // give up their width hints.
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setStyleSheet(QStringLiteral("QScrollArea, #game_panel_list { background: transparent; }"));
    _list->addWidget(scroll, 1);
}

// Builds one row from a snapshot of the character. The handlers capture that snapshot by value,
// since the list it came from can be replaced by a later load while the tile or its menu is still
// open.
QWidget* GameChannelPanel::tile(const Character& character) {
    // An NPC's tile never names an owner, so no profile is looked up for it. For other characters
    // the name may arrive later, and resolveOwner then refreshes the panel.
    if (!character.isNpc())
        resolveOwner(character.ownerUserId);
    auto* tile = new TabletopChip;
    tile->setObjectName(QStringLiteral("character_tile_") + character.id);
    // A plain QWidget subclass does not paint a style sheet background unless this attribute is
    // set.
    tile->setAttribute(Qt::WA_StyledBackground);
    tile->setCursor(Qt::PointingHandCursor);
    const bool selected = _selection && _selection->contains(character.id);
    tile->setProperty("selected", selected);
    // The selector names this one tile, so its border and background do not pass on to the labels
    // inside it. The border colour is written with its alpha because the unselected one is
    // translucent.
    tile->setStyleSheet(
        QStringLiteral("#%1 { background: %2; border: %3px solid %4; border-radius: 8px; }")
            .arg(tile->objectName(), AppColors::cardBackground().name(), selected ? "2" : "1",
                 (selected ? AppColors::primary() : AppColors::onSurface12()).name(QColor::HexArgb)));
    auto* row = new QHBoxLayout(tile);
    row->setContentsMargins(8, 6, 6, 6);
    row->setSpacing(8);
    row->addWidget(new TabletopAvatar(character.name, character.avatarUrl, character.isNpc(), 40), 0,
                   Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* name = new PreviewText(character.name, 14, QFont::DemiBold, AppColors::onSurface(), 1);
    name->setObjectName(QStringLiteral("character_name"));
    texts->addWidget(name);
    QStringList parts;
    if (const QString className = character.className(); !className.isEmpty())
        parts << className;
    if (!character.isNpc()) {
        parts << l10n::trArgs(QStringLiteral("dndpanel_level_short"),
                              {{"level", QString::number(character.level())}});
        // An id that is not in the cache gives an empty string and a running lookup gives the
        // ellipsis. Both leave the owner out, so the subtitle never shows a placeholder.
        const QString owner = _ownerNames.value(character.ownerUserId);
        if (!owner.isEmpty() && owner != kEllipsis)
            parts << l10n::trArgs(QStringLiteral("dndpanel_played_by"), {{"owner", owner}});
    }
    if (showsLevelUp(character))
        parts << l10n::tr(QStringLiteral("dndpanel_level_up"));
    QLabel* subtitle = mutedLabel(parts.join(QStringLiteral(" • ")));
    subtitle->setObjectName(QStringLiteral("character_subtitle"));
    subtitle->setWordWrap(true);
    // A long unbroken owner name must not widen the tile past the column.
    subtitle->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    texts->addWidget(subtitle);
    // Null means there is neither a hit point bar nor a condition to show, and the tile then keeps
    // no empty row.
    if (QWidget* state = stateRows(character))
        texts->addWidget(state);
    row->addLayout(texts, 1);
    // While combatants are picked, a checkbox replaces the visibility and menu buttons, so a tile
    // offers nothing but the choice. The box is checked before its signal is connected, and each
    // click goes through toggleSelected, which rebuilds the panel from _selection.
    if (_selection) {
        auto* check = new QCheckBox;
        check->setObjectName(QStringLiteral("character_select"));
        check->setChecked(selected);
        connect(check, &QCheckBox::clicked, this, [this, id = character.id] { toggleSelected(id); });
        row->addWidget(check, 0, Qt::AlignVCenter);
    } else {
        if (isDm()) {
            const QString visibility = character.visibility();
            // The icon and the colour treat any value other than hidden and summary as full, and
            // the two chains must list the same cases. The tooltip's translation key is made from
            // the value itself.
            const QString icon = visibility == u"hidden"    ? QStringLiteral("eye_off")
                                 : visibility == u"summary" ? QStringLiteral("eye_outline")
                                                            : QStringLiteral("eye");
            const QColor colour = visibility == u"hidden"    ? QColor::fromRgba(0xFFE53935)
                                  : visibility == u"summary" ? QColor::fromRgba(0xFFFFB300)
                                                             : QColor::fromRgba(0xFF4CAF50);
            QToolButton* eye =
                tabletopIconButton(QStringLiteral("character_visibility"), icon,
                                   l10n::tr(QStringLiteral("dndpanel_vis_") + visibility), colour);
            // The menu is made on each click, so its check mark comes from the tile's character,
            // and it deletes itself on closing. popup returns at once, so the choice arrives later
            // through the action's signal rather than as a return value.
            connect(eye, &QToolButton::clicked, this, [this, character, eye] {
                auto* menu = new QMenu(eye);
                menu->setAttribute(Qt::WA_DeleteOnClose);
                for (const QString& each :
                     {QStringLiteral("hidden"), QStringLiteral("summary"), QStringLiteral("full")}) {
                    QAction* action = menu->addAction(l10n::tr(QStringLiteral("dndpanel_vis_") + each));
                    action->setCheckable(true);
                    action->setChecked(each == character.visibility());
                    connect(action, &QAction::triggered, this,
                            [this, character, each] { setVisibility(character, each); });
                }
                menu->popup(eye->mapToGlobal(QPoint(0, eye->height())));
            });
            row->addWidget(eye, 0, Qt::AlignVCenter);
        }
        if (isDm() || canEdit(character)) {
            QToolButton* more =
                tabletopIconButton(QStringLiteral("character_menu"), QStringLiteral("menu"), QString());
            connect(more, &QToolButton::clicked, this, [this, character, more] {
                auto* menu = new QMenu(more);
                menu->setAttribute(Qt::WA_DeleteOnClose);
                for (const QString& entry : menuEntries(character)) {
                    // Maps the ids from menuEntries to translation keys. A new entry needs three
                    // matching changes: its id in menuEntries, its label here and its branch in
                    // runMenuEntry.
                    static const QHash<QString, QString> labels{{"edit", "edit"},
                                                                {"show", "dndpanel_show_image"},
                                                                {"assign", "dndpanel_assign_to_player"},
                                                                {"xp", "dndpanel_grant_xp"},
                                                                {"delete", "delete"}};
                    QAction* action = menu->addAction(l10n::tr(labels.value(entry)));
                    connect(action, &QAction::triggered, this,
                            [this, character, entry] { runMenuEntry(character, entry); });
                }
                menu->popup(more->mapToGlobal(QPoint(0, more->height())));
            });
            row->addWidget(more, 0, Qt::AlignVCenter);
        }
    }
    // A tap means two things: with a selection running it adds or removes the character, otherwise
    // it opens the sheet. The mode is read at the moment of the tap, not when the tile was built.
    connect(tile, &TabletopChip::tapped, this, [this, character] {
        if (_selection)
            toggleSelected(character.id);
        else
            openCharacter(character);
    });
    return tile;
}

// Hit points and conditions are judged separately, so a sheet with broken hit points still shows
// its conditions. The caller must be ready for null when neither is present.
QWidget* GameChannelPanel::stateRows(const Character& character) {
    qint64 current = 0;
    qint64 max = 0;
    const bool hp = hasIntegerHp(character.data, current, max);
    const QStringList conditions = conditionsOf(character);
    if (!hp && conditions.isEmpty())
        return nullptr;
    auto* rows = new QWidget;
    rows->setStyleSheet(QStringLiteral("background: transparent; border: none;"));
    auto* column = new QVBoxLayout(rows);
    column->setContentsMargins(0, 2, 0, 0);
    column->setSpacing(4);
    if (hp) {
        auto* line = new QHBoxLayout;
        line->addWidget(new HpBar(current, max), 1);
        QLabel* numbers = mutedLabel(QStringLiteral("%1/%2").arg(current).arg(max));
        numbers->setObjectName(QStringLiteral("character_hp"));
        line->addWidget(numbers);
        column->addLayout(line);
    }
    if (!conditions.isEmpty()) {
        // A chip keeps a condition on one line: a long one ends in an ellipsis instead of a rich
        // text layout wrapping it over the whole tile.
        const QFontMetrics chipFont(appFont(kChipPixels));
        QStringList chips;
        // The text is shortened first and escaped afterwards. The other way round, the cut could
        // fall inside an entity such as &amp; and the width would count its letters. Escaping is
        // needed because the label reads rich text and condition names come from the sheet.
        for (const QString& condition : conditions)
            chips << QStringLiteral(
                         "<span style=\"background-color:#8B1A1A; color:white;\">&nbsp;%1&nbsp;</span>")
                         .arg(chipFont.elidedText(condition, Qt::ElideRight, kChipMaxWidth).toHtmlEscaped());
        auto* label = new QLabel(chips.join(QStringLiteral(" ")));
        label->setObjectName(QStringLiteral("character_conditions"));
        label->setTextFormat(Qt::RichText);
        label->setWordWrap(true);
        // A chip's spaces do not break, so a long condition must not widen the tile past the column.
        label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        label->setStyleSheet(
            QStringLiteral("font-size: %1px; background: transparent; border: none;").arg(kChipPixels));
        column->addWidget(label);
    }
    return rows;
}

// The DM may roll as any listed character, NPCs included, and a player only as their own. Without
// a usable list the names are empty, and the tray still appears.
void GameChannelPanel::rebuildDiceBox(const std::optional<QList<Character>>& characters) {
    QStringList names;
    const QString me = userId();
    for (const Character& character : characters.value_or(QList<Character>()))
        if (isDm() || character.ownerUserId == me)
            names << character.name;
    // The tray keeps its count, mode and roller while the names stay the same.
    if (_diceBuilt && names == _diceNames)
        return;
    // This flag is needed because _diceNames starts out empty: a first build without names would
    // otherwise look unchanged and the tray would never be made.
    _diceBuilt = true;
    _diceNames = names;
    clearLayout(_diceSlot);
    // A new tray starts again with one die, normal mode and no roller, which is why it is replaced
    // only when the names differ, their order included.
    _diceBox = new DiceBox(_channel.id, _channel.gameDmUserId, names);
    _diceSlot->addWidget(_diceBox);
}

// The footer has two forms. While combatants are picked it holds just the start button, showing
// the count and disabled at zero. Otherwise it holds the create button for those who may use it,
// and the monster button for the DM.
void GameChannelPanel::rebuildFooter(const std::optional<QList<Character>>& characters) {
    clearLayout(_footer);
    if (_selection) {
        auto* start = new QPushButton(l10n::trArgs(QStringLiteral("dndpanel_start_combat"),
                                                   {{"count", QString::number(_selection->size())}}));
        start->setObjectName(QStringLiteral("game_panel_start_combat"));
        start->setIcon(tabletopIconSet(QStringLiteral("swords"), Qt::white, 16));
        start->setEnabled(!_selection->isEmpty());
        start->setCursor(Qt::PointingHandCursor);
        start->setStyleSheet(
            QStringLiteral(
                "QPushButton { background: #C62828; color: white; border: none; border-radius: 6px;"
                " padding: 7px 12px; font-weight: 600; }"
                "QPushButton:disabled { background: %1; color: %2; }")
                .arg(AppColors::onSurface12().name(QColor::HexArgb),
                     AppColors::onSurface38().name(QColor::HexArgb)));
        connect(start, &QPushButton::clicked, this,
                [this] { spawn(startEncounter(), this, QStringLiteral("starting a combat")); });
        _footer->addWidget(start);
        return;
    }
    Q_UNUSED(characters);
    // The DM can create characters whatever the setting says; players lose the whole footer when
    // it is off.
    if (!isDm() && !_providers.playersMayCreate(_channel.id).value().value_or(true))
        return;
    auto* row = new QHBoxLayout;
    auto* create = new QPushButton(l10n::tr(QStringLiteral("dndpanel_character")));
    create->setObjectName(QStringLiteral("game_panel_create"));
    create->setIcon(tabletopIconSet(QStringLiteral("add"), AppColors::onFill(AppColors::primary()), 16));
    create->setCursor(Qt::PointingHandCursor);
    create->setStyleSheet(primaryButtonStyle());
    // The explicit this-> is required: the local button is also called create and hides the
    // method.
    connect(create, &QPushButton::clicked, this,
            [this] { spawn(this->create(), this, QStringLiteral("creating a character")); });
    row->addWidget(create, 1);
    if (isDm()) {
        auto* monster = new QPushButton;
        monster->setObjectName(QStringLiteral("game_panel_add_monster"));
        monster->setToolTip(l10n::tr(QStringLiteral("dndpanel_add_monster")));
        monster->setAccessibleName(monster->toolTip());
        monster->setIcon(tabletopIconSet(QStringLiteral("monster"), AppColors::primary(), 18));
        monster->setCursor(Qt::PointingHandCursor);
        monster->setStyleSheet(outlinedButtonStyle(AppColors::primary()));
        connect(monster, &QPushButton::clicked, this,
                [this] { spawn(addMonster(), this, QStringLiteral("adding a monster")); });
        row->addWidget(monster);
    }
    _footer->addLayout(row);
}

// Looks up an owner's name once and caches it. The method is called while tiles are being built,
// so it returns at once, and the later refresh draws the tile again with the name. That refresh
// finds the id in the cache and starts no second lookup.
void GameChannelPanel::resolveOwner(const QString& ownerId) {
    if (ownerId.isEmpty() || _ownerNames.contains(ownerId))
        return;
    // Entered before the lookup starts, so several characters of one owner, or a refresh in the
    // meantime, cause a single request. If no profile comes back, the marker stays and the owner
    // remains unnamed.
    _ownerNames.insert(ownerId, kEllipsis);
    // The lambda captures nothing and takes its data as parameters: those are copied into the
    // coroutine's frame, while captures would be gone with the lambda object at the first wait.
    // The QPointer tells whether the panel survived that wait.
    const auto lookUp = [](QPointer<GameChannelPanel> panel, ProfileService* profiles,
                           QString id) -> QCoro::Task<> {
        const std::optional<User> profile = co_await profiles->getProfile(id);
        if (!panel || !profile)
            co_return;
        // An unset and an empty display name both fall back to the username.
        panel->_ownerNames.insert(id, profile->displayName && !profile->displayName->isEmpty()
                                          ? *profile->displayName
                                          : profile->username);
        panel->refresh();
    };
    spawn(lookUp(this, &_profiles, ownerId), nullptr, QStringLiteral("naming a character's owner"));
}

// Sends the opposite of the value now known, with an unloaded value counting as on, so a click
// before loading asks for off. Nothing is redrawn here; the panel follows when the provider
// reports a change.
void GameChannelPanel::togglePlayersMayCreate() {
    const bool current = _providers.playersMayCreate(_channel.id).value().value_or(true);
    spawn<bool>(_providers.notifier().setPlayersMayCreate(_channel.id, !current), nullptr,
                QStringLiteral("switching character creation"), [](bool) {});
}

// _selection has three states: no set means normal mode, an empty set means picking with nobody
// chosen yet, and a filled set holds the chosen ids. Cancelling drops the set, so the next round
// starts from nothing.
void GameChannelPanel::toggleSelection() {
    if (_selection)
        _selection.reset();
    else
        _selection = QSet<QString>();
    refresh();
}

void GameChannelPanel::toggleSelected(const QString& characterId) {
    if (!_selection)
        return;
    // QSet::remove returns true if the id was there, so this one test either takes the character
    // out or puts it in.
    if (!_selection->remove(characterId))
        _selection->insert(characterId);
    refresh();
}

// Anyone who may not edit the character gets the summary, whatever was asked for. An editor gets
// the sheet from the openSheet seam if one is set; startEditing matters only there, as the summary
// has no edit mode.
void GameChannelPanel::openCharacter(const Character& character, bool startEditing) {
    if (!canEdit(character)) {
        openMiniSheet(character);
        return;
    }
    if (_seams.openSheet) {
        _seams.openSheet(this, character, true, startEditing, _channel.gameDmUserId);
        return;
    }
    // The full sheet comes with its own view; until then its owner sees the summary too.
    openMiniSheet(character);
}

// The dialog belongs to the window rather than to the panel, and it deletes itself when closed.
// open does not block, so nothing may rely on the dialog being finished when this returns.
void GameChannelPanel::openMiniSheet(const Character& character) {
    auto* dialog = new QDialog(window());
    dialog->setObjectName(QStringLiteral("character_summary"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    auto* column = new QVBoxLayout(dialog);
    auto* title = new QHBoxLayout;
    title->addWidget(new TabletopAvatar(character.name, character.avatarUrl, character.isNpc(), 40));
    auto* name = new QLabel(character.name);
    name->setStyleSheet(QStringLiteral("font-size: 16px; font-weight: bold;"));
    title->addWidget(name, 1);
    column->addLayout(title);
    QStringList parts;
    // Race, class and level are left out for an NPC, whose line then consists of its conditions
    // alone and may be empty. Missing or blank sheet entries are skipped so that no stray
    // separators appear.
    if (!character.isNpc()) {
        for (const char* key : {"race", "class_name"})
            if (const QString value = textEntry(character.data, key); !value.isEmpty())
                parts << value;
        parts << l10n::trArgs(QStringLiteral("dndpanel_level_full"),
                              {{"level", QString::number(character.level())}});
    }
    parts << conditionsOf(character);
    QLabel* line = mutedLabel(parts.join(QStringLiteral(" • ")), 13);
    line->setObjectName(QStringLiteral("character_summary_line"));
    line->setWordWrap(true);
    column->addWidget(line);
    auto* buttons = new QDialogButtonBox;
    QPushButton* close = buttons->addButton(l10n::tr(QStringLiteral("close")), QDialogButtonBox::AcceptRole);
    close->setObjectName(QStringLiteral("character_summary_close"));
    connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    column->addWidget(buttons);
    placeOverWindow(*dialog);
    dialog->open();
}

// The list order is the menu order. Showing needs a picture address that is more than spaces,
// assigning needs the DM, and experience needs both the DM and a character that is not an NPC. A
// player therefore sees edit and delete, plus show if there is a picture.
QStringList GameChannelPanel::menuEntries(const Character& character) const {
    QStringList entries{QStringLiteral("edit")};
    if (!character.avatarUrl.trimmed().isEmpty())
        entries << QStringLiteral("show");
    if (isDm())
        entries << QStringLiteral("assign");
    if (isDm() && !character.isNpc())
        entries << QStringLiteral("xp");
    entries << QStringLiteral("delete");
    return entries;
}

// The coroutines started here take the character by value, so their copy lives in their own frame.
// The reference passed in belongs to the menu's handler and may be gone after their first wait.
void GameChannelPanel::runMenuEntry(const Character& character, const QString& entry) {
    if (entry == u"edit")
        openCharacter(character, true);
    else if (entry == u"show")
        spawn(showCharacterImage(character), this, QStringLiteral("sharing a picture"));
    else if (entry == u"assign")
        spawn(assignOwner(character), this, QStringLiteral("assigning a character"));
    else if (entry == u"xp")
        spawn(grantXp(character), this, QStringLiteral("granting experience"));
    else if (entry == u"delete")
        spawn(confirmDelete(character), this, QStringLiteral("deleting a character"));
}

// Only the data part of the change is filled in, with the full sheet as the tile knew it. The
// result is not looked at here.
void GameChannelPanel::setVisibility(const Character& character, const QString& visibility) {
    CharacterChanges changes;
    changes.data = withVisibility(character, visibility);
    spawn<std::optional<Character>>(_providers.notifier().update(_channel.id, character.id, changes), nullptr,
                                    QStringLiteral("changing a character's visibility"),
                                    [](std::optional<Character>) {});
}

// Gets a new character either from the createCharacter seam or from a small name dialog, then
// opens it. The shown object is made before the first wait and tested after the waits, before the
// panel is touched again.
QCoro::Task<> GameChannelPanel::create() {
    StillShown shown(this);
    std::optional<Character> created;
    if (_seams.createCharacter) {
        created = co_await _seams.createCharacter(this, _channel.id);
    } else {
        // Until the wizard exists: a name, and an empty sheet the sheet view fills in later.
        auto* dialog = new QDialog(window());
        dialog->setObjectName(QStringLiteral("character_name_dialog"));
        auto* column = new QVBoxLayout(dialog);
        auto* field = new QLineEdit;
        field->setObjectName(QStringLiteral("character_name_field"));
        field->setPlaceholderText(l10n::tr(QStringLiteral("dndcreate_name_label")));
        column->addWidget(field);
        auto* buttons = new QDialogButtonBox(QDialogButtonBox::Cancel);
        buttons->button(QDialogButtonBox::Cancel)->setText(l10n::tr(QStringLiteral("cancel")));
        QPushButton* ok =
            buttons->addButton(l10n::tr(QStringLiteral("create")), QDialogButtonBox::AcceptRole);
        connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
        connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
        connect(field, &QLineEdit::returnPressed, ok, &QPushButton::click);
        column->addWidget(buttons);
        // The window owns the dialog and may destroy it during the wait. The field is the dialog's
        // child, so the guard decides for both whether the text can be read, and the cleanup
        // stands before the early return so that a cancelled dialog goes away too.
        QPointer<QDialog> guard(dialog);
        const std::optional<int> answer = co_await openDialogAndWait(dialog);
        const QString name = guard ? field->text().trimmed() : QString();
        if (guard)
            dialog->deleteLater();
        // An empty answer, a cancel and a name made only of spaces all end here, and nothing is
        // stored.
        if (!shown || answer != QDialog::Accepted || name.isEmpty())
            co_return;
        Json sheet = Json::object();
        sheet["level"] = 1;
        created = co_await _providers.notifier().create(_channel.id, name, sheet);
    }
    if (!shown || !created)
        co_return;
    openCharacter(*created);
}

QCoro::Task<> GameChannelPanel::addMonster() {
    StillShown shown(this);
    const std::optional<PickedMonster> picked = co_await pickMonster(this);
    if (!shown || !picked)
        co_return;
    co_await createMonster(*picked);
}

// Turns a picked monster into an NPC's sheet. The choice is either the monster's full JSON,
// converted at once, or a reference whose data must be fetched by index first. It is taken by
// value so that the pointer into it stays valid across the waits. An exception from fetching or
// converting ends in a notice.
QCoro::Task<> GameChannelPanel::createMonster(PickedMonster picked) {
    StillShown shown(this);
    try {
        std::optional<Character> created;
        std::optional<QString> picture;
        if (const Json* monster = std::get_if<Json>(&picked)) {
            // A missing name, or one that is not text, is replaced by the translated default.
            const auto name = monster->find("name");
            const QString title = name != monster->end() && name->is_string()
                                      ? jsonToQString(*name)
                                      : l10n::tr(QStringLiteral("dndpanel_monster_default_name"));
            created = co_await _providers.notifier().create(_channel.id, title,
                                                            SrdService::fiveToolsMonsterToSheet(*monster));
            if (created)
                picture = SrdService::fiveToolsTokenUrl(*monster);
        } else {
            const SrdMonsterRef ref = std::get<SrdMonsterRef>(picked);
            const Json fetched = co_await SrdService::monster(ref.index);
            if (!shown)
                co_return;
            created = co_await _providers.notifier().create(_channel.id, ref.name,
                                                            SrdService::monsterToSheet(fetched));
            if (created)
                picture = SrdService::monsterImageUrl(fetched);
        }
        // The picture goes in a second step because the update needs the id that only the stored
        // character has. The result of this step is not checked, so the monster stays in the list
        // even if its picture could not be set.
        if (created && picture) {
            CharacterChanges changes;
            changes.avatarUrl = *picture;
            co_await _providers.notifier().update(_channel.id, created->id, changes);
        }
        if (shown && !created)
            showTransientNotice(l10n::tr(QStringLiteral("dndpanel_add_monster_failed")));
    } catch (const std::exception& error) {
        if (shown)
            showTransientNotice(l10n::trArgs(QStringLiteral("dndpanel_source_error"),
                                             {{"error", QString::fromUtf8(error.what())}}));
    }
}

// Lets the user pick a member from a list and stores that member's id as the new owner. The
// members stay in this coroutine's frame while the dialog is open, so a row number still fits the
// same list afterwards.
QCoro::Task<> GameChannelPanel::assignOwner(Character character) {
    StillShown shown(this);
    const QList<MemberEntry> members = co_await _providers.characterService().listMembers();
    if (!shown)
        co_return;
    if (members.isEmpty()) {
        showTransientNotice(l10n::tr(QStringLiteral("dndpanel_no_members")));
        co_return;
    }
    auto* dialog = new QDialog(window());
    dialog->setObjectName(QStringLiteral("assign_owner_dialog"));
    dialog->setWindowTitle(l10n::trArgs(QStringLiteral("dndpanel_assign_title"), {{"name", character.name}}));
    auto* column = new QVBoxLayout(dialog);
    auto* title = new QLabel(dialog->windowTitle());
    title->setStyleSheet(QStringLiteral("font-weight: bold;"));
    column->addWidget(title);
    auto* list = new QListWidget;
    list->setObjectName(QStringLiteral("assign_owner_list"));
    for (const MemberEntry& member : members)
        list->addItem(member.first);
    column->addWidget(list);
    // The row is sent as row + 1 because 0 is the code of a dismissed dialog. The first row closes
    // with 1 and the third with 3, which is turned back into members[2] below.
    connect(list, &QListWidget::itemClicked, dialog,
            [dialog, list](QListWidgetItem* item) { dialog->done(list->row(item) + 1); });
    QPointer<QDialog> guard(dialog);
    const std::optional<int> answer = co_await openDialogAndWait(dialog);
    if (guard)
        dialog->deleteLater();
    // Stops on no answer, on a dismissal (0) and on a number beyond the list, so the index that
    // follows is within 0 and size - 1.
    if (!shown || !answer || *answer < 1 || *answer > members.size())
        co_return;
    const MemberEntry member = members[*answer - 1];
    CharacterChanges changes;
    changes.ownerUserId = member.second;
    const std::optional<Character> updated =
        co_await _providers.notifier().update(_channel.id, character.id, changes);
    if (!shown)
        co_return;
    showTransientNotice(updated ? l10n::trArgs(QStringLiteral("dndpanel_assigned"), {{"owner", member.first}})
                                : l10n::tr(QStringLiteral("dndpanel_assign_failed")));
}

QCoro::Task<> GameChannelPanel::showCharacterImage(Character character) {
    StillShown shown(this);
    // Trimmed in the same way as in menuEntries, so an address of spaces counts as no picture in
    // both places.
    const QString url = character.avatarUrl.trimmed();
    if (url.isEmpty())
        co_return;
    const bool sent = co_await MessageService::instance().sendMessage(_channel.id, QString(), url);
    if (!shown)
        co_return;
    showTransientNotice(
        l10n::tr(sent ? QStringLiteral("dndleft_shared_to_chat") : QStringLiteral("dndleft_share_failed")));
}

QCoro::Task<> GameChannelPanel::confirmDelete(Character character) {
    StillShown shown(this);
    ConfirmQuestion question;
    question.name = QStringLiteral("character_delete");
    question.title = l10n::trArgs(QStringLiteral("dndpanel_delete_title"), {{"name", character.name}});
    question.text = l10n::tr(QStringLiteral("dndpanel_delete_irreversible"));
    question.cancelText = l10n::tr(QStringLiteral("cancel"));
    question.confirmText = l10n::tr(QStringLiteral("delete"));
    question.destructive = true;
    // Waits for the user's decision before anything is removed. A deletion that works gives no
    // message of its own; only a failure is announced, and only if the panel is still shown.
    const bool yes = co_await ConfirmDialog::ask(this, question);
    if (!shown || !yes)
        co_return;
    const bool deleted = co_await _providers.notifier().remove(_channel.id, character.id);
    if (shown && !deleted)
        showTransientNotice(l10n::tr(QStringLiteral("dndpanel_delete_failed")));
}

// Asks for an amount and leaves the arithmetic and the storing to grantXpAmount. The Return key
// accepts the dialog just as the grant button does.
QCoro::Task<> GameChannelPanel::grantXp(Character character) {
    StillShown shown(this);
    auto* dialog = new QDialog(window());
    dialog->setObjectName(QStringLiteral("grant_xp_dialog"));
    auto* column = new QVBoxLayout(dialog);
    auto* title =
        new QLabel(l10n::trArgs(QStringLiteral("dndpanel_grant_xp_title"), {{"name", character.name}}));
    title->setStyleSheet(QStringLiteral("font-weight: bold;"));
    column->addWidget(title);
    auto* field = new QLineEdit;
    field->setObjectName(QStringLiteral("grant_xp_amount"));
    field->setPlaceholderText(l10n::tr(QStringLiteral("dndpanel_xp_amount")));
    // This only suggests a keyboard to the input method and does not restrict the text, so the
    // amount still has to be parsed and may turn out not to be a number.
    field->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    column->addWidget(field);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Cancel);
    buttons->button(QDialogButtonBox::Cancel)->setText(l10n::tr(QStringLiteral("cancel")));
    buttons->addButton(l10n::tr(QStringLiteral("dndpanel_grant")), QDialogButtonBox::AcceptRole);
    connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    connect(field, &QLineEdit::returnPressed, dialog, &QDialog::accept);
    column->addWidget(buttons);
    field->setFocus();
    QPointer<QDialog> guard(dialog);
    const std::optional<int> answer = co_await openDialogAndWait(dialog);
    // Read before the dialog is released, since the field goes with it.
    QString text = guard ? field->text().trimmed() : QString();
    if (guard)
        dialog->deleteLater();
    if (!shown || answer != QDialog::Accepted)
        co_return;
    bool ok = false;
    // Text that is no whole number, or does not fit in 64 bits, becomes 0, which grantXpAmount
    // ignores. A minus sign is accepted, so -50 takes experience away.
    const qint64 amount = text.toLongLong(&ok);
    co_await grantXpAmount(character, ok ? amount : 0);
}

QCoro::Task<> GameChannelPanel::grantXpAmount(Character character, qint64 amount) {
    StillShown shown(this);
    if (amount == 0)
        co_return;
    Json data = character.data;
    // A missing xp entry counts as 0. For example, 250 on the sheet and a grant of 100 store 350.
    // The level is left alone: a level 1 character with 350 has passed the 300 mark, so its tile
    // merely shows the level-up hint.
    const qint64 total = sheetInteger(data, "xp", 0) + amount;
    data["xp"] = total;
    CharacterChanges changes;
    changes.data = data;
    const std::optional<Character> updated =
        co_await _providers.notifier().update(_channel.id, character.id, changes);
    // Announced only once stored: the table must not read of experience the sheet never got.
    if (!updated)
        co_return;
    const QString announcement = l10n::trArgs(
        QStringLiteral("dndpanel_xp_announce"),
        {{"name", character.name}, {"amount", QString::number(amount)}, {"total", QString::number(total)}});
    co_await MessageService::instance().sendMessage(_channel.id, announcement);
}

// Builds the encounter from the selection, stores it, and then lets the players see the NPCs that
// were hidden. The combatants are copied before the first wait, so later changes to the list or
// the selection do not alter who takes part.
QCoro::Task<> GameChannelPanel::startEncounter() {
    StillShown shown(this);
    if (!_selection || _selection->isEmpty())
        co_return;
    const RandomSource random = freshDiceRandom();
    const QSet<QString> chosen = *_selection;
    QList<Character> combatants;
    Encounter encounter;
    encounter.started = true;
    // Going through the list instead of the set gives the participants the panel's data order and
    // drops chosen ids that are no longer listed.
    for (const Character& character : listed()) {
        if (!chosen.contains(character.id))
            continue;
        combatants << character;
        EncounterParticipant participant{character.id, character.name, character.avatarUrl, std::nullopt,
                                         character.isNpc()};
        // Initiative is rolled here for NPCs only: a 14 on the d20 with an abilityMod of 2 gives
        // 16. For the others it stays unset.
        if (participant.isNpc)
            participant.initiative = rollDie(random, 20) + character.abilityMod();
        encounter.participants << participant;
    }
    const bool stored = co_await _providers.encounterService().putEncounter(_channel.id, encounter);
    if (!shown)
        co_return;
    // Leaves the selection as it was, so the same fighters can be started again without being
    // picked anew.
    if (!stored) {
        showTransientNotice(l10n::tr(QStringLiteral("dndpanel_start_combat_failed")));
        co_return;
    }
    // Runs only after the encounter is stored, so a failed start reveals nobody. Hidden NPCs move
    // up to summary, while those already at summary or full keep their setting.
    for (const Character& combatant : combatants) {
        if (!combatant.isNpc() || combatant.visibility() != u"hidden")
            continue;
        CharacterChanges changes;
        changes.data = withVisibility(combatant, QStringLiteral("summary"));
        co_await _providers.notifier().update(_channel.id, combatant.id, changes);
        if (!shown)
            co_return;
    }
    // The selection ends last, and the refresh brings back the normal tiles and footer.
    _selection.reset();
    refresh();
}

} // namespace belmiq
