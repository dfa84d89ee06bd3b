/*
 * Provides the dice tray: it rolls a chosen number of dice, animates them and either posts the
 * result to a channel or shows it privately. Free functions do the rolling and wording without any
 * widget, and the tray supplies count, mode, roller and visibility. The setters store a value and
 * call refresh(), which brings the controls back in line with the state. Visibility is the
 * exception: it lives in RollSettings, outside the tray, and its change signal triggers the
 * refresh. A die button leads to roll(), which starts the animation first and then picks the chat
 * or the private dialog.
 */
#include "features/dnd/widgets/dice_box.h"

#include "core/constants/app_colors.h"
#include "core/l10n/translations.h"
#include "core/services/message_service.h"
#include "core/theme/follow_palette.h"
#include "core/utils/clock.h"
#include "core/utils/spawn.h"
#include "features/dnd/dnd_theme.h"
#include "features/dnd/models/rule_tables.h"
#include "features/dnd/utils/dice_expression.h"
#include "features/dnd/widgets/dice_animation.h"
#include "features/dnd/widgets/tabletop_kit.h"

#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace belmiq {

namespace {

void followDividerColour(QFrame* line) {
    followPalette(line, [line] { line->setStyleSheet(QStringLiteral("background: %1;").arg(AppColors::divider().name())); });
}

} // namespace

// Fills three lists: kept has one value per die, while shown and flags run in parallel and hold
// two entries per die when the mode is not 0. With count 2, mode 1 and throws of 7, 15, 12, 12,
// kept is 15, 12 and the flags are false, true, true, false, for a total of 27. The animation
// depends on the two throws of a pair being adjacent.
DiceBoxRoll rollDiceBox(int count, int mode, qint64 sides, const RandomSource& random) {
    DiceBoxRoll roll;
    for (int i = 0; i < count; ++i) {
        const qint64 first = rollDie(random, sides);
        if (mode == 0) {
            roll.kept << first;
            roll.shown << first;
            roll.flags << true;
            continue;
        }
        const qint64 second = rollDie(random, sides);
        // Both comparisons accept equality, so on a tie the first throw counts and the second is
        // dropped. Exactly one throw of each pair is kept.
        const bool firstCounts = mode > 0 ? first >= second : first <= second;
        roll.kept << (firstCounts ? first : second);
        roll.shown << first << second;
        roll.flags << firstCounts << !firstCounts;
    }
    for (qint64 die : roll.kept)
        roll.total += die;
    roll.label = diceBoxLabel(count, sides, mode);
    return roll;
}

// The count is left out for a single die: one die with mode 0 gives "d20", and three with mode -1
// give "3×d20 ⬇".
QString diceBoxLabel(int count, qint64 sides, int mode) {
    QString label = count > 1 ? QString::number(count) + QStringLiteral("×") : QString();
    label += QStringLiteral("d") + QString::number(sides);
    if (mode > 0)
        label += QStringLiteral(" ⬆");
    else if (mode < 0)
        label += QStringLiteral(" ⬇");
    return label;
}

// Two d6 showing 4 and 5, rolled as Mira, give "🎲 **Mira** · 2×d6: **9**  ([4, 5])". The bracketed
// list needs more than one kept die, so a single die with advantage posts the kept value without
// mentioning the dropped one.
QString diceBoxChatText(const std::optional<QString>& rollAs, const DiceBoxRoll& roll) {
    QString text = QStringLiteral("🎲 ");
    if (rollAs)
        text += QStringLiteral("**") + *rollAs + QStringLiteral("** · ");
    text += roll.label + QStringLiteral(": **") + QString::number(roll.total) + QStringLiteral("**");
    if (roll.kept.size() > 1) {
        QStringList dice;
        for (qint64 die : roll.kept)
            dice << QString::number(die);
        text += QStringLiteral("  ([") + dice.join(QStringLiteral(", ")) + QStringLiteral("])");
    }
    return text;
}

