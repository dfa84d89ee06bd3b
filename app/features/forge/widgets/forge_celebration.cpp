/*
 * Plays a timed scene over a window, then leaves its caption open to clicks. One value, _ms,
 * drives it: the clock passes the time to tickTo, which plays the sounds due, refreshes the
 * caption and requests a repaint, and paintEvent draws that moment. Skipping jumps to the end by
 * the same route, while reduced motion starts there. Whether the scene is running decides if a tap
 * skips it or reaches the buttons. A covering dialog hosts the widget, and its closing ends the
 * wait in showForgeCelebration.
 */
#include "features/forge/widgets/forge_celebration.h"

#include "core/constants/app_colors.h"
#include "core/l10n/translations.h"
#include "core/theme/app_fonts.h"
#include "core/utils/spawn.h"
#include "features/forge/painters/forge_paint.h"
#include "features/forge/painters/forge_painter.h"
#include "features/forge/widgets/forge_icons.h"
#include "features/forge/widgets/forge_stage_art.h"
#include "shared/utils/clock_animation.h"
#include "shared/widgets/cached_image.h"
#include "shared/widgets/dialog_outcome.h"

#include <QApplication>
#include <QDialog>
#include <QGraphicsDropShadowEffect>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace belmiq {

using namespace forge_timeline;
using namespace forge_paint;

namespace {

// The units the stage is drawn in; placeChildren derives the stage's size from it and paintEvent
// scales the painter by it.
constexpr QSizeF kStage(320, 310);

QLabel* captionText(const QString& text, double size, QFont::Weight weight, const QColor& colour,
                    double spacing = 0) {
    auto* label = new QLabel(text);
    QFont font = appFont(size);
    font.setWeight(weight);
    if (spacing > 0)
        font.setLetterSpacing(QFont::AbsoluteSpacing, spacing);
    label->setFont(font);
    label->setAlignment(Qt::AlignCenter);
    label->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(css(colour)));
    return label;
}

// The scene over a whole window, whatever dialog it was opened from.
class CoveringDialog : public QDialog {
public:
    CoveringDialog(QWidget* parent, QWidget* cover)
        : QDialog(parent)
        , _cover(cover) {
        setAttribute(Qt::WA_TranslucentBackground);
        // Closing deletes the dialog and the scene inside it, so whatever outlives them needs a
        // guarded pointer.
        setAttribute(Qt::WA_DeleteOnClose);
        resize(cover->size());
    }

protected:
    void showEvent(QShowEvent* event) override {
        // Taken again on showing, since the covered window may have moved or changed size after
        // construction. The dialog does not own that window, hence the guarded pointer.
        if (_cover)
            setGeometry(_cover->geometry());
        QDialog::showEvent(event);
    }

private:
    QPointer<QWidget> _cover;
};

} // namespace

// The initial _worn is read from the member _hooks, not from the moved-from argument, so _hooks
// must stay declared before _worn.
ForgeCelebration::ForgeCelebration(ForgeCelebrationItem item, ForgeCelebrationWearer wearer, Hooks hooks,
                                   QWidget* parent)
    : QWidget(parent)
    , _item(std::move(item))
    , _wearer(std::move(wearer))
    , _hooks(std::move(hooks))
    , _reduced(!QApplication::isEffectEnabled(Qt::UI_General))
    , _worn(_hooks.worn) {
    setObjectName(QStringLiteral("forge_celebration"));
    setCursor(Qt::PointingHandCursor);
    _stage = new QWidget(this);
    _stage->setObjectName(QStringLiteral("forge_celebration_stage"));
    // The stage paints nothing itself: it holds the rectangle that paintEvent draws into, and lets
    // taps through to this widget.
    _stage->setAttribute(Qt::WA_TransparentForMouseEvents);
    _caption = buildCaption();
    _caption->setParent(this);
    _captionFade = new QGraphicsOpacityEffect(_caption);
    _caption->setGraphicsEffect(_captionFade);
    _skipHint = captionText(l10n::tr(QStringLiteral("forge_tap_to_skip")), 12, QFont::Normal,
                            faded(AppColors::textSecondary(), 0.8));
    _skipHint->setObjectName(QStringLiteral("forge_celebration_skip"));
    _skipHint->setParent(this);
    _skipHint->setAttribute(Qt::WA_TransparentForMouseEvents);
    // A picture may arrive after the last tick, when nothing else would repaint the scene.
    connect(&ImageStore::instance(), &ImageStore::imageReady, this, qOverload<>(&QWidget::update));
    if (_reduced) {
        _ms = kTotalMs;
    } else {
        _run = new ClockAnimation(qint64(kTotalMs), this);
        connect(_run, &ClockAnimation::ticked, this,
                [this](double progress) { tickTo(progress * kTotalMs); });
        // Installed on the application so that the skip keys work whichever of its widgets has the
        // focus.
        qApp->installEventFilter(this);
        _run->start();
    }
    // Needed without a clock too, as no tick would then come to show the caption. It uses the
    // caption, its fade and the skip hint, so all three must exist by now.
    refreshCaption();
}

