/*
 * Compares the running capture with a requested change and decides what has to be redone. Reasons
 * that need a new capture are collected first; the platform then decides whether they lead to a
 * recapture or are put off. The result is only a value: nothing is applied here, and the caller
 * acts on the kind and the flags.
 */
#include "features/voice/services/share/screen_share_change.h"

#include "features/voice/services/share/screen_share_profile.h"

#include <algorithm>

namespace belmiq {

namespace {
QString shareFlagText(bool value) {
    return value ? QStringLiteral("true") : QStringLiteral("false");
}
} // namespace

QString ScreenShareCaptureState::toString() const {
    return QStringLiteral(
               "ScreenShareCaptureState(source=%1%2 cursor=%3 %4 captureFps=%5 captured=%6 audio=%7)")
        .arg(sourceId.value_or(QStringLiteral("null")), isWindow ? QStringLiteral(" (window)") : QString(),
             shareFlagText(cursor), screenShareSettingsText(settings))
        .arg(captureFps)
        .arg(captured ? screenShareSizeText(*captured) : QStringLiteral("null"), shareFlagText(audio));
}

QString ScreenShareChangeDecision::toString() const {
    // Indexed by the enum's value, so the order must follow ScreenShareChangeKind.
    static const char* const names[] = {"none", "encoderOnly", "recapture"};
    // A full text looks like "ScreenShareChangeDecision(recapture source, sound +audio)".
    QString text = QStringLiteral("ScreenShareChangeDecision(") + QLatin1String(names[int(kind)]);
    if (!reasons.isEmpty())
        text += u' ' + reasons.join(QStringLiteral(", "));
    if (addAudio)
        text += QStringLiteral(" +audio");
    if (dropAudio)
        text += QStringLiteral(" -audio");
    if (deferred)
        text += QStringLiteral(" deferred");
    return text + u')';
}

int screenSharePresetShortSide(const QString& resolution) {
    // The shorter side makes landscape and portrait comparable: 1920x1080 and 1080x1920 both give
    // 1080.
    const QSize size = ScreenShareProfile::presetSize(resolution);
    return std::min(size.width(), size.height());
}

ScreenShareChangeDecision decideScreenShareChange(bool isDesktop, bool scales,
                                                  const ScreenShareCaptureState& state, bool forceRecapture,
                                                  const ScreenShareChangeRequest& request) {
    const ScreenShareSettings& wanted = request.options.settings;
    const bool addAudio = request.options.shareSound && !state.audio;
    const bool dropAudio = !request.options.shareSound && state.audio;
    QStringList reasons;
    // A request without a source id keeps the source. A given id also differs from a state that
    // has none, so it counts as a new source.
    if (forceRecapture || (request.sourceId && request.sourceId != state.sourceId))
        reasons << QStringLiteral("source");
    if (request.options.showCursor != state.cursor)
        reasons << QStringLiteral("cursor");
    if (wanted.optimizeFor != state.settings.optimizeFor)
        reasons << QStringLiteral("optimize");
    // The size really captured counts before the preset, which stands in until a first frame is
    // known. With 1280x720 captured, a wish for a short side of 1080 is a reason; a smaller wish
    // is not, as the frames already hold enough detail.
    if (scales) {
        const int currentShort = state.captured ? std::min(state.captured->width(), state.captured->height())
                                                : screenSharePresetShortSide(state.settings.resolution);
        if (screenSharePresetShortSide(wanted.resolution) > currentShort)
            reasons << QStringLiteral("resolution up");
    }
    // Only a rise needs a new capture: from 30 to 60 fps is a reason, from 60 to 30 is left to the
    // encoder.
    if (state.captureFps < wanted.fps)
        reasons << QStringLiteral("fps up");
    if (addAudio || dropAudio)
        reasons << QStringLiteral("sound");

    ScreenShareChangeDecision decision;
    // Looks at the settings alone, so a change of just the cursor or the sound gives none here and
    // shows up only through the reasons.
    const ScreenShareChangeKind fallback =
        wanted == state.settings ? ScreenShareChangeKind::none : ScreenShareChangeKind::encoderOnly;
    if (reasons.isEmpty()) {
        decision.kind = fallback;
        return decision;
    }
    decision.reasons = reasons;
    if (isDesktop) {
        decision.kind = ScreenShareChangeKind::recapture;
        decision.addAudio = addAudio;
        decision.dropAudio = dropAudio;
    } else {
        // Without a recapture the encoder still takes what it can, and `deferred` marks that the
        // reasons were not met. A cursor change alone gives kind none with `deferred` true; the
        // audio flags stay false, though "sound" may be among the reasons.
        decision.kind = fallback;
        decision.deferred = true;
    }
    return decision;
}

} // namespace belmiq
