#pragma once

#include "core/models/screen_share_options.h"

#include <QSize>
#include <QString>
#include <QStringList>
#include <optional>

namespace belmiq {

// What the running share captures.
struct ScreenShareCaptureState {
    std::optional<QString> sourceId; // none where the platform chose
    bool isWindow = false;
    bool cursor = false;
    ScreenShareSettings settings;
    int captureFps = 30;
    std::optional<QSize> captured; // the first frame's size
    bool audio = false;

    ScreenShareCaptureState copyWith(const ScreenShareSettings& other) const {
        ScreenShareCaptureState copy = *this;
        copy.settings = other;
        return copy;
    }
    bool operator==(const ScreenShareCaptureState&) const = default;
    QString toString() const;
};

struct ScreenShareChangeRequest {
    ScreenShareOptions options;      // the cursor already fitted to what the source allows
    std::optional<QString> sourceId; // none keeps the current source
};

enum class ScreenShareChangeKind { none, encoderOnly, recapture };

struct ScreenShareChangeDecision {
    ScreenShareChangeKind kind = ScreenShareChangeKind::none;
    bool addAudio = false;
    bool dropAudio = false;
    bool deferred = false;
    QStringList reasons;

    bool operator==(const ScreenShareChangeDecision&) const = default;
    QString toString() const;
};

// The shorter side of a resolution preset ("720p" for names we do not know).
int screenSharePresetShortSide(const QString& resolution);

// Whether the encoder alone can take a change of a running share or the capture must be redone.
// `scales`: the capturer delivers frames scaled to the requested size, so a capture made for a
// smaller size cannot be raised by the encoder alone.
ScreenShareChangeDecision decideScreenShareChange(bool isDesktop, bool scales,
                                                  const ScreenShareCaptureState& state, bool forceRecapture,
                                                  const ScreenShareChangeRequest& request);

} // namespace belmiq
