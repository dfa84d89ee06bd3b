/*
 * Edits one volume through a slider, a percent label and a reset button, which setVolume() keeps
 * in step. User changes pass through it with `tell` set and reach the callback; the opening value
 * passes without. openOver() creates the dialog, waits for it to close and deletes it.
 */
#include "features/voice/widgets/share/screen_share_volume_dialog.h"

#include "core/l10n/translations.h"
#include "features/voice/widgets/share/share_dialog_parts.h"
#include "shared/widgets/dialog_outcome.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>
#include <cmath>

namespace belmiq {

namespace {

// Rounds because products such as 1.15 * 100 fall just below the whole number and would be cut to
// 114.
QString percentText(double volume) {
    return QString::number(std::lround(volume * 100)) + u'%';
}

} // namespace

ScreenShareVolumeDialog::ScreenShareVolumeDialog(std::function<void(double)> onChanged, double volume,
                                                 QWidget* parent)
    : QDialog(parent)
    , _onChanged(std::move(onChanged))
    , _slider(new QSlider(Qt::Horizontal))
    , _percent(new QLabel) {
    setObjectName(QStringLiteral("screen_share_volume_dialog"));
    setModal(true);
    setWindowTitle(l10n::tr(QStringLiteral("screen_share_volume")));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(shareDialogTitle(windowTitle(), 18));

    auto* row = new QHBoxLayout;
    _slider->setObjectName(QStringLiteral("screen_share_volume_slider"));
    _slider->setRange(0, kSteps);
    // The default page step of 10 would jump by 50 % here.
    _slider->setPageStep(1);
    _slider->setMinimumWidth(240);
    _percent->setObjectName(QStringLiteral("screen_share_volume_percent"));
    // Sized for the widest text, so the slider keeps its length as the digits change.
    _percent->setFixedWidth(_percent->fontMetrics().horizontalAdvance(QStringLiteral("200%")) + 8);
    _percent->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    row->addWidget(_slider, 1);
    row->addWidget(_percent);
    layout->addLayout(row);

    auto* reset = new QPushButton(QIcon::fromTheme(QStringLiteral("view-refresh")),
                                  l10n::tr(QStringLiteral("reset_volume")));
    reset->setObjectName(QStringLiteral("reset_volume"));
    reset->setFlat(true);
    reset->setCursor(Qt::PointingHandCursor);
    layout->addWidget(reset, 0, Qt::AlignLeft);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close);
    layout->addWidget(buttons);

    // Runs before the slider is connected and with `tell` off, so opening the dialog reports
    // nothing.
    setVolume(std::clamp(volume, 0.0, 2.0), false);
    // The divisor must be a double: step 23 gives 1.15, where whole-number division would give 1.
    connect(_slider, &QSlider::valueChanged, this, [this](int step) { setVolume(step / 20.0, true); });
    connect(reset, &QPushButton::clicked, this, [this] { setVolume(1.0, true); });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

void ScreenShareVolumeDialog::setVolume(double volume, bool tell) {
    _volume = volume;
    {
        // Without the blocker, setValue() would come back through valueChanged with the value
        // rounded to a step. An opening volume of 0.93 puts the slider on step 19 while the label
        // still says 93%; unblocked, it would turn into 0.95.
        const QSignalBlocker quiet(_slider);
        _slider->setValue(int(std::lround(volume * 20)));
    }
    _percent->setText(percentText(volume));
    _slider->setToolTip(_percent->text());
    if (tell && _onChanged)
        _onChanged(volume);
}

QCoro::Task<> ScreenShareVolumeDialog::openOver(QWidget* context, std::function<void(double)> onChanged, double volume) {
    // `context` is used before the wait and not after it.
    if (!context || !context->isVisible())
        co_return;
    QPointer<ScreenShareVolumeDialog> dialog = new ScreenShareVolumeDialog(std::move(onChanged), volume, context);
    co_await openDialogAndWait(dialog.data(), OutsideClick::closes);
    if (dialog)
        dialog->deleteLater();
}

} // namespace belmiq
