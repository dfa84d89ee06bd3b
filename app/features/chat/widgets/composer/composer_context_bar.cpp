/*
 * Lays out a title, a one-line preview and a close button, and paints an accent bar and a glyph in
 * the margin left free at the start side. placeMargins() and paintEvent() share the same measures
 * and must change together, or the texts would run into the glyph. changeEvent() keeps colours and
 * margins right when the palette or the layout direction changes.
 */
#include "features/chat/widgets/composer/composer_context_bar.h"

#include "core/constants/app_colors.h"
#include "core/l10n/translations.h"
#include "core/theme/app_fonts.h"
#include "features/chat/widgets/composer/composer_glyphs.h"
#include "features/chat/widgets/composer/composer_icon_button.h"
#include "shared/widgets/emoji_line_label.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace belmiq {

namespace {

constexpr int kContextAccentWidth = 3;
constexpr int kContextAccentHeight = 32;
constexpr int kContextGlyphSize = 16;
constexpr int kContextLead = 12;

} // namespace

ComposerContextBar::ComposerContextBar(const QString& objectName, QPainterPath glyph, QWidget* parent)
    : QWidget(parent)
    , _glyph(std::move(glyph))
    , _title(new QLabel(this))
    , _preview(new EmojiLineLabel(this))
    , _close(new ComposerIconButton(
          objectName + QStringLiteral("_close"), l10n::tr("close"),
          {composer_glyphs::close(), 16, 28, false, false, [] { return AppColors::textSecondary(); }},
          this)) {
    setObjectName(objectName);
    QFont titleFont = appFont(11);
    titleFont.setBold(true);
    _title->setFont(titleFont);
    _title->setTextFormat(Qt::PlainText);
    _preview->setFont(appFont(12));
    // With their width hints ignored, long texts take the space the row has instead of forcing the
    // bar wider.
    _preview->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    _title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);

    auto* texts = new QVBoxLayout;
    texts->setContentsMargins(0, 0, 0, 0);
    texts->setSpacing(1);
    texts->addWidget(_title);
    texts->addWidget(_preview);
    auto* row = new QHBoxLayout(this);
    row->setSpacing(8);
    row->addLayout(texts, 1);
    row->addWidget(_close, 0, Qt::AlignVCenter);
    setMinimumHeight(kContextAccentHeight + 8);
    connect(_close, &QAbstractButton::clicked, this, &ComposerContextBar::closeRequested);
    // Needs the layout installed above, since it goes through layout().
    placeMargins();
    applyTheme();
}

void ComposerContextBar::placeMargins() {
    // The accent and glyph are painted at the start side; the texts begin after them.
    const int start = kContextLead + kContextAccentWidth + 8 + kContextGlyphSize + 8;
    if (isRightToLeft())
        layout()->setContentsMargins(8, 6, start, 2);
    else
        layout()->setContentsMargins(start, 6, 8, 2);
}

void ComposerContextBar::setContent(const QString& title, const QString& preview) {
    _title->setText(title);
    // The label gets the flattened line, while _previewText keeps the text with its line breaks.
    // An empty preview hides its label, leaving the title alone in the column.
    _previewText = preview;
    // One line: line breaks of the quoted message become spaces.
    QString line = preview;
    line.replace(QLatin1Char('\n'), QLatin1Char(' '));
    _preview->setText(line);
    _preview->setVisible(!preview.isEmpty());
}

QString ComposerContextBar::title() const {
    return _title->text();
}

void ComposerContextBar::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        applyTheme();
    if (event->type() == QEvent::LayoutDirectionChange)
        placeMargins();
}

void ComposerContextBar::applyTheme() {
    // HexArgb keeps the colour's alpha, which the plain name() would drop. The comparison below
    // skips restyling when the colour is unchanged.
    const QString title = QStringLiteral("color: %1;").arg(AppColors::primary().name(QColor::HexArgb));
    if (_title->styleSheet() != title)
        _title->setStyleSheet(title);
    _preview->setColor(AppColors::textSecondary());
}

void ComposerContextBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Centre of the area between the 6 px top and 2 px bottom margins. At the minimum height of 40
    // it is 22, so the 32 px accent runs from 6 to 38 and just fits.
    const double centreY = 6 + (height() - 8) / 2.0;
    if (isRightToLeft()) { // mirrored: accent and glyph at the right edge
        // Flips the x axis so the code below can keep left-to-right coordinates: in a 400 px bar
        // the accent at 12 to 15 appears at 385 to 388. The glyph is mirrored along with it.
        painter.translate(width(), 0);
        painter.scale(-1, 1);
    }
    const QRectF accent(kContextLead, centreY - kContextAccentHeight / 2.0, kContextAccentWidth, kContextAccentHeight);
    painter.setPen(Qt::NoPen);
    painter.setBrush(AppColors::primary());
    painter.drawRoundedRect(accent, 1.5, 1.5);
    // The glyph starts at 15 + 8 = 23 and is scaled from 24 units to 16 px, which also thins the
    // 2.0 pen to about 1.3 px.
    painter.translate(accent.right() + 8, centreY - kContextGlyphSize / 2.0);
    painter.scale(kContextGlyphSize / 24.0, kContextGlyphSize / 24.0);
    painter.setPen(QPen(AppColors::primary(), 2.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(_glyph);
}

} // namespace belmiq
