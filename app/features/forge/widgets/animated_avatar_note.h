#pragma once

#include <QWidget>
#include <optional>
#include <qcoro/qcorotask.h>

namespace belmiq {

// Whether the picture at `url` moves: a GIF or WebP of more than one frame. Downloaded and
// decoded once per URL and remembered for the process; a failed download is not remembered, so
// a later check tries again.
QCoro::Task<bool> avatarUrlMoves(QString url);
// Forgets every remembered answer (tests).
void forgetAvatarMotion();

// The hint under an avatar editor when the avatar is a moving picture not yet stored in the
// capped animated form that moves for everyone: upload it again. Nothing in every other case.
class AnimatedAvatarNote : public QWidget {
    Q_OBJECT
public:
    explicit AnimatedAvatarNote(std::optional<QString> avatarUrl, QWidget* parent = nullptr);

    void setAvatarUrl(std::optional<QString> avatarUrl);
    bool shown() const { return _shown; }
    // A download for the current URL is under way.
    bool checking() const { return _checking; }

private:
    QCoro::Task<> check();
    void setShown(bool shown);

    std::optional<QString> _avatarUrl;
    bool _shown = false;
    bool _checking = false;
};

} // namespace belmiq
