/*
 * Lays out each row's text once with QTextLayout and answers height, painting, hit and selection
 * questions from that cached layout. layoutFor() is the way in for all of them, and textOrigin()
 * turns list coordinates into layout coordinates, so what is drawn and what is hit agree. Rows
 * hidden in a group count as empty text with no height. A layout holds for one stamp, width and
 * generation and is built again when one of these differs.
 */
#include "features/chat/widgets/plain_text_row_renderer.h"

#include "core/constants/app_colors.h"
#include "core/theme/app_fonts.h"

#include <QPainter>
#include <QRegularExpression>
#include <QTextCharFormat>
#include <QTextLine>

#include <cmath>

#include <algorithm>

namespace belmiq {

namespace {

constexpr int kPlainSidePadding = 16;
constexpr int kPlainAvatarSize = 36;
constexpr int kPlainAvatarGap = 12;
constexpr int kPlainTextLeft = kPlainSidePadding + kPlainAvatarSize + kPlainAvatarGap;
constexpr int kPlainHeaderHeight = 20;
constexpr int kPlainBlockTopPadding = 10;
constexpr int kPlainRowBottomPadding = 3;
constexpr int kPlainMaxCachedLayouts = 4000;

// Shared by layoutFor() and hitTest(), so the text that is underlined is the text that reacts as a
// link.
const QRegularExpression& plainRowLinkPattern() {
    static const QRegularExpression pattern(QStringLiteral(R"(https?://[^\s<>"]+)"));
    return pattern;
}

QColor avatarTintFor(const QString& name) {
    // A steady hue per author so blocks are told apart at a glance.
    const int hue = int(qHash(name) % 360);
    return QColor::fromHsl(hue, 110, AppColors::isLight() ? 150 : 110);
}

} // namespace

PlainTextRowRenderer::PlainTextRowRenderer()
    : _bodyFont(appFont(14)), _nameFont(appFont(14)), _timeFont(appFont(11)) {
    _nameFont.setWeight(QFont::DemiBold);
}

// Height, selection, copying and hit testing all take the text from here, so their positions refer
// to the same string.
QString PlainTextRowRenderer::bodyOf(const ChatListRow& row) {
    if (row.hiddenInGroup)
        return {};
    return row.message.content;
}

// A bubble with a header starts its text at 10 + 20 + 2 = 32, another kind of row with showHeader
// at 10, and a row without it at 0. paint() places the avatar and name by the same constants.
int PlainTextRowRenderer::textTop(const ChatListRow& row) const {
    const bool header = row.showHeader && row.kind == ChatListRow::Kind::bubble;
    return (row.showHeader ? kPlainBlockTopPadding : 0) + (header ? kPlainHeaderHeight + 2 : 0);
}

// The reference points into the cache, and laying out another row may insert or clear there, so
// finish with it first.
const PlainTextRowRenderer::Layout& PlainTextRowRenderer::layoutFor(const ChatListRow& row, int width) {
    const size_t stamp = row.stamp;
    auto found = _layouts.find(row.key);
    if (found != _layouts.end() && found->stamp == stamp && found->width == width && found->generation == _generation)
        return *found;
    // A full cache is dropped whole; rows still in use are laid out again when next asked for.
    if (_layouts.size() >= kPlainMaxCachedLayouts)
        _layouts.clear();
    Layout layout{stamp, width, _generation, std::make_shared<QTextLayout>(bodyOf(row), _bodyFont), 0};
    ++_layoutsBuilt;
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.text->setTextOption(option);
    QList<QTextLayout::FormatRange> links;
    for (auto found = plainRowLinkPattern().globalMatch(bodyOf(row)); found.hasNext();) {
        const QRegularExpressionMatch link = found.next();
        QTextCharFormat format;
        // The link colour becomes part of the cached layout, so a theme change reaches it only
        // after invalidateLayouts().
        format.setForeground(AppColors::isLight() ? QColor(0xFF0550AE) : QColor(0xFF58A6FF));
        format.setFontUnderline(true);
        links.append({int(link.capturedStart()), int(link.capturedLength()), format});
    }
    layout.text->setFormats(links);
    // A row 400 wide leaves 400 - 64 - 16 = 320 for the text.
    const qreal lineWidth = std::max(40, width - kPlainTextLeft - kPlainSidePadding);
    qreal y = 0;
    layout.text->beginLayout();
    for (QTextLine line = layout.text->createLine(); line.isValid(); line = layout.text->createLine()) {
        line.setLineWidth(lineWidth);
        line.setPosition(QPointF(0, y));
        y += line.height();
    }
    layout.text->endLayout();
    // Two lines of 20 px under a bubble's header give 32 + 40 + 3 = 75. Hidden rows are set to 0
    // here because the padding would otherwise still count.
    layout.height = row.hiddenInGroup ? 0 : textTop(row) + int(std::ceil(y)) + kPlainRowBottomPadding;
    return *_layouts.insert(row.key, std::move(layout));
}

int PlainTextRowRenderer::heightForWidth(const ChatListRow& row, int width) {
    return layoutFor(row, width).height;
}

QPointF PlainTextRowRenderer::textOrigin(const ChatListRow& row, const QRect& rect) const {
    return QPointF(rect.left() + kPlainTextLeft, rect.top() + textTop(row));
}

void PlainTextRowRenderer::paint(QPainter& painter, const QRect& rect, const ChatListRow& row, const RowPaintState& state) {
    if (row.hiddenInGroup)
        return;
    const Layout& layout = layoutFor(row, rect.width());
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    if (state.hovered && !state.highlighted)
        painter.fillRect(rect, AppColors::hover());
    if (row.showHeader && row.kind == ChatListRow::Kind::bubble) {
        const QRect avatar(rect.left() + kPlainSidePadding, rect.top() + kPlainBlockTopPadding, kPlainAvatarSize, kPlainAvatarSize);
        painter.setPen(Qt::NoPen);
        painter.setBrush(avatarTintFor(row.authorName));
        painter.drawEllipse(avatar);
        QFont initialFont = _nameFont;
        initialFont.setPixelSize(15);
        painter.setFont(initialFont);
        painter.setPen(Qt::white);
        painter.drawText(avatar, Qt::AlignCenter, row.authorName.left(1).toUpper());

        const QRect nameBox(rect.left() + kPlainTextLeft, rect.top() + kPlainBlockTopPadding, rect.width() - kPlainTextLeft - kPlainSidePadding,
                            kPlainHeaderHeight);
        painter.setFont(_nameFont);
        painter.setPen(AppColors::textBright());
        const QFontMetrics nameMetrics(_nameFont);
        // The name gets at most half of the box, which leaves room for the time drawn 8 px after
        // it.
        const QString name = nameMetrics.elidedText(row.authorName, Qt::ElideRight, nameBox.width() / 2);
        painter.drawText(nameBox, Qt::AlignLeft | Qt::AlignVCenter, name);
        painter.setFont(_timeFont);
        painter.setPen(AppColors::textTertiary());
        painter.drawText(nameBox.adjusted(nameMetrics.horizontalAdvance(name) + 8, 1, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                         row.timeLabel);
    }

    QList<QTextLayout::FormatRange> formats;
    if (state.selection && !state.selection->isEmpty()) {
        QTextCharFormat selected;
        QColor wash = AppColors::primary();
        wash.setAlphaF(AppColors::isLight() ? 0.25 : 0.40);
        selected.setBackground(wash);
        // The range takes a start and a length: a selection from 3 to 7 becomes 3 and 4. It is
        // handed over at drawing time, so a changed selection needs no new layout.
        formats.append({state.selection->from, state.selection->to - state.selection->from, selected});
    }
    painter.setPen(row.kind == ChatListRow::Kind::bubble ? AppColors::onSurface() : AppColors::textSecondary());
    layout.text->draw(&painter, textOrigin(row, rect), formats);
    painter.restore();
}

int PlainTextRowRenderer::textPositionAt(const ChatListRow& row, const QRect& rect, QPoint point) {
    const Layout& layout = layoutFor(row, rect.width());
    const QPointF local = QPointF(point) - textOrigin(row, rect);
    const int length = int(bodyOf(row).size());
    if (local.y() < 0)
        return 0;
    for (int i = 0; i < layout.text->lineCount(); ++i) {
        const QTextLine line = layout.text->lineAt(i);
        if (local.y() < line.y() + line.height())
            return std::clamp(line.xToCursor(local.x()), 0, length);
    }
    return length;
}

int PlainTextRowRenderer::textLength(const ChatListRow& row) {
    return int(bodyOf(row).size());
}

QString PlainTextRowRenderer::textOf(const ChatListRow& row, RowTextRange range) {
    const QString body = bodyOf(row);
    const int from = std::clamp(range.from, 0, int(body.size()));
    // The lower bound is the clamped `from`, so a reversed range gives empty text: 5 to 3 becomes
    // 5 to 5.
    const int to = std::clamp(range.to, from, int(body.size()));
    return body.mid(from, to - from);
}

std::optional<RowHit> PlainTextRowRenderer::hitTest(const ChatListRow& row, const QRect& rect, QPoint point) {
    const Layout& layout = layoutFor(row, rect.width());
    const QPointF local = QPointF(point) - textOrigin(row, rect);
    const QRectF textBox(QPointF(0, 0), layout.text->boundingRect().size());
    if (!textBox.contains(local))
        return std::nullopt;
    // Asks for the same row and width again, which finds the cached layout and builds nothing.
    const int position = textPositionAt(row, rect, point);
    const QString body = bodyOf(row);
    for (auto links = plainRowLinkPattern().globalMatch(body); links.hasNext();) {
        const QRegularExpressionMatch link = links.next();
        // The end is exclusive: a link of 11 characters starting at 4 answers for positions 4 to
        // 14.
        if (position >= link.capturedStart() && position < link.capturedEnd())
            return RowHit{RowHit::Target::link, link.captured(), Qt::PointingHandCursor, {}};
    }
    return RowHit{RowHit::Target::other, QString(), Qt::IBeamCursor, {}};
}

// Needed after a change of theme, since neither a row's stamp nor its width has to change with it.
void PlainTextRowRenderer::invalidateLayouts() {
    ++_generation;
    _layouts.clear();
}

} // namespace belmiq
