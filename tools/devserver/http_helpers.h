#pragma once

#include "tools/devserver/demo_state.h"
#include "tools/devserver/held_answer.h"

#include <QHttpServerRequest>
#include <QHttpServerResponse>
#include <QStringList>
#include <QUrl>
#include <optional>

namespace belmiq::devserver {

QHttpServerResponse jsonResponse(const Json& body,
                                 QHttpServerResponder::StatusCode status = QHttpServerResponder::StatusCode::Ok);
QHttpServerResponse errorResponse(QHttpServerResponder::StatusCode status, const QString& error);
// A refusal with its machine-readable code, and the field it is about when there is one.
QHttpServerResponse refusalResponse(QHttpServerResponder::StatusCode status, const char* code, const QString& error,
                                    const char* field = nullptr);

// The page at an address the devserver hands out for an outside site (a checkout, a portal, a
// download), saying what it stands in for, so that a browser the app opens there finds this
// server rather than nothing.
QHttpServerResponse standInPage(const QString& standsFor);
// The address of the path made of `segments` (each percent-encoded) on the server at `base`.
QString addressOn(QUrl base, const QStringList& segments);

// Case-insensitive; none when absent.
std::optional<QByteArray> headerValue(const QHttpServerRequest& request, const QByteArray& name);
// The body as a JSON object; an empty object when it is empty or not an object.
Json jsonBody(const QHttpServerRequest& request);
// The member as text; empty when it is missing or not a string.
QString textMember(const Json& object, const char* key);
// "GET /path".
QString requestLabel(const QHttpServerRequest& request);

} // namespace belmiq::devserver
