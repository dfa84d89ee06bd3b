/*
 * Builds the quest part of the rewards screen out of quests that are already loaded. QuestSection
 * counts the finished quests for its header and bar, then makes one QuestCard per quest and asks
 * the caller's chooser for the action of each open one. A card composes labels and small painted
 * boxes once, in its constructor, and draws only its frame itself. The painted boxes hold copies
 * of the data they draw, so the cards do not depend on the quest list afterwards. Changed quests
 * therefore need a new section.
 */
#include "features/rewards/widgets/quest_list.h"

#include "core/constants/app_colors.h"
#include "core/l10n/translations.h"
#include "core/theme/app_fonts.h"
#include "core/theme/color_math.h"
#include "features/rewards/widgets/reward_card.h"
#include "features/rewards/widgets/reward_paint.h"
#include "shared/hats/hat_catalog.h"
#include "shared/hats/hat_glyph.h"
#include "shared/rewards/reward_texts.h"
#include "shared/weapons/weapon_catalog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>
#include <algorithm>

namespace belmiq {

namespace {

// Style sheets read #AARRGGBB, so this form keeps the alpha that plain name() would drop. White at
// alpha 0.18, for example, becomes #2effffff.
QString cssColour(const QColor& colour) {
    return colour.name(QColor::HexArgb);
}

} // namespace

QLabel* questPill(const QString& text) {
    auto* pill = new QLabel(text);
    QColor fill = AppColors::primary();
    fill.setAlphaF(0.18);
    QFont font = appFont(11);
    font.setBold(true);
    pill->setFont(font);
    pill->setStyleSheet(
        QStringLiteral("QLabel { background: %1; color: %2; border-radius: 10px; padding: 2px 8px; }")
            .arg(cssColour(fill), cssColour(AppColors::primaryLight())));
    return pill;
}

namespace {

// Draws a disc tinted in the given colour with the reward's picture on it. A finished quest gets a
// glow, stronger tints and the picture in colour; an open one gets weak tints and a faded grey
// picture.
void paintQuestTrophy(QPainter& painter, const QRectF& box, const RewardItem& item, const QColor& colour,
                      bool done) {
    const QPointF c = box.center();
    const qreal r = box.width() / 2;
    if (done) {
        // The gradient is constant up to its first stop and then fades out. For a box 52 wide, r
        // is 26 and the glow's radius 31.2, so the fade runs from 0.7 * 31.2 = 21.84 to 31.2.
        QRadialGradient glow(c, r * 1.2);
        glow.setColorAt(0.7, withAlpha(colour, 0.35));
        glow.setColorAt(1, withAlpha(colour, 0));
        painter.setPen(Qt::NoPen);
        painter.setBrush(glow);
        painter.drawEllipse(c, r * 1.2, r * 1.2);
    }
    QRadialGradient fill(c, r);
    fill.setColorAt(0, withAlpha(colour, done ? 0.30 : 0.10));
    fill.setColorAt(1, withAlpha(colour, done ? 0.08 : 0.02));
    painter.setBrush(fill);
    painter.setPen(QPen(withAlpha(colour, done ? 0.7 : 0.25), 1.5));
    // The pen is 1.5 wide and straddles the path, so a radius smaller by 0.75 puts the ring's
    // outer edge exactly on r.
    painter.drawEllipse(c, r - 0.75, r - 0.75);
    // Null for other kinds and for a weapon id the catalogue does not know; the picture then falls
    // to the voucher or the hat branch below.
    const Weapon* weapon = item.kind == u"weapon" ? weaponById(item.ref) : nullptr;
    const bool voucher = item.id == QLatin1String(kBannerVoucherId);
    const qreal side = weapon || voucher ? 34 : 36;
    const QRectF glyph(c.x() - side / 2, c.y() - side / 2, side, side);
    // The picture goes through an image because greying works on pixels. It has two pixels per
    // unit, so a side of 34 gives 68 by 68 pixels, drawn at 34 by 34.
    QImage art(QSize(int(side * 2), int(side * 2)), QImage::Format_ARGB32_Premultiplied);
    art.setDevicePixelRatio(2);
    art.fill(Qt::transparent);
    {
        // The inner painter lives in its own block so that it has finished before the image is
        // read below.
        QPainter inner(&art);
        inner.setRenderHint(QPainter::Antialiasing);
        const QRectF local(0, 0, side, side);
        if (weapon)
            inner.drawImage(local, weaponArt(*weapon, int(side), 2));
        else if (voucher)
            paintVoucherGlyph(inner, local);
        else
            paintHatGlyph(inner, local, item.ref);
    }
    painter.save();
    // The opacity applies to the picture alone; save() and restore() keep it from whatever is
    // painted next.
    if (!done)
        painter.setOpacity(0.45);
    painter.drawImage(glyph.topLeft(), done ? art : greyscaleImage(art));
    painter.restore();
}

// The check mark takes the top 24 units, centred, and the word starts at 26. In the card's box of
// 40 by 44 that leaves 18 units for the text.
void paintDoneBadge(QPainter& painter, const QRectF& box) {
    const QColor success = AppColors::success();
    paintRewardCheckBadge(painter, QRectF(box.center().x() - 12, box.top(), 24, 24), success);
    QFont font = appFont(11);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(success);
    painter.drawText(QRectF(box.left(), box.top() + 26, box.width(), box.height() - 26),
                     Qt::AlignHCenter | Qt::AlignTop, l10n::tr(QStringLiteral("quest_done")));
}

// The trigger in the object name tells the chips of different quests apart.
QWidget* sparksBonusChip(qint64 sparks, const QString& trigger) {
    auto* chip = new QLabel(QStringLiteral("✦ ") + QString::number(sparks));
    chip->setObjectName(QStringLiteral("quest_sparks_") + trigger);
    QFont font = appFont(11);
    font.setWeight(QFont::ExtraBold);
    chip->setFont(font);
    chip->setStyleSheet(
        QStringLiteral("QLabel { background: %1; border: 1px solid %2; border-radius: 8px; color: %3; "
                       "padding: 0px 6px; }")
            .arg(cssColour(withAlpha(AppColors::primary(), 0.25)),
                 cssColour(withAlpha(AppColors::primaryLight(), 0.7)), cssColour(AppColors::onSurface())));
    return chip;
}

} // namespace

// Catalogue names win over the name stored in the item. An unknown hat or weapon id does not fail:
// it falls through to the voucher check and at last to item.name.
QString questItemName(const RewardItem& item) {
    if (item.kind == u"hat")
        if (const Hat* hat = hatById(item.ref))
            return hatDisplayName(*hat);
    if (item.kind == u"weapon")
        if (const Weapon* weapon = weaponById(item.ref))
            return weaponDisplayName(*weapon);
    if (item.id == QLatin1String(kBannerVoucherId))
        return l10n::tr(QStringLiteral("banner_voucher_name"));
    return item.name;
}

// A finished quest drops its action whatever the caller passes, so it gets no hand cursor and does
// not react to clicks.
QuestCard::QuestCard(const Quest& quest, QuestAction action, QWidget* parent)
    : QWidget(parent)
    , _done(quest.done)
    , _action(quest.done ? QuestAction() : std::move(action)) {
    setObjectName(QStringLiteral("quest_") + quest.trigger);
    const QColor rarity = rewardRarityColor(quest.item.rarity);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 10, 12, 10);
    row->setSpacing(12);
    // Copied because the painting lambda runs long after this constructor, when the caller's quest
    // may be gone.
    const RewardItem item = quest.item;
    const bool done = quest.done;
    row->addWidget(new PaintedBox(QSize(52, 52), [item, rarity, done](QPainter& painter, const QRectF& box) {
        paintQuestTrophy(painter, box, item, rarity, done);
    }));
    auto* column = new QVBoxLayout;
    column->setSpacing(4);
    auto* task = new QLabel(rewardReasonForOwner(quest.trigger));
    task->setObjectName(QStringLiteral("quest_task"));
    task->setWordWrap(true);
    QFont taskFont = appFont(13);
    taskFont.setWeight(QFont::DemiBold);
    task->setFont(taskFont);
    task->setStyleSheet(QStringLiteral("color: %1;")
                            .arg(cssColour(done ? AppColors::onSurface70()
                                                : AppColors::pick(Qt::white, QColor::fromRgba(0xFF1E1F22)))));
    column->addWidget(task);
    auto* reward = new QHBoxLayout;
    reward->setSpacing(6);
    auto* name = new QLabel(questItemName(quest.item));
    name->setObjectName(QStringLiteral("quest_item_name"));
    name->setFont(appFont(12));
    name->setStyleSheet(QStringLiteral("color: %1;").arg(cssColour(rewardTileMuted())));
    reward->addWidget(name);
    auto* rarityLabel = new QLabel(rewardRarityLabel(quest.item.rarity).toUpper());
    QFont rarityFont = appFont(10);
    rarityFont.setWeight(QFont::DemiBold);
    rarityLabel->setFont(rarityFont);
    rarityLabel->setStyleSheet(
        QStringLiteral("color: %1;").arg(cssColour(withAlpha(rarity, done ? 0.9 : 0.7))));
    reward->addWidget(rarityLabel);
    if (quest.sparks > 0)
        reward->addWidget(sparksBonusChip(quest.sparks, quest.trigger));
    reward->addStretch();
    column->addLayout(reward);
    // A target of 1 is either done or not, so a bar would say nothing; progress is shown for open
    // quests with larger targets, such as 3 of 10.
    if (!done && quest.progress && quest.progress->target > 1) {
        auto* progress = new QHBoxLayout;
        progress->setSpacing(8);
        progress->addWidget(new QuestBar(quest.progress->fraction(), 5));
        auto* label = new QLabel(questProgressLabel(quest.trigger, *quest.progress));
        label->setObjectName(QStringLiteral("quest_progress"));
        label->setFont(appFont(11));
        label->setStyleSheet(QStringLiteral("color: %1;").arg(cssColour(AppColors::primaryLight())));
        progress->addWidget(label);
        column->addLayout(progress);
    }
    row->addLayout(column, 1);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const bool hasAction = bool(_action);
    // The end of the row shows one of three states: done, open without an action (a lock) or open
    // with one (a chevron, which takes the layout direction). The flags are captured by value, as
    // the box paints later.
    row->addWidget(new PaintedBox(QSize(40, 44), [done, hasAction, rtl](QPainter& painter,
                                                                        const QRectF& box) {
        if (done)
            paintDoneBadge(painter, box);
        else if (!hasAction)
            paintLockIcon(painter, QRectF(box.center() - QPointF(8, 8), QSizeF(16, 16)), rewardTileMuted());
        else
            paintChevron(painter, QRectF(box.center() - QPointF(10, 10), QSizeF(20, 20)), rewardTileMuted(),
                         rtl);
    }));
    if (_action)
        setCursor(Qt::PointingHandCursor);
}

