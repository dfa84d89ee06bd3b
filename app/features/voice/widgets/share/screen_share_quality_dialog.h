#pragma once

#include "core/models/screen_share_options.h"

#include <QCoro/QCoroTask>
#include <QDialog>
#include <optional>

class QPushButton;

namespace belmiq {

class ScreenShareOptionsPanel;

// What the dialog offers besides resolution, frame rate, bitrate and optimisation.
struct ScreenShareQualityOffer {
    bool showRecaptureNote = true;
    bool cursorSupported = true;
    bool soundSupported = true;
};

// The options of the user's running share, edited in the compact panel; apply is offered only
// once something differs from what the share runs with.
class ScreenShareQualityDialog : public QDialog {
    Q_OBJECT
public:
    ScreenShareQualityDialog(const ScreenShareOptions& initial, ScreenShareQualityOffer offer,
                             QWidget* parent = nullptr);

    // The edited options when the user applies; none when cancelled, closed or dismissed.
    static QCoro::Task<std::optional<ScreenShareOptions>> ask(QWidget* parent, ScreenShareOptions initial,
                                                              ScreenShareQualityOffer offer);

    const ScreenShareOptions& options() const { return _options; }

private:
    void edit(const ScreenShareOptions& options);

    const ScreenShareOptions _initial;
    ScreenShareOptions _options;
    ScreenShareOptionsPanel* _panel;
    QPushButton* _apply;
};

} // namespace belmiq
