/*
 * Filters crash reports by the kind of error, its text and the routines named in its stack frames.
 * shouldDropCrashEvent() collects the frame functions of all exceptions and tries the specific
 * room cases first, then the general rule for expected failures that were handled. Rule order
 * matters, as the first match decides.
 */
#include "core/analytics/crash_event.h"

#include <algorithm>

namespace belmiq {

namespace {

// Routines of our room client that the filter recognises in frame function names.
constexpr char kRepublishAll[] = "RoomClient::republishAllTracks";
constexpr char kPublishAudio[] = "RoomClient::publishAudioTrack";
constexpr char kParticipantUpdate[] = "RoomClient::onParticipantUpdate";
constexpr char kWaitFor[] = "RoomClient::waitFor";

bool anyFrame(const QStringList& functions, const char* routine) {
    return std::any_of(functions.begin(), functions.end(),
                       [routine](const QString& f) { return f.contains(QLatin1String(routine)); });
}

} // namespace

// Compares with false on purpose: an empty optional means "not known" and does not make the event
// unhandled. One unhandled entry is enough.
bool CrashEvent::isUnhandled() const {
    if (wrapperHandled == false)
        return true;
    return std::any_of(exceptions.begin(), exceptions.end(), [](const CrashException& e) { return e.handled == false; });
}

QStringList CrashEvent::allFrameFunctions() const {
    QStringList functions;
    for (const CrashException& exception : exceptions)
        functions += exception.frameFunctions;
    return functions;
}

bool shouldDropCrashEvent(const CrashEvent& event) {
    const QStringList functions = event.allFrameFunctions();
    if (event.errorText.contains(QLatin1String("addTransceiver(): track is null")) && anyFrame(functions, kRepublishAll))
        return true;
    if (event.errorText.contains(QLatin1String("can't addTransceiver")) &&
        (anyFrame(functions, kRepublishAll) || anyFrame(functions, kPublishAudio)))
        return true;
    if (event.errorKind == CrashEvent::ErrorKind::roomTimeout && anyFrame(functions, kParticipantUpdate) &&
        anyFrame(functions, kWaitFor))
        return true;
    // An API error below 500 is kept even when handled: a handled 404 is sent, while a handled 503
    // falls through and is dropped. An unhandled 503 is sent.
    if (event.errorKind == CrashEvent::ErrorKind::apiException && event.apiStatus < 500)
        return false;
    const bool expectedFailure = event.errorKind == CrashEvent::ErrorKind::apiException ||
                                 event.errorKind == CrashEvent::ErrorKind::networkException ||
                                 event.errorKind == CrashEvent::ErrorKind::timeout;
    return expectedFailure && !event.isUnhandled();
}

} // namespace belmiq
