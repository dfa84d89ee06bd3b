#pragma once

#include "core/models/screen_share_options.h"

#include <QWidget>
#include <functional>

class QCheckBox;
class QComboBox;
class QGridLayout;
class QLabel;
class QVBoxLayout;

namespace belmiq {

class SegmentedTabs;
class SwitchRow;

// The editor of a share's options: resolution, frame rate, bitrate, what to optimise for and,
// where the caller offers them, the cursor and the sound. It keeps nothing of its own: it shows
// the options it is given and hands every change on as a new copy; the caller keeps the copy and
// gives it back. The compact layout (segmented tabs, small toggles) is the source picker's and
// the quality dialog's; the full one (drop-downs with hints, switch rows) the settings'.
class ScreenShareOptionsPanel : public QWidget {
    Q_OBJECT
public:
    enum class Layout { compact, full };

    ScreenShareOptionsPanel(const ScreenShareOptions& options, bool showCursorOption, bool showSoundOption,
                            Layout layout = Layout::compact, QWidget* parent = nullptr);

    void setOptions(const ScreenShareOptions& options);
    void setCursorOptionShown(bool shown);
    const ScreenShareOptions& options() const { return _options; }

    // Each change, as a copy of the options shown in which exactly that item differs.
    std::function<void(const ScreenShareOptions&)> onChanged;

    static const QStringList& resolutions();
    static const QList<int>& frameRates();

private:
    void buildCompact(QVBoxLayout* layout, bool showCursorOption, bool showSoundOption);
    void buildFull(QVBoxLayout* layout, bool showCursorOption, bool showSoundOption);
    void chooseResolution(int index);
    void chooseFps(int index);
    void chooseOptimize(int index);
    void chooseBitrate(int index);
    void chooseCursor(bool on);
    void chooseSound(bool on);
    void emitChange(const ScreenShareOptions& changed) const;
    void emitSettings(const ScreenShareSettings& settings) const;
    void fillBitrates();
    void placeToggles();

    ScreenShareOptions _options;
    Layout _layout;
    QComboBox* _bitrate = nullptr;
    // The compact layout's controls.
    SegmentedTabs* _resolutionTabs = nullptr;
    SegmentedTabs* _fpsTabs = nullptr;
    SegmentedTabs* _optimizeTabs = nullptr;
    QCheckBox* _cursor = nullptr;
    QCheckBox* _sound = nullptr;
    QGridLayout* _toggles = nullptr;
    // The full layout's controls.
    QComboBox* _resolutionBox = nullptr;
    QComboBox* _fpsBox = nullptr;
    QComboBox* _optimizeBox = nullptr;
    QLabel* _bitrateHint = nullptr;
    SwitchRow* _cursorRow = nullptr;
    SwitchRow* _soundRow = nullptr;
};

} // namespace belmiq
