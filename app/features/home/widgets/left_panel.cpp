/*
 * Lays out a fixed-width column, with a rail and a page stack side by side and a third widget
 * under both. Pages enter through showPage(), which remembers at most one page to delete at the
 * next switch.
 */
#include "features/home/widgets/left_panel.h"

#include "core/constants/app_colors.h"
#include "core/l10n/translations.h"
#include "core/theme/app_fonts.h"
#include "core/theme/follow_palette.h"
#include "shared/widgets/busy_ring.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace belmiq {

LeftPanel::LeftPanel(QWidget* rail, QWidget* accountCorner, QWidget* parent)
    : QWidget(parent), _pane(new QStackedWidget) {
    setObjectName(QStringLiteral("left_panel"));
    setFixedWidth(kWidth);
    _pane->setObjectName(QStringLiteral("left_panel_content"));
    // With the rail at 72 of 312 px and no spacing, the stretching pane gets the remaining 240.
    rail->setFixedWidth(kRailWidth);

    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(rail);
    row->addWidget(_pane, 1);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addLayout(row, 1);
    column->addWidget(accountCorner);
}

void LeftPanel::showPage(QWidget* content, bool keep) {
    if (_pane->indexOf(content) < 0)
        _pane->addWidget(content);
    _pane->setCurrentWidget(content);
    // Deletion comes after the switch, so the stack never falls back to some other page in
    // between. Showing the same page again must not delete it.
    if (_transient && _transient != content)
        delete _transient;
    // The latest call decides: a page kept before becomes disposable when it is shown again
    // without `keep`. The QPointer also covers a page deleted elsewhere.
    _transient = keep ? nullptr : content;
}

QWidget* LeftPanel::currentPage() const {
    return _pane->currentWidget();
}

void LeftPanel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), AppColors::panelBackground());
}

QWidget* buildCheckingPane(QWidget* parent) {
    auto* pane = new QWidget(parent);
    pane->setObjectName(QStringLiteral("left_panel_checking"));
    auto* column = new QVBoxLayout(pane);
    column->addStretch(1);
    auto* ring = new BusyRing(24, 2, pane);
    column->addWidget(ring, 0, Qt::AlignHCenter);
    column->addSpacing(12);
    auto* label = new QLabel(l10n::tr(QStringLiteral("loading")), pane);
    label->setFont(appFont(13));
    followTextColour(label, &AppColors::textSecondary);
    column->addWidget(label, 0, Qt::AlignHCenter);
    column->addStretch(1);
    return pane;
}

} // namespace belmiq
