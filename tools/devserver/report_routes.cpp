/*
 * Accepts abuse reports and appends them to the account state's received array, which is both the
 * store and the list searched for duplicates. A report is checked for its required texts, then for
 * a duplicate, and only then stored.
 */
#include "tools/devserver/report_routes.h"

#include "tools/devserver/api_routes.h"
#include "tools/devserver/http_helpers.h"

namespace belmiq::devserver {

namespace {

using Method = QHttpServerRequest::Method;
using Status = QHttpServerResponder::StatusCode;

// The reason isn't compared, so a new reason doesn't make a new report. Reading the target fields
// of a const report needs them present, which the required-text check ensures before anything is
// stored.
bool sameReport(const Json& earlier, const QString& reporter, const Json& report) {
    return textMember(earlier, "reporter_id") == reporter && earlier["target_type"] == report["target_type"] &&
           earlier["target_id"] == report["target_id"];
}

} // namespace

void addReportRoutes(const AccountRouteContext& c) {
    c.http.route("/reports", Method::Post, [c](const QHttpServerRequest& request) {
        return c.api.guarded(request, [&c](const Json& claims, const QHttpServerRequest& post) {
            Json report = jsonBody(post);
            // Trimming serves only this test, so blanks alone are refused while accepted texts are
            // stored as sent.
            for (const char* key : {"target_type", "target_id", "reason"})
                if (textMember(report, key).trimmed().isEmpty())
                    return errorResponse(Status::BadRequest, QStringLiteral("%1 is required").arg(QLatin1String(key)));
            const QString reporter = accountUserOf(claims);
            Json& received = c.account.reports.received;
            for (const Json& earlier : received)
                if (sameReport(earlier, reporter, report))
                    return errorResponse(Status::Conflict, QStringLiteral("already reported"));
            // Taken from the claims and written last, so it replaces any reporter_id in the body.
            report["reporter_id"] = reporter;
            received.push_back(report);
            // The size after the append serves as the id, so the first report gets 1.
            return jsonResponse({{"id", received.size()}, {"status", "received"}}, Status::Created);
        });
    });
}

} // namespace belmiq::devserver
