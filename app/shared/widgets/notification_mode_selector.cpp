/*
 * Combines three child buttons, which paint their own circles, with a parent that paints the
 * heading, the bars between them and the names. A click only reports the wanted mode through the
 * callback; the look changes when setMode stores a mode and passes it to the stops. Stops, names,
 * glyphs and bars are all matched by the number of the NotificationMode, so its order and the
 * arrays here have to change together.
 */
#include "shared/widgets/notification_mode_selector.h"

#include "core/constants/app_colors.h"
#include "core/l10n/translations.h"
#include "core/theme/app_fonts.h"
#include "shared/widgets/chat_icons.h"

#include <QAbstractButton>
#include <QEvent>
#include <QPainter>

namespace belmiq {

namespace {

constexpr int kHeadingHeight = 18;
// The rows build on each other: the track starts at 22, the names at 22 + 28 + 2 = 52, and the
// whole selector is 52 + 16 = 68 high.
constexpr int kTrackTop = kHeadingHeight + 4;
constexpr int kStopSide = 28; // the tap area around a stop's circle
constexpr qreal kStopRadius = 9;
constexpr int kLabelsTop = kTrackTop + kStopSide + 2;
constexpr int kLabelsHeight = 16;

// Indexed by the mode's number. A key gives a stop its translated name and also ends its object
// name, so renaming one changes both.
constexpr std::array<const char*, 3> kNameKeys{"notif_mode_all", "notif_mode_mentions", "notif_mode_muted"};
constexpr std::array<ChatIcon, 3> kGlyphs{ChatIcon::notifications, ChatIcon::atSign,
                                          ChatIcon::notificationsOff};

QColor neutral() {
    return AppColors::onSurfaceAlpha(0.16);
}

// One stop of the track: a circle filled while the chosen stop is this one or a later one.
class ModeStop : public QAbstractButton {
public:
    ModeStop(int index, QWidget* parent)
        : QAbstractButton(parent)
        , _index(index) {
        setCheckable(true);
        setFocusPolicy(Qt::StrongFocus);
        setAttribute(Qt::WA_Hover);
        setFixedSize(kStopSide, kStopSide);
    }

    // Each stop needs the chosen index and not just its own checked state, because the stops
    // before the chosen one are filled too. setChecked does not emit clicked, so this never calls
    // back into the host.
    void showChosen(int chosen) {
        _chosen = chosen;
        setChecked(_index == chosen);
        setCursor(_index == chosen ? Qt::ArrowCursor : Qt::PointingHandCursor);
        update();
    }

protected:
    // The host decides what is chosen: a click never toggles the stop by itself.
    void nextCheckState() override {}

    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QPointF centre = QRectF(rect()).center();
        // With stop 1 chosen, stops 0 and 1 are filled and stop 2 stays neutral.
        const bool filled = _index <= _chosen;
        if (hasFocus()) {
            p.setPen(QPen(AppColors::primary(), 1.5));
            p.setBrush(Qt::NoBrush);
            p.drawEllipse(centre, kStopRadius + 3, kStopRadius + 3);
        }
        QColor fill = filled ? AppColors::primary() : neutral();
        // Hovering brightens only a stop that can still be chosen; the checked one keeps its
        // colour.
        if (underMouse() && !isChecked())
            fill = filled ? AppColors::primaryLight() : AppColors::onSurfaceAlpha(0.28);
        p.setPen(Qt::NoPen);
        p.setBrush(fill);
        p.drawEllipse(centre, kStopRadius, kStopRadius);
        // Only the chosen stop carries its glyph; earlier ones are filled but plain.
        if (isChecked()) {
            const qreal glyph = kStopRadius * 1.3;
            paintChatIcon(p, kGlyphs[size_t(_index)],
                          QRectF(centre.x() - glyph / 2, centre.y() - glyph / 2, glyph, glyph),
                          AppColors::onFill(AppColors::primary()));
        }
    }

private:
    int _index;
    int _chosen = 0;
};

} // namespace

