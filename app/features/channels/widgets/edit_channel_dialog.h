#pragma once

#include "core/models/channel.h"

#include <QDialog>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>

class QButtonGroup;
class QLineEdit;
class QPlainTextEdit;

namespace belmiq {

class ChannelService;

// Edits a channel's name, topic and visibility; it only chooses, showEditChannelDialog sends.
class EditChannelDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int kTopicMaxLength = 1024;

    explicit EditChannelDialog(const Channel& channel, QWidget* parent = nullptr);

    // The fields as they stand, untrimmed.
    QString name() const;
    QString topic() const;
    QString visibility() const;

private:
    void keepTopicWithinLimit();

    QLineEdit* _name;
    QPlainTextEdit* _topic;
    QButtonGroup* _visibility;
};

// Sends only what the user changed (an emptied name counts as unchanged), then runs `reload`;
// true when an update was sent.
QCoro::Task<bool> showEditChannelDialog(QWidget* parent, ChannelService& channels, Channel channel,
                                        std::function<void()> reload);

} // namespace belmiq
