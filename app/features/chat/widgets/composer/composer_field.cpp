/*
 * Turns a plain-text edit into a field that sizes itself to its text and reports key presses as
 * signals instead of acting on them. Document signals drive fitHeight and followTextDirection, so
 * height and text side follow each edit. Keys go to the open suggestion lists first, through
 * handleListKey, then to the field's own shortcuts and last to the base class. The lists are
 * borrowed pointers and must outlive their use here.
 */
#include "features/chat/widgets/composer/composer_field.h"

#include "core/constants/app_colors.h"
#include "core/theme/app_fonts.h"
#include "core/utils/plain_text_field.h"
#include "features/chat/widgets/composer/composer_limits.h"
#include "features/chat/widgets/composer/composer_list_overlay.h"

#include <QAbstractTextDocumentLayout>
#include <QKeyEvent>
#include <QMimeData>
#include <QScrollBar>
#include <QTextBlock>
#include <algorithm>
#include <cmath>

namespace belmiq {

namespace {

constexpr int kComposerFieldPixelSize = 14;
constexpr int kComposerFieldVerticalPadding = 6;

} // namespace

ComposerField::ComposerField(QWidget* parent)
    : QPlainTextEdit(parent) {
    setObjectName(QStringLiteral("composer_field"));
    setFont(appFont(kComposerFieldPixelSize));
    setFrameShape(QFrame::NoFrame);
    setTabChangesFocus(true);
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // chromeHeight adds only the viewport padding and the frame, so a document margin would be
    // missing from the fitted height.
    document()->setDocumentMargin(0);
    setViewportMargins(0, kComposerFieldVerticalPadding, 0, kComposerFieldVerticalPadding);
    applyTheme();
    connect(document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this,
            &ComposerField::fitHeight);
    connect(document(), &QTextDocument::contentsChanged, this, &ComposerField::followTextDirection);
    // The empty document has sent no signal yet, so the first direction and height are set by
    // hand.
    followTextDirection();
    fitHeight();
}

QString ComposerField::text() const {
    return plainTextOf(*this);
}

// The caret counts UTF-16 units, unlike length(): one emoji outside the basic plane moves the end
// caret by two.
void ComposerField::setText(const QString& text, int caret) {
    setPlainTextOf(*this, text, caret < 0 ? int(text.size()) : caret);
}

int ComposerField::caret() const {
    // The anchor stays where a selection began: selecting from 2 to 6 gives 2, whereas position()
    // would give 6. Without a selection the two are equal.
    return textCursor().anchor();
}

int ComposerField::length() const {
    return messageLength(text());
}

bool ComposerField::canInsertFromMimeData(const QMimeData* source) const {
    // Files dragged in from the desktop are attachments for the window's drop target, not text.
    if (source->hasUrls()) {
        const QList<QUrl> urls = source->urls();
        // One local file among the URLs is enough to refuse the whole drop; web links alone still
        // go to the base class.
        if (std::any_of(urls.begin(), urls.end(), [](const QUrl& url) { return url.isLocalFile(); }))
            return false;
    }
    return QPlainTextEdit::canInsertFromMimeData(source);
}

void ComposerField::insertFromMimeData(const QMimeData* source) {
    // The interceptor comes before the file check, so it can take data that canInsertFromMimeData
    // would refuse.
    if (_pasteInterceptor && _pasteInterceptor(source))
        return;
    if (!canInsertFromMimeData(source))
        return;
    QPlainTextEdit::insertFromMimeData(source);
}

bool ComposerField::anyListOpen() const {
    return std::any_of(_overlays.begin(), _overlays.end(),
                       [](const ComposerListOverlay* o) { return o->isOpen(); });
}

// Returns true when a list used the key, and the caller must then stop handling it. Modifiers play
// no part, so Shift+Enter also picks the selected row.
bool ComposerField::handleListKey(QKeyEvent* event) {
    for (ComposerListOverlay* overlay : _overlays) {
        // An open list without rows is passed over, so the next one in order can take the key.
        if (!overlay->isOpen() || overlay->rowCount() == 0)
            continue;
        switch (event->key()) {
        case Qt::Key_Down:
            overlay->moveSelection(1);
            return true;
        case Qt::Key_Up:
            overlay->moveSelection(-1);
            return true;
        case Qt::Key_Tab:
        case Qt::Key_Return:
        case Qt::Key_Enter:
            overlay->pickSelected();
            return true;
        case Qt::Key_Escape:
            overlay->close();
            return true;
        default:
            return false; // only the first open list sees keys
        }
    }
    return false;
}

bool ComposerField::event(QEvent* event) {
    // Tab reaches keyPressEvent only after focus moving has declined it; an open list takes
    // it first.
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Shift+Tab arrives as Key_Backtab and so is left to focus moving.
        if (key->key() == Qt::Key_Tab && !key->isAutoRepeat() && handleListKey(key)) {
            key->accept();
            return true;
        }
    }
    return QPlainTextEdit::event(event);
}

