#pragma once

#include "core/services/update_controller.h"

#include <QUrl>
#include <QWidget>

class QLabel;
class QProgressBar;
class QPushButton;

namespace belmiq {

// The strip above the pages that tells about an application update and offers its install
// and, unless the update is mandatory, a dismiss. It shows the state of the update controller
// and keeps none of its own.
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

private:
    void refresh(const UpdateUiState& state);

    UpdateController* _controller;
    QLabel* _label;
    QPushButton* _fallback;
    QPushButton* _install;
    QPushButton* _dismiss;
    QProgressBar* _progress;
};

} // namespace belmiq
