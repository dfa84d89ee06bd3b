/*
 * Builds two centred placeholder columns, one for a list with nothing in it and one for a wait.
 * Both constructors follow the same path: a column that opens with a stretch, an icon or ring, a
 * wrapped label in the secondary colour, then a closing stretch that the constructor adds itself.
 */
#include "shared/widgets/empty_state.h"

#include "core/constants/app_colors.h"
#include "core/theme/follow_palette.h"
#include "shared/widgets/busy_ring.h"

#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace belmiq {

namespace {

class EmptyStateIcon : public QWidget {
public:
    explicit EmptyStateIcon(HomeIcon icon) : _icon(icon) { setFixedSize(EmptyState::kIcon, EmptyState::kIcon); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        // The colour is asked for on every paint, not stored, so a repaint is enough to pick up a
        // changed one.
        paintHomeIcon(painter, _icon, QRectF(rect()), AppColors::textSecondary());
    }

private:
    HomeIcon _icon;
};

QLabel* secondaryText(const QString& text) {
    // Made without a parent; the layout it is added to gives it one.
    auto* label = new QLabel(text);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    followTextColour(label, &AppColors::textSecondary);
    return label;
}

// A column centred in its box, its items `gap` apart.
QVBoxLayout* centredColumn(QWidget* owner, int gap) {
    auto* column = new QVBoxLayout(owner);
    column->setSpacing(gap);
    // Half of the centring: the caller adds the matching stretch after its last item, or the items
    // would sink to the bottom.
    column->addStretch(1);
    return column;
}

} // namespace

EmptyState::EmptyState(HomeIcon icon, const QString& message, QWidget* action, QWidget* parent)
    : QWidget(parent), _icon(new EmptyStateIcon(icon)), _message(secondaryText(message)) {
    setObjectName(QStringLiteral("empty_state"));
    QVBoxLayout* column = centredColumn(this, kGap);
    column->addWidget(_icon, 0, Qt::AlignHCenter);
    column->addWidget(_message);
    if (action)
        column->addWidget(action, 0, Qt::AlignHCenter);
    column->addStretch(1);
}

LoadingOverlay::LoadingOverlay(const QString& message, int gap, QWidget* parent)
    : QWidget(parent), _ring(new BusyRing(kRing, 3)), _message(secondaryText(message)) {
    setObjectName(QStringLiteral("loading_overlay"));
    QVBoxLayout* column = centredColumn(this, gap);
    column->addWidget(_ring, 0, Qt::AlignHCenter);
    column->addWidget(_message);
    column->addStretch(1);
}

} // namespace belmiq
