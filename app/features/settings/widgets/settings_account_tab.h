#pragma once

#include <QWidget>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QStackedLayout;
class QToolButton;

namespace belmiq {

class AccountAvatar;
class SettingsScreen;
class UploadDropZone;

// The account page: the avatar and its actions inside a drop zone, the username and tag, the
// e-mail, display name and bio, the clan tag, the password or guest upgrade, billing, feedback
// and, last, the danger zone (or in self-hosted mode the way back to the core service). It
// keeps nothing of its own: it follows the dialog's state.
class SettingsAccountTab : public QWidget {
    Q_OBJECT
public:
    explicit SettingsAccountTab(SettingsScreen& screen, QWidget* parent = nullptr);

private:
    void build();
    void refresh();

    SettingsScreen& _screen;
    QStackedLayout* _stack;
    bool _built = false;
    AccountAvatar* _avatar = nullptr;
    UploadDropZone* _drop = nullptr;
    QPushButton* _upload = nullptr;
    QPushButton* _adjust = nullptr;
    QPushButton* _generate = nullptr;
    QPushButton* _remove = nullptr;
    QLabel* _username = nullptr;
    QLineEdit* _displayName = nullptr;
    QPlainTextEdit* _bio = nullptr;
    QLabel* _bioCounter = nullptr;
    QLabel* _email = nullptr;
    QPushButton* _password = nullptr;
    QPushButton* _delete = nullptr;
    QWidget* _deleteSpinner = nullptr;
};

} // namespace belmiq