DiceBox::DiceBox(QString channelId, std::optional<QString> dmUserId, QStringList characterNames,
                 QWidget* parent)
    : QWidget(parent)
    , _channelId(std::move(channelId))
    , _dmUserId(std::move(dmUserId))
    , _characterNames(std::move(characterNames)) {
    setObjectName(QStringLiteral("dice_box"));
    setAttribute(Qt::WA_StyledBackground);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(10, 8, 10, 8);
    column->setSpacing(6);

    auto* header = new QHBoxLayout;
    auto* title = new QLabel(l10n::tr(QStringLiteral("dnddice_title")));
    title->setObjectName(QStringLiteral("dice_box_title"));
    followPalette(title, [title] {
        title->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 11px; letter-spacing: 1px; color: %1;")
                                 .arg(DndColors::parchment().name()));
    });
    header->addWidget(title);
    header->addStretch();
    _minus = tabletopIconButton(QStringLiteral("dice_count_minus"), QStringLiteral("minus"), QString());
    // The handler reads the count at click time and may ask for a value out of range; setCount()
    // does the clamping.
    connect(_minus, &QToolButton::clicked, this, [this] { setCount(_count - 1); });
    _countLabel = new QLabel;
    _countLabel->setObjectName(QStringLiteral("dice_count"));
    followPalette(_countLabel, [count = _countLabel] {
        count->setStyleSheet(QStringLiteral("font-weight: 600; color: %1;").arg(AppColors::onSurface().name()));
    });
    _plus = tabletopIconButton(QStringLiteral("dice_count_plus"), QStringLiteral("add"), QString());
    connect(_plus, &QToolButton::clicked, this, [this] { setCount(_count + 1); });
    header->addWidget(_minus);
    header->addWidget(_countLabel);
    header->addWidget(_plus);
    column->addLayout(header);

    auto* grid = new QGridLayout;
    grid->setSpacing(6);
    const QList<qint64> sizes{4, 6, 8, 10, 12, 20, 100};
    for (int i = 0; i < sizes.size(); ++i) {
        const qint64 sides = sizes[i];
        auto* die = new QPushButton(QStringLiteral("d") + QString::number(sides));
        die->setObjectName(QStringLiteral("dice_d%1").arg(sides));
        die->setCursor(Qt::PointingHandCursor);
        followPalette(die, [die] { die->setStyleSheet(outlinedButtonStyle(AppColors::primary())); });
        connect(die, &QPushButton::clicked, this, [this, sides] { roll(sides); });
        // Four buttons to a row: d4 to d10 fill the first, and d12, d20 and d100 start the second.
        grid->addWidget(die, i / 4, i % 4);
    }
    column->addLayout(grid);

    auto* divider = new QFrame;
    divider->setFixedHeight(1);
    followDividerColour(divider);
    column->addWidget(divider);

    auto* settings = new QHBoxLayout;
    settings->setSpacing(4);
    // The order is part of the logic. Index i stands for mode 1 - i, so 0, 1, 2 mean 1, 0, -1, and
    // refresh() uses the same mapping and a colour list in the same order. Reordering the buttons
    // means changing all of them.
    _modes = {toggle(QStringLiteral("dice_mode_advantage"), QStringLiteral("up2"),
                     l10n::tr(QStringLiteral("dndroll_advantage"))),
              toggle(QStringLiteral("dice_mode_normal"), QStringLiteral("dash"),
                     l10n::tr(QStringLiteral("dndroll_normal"))),
              toggle(QStringLiteral("dice_mode_disadvantage"), QStringLiteral("down2"),
                     l10n::tr(QStringLiteral("dndroll_disadvantage")))};
    for (int i = 0; i < _modes.size(); ++i) {
        connect(_modes[i], &QToolButton::clicked, this, [this, i] { setMode(1 - i); });
        settings->addWidget(_modes[i]);
    }
    auto* separator = new QFrame;
    separator->setFixedSize(1, 18);
    followDividerColour(separator);
    settings->addWidget(separator);
    // Must stay in the numeric order of RollVisibility, because refresh() compares the enum value
    // with the position of the button in the list.
    const QList<std::pair<RollVisibility, QString>> visibilities{
        {RollVisibility::everyone, QStringLiteral("globe")},
        {RollVisibility::gm, QStringLiteral("shield")},
        {RollVisibility::roller, QStringLiteral("eye_off")}};
    for (const auto& [visibility, icon] : visibilities) {
        QToolButton* button = toggle(QStringLiteral("dice_visibility_") + rollVisibilityId(visibility), icon,
                                     rollVisibilityName(visibility));
        // Changes the shared setting and not a field of the tray. The highlight moves when
        // visibilityChanged arrives through the connection made further down.
        connect(button, &QToolButton::clicked, this, [v = visibility] { RollSettings::setVisibility(v); });
        _visibilities << button;
        settings->addWidget(button);
    }
    // Either the character box or the visibility label is created, depending on whether there are
    // names, so refresh() has to test both pointers.
    if (!_characterNames.isEmpty()) {
        _rollAsBox = new QComboBox;
        _rollAsBox->setObjectName(QStringLiteral("dice_roll_as"));
        // Sized to its longest entry, a long character name would widen the whole panel.
        _rollAsBox->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        _rollAsBox->setMinimumContentsLength(12);
        // The first entry carries no data and stands for rolling as oneself. The entries after it
        // store the bare name as data, because their visible text is a translated phrase that
        // could not be matched against the name.
        _rollAsBox->addItem(l10n::tr(QStringLiteral("dnddice_rolls_as_you")));
        for (const QString& name : _characterNames)
            _rollAsBox->addItem(l10n::trArgs(QStringLiteral("dnddice_rolls_as"), {{"name", name}}), name);
        _rollAsBox->setCursor(Qt::PointingHandCursor);
        followPalette(_rollAsBox, [box = _rollAsBox] {
            box->setStyleSheet(
                QStringLiteral(
                    "QComboBox { background: %1; color: %2; border: 1px solid %3; border-radius: 6px;"
                    " padding: 3px 8px; font-size: 12px; }"
                    "QComboBox::drop-down { border: none; width: 18px; }"
                    "QComboBox QAbstractItemView { background: %4; color: %2; selection-background-color: %5; }")
                    .arg(AppColors::inputFill().name(QColor::HexArgb), AppColors::onSurface().name(),
                         AppColors::onSurface24().name(QColor::HexArgb), AppColors::cardBackground().name(),
                         AppColors::selected().name(QColor::HexArgb)));
        });
        // Qt emits activated only when the user picks an entry, not for setCurrentIndex(). That
        // lets refresh() set the index without ending up in setRollAs() again.
        connect(_rollAsBox, &QComboBox::activated, this, [this](int index) {
            setRollAs(index <= 0 ? std::nullopt : std::optional(_rollAsBox->itemData(index).toString()));
        });
        settings->addStretch();
    } else {
        _visibilityName = new QLabel;
        _visibilityName->setObjectName(QStringLiteral("dice_visibility_name"));
        _visibilityName->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        followPalette(_visibilityName, [name = _visibilityName] {
            name->setStyleSheet(QStringLiteral("color: %1; font-size: 11px;").arg(AppColors::textSecondary().name()));
        });
        settings->addWidget(_visibilityName, 1);
    }
    column->addLayout(settings);
    // Who rolls takes a row of its own: beside seven toggles a side panel leaves it no room to be read.
    if (_rollAsBox)
        column->addWidget(_rollAsBox);
    // Connected to the shared settings object, so a change made elsewhere also updates this tray.
    connect(&RollSettings::instance(), &RollSettings::visibilityChanged, this, &DiceBox::refresh);
    // The tray keeps its count, mode and roller across a palette change; only its colours change.
    followPalette(this, [this] {
        const DndBorder gold = DndColors::goldBorder();
        setStyleSheet(QStringLiteral("#dice_box { border: %1px solid %2; border-radius: 8px; background: %3; }")
                          .arg(QString::number(gold.width), gold.color.name(QColor::HexArgb),
                               AppColors::cardBackground().name()));
        // The toggles have their colours baked into style sheets by refresh(), so a palette change
        // has to run it again. Registration comes last in the constructor because refresh() uses
        // the count label and both count buttons without testing them.
        refresh();
    });
}

