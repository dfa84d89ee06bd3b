#pragma once

#include <QWidget>

#include <optional>

namespace belmiq {

// The preview of a community to join, by slug, with an optional invite code and
// the channel to open after joining.
class JoinPreviewScreen : public QWidget {
    Q_OBJECT
public:
    JoinPreviewScreen(const QString& slug, std::optional<QString> inviteCode, std::optional<QString> channelId,
                      QWidget* parent = nullptr);

    QString slug() const { return _slug; }
    std::optional<QString> inviteCode() const { return _inviteCode; }
    std::optional<QString> channelId() const { return _channelId; }

private:
    QString _slug;
    std::optional<QString> _inviteCode;
    std::optional<QString> _channelId;
};

} // namespace belmiq
