#pragma once

#include "features/chat/models/running_command.h"

#include <QWidget>
#include <functional>

namespace belmiq {

class ApiConfig;
class MessageComponents;

// The card right above the composer while a bot command runs: the command's title, the bot's
// progress and its answer, and a close button ("command_strip_close"). When the bot answers in
// public and leaves nothing to show here, the strip closes itself. Named "command_answer_strip".
class CommandAnswerStrip : public QWidget {
    Q_OBJECT
public:
    static constexpr int kAnswerMaxWidth = 440;

    CommandAnswerStrip(const RunningCommand& running, ApiConfig& endpoints, std::function<void()> onClose,
                       QWidget* parent = nullptr);

    MessageComponents* answer() const { return _answer; }
    qint64 startedAtMicros() const { return _startedAtMicros; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    MessageComponents* _answer = nullptr;
    qint64 _startedAtMicros = 0;
};

} // namespace belmiq
