/*
 * Lists the members and roles that match a name being typed after "@" and writes the picked one
 * into the field. A text change, a caret move or a new set of suggestions runs refresh, which
 * derives the query anew, matches it and gives the row count to the base class, whose paint hooks
 * draw the header and the rows. pickAt derives the query once more to know how much text to
 * replace.
 */
#include "features/chat/widgets/composer/mention_overlay.h"

#include "core/constants/app_colors.h"
#include "core/l10n/translations.h"
#include "core/theme/app_fonts.h"
#include "features/chat/utils/mention_query.h"
#include "features/chat/widgets/composer/composer_field.h"

#include <QPainter>
#include <QPainterPath>
#include <QTextCursor>

namespace belmiq {

namespace {

// A head and shoulders, in a 16 px box.
QPainterPath mentionPersonGlyph(const QRectF& box) {
    QPainterPath path;
    const qreal s = box.width();
    path.addEllipse(QRectF(box.left() + s * 0.32, box.top() + s * 0.08, s * 0.36, s * 0.36));
    path.moveTo(box.left() + s * 0.12, box.bottom() - s * 0.06);
    path.cubicTo(box.left() + s * 0.14, box.top() + s * 0.52, box.right() - s * 0.14, box.top() + s * 0.52,
                 box.right() - s * 0.12, box.bottom() - s * 0.06);
    return path;
}

// Runs down the right side to the tip and up the left; closing the path draws the last top edge.
QPainterPath mentionShieldGlyph(const QRectF& box) {
    QPainterPath path;
    const qreal s = box.width();
    path.moveTo(box.center().x(), box.top() + s * 0.06);
    path.lineTo(box.right() - s * 0.14, box.top() + s * 0.22);
    path.cubicTo(box.right() - s * 0.14, box.top() + s * 0.62, box.center().x() + s * 0.16, box.bottom() - s * 0.14,
                 box.center().x(), box.bottom() - s * 0.04);
    path.cubicTo(box.center().x() - s * 0.16, box.bottom() - s * 0.14, box.left() + s * 0.14, box.top() + s * 0.62,
                 box.left() + s * 0.14, box.top() + s * 0.22);
    path.closeSubpath();
    return path;
}

} // namespace

MentionOverlay::MentionOverlay(ComposerField* field, QWidget* box, int boxInset)
    : ComposerSuggestionList(QStringLiteral("mention_overlay"), {kHeaderHeight, kRowHeight, kMaxMentionMatches}, field,
                             box, boxInset) {
    // The caret can enter or leave a name without an edit, so text changes alone would leave a
    // stale list open.
    connect(field, &QPlainTextEdit::textChanged, this, &MentionOverlay::refresh);
    connect(field, &QPlainTextEdit::cursorPositionChanged, this, &MentionOverlay::refresh);
}

void MentionOverlay::setSuggestions(QList<MentionSuggestion> suggestions) {
    _suggestions = std::move(suggestions);
    refresh();
}

// There is no query without a field, without suggestions or while text is selected. Otherwise the
// text left of the caret counts: with the caret after "@mo" in "@mo hi", the rest plays no part.
std::optional<QString> MentionOverlay::currentQuery() const {
    if (!field() || _suggestions.isEmpty())
        return std::nullopt;
    const QTextCursor cursor = field()->textCursor();
    if (cursor.hasSelection())
        return std::nullopt;
    return mentionQueryBefore(field()->text().left(cursor.position()), _suggestions);
}

void MentionOverlay::refresh() {
    const std::optional<QString> query = currentQuery();
    _matches = query ? matchMentionSuggestions(_suggestions, *query) : QList<MentionSuggestion>();
    showRows(int(_matches.size()));
}

void MentionOverlay::pickAt(int index) {
    const std::optional<QString> query = currentQuery();
    // The 1 covers the "@", which the query leaves out: for "@mo" the query is "mo", so 3
    // characters give way to "@mods ".
    if (query && index >= 0 && index < _matches.size())
        writeOverTyped(int(query->size()) + 1, u'@' + _matches[index].name + u' ');
    else
        closeToField();
}

void MentionOverlay::paintHeader(QPainter& painter, const QRectF& header) {
    QFont font = appFont(11);
    font.setWeight(QFont::DemiBold);
    painter.setFont(font);
    painter.setPen(AppColors::textSecondary());
    painter.drawText(header.adjusted(12, 0, -12, 0), Qt::AlignVCenter | Qt::AlignLeading,
                     l10n::tr(QStringLiteral("members")).toUpper());
}

void MentionOverlay::paintRow(QPainter& painter, int index, const QRectF& row, bool) {
    const MentionSuggestion& match = _matches[index];
    const QRectF glyph(row.left() + 12, row.center().y() - 8, 16, 16);
    painter.setPen(QPen(AppColors::textSecondary(), 1.5));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(match.isRole ? mentionShieldGlyph(glyph) : mentionPersonGlyph(glyph));
    QFont font = appFont(14);
    if (match.isRole)
        font.setWeight(QFont::DemiBold);
    // The font is set before the name is measured, so a role's heavier letters are elided at their
    // true width. The text starts 40 px in: 12 of margin, the 16 px glyph and 12 of gap.
    painter.setFont(font);
    painter.setPen(match.isRole ? AppColors::primary() : AppColors::textBright());
    const QRectF text = row.adjusted(40, 0, -12, 0);
    const QString name = match.isRole ? u'@' + match.name : match.name;
    painter.drawText(text, Qt::AlignVCenter | Qt::AlignLeading,
                     painter.fontMetrics().elidedText(name, Qt::ElideRight, int(text.width())));
}

} // namespace belmiq