QToolButton* DiceBox::toggle(const QString& objectName, const QString& icon, const QString& tooltip) {
    QToolButton* button = tabletopIconButton(objectName, icon, tooltip);
    button->setIconSize(QSize(12, 12));
    button->setFixedSize(22, 22);
    return button;
}

// Keeps the count between 1 and 10. refresh() disables the minus and plus buttons at the same
// limits, so a change of range has to be made in both places.
void DiceBox::setCount(int count) {
    _count = std::clamp(count, 1, 10);
    refresh();
}

void DiceBox::setMode(int mode) {
    _mode = std::clamp(mode, -1, 1);
    refresh();
}

// An empty optional means rolling as oneself, which leaves the name out of the chat text.
void DiceBox::setRollAs(std::optional<QString> name) {
    _rollAs = std::move(name);
    refresh();
}

// Rewrites the controls from the current state and stores nothing in the tray, so it can be called
// repeatedly and after any change.
void DiceBox::refresh() {
    _countLabel->setText(QStringLiteral("×") + QString::number(_count));
    _minus->setEnabled(_count > 1);
    _plus->setEnabled(_count < 10);
    const QList<QColor> modeColours{QColor::fromRgba(0xFF4CAF50), AppColors::primary(),
                                    QColor::fromRgba(0xFFE53935)};
    // Colours are written as HexArgb because a plain name() drops the alpha, and the translucent
    // fill would come out solid.
    const auto highlight = [](QToolButton* button, bool on, QColor colour, double alpha) {
        QColor fill = colour;
        fill.setAlphaF(float(alpha));
        QColor faint = AppColors::onSurface24();
        button->setStyleSheet(
            QStringLiteral("QToolButton { background: %1; border: %2px solid %3; border-radius: 6px;"
                           " padding: 3px; } QToolButton:hover { background: %4; }")
                .arg(on ? fill.name(QColor::HexArgb) : QStringLiteral("transparent"),
                     on ? QStringLiteral("1.2") : QStringLiteral("0.6"),
                     (on ? colour : faint).name(QColor::HexArgb), AppColors::hover().name(QColor::HexArgb)));
        // A click on a checkable button flips its checked state by itself. For the modes,
        // setMode() ends in this call, so clicking the active mode again leaves it checked.
        button->setChecked(on);
    };
    for (int i = 0; i < _modes.size(); ++i) {
        _modes[i]->setCheckable(true);
        highlight(_modes[i], _mode == 1 - i, modeColours[i], 0.25);
    }
    const RollVisibility current = RollSettings::visibility();
    for (int i = 0; i < _visibilities.size(); ++i) {
        _visibilities[i]->setCheckable(true);
        highlight(_visibilities[i], int(current) == i, AppColors::primary(), 0.2);
    }
    if (_rollAsBox) {
        const int index = _rollAs ? _rollAsBox->findData(*_rollAs) : 0;
        // findData() returns -1 for a name that is not in the list, and the lower bound turns that
        // into the first entry.
        _rollAsBox->setCurrentIndex(std::max(0, index));
    }
    if (_visibilityName)
        _visibilityName->setText(rollVisibilityName(current));
}

