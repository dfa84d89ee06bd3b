#pragma once

#include "core/utils/json.h"

#include <QWidget>
#include <functional>
#include <qcoro/qcorotask.h>

class QToolButton;

namespace belmiq {

class ChannelService;

// In a thread's header, for those who may manage it: pin or unpin the thread, and close it.
// A refusal changes nothing and says nothing.
class ThreadActionButtons : public QWidget {
    Q_OBJECT
public:
    ThreadActionButtons(const Json& thread, std::function<void()> onClosed, ChannelService& channels,
                        QWidget* parent = nullptr);

    bool isPinned() const { return _isPinned; }
    QToolButton* pinButton() const { return _pin; }
    QToolButton* closeButton() const { return _close; }

private:
    QCoro::Task<> togglePin();
    QCoro::Task<> close();
    void refreshPin();

    QString _threadId;
    std::function<void()> _onClosed;
    ChannelService& _channels;
    bool _isPinned = false;
    QToolButton* _pin;
    QToolButton* _close;
};

} // namespace belmiq
