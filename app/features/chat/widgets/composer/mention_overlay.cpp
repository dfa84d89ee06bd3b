#include "features/chat/widgets/composer/mention_overlay.h"

#include "core/constants/app_colors.h"
#include "core/l10n/translations.h"
#include "core/theme/app_fonts.h"
#include "features/chat/utils/mention_query.h"
#include "features/chat/widgets/composer/composer_field.h"

#include <QEvent>
#include <QMouseEvent>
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
    : QWidget(box), _field(field), _box(box), _boxInset(boxInset) {
    setObjectName(QStringLiteral("mention_overlay"));
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setMouseTracking(true);
    setCursor(Qt::PointingHandCursor);
    hide();
    connect(field, &QPlainTextEdit::textChanged, this, &MentionOverlay::refresh);
    connect(field, &QPlainTextEdit::cursorPositionChanged, this, &MentionOverlay::refresh);
    box->installEventFilter(this);
}

void MentionOverlay::setSuggestions(QList<MentionSuggestion> suggestions) {
    _suggestions = std::move(suggestions);
    refresh();
}

std::optional<QString> MentionOverlay::currentQuery() const {
    if (!_field || _suggestions.isEmpty())
        return std::nullopt;
    const QTextCursor cursor = _field->textCursor();
    if (cursor.hasSelection())
        return std::nullopt;
    return mentionQueryBefore(_field->text().left(cursor.position()), _suggestions);
}

void MentionOverlay::refresh() {
    const std::optional<QString> query = currentQuery();
    const QList<MentionSuggestion> matches = query ? matchMentionSuggestions(_suggestions, *query) : QList<MentionSuggestion>();
    if (matches.isEmpty() || !_field || !_field->hasFocus()) {
        close();
        return;
    }
    _matches = matches;
    _selected = std::clamp(_selected, 0, int(_matches.size()) - 1);
    place();
    show();
    raise();
    update();
}

void MentionOverlay::place() {
    if (!_box)
        return;
    // It stands outside the box, so it lives in the box's window, wherever the box went.
    if (QWidget* layer = _box->window(); layer != parentWidget() && layer != _box)
        setParent(layer);
    const QPoint topLeft = _box->mapTo(parentWidget(), QPoint(_boxInset, _boxInset));
    const int height = kHeaderHeight + kRowHeight * int(_matches.size());
    setGeometry(topLeft.x(), topLeft.y() - kGap - height, _box->width() - 2 * _boxInset, height);
}

void MentionOverlay::moveSelection(int step) {
    if (_matches.isEmpty())
        return;
    const int count = int(_matches.size());
    _selected = ((_selected + step) % count + count) % count;
    update();
}

void MentionOverlay::pickAt(int index) {
    const std::optional<QString> query = currentQuery();
    if (_field && query && index >= 0 && index < _matches.size()) {
        QTextCursor cursor = _field->textCursor();
        const int caret = cursor.position();
        cursor.setPosition(caret - int(query->size()) - 1);
        cursor.setPosition(caret, QTextCursor::KeepAnchor);
        cursor.insertText(u'@' + _matches[index].name + u' ');
        _field->setTextCursor(cursor);
    }
    close();
    if (_field)
        _field->setFocus();
}

void MentionOverlay::close() {
    _matches.clear();
    _selected = 0;
    hide();
}

QSize MentionOverlay::sizeHint() const {
    return {_box ? _box->width() - 2 * _boxInset : 400, kHeaderHeight + kRowHeight * int(_matches.size())};
}

bool MentionOverlay::eventFilter(QObject* watched, QEvent* event) {
    if (watched == _box && isVisible() && (event->type() == QEvent::Resize || event->type() == QEvent::Move))
        place();
    return QWidget::eventFilter(watched, event);
}

int MentionOverlay::rowAt(QPoint point) const {
    if (point.y() < kHeaderHeight)
        return -1;
    const int row = (point.y() - kHeaderHeight) / kRowHeight;
    return row < _matches.size() ? row : -1;
}

void MentionOverlay::mouseMoveEvent(QMouseEvent* event) {
    const int row = rowAt(event->position().toPoint());
    if (row >= 0 && row != _selected) {
        _selected = row;
        update();
    }
}

void MentionOverlay::mousePressEvent(QMouseEvent* event) {
    const int row = rowAt(event->position().toPoint());
    if (event->button() == Qt::LeftButton && row >= 0)
        pickAt(row);
    event->accept();
}

void MentionOverlay::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(QPen(AppColors::divider(), 1));
    painter.setBrush(AppColors::cardBackground());
    painter.drawRoundedRect(frame, 6, 6);

    QFont header = appFont(11);
    header.setWeight(QFont::DemiBold);
    painter.setFont(header);
    painter.setPen(AppColors::textSecondary());
    painter.drawText(QRectF(12, 0, width() - 24, kHeaderHeight), Qt::AlignVCenter | Qt::AlignLeading,
                     l10n::tr(QStringLiteral("members")).toUpper());

    for (int i = 0; i < _matches.size(); ++i) {
        const MentionSuggestion& match = _matches[i];
        const QRectF row(0, kHeaderHeight + i * kRowHeight, width(), kRowHeight);
        if (i == _selected) {
            QPainterPath clip;
            clip.addRoundedRect(frame, 6, 6);
            painter.save();
            painter.setClipPath(clip);
            painter.fillRect(row, AppColors::selected());
            painter.restore();
        }
        const QRectF glyph(row.left() + 12, row.center().y() - 8, 16, 16);
        painter.setPen(QPen(AppColors::textSecondary(), 1.5));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(match.isRole ? mentionShieldGlyph(glyph) : mentionPersonGlyph(glyph));
        QFont font = appFont(14);
        if (match.isRole)
            font.setWeight(QFont::DemiBold);
        painter.setFont(font);
        painter.setPen(match.isRole ? AppColors::primary() : AppColors::textBright());
        const QRectF text = row.adjusted(40, 0, -12, 0);
        const QString name = match.isRole ? u'@' + match.name : match.name;
        painter.drawText(text, Qt::AlignVCenter | Qt::AlignLeading,
                         painter.fontMetrics().elidedText(name, Qt::ElideRight, int(text.width())));
    }
}

} // namespace belmiq