// The dice are thrown once, and the animation, the chat text and the private dialog all use that
// same result. A random source set on the tray takes precedence; otherwise each roll gets a fresh
// one.
void DiceBox::roll(qint64 sides) {
    const DiceBoxRoll thrown = rollDiceBox(_count, _mode, sides, _random ? _random : freshDiceRandom());
    showDiceRollAnimation(this, thrown.label, thrown.shown, sides, thrown.flags);
    const QString text = diceBoxChatText(_rollAs, thrown);
    RollVisibility visibility = RollSettings::visibility();
    // A roll for the game master's eyes with no game master stays with the roller.
    if (visibility == RollVisibility::gm && (!_dmUserId || _dmUserId->isEmpty()))
        visibility = RollVisibility::roller;
    if (visibility == RollVisibility::roller) {
        showLocal(thrown, sides);
        // An empty text tells listeners that nothing was sent. The signal goes out at once, before
        // the delayed dialog opens.
        emit rolled(thrown, QString());
        return;
    }
    // A roll for the game master has the recipient's id in front of the ordinary text: with id 42
    // the message starts with "[dmroll:42]🎲 ". A roll for everyone is sent without a prefix.
    const QString sent =
        visibility == RollVisibility::gm ? QStringLiteral("[dmroll:") + *_dmUserId + u']' + text : text;
    // Sending finishes later, and the tray may have been destroyed by then. The guarded pointer
    // turns null in that case and the signal is skipped.
    QPointer<DiceBox> box(this);
    spawn<bool>(MessageService::instance().sendMessage(_channelId, sent), nullptr,
                QStringLiteral("sending a roll"), [box, thrown, sent](bool) {
                    if (box)
                        emit box->rolled(thrown, sent);
                });
}

// Takes the roll by value because the caller's copy is gone before the timer fires. The delay
// leaves time for the animation that roll() has already started.
void DiceBox::showLocal(DiceBoxRoll roll, qint64 sides) {
    QPointer<DiceBox> box(this);
    Clock::instance().singleShot(kPrivateResultDelayMs, this, [box, roll, sides] {
        if (!box)
            return;
        const QString title =
            roll.label + QStringLiteral("  (") + l10n::tr(QStringLiteral("dnddice_private")) + u')';
        // Passes the kept dice, so throws dropped by advantage or disadvantage appear in the
        // animation but not in this dialog.
        spawn(showRollResultDialog(box, title, roll.total, roll.kept, sides), box,
              QStringLiteral("showing a private roll"));
    });
}

} // namespace belmiq
