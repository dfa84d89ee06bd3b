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
// one of them. It only chooses; showCreateChannelDialog sends the request.
class CreateChannelDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int kMaxWidth = 460;

    CreateChannelDialog(const QString& serverName, const QString& initialType, const QList<Category>& categories,
                        QWidget* parent = nullptr);

    // Set once the create button was pressed with a name.
    const std::optional<NewChannelRequest>& request() const { return _request; }

private:
    void submit();
    void showTypeIcon();

    ChannelChoiceRow* _type;
    ChannelChoiceRow* _visibility;
    QLineEdit* _name;
    QLabel* _nameError;
    QComboBox* _category = nullptr;
    std::optional<NewChannelRequest> _request;
};

// Creates the channel the dialog chose on the current community server; none when the dialog
// was closed or the request failed.
QCoro::Task<std::optional<Channel>> showCreateChannelDialog(QWidget* parent, ChannelService& channels, QString serverName,
                                                            QList<Category> categories = {});

} // namespace belmiq
