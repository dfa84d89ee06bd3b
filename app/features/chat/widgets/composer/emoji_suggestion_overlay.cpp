/*
 * Holds two popups that stand above the composer box: a list of emoji matching what is typed, and
 * a passive strip of formatting samples. The list gets its rows through setMatches() and leaves
 * selection, scrolling and placing to ComposerSuggestionList; a pick reads the query from the
 * field again and writes over it. The strip has no such base, so it watches the box itself and
 * shares just placeAboveComposerBox() with the list.
 */
#include "features/chat/widgets/composer/emoji_suggestion_overlay.h"

#include "core/constants/app_colors.h"
#include "core/l10n/translations.h"
#include "core/theme/app_fonts.h"
#include "features/chat/widgets/composer/composer_field.h"
#include "shared/widgets/emoji_atom.h"
#include "shared/widgets/emoji_pictures.h"

#include <QEvent>
#include <QPainter>

namespace belmiq {

EmojiSuggestionOverlay::EmojiSuggestionOverlay(ComposerField* field, QWidget* box, int boxInset)
    : ComposerSuggestionList(QStringLiteral("emoji_suggestion_overlay"),
                             {kHeaderHeight, kRowHeight, composer_queries::kMaxEmojiRows}, field, box,
                             boxInset) {}

// The rows are stored before showRows(), because painting looks them up by index; the two counts
// must stay equal while the list is open. An empty list closes the overlay.
void EmojiSuggestionOverlay::setMatches(const QString& query, QList<composer_queries::EmojiRow> rows) {
    _query = query;
    _rows = std::move(rows);
    showRows(int(_rows.size()));
}

void EmojiSuggestionOverlay::pickAt(int index) {
    if (!field() || index < 0 || index >= _rows.size())
        return;
    // The query is read again at the moment of the pick, since the text or caret may have moved on
    // since setMatches(). The stored _query serves the header alone, and the length to replace
    // must fit the field as it is now.
    const std::optional<QString> query =
        composer_queries::emojiQuery(field()->text(), field()->textCursor().position());
    // The caret no longer stands in a query, so there is nothing to replace and the list just
    // closes.
    if (!query) {
        closeToField();
        return;
    }
    const composer_queries::EmojiRow& row = _rows[index];
    // The extra 1 covers the mark before the query: for ":smi" the query has 3 characters and 4
    // are replaced. A custom emoji is written as its ":name:" and a standard one as the emoji
    // itself.
    writeOverTyped(int(query->size()) + 1, row.isCustom() ? u':' + row.name + u':' : row.value);
}

void EmojiSuggestionOverlay::paintHeader(QPainter& painter, const QRectF& header) {
    QFont font = appFont(11);
    font.setWeight(QFont::DemiBold);
    painter.setFont(font);
    painter.setPen(AppColors::textSecondary());
    const QRectF text = header.adjusted(12, 0, -12, 0);
    // The whole heading is elided as one string, so a long query is cut at its end and does not
    // run past the 12 px padding.
    painter.drawText(text, Qt::AlignVCenter | Qt::AlignLeading,
                     painter.fontMetrics().elidedText(l10n::tr(QStringLiteral("emoji_matching")) +
                                                          QStringLiteral(" :") + _query.toUpper(),
                                                      Qt::ElideRight, int(text.width())));
}

void EmojiSuggestionOverlay::paintRow(QPainter& painter, int index, const QRectF& row, bool) {
    const composer_queries::EmojiRow& match = _rows[index];
    const EmojiAtom atom(match.value, 24);
    // When paint() answers false, a repaint of the overlay is requested through EmojiPictures, so
    // the row is drawn again later.
    if (!atom.paint(painter, QRectF(row.left() + 12, row.center().y() - 16, 32, 32), AppColors::textBright()))
        EmojiPictures::instance().repaintWhenDue(this, [this] { update(); });
    painter.setFont(appFont(14));
    painter.setPen(AppColors::textBright());
    // The name begins after 12 px of padding, the 32 px emoji square and a 10 px gap, 54 px from
    // the left.
    const QRectF text = row.adjusted(12 + 32 + 10, 0, -12, 0);
    painter.drawText(
        text, Qt::AlignVCenter | Qt::AlignLeading,
        painter.fontMetrics().elidedText(u':' + match.name + u':', Qt::ElideRight, int(text.width())));
}

// A hint to look at, not to use: it takes no focus and mouse events pass through it to what lies
// below. It starts hidden and is driven by setShown().
FormatHintStrip::FormatHintStrip(QWidget* box, int boxInset)
    : QWidget(box)
    , _box(box)
    , _boxInset(boxInset) {
    setObjectName(QStringLiteral("format_hint_strip"));
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    hide();
    box->installEventFilter(this);
}

void FormatHintStrip::setShown(bool shown) {
    // Repeated calls with the same state do no placing or raising again.
    if (shown == isVisible())
        return;
    if (shown && _box) {
        // Placed before show(), because moving to another window reparents the strip, and that
        // hides it.
        placeAboveComposerBox(this, _box, _boxInset, kHeight);
        show();
        raise();
    } else {
        hide();
    }
}

bool FormatHintStrip::eventFilter(QObject* watched, QEvent* event) {
    // Just the visible strip follows the box; a hidden one is placed anew by setShown().
    if (watched == _box && isVisible() && (event->type() == QEvent::Resize || event->type() == QEvent::Move))
        placeAboveComposerBox(this, _box, _boxInset, kHeight);
    return QWidget::eventFilter(watched, event);
}

void FormatHintStrip::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(AppColors::divider(), 1));
    painter.setBrush(AppColors::cardBackground());
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);

    qreal x = 12;
    // Draws one piece of text and moves x past it, so the calls below must stay in reading order.
    // A 20 px word at 12 puts the next one at 42. The rectangle is 1 px wider than the measured
    // text to leave room for rounding.
    const auto draw = [&](const QString& text, const QFont& font, const QColor& colour) {
        painter.setFont(font);
        painter.setPen(colour);
        const int width = painter.fontMetrics().horizontalAdvance(text);
        painter.drawText(QRectF(x, 0, width + 1, height()), Qt::AlignVCenter | Qt::AlignLeft, text);
        x += width + 10;
    };
    QFont glyph = appFont(15);
    glyph.setWeight(QFont::Bold);
    draw(QStringLiteral("Aa"), glyph, AppColors::textSecondary());
    draw(l10n::tr(QStringLiteral("formatting_help")) + u':', appFont(12), AppColors::textSecondary());
    QFont bold = appFont(12);
    bold.setWeight(QFont::Bold);
    QFont italic = appFont(12);
    italic.setItalic(true);
    QFont strike = appFont(12);
    strike.setStrikeOut(true);
    // Where a font can show it, each sample is drawn in the style it names; the spoiler has no
    // such font and stays plain.
    draw(l10n::tr(QStringLiteral("formatting_bold")), bold, AppColors::textBright());
    draw(l10n::tr(QStringLiteral("formatting_italic")), italic, AppColors::textBright());
    draw(l10n::tr(QStringLiteral("formatting_strike")), strike, AppColors::textBright());
    draw(l10n::tr(QStringLiteral("formatting_spoiler")), appFont(12), AppColors::textBright());
    draw(l10n::tr(QStringLiteral("formatting_code")), composerMonoFont(12), AppColors::textBright());
    draw(l10n::tr(QStringLiteral("formatting_codeblock")), composerMonoFont(12), AppColors::textBright());
}

} // namespace belmiq
