#pragma once

#include "core/utils/json.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

namespace belmiq {

// Hosting records read leniently: missing texts are empty, missing numbers 0, numbers cut to
// integers; a value of the wrong type still fails the read.

struct HostingPlan {
    QString size; // the plan's size identifier
    qint64 recommendedMembers = 0;

    static HostingPlan fromJson(const Json& json);
};

// The hosted-server plan catalogue.
struct HostingCatalog {
    bool enabled = false; // hosting can be ordered
    QString baseDomain;   // hosted servers get a subdomain of it
    QList<HostingPlan> plans; // from small to large

    static HostingCatalog fromJson(const Json& json);
    // The plan after the first plan of `size`; none when there is none or it is the largest.
    std::optional<HostingPlan> largerThan(const QString& size) const;
};

// The state of one hosted server. Dates are local time; a date that is not a readable text is none.
struct HostingStatus {
    QString serverId;
    QString subdomain;
    QString size;
    QString status; // "provisioning", "running", "suspended", "failed", "awaiting_payment", ...
    QString url;
    QString error; // why provisioning failed
    bool done = false;
    bool resuming = false; // a suspended server is being brought back
    std::optional<QDateTime> deleteAfter;
    std::optional<QDateTime> reservedUntil;
    QString phase;
    std::optional<QDateTime> phaseAt;
    std::optional<QDateTime> startedAt;
    bool reachable = false;

    static HostingStatus fromJson(const Json& json);

    bool isRunning() const { return status == u"running"; }
    bool isProvisioning() const { return status == u"provisioning"; }
    bool isSuspended() const { return status == u"suspended"; }
    bool isFailed() const { return status == u"failed"; }
    bool isAwaitingPayment() const { return status == u"awaiting_payment"; }
    // Running and started, but not answering on its address yet.
    bool isStartingUp() const { return isRunning() && !reachable && startedAt; }
    bool settled() const { return done && !resuming && !isStartingUp(); }

    bool operator==(const HostingStatus&) const = default;
};

// A data export of a hosted server.
struct HostingExport {
    QString downloadUrl;
    qint64 sizeBytes = 0;
    qint64 expiresIn = 0; // seconds until the link expires

    static HostingExport fromJson(const Json& json);
};

} // namespace belmiq
