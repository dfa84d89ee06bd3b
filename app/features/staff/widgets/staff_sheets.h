#pragma once

#include "core/models/server.h"
#include "core/models/user.h"
#include "core/services/account_preferences_services.h"

#include <QDialog>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace belmiq {

// The staff's moderation dialogs on the account service: an account (ban, avatar and name
// resets, listing bans of the servers it owns), a server's public listing and a bot's.
// Each shows the outcome of its last action and runs one action at a time.

using ListingBan = std::function<QCoro::Task<StaffResult>(QString id, bool banned, QString reason)>;

struct StaffUserOperations {
    std::function<QCoro::Task<std::optional<StaffUser>>(QString id)> load;
    ListingBan setUserBan;
    std::function<QCoro::Task<StaffResult>(QString id)> resetAvatar;
    std::function<QCoro::Task<StaffResult>(QString id)> resetDisplayName;
    ListingBan setServerListingBan;

    static StaffUserOperations service();
};

class StaffSheet : public QDialog {
    Q_OBJECT
public:
    bool isBusy() const { return _busy; }
    std::optional<QString> notice() const { return _notice; }
    bool noticeIsError() const { return _noticeIsError; }

protected:
    StaffSheet(const QString& objectName, int width, QWidget* parent);
    // Runs one action: the rest wait until it answered; `then` follows a success.
    QCoro::Task<> run(std::function<QCoro::Task<StaffResult>()> action, std::function<void()> then = {});
    void setNotice(const QString& key, bool isError);
    // "close", then the confirm button when a key is given (returned).
    QPushButton* addActionRow(const QString& confirmKey, const QColor& confirmColor);
    virtual void refresh() = 0;
    QLineEdit* reasonField(const QString& objectName, const QString& placeholderKey);
    QLabel* _noticeLabel;
    QVBoxLayout* _body;
    QLineEdit* _reason = nullptr;
    bool _busy = false;
    std::optional<QString> _notice;
    bool _noticeIsError = false;
};

class StaffServerSheet : public StaffSheet {
    Q_OBJECT
public:
    StaffServerSheet(Server server, ListingBan setListingBan, QWidget* parent = nullptr);

protected:
    void refresh() override;

private:
    Server _server;
    ListingBan _setListingBan;
    QPushButton* _confirm;
};

class StaffBotSheet : public StaffSheet {
    Q_OBJECT
public:
    StaffBotSheet(QString botId, QString botName, ListingBan setListingBan, QWidget* parent = nullptr);

protected:
    void refresh() override;

private:
    QString _botId;
    ListingBan _setListingBan;
    QPushButton* _confirm;
};

class StaffUserSheet : public StaffSheet {
    Q_OBJECT
public:
    StaffUserSheet(QString userId, QString name, StaffUserOperations operations, QWidget* parent = nullptr);

    const std::optional<StaffUser>& user() const { return _user; }
    bool isLoading() const { return _loading; }

protected:
    void refresh() override;

private:
    QCoro::Task<> load();
    QPushButton* action(const QString& key, const QColor& color,
                        std::function<QCoro::Task<StaffResult>()> operation);

    QString _userId;
    QString _name;
    StaffUserOperations _operations;
    std::optional<StaffUser> _user;
    bool _loading = true;
    QLabel* _title;
    QWidget* _progress;
    QWidget* _actions;
};

// The day part of an ISO-8601 time: its first ten characters, empty when it is shorter.
QString staffBanDate(const QString& bannedAt);

QCoro::Task<> showStaffUserSheet(QWidget* context, QString name, QString userId);
QCoro::Task<> showStaffServerSheet(QWidget* context, Server server);
QCoro::Task<> showStaffBotSheet(QWidget* context, QString botId, QString botName);

} // namespace belmiq
