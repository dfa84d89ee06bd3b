/*
 * Runs the editing of a share's options as one awaitable question. ask() builds the dialog, waits
 * for it to close and reads the options back after an accepted outcome. In between, the panel
 * reports changes to edit(), which stores them, writes them back to the panel and compares them
 * with the starting options to decide whether apply can be pressed.
 */
#include "features/voice/widgets/share/screen_share_quality_dialog.h"

#include "core/l10n/translations.h"
#include "features/voice/widgets/share/screen_share_options_panel.h"
#include "features/voice/widgets/share/share_dialog_parts.h"
#include "shared/widgets/dialog_outcome.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace belmiq {

ScreenShareQualityDialog::ScreenShareQualityDialog(const ScreenShareOptions& initial, ScreenShareQualityOffer offer,
                                                   QWidget* parent)
    : QDialog(parent)
    , _initial(initial)
    , _options(initial)
    , _panel(new ScreenShareOptionsPanel(initial, offer.cursorSupported, offer.soundSupported))
    , _apply(new QPushButton(l10n::tr(QStringLiteral("screen_share_apply")))) {
    setObjectName(QStringLiteral("screen_share_quality_dialog"));
    setModal(true);
    setWindowTitle(l10n::tr(QStringLiteral("screen_share_quality_title")));
    setFixedWidth(shareDialogWidth(parent, 440));

    auto* layout = new QVBoxLayout(this);
    auto* titleRow = new QHBoxLayout;
    QLabel* title = shareDialogTitle(windowTitle(), 20);
    auto* close = new QToolButton;
    close->setObjectName(QStringLiteral("close"));
    close->setText(QStringLiteral("✕"));
    close->setToolTip(l10n::tr(QStringLiteral("close")));
    close->setAutoRaise(true);
    close->setCursor(Qt::PointingHandCursor);
    titleRow->addWidget(title, 1);
    titleRow->addWidget(close);
    layout->addLayout(titleRow);

    auto* body = new QWidget;
    auto* bodyLayout = new QVBoxLayout(body);
    bodyLayout->setContentsMargins(0, 0, 0, 0);
    bodyLayout->addWidget(_panel);
    if (offer.showRecaptureNote) {
        auto* note = new QLabel(l10n::tr(QStringLiteral("screen_share_recapture_note")));
        note->setObjectName(QStringLiteral("screen_share_recapture_note"));
        note->setWordWrap(true);
        note->setEnabled(false);
        bodyLayout->addWidget(note);
    }
    // The panel and the note scroll, while the title row and the footer sit outside the scroll
    // area and stay in reach when the window is low.
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(body);
    layout->addWidget(scroll, 1);

    auto* footer = new QHBoxLayout;
    footer->addStretch();
    auto* cancel = new QPushButton(l10n::tr(QStringLiteral("cancel")));
    cancel->setObjectName(QStringLiteral("cancel"));
    cancel->setFlat(true);
    _apply->setObjectName(QStringLiteral("screen_share_apply"));
    _apply->setDefault(true);
    // Nothing differs from the starting options yet; edit() takes over from here.
    _apply->setEnabled(false);
    footer->addWidget(cancel);
    footer->addWidget(_apply);
    layout->addLayout(footer);

    _panel->onChanged = [this](const ScreenShareOptions& options) { edit(options); };
    connect(close, &QToolButton::clicked, this, &QDialog::reject);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(_apply, &QPushButton::clicked, this, &QDialog::accept);
}

// The panel does not have to keep its own state current: the options it reports come straight back
// through setOptions().
void ScreenShareQualityDialog::edit(const ScreenShareOptions& options) {
    _options = options;
    _panel->setOptions(options);
    // Compared with the start and not with the previous edit, so changing a value and changing it
    // back disables apply again.
    _apply->setEnabled(_options != _initial);
}

QCoro::Task<std::optional<ScreenShareOptions>> ScreenShareQualityDialog::ask(QWidget* parent,
                                                                            ScreenShareOptions initial,
                                                                            ScreenShareQualityOffer offer) {
    // The parent owns the dialog and may be destroyed during the wait, so the pointer is checked
    // again before both uses below.
    QPointer<ScreenShareQualityDialog> dialog = new ScreenShareQualityDialog(initial, offer, parent);
    const std::optional<int> result = co_await openDialogAndWait(dialog.data(), OutsideClick::closes);
    std::optional<ScreenShareOptions> chosen;
    // An empty result compares unequal to Accepted, so a wait that ends without an outcome returns
    // no options, just as a rejected dialog does.
    if (dialog && result == QDialog::Accepted)
        chosen = dialog->options();
    if (dialog)
        dialog->deleteLater();
    co_return chosen;
}

} // namespace belmiq
