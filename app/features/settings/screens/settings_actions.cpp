// The account tab's actions on the settings dialog: the profile, the avatar, the username, the
// password, the deletion of the account, the payment portal and leaving self-hosted mode.

#include "core/api/api_client.h"
#include "core/api/api_config.h"
#include "core/api/api_exception.h"
#include "core/api/token_manager.h"
#include "core/api/ws_client.h"
#include "core/config/app_mode_controller.h"
#include "core/l10n/translations.h"
#include "core/services/community_ws_pool.h"
#include "core/services/profile_service.h"
#include "core/services/storage_service.h"
#include "core/utils/clock.h"
#include "core/utils/debug_print.h"
#include "core/utils/pixel_art_generator.h"
#include "core/utils/platform/file_transfer.h"
#include "core/utils/spawn.h"
#include "features/chat/widgets/chat_view.h"
#include "features/rivovur/services/rivovur_session.h"
#include "features/settings/screens/settings_screen.h"
#include "features/settings/utils/avatar_image.h"
#include "features/settings/widgets/account_dialogs.h"
#include "shared/avatar/avatar_placement_editor.h"
#include "shared/avatar/user_avatar.h"
#include "shared/widgets/confirm_dialog.h"
#include "shared/widgets/dialog_outcome.h"
#include "shared/widgets/still_image.h"
#include "shared/widgets/upload_drop_zone.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QPointer>
#include <QUrl>

