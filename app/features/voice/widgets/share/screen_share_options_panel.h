#pragma once

#include "core/models/screen_share_options.h"

#include <QWidget>
#include <functional>

class QCheckBox;
class QComboBox;
class QGridLayout;

namespace belmiq {

class SegmentedTabs;

// The compact editor of a share's options (resolution, frame rate, bitrate, what to optimise
// for and, where the caller offers them, the cursor and the sound), as the source picker and
// the quality dialog show it. It keeps nothing of its own: it shows the options it is given and
// hands every change on as a new copy; the caller keeps the copy and gives it back.
class ScreenShareOptionsPanel : public QWidget {
    Q_OBJECT
public:
    ScreenShareOptionsPanel(const ScreenShareOptions& options, bool showCursorOption, bool showSoundOption,
                            QWidget* parent = nullptr);

    void setOptions(const ScreenShareOptions& options);
    void setCursorOptionShown(bool shown);
    const ScreenShareOptions& options() const { return _options; }

    // Each change, as a copy of the options shown in which exactly that item differs.
    std::function<void(const ScreenShareOptions&)> onChanged;

    static const QStringList& resolutions();
    static const QList<int>& frameRates();

private:
    void emitChange(const ScreenShareOptions& changed) const;
    void emitSettings(const ScreenShareSettings& settings) const;
    void fillBitrates();
    void placeToggles();

    ScreenShareOptions _options;
    SegmentedTabs* _resolution;
    SegmentedTabs* _fps;
    QComboBox* _bitrate;
    SegmentedTabs* _optimize;
    QCheckBox* _cursor;
    QCheckBox* _sound;
    QGridLayout* _toggles;
};

} // namespace belmiq
