#pragma once

#include "core/models/message.h"

#include <QList>
#include <QWidget>
#include <optional>
#include <qcoro/qcorotask.h>

class QScrollArea;
class QStackedWidget;
class QVBoxLayout;

namespace belmiq {

class MessageService;

// The side panel of a channel's pins, in two tabs: the pins everybody sees and the user's own.
// Each pin shows its text (three lines at most) and time and can be jumped to. It loads once
// per showing; the host makes a new panel for every channel.
class PinnedMessagesPanel : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 340;

    PinnedMessagesPanel(QString channelId, MessageService& service, QWidget* parent = nullptr);

    int tab() const { return _tab; }
    void setTab(int tab);
    bool isLoading() const { return !_serverPins || !_myPins; }
    const std::optional<QList<Message>>& serverPins() const { return _serverPins; }
    const std::optional<QList<Message>>& myPins() const { return _myPins; }

signals:
    void closeRequested();
    void jumpRequested(const QString& channelId, const QString& messageId);
    void loaded();

private:
    QCoro::Task<> load();
    void refreshTabs();
    void refreshBody();
    QWidget* pinCard(const Message& message, QWidget* parent);

    QString _channelId;
    MessageService& _service;
    std::optional<QList<Message>> _serverPins;
    std::optional<QList<Message>> _myPins;
    int _tab = 0;
    QList<QWidget*> _tabs;
    QStackedWidget* _body = nullptr;
};

} // namespace belmiq
