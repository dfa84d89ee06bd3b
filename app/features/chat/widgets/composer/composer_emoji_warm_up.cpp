/*
 * Runs the emoji loads one after another as a coroutine, each in its own try block so that a
 * failed one does not stop those after it. instance() hands out an installed replacement if there
 * is one, else a function-local static.
 */
#include "features/chat/widgets/composer/composer_emoji_warm_up.h"

#include "core/api/api_config.h"
#include "core/services/custom_emoji_service.h"
#include "core/services/server_service.h"
#include "features/emojis/widgets/custom_emoji_picker_dialog.h"

namespace belmiq {

namespace {

ComposerEmojiWarmUp* installedComposerWarmUp = nullptr;

QString composerUrlWithoutSlashes(QString url) {
    while (url.endsWith(QLatin1Char('/')))
        url.chop(1);
    return url;
}

} // namespace

ComposerEmojiWarmUp& ComposerEmojiWarmUp::instance() {
    static ComposerEmojiWarmUp application;
    return installedComposerWarmUp ? *installedComposerWarmUp : application;
}

void ComposerEmojiWarmUp::setInstance(ComposerEmojiWarmUp* warmUp) {
    installedComposerWarmUp = warmUp;
}

QCoro::Task<> ComposerEmojiWarmUp::run(bool isDm) {
    CustomEmojiService& emojis = CustomEmojiService::instance();
    try {
        co_await emojis.listPersonal();
    } catch (...) {
    }
    // A direct-message composer skips only this step; the other communities are still loaded for
    // it.
    if (!isDm) {
        try {
            co_await emojis.listServer();
        } catch (...) {
        }
    }
    try {
        const QList<Server> servers = co_await ServerService::instance().loadServers();
        const QString current = composerUrlWithoutSlashes(ApiConfig::instance().currentCommunityBaseUrl());
        QStringList others;
        for (const Server& server : servers) {
            const QString url = composerUrlWithoutSlashes(server.apiUrl);
            // Both sides are compared without trailing slashes, so "host/" and "host" count as the
            // same community. The list keeps the address as the server entry gave it.
            if (!server.apiUrl.isEmpty() && url != current)
                others << server.apiUrl;
        }
        if (!others.isEmpty())
            co_await emojis.loadAllServers(others);
    } catch (...) {
    }
    // After the composer is up: the picker's first open then finds its catalogue and font ready.
    CustomEmojiPickerDialog::warmUp();
}

} // namespace belmiq
