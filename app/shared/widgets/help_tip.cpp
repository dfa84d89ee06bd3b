/*
 * Opens a card of help text over the window when the pointer enters a question mark, and keeps it
 * open once a click pins it. The card and its shadow are separate children of the window, not of
 * the mark, so the mark has to delete them itself. While a card exists, the mark filters the whole
 * application's events to notice presses elsewhere and window resizes. The hover and pin flags
 * decide when to close, and the guarded panel pointer alone tells whether the tip is open. Each
 * change of position goes through `place()`, which measures the text first and then fits the card
 * into the window.
 */
#include "shared/widgets/help_tip.h"

#include "core/constants/app_colors.h"
#include "core/theme/app_fonts.h"
#include "core/theme/shadow_painter.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QTextDocument>

#include <algorithm>
#include <cmath>

namespace belmiq {

namespace {

constexpr int kEdge = 8;
constexpr int kGap = 6;
constexpr int kPadX = 12;
constexpr int kPadY = 10;
constexpr qreal kCorner = 10;
constexpr qreal kTextPixels = 12.5;
constexpr qreal kLineHeight = 1.4;
const BoxShadow kPanelShadow{QColor(0, 0, 0, 89), QPointF(0, 6), 16};
// Room around the card for its shadow.
constexpr int kShadowRoom = 22;

} // namespace

// In an 800 x 600 window, a 200 x 60 panel for a 24 px mark at (100, 100) lands at (100, 130). For
// a mark at y = 560 it would start at 590 and end at 650, past the limit of 592, so it goes above,
// at 560 - 6 - 60 = 494.
QRect helpTipPanelRect(const QRect& anchor, QSize panel, QSize window) {
    const QSize size = panel.boundedTo(QSize(std::min(window.width() - 2 * kEdge, HelpTip::kMaxPanelWidth),
                                             window.height() - 2 * kEdge));
    // The inner min pulls the panel left when it would cross the right margin; the outer max comes
    // last, so the left margin wins if both cannot be kept.
    const int left = std::max(kEdge, std::min(anchor.left(), window.width() - size.width() - kEdge));
    // Top plus height, because `QRect::bottom()` is one pixel less.
    int top = anchor.top() + anchor.height() + kGap;
    if (top + size.height() > window.height() - kEdge) {
        top = anchor.top() - kGap - size.height();
        if (top < kEdge)
            top = std::max(kEdge, window.height() - size.height() - kEdge);
    }
    return {QPoint(left, top), size};
}

// The panel's shadow, under it; presses go through it.
class HelpTipShadow : public QWidget {
public:
    explicit HelpTipShadow(QWidget* window) : QWidget(window) { setAttribute(Qt::WA_TransparentForMouseEvents); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        // Undoes the enlargement made in `HelpTipPanel::setCard`, so the shadow is cast by a
        // rectangle lying exactly under the card. Both must use the same room.
        const QRectF card = QRectF(rect()).adjusted(kShadowRoom, kShadowRoom, -kShadowRoom, -kShadowRoom);
        paintBoxShadows(painter, card, kCorner, {kPanelShadow});
    }
};

// The open tip's text on a card in the window's top layer.
class HelpTipPanel : public QWidget {
public:
    HelpTipPanel(const QString& help, QWidget* window) : QWidget(window), _shadow(new HelpTipShadow(window)) {
        setObjectName(QStringLiteral("help_tip_panel"));
        _text.setDefaultFont(appFont(kTextPixels));
        _text.setDocumentMargin(0);
        // The help is plain text: it is escaped before line feeds become <br>, or those tags would
        // be escaped too. It is also inserted last, so a "%1" within it is not taken for a
        // placeholder.
        _text.setHtml(QStringLiteral("<div style=\"line-height:%1%\">%2</div>")
                          .arg(int(kLineHeight * 100))
                          .arg(help.toHtmlEscaped().replace(QLatin1Char('\n'), QStringLiteral("<br>"))));
    }

    // As wide as the text needs within `maxWidth`.
    QSize sizeFor(int maxWidth) {
        // Clears the width left by an earlier call, so that the ideal width below is that of the
        // unwrapped text.
        _text.setTextWidth(-1);
        const int natural = int(std::ceil(_text.idealWidth()));
        // A natural width of 400 with `maxWidth` 280 wraps at 256. The floor of 1 matters in tiny
        // windows, since a negative text width would turn wrapping off.
        _text.setTextWidth(std::max(1, std::min(natural, maxWidth - 2 * kPadX)));
        // Asked again after wrapping, the ideal width is that of the longest resulting line, so
        // the card closes up around it.
        return {int(std::ceil(_text.idealWidth())) + 2 * kPadX, int(std::ceil(_text.size().height())) + 2 * kPadY};
    }

    // The shadow is a sibling of the panel and would otherwise stay behind in the window.
    ~HelpTipPanel() override { delete _shadow.data(); }

