/*
 * Holds the form of the general settings tab and saves it without a save button. Setters write
 * into _fields; typed name and description wait for the autosave timer, the slug waits until its
 * editing ends, and the other saved fields go out at once. Each save takes a snapshot through
 * saveRequest and hands it to runSave, a coroutine that can outlive the editor. The load methods
 * fill in what the server record lacks, and close sends what is still waiting.
 */
#include "features/servers/services/server_general_editor.h"

#include "core/api/api_exception.h"
#include "core/l10n/translations.h"
#include "core/models/rivovur_bookmark.h"
#include "core/services/rivovur_server_store.h"
#include "core/services/server_service.h"
#include "core/services/server_settings_changes.h"
#include "core/utils/json.h"
#include "core/utils/spawn.h"
#include "core/utils/text/tag_slug.h"

namespace belmiq {

// Everything a running save needs, copied out of the editor, so runSave can finish after the
// editor is gone. The service is the exception: it is held by pointer and must outlive every save.
struct ServerGeneralEditor::SaveRequest {
    ServerService* service = nullptr;
    QString serverId;
    bool rivovur = false;
    std::optional<QString> slug;
    ServerUpdate update;
    ServerSettingsChanges settings;
    RivovurBookmark bookmark;
    std::function<void()> onServerChanged;
};

ServerGeneralEditor::ServerGeneralEditor(Server server, bool rivovur, ServerService& service,
                                         std::function<void()> onServerChanged, QObject* parent)
    : QObject(parent)
    , _server(std::move(server))
    , _rivovur(rivovur)
    , _service(service)
    , _onServerChanged(std::move(onServerChanged))
    , _autosave(kAutosaveMs) {
    // _fields is the editable copy. _server keeps the values the editor was opened with, and
    // saveRequest compares against them to see whether icon, banner or slug changed.
    _fields.name = _server.name;
    _fields.description = _server.description.value_or(QString());
    _fields.slug = _server.slug;
    _fields.iconUrl = _server.iconUrl;
    _fields.bannerUrl = _server.bannerUrl;
    _fields.isPublic = _server.isPublic;
    _fields.listingBanned = _server.publicListingBanned;
    _fields.tags = _server.tags;
    _fields.category = _server.category.value_or(QString());
}

ServerGeneralEditor::~ServerGeneralEditor() {
    close();
}

// Edits made through here announce themselves with changed(). setName and setDescription write to
// _fields directly instead, so typing does not make listeners refresh the form.
void ServerGeneralEditor::change(const std::function<void(ServerGeneralFields&)>& edit) {
    edit(_fields);
    emit changed();
}

void ServerGeneralEditor::setName(const QString& name) {
    _fields.name = name;
    _autosave.schedule([this] { save(); });
}

void ServerGeneralEditor::setDescription(const QString& description) {
    _fields.description = description;
    _autosave.schedule([this] { save(); });
}

// Typing a slug starts no save; it only marks the slug as dirty for slugEditingFinished or close
// to pick up. An old refusal is dropped on the next keystroke, and changed() is emitted only if
// there was one.
void ServerGeneralEditor::setSlug(const QString& slug) {
    _fields.slug = slug;
    _fields.slugDirty = true;
    if (_fields.slugError)
        change([](ServerGeneralFields& fields) { fields.slugError.reset(); });
}

void ServerGeneralEditor::slugEditingFinished() {
    if (_fields.slugDirty)
        save(true);
}

void ServerGeneralEditor::setPublic(bool isPublic) {
    change([&](ServerGeneralFields& fields) { fields.isPublic = isPublic; });
    save();
}

void ServerGeneralEditor::setCategory(const QString& category) {
    change([&](ServerGeneralFields& fields) { fields.category = category; });
    save();
}

bool ServerGeneralEditor::addTag(const QString& text) {
    const QString tag = normalizeTag(text);
    // Checked after normalizing, so two spellings that give the same tag count as a duplicate. A
    // rejected tag neither changes the form nor starts a save.
    if (tag.isEmpty() || _fields.tags.size() >= kMaxTags || _fields.tags.contains(tag))
        return false;
    change([&](ServerGeneralFields& fields) { fields.tags.append(tag); });
    save();
    return true;
}

void ServerGeneralEditor::removeTag(const QString& tag) {
    change([&](ServerGeneralFields& fields) { fields.tags.removeAll(tag); });
    save();
}

void ServerGeneralEditor::setRegistrationMode(const QString& mode) {
    change([&](ServerGeneralFields& fields) {
        fields.registrationMode = mode;
        // A mode picked by the user counts as known even if loading it failed; otherwise
        // saveRequest would leave the choice out.
        fields.registrationModeKnown = true;
    });
    save();
}

void ServerGeneralEditor::setUploading(bool icon, bool uploading) {
    change([&](ServerGeneralFields& fields) {
        (icon ? fields.uploadingIcon : fields.uploadingBanner) = uploading;
    });
}

void ServerGeneralEditor::setIconUrl(std::optional<QString> url) {
    change([&](ServerGeneralFields& fields) { fields.iconUrl = std::move(url); });
    save();
}

void ServerGeneralEditor::setBannerUrl(std::optional<QString> url) {
    change([&](ServerGeneralFields& fields) { fields.bannerUrl = std::move(url); });
    save();
}

// Decided now, from the form as it stands: a later edit starts a save of its own.
ServerGeneralEditor::SaveRequest ServerGeneralEditor::saveRequest(bool includeSlug) {
    SaveRequest request;
    request.service = &_service;
    request.serverId = _server.id;
    request.rivovur = _rivovur;
    request.onServerChanged = _onServerChanged;
    const QString name = _fields.name.trimmed();
    const bool iconChanged = _fields.iconUrl != _server.iconUrl;
    const bool bannerChanged = _fields.bannerUrl != _server.bannerUrl;
    if (_rivovur) {
        request.settings.serverName = name;
        // An unchanged icon leaves the field unset, whereas a removed one is sent as an empty
        // string, so the two cases stay distinct. The banner below works the same way.
        if (iconChanged)
            request.settings.serverIconUrl = _fields.iconUrl.value_or(QString());
        // A mode the server never told stays the server's: the default must not overwrite it.
        if (_fields.registrationModeKnown)
            request.settings.registrationMode = _fields.registrationMode;
        request.bookmark.url = _server.apiUrl;
        request.bookmark.serverId = _server.id;
        request.bookmark.name = name;
        request.bookmark.iconUrl = _fields.iconUrl;
        return request;
    }
    const QString slug = _fields.slug.trimmed().toLower();
    // The comparison ignores case and outer spaces: typing " My-Guild " for a server whose slug is
    // "my-guild" sends nothing. An empty slug is never sent either.
    if (includeSlug && !slug.isEmpty() && slug != _server.slug.toLower()) {
        _fields.slugDirty = false;
        request.slug = slug;
    }
    request.update.name = name;
    request.update.description = _fields.description.trimmed();
    if (iconChanged)
        request.update.iconUrl = _fields.iconUrl.value_or(QString());
    if (bannerChanged)
        request.update.bannerUrl = _fields.bannerUrl.value_or(QString());
    // While the listing is banned, visibility is left out of the request altogether, so saving
    // another field does not touch it.
    if (!_fields.listingBanned)
        request.update.isPublic = _fields.isPublic;
    request.update.tags = _fields.tags;
    request.update.category = _fields.category;
    return request;
}

void ServerGeneralEditor::save(bool includeSlug) {
    // A name that is empty or only spaces holds back the whole save, whichever field started it;
    // the edits stay in the form and go out with the next save that has a name.
    if (_fields.name.trimmed().isEmpty())
        return;
    if (_fields.slugError)
        change([](ServerGeneralFields& fields) { fields.slugError.reset(); });
    // Not tied to this editor: a save started as the screen closes runs to its end.
    spawn(runSave(QPointer(this), saveRequest(includeSlug)), nullptr,
          QStringLiteral("saving a server's settings"));
}

// Works from the request alone and uses self just for reporting back. For a regular server the
// slug goes first, in a call of its own; if that fails, the save ends and the other fields of this
// request are not sent.
QCoro::Task<> ServerGeneralEditor::runSave(QPointer<ServerGeneralEditor> self, SaveRequest request) {
    // Has to be asked again after each await, because the editor can be closed or destroyed during
    // any of them.
    const auto reporting = [&self] { return self && self->reporting(); };
    if (request.rivovur) {
        auto saving = request.service->updateServerSettings(request.settings);
        const bool saved = co_await saving;
        RivovurServerStore::instance().upsert(request.bookmark);
        if (request.onServerChanged)
            request.onServerChanged();
        if (reporting())
            emit self->status(l10n::tr(saved ? QStringLiteral("saved") : QStringLiteral("error_prefix")),
                              !saved);
        co_return;
    }
    if (request.slug) {
        try {
            auto slugging = request.service->updateSlugStrict(request.serverId, *request.slug);
            co_await slugging;
        } catch (const ApiException& refusal) {
            if (reporting()) {
                // The server's own words are preferred; without them a 409 reads "Slug rejected
                // (HTTP 409)".
                const QString reason = refusal.error.isEmpty()
                                           ? QStringLiteral("Slug rejected (HTTP %1)").arg(refusal.status)
                                           : refusal.error;
                self->change([&](ServerGeneralFields& fields) { fields.slugError = reason; });
            }
            co_return;
        } catch (const std::exception&) {
            co_return;
        }
    }
    auto updating = request.service->updateServer(request.serverId, request.update);
    const std::optional<Server> updated = co_await updating;
    if (!reporting())
        co_return;
    if (!updated) {
        emit self->status(l10n::tr(QStringLiteral("action_failed")), true);
        co_return;
    }
    if (request.onServerChanged)
        request.onServerChanged();
    emit self->status(l10n::tr(QStringLiteral("saved")), false);
}

QCoro::Task<> ServerGeneralEditor::loadModeration() {
    QPointer<ServerGeneralEditor> self(this);
    auto fetching = _service.fetchServerModeration(_server.id);
    const std::optional<Json> record = co_await fetching;
    // A failed request or an answer that is not an object leaves the form as it was.
    if (!self || !record || !record->is_object())
        co_return;
    const JsonReader reader(*record);
    change([&](ServerGeneralFields& fields) {
        // A missing flag keeps the current value, but a missing reason clears the old one.
        fields.listingBanned = reader.optBool("public_listing_banned").value_or(fields.listingBanned);
        fields.listingBanReason = reader.optText("reason");
    });
}

QCoro::Task<> ServerGeneralEditor::loadRegistrationMode() {
    QPointer<ServerGeneralEditor> self(this);
    auto fetching = _service.getServerSettings();
    const std::optional<Json> settings = co_await fetching;
    if (!self || !settings || !settings->is_object())
        co_return;
    const QString mode = JsonReader(*settings).optText("registration_mode").value_or(QString());
    change([&](ServerGeneralFields& fields) {
        if (!mode.isEmpty())
            fields.registrationMode = mode;
        fields.registrationModeKnown = true;
    });
}

QCoro::Task<bool> ServerGeneralEditor::deleteServer() {
    QPointer<ServerGeneralEditor> self(this);
    auto deleting = _service.deleteServer(_server.id);
    const bool deleted = co_await deleting;
    // With the editor gone the caller still learns the result, but neither the status signal nor
    // the callback can be used any more.
    if (!self)
        co_return deleted;
    if (!deleted) {
        emit status(l10n::tr(QStringLiteral("action_failed")), true);
        co_return false;
    }
    if (_onServerChanged)
        _onServerChanged();
    co_return true;
}

// Members are read only before the wait, so unlike the other requests this one needs no guard
// against the editor being destroyed.
QCoro::Task<> ServerGeneralEditor::forgetRivovurServer() {
    auto forgetting = _service.forgetRivovurServerByUrl(_server.apiUrl);
    co_await forgetting;
}

void ServerGeneralEditor::close() {
    // The screen closes the editor and the destructor does so again; the flag lets only the first
    // call save.
    if (std::exchange(_closed, true))
        return;
    // An edit still waiting for the timer is saved now, because the timer goes away with the
    // editor. A slug typed but never finished needs its own save, as the autosave does not ask for
    // it.
    _autosave.flush();
    if (_fields.slugDirty)
        save(true);
}

} // namespace belmiq
