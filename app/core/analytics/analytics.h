#pragma once

#include "core/utils/json.h"

#include <QString>

#include <QCoro/QCoroTask>

#include <exception>
#include <optional>

namespace belmiq {

// Product events and handled errors in the capture format, posted without credentials, for
// the user signed in with the session store (anonymous otherwise). Silent in self-hosted mode,
// for a local or staging core server, and without an API key (POSTHOG_API_KEY). Never throws
// to its callers.
class Analytics {
public:
    static QCoro::Task<> capture(QString event, Json properties = Json::object());
    static QCoro::Task<> identify(QString userId);
    static void reset();
    // `mechanism` names the hook that caught the error; `stack` may be empty.
    static QCoro::Task<> captureException(QString type, QString message, QString stack, QString mechanism);
    // The same for a caught error, named by its runtime type and text.
    static QCoro::Task<> captureException(std::exception_ptr error, QString stack, QString mechanism);
    static QCoro::Task<> serverJoined(QString serverId, QString source);
    // After the server accepted a message of `kind` ("channel", "dm"): tells the core server
    // of the signed-in user's first message, once per user until the report went through.
    static QCoro::Task<> noteMessageSent(QString kind);

    static Json exceptionProperties(const QString& type, const QString& message, const QString& stack,
                                    const QString& mechanism);
    static Json httpBaseProperties(const QString& build, const QString& version);
    static Json identifyProperties(const QString& anonymousId, const Json& baseProperties);

    static bool isSilenced();
    static std::optional<QString> identifiedId();
    // Forgets the run's state (identity, reported exceptions, first-message attempts); for tests.
    static void resetForTests();

    static constexpr int kMaxReportedErrors = 25;
    static constexpr int kMaxMessageLength = 1000;
    static constexpr int kMaxFrames = 50;
};

// Why a sign-in failed, for analytics: the server's error code ("http_" + status without one),
// "network" when no answer came, "unknown" for anything else.
QString sanitizeAuthError(std::exception_ptr error);

} // namespace belmiq
