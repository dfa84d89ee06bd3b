#pragma once

#include "core/models/interaction.h"
#include "core/utils/json.h"
#include "features/chat/widgets/components/component_rows_view.h"
#include "features/chat/widgets/components/ephemeral_answer.h"

#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

class QLabel;
class QVBoxLayout;

namespace belmiq {

class ApiConfig;
class InteractionRunner;
class InteractionThinking;

// What one bot-component view runs: the rows of a bot's message, or a slash command to start
// (then without a message and without rows).
struct MessageComponentsInputs {
    QString messageId; // empty for a command
    QString channelId;
    QString botId;
    QList<ComponentRow> rows;
    int maxWidth = 440;
    QString command; // empty for a message's rows
    Json options = Json::object();
    QString botName;
    // The run ended with the bot's public answer and nothing to show here.
    std::function<void()> onDone;
};

// A bot message's buttons and selects, or a running slash command, with the interaction they
// start: the view waits while the bot thinks (its controls disabled, so a double click is sent
// once), then shows what only the user may see: the bot's text, embeds and further rows, or the
// bot's form. A command starts by itself once the view has been shown. One run at a time; all
// of a view's runs go to the community server its first run went to. Named
// "message_components"; its error line "interaction_error".
class MessageComponents : public QWidget {
    Q_OBJECT
public:
    // The runs go to the interaction service on the community selected at the first run.
    MessageComponents(MessageComponentsInputs inputs, ApiConfig& endpoints, QWidget* parent = nullptr);
    ~MessageComponents() override;

    bool isBusy() const { return _busy; }
    std::optional<InteractionState> state() const { return _state; }
    const std::optional<EphemeralResponse>& answer() const { return _answer; }
    std::optional<QString> error() const { return _error; }
    const QString& lastInteractionId() const { return _lastInteractionId; }
    ComponentRowsView* rowsView() const { return _rows; }
    // The answer's own rows, while it shows some.
    ComponentRowsView* answerRowsView() const { return _answerRows; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

    // The press of a message-row button (what a click on it does).
    void press(const QString& customId);
    void select(const QString& customId, const QStringList& values);

signals:
    // What the view shows changed, its height perhaps too.
    void contentChanged();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QCoro::Task<> run(QString kind, QString customId, Json fields, QStringList values, bool fromAnswer);
    QCoro::Task<> openModal(InteractionModal modal);
    QCoro::Task<> openFeedback(QString content);
    void start(const QString& kind, const QString& customId, const QStringList& values, bool fromAnswer,
               Json fields = Json::object());
    // Shared with the runs: a run that is still polling when its view goes keeps its service.
    std::shared_ptr<InteractionRunner> runner();
    void refresh();

    MessageComponentsInputs _inputs;
    ApiConfig& _endpoints;
    std::shared_ptr<InteractionRunner> _runner;
    bool _started = false;
    bool _busy = false;
    std::optional<InteractionState> _state;
    std::optional<EphemeralResponse> _answer;
    std::optional<QString> _error;
    QString _lastInteractionId;

    QVBoxLayout* _column = nullptr;
    ComponentRowsView* _rows = nullptr;
    InteractionThinking* _thinking = nullptr;
    QWidget* _errorLine = nullptr;
    QLabel* _errorText = nullptr;
    QPointer<EphemeralAnswer> _answerBlock;
    QPointer<ComponentRowsView> _answerRows;
};

} // namespace belmiq
