#pragma once

#include "core/models/channel.h"
#include "core/models/server.h"

#include <QDialog>
#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace belmiq {

class ChannelChoiceRow;
class ChannelService;

// What the create dialog asks the server for.
struct NewChannelRequest {
    QString name; // trimmed, never empty
    QString type;
    QString visibility;
    std::optional<QString> categoryId;
};

// Names a new channel and picks its type, visibility and, when the server has categories,
// one of them, then creates it. It stays open until the server made the channel: a refusal is
// said under the buttons, so the manager can change the choice or cancel.
class CreateChannelDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int kMaxWidth = 460;

    CreateChannelDialog(ChannelService& channels, const QString& serverName, const QString& initialType,
                        const QList<Category>& categories, QWidget* parent = nullptr);

    // Set once the server made the channel; the dialog is accepted then.
    const std::optional<Channel>& created() const { return _created; }

private:
    void submit();
    QCoro::Task<> create(NewChannelRequest request);
    void showTypeIcon();

    ChannelService& _channels;
    ChannelChoiceRow* _type;
    ChannelChoiceRow* _visibility;
    QLineEdit* _name;
    QLabel* _nameError;
    QLabel* _createError;
    QPushButton* _submit = nullptr;
    QComboBox* _category = nullptr;
    std::optional<Channel> _created;
};

// Creates a channel on the current community server through the dialog; none when the dialog
// was closed without one.
QCoro::Task<std::optional<Channel>> showCreateChannelDialog(QWidget* parent, ChannelService& channels, QString serverName,
                                                            QList<Category> categories = {});

} // namespace belmiq