ForgeCelebration::~ForgeCelebration() {
    // Does nothing when no filter was installed, as with reduced motion.
    qApp->removeEventFilter(this);
}

bool ForgeCelebration::running() const {
    return !_reduced && _ms < kTotalMs;
}

void ForgeCelebration::tickTo(double ms) {
    _ms = std::clamp(ms, 0.0, kTotalMs);
    if (_listening && _hooks.play)
        for (const SoundType sound : _sounds.due(_ms))
            _hooks.play(sound);
    refreshCaption();
    update();
}

void ForgeCelebration::skip() {
    if (!running())
        return;
    // Must come before tickTo below, or the jump to the end would play the sounds due by then.
    _listening = false;
    if (_sounds.anyPlayed() && _hooks.stop)
        _hooks.stop();
    // Stopped before the jump, so that no later tick sets the time back.
    if (_run)
        _run->stop();
    tickTo(kTotalMs);
}

bool ForgeCelebration::eventFilter(QObject* watched, QEvent* event) {
    // The key is swallowed only while the scene runs, so the press that skips does not also press
    // a focused button. Afterwards Enter and Space pass through to the buttons as usual.
    if (event->type() == QEvent::KeyPress && running()) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) {
            skip();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Once the scene has ended skip() returns at once, so a tap beside the buttons neither replays nor
// closes anything.
void ForgeCelebration::mouseReleaseEvent(QMouseEvent*) {
    skip();
}

// Returns the caption without a parent; the constructor adopts it. The worn mark and the Wear
// button both go into _wearSlot, and refreshCaption finds them there by object name, so the names
// must match in both places.
QWidget* ForgeCelebration::buildCaption() {
    auto* caption = new QWidget;
    caption->setObjectName(QStringLiteral("forge_celebration_caption"));
    caption->setMaximumWidth(420);
    caption->setAccessibleName(
        l10n::trArgs(QStringLiteral("forge_bought"), {{QStringLiteral("name"), _item.name}}) +
        QLatin1Char(' ') + _item.rarityLabel);
    auto* column = new QVBoxLayout(caption);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    const bool light = AppColors::isLight();
    column->addWidget(captionText(l10n::tr(QStringLiteral("forge_forged")), 13, QFont::Bold,
                                  light ? QColor(0xFF6B4F14) : faded(QColor(0xFFFFD27A), 0.9), 0.8));
    column->addSpacing(4);
    auto* name = captionText(_item.name, 26, QFont::ExtraBold,
                             _item.legendary ? AppColors::goldText() : AppColors::onSurface());
    name->setObjectName(QStringLiteral("forge_celebration_name"));
    name->setWordWrap(true);
    // Room for two wrapped lines and 2 pixels more: a line spacing of 32 gives 66.
    name->setMaximumHeight(QFontMetrics(name->font()).lineSpacing() * 2 + 2);
    if (_item.legendary) {
        auto* glow = new QGraphicsDropShadowEffect(name);
        glow->setBlurRadius(18);
        glow->setOffset(0, 0);
        glow->setColor(faded(kGold, light ? 0.35 : 0.8));
        // Set on the label because a widget holds a single graphics effect, and the caption's is
        // already its fade.
        name->setGraphicsEffect(glow);
    }
    column->addWidget(name);
    column->addSpacing(4);
    auto* rarity = captionText(_item.rarityLabel.toUpper(), 12, QFont::Bold, _item.rarityColor, 1.2);
    rarity->setObjectName(QStringLiteral("forge_celebration_rarity"));
    column->addWidget(rarity);
    column->addSpacing(18);
    auto* row = new QHBoxLayout;
    row->setSpacing(12);
    row->addStretch(1);
    _wearSlot = new QWidget;
    auto* wearRow = new QHBoxLayout(_wearSlot);
    wearRow->setContentsMargins(0, 0, 0, 0);
    wearRow->setSpacing(6);
    auto* wornMark = new QWidget;
    wornMark->setObjectName(QStringLiteral("forge_celebration_worn"));
    auto* wornRow = new QHBoxLayout(wornMark);
    wornRow->setContentsMargins(0, 0, 0, 0);
    wornRow->setSpacing(6);
    auto* check = new QLabel;
    check->setPixmap(forgeIcon(ForgeIcon::checkCircle, AppColors::primaryLight(), 18).pixmap(18, 18));
    wornRow->addWidget(check);
    wornRow->addWidget(
        captionText(l10n::tr(QStringLiteral("forge_wearing")), 14, QFont::Bold, AppColors::primaryLight()));
    wearRow->addWidget(wornMark);
    if (_hooks.onWear) {
        auto* wearButton = new QPushButton(l10n::tr(QStringLiteral("forge_wear")));
        wearButton->setObjectName(QStringLiteral("forge_celebration_wear"));
        wearButton->setCursor(Qt::PointingHandCursor);
        const QColor fill = _item.legendary ? kGold : AppColors::primary();
        const QColor ink = _item.legendary ? (light ? QColor(0xFF1E1F22) : AppColors::deepBackground())
                                           : AppColors::onFill(AppColors::primary());
        wearButton->setStyleSheet(
            QStringLiteral("QPushButton { background: %1; color: %2; border: none; border-radius: 8px;"
                           " padding: 8px 18px; font-weight: 700; }"
                           "QPushButton:disabled { background: %3; color: %4; }")
                .arg(css(fill), css(ink), css(AppColors::onSurface12()), css(AppColors::onSurface38())));
        connect(wearButton, &QPushButton::clicked, this,
                [this] { spawn(wear(), this, QStringLiteral("wearing a forged item")); });
        wearRow->addWidget(wearButton);
    }
    row->addWidget(_wearSlot);
    auto* close = new QPushButton(l10n::tr(QStringLiteral("close")));
    close->setObjectName(QStringLiteral("forge_celebration_close"));
    close->setProperty("variant", QStringLiteral("text"));
    close->setCursor(Qt::PointingHandCursor);
    connect(close, &QPushButton::clicked, this, [this] {
        if (_hooks.onClose)
            _hooks.onClose();
    });
    row->addWidget(close);
    row->addStretch(1);
    column->addLayout(row);
    return caption;
}

// Brings the caption, its buttons and the skip hint in line with _ms, _worn and _wearing, so it
// has to follow every change to them. Showing or hiding a button changes the caption's size, which
// is why it ends by placing the children again.
void ForgeCelebration::refreshCaption() {
    const double c = _reduced ? 1 : captionOpacity(_ms);
    // Usable exactly when the scene has ended; until then a tap on it skips.
    const bool usable = !running();
    _captionFade->setOpacity(usable ? 1 : c);
    // A disabled effect is bypassed, so the finished caption is painted directly.
    _captionFade->setEnabled(!usable);
    _caption->setAttribute(Qt::WA_TransparentForMouseEvents, !usable);
    // Hidden rather than merely transparent before its fade begins, so its buttons cannot take the
    // focus.
    _caption->setVisible(c > 0 || usable);
    if (auto* mark = _wearSlot->findChild<QWidget*>(QStringLiteral("forge_celebration_worn")))
        mark->setVisible(_worn);
    // Null when there is no onWear hook; the slot then holds just the worn mark.
    if (auto* button = _wearSlot->findChild<QPushButton*>(QStringLiteral("forge_celebration_wear"))) {
        button->setVisible(!_worn);
        button->setEnabled(!_wearing);
    }
    // The hint gives way as soon as the caption starts to fade in.
    _skipHint->setVisible(!_reduced && c <= 0);
    placeChildren();
}

// Runs the onWear hook, one request at a time: _wearing is set before the first suspension, so a
// second click returns at once, and the refresh disables the button meanwhile.
QCoro::Task<> ForgeCelebration::wear() {
    if (!_hooks.onWear || _wearing)
        co_return;
    StillShown shown(this);
    _wearing = true;
    refreshCaption();
    QCoro::Task<bool> wearing = _hooks.onWear();
    const bool worn = co_await wearing;
    // The dialog may have been closed during the request, taking this widget with it; no member
    // may be touched then.
    if (!shown)
        co_return;
    _wearing = false;
    // On failure _worn stays as it was and the refresh enables the button again, so the user can
    // retry.
    if (worn)
        _worn = true;
    refreshCaption();
}

void ForgeCelebration::resizeEvent(QResizeEvent*) {
    placeChildren();
}

void ForgeCelebration::placeChildren() {
    const QSize caption = _caption->sizeHint();
    const int captionWidth = std::min(420, width() - 32);
    // heightForWidth gives -1 when the layout's height does not depend on its width; the size hint
    // serves then.
    const int captionHeight = _caption->heightForWidth(captionWidth) > 0
                                  ? _caption->heightForWidth(captionWidth)
                                  : caption.height();
    // The 8 is the gap above the caption and the 64 is spare height. In a 400 by 420 window with a
    // caption 140 high, the width allows 368 / 320 = 1.15 and the height 208 / 310 = 0.67, so 0.67
    // wins. The stage is then 208 high and starts at 32, and the caption starts at 248.
    const double scale = std::clamp(
        std::min((width() - 32) / kStage.width(), (height() - captionHeight - 8 - 64) / kStage.height()), 0.4,
        1.0);
    const QSizeF stage = kStage * scale;
    const double top = std::max(16.0, (height() - stage.height() - 8 - captionHeight) / 2);
    _stage->setGeometry(QRectF(QPointF((width() - stage.width()) / 2, top), stage).toRect());
    _caption->setGeometry((width() - captionWidth) / 2, int(top + stage.height() + 8), captionWidth,
                          captionHeight);
    const QSize hint = _skipHint->sizeHint();
    _skipHint->setGeometry((width() - hint.width()) / 2, height() - 24 - hint.height(), hint.width(),
                           hint.height());
}

void ForgeCelebration::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double t = _ms;
    // The backdrop and stage fade in over the first 200 ms: at 50 ms the fade is 0.25 and the
    // backdrop's opacity 0.93 * 0.25, about 0.23.
    const double fade = _reduced ? 1 : std::clamp(t / 200, 0.0, 1.0);
    painter.fillRect(rect(), faded(AppColors::deepBackground(), 0.93 * fade));

    const QRect stage = _stage->geometry();
    painter.save();
    painter.translate(stage.topLeft());
    // Maps stage units onto the stage's rectangle. The restore below must come before the flash,
    // which fills the window in its own coordinates.
    painter.scale(stage.width() / kStage.width(), stage.height() / kStage.height());
    painter.setOpacity(fade);
    paintForgeStage(painter, {t, _reduced, layoutDirection() == Qt::RightToLeft, _item, _wearer});
    painter.restore();

    if (!_reduced && screenLift(t) > 0)
        painter.fillRect(rect(), faded(AppColors::onSurface(), screenLift(t)));
}

QCoro::Task<> showForgeCelebration(QWidget* over, ForgeCelebrationItem item, ForgeCelebrationWearer wearer,
                                   ForgeCelebration::Hooks hooks) {
    QWidget* window = over->window();
    // When `over` sits in a dialog, the scene covers the window that dialog belongs to; otherwise
    // it covers the window of `over` itself.
    QWidget* cover = window->parentWidget() ? window->parentWidget()->window() : window;
    QPointer<CoveringDialog> dialog = new CoveringDialog(window, cover);
    dialog->setObjectName(QStringLiteral("forge_celebration_dialog"));
    // Replaces any onClose the caller passed. The pointer is guarded because the dialog deletes
    // itself on closing.
    hooks.onClose = [dialog] {
        if (dialog)
            dialog->accept();
    };
    auto* scene = new ForgeCelebration(std::move(item), std::move(wearer), std::move(hooks), dialog);
    auto* fill = new QVBoxLayout(dialog);
    fill->setContentsMargins(0, 0, 0, 0);
    fill->addWidget(scene);
    co_await openDialogAndWait(dialog);
}

} // namespace belmiq
