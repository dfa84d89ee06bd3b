/*
 * Runs the two ways of creating a server, from the form to the callback that gets the new id. Both
 * ask for a name and visibility first, then send the request, and both report a failure through
 * reportFailure(). The parent widget may be destroyed during any of these waits, so it is held in
 * a QPointer and checked before it is used again.
 */
#include "features/home/services/server_creation.h"

#include "core/api/api_exception.h"
#include "core/l10n/translations.h"
#include "core/services/server_service.h"
#include "core/utils/debug_print.h"
#include "core/utils/transient_notice.h"
#include "features/home/widgets/dialogs/server_add_menu.h"
#include "features/servers/screens/server_premiere.h"

#include <QPointer>
#include <QWidget>

namespace belmiq {

namespace {

// Gives none for an answer that is no object, has no server object, or has an id that is missing
// or empty as text. The is_object() test comes first because value() throws on other kinds of
// JSON.
std::optional<QString> serverIdOf(const Json& answer) {
    const Json server = answer.is_object() ? answer.value("server", Json()) : Json();
    if (!server.is_object() || !server.contains("id"))
        return std::nullopt;
    const QString id = jsonTextForm(server["id"]);
    return id.isEmpty() ? std::nullopt : std::optional(id);
}

// The line printed never holds the answer, which carries the server's token.
void reportFailure(const QString& line, QWidget* parent, std::exception_ptr failure) {
    // Rethrowing lets the handlers sort the failure by type, the most specific first: an
    // ApiException shows its own text, the others a general one. The log line is written even
    // without a parent; the notice is not.
    try {
        std::rethrow_exception(failure);
    } catch (const ApiException& error) {
        debugPrint(line + error.toString());
        if (parent)
            showTransientNotice(error.error);
    } catch (const std::exception& error) {
        debugPrint(line + errorText(error));
        if (parent)
            showTransientNotice(l10n::tr(QStringLiteral("failed_create_server")));
    } catch (...) {
        debugPrint(line + QStringLiteral("unknown error"));
        if (parent)
            showTransientNotice(l10n::tr(QStringLiteral("failed_create_server")));
    }
}

// Reduces the answer to the id, the form in which the premiere takes its result.
QCoro::Task<std::optional<QString>> createdFreeTierServerId(QString name, bool isPublic) {
    auto creating = ServerService::instance().createFreeTierServer(std::move(name), isPublic);
    const Json answer = co_await creating;
    co_return serverIdOf(answer);
}

// The creation's answer, or none once its failure was printed and shown.
QCoro::Task<std::optional<Json>> attempt(QCoro::Task<Json> creating, QString line, QPointer<QWidget> asking) {
    std::exception_ptr failure;
    try {
        co_return co_await creating;
    } catch (...) {
        failure = std::current_exception();
    }
    // If the widget died during the request, the pointer is null by now and the failure is only
    // printed.
    reportFailure(line, asking, failure);
    co_return std::nullopt;
}

} // namespace

QCoro::Task<> createFreeTierServer(QWidget* parent, ServerCreated onCreated) {
    QPointer<QWidget> asking(parent);
    const std::optional<CreateServerChoice> choice = co_await showCreateServerDialog(parent);
    if (!choice || !asking)
        co_return;
    // Copies the choice's fields, so the function does not depend on when the premiere calls it.
    const ServerPremiere::Create create = [name = choice->name, isPublic = choice->isPublic] {
        return createdFreeTierServerId(name, isPublic);
    };
    // The callback may be empty, and calling an empty std::function throws. A non-empty id travels
    // by this route; the end of the function reports only the case without one.
    const std::function<void(QString)> selectNew = [onCreated](QString serverId) {
        if (onCreated)
            onCreated(std::move(serverId));
    };
    std::optional<QString> serverId;
    std::exception_ptr failure;
    try {
        auto playing = ServerPremiere::play(asking, create, selectNew, choice->name);
        serverId = co_await playing;
    } catch (...) {
        failure = std::current_exception();
    }
    // A failure ends here, so the reload without an id follows only a premiere that returned
    // normally.
    if (failure) {
        reportFailure(QStringLiteral("Error creating free-tier server: "), asking, failure);
        co_return;
    }
    // A premiere left without a server still has the list reloaded, while the shell is there.
    if ((!serverId || serverId->isEmpty()) && asking && onCreated)
        onCreated(std::nullopt);
}

QCoro::Task<> createServer(QWidget* parent, ServerCreated onCreated) {
    QPointer<QWidget> asking(parent);
    const std::optional<CreateServerChoice> choice = co_await showCreateServerDialog(parent);
    if (!choice || !asking)
        co_return;
    const std::optional<Json> answer =
        co_await attempt(ServerService::instance().createServer(choice->name, choice->isPublic),
                         QStringLiteral("Error creating server: "), asking);
    // attempt() has already printed and shown the failure.
    if (!answer)
        co_return;
    const Json token = answer->value("token", Json());
    // An answer without a text token skips the dialog but still reaches the callback.
    if (token.is_string() && asking)
        co_await showServerSetupInfoDialog(asking, jsonToQString(token));
    // The shell that would list the new server may have closed with the token's dialog.
    if (asking && onCreated)
        onCreated(serverIdOf(*answer));
}

} // namespace belmiq
