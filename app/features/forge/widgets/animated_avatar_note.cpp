/*
 * Decides whether an avatar URL leads to a moving picture and shows a hint when it does. An answer
 * comes from a process-wide map, from the extension, or from downloading and decoding. The widget
 * starts a check when it is built and whenever its URL changes, and checks may overlap, so each
 * one compares its own URL with the current one after waiting.
 */
#include "features/forge/widgets/animated_avatar_note.h"

#include "core/constants/app_colors.h"
#include "core/l10n/translations.h"
#include "core/theme/app_fonts.h"
#include "core/utils/spawn.h"
#include "features/forge/widgets/forge_icons.h"
#include "shared/avatar/avatar_placement_editor.h"
#include "shared/widgets/still_image.h"

#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QUrl>

namespace belmiq {

namespace {

QHash<QString, bool>& movesByUrl() {
    static QHash<QString, bool> answers;
    return answers;
}

} // namespace

QCoro::Task<bool> avatarUrlMoves(QString url) {
    // The iterator is read before the first suspension, so an insert made by another check cannot
    // invalidate it.
    if (const auto known = movesByUrl().constFind(url); known != movesByUrl().constEnd())
        co_return *known;
    const QUrl parsed(url);
    const QString path = parsed.isValid() ? parsed.path().toLower() : QString();
    // Only the path counts, so "a.GIF?size=64" goes on to the download, while "a.png" is answered
    // and remembered as still without one.
    if (!path.endsWith(u".gif") && !path.endsWith(u".webp")) {
        movesByUrl().insert(url, false);
        co_return false;
    }
    const std::optional<QByteArray> bytes = co_await fetchAvatarBytes(url);
    if (!bytes)
        co_return false;
    const std::optional<DecodedPicture> decoded = decodeForPlacement(*bytes);
    // Bytes that do not decode count as still and, unlike a failed download, are remembered.
    const bool moves = decoded && decoded->animated;
    movesByUrl().insert(url, moves);
    co_return moves;
}

void forgetAvatarMotion() {
    movesByUrl().clear();
}

AnimatedAvatarNote::AnimatedAvatarNote(std::optional<QString> avatarUrl, QWidget* parent)
    : QWidget(parent)
    , _avatarUrl(std::move(avatarUrl)) {
    setObjectName(QStringLiteral("animated_avatar_note"));
    setMaximumWidth(400);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 12, 0, 0);
    row->setSpacing(6);
    auto* bolt = new QLabel;
    bolt->setPixmap(forgeIcon(ForgeIcon::bolt, AppColors::goldText(), 16).pixmap(16, 16));
    row->addWidget(bolt, 0, Qt::AlignTop);
    auto* text = new QLabel(l10n::tr(QStringLiteral("avatar_reupload_to_animate")));
    text->setObjectName(QStringLiteral("animated_avatar_note_text"));
    text->setWordWrap(true);
    text->setFont(appFont(12));
    text->setStyleSheet(QStringLiteral("color: %1;").arg(AppColors::textSecondary().name(QColor::HexArgb)));
    row->addWidget(text, 1);
    setVisible(false);
    spawn(check(), this, QStringLiteral("checking whether the avatar moves"));
}

void AnimatedAvatarNote::setAvatarUrl(std::optional<QString> avatarUrl) {
    if (avatarUrl == _avatarUrl)
        return;
    _avatarUrl = std::move(avatarUrl);
    spawn(check(), this, QStringLiteral("checking whether the avatar moves"));
}

QCoro::Task<> AnimatedAvatarNote::check() {
    StillShown shown(this);
    // A copy, since setAvatarUrl may replace the member during the download.
    const std::optional<QString> url = _avatarUrl;
    if (!url || url->isEmpty() || still_image::isCappedAnimatedImage(*url)) {
        // An earlier check may still be waiting; it will find the URL changed and leave without
        // clearing this flag.
        _checking = false;
        setShown(false);
        co_return;
    }
    _checking = true;
    const bool moves = co_await avatarUrlMoves(*url);
    // The guard is tested first because members may not be read once the widget is gone. With a
    // changed URL, the newer check looks after the flag and the hint.
    if (!shown || _avatarUrl != url)
        co_return;
    _checking = false;
    setShown(moves);
}

void AnimatedAvatarNote::setShown(bool shown) {
    _shown = shown;
    setVisible(shown);
}

} // namespace belmiq
