/*
 * Lays out a column of section entries once per section list, then uses the stored boxes for
 * painting, clicks and tooltips. setSections fills _sections and _entries together, so one index
 * serves both; a new list must go through it. A left press emits sectionChosen with the index, or
 * lockedChosen with the label when the section is locked. Pictures come from the ImageStore, whose
 * signals trigger a repaint that asks for them again.
 */
#include "features/emojis/widgets/emoji_picker_rail.h"

#include "core/api/api_config.h"
#include "core/constants/app_colors.h"
#include "core/theme/app_fonts.h"
#include "features/emojis/widgets/emoji_picker_paint.h"
#include "shared/widgets/cached_image.h"
#include "shared/widgets/chat_icons.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>

namespace belmiq {

namespace {

constexpr int kRailEnds = 4;
constexpr int kRailTile = 32;
constexpr int kRailEntryHeight = 40;
constexpr int kRailDividerHeight = 6;

bool isOtherServerSection(const EmojiPickerSection& section) {
    return section.kind == EmojiSectionKind::externalServer;
}

ImageRequest railIconRequest(const QString& iconUrl) {
    ImageRequest request;
    request.url = ApiConfig::instance().resolveAttachmentUrl(iconUrl);
    // Bounds the decoded picture to 64 by 64, twice the tile's side, which leaves detail for dense
    // screens.
    request.decodeBound = QSize(2 * kRailTile, 2 * kRailTile);
    return request;
}

} // namespace

EmojiPickerRail::EmojiPickerRail(std::function<QString(const QString&)> lockedText, QWidget* parent)
    : QWidget(parent), _lockedText(std::move(lockedText)) {
    setObjectName(QStringLiteral("emoji_picker_rail"));
    setFixedWidth(kWidth);
    setCursor(Qt::PointingHandCursor);
    connect(&ImageStore::instance(), &ImageStore::imageReady, this, qOverload<>(&QWidget::update));
    connect(&ImageStore::instance(), &ImageStore::imageFailed, this, qOverload<>(&QWidget::update));
}

// Walks down the column with y as the top of the next slot. For a most-used, an unlocked server
// and a unicode section, the tiles start at y 8, 54 and 100, the dividers lie at 47 and 93, and
// the height is 140. When several divider conditions hold for one section, it still gets a single
// divider.
void EmojiPickerRail::setSections(const QList<EmojiPickerSection>& sections) {
    _sections = sections;
    _entries.clear();
    _dividers.clear();
    int y = kRailEnds;
    bool lockedSeen = false;
    for (qsizetype i = 0; i < sections.size(); ++i) {
        const EmojiPickerSection& section = sections[i];
        const bool firstLocked = section.locked && !lockedSeen;
        lockedSeen = lockedSeen || section.locked;
        // Compares with the previous section, so a run of unicode sections gets one divider,
        // before its first.
        const bool firstUnicode = section.kind == EmojiSectionKind::unicode
            && (i == 0 || sections[i - 1].kind != EmojiSectionKind::unicode);
        const bool afterMostUsed = i > 0 && sections[i - 1].kind == EmojiSectionKind::mostUsed;
        if (firstLocked || firstUnicode || afterMostUsed) {
            _dividers.append(y + kRailDividerHeight / 2);
            y += kRailDividerHeight;
        }
        _entries.append(QRect((kWidth - kRailTile) / 2, y + (kRailEntryHeight - kRailTile) / 2, kRailTile, kRailTile));
        y += kRailEntryHeight;
    }
    _height = y + kRailEnds;
    // Comes after _height is set, since it makes the layout ask sizeHint again.
    updateGeometry();
    setMinimumHeight(_height);
    update();
}

// An index past the end gives an empty QRect; a negative one must not be passed.
QRect EmojiPickerRail::entryRect(qsizetype section) const {
    return section < _entries.size() ? _entries[section] : QRect();
}

QSize EmojiPickerRail::sizeHint() const {
    return {kWidth, _height};
}

qsizetype EmojiPickerRail::entryAt(const QPoint& pos) const {
    for (qsizetype i = 0; i < _entries.size(); ++i) {
        // Widens the 32 px tile to 48 by 40, the full slot height, so neighbouring entries leave
        // no dead gap. A point on a divider's strip still matches none.
        if (_entries[i].adjusted(-8, -4, 8, 4).contains(pos))
            return i;
    }
    return -1;
}

void EmojiPickerRail::mousePressEvent(QMouseEvent* event) {
    const qsizetype index = entryAt(event->position().toPoint());
    if (index < 0 || event->button() != Qt::LeftButton)
        return;
    if (_sections[index].locked)
        emit lockedChosen(_sections[index].label);
    else
        emit sectionChosen(index);
}

bool EmojiPickerRail::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        const auto* help = static_cast<QHelpEvent*>(event);
        const qsizetype index = entryAt(help->pos());
        if (index < 0) {
            QToolTip::hideText();
        } else {
            const EmojiPickerSection& section = _sections[index];
            // The tile's rectangle makes the tooltip go away once the pointer leaves it.
            QToolTip::showText(help->globalPos(), section.locked ? _lockedText(section.label) : section.label, this,
                               _entries[index]);
        }
        return true;
    }
    return QWidget::event(event);
}

void EmojiPickerRail::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    for (const int y : _dividers)
        painter.fillRect(QRect(10, y, width() - 20, 1), AppColors::onSurfaceAlpha(0.10));
    for (qsizetype i = 0; i < _sections.size(); ++i)
        paintEntry(painter, _sections[i], _entries[i]);
}

// Prefers the section's picture; until that is available, another server shows its initial, or "?"
// for an empty label, and other sections show their icon text.
void EmojiPickerRail::paintEntry(QPainter& painter, const EmojiPickerSection& section, const QRect& box) {
    painter.save();
    if (section.locked)
        painter.setOpacity(0.45);
    std::optional<QImage> icon;
    if (section.iconUrl)
        icon = ImageStore::instance().image(railIconRequest(*section.iconUrl));
    if (icon) {
        QPainterPath clip;
        clip.addRoundedRect(box, 8, 8);
        painter.setClipPath(clip);
        // Fills the tile and lets the clip crop the excess: a 64 by 32 picture stays that size in
        // a 32 px tile and loses 16 px on each side.
        const QSize scaled = icon->size().scaled(box.size(), Qt::KeepAspectRatioByExpanding);
        painter.drawImage(QRect(box.center() - QPoint(scaled.width() / 2, scaled.height() / 2), scaled), *icon);
    } else if (isOtherServerSection(section)) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(AppColors::onSurfaceAlpha(0.10));
        painter.drawRoundedRect(box, 8, 8);
        QFont initial = appFont(14);
        initial.setBold(true);
        painter.setFont(initial);
        painter.setPen(AppColors::onSurface());
        painter.drawText(box, Qt::AlignCenter, section.label.isEmpty() ? QStringLiteral("?") : section.label.left(1).toUpper());
    } else {
        painter.setFont(emoji_picker_paint::emojiFont(20));
        painter.drawText(box, Qt::AlignCenter, section.icon);
    }
    // Ends the dimming and the rounded clip before the lock is drawn, as it hangs below the tile
    // and must show at full strength.
    painter.restore();
    if (section.locked)
        paintChatIcon(painter, ChatIcon::lock, QRectF(box.center().x() - 5, box.bottom() - 2, 10, 10),
                      AppColors::textSecondary());
}

} // namespace belmiq
