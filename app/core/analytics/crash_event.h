#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace belmiq {

// One exception entry of a crash report.
struct CrashException {
    QString type;
    QString value;
    // The mechanism that caught it: none when it has no mechanism.
    std::optional<bool> handled;
    QString mechanism;
    QStringList frameFunctions; // innermost last; empty text for a frame without one
};

// A crash report before it is sent, with what the filter needs to know of its error.
struct CrashEvent {
    enum class ErrorKind { other, apiException, networkException, timeout, roomTimeout };

    ErrorKind errorKind = ErrorKind::other;
    int apiStatus = 0;   // for apiException
    QString errorText;   // the error's text form
    // The mechanism wrapper around the error, when it was wrapped.
    std::optional<bool> wrapperHandled;
    QList<CrashException> exceptions;

    bool isUnhandled() const;
    QStringList allFrameFunctions() const;
};

// Drops the reports that are expected or recover by themselves (room republish and join
// waits, server errors and network failures that were handled).
bool shouldDropCrashEvent(const CrashEvent& event);

} // namespace belmiq