NotificationModeSelector::NotificationModeSelector(NotificationMode mode,
                                                   std::function<void(NotificationMode)> onSelect,
                                                   QWidget* parent)
    : QWidget(parent)
    , _mode(mode)
    , _onSelect(std::move(onSelect)) {
    setObjectName(QStringLiteral("notification_mode_selector"));
    // Fixes the width before placeStops needs it below; a resize event may come only when the
    // widget is first shown.
    setFixedSize(sizeHint());
    for (int i = 0; i < 3; ++i) {
        auto* stop = new ModeStop(i, this);
        const QString name = l10n::tr(QString::fromLatin1(kNameKeys[size_t(i)]));
        stop->setObjectName(QStringLiteral("notification_mode_") + QString::fromLatin1(kNameKeys[size_t(i)]));
        stop->setAccessibleName(name);
        stop->setToolTip(name);
        connect(stop, &QAbstractButton::clicked, this, [this, i] {
            const auto chosen = NotificationMode(i);
            // _mode is read at the time of the click, so the comparison is with the latest
            // setMode. It is not changed here: if the host refuses, the selector already shows the
            // right state.
            if (chosen != _mode && _onSelect)
                _onSelect(chosen);
        });
        _stops[size_t(i)] = stop;
    }
    // Comes after the loop because setMode uses the stops without a null check.
    setMode(mode);
    placeStops();
}

void NotificationModeSelector::setMode(NotificationMode mode) {
    _mode = mode;
    // The header knows the stops only as QAbstractButton; the cast holds because the constructor
    // fills the array with ModeStop objects alone.
    for (QAbstractButton* stop : _stops)
        static_cast<ModeStop*>(stop)->showChosen(int(mode));
    // The stops have asked for their own repaint; this one is for the bars and names the parent
    // paints.
    update();
}

QSize NotificationModeSelector::sizeHint() const {
    return {kWidth, kLabelsTop + kLabelsHeight};
}

void NotificationModeSelector::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeStops();
}

bool NotificationModeSelector::event(QEvent* event) {
    // Names and colours follow the language and the theme.
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::PaletteChange)
        update();
    return QWidget::event(event);
}

void NotificationModeSelector::placeStops() {
    // At a width of 280 the step is (280 - 28) / 2 = 126, which puts the stops at 0, 126 and 252,
    // the last ending flush at 280.
    const int step = (width() - kStopSide) / 2;
    for (int i = 0; i < 3; ++i)
        if (_stops[size_t(i)])
            _stops[size_t(i)]->move(i * step, kTrackTop);
}

void NotificationModeSelector::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setFont(appFont(12));
    p.setPen(AppColors::textTertiary());
    p.drawText(QRect(0, 0, width(), kHeadingHeight), Qt::AlignLeft | Qt::AlignVCenter,
               l10n::tr(QStringLiteral("notifications")));

    const int chosen = int(_mode);
    const qreal trackY = kTrackTop + kStopSide / 2.0;
    for (int i = 0; i < 2; ++i) {
        const QPoint from = _stops[size_t(i)]->geometry().center();
        const QPoint to = _stops[size_t(i + 1)]->geometry().center();
        // Bar i leads from stop i to the next and is coloured once the choice lies beyond stop i:
        // with mode 1 the first bar is coloured and the second neutral.
        p.setPen(QPen(chosen > i ? AppColors::primary() : neutral(), 3, Qt::SolidLine, Qt::RoundCap));
        // The ends keep 3 pixels from the circles. With centres at 13 and 139 the first bar runs
        // from 25 to 127.
        p.drawLine(QPointF(from.x() + kStopRadius + 3, trackY), QPointF(to.x() - kStopRadius - 3, trackY));
    }

    const QRect labels(0, kLabelsTop, width(), kLabelsHeight);
    // All three names are drawn into the same full-width row; the alignment alone puts each under
    // its stop at the left, middle or right.
    constexpr std::array<Qt::Alignment, 3> kAlign{Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight};
    for (int i = 0; i < 3; ++i) {
        QFont font = appFont(11);
        font.setWeight(i == chosen ? QFont::DemiBold : QFont::Normal);
        p.setFont(font);
        p.setPen(i == chosen ? AppColors::textBright() : AppColors::textSecondary());
        p.drawText(labels, kAlign[size_t(i)] | Qt::AlignVCenter,
                   l10n::tr(QString::fromLatin1(kNameKeys[size_t(i)])));
    }
}

} // namespace belmiq
