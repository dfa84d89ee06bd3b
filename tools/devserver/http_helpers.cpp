/*
 * Builds the devserver's JSON, error and page answers, reads headers and body members leniently,
 * and parks answers for later. Error answers all pass through jsonResponse, so they share its
 * content type. A missing or mistyped body member reads as empty, and the route handlers decide
 * what to refuse.
 */
#include "tools/devserver/http_helpers.h"

#include <QMetaEnum>

namespace belmiq::devserver {

QHttpServerResponse jsonResponse(const Json& body, QHttpServerResponder::StatusCode status) {
    return QHttpServerResponse("application/json", QByteArray::fromStdString(body.dump()), status);
}

QHttpServerResponse errorResponse(QHttpServerResponder::StatusCode status, const QString& error) {
    return jsonResponse({{"error", error.toStdString()}}, status);
}

QHttpServerResponse standInPage(const QString& standsFor) {
    const QString page = QStringLiteral("<!doctype html><title>Devserver stand-in</title>"
                                        "<p>The devserver's stand-in for %1.</p>")
                             .arg(standsFor.toHtmlEscaped());
    return QHttpServerResponse("text/html; charset=utf-8", page.toUtf8());
}

QString addressOn(QUrl base, const QStringList& segments) {
    QString path;
    for (const QString& segment : segments)
        path += u'/' + QString::fromLatin1(QUrl::toPercentEncoding(segment));
    // The segments are already encoded and the strict mode keeps them so; the default mode would
    // encode each percent sign again. The segments "a b" and "c/d" give "/a%20b/c%2Fd", which
    // replaces whatever path the base had.
    base.setPath(path, QUrl::StrictMode);
    return base.toString(QUrl::FullyEncoded);
}

QHttpServerResponse refusalResponse(QHttpServerResponder::StatusCode status, const char* code, const QString& error,
                                    const char* field) {
    Json body = {{"error", error.toStdString()}, {"code", code}};
    if (field)
        body["field"] = field;
    return jsonResponse(body, status);
}

std::optional<QByteArray> headerValue(const QHttpServerRequest& request, const QByteArray& name) {
    for (const auto& [key, value] : request.headers())
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    return std::nullopt;
}

Json jsonBody(const QHttpServerRequest& request) {
    // With exceptions turned off, malformed text gives a discarded value, which is not an object
    // and so ends as the empty one below.
    Json body = Json::parse(request.body().toStdString(), nullptr, false);
    return body.is_object() ? body : Json::object();
}

QString textMember(const Json& object, const char* key) {
    const auto it = object.find(key);
    return it != object.end() && it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString();
}

QString requestLabel(const QHttpServerRequest& request) {
    const char* method = QMetaEnum::fromType<QHttpServerRequest::Method>().valueToKey(int(request.method()));
    return QString::fromLatin1(method).toUpper() + QLatin1Char(' ') + request.url().path();
}

void answerOrHold(QHttpServerResponse response, QHttpServerResponder&& responder, bool hold,
                  std::vector<HeldAnswer>& held) {
    if (!hold) {
        response.write(std::move(responder));
        return;
    }
    // The response is already built, so a held answer tells the state at the time of its request,
    // not of its release.
    held.push_back(
        HeldAnswer{std::move(response), std::make_unique<QHttpServerResponder>(std::move(responder))});
}

int releaseHeldAnswers(std::vector<HeldAnswer>& held) {
    // Taken out first: a written answer can run code that holds the next one.
    std::vector<HeldAnswer> answers = std::move(held);
    // A moved-from vector has unspecified contents, so it is emptied outright. Answers held during
    // the loop stay for the next call and are not counted.
    held.clear();
    for (HeldAnswer& answer : answers)
        answer.response.write(std::move(*answer.responder));
    return int(answers.size());
}

} // namespace belmiq::devserver
