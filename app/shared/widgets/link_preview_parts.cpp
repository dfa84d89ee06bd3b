/*
 * Provides a label that limits its text to a number of lines, and a function that shortens a link
 * for display.
 */
#include "shared/widgets/link_preview_parts.h"

#include "core/theme/app_fonts.h"

#include <QUrl>
#include <cmath>

namespace belmiq {

PreviewText::PreviewText(QString text, int size, QFont::Weight weight, QColor color, int lines, QWidget* parent)
    : QLabel(parent)
    , _full(std::move(text))
    , _lines(std::max(1, lines)) {
    setTextFormat(Qt::PlainText);
    QFont font = appFont(size);
    font.setWeight(weight);
    setFont(font);
    setStyleSheet(QStringLiteral("color: %1;").arg(color.name(QColor::HexArgb)));
    setWordWrap(_lines > 1);
    setText(_full);
    // Ignoring the text's width lets the layout make the label narrower than its text.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    if (_lines > 1)
        setMaximumHeight(fontMetrics().lineSpacing() * _lines);
}

int PreviewText::heightForWidth(int width) const {
    // Caps the height at the allowed lines; a shorter text keeps its own height.
    return std::min(QLabel::heightForWidth(width), fontMetrics().lineSpacing() * _lines);
}

QSize PreviewText::minimumSizeHint() const {
    return {0, fontMetrics().lineSpacing()};
}

void PreviewText::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    // Cuts from `_full`, not from the text shown, so a wider label gets its words back.
    if (_lines == 1)
        setText(fontMetrics().elidedText(_full, Qt::ElideRight, width()));
}

// Shows host and path only, without scheme or query. A path of 45 characters keeps its first 30
// and gets dots; a link without a host is cut at 40 instead.
QString previewDisplayUrl(const QString& link) {
    const QUrl url(link, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        return link.size() > 40 ? link.left(40) + QStringLiteral("...") : link;
    const QString path = url.path();
    return url.host() + (path.size() > 30 ? path.left(30) + QStringLiteral("...") : path);
}

} // namespace belmiq