void QuestCard::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Half a pixel inwards, so that the 1-pixel border falls on whole pixels. Fill, tint and
    // border use the same frame and radius, so they cover each other exactly.
    const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setBrush(rewardTileSurface());
    painter.setPen(Qt::NoPen);
    painter.drawRoundedRect(frame, 13, 13);
    if (_done) {
        // A thin layer over the surface already painted, so the tile's own colour still shows
        // through.
        painter.setBrush(withAlpha(AppColors::success(), 0.07));
        painter.drawRoundedRect(frame, 13, 13);
    }
    painter.setPen(QPen(_done ? withAlpha(AppColors::success(), 0.45) : rewardTileBorder(), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(frame, 13, 13);
}

// Without an action the press is left unaccepted and passes on to the parent widget.
void QuestCard::mousePressEvent(QMouseEvent* event) {
    // Taken so that the release comes here, whichever label of the card was pressed.
    event->setAccepted(bool(_action));
}

// Requires the release to be inside the card, so dragging off it cancels the click.
void QuestCard::mouseReleaseEvent(QMouseEvent* event) {
    if (_action && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        _action();
}

// The chooser is used only during construction; the cards keep the actions it returns, not the
// chooser.
QuestSection::QuestSection(const QList<Quest>& quests, const QuestActionChooser& actionFor, QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("quest_section"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    const qsizetype done = std::count_if(quests.begin(), quests.end(), [](const Quest& q) { return q.done; });
    auto* header = new QHBoxLayout;
    header->setSpacing(8);
    // A small flag: a pole 4 units from the left and a triangle pointing right. In this box of 18
    // by 18 the pole runs from y = 2 to 17 and the triangle's tip is at (16, 6).
    header->addWidget(new PaintedBox(QSize(18, 18), [](QPainter& painter, const QRectF& box) {
        const QColor colour = AppColors::primaryLight();
        painter.setPen(QPen(colour, 1.6));
        painter.drawLine(QPointF(box.left() + 4, box.top() + 2), QPointF(box.left() + 4, box.bottom() - 1));
        painter.setPen(Qt::NoPen);
        painter.setBrush(colour);
        painter.drawPolygon(
            QPolygonF({QPointF(box.left() + 4.8, box.top() + 2.5), QPointF(box.right() - 2, box.top() + 6),
                       QPointF(box.left() + 4.8, box.top() + 10)}));
    }));
    auto* title = new QLabel(l10n::tr(QStringLiteral("quests_section")));
    QFont titleFont = appFont(15);
    titleFont.setBold(true);
    title->setFont(titleFont);
    title->setStyleSheet(QStringLiteral("color: %1;").arg(cssColour(AppColors::onSurface())));
    header->addWidget(title);
    header->addStretch();
    QLabel* pill = questPill(l10n::trArgs(QStringLiteral("quests_done_count"),
                                          {{QStringLiteral("n"), QString::number(done)},
                                           {QStringLiteral("total"), QString::number(quests.size())}}));
    pill->setObjectName(QStringLiteral("quests_done_count"));
    header->addWidget(pill);
    column->addLayout(header);
    auto* hint = new QLabel(l10n::tr(QStringLiteral("quests_hint")));
    hint->setWordWrap(true);
    hint->setStyleSheet(QStringLiteral("color: %1;").arg(cssColour(AppColors::textSecondary())));
    column->addWidget(hint);
    // An empty list would divide zero by zero, so it counts as 0. With 3 of 4 quests done the bar
    // gets 0.75.
    column->addWidget(new QuestBar(quests.isEmpty() ? 0.0 : double(done) / double(quests.size()), 6));
    // The chooser is asked only about open quests. Calling an empty std::function throws, so a
    // missing chooser is caught first and leaves the cards without an action.
    for (const Quest& quest : quests)
        column->addWidget(
            new QuestCard(quest, quest.done || !actionFor ? QuestAction() : actionFor(quest.trigger)));
}

} // namespace belmiq