namespace belmiq {

namespace {

// Runs the system file dialog and reads the whole chosen file into memory. A cancelled dialog, an
// unreadable file and a parent that has gone all come back as nullopt, so the caller cannot tell
// them apart and should treat each one as "nothing picked".
QCoro::Task<std::optional<ChosenFile>> pickWithPlatform(QWidget* parent, QString filter) {
    // getOpenFileName blocks in its own event loop, in which the parent widget can be destroyed.
    // The QPointer turns null in that case, and the pick is then dropped.
    QPointer<QWidget> owner(parent);
    const QString path = QFileDialog::getOpenFileName(parent, QString(), fileDialogFolder(), filter);
    if (path.isEmpty() || !owner)
        co_return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        co_return std::nullopt;
    ChosenFile picked{file.readAll(), QFileInfo(path).fileName(), std::nullopt};
    // Qt answers application/octet-stream for a file it cannot classify, so a set mimeType does
    // not prove that the file is a picture. The dialog's name filter proves nothing about the
    // content either.
    const QString mime = QMimeDatabase().mimeTypeForFile(path).name();
    if (!mime.isEmpty())
        picked.mimeType = mime;
    co_return picked;
}

} // namespace

// Entry point for picking a file in the settings. An installed pickFile seam replaces the system
// dialog completely, and both routes give the same kind of result, with nullopt meaning that there
// is nothing to use.
QCoro::Task<std::optional<ChosenFile>> pickSettingsFile(QWidget* parent, QString filter) {
    SettingsSeams& seams = SettingsSeams::instance();
    if (seams.pickFile)
        co_return co_await seams.pickFile(parent, filter);
    co_return co_await pickWithPlatform(parent, filter);
}

// The name the home screen shows: the display name, else the username.
QString SettingsScreen::profileName() const {
    // A display name of spaces alone counts as empty: "  Ada " gives "Ada", while "   " falls back
    // to the username.
    const QString name = _state.displayName.trimmed();
    return name.isEmpty() ? _state.username : name;
}

// Fills the account fields from the server in one update, so listeners get a single stateChanged
// for the whole profile. When no profile comes back, the fields are emptied and loadingProfile
// still ends, so the page does not stay in its loading state.
QCoro::Task<> SettingsScreen::loadProfile() {
    StillShown shown(this);
    const std::optional<User> me = co_await ProfileService::instance().getMyProfile();
    // The dialog may have been closed or deleted during the await, so this test has to come before
    // any member is touched.
    if (!shown || closing())
        co_return;
    update([&](SettingsState& state) {
        state.displayName = me ? me->displayName.value_or(QString()) : QString();
        state.username = me ? me->username : QString();
        state.userTag = me ? me->tag : std::nullopt;
        state.bio = me ? me->bio.value_or(QString()) : QString();
        state.clanServerId = me ? me->clanServerId : std::nullopt;
        state.clanBannerHidden = me && me->clanBannerHidden;
        state.avatarUrl = me ? me->avatarUrl : std::nullopt;
        // The address comes from the token manager, not from the fetched user, so it can be filled
        // even when the profile request gave nothing.
        state.email = TokenManager::instance().currentEmail().value_or(QString());
        state.loadingProfile = false;
    });
}

// Hands the save to the autosave timer. The text is not captured here: saveProfile reads _state
// when it starts, so it sends what the fields hold at that moment. closeDown and the destructor
// flush the same timer.
void SettingsScreen::scheduleProfileSave() {
    _profileAutosave.schedule(
        [this] { spawn(saveProfile(), nullptr, QStringLiteral("saving the profile")); });
}

// Sends name and bio and reports the outcome. Everything needed after the request is copied into
// locals first, because a save flushed on closing can outlive the dialog.
QCoro::Task<> SettingsScreen::saveProfile() {
    QPointer<SettingsScreen> self(this);
    const QString name = _state.displayName.trimmed();
    const QString bio = _state.bio.trimmed();
    // A save flushed as the dialog closes still tells the home screen the name it stored.
    const std::function<void(QString, std::optional<QString>)> tellHome = _args.onProfileChanged;
    const QString shownName = name.isEmpty() ? _state.username : name;
    const std::optional<QString> avatar = _state.avatarUrl;
    update([](SettingsState& state) { state.profileBusy = true; });
    // A counter rather than a plain flag, because profile requests can overlap. With two running
    // it stands at 2; the first to finish makes it 1 and profileBusy stays true, and the second
    // makes it 0 and clears the flag. Each increment therefore needs exactly one decrement while
    // the dialog lives.
    ++_busyCount;
    std::optional<QString> sentName;
    // An empty name is passed as nullopt, while an empty bio is passed as an empty string. A bio
    // can thus be cleared through this call, but a blank name field does not send a blank name.
    if (!name.isEmpty())
        sentName = name;
    QCoro::Task<std::optional<User>> saving =
        ProfileService::instance().updateMyProfile(sentName, std::nullopt, bio);
    const std::optional<User> saved = co_await std::move(saving);
    // This comes before the check of self, so it uses only locals when the dialog has gone. While
    // the dialog lives, the avatar is read afresh, because it may have changed during the request;
    // the copy taken at the start is only the fallback.
    if (tellHome)
        tellHome(shownName, self ? _state.avatarUrl : avatar);
    if (!self)
        co_return;
    // The count is given back before the closing test, so an early return does not leave it too
    // high.
    --_busyCount;
    update([this](SettingsState& state) { state.profileBusy = _busyCount > 0; });
    if (closing())
        co_return;
    // A save the server did not take says so.
    if (saved)
        showStatus(l10n::tr(QStringLiteral("saved")));
    else
        showStatus(l10n::tr(QStringLiteral("action_failed")), true);
}

// Picks a picture, fits it and passes it on to placeAvatar. pickingAvatar blocks a second picker
// while the first is open, and profileBusy blocks picking during a running profile request.
QCoro::Task<> SettingsScreen::pickAvatar() {
    if (_state.pickingAvatar || _state.profileBusy)
        co_return;
    QPointer<SettingsScreen> self(this);
    // Written straight to _state, so no stateChanged is emitted: the flag serves as a guard here
    // and does not redraw anything.
    _state.pickingAvatar = true;
    const QString filter = QStringLiteral("Images (*.png *.jpg *.jpeg *.gif *.webp *.bmp)");
    QCoro::Task<std::optional<ChosenFile>> picking = pickSettingsFile(this, filter);
    const std::optional<ChosenFile> picked = co_await std::move(picking);
    if (!self)
        co_return;
    // Cleared before the result is looked at. Otherwise a cancelled pick would leave the guard set
    // and later picks would return at once.
    _state.pickingAvatar = false;
    if (!picked || closing())
        co_return;
    // A picture that cannot be brought within 2048 x 2048 is refused rather than stored as it is.
    std::optional<FittedImage> fitted = fitPickedImage(picked->bytes, picked->mimeType, picked->name);
    if (!fitted) {
        showStatus(l10n::tr(QStringLiteral("upload_failed")), true);
        co_return;
    }
    co_await placeAvatar(std::move(fitted->bytes), std::move(fitted->mimeType), std::move(fitted->name));
}

// Takes the first of the dropped files and ignores the rest. The list is passed by value, so it
// lives in the coroutine's frame and the reference to its first element stays valid across the
// await.
QCoro::Task<> SettingsScreen::dropAvatar(QList<DroppedFile> files) {
    if (_state.profileBusy || files.isEmpty())
        co_return;
    const DroppedFile& first = files.first();
    // As a picked one: a dropped picture too large to keep is shrunk, or refused.
    std::optional<FittedImage> fitted = fitPickedImage(first.bytes, first.mimeType, first.name);
    if (!fitted) {
        showStatus(l10n::tr(QStringLiteral("upload_failed")), true);
        co_return;
    }
    co_await placeAvatar(std::move(fitted->bytes), std::move(fitted->mimeType), std::move(fitted->name));
}

// The step between choosing a picture and uploading it. With a placement editor installed, the
// user's result is uploaded, and nullopt from the editor ends the action without a message. With
// none installed, the bytes go to the upload unchanged.
QCoro::Task<> SettingsScreen::placeAvatar(QByteArray bytes, std::optional<QString> mimeType,
                                          QString fileName) {
    QPointer<SettingsScreen> self(this);
    SettingsSeams& seams = SettingsSeams::instance();
    std::optional<AvatarEditResult> result;
    if (seams.placeAvatar) {
        // The editor is also given the hat being worn, or nullopt when nothing supplies one.
        const std::optional<QString> hat = seams.wornHat ? seams.wornHat() : std::nullopt;
        result = co_await seams.placeAvatar(this, bytes, mimeType, fileName, hat);
    } else {
        result = AvatarEditResult{bytes, mimeType, fileName};
    }
    if (!self || !result || closing())
        co_return;
    co_await uploadAvatar(std::move(*result));
}

// Downloads the current avatar and sends it through placeAvatar again, so an adjusted picture is
// uploaded and stored like a new one. Without an avatar it does nothing.
QCoro::Task<> SettingsScreen::adjustAvatar() {
    const QString url = _state.avatarUrl.value_or(QString());
    if (url.isEmpty() || _state.profileBusy)
        co_return;
    QPointer<SettingsScreen> self(this);
    const std::optional<QByteArray> bytes = co_await fetchAvatarBytes(url);
    if (!self || closing())
        co_return;
    if (!bytes) {
        showStatus(l10n::tr(QStringLiteral("avatar_editor_load_failed")), true);
        co_return;
    }
    const QString name = QStringLiteral("avatar.png");
    // The type is left as nullopt because only raw bytes were fetched. The name is fixed and says
    // nothing about the real format.
    co_await placeAvatar(*bytes, std::nullopt, name);
}

// The upload's URL, resolved against the selected community, becomes the profile's avatar.
QCoro::Task<> SettingsScreen::storeAvatarUrl(QString url, bool countAnimated) {
    // Must be entered with _busyCount already raised: uploadAndStore adds one before the upload,
    // and this method takes it off. Calling it without that increment would push the count below
    // zero.
    QPointer<SettingsScreen> self(this);
    const QString resolved = ApiConfig::instance().resolveAttachmentUrl(url);
    // Only the avatar argument carries a value. Name and bio are passed as nullopt, so this
    // request does not send edits still waiting in those fields.
    const std::optional<QString> avatar = resolved;
    QCoro::Task<std::optional<User>> storing =
        ProfileService::instance().updateMyProfile(std::nullopt, avatar, std::nullopt);
    co_await std::move(storing);
    if (!self)
        co_return;
    --_busyCount;
    if (closing())
        co_return;
    update([&](SettingsState& state) {
        state.avatarUrl = resolved;
        state.profileBusy = _busyCount > 0;
        // avatarVersion rises only for a capped animated picture, and only when the caller asks
        // for it. The picked, dropped and adjusted pictures ask; the generated pixel avatar does
        // not.
        if (countAnimated && still_image::isCappedAnimatedImage(resolved))
            ++state.avatarVersion;
    });
    // Runs after the state holds the new URL, because invalidateAvatarCaches reads
    // _state.avatarUrl to decide which failed mark to clear.
    invalidateAvatarCaches();
    if (_args.onProfileChanged)
        _args.onProfileChanged(profileName(), resolved);
}

QCoro::Task<> SettingsScreen::uploadAvatar(AvatarEditResult result) {
    co_await uploadAndStore(std::move(result), true);
}

// Busy from the upload's start until the picture is stored as the avatar, not only uploaded.
QCoro::Task<> SettingsScreen::uploadAndStore(AvatarEditResult picture, bool countAnimated) {
    QPointer<SettingsScreen> self(this);
    ++_busyCount;
    update([](SettingsState& state) { state.profileBusy = true; });
    QCoro::Task<CommunityUploadResult> uploading =
        StorageService::instance().uploadProfileImage(picture.bytes, picture.fileName, picture.mimeType);
    const CommunityUploadResult upload = co_await std::move(uploading);
    if (!self)
        co_return;
    if (upload.url) {
        co_await storeAvatarUrl(*upload.url, countAnimated);
        co_return;
    }
    --_busyCount;
    if (closing())
        co_return;
    update([this](SettingsState& state) { state.profileBusy = _busyCount > 0; });
    // The upload's own error text is preferred, and the general message is used when it gave none.
    showStatus(upload.error.value_or(l10n::tr(QStringLiteral("upload_failed"))), true);
}

// Removes the avatar by sending an empty string. An empty optional would not do, since the other
// calls pass nullopt for an avatar they do not mean to touch.
QCoro::Task<> SettingsScreen::removeAvatar() {
    QPointer<SettingsScreen> self(this);
    ++_busyCount;
    update([](SettingsState& state) { state.profileBusy = true; });
    const std::optional<QString> none = QString();
    QCoro::Task<std::optional<User>> removing =
        ProfileService::instance().updateMyProfile(std::nullopt, none, std::nullopt);
    co_await std::move(removing);
    if (!self)
        co_return;
    --_busyCount;
    if (closing())
        co_return;
    // Kept before the reset: invalidateAvatarCaches sees the state without an avatar afterwards
    // and could no longer clear the failed mark of the old URL.
    const std::optional<QString> before = _state.avatarUrl;
    update([this](SettingsState& state) {
        state.avatarUrl.reset();
        state.profileBusy = _busyCount > 0;
    });
    UserAvatar::clearFailedUrl(before);
    invalidateAvatarCaches();
    if (_args.onProfileChanged)
        _args.onProfileChanged(profileName(), std::nullopt);
}

// Draws a picture from a seed and uploads it directly, without the placement step that picked
// pictures go through.
QCoro::Task<> SettingsScreen::generatePixelAvatar() {
    QPointer<SettingsScreen> self(this);
    // The clock's milliseconds make the seed differ between attempts: for the username "ada" at 5
    // seconds after the epoch it is "ada_5000", and one millisecond later "ada_5001".
    const QString seed =
        _state.username + u'_' + QString::number(Clock::instance().now().toMSecsSinceEpoch());
    // This unit covers the drawing alone. With nothing else running the count goes from 0 to 1
    // here, back to 0 after the drawing, and to 1 again in uploadAndStore. profileBusy is not
    // cleared in between.
    ++_busyCount;
    update([](SettingsState& state) { state.profileBusy = true; });
    const QByteArray png = co_await PixelArtGenerator::generateIcon(seed);
    if (!self)
        co_return;
    // The upload takes the busy flag over before anything else runs.
    --_busyCount;
    if (closing())
        co_return;
    AvatarEditResult picture{png, QStringLiteral("image/png"), QStringLiteral("pixel_avatar.png")};
    co_await uploadAndStore(std::move(picture), false);
}

// Drops the cached chat profile of the signed-in user and the failed mark of the current avatar
// URL. Call it after changing _state.avatarUrl. With nobody signed in, the chat part is skipped.
void SettingsScreen::invalidateAvatarCaches() {
    if (const std::optional<QString> me = TokenManager::instance().currentUserId())
        ChatView::invalidateProfileCache(*me);
    UserAvatar::clearFailedUrl(_state.avatarUrl);
}

// Opens the username form and waits until it is done. The request runs in a separate task started
// by the form's callback, so a refused name can be corrected and sent again in the same form.
QCoro::Task<> SettingsScreen::showChangeUsernameDialog() {
    QPointer<SettingsScreen> self(this);
    // Declared before the form is created so that the callback can refer to it. The callback
    // captures it by reference because a copy made during construction would still be null.
    QPointer<ChangeUsernameDialog> dialog;
    dialog = new ChangeUsernameDialog(
        _state.username,
        [self, &dialog](QString username) {
            // The inner coroutine captures nothing and receives everything as parameters.
            // Parameters are kept in the coroutine's frame, whereas captures would belong to a
            // temporary lambda that is gone once this statement ends. Keep it free of captures
            // when changing it.
            spawn(
                [](QPointer<SettingsScreen> screen, QPointer<ChangeUsernameDialog> form,
                   QString name) -> QCoro::Task<> {
                    if (!screen)
                        co_return;
                    screen->_state.changingUsername = true;
                    if (form)
                        form->setBusy(true);
                    std::optional<UsernameChangeError> refusal;
                    std::optional<User> changed;
                    try {
                        changed = co_await ProfileService::instance().changeUsername(name);
                    } catch (const UsernameChangeException& error) {
                        refusal = error.reason;
                    }
                    // The form and the settings dialog can each disappear during the request, so
                    // each has its own check. A name the server accepted still updates the
                    // settings if the form was closed meanwhile.
                    if (screen)
                        screen->_state.changingUsername = false;
                    if (form)
                        form->setBusy(false);
                    if (changed) {
                        if (screen && !screen->closing()) {
                            screen->update([&](SettingsState& state) {
                                // The server's answer is stored, not the typed text, and the tag
                                // is taken with it because it comes back in the same reply.
                                state.username = changed->username;
                                state.userTag = changed->tag;
                            });
                            if (screen->_args.onProfileChanged)
                                screen->_args.onProfileChanged(screen->profileName(),
                                                               screen->_state.avatarUrl);
                        }
                        if (form)
                            form->accept();
                        if (screen && !screen->closing())
                            screen->showStatus(l10n::tr(QStringLiteral("username_changed")));
                        co_return;
                    }
                    // Holds translation keys rather than translated texts. The table is built once
                    // per run, so finished texts would stay in the language in use at that time.
                    static const QHash<UsernameChangeError, QString> keys{
                        {UsernameChangeError::taken, QStringLiteral("username_taken")},
                        {UsernameChangeError::invalid, QStringLiteral("username_invalid_chars")},
                        {UsernameChangeError::reserved, QStringLiteral("username_reserved")},
                        {UsernameChangeError::cooldown, QStringLiteral("username_cooldown")},
                        {UsernameChangeError::unsupported, QStringLiteral("username_change_unavailable")},
                        {UsernameChangeError::failed, QStringLiteral("username_change_failed")}};
                    if (form && refusal)
                        form->setError(l10n::tr(keys.value(*refusal)));
                }(self, dialog, username),
                nullptr, QStringLiteral("changing the username"));
        },
        this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    co_await openDialogAndWait(dialog);
}

// Opens the password form and waits for it. The checks and the request run in a separate task per
// attempt, so the form stays open with an error until one attempt succeeds or the user closes it.
QCoro::Task<> SettingsScreen::showChangePasswordDialog() {
    QPointer<SettingsScreen> self(this);
    QPointer<ChangePasswordDialog> dialog;
    dialog = new ChangePasswordDialog(
        [self, &dialog](QString current, QString next, QString confirmation) {
            QPointer<ChangePasswordDialog> form = dialog;
            spawn(
                [](QPointer<SettingsScreen> screen, QPointer<ChangePasswordDialog> dialog, QString current,
                   QString next, QString confirmation) -> QCoro::Task<> {
                    if (!dialog)
                        co_return;
                    // Both local checks run before setLoading, so a refused entry never reaches
                    // the server and the form does not need unlocking.
                    if (next != confirmation) {
                        dialog->setError(l10n::tr(QStringLiteral("passwords_no_match")));
                        co_return;
                    }
                    // size() counts UTF-16 units: "abcde" is 5 and is refused, "abcdef" is 6 and
                    // passes, and three emoji outside the basic plane also count as 6.
                    if (next.size() < 6) {
                        dialog->setError(l10n::tr(QStringLiteral("password_too_short")));
                        co_return;
                    }
                    dialog->setLoading(true);
                    dialog->setError(std::nullopt);
                    std::optional<QString> error;
                    try {
                        // In Rivovur mode the password belongs to the community's API, otherwise
                        // to the core one. sendPasswordResetLink makes no such choice and uses the
                        // core API.
                        const std::shared_ptr<ApiClient> api = AppModeController::isRivovur()
                                                                   ? ApiConfig::instance().communityApi()
                                                                   : ApiConfig::instance().coreApi();
                        Json body = Json::object();
                        body["current_password"] = current;
                        body["new_password"] = next;
                        const QString path = QStringLiteral("/auth/change-password");
                        QCoro::Task<Json> posting = api->post(path, body);
                        co_await std::move(posting);
                    } catch (const ApiException& refusal) {
                        // The order of the tests decides the message. A text containing
                        // "Incorrect" with status 400 means a wrong current password, and so does
                        // status 401 with any text. Another status with an empty text is shown as
                        // too short, and what remains shows the server's own words.
                        if (refusal.error.contains(QStringLiteral("incorrect"), Qt::CaseInsensitive) ||
                            refusal.status == 401)
                            error = l10n::tr(QStringLiteral("wrong_current_password"));
                        else if (refusal.error.isEmpty())
                            error = l10n::tr(QStringLiteral("password_too_short"));
                        else
                            error = refusal.error;
                    } catch (const std::exception&) {
                        // No answer came: the password was not judged, so it is not called wrong.
                        error = l10n::tr(QStringLiteral("action_failed"));
                    }
                    // The form may have been closed while the request ran. It is then not touched,
                    // and no result is shown for that attempt.
                    if (!dialog)
                        co_return;
                    dialog->setLoading(false);
                    if (error) {
                        dialog->setError(error);
                        co_return;
                    }
                    dialog->accept();
                    if (screen && !screen->closing())
                        screen->showStatus(l10n::tr(QStringLiteral("change_password_success")));
                }(self, form, current, next, confirmation),
                nullptr, QStringLiteral("changing the password"));
        },
        this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    co_await openDialogAndWait(dialog);
}

// Asks the core API to mail a reset link. An empty failure means success, a set one holds the HTTP
// status, and 0 stands for a request that ended without one.
QCoro::Task<> SettingsScreen::sendPasswordResetLink() {
    QPointer<SettingsScreen> self(this);
    // Copied before the request, so the confirmation names the address that was really sent even
    // if the state changes meanwhile.
    const QString email = _state.email;
    update([](SettingsState& state) { state.sendingResetLink = true; });
    std::optional<int> failure;
    try {
        const std::shared_ptr<ApiClient> api = ApiConfig::instance().coreApi();
        Json body = Json::object();
        body["email"] = email;
        const QString path = QStringLiteral("/auth/password-reset");
        QCoro::Task<Json> posting = api->post(path, body);
        co_await std::move(posting);
    } catch (const ApiException& error) {
        failure = error.status;
    } catch (const std::exception&) {
        failure = 0;
    }
    if (!self || closing())
        co_return;
    if (!failure) {
        l10n::TrArgs args;
        args.append({QStringLiteral("email"), email});
        showStatus(l10n::trArgs(QStringLiteral("change_password_link_sent"), args));
    } else {
        QString key = QStringLiteral("password_reset_failed");
        // Only status 429, the HTTP code for too many requests, gets its own message. A 500 and
        // the local 0 both give the general one.
        if (*failure == 429)
            key = QStringLiteral("password_reset_rate_limited");
        showStatus(l10n::tr(key), true);
    }
    update([](SettingsState& state) { state.sendingResetLink = false; });
}

// Asks for confirmation, deletes the account and, if it is gone, ends the session. The session is
// ended even when the dialog was closed during the request, because the deletion has taken effect
// by then.
QCoro::Task<> SettingsScreen::confirmDeleteAccount() {
    QPointer<SettingsScreen> self(this);
    ConfirmQuestion question;
    question.name = QStringLiteral("delete_account");
    question.title = l10n::tr(QStringLiteral("settings_delete_account"));
    question.text = l10n::tr(QStringLiteral("settings_delete_account_confirm"));
    question.cancelText = l10n::tr(QStringLiteral("cancel"));
    question.confirmText = l10n::tr(QStringLiteral("delete"));
    question.destructive = true;
    const bool confirmed = co_await ConfirmDialog::ask(this, std::move(question));
    // deletingAccount is tested after the question, not before it: another confirmation may have
    // started the deletion while this one was open.
    if (!confirmed || !self || closing() || _state.deletingAccount)
        co_return;
    update([](SettingsState& state) { state.deletingAccount = true; });
    DeleteAccountResult result = DeleteAccountResult::serverError;
    try {
        result = co_await ProfileService::instance().deleteMyAccount();
    } catch (...) {
        // The error is passed on to whoever runs the task, but the flag is cleared first so that
        // the user can try again.
        if (self && !closing())
            update([](SettingsState& state) { state.deletingAccount = false; });
        throw;
    }
    // Worked out once, before close(), since the later branches need to know whether the dialog
    // was still usable when the answer arrived.
    const bool shown = self && !closing();
    if (shown)
        update([](SettingsState& state) { state.deletingAccount = false; });
    // An account that was already gone is handled like a fresh deletion, so repeating a request
    // whose answer was lost also leads to the sign-in.
    if (result == DeleteAccountResult::deleted || result == DeleteAccountResult::alreadyGone) {
        if (shown)
            close();
        afterAccountGone();
        co_return;
    }
    // No answer came: the account may still be there, so the session stays and the user may
    // ask again (a deletion that did reach the server answers "already" then).
    static const QHash<DeleteAccountResult, QString> keys{
        {DeleteAccountResult::unauthorized, QStringLiteral("delete_account_session_expired")},
        {DeleteAccountResult::ownsHostedServer, QStringLiteral("delete_account_owns_servers")},
        {DeleteAccountResult::unsupported, QStringLiteral("delete_account_unsupported")},
        {DeleteAccountResult::serverError, QStringLiteral("settings_delete_account_error")},
        {DeleteAccountResult::unconfirmed, QStringLiteral("settings_delete_account_error")}};
    if (shown)
        showStatus(l10n::tr(keys.value(result)), true);
    else
        debugPrint(QStringLiteral("account deletion failed after the dialog closed: %1").arg(int(result)));
}

// The account is gone: the session ends (the root returns to the sign-in) and every socket and
// community client goes; drafts and the push token stay as they are.
void SettingsScreen::afterAccountGone() {
    // The task captures nothing and works through shared services, so it does not depend on the
    // dialog, which has usually just been closed.
    spawn(
        []() -> QCoro::Task<> {
            // A failure to clear the tokens is logged and swallowed here, so that the sockets and
            // community clients below are still shut down.
            try {
                const QString reason = QStringLiteral("account deleted");
                QCoro::Task<> clearing = TokenManager::instance().clearTokens(reason);
                co_await std::move(clearing);
            } catch (const std::exception& error) {
                debugPrint(QStringLiteral("clearing tokens after account deletion failed: ") +
                           QString::fromUtf8(error.what()));
            }
            ApiConfig& config = ApiConfig::instance();
            if (WsClient* core = config.coreWs())
                core->disconnect();
            if (WsClient* community = config.communityWs())
                community->disconnect();
            CommunityWsPool::instance().disconnectAll();
            config.disposeCommunityApis();
        }(),
        nullptr, QStringLiteral("ending the session after the account deletion"));
}

// Fetches the portal's address and opens it in the browser or through the openUrl seam. A failed
// request and an unusable address end in the same handler and show the same message.
QCoro::Task<> SettingsScreen::openBillingPortal() {
    QPointer<SettingsScreen> self(this);
    try {
        const QString address = co_await ApiConfig::instance().coreApi()->getPortalUrl();
        const QUrl url(address);
        // QUrl gives the scheme in lower case, so "HTTPS" passes too. An address without a scheme
        // yields an empty one and is refused, as is a file address. The throw leads to the handler
        // below.
        if (url.scheme() != u"https" && url.scheme() != u"http")
            throw std::runtime_error("the portal address is not a web address");
        SettingsSeams& seams = SettingsSeams::instance();
        if (seams.openUrl)
            seams.openUrl(address);
        else
            QDesktopServices::openUrl(url);
    } catch (const std::exception&) {
        if (self && !closing())
            showStatus(l10n::tr(QStringLiteral("billing_portal_failed")), true);
    }
}

// Closes the dialog first and then leaves the mode. No member may be used after close(), because
// the dialog deletes itself on closing and may be gone while leaveRivovur is awaited.
QCoro::Task<> SettingsScreen::backToBelmiq() {
    close();
    co_await leaveRivovur();
}

} // namespace belmiq
