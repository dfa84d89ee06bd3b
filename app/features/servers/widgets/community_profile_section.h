#pragma once

#include "core/utils/autosave.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

class QLabel;
class QLineEdit;
class QPushButton;
class QStackedLayout;

namespace belmiq {

class UploadDropZone;
struct DroppedFile;
struct PlacedAvatarFile;

// The member's own nickname and avatar in one community (the server's record of "/members/me").
// After each change the app's overlay of the member is refreshed, the opener is told, and the
// chat views fetch the member's profile afresh.
class CommunityProfileSection : public QWidget {
    Q_OBJECT
public:
    // `fallbackName`: the initials' source while the nickname is empty.
    CommunityProfileSection(QString serverName, QString fallbackName, std::function<void()> onChanged,
                            QWidget* parent = nullptr);
    // A pending nickname save runs now.
    ~CommunityProfileSection() override;

    QCoro::Task<> pickAvatar();
    QCoro::Task<> dropAvatar(QList<DroppedFile> files);
    QCoro::Task<> adjustAvatar();
    QCoro::Task<> removeAvatar();

    const std::optional<QString>& serverAvatarUrl() const { return _serverAvatarUrl; }
    const std::optional<QString>& displayAvatarUrl() const { return _displayAvatarUrl; }
    bool busy() const { return _busy; }

private:
    QCoro::Task<> load();
    void saveNickname();
    QCoro::Task<> placeAvatar(QByteArray bytes, std::optional<QString> mimeType, QString fileName);
    QCoro::Task<> uploadAvatar(PlacedAvatarFile placed);
    void pushOverlay(const std::optional<QString>& nickname, const std::optional<QString>& avatarUrl);
    void toast(const QString& text, bool error);
    QWidget* buildForm();
    // The buttons and the drop zone follow the busy flag and the own avatar.
    void refreshButtons();
    // Also the animated-avatar note for the shown picture.
    void refresh();

    QString _serverName;
    QString _fallbackName;
    std::function<void()> _onChanged;
    Autosave _nicknameSave{1500};
    std::optional<QString> _displayAvatarUrl;
    std::optional<QString> _serverAvatarUrl;
    bool _loading = false;
    bool _busy = false;

    QStackedLayout* _stack = nullptr;
    QLineEdit* _nickname = nullptr;
    QWidget* _avatar = nullptr;
    UploadDropZone* _drop = nullptr;
    QPushButton* _upload = nullptr;
    QPushButton* _adjust = nullptr;
    QPushButton* _remove = nullptr;
    QWidget* _note = nullptr;
    QWidget* _noteHost = nullptr;
};

} // namespace belmiq
