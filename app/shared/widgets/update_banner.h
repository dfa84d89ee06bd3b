#pragma once

#include "core/services/update_controller.h"

#include <QColor>
#include <QUrl>
#include <QWidget>

class QLabel;
class QProgressBar;
class QPushButton;
class QVariantAnimation;

namespace belmiq {

class BusyRing;

// The strip above the pages that tells about an application update and offers its install
// and, unless the update is mandatory, a dismiss: an icon for the status, the label and the
// actions, on the secondary container (the error container while stalled), its colour easing
// over 200 ms. It shows the state of the update controller and keeps none of its own.
class UpdateBanner : public QWidget {
    Q_OBJECT
public:
    // The process's controller unless one is given.
    explicit UpdateBanner(QWidget* parent = nullptr, UpdateController* controller = nullptr);

    // The label for a state, as the strip shows it.
    static QString labelFor(const UpdateUiState& state);
    // Where the user gets an update the app cannot install itself: the download section of the
    // product's web site, or the store's page of downloads and updates.
    static QUrl fallbackUrl(UpdateChannel channel);
    // The strip's fill for a status, and what is drawn on it.
    static QColor containerFor(UpdateStatus status);
    static QColor foregroundFor(UpdateStatus status);

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void refresh(const UpdateUiState& state);
    // Icon, label, buttons and bar in the foreground of the fill.
    void paintParts(const QColor& foreground);

    UpdateController* _controller;
    QLabel* _icon;
    QLabel* _label;
    QPushButton* _fallback;
    QPushButton* _install;
    QPushButton* _dismiss;
    QProgressBar* _progress;
    BusyRing* _spinner;
    QVariantAnimation* _fill;
    std::optional<UpdateStatus> _shownStatus;
};

} // namespace belmiq