    void setCard(const QRect& card) {
        setGeometry(card);
        _shadow->setGeometry(card.adjusted(-kShadowRoom, -kShadowRoom, kShadowRoom, kShadowRoom));
    }
    // The order puts the shadow above the window's other children and the card above the shadow.
    void showOnTop() {
        _shadow->show();
        _shadow->raise();
        show();
        raise();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(AppColors::divider(), 1));
        painter.setBrush(AppColors::cardBackground());
        // Half a pixel inwards, so the 1 px border falls on whole pixels and is not cut at the
        // widget's edge.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kCorner, kCorner);
        painter.translate(kPadX, kPadY);
        painter.setPen(AppColors::onSurface70());
        QAbstractTextDocumentLayout::PaintContext context;
        // The document layout takes its default text colour from this palette, not from the
        // painter's pen.
        context.palette.setColor(QPalette::Text, AppColors::onSurface70());
        context.clip = QRectF(QPointF(), _text.size());
        _text.documentLayout()->draw(&painter, context);
    }

private:
    QTextDocument _text;
    // Guarded because the window, as parent of both, may delete the shadow first; the destructor
    // then deletes null.
    QPointer<HelpTipShadow> _shadow;
};

HelpTip::HelpTip(QString help, QWidget* parent) : QWidget(parent), _help(std::move(help)) {
    setObjectName(QStringLiteral("help_tip"));
    setFixedSize(kSide, kSide);
    setCursor(Qt::WhatsThisCursor);
    setAccessibleName(_help);
}

// The panel belongs to the window and would outlive the mark without this.
HelpTip::~HelpTip() {
    closePanel();
}

bool HelpTip::isOpen() const {
    return !_panel.isNull();
}

std::optional<QRect> HelpTip::panelCard() const {
    return _panel ? std::optional(_panel->geometry()) : std::nullopt;
}

void HelpTip::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor colour = isOpen() ? AppColors::primaryLight() : AppColors::textSecondary();
    const QRectF glyph(QPointF((kSide - kGlyph) / 2.0, (kSide - kGlyph) / 2.0), QSizeF(kGlyph, kGlyph));
    painter.setPen(QPen(colour, 1.4));
    // The inset is half the pen's width, which keeps the stroke inside the glyph square.
    painter.drawEllipse(glyph.adjusted(0.7, 0.7, -0.7, -0.7));
    QFont mark = appFont(kGlyph * 0.68);
    mark.setBold(true);
    painter.setFont(mark);
    painter.drawText(glyph, Qt::AlignCenter, QStringLiteral("?"));
}

void HelpTip::enterEvent(QEnterEvent*) {
    _hovered = true;
    openPanel();
}

void HelpTip::leaveEvent(QEvent*) {
    _hovered = false;
    if (!_pinned)
        closePanel();
}

// The first click on a hovered mark pins the open panel; the second unpins it, but it stays until
// the pointer leaves.
void HelpTip::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !rect().contains(event->position().toPoint()))
        return;
    _pinned = !_pinned;
    if (_pinned)
        openPanel();
    else if (!_hovered)
        closePanel();
    update();
}

void HelpTip::moveEvent(QMoveEvent*) {
    place();
}

// Clears the pin as well, so a mark shown again starts closed.
void HelpTip::hideEvent(QHideEvent*) {
    dismiss();
}

// A press anywhere but on the panel or the mark closes a pinned tip; the press still goes on
// to what it landed on. Judged by where it lands: the window's copy of the press comes here
// before the widget's.
bool HelpTip::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonPress && _panel) {
        const QPoint at = static_cast<QMouseEvent*>(event)->globalPosition().toPoint();
        const auto covers = [at](const QWidget* widget) { return QRect(widget->mapToGlobal(QPoint()), widget->size()).contains(at); };
        if (!covers(this) && !covers(_panel))
            dismiss();
    } else if (event->type() == QEvent::Resize && watched == window()) {
        // The window already has its new size here. If its layout then moves the mark, `moveEvent`
        // places the panel once more.
        place();
    }
    return false;
}

// Entering and then clicking both come here; the early return keeps it to one panel. It is placed
// before it is shown, so it never appears at a wrong spot.
void HelpTip::openPanel() {
    if (_panel)
        return;
    _panel = new HelpTipPanel(_help, window());
    qApp->installEventFilter(this);
    place();
    _panel->showOnTop();
    update();
}

// Deleting the panel nulls `_panel`, so the repaint that follows draws the mark in its closed
// colour. Qt allows the filter to be removed while it is running, as happens when `eventFilter`
// dismisses the tip.
void HelpTip::closePanel() {
    if (!_panel)
        return;
    qApp->removeEventFilter(this);
    delete _panel.data();
    update();
}

// The pin must go too: if it stayed set, the next click would unpin the mark instead of pinning
// it.
void HelpTip::dismiss() {
    _pinned = false;
    _hovered = false;
    closePanel();
}

void HelpTip::place() {
    if (!_panel)
        return;
    const QSize window = this->window()->size();
    const QRect anchor = isVisible() ? QRect(mapTo(this->window(), QPoint()), size()) : QRect();
    // The same width limit as in `helpTipPanelRect`, so the text is wrapped for the width the card
    // really gets.
    const QSize wanted = _panel->sizeFor(std::min(window.width() - 2 * kEdge, kMaxPanelWidth));
    _panel->setCard(helpTipPanelRect(anchor, wanted, window));
}

LabelWithHelp::LabelWithHelp(const QString& label, const QString& help, QWidget* parent) : QWidget(parent) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    auto* text = new QLabel(label, this);
    text->setObjectName(QStringLiteral("label_with_help_label"));
    text->setWordWrap(true);
    row->addWidget(text, 1);
    row->addWidget(new HelpTip(help, this), 0, Qt::AlignVCenter);
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
}

} // namespace belmiq
