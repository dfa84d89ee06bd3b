/*
 * Decides whether an avatar moves, from two process-wide tables: address to owner, and owner to
 * end time. The remember functions fill them, and avatarImageProvider turns the answer into flags
 * on the image request. An address without a known owner is not held still, while a known owner
 * without a stored end time is. The tables have no lock, so calls must stay on one thread.
 */
#include "shared/avatar/avatar_animation.h"

#include "core/config/app_mode_controller.h"
#include "core/utils/clock.h"
#include "core/utils/platform/app_sight.h"
#include "shared/widgets/cached_image.h"
#include "shared/widgets/still_image.h"

#include <QApplication>
#include <QHash>
#include <QWidget>

namespace belmiq {

namespace {

QHash<QString, std::optional<QDateTime>>& animatedUntilByUser() {
    static QHash<QString, std::optional<QDateTime>> byUser;
    return byUser;
}

QHash<QString, QString>& ownerByUrl() {
    static QHash<QString, QString> owners;
    return owners;
}

} // namespace

void rememberAvatarAnimationUntil(const QString& userId, const std::optional<QDateTime>& until) {
    if (!userId.isEmpty())
        animatedUntilByUser().insert(userId, until);
}

void rememberAvatarAnimation(const QString& userId, const Json& value) {
    std::optional<QDateTime> until;
    if (value.is_string()) {
        const QDateTime parsed =
            QDateTime::fromString(QString::fromStdString(value.get<std::string>()), Qt::ISODateWithMs);
        if (parsed.isValid())
            until = parsed;
    }
    // Stores even an empty result, so a null or unreadable value ends an animation remembered
    // earlier.
    rememberAvatarAnimationUntil(userId, until);
}

void rememberAvatarUrl(const QString& userId, const std::optional<QString>& url) {
    if (!userId.isEmpty() && url && !url->isEmpty())
        ownerByUrl().insert(*url, userId);
}

bool avatarAnimates(const QString& userId) {
    const auto it = animatedUntilByUser().constFind(userId);
    // Compared anew at each call, so an animation runs out without any event; the end moment
    // itself already counts as over.
    return it != animatedUntilByUser().cend() && *it && **it > Clock::instance().now();
}

bool avatarHeldStill(const QString& url) {
    if (AppModeController::isRivovur())
        return false;
    const auto owner = ownerByUrl().constFind(url);
    if (owner == ownerByUrl().cend())
        return false;
    if (still_image::isCappedAnimatedImage(url))
        return false;
    return !avatarAnimates(*owner);
}

bool avatarMotionPaused() {
    return !QApplication::isEffectEnabled(Qt::UI_General) || !AppSight::instance().isInSight();
}

// The connection is a function-local static: the first call makes it, and later calls reuse it
// whatever their url.
ImageRequest avatarImageProvider(const QString& url, ImageRequest request) {
    // Avatars paused out of sight move again once it is back, without waiting for another reason
    // to repaint (a window uncovered under a compositor is not exposed again).
    [[maybe_unused]] static const QMetaObject::Connection backInSight =
        QObject::connect(&AppSight::instance(), &AppSight::inSightChanged, [](bool inSight) {
            if (inSight)
                for (QWidget* window : QApplication::topLevelWidgets())
                    window->update();
        });
    if (avatarHeldStill(url))
        request.animate = false;
    // Only ever adds a hold: a caller that already asked for the first frame keeps it while motion
    // is allowed.
    request.holdFirstFrame = request.holdFirstFrame || avatarMotionPaused();
    return request;
}

} // namespace belmiq
