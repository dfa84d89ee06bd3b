#pragma once

#include <QString>

#include <qcoro/qcorotask.h>

namespace belmiq {

// What the records' rules read of the running app: the signed-in user, the selected community
// server and the presence channel. The session, endpoint and presence services install the
// app's context at start-up; until then (and in tests that install none) nobody is signed in,
// no community is selected and a status goes nowhere.
class RecordContext {
public:
    virtual ~RecordContext() = default;

    static RecordContext& instance();
    // Not owning; nullptr restores the default context.
    static void setInstance(RecordContext* context);

    // Empty when nobody is signed in.
    virtual QString signedInUserId() const { return {}; }
    // Empty when no community server is selected.
    virtual QString communityBaseUrl() const { return {}; }
    // The trimmed text; absolute http and https addresses unchanged, a path joined to the
    // community base URL with exactly one "/" (unchanged when there is no base URL).
    virtual QString resolveAttachmentUrl(const QString& pathOrUrl) const;
    // Completes when the presence service has sent the user's chosen status.
    virtual QCoro::Task<> sendUserStatus(QString status);
};

} // namespace belmiq