void ComposerField::keyPressEvent(QKeyEvent* event) {
    // Repeats skip the lists and shortcuts below: holding Down moves a list's selection once, and
    // holding Return emits sendRequested once.
    if (event->isAutoRepeat()) {
        QPlainTextEdit::keyPressEvent(event);
        return;
    }
    // This has to come before the Up and Return cases, or Return would send the message while a
    // suggestion is waiting to be picked.
    if (handleListKey(event)) {
        event->accept();
        return;
    }
    // Enter on the keypad does not send; it falls through to the base class.
    const bool keypad = event->modifiers().testFlag(Qt::KeypadModifier) || event->key() == Qt::Key_Enter;
    // anyListOpen also counts lists without rows, which handleListKey passes over, so Up does not
    // start an edit while such a list is open.
    if (event->key() == Qt::Key_Up && text().isEmpty() && !anyListOpen()) {
        event->accept();
        emit editLastOwnMessageRequested();
        return;
    }
    if (event->key() == Qt::Key_Return && !keypad) {
        event->accept();
        if (event->modifiers().testFlag(Qt::ShiftModifier))
            textCursor().insertText(
                QStringLiteral("\n")); // a paragraph, not the soft line break Qt would insert
        else
            emit sendRequested();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void ComposerField::focusInEvent(QFocusEvent* event) {
    QPlainTextEdit::focusInEvent(event);
    emit focusChanged(true);
}

void ComposerField::focusOutEvent(QFocusEvent* event) {
    QPlainTextEdit::focusOutEvent(event);
    // Suggestions belong to the caret; they go when the field loses it.
    for (ComposerListOverlay* overlay : _overlays)
        if (overlay->isOpen())
            overlay->close();
    emit focusChanged(false);
}

void ComposerField::changeEvent(QEvent* event) {
    QPlainTextEdit::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange)
        applyTheme();
    if (event->type() == QEvent::LayoutDirectionChange)
        followTextDirection();
}

void ComposerField::followTextDirection() {
    // The plain-text layout applies the alignment as given, without mirroring it for right-to-left
    // text, so the side is chosen here: the text's first strong character decides, and an empty
    // field follows the interface's direction.
    const QString typed = text();
    // Text without a strong character, such as "123", counts as left-to-right even in a
    // right-to-left interface.
    const bool rightToLeft = typed.isEmpty() ? layoutDirection() == Qt::RightToLeft : typed.isRightToLeft();
    QTextOption option = document()->defaultTextOption();
    // AlignAbsolute stops Qt from swapping left and right again for a right-to-left direction.
    const Qt::Alignment alignment = Qt::AlignAbsolute | (rightToLeft ? Qt::AlignRight : Qt::AlignLeft);
    const Qt::LayoutDirection direction = rightToLeft ? Qt::RightToLeft : Qt::LeftToRight;
    // This runs on every change of the contents; returning early spares a new layout of the whole
    // document when the side stays the same.
    if (option.alignment() == alignment && option.textDirection() == direction)
        return;
    option.setAlignment(alignment);
    option.setTextDirection(direction);
    document()->setDefaultTextOption(option);
}

void ComposerField::applyTheme() {
    // HexArgb keeps the alpha of translucent theme colours, which the plain name() would drop.
    const QString sheet =
        QStringLiteral(
            "QPlainTextEdit#composer_field { background: transparent; border: none; padding: 0px; "
            "color: %1; selection-background-color: %2; selection-color: %3; }"
            "QPlainTextEdit#composer_field QScrollBar:vertical { background: transparent; width: 6px; "
            "margin: 0px; }"
            "QPlainTextEdit#composer_field QScrollBar::handle:vertical { background: %4; "
            "border-radius: 3px; min-height: 24px; }"
            "QPlainTextEdit#composer_field QScrollBar::handle:vertical:hover { background: %5; }"
            "QPlainTextEdit#composer_field QScrollBar::add-line, QPlainTextEdit#composer_field "
            "QScrollBar::sub-line { height: 0px; }"
            "QPlainTextEdit#composer_field QScrollBar::add-page, QPlainTextEdit#composer_field "
            "QScrollBar::sub-page { background: transparent; }")
            .arg(AppColors::onSurface().name(QColor::HexArgb), AppColors::primary().name(QColor::HexArgb),
                 AppColors::onFill(AppColors::primary()).name(QColor::HexArgb),
                 AppColors::onSurface24().name(QColor::HexArgb),
                 AppColors::onSurface38().name(QColor::HexArgb));
    // Setting a sheet or palette raises change events that lead back here through changeEvent.
    // Writing only what differs ends that loop.
    if (styleSheet() != sheet)
        setStyleSheet(sheet);
    QPalette colours = palette();
    if (colours.color(QPalette::PlaceholderText) != AppColors::textTertiary()) {
        colours.setColor(QPalette::PlaceholderText, AppColors::textTertiary());
        setPalette(colours);
    }
}

// With a line spacing of 17 and no frame, one line needs 17 + 12 + 1 = 30 pixels.
int ComposerField::heightForLines(int lines) const {
    return lines * fontMetrics().lineSpacing() + chromeHeight();
}

int ComposerField::chromeHeight() const {
    // The plain-text edit counts its last line as shown only with a pixel to spare below it; at an
    // exact fit it offers a scroll bar for a text that is all in view.
    return 2 * kComposerFieldVerticalPadding + 2 * frameWidth() + 1;
}

void ComposerField::fitHeight() {
    // Lines are measured as laid out, not by the field's font: a line of Arabic (or of any script
    // the fallback font draws) is taller than a line of Latin text and would be cut at the bottom.
    const int minimumLine = fontMetrics().lineSpacing();
    int lines = 0;
    qreal textHeight = 0;
    // Counts lines as wrapped, not paragraphs, and stops at kMaxLines. A text of twelve lines gets
    // the height of its first eight and scrolls for the rest.
    for (QTextBlock block = document()->begin(); block.isValid() && lines < kMaxLines; block = block.next()) {
        const QTextLayout* layout = block.layout();
        const int count = layout ? layout->lineCount() : 0;
        // A block with no laid-out lines still takes up one line of the minimum height.
        if (count == 0) {
            ++lines;
            textHeight += minimumLine;
        }
        for (int i = 0; i < count && lines < kMaxLines; ++i, ++lines)
            textHeight += std::max<qreal>(minimumLine, layout->lineAt(i).height());
    }
    // Lines laid out 17 and 23 high, with a minimum of 17, give 40 + 13 = 53. Rounding up keeps a
    // fraction of a pixel from cutting the last line.
    const int height = std::max(heightForLines(kMinLines), int(std::ceil(textHeight)) + chromeHeight());
    if (height != this->height())
        setFixedHeight(height);
}

// The hint stays at one line whatever the text; the fixed height set by fitHeight is what makes a
// layout give the field more room.
QSize ComposerField::sizeHint() const {
    return {QPlainTextEdit::sizeHint().width(), heightForLines(kMinLines)};
}

QSize ComposerField::minimumSizeHint() const {
    return {48, heightForLines(kMinLines)};
}

} // namespace belmiq
