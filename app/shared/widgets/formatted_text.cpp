/*
 * Turns markup into a laid out paragraph and handles its painting, selection and links. parse()
 * rebuilds the layout from the text, size and colours, and the event handlers ask that layout what
 * lies under a point. heightForWidth() may have laid it out at some other width, so painting and
 * hit tests lay it out at width() first. The selection runs between `_anchor` and `_focus`, in
 * either order, and is empty when they are equal.
 */
#include "shared/widgets/formatted_text.h"

#include "core/constants/app_colors.h"
#include "core/theme/markup_colors.h"
#include "shared/widgets/external_link_prompt.h"
#include "core/utils/platform/internal_links.h"
#include "core/utils/platform/open_link.h"
#include "core/utils/text/markup_parser.h"

#include <QClipboard>
#include <QEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace belmiq {

namespace {

constexpr double kDefaultFormattedTextSize = 15;

double formattedTextSize(double fontSize) {
    // Negative sizes get the default too.
    return fontSize > 0 ? fontSize : kDefaultFormattedTextSize;
}

} // namespace

FormattedText::FormattedText(QString text, double fontSize, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("formatted_text"));
    // Moves must arrive with no button held, or the cursor could not change over a link.
    setMouseTracking(true);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Layouts ask for heightForWidth() only when the policy says so too.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setText(text, fontSize);
}

void FormattedText::setText(const QString& text, double fontSize) {
    const double size = formattedTextSize(fontSize);
    // The test of `_layout` matters on the first call: an empty text at the default size equals
    // the initial members, and returning then would leave no layout at all.
    if (_layout && text == _text && size == _fontSize)
        return;
    _text = text;
    _fontSize = size;
    parse();
}

void FormattedText::setTextColor(const QColor& color) {
    _textColor = color;
    // The colour is part of the style the layout was built with, so a repaint alone would not show
    // it.
    parse();
}

void FormattedText::setSelectable(bool selectable) {
    _selectable = selectable;
    // Keys reach a widget only while it has focus, so copying needs a click to give it.
    setFocusPolicy(selectable ? Qt::ClickFocus : Qt::NoFocus);
    select(0, 0);
}

QString FormattedText::selectedText() const {
    // A backward drag puts the focus first: anchor 9 and focus 4 give the text from 4 to 9.
    return hasSelection() ? _layout->textOf(std::min(_anchor, _focus), std::max(_anchor, _focus)) : QString();
}

void FormattedText::select(int anchor, int focus) {
    if (anchor == _anchor && focus == _focus)
        return;
    _anchor = anchor;
    _focus = focus;
    update();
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
    // The callback holds a bare `this`; the layout belongs to this widget alone and is destroyed
    // with it.
    _layout = std::make_unique<ParagraphLayout>(std::move(runs), _text, style, [this] {
        updateGeometry();
        update();
    });
    // Positions of the old text mean nothing in the new one.
    _anchor = _focus = 0;
    updateGeometry();
    update();
}

int FormattedText::heightForWidth(int width) const {
    return int(std::ceil(_layout->layout(width).height()));
}

QSize FormattedText::sizeHint() const {
    // An ideal width of 200.3 is rounded up to 201, so that the last word does not wrap for want
    // of a fraction; one of 900 is cut to 480 and the height follows from the wrapping.
    const double ideal = std::min(_layout->idealWidth(), 480.0);
    return {int(std::ceil(ideal)), heightForWidth(int(std::ceil(ideal)))};
}

void FormattedText::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setClipRect(rect());
    _layout->layout(width());
    QColor selectionFill = AppColors::primary();
    selectionFill.setAlphaF(0.35);
    _layout->paint(painter, QPointF(0, 0), std::min(_anchor, _focus), std::max(_anchor, _focus), selectionFill);
}

std::optional<QString> FormattedText::linkAt(const QPointF& point) const {
    _layout->layout(width());
    const ParagraphRun* run = _layout->runAt(_layout->positionAt(point, true));
    // No run under the point, or a run of another type, gives null here and so no link.
    const auto* styled = run ? std::get_if<StyledRun>(run) : nullptr;
    if (!styled || styled->role != RunRole::link)
        return std::nullopt;
    return styled->target;
}

void FormattedText::mousePressEvent(QMouseEvent* event) {
    if (!_selectable || event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    _layout->layout(width());
    const int at = _layout->positionAt(event->position(), false);
    _dragging = true;
    // Also clears the former selection, so a press and release on one spot leaves none and counts
    // as a click.
    select(at, at);
}

void FormattedText::mouseMoveEvent(QMouseEvent* event) {
    if (_dragging && (event->buttons() & Qt::LeftButton)) {
        _layout->layout(width());
        // Only the focus follows the pointer; the anchor stays where the press was.
        select(_anchor, _layout->positionAt(event->position(), false));
    }
    if (linkAt(event->position()))
        setCursor(Qt::PointingHandCursor);
    else
        setCursor(_selectable ? Qt::IBeamCursor : Qt::ArrowCursor);
}

void FormattedText::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return;
    _dragging = false;
    // The end of a drag that selected text is no click on a link.
    if (hasSelection())
        return;
    const auto url = linkAt(event->position());
    if (!url)
        return;
    emit linkActivated(*url);
    // The app's own links are tried first and never reach the prompt for outside links.
    if (tryOpenInternalLink(this, *url))
        return;
    if (_confirmsOutsideLinks)
        openAfterShowingHostLater(this, *url);
    else
        openUrl(*url, this);
}

void FormattedText::keyPressEvent(QKeyEvent* event) {
    if (_selectable && event->matches(QKeySequence::SelectAll)) {
        select(0, _layout->length());
    } else if (_selectable && event->matches(QKeySequence::Copy) && hasSelection()) {
        QGuiApplication::clipboard()->setText(selectedText());
    } else {
        // Keys not used here go to the base class, which lets them travel on to the parent.
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
}

// Opening a popup, such as a menu, also takes the focus, but leaves the selection in place.
void FormattedText::focusOutEvent(QFocusEvent* event) {
    // A selection shows only where the keys act on it.
    if (event->reason() != Qt::PopupFocusReason)
        select(0, 0);
    QWidget::focusOutEvent(event);
}

// parse() resets the selection, so a change of theme drops what was selected.
void FormattedText::changeEvent(QEvent* event) {
    // Theme colours live in the runs, so a palette change parses again.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange)
        parse();
    QWidget::changeEvent(event);
}

} // namespace belmiq
