#include "features/auth/services/default_avatar.h"

#include "core/api/api_config.h"
#include "core/services/profile_service.h"
#include "core/services/storage_service.h"
#include "core/utils/clock.h"
#include "core/utils/debug_print.h"
#include "core/utils/pixel_art_generator.h"

#include <QRandomGenerator>

namespace belmiq {

QCoro::Task<> giveDefaultAvatar(QString seed) {
    try {
        const QByteArray png = co_await PixelArtGenerator::generateIcon(seed);
        const QString fileName =
            QStringLiteral("avatar_") + QString::number(Clock::instance().now().toMSecsSinceEpoch()) + QStringLiteral(".png");
        const CoreUploadResult upload = co_await StorageService::instance().uploadCoreImage(
            png, fileName, QStringLiteral("image/png"), QStringLiteral("avatar"));
        if (!upload.url)
            co_return;
        const QString avatarUrl = ApiConfig::instance().resolveAttachmentUrl(*upload.url);
        const std::optional<QString> sameName;
        co_await ProfileService::instance().updateMyProfile(sameName, avatarUrl);
    } catch (const std::exception& error) {
        debugPrint(QStringLiteral("[auth] default avatar skipped: ") + QString::fromUtf8(error.what()));
    }
}

QString randomAvatarSeed() {
    quint64 words[2];
    QRandomGenerator::system()->fillRange(words);
    return QString::number(words[0], 16) + QString::number(words[1], 16);
}

} // namespace belmiq
