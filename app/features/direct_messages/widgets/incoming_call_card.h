#pragma once

#include "core/models/conversation.h"

#include <QWidget>
#include <functional>
#include <optional>

namespace belmiq {

// The floating card that offers an incoming call: who calls, and decline, accept with video
// and accept. It holds no state; the shell decides when it shows and what the buttons do.
class IncomingCallCard : public QWidget {
    Q_OBJECT
public:
    struct Params {
        QString name;
        std::optional<QString> avatarUrl;
        std::optional<QString> subtitle;
        std::function<void()> onAccept;
        std::function<void()> onAcceptVideo;
        std::function<void()> onDecline;
    };
    static constexpr int kMaxWidth = 340;

    explicit IncomingCallCard(Params params, QWidget* parent = nullptr);
    // What the avatar circle shows without an image: the first letter in capitals, or "?".
    static QString initialOf(const QString& name);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Params _params;
};

} // namespace belmiq
