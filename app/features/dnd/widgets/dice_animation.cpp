/*
 * Draws a transient overlay of tumbling dice over a window and builds the dialog that lists a
 * finished roll. A clock timer drives tick(), which turns elapsed time into a progress value,
 * refreshes the faces in the frame and asks for a repaint. The paint functions then derive size,
 * angle, opacity and caption from that frame alone, without touching the widget. Progress 0.5 is
 * the shared turning point: below it the dice show random faces and spin, and from it on they
 * stand upright with the real results. The results are fixed before the animation starts, so
 * nothing drawn here influences a roll.
 */
#include "features/dnd/widgets/dice_animation.h"

#include "core/constants/app_colors.h"
#include "core/l10n/translations.h"
#include "core/services/reward_service.h"
#include "core/theme/shadow_painter.h"
#include "core/utils/clock.h"
#include "core/utils/spawn.h"
#include "features/dnd/dnd_theme.h"
#include "features/dnd/utils/dice_expression.h"
#include "shared/widgets/dialog_outcome.h"

#include <QDialog>
#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <numbers>

namespace belmiq {

namespace {

constexpr double kPi = std::numbers::pi;

QColor green() {
    return QColor::fromRgba(0xFF4CAF50);
}

QColor red() {
    return QColor::fromRgba(0xFFE53935);
}

// A single dropped die marks the whole roll as paired, and the painter then reads the faces two by
// two. A roll with all flags true takes the ordinary centred layout.
bool paired(const DiceOverlayFrame& frame) {
    return std::any_of(frame.kept.begin(), frame.kept.end(), [](bool kept) { return !kept; });
}

// Draws one die around its own centre: the painter is moved and rotated first, so the box runs
// from -size/2 to size/2. Critical, fumble and dropped states stay off while rolling, since the
// faces are still random and must not flash result colours.
void paintDie(QPainter& painter, const QPointF& centre, qreal size, qint64 face, bool rolling, bool kept,
              bool pairedRoll, qint64 sides, double angle) {
    const bool crit = !rolling && sides == 20 && face == 20;
    const bool fumble = !rolling && sides == 20 && face == 1;
    const bool dropped = !rolling && !kept;
    QColor border = AppColors::primary();
    if (!rolling) {
        // The order decides the colour. Dropped wins over everything, so a discarded 20 stays
        // grey. A kept 7 in a pair turns green, while a kept 1 on a d20 fails the second test and
        // falls through to red.
        if (dropped)
            border = AppColors::textSecondary();
        else if (crit || (pairedRoll && !fumble))
            border = green();
        else if (fumble)
            border = red();
    }
    painter.save();
    painter.translate(centre);
    painter.rotate(angle * 180.0 / kPi);
    // Multiplies instead of overwriting, because the painter already carries the fade of the whole
    // overlay. Halfway through the fade a dropped die is drawn at 0.5 * 0.35 = 0.175.
    if (dropped)
        painter.setOpacity(painter.opacity() * 0.35);
    const QRectF box(-size / 2, -size / 2, size, size);
    const qreal corner = size / 5;
    if (!dropped) {
        QColor glow = border;
        glow.setAlphaF(0.45f);
        paintBoxShadows(
            painter, box.adjusted(-(rolling ? 1 : 4), -(rolling ? 1 : 4), rolling ? 1 : 4, rolling ? 1 : 4),
            corner, {BoxShadow{glow, {}, rolling ? 10.0 : 22.0}});
    }
    painter.setPen(QPen(border, 2));
    painter.setBrush(AppColors::cardBackground());
    painter.drawRoundedRect(box, corner, corner);
    QFont font = painter.font();
    font.setBold(true);
    // Qt requires a pixel size above zero, hence the floor of 1. A die of 64 gets int(25.6) = 25.
    font.setPixelSize(std::max(1, int(size * 0.4)));
    font.setStrikeOut(dropped);
    painter.setFont(font);
    painter.setPen(dropped  ? AppColors::textSecondary()
                   : crit   ? green()
                   : fumble ? red()
                            : AppColors::primaryLight());
    painter.drawText(box, Qt::AlignCenter, QString::number(face));
    painter.restore();
}

} // namespace

// Overshoots 1 and swings back with shrinking amplitude. At x = 0.2 the power is 0.25 and the sine
// is 1, giving 1.25; at x = 0.4 the result is 0.9375. The early returns pin both ends, as the
// formula alone would leave x = 1 slightly above 1.
double elasticOut(double x) {
    if (x <= 0)
        return 0;
    if (x >= 1)
        return 1;
    constexpr double p = 0.4;
    return std::pow(2.0, -10 * x) * std::sin((x - p / 4) * 2 * kPi / p) + 1;
}

// Full size while tumbling, then a drop to 0.82 at t = 0.5 and an elastic return to 1 by t = 0.75.
// At t = 0.55 the easing input is 0.2, so the scale is 0.82 + 0.18 * 1.25 = 1.045, briefly larger
// than the resting size.
double diceScaleAt(double t) {
    if (t < 0.5)
        return 1;
    return 0.82 + 0.18 * elasticOut(std::clamp((t - 0.5) / 0.25, 0.0, 1.0));
}

// Opaque for the first 85 % of the run, which is 1360 of 1600 ms, then linear to zero. At t =
// 0.925 the opacity is 0.5.
double diceOpacityAt(double t) {
    return t < 0.85 ? 1.0 : std::clamp(1 - (t - 0.85) / 0.15, 0.0, 1.0);
}

// In radians; paintDie converts to degrees. The dice make one and a half turns in the first half,
// for example 1.5 pi or 270 degrees at t = 0.25, and stand upright from t = 0.5 on.
double diceAngleAt(double t) {
    return t < 0.5 ? 6 * kPi * t : 0;
}

QString diceCaption(const DiceOverlayFrame& frame) {
    // The count includes dropped dice, so one d20 rolled with advantage has two results and does
    // show its kept value. The sum is held back until the dice settle, or it would give the result
    // away early.
    if (frame.resultCount > 1 && frame.t >= 0.5)
        return frame.label + QStringLiteral("  = ") + QString::number(frame.keptSum);
    return frame.label;
}

void paintDiceOverlay(QPainter& painter, const QRect& area, const DiceOverlayFrame& frame) {
    const bool rolling = frame.t < 0.5;
    const qreal scale = diceScaleAt(frame.t);
    const double angle = diceAngleAt(frame.t);
    const int count = int(frame.faces.size());
    const qreal size = (count > 3 ? 48 : 64) * scale;
    const qreal gap = 10;
    const bool pairs = paired(frame);
    // Rows of dice: pairs side by side, or as many as fit in a centred row.
    QList<QList<int>> rows;
    // Relies on the caller listing both dice of a pair next to each other, as indices 0 and 1, 2
    // and 3, and so on. Four faces give two rows of two.
    if (pairs) {
        for (int k = 0; 2 * k + 1 < count; ++k)
            rows.append({2 * k, 2 * k + 1});
    } else {
        // n dice need n sizes but only n - 1 gaps, so one gap is added to the width before
        // dividing. With a width of 400 and dice of 48 this is 378 / 58, or 6 per row. The floor
        // of 1 keeps the loop below advancing in a very narrow window.
        const int perRow = std::max(1, int((area.width() - 32 + gap) / (size + gap)));
        for (int i = 0; i < count; i += perRow) {
            QList<int> row;
            for (int j = i; j < std::min(count, i + perRow); ++j)
                row << j;
            rows << row;
        }
    }
    const qreal rowGap = pairs ? 8 : 10;
    QFont captionFont = painter.font();
    captionFont.setPixelSize(14);
    captionFont.setWeight(QFont::DemiBold);
    const qreal captionHeight = QFontMetricsF(captionFont).height();
    const qreal diceHeight = rows.size() * size + std::max<qsizetype>(0, rows.size() - 1) * rowGap;
    const qreal bottom = area.bottom() - 96;
    const qreal top = bottom - captionHeight - 12 - diceHeight;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(diceOpacityAt(frame.t));
    for (int r = 0; r < rows.size(); ++r) {
        const QList<int>& row = rows[r];
        const qreal width = row.size() * size + (row.size() - 1) * gap;
        // x is the centre of the first die, not its left edge, because paintDie draws around a
        // centre.
        qreal x = area.center().x() - width / 2 + size / 2;
        const qreal y = top + r * (size + rowGap) + size / 2;
        for (int index : row) {
            paintDie(painter, {x, y}, size, frame.faces.value(index), rolling, frame.kept.value(index, true),
                     pairs, frame.sides, angle);
            x += size + gap;
        }
    }
    const QRectF captionBox(area.left(), bottom - captionHeight, area.width(), captionHeight);
    painter.setFont(captionFont);
    QColor shadow = Qt::black;
    shadow.setAlphaF(0.6f);
    painter.setPen(shadow);
    painter.drawText(captionBox.translated(0, 1), Qt::AlignCenter, diceCaption(frame));
    painter.setPen(DndColors::parchment());
    painter.drawText(captionBox, Qt::AlignCenter, diceCaption(frame));
    painter.restore();
}

// The window must not be null: it becomes the parent, gives the geometry and gets the event
// filter. Flags whose count differs from the results are discarded and all dice count as kept,
// which keeps the indexing in the sum below within range.
DiceRollOverlay::DiceRollOverlay(QWidget* window, QString label, QList<qint64> results, qint64 sides,
                                 QList<bool> keptFlags)
    : QWidget(window)
    , _results(std::move(results))
    , _random(freshDiceRandom()) {
    setObjectName(QStringLiteral("dice_roll_overlay"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    _frame.sides = sides;
    _frame.label = std::move(label);
    _frame.resultCount = int(_results.size());
    _frame.faces = QList<qint64>(_results.size(), 1);
    _frame.kept = keptFlags.size() == _results.size() ? keptFlags : QList<bool>(_results.size(), true);
    for (int i = 0; i < _results.size(); ++i)
        if (_frame.kept[i])
            _frame.keptSum += _results[i];
    setGeometry(window->rect());
    window->installEventFilter(this);
    _startMs = Clock::instance().monotonicMs();
    _timer = Clock::instance().periodic(16, this, [this] { tick(); });
    raise();
    show();
}

DiceRollOverlay::~DiceRollOverlay() {
    if (_timer)
        Clock::instance().cancel(_timer);
}

// Progress comes from elapsed time, not from counting ticks, so late ticks skip frames without
// lengthening the run. The random faces are decoration; from t = 0.5 the real results replace
// them. The last frame is stored before done() is called.
void DiceRollOverlay::tick() {
    const double t = std::clamp(double(Clock::instance().monotonicMs() - _startMs) / kDurationMs, 0.0, 1.0);
    _frame.t = t;
    if (t < 0.5) {
        // A die with fewer than one side is rolled as one-sided, so rollDie gets a bound of at
        // least 1.
        for (qint64& face : _frame.faces)
            face = rollDie(_random, std::max<qint64>(1, _frame.sides));
    } else if (_frame.faces != _results) {
        _frame.faces = _results;
    }
    update();
    if (t >= 1)
        done();
}

void DiceRollOverlay::done() {
    if (_done)
        return;
    _done = true;
    // The handle is zeroed as it is cancelled, so the destructor does not cancel it a second time.
    if (_timer)
        Clock::instance().cancel(std::exchange(_timer, 0));
    hide();
    // Deletion waits for the event loop, since done() can run inside this object's own timer
    // callback through tick().
    deleteLater();
}

// Follows the window's size while the animation runs. The event is passed on to the base class and
// not swallowed, so the window still handles its own resize.
bool DiceRollOverlay::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        setGeometry(parentWidget()->rect());
    return QWidget::eventFilter(watched, event);
}

void DiceRollOverlay::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paintDiceOverlay(painter, rect(), _frame);
}

void showDiceRollAnimation(QWidget* context, const QString& label, const QList<qint64>& results, qint64 sides,
                           std::optional<QList<bool>> keptFlags) {
    if (results.isEmpty())
        return;
    // Comes before the window lookup, so a roll without a window to draw on is still reported.
    spawn(RewardService::reportDnd(), nullptr, QStringLiteral("reporting the tabletop dice"));
    QWidget* window = context ? context->window() : nullptr;
    if (!window)
        return;
    // No pointer is kept: the window owns the overlay as its parent, and the overlay deletes
    // itself when its run ends.
    new DiceRollOverlay(window, label, results, sides, keptFlags.value_or(QList<bool>(results.size(), true)));
}

// The total is shown as passed in and is not added up from the dice. Title and dice are taken by
// value, so the coroutine holds its own copies while it waits, and context is read only before the
// wait.
QCoro::Task<> showRollResultDialog(QWidget* context, QString title, qint64 total, QList<qint64> dice,
                                   qint64 sides) {
    auto* dialog = new QDialog(context ? context->window() : nullptr);
    dialog->setObjectName(QStringLiteral("roll_result_dialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setStyleSheet(
        QStringLiteral("QDialog { background: %1; }").arg(AppColors::cardBackground().name()));
    auto* layout = new QVBoxLayout(dialog);
    layout->setContentsMargins(24, 20, 24, 16);
    layout->setSpacing(12);
    auto* heading = new QLabel(title);
    heading->setObjectName(QStringLiteral("roll_result_title"));
    heading->setAlignment(Qt::AlignCenter);
    heading->setStyleSheet(
        QStringLiteral("font-weight: bold; font-size: 16px; color: %1;").arg(DndColors::parchment().name()));
    layout->addWidget(heading);
    if (!dice.isEmpty()) {
        auto* row = new QWidget;
        row->setObjectName(QStringLiteral("roll_result_dice"));
        auto* tiles = new QHBoxLayout(row);
        tiles->setContentsMargins(0, 0, 0, 0);
        tiles->setSpacing(8);
        tiles->addStretch();
        for (qint64 value : dice) {
            const QColor accent = sides == 20 && value == 20  ? green()
                                  : sides == 20 && value == 1 ? red()
                                                              : AppColors::primary();
            auto* tile = new QLabel(QString::number(value));
            tile->setObjectName(QStringLiteral("roll_result_die"));
            tile->setFixedSize(44, 44);
            tile->setAlignment(Qt::AlignCenter);
            tile->setStyleSheet(
                QStringLiteral("font-weight: bold; border: 1.6px solid %1; border-radius: 8px; color: %1;")
                    .arg(accent.name()));
            tiles->addWidget(tile);
        }
        tiles->addStretch();
        layout->addWidget(row);
    }
    if (total != 0) {
        auto* sum = new QLabel(QStringLiteral("= ") + QString::number(total));
        sum->setObjectName(QStringLiteral("roll_result_total"));
        sum->setAlignment(Qt::AlignCenter);
        sum->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 26px; color: %1;")
                               .arg(AppColors::onSurface().name()));
        layout->addWidget(sum);
    }
    auto* close = new QPushButton(l10n::tr(QStringLiteral("close")));
    close->setObjectName(QStringLiteral("roll_result_close"));
    QObject::connect(close, &QPushButton::clicked, dialog, &QDialog::accept);
    layout->addWidget(close, 0, Qt::AlignCenter);
    // The dialog deletes itself on closing, so it must not be used after this line.
    co_await openDialogAndWait(dialog);
}

} // namespace belmiq
