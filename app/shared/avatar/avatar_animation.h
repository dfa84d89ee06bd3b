#pragma once

#include "core/utils/json.h"

#include <QDateTime>
#include <QString>
#include <optional>

namespace belmiq {

struct ImageRequest;

// Which user owns each avatar address, and until when each user's avatar moves: an animated
// avatar moves for everyone only until its owner's animation runs out, except a capped one
// (".anim.gif"), which always moves. Process-wide; newer values overwrite older ones.

// A date-time text (ISO 8601) or anything else; unparsable text or another type store none.
void rememberAvatarAnimation(const QString& userId, const Json& value);
void rememberAvatarAnimationUntil(const QString& userId, const std::optional<QDateTime>& until);
void rememberAvatarUrl(const QString& userId, const std::optional<QString>& url);
// A stored date-time later than now on the app's clock.
bool avatarAnimates(const QString& userId);
// Whether the avatar at `url` is shown as its first frame only.
bool avatarHeldStill(const QString& url);
// Whether moving avatars show their first frame for now: with reduced motion on, or while the
// window is out of sight.
bool avatarMotionPaused();
// The picture to draw the avatar at `url` with: its first frame only when held still, else
// `request` itself, paused while avatarMotionPaused.
ImageRequest avatarImageProvider(const QString& url, ImageRequest request);

} // namespace belmiq
