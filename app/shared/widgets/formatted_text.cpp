#include "shared/widgets/formatted_text.h"

#include "core/constants/app_colors.h"
#include "core/theme/markup_colors.h"
#include "shared/widgets/external_link_prompt.h"
#include "core/utils/platform/internal_links.h"
#include "core/utils/platform/open_link.h"
#include "core/utils/text/markup_parser.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>

namespace belmiq {

namespace {

constexpr double kDefaultFormattedTextSize = 15;

double formattedTextSize(double fontSize) {
    return fontSize > 0 ? fontSize : kDefaultFormattedTextSize;
}

} // namespace

FormattedText::FormattedText(QString text, double fontSize, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("formatted_text"));
    setMouseTracking(true);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setText(text, fontSize);
}

void FormattedText::setText(const QString& text, double fontSize) {
    const double size = formattedTextSize(fontSize);
    if (_layout && text == _text && size == _fontSize)
        return;
    _text = text;
    _fontSize = size;
    parse();
}

void FormattedText::setTextColor(const QColor& color) {
    _textColor = color;
    parse();
}

void FormattedText::parse() {
    MarkupOptions options;
    options.baseFontSize = _fontSize;
    auto runs = std::make_shared<const Paragraph>(parseMentionsAndLinks(_text, currentMarkupPalette(), options));
    ParagraphStyle style;
    style.fontSize = _fontSize;
    style.textColor = _textColor.value_or(AppColors::onSurface());
    style.codeBlockFill = AppColors::deepBackground();
    style.codeBlockBorder = AppColors::divider();
    style.rollChipFill = AppColors::onSurfaceAlpha(0.08);
    style.rollChipText = AppColors::onSurface();
    _layout = std::make_unique<ParagraphLayout>(std::move(runs), _text, style, [this] {
        updateGeometry();
        update();
    });
    updateGeometry();
    update();
}

int FormattedText::heightForWidth(int width) const {
    return int(std::ceil(_layout->layout(width).height()));
}

QSize FormattedText::sizeHint() const {
    const double ideal = std::min(_layout->idealWidth(), 480.0);
    return {int(std::ceil(ideal)), heightForWidth(int(std::ceil(ideal)))};
}

void FormattedText::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setClipRect(rect());
    _layout->layout(width());
    _layout->paint(painter, QPointF(0, 0));
}

std::optional<QString> FormattedText::linkAt(const QPointF& point) const {
    _layout->layout(width());
    const ParagraphRun* run = _layout->runAt(_layout->positionAt(point, true));
    const auto* styled = run ? std::get_if<StyledRun>(run) : nullptr;
    if (!styled || styled->role != RunRole::link)
        return std::nullopt;
    return styled->target;
}

void FormattedText::mouseMoveEvent(QMouseEvent* event) {
    setCursor(linkAt(event->position()) ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void FormattedText::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return;
    const auto url = linkAt(event->position());
    if (!url)
        return;
    emit linkActivated(*url);
    if (tryOpenInternalLink(this, *url))
        return;
    if (_confirmsOutsideLinks)
        openAfterShowingHostLater(this, *url);
    else
        openUrl(*url, this);
}

void FormattedText::changeEvent(QEvent* event) {
    // Theme colours live in the runs, so a palette change parses again.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange)
        parse();
    QWidget::changeEvent(event);
}

} // namespace belmiq
