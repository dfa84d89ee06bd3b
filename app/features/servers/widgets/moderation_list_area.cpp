/*
 * Switches between four pages, loading, error, empty and rows, and offers the text and painting
 * helpers that go with such lists. The owner fills the list and then calls the matching show
 * method; the area does not choose a page from the rows itself. The painting helpers save and
 * restore the painter, so they can be called between other drawing steps.
 */
#include "features/servers/widgets/moderation_list_area.h"

#include "core/constants/app_colors.h"
#include "core/l10n/translations.h"
#include "core/theme/app_fonts.h"
#include "shared/widgets/busy_ring.h"
#include "shared/widgets/row_list_view.h"

#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace belmiq {

namespace {

// Equal stretches above and below keep the child in the middle. The layout makes the child part of
// the returned box, which has no parent yet and must be given one by the caller.
QWidget* centred(QWidget* child) {
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    column->addStretch(1);
    column->addWidget(child, 0, Qt::AlignCenter);
    column->addStretch(1);
    return box;
}

} // namespace

ModerationListArea::ModerationListArea(const QString& name, QWidget* empty, QWidget* parent)
    : QStackedWidget(parent)
    , _empty(empty) {
    setObjectName(name);
    auto* ring = new BusyRing(32, 3);
    ring->setFixedSize(40, 40);
    _loading = centred(ring);
    _loading->setObjectName(name + QStringLiteral("_loading"));
    _error = new QLabel;
    _error->setObjectName(name + QStringLiteral("_error"));
    _error->setTextFormat(Qt::PlainText);
    _error->setWordWrap(true);
    _error->setAlignment(Qt::AlignCenter);
    _error->setStyleSheet(QStringLiteral("color: %1;").arg(AppColors::textSecondary().name(QColor::HexArgb)));
    _list = new RowListView;
    _list->setObjectName(name + QStringLiteral("_rows"));
    _list->setBottomPadding(8);
    // The first page added becomes the current one, so a new area starts on loading. The stack
    // takes over all four pages, including the empty widget passed in.
    addWidget(_loading);
    // The page is the box around the label, not the label itself, and no member keeps the box.
    // showError() therefore selects it by index 1, which holds only while it is added second.
    addWidget(centred(_error));
    addWidget(_empty);
    addWidget(_list);
}

void ModerationListArea::showLoading() {
    setCurrentWidget(_loading);
}

void ModerationListArea::showError(const QString& text) {
    _error->setText(text);
    setCurrentIndex(1);
}

void ModerationListArea::showEmpty() {
    setCurrentWidget(_empty);
}

// Only switches the page; the rows have to be set on the list beforehand.
void ModerationListArea::showList() {
    setCurrentWidget(_list);
}

QString moderationText(const char* key) {
    return l10n::tr(QString::fromLatin1(key));
}

// The object name goes to the returned box, not to the label inside it.
QWidget* moderationEmptyText(const QString& name, const QString& text, int pixelSize) {
    auto* label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignCenter);
    label->setFont(appFont(pixelSize));
    label->setStyleSheet(QStringLiteral("color: %1;").arg(AppColors::textSecondary().name(QColor::HexArgb)));
    QWidget* box = centred(label);
    box->setObjectName(name);
    return box;
}

void paintRowTextButton(QPainter& painter, const QRect& box, const QString& text, const QColor& color,
                        bool hovered) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    if (hovered) {
        QColor wash = color;
        // The hover wash is the text colour at 12 percent opacity, set on a copy so that the text
        // keeps its full colour.
        wash.setAlphaF(0.12);
        painter.setPen(Qt::NoPen);
        painter.setBrush(wash);
        painter.drawRoundedRect(box, 6, 6);
    }
    QFont font = appFont(13);
    font.setWeight(QFont::DemiBold);
    painter.setFont(font);
    painter.setPen(color);
    painter.drawText(box, Qt::AlignCenter, text);
    painter.restore();
}

// Has to be called before the dots are painted, or the disc would cover them.
void paintRowHoverDisc(QPainter& painter, const QRect& box, bool hovered) {
    if (!hovered)
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(AppColors::hover());
    painter.drawEllipse(box);
    painter.restore();
}

void paintMoreDots(QPainter& painter, const QRectF& box, const QColor& color) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    // One ninth of the width is the radius, and the centres lie three radii apart. A 20 px box
    // gives a radius of about 2.2 and a spacing of about 6.7, so the column is about 17.8 px high
    // and fits a square box.
    const double dot = box.width() / 9;
    for (int i = -1; i <= 1; ++i)
        painter.drawEllipse(QPointF(box.center().x(), box.center().y() + i * dot * 3), dot, dot);
    painter.restore();
}

} // namespace belmiq
