// One client of the two-client chat test: the app's own services and chat view, signed in as
// a new guest on the devserver given on the command line, driven by commands on stdin and
// reporting the view's state on stdout, one JSON object per line.
//
// Commands: "open <channel id>", "type <text>" (fills the composer), "send" (the composer's
// send), "edit <old text>|<new text>" and "delete <text>" (the user's own message with that
// text), "pick <path>" (the file picker's choice), "paste <picture path>" (Ctrl+V of that
// picture), "drop <path>" (dragged from the desktop onto the window), "act <action> <text>" (the
// hover bar's entry of that name over the message with that text: "react" picks the first quick
// reaction, "delete" confirms, "reply" answers with the text after a "|", "edit" saves the text
// after a "|" with Enter), "press <label>" (clicks the shown button with that label, a bot's
// component), "quit". The state also carries each message's "pinned", "reply_to" and
// "reactions" (emoji to count). The state
// carries "uploading" and each message's "attachment_url", "notice" (the composer notice's text)
// and "timed_out" (the time-out banner stands in the composer's place), each message's "buttons"
// (its bot components' labels) and "edited", and "strip" (the running command's card: "shown",
// "answer", the bot's private answer in it, and "waiting" while the bot thinks) and "commands" (how
// many bot commands the composer offers). Output: {"ready": <user id>} once
// signed in, then
// {"messages": [...], "typists": [...]} after every change the view shows, and {"error": ...} for a command
// that could not run.

#include "core/api/api_config.h"
#include "core/api/token_manager.h"
#include "core/api/ws_client.h"
#include "core/config/env.h"
#include "core/services/message_service.h"
#include "core/utils/spawn.h"
#include "features/auth/services/guest_accounts.h"
#include "features/chat/services/chat_attachments.h"
#include "features/chat/services/chat_message_actions.h"
#include "features/chat/widgets/actions/inline_message_editor.h"
#include "features/chat/widgets/actions/message_action_bar.h"
#include "features/chat/widgets/chat_view.h"
#include "features/chat/widgets/commands/command_answer_strip.h"
#include "features/chat/widgets/components/message_components.h"
#include "features/chat/widgets/composer/composer_field.h"
#include "features/chat/widgets/composer/composer_notice.h"
#include "features/chat/widgets/composer/message_input.h"
#include "features/chat/widgets/message_list_view.h"
#include "shared/widgets/formatted_text.h"
#include "shared/widgets/window_drop_target.h"
#include "tests/support/driver_main.h"
#include "tests/support/driver_side.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QDropEvent>
#include <QImage>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <memory>

using namespace belmiq;

namespace {

using belmiq::testing::emitDriverLine;

class ChatDriver : public QObject {
public:
    explicit ChatDriver(QString coreUrl)
        : _coreUrl(std::move(coreUrl)) {}

    QCoro::Task<> start() {
        Env::instance().loadFromText(QStringLiteral("CORE_SERVER_URL=") + _coreUrl + QStringLiteral("\n"));
        co_await initApiClients();
        const GuestStart started = co_await continueAsGuest(QStringLiteral("e2e"));
        const std::optional<QString> userId = TokenManager::instance().currentUserId();
        if (!started.ok || !userId) {
            emitDriverLine({{"error", "guest sign-in failed"}});
            QCoreApplication::exit(1);
            co_return;
        }
        if (QPointer<WsClient> community = ApiConfig::instance().communityWs();
            community && community->state() != WsConnectionState::connected)
            co_await community->connect();
        emitDriverLine({{"ready", *userId}});
        new belmiq::testing::DriverCommands([this](const QString& line) { run(line); }, this);
    }

private:
    void run(const QString& line) {
        const QString verb = line.section(QLatin1Char(' '), 0, 0);
        const QString rest = line.section(QLatin1Char(' '), 1);
        if (verb == u"open")
            open(rest);
        else if (verb == u"type" && _input)
            _input->field()->setText(rest);
        else if (verb == u"send" && _input)
            _input->send();
        else if (verb == u"edit")
            spawn(edit(rest.section(QLatin1Char('|'), 0, 0), rest.section(QLatin1Char('|'), 1)), this,
                  QStringLiteral("edit"));
        else if (verb == u"delete")
            spawn(remove(rest), this, QStringLiteral("delete"));
        else if (verb == u"pick" && _view) {
            ChatAttachments::setFilePicker(
                [rest](QWidget*, const QStringList&) { return QStringList{rest}; });
            emit _input->pickFileRequested();
        } else if (verb == u"paste" && _input) {
            QApplication::clipboard()->setImage(QImage(rest));
            _input->field()->setFocus();
            QTest::keyClick(_input->field(), Qt::Key_V, Qt::ControlModifier);
        } else if (verb == u"drop" && _shell)
            dropOnWindow(rest);
        else if (verb == u"act" && _view)
            act(rest.section(QLatin1Char(' '), 0, 0), rest.section(QLatin1Char(' '), 1));
        else if (verb == u"press" && _view)
            press(rest);
        else if (verb == u"quit")
            quit();
        else
            emitDriverLine({{"error", "unknown command: " + line.toStdString()}});
    }

    void open(const QString& channelId) {
        ChatViewParams params;
        params.channel = {{"id", channelId}, {"name", channelId}, {"type", "text"}};
        params.serverId = QStringLiteral("e2e");
        _view.reset();
        // The window the view sits in, with the window's drop target as the home shell has it.
        _shell = std::make_unique<QWidget>();
        _shell->resize(900, 700);
        new WindowDropTarget(_shell.get());
        _view = std::make_unique<ChatView>(std::move(params));
        _input = new MessageInput(MessageInput::Host::channel);
        _view->setComposer(_input);
        connect(_view.get(), &ChatView::rebuilt, this, [this] { report(); });
        // A bot's answers change widgets inside rows and the command strip, not the rows.
        auto* poll = new QTimer(_view.get());
        connect(poll, &QTimer::timeout, this, [this] { report(); });
        poll->start(100);
        _view->setParent(_shell.get());
        _view->resize(900, 700);
        _shell->show();
        report();
    }

    // Drives the hover bar as a user would: the pointer onto the row, a click on the entry.
    void act(const QString& action, const QString& argument) {
        const QString text = argument.section(QLatin1Char('|'), 0, 0);
        const QString more = argument.section(QLatin1Char('|'), 1);
        std::optional<QString> id;
        for (const ChatMessage& message : _view->messages())
            if (message.content == text && !message.id.startsWith(u"temp_"))
                id = message.id;
        const std::optional<QRect> box = id ? _view->list().contentRect(*id) : std::nullopt;
        if (!box) {
            emitDriverLine({{"error", "no message to act on: " + text.toStdString()}});
            return;
        }
        QTest::mouseMove(&_view->list(), box->center());
        MessageActionBar* bar = _view->messageActions()->actionBar();
        QAbstractButton* button = nullptr;
        for (const MessageAction entry : bar->entries())
            if (messageActionName(entry) == action)
                button = qobject_cast<QAbstractButton*>(bar->button(entry));
        if (!bar->isVisible() || bar->messageId() != *id || !button) {
            emitDriverLine({{"error", "the hover bar offers no " + action.toStdString()}});
            return;
        }
        QTest::mouseClick(button, Qt::LeftButton);
        if (action == u"react")
            clickWhenShown(QStringLiteral("quick_reaction_popup"), QStringLiteral("quick_reaction_0"));
        else if (action == u"delete")
            clickWhenShown(QStringLiteral("delete_message_dialog"), QStringLiteral("delete_message_confirm"));
        else if (action == u"reply" && _input) {
            _input->field()->setText(more);
            _input->send();
        } else if (action == u"edit") {
            if (InlineMessageEditor* editor = _view->messageActions()->editor()) {
                editor->field()->setPlainText(more);
                QTest::keyClick(editor->field(), Qt::Key_Return);
            }
        }
    }

    // As a user clicks it: the shown button of that label, wherever it stands in the view.
    void press(const QString& label) {
        for (QPushButton* button : _view->findChildren<QPushButton*>())
            if (button->isVisible() && button->text() == label) {
                QTest::mouseClick(button, Qt::LeftButton);
                return;
            }
        emitDriverLine({{"error", "no button " + label.toStdString()}});
    }

    Json stripState() const {
        const CommandAnswerStrip* strip = _view->commandStrip();
        if (!strip || !strip->isVisible())
            return {{"shown", false}, {"answer", ""}, {"waiting", false}};
        const MessageComponents* answer = strip->answer();
        const auto* body = answer->findChild<FormattedText*>(QStringLiteral("ephemeral-body"));
        return {{"shown", true},
                {"answer", body && body->isVisible() ? body->text().toStdString() : std::string()},
                {"waiting", answer->isBusy()}};
    }

    // A popup or dialog opens in a later turn of the event loop.
    void clickWhenShown(const QString& window, const QString& button, int tries = 100) {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (widget->objectName() == window && widget->isVisible())
                if (auto* target = widget->findChild<QAbstractButton*>(button)) {
                    QTest::mouseClick(target, Qt::LeftButton);
                    return;
                }
        if (tries == 0) {
            emitDriverLine({{"error", "no " + window.toStdString()}});
            return;
        }
        QTimer::singleShot(20, this,
                           [this, window, button, tries] { clickWhenShown(window, button, tries - 1); });
    }

    void dropOnWindow(const QString& path) {
        QMimeData mime;
        mime.setUrls({QUrl::fromLocalFile(path)});
        const QPoint at(_shell->width() / 2, _shell->height() / 2);
        QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(_shell.get(), &enter);
        QDropEvent drop(QPointF(at), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(_shell.get(), &drop);
    }

    void report() {
        if (!_view || _view->isLoading())
            return;
        Json messages = Json::array();
        for (const ChatMessage& message : _view->messages()) {
            Json buttons = Json::array();
            for (const ComponentRow& row : message.components())
                for (const MessageComponent& component : row.components)
                    if (const auto* button = std::get_if<ButtonComponent>(&component))
                        buttons.push_back(button->label);
            Json reactions = Json::object();
            for (const Json& reaction : _view->reactions().value(message.id, Json::array()))
                reactions[reaction.value("emoji", std::string())] = reaction.value("count", 0);
            messages.push_back({{"id", message.id},
                                {"author", message.authorId},
                                {"content", message.content},
                                {"pending", message.isPending},
                                {"failed", message.isFailed},
                                {"deleted", message.deletedAt.has_value()},
                                {"attachment_url", message.attachmentUrl.value_or(QString())},
                                {"pinned", message.isPinned},
                                {"reply_to", message.replyToId.value_or(QString())},
                                {"reactions", reactions},
                                {"buttons", buttons},
                                {"edited", message.editedAt.has_value()}});
        }
        Json typists = Json::array();
        for (const Typist& typist : _view->typists())
            typists.push_back(typist.name);
        const QWidget* banner = _view->findChild<QWidget*>(QStringLiteral("timeout_banner"));
        const Json state = {{"messages", messages},
                            {"typists", typists},
                            {"pending_attachments", _view->attachments().pending().size()},
                            {"uploading", _view->attachments().isUploading()},
                            {"notice", _view->composerNotice()->text()},
                            {"timed_out", banner != nullptr && banner->isVisible()},
                            {"strip", stripState()},
                            {"commands", _input ? _input->botCommands().size() : 0}};
        if (state == _lastReported)
            return;
        _lastReported = state;
        emitDriverLine(state);
    }

    std::optional<QString> ownMessageWith(const QString& content) const {
        const QString me = TokenManager::instance().currentUserId().value_or(QString());
        if (_view)
            for (const ChatMessage& message : _view->messages())
                if (message.authorId == me && message.content == content && !message.id.startsWith(u"temp_"))
                    return message.id;
        emitDriverLine({{"error", "no own message with that text"}});
        return std::nullopt;
    }

    QCoro::Task<> edit(QString from, QString to) {
        if (const std::optional<QString> id = ownMessageWith(from)) {
            const std::optional<Message> edited = co_await MessageService::instance().editMessage(*id, to);
            if (!edited)
                emitDriverLine({{"error", "edit refused"}});
        }
    }

    QCoro::Task<> remove(QString content) {
        if (const std::optional<QString> id = ownMessageWith(content)) {
            const bool deleted = co_await MessageService::instance().deleteMessage(*id);
            if (!deleted)
                emitDriverLine({{"error", "delete refused"}});
        }
    }

    void quit() {
        _view.reset();
        _shell.reset();
        // The view's last cache write and the sockets' goodbyes run before the loop ends.
        QMetaObject::invokeMethod(
            qApp, [] { QCoreApplication::quit(); }, Qt::QueuedConnection);
    }

    QString _coreUrl;
    std::unique_ptr<QWidget> _shell;
    std::unique_ptr<ChatView> _view;
    QPointer<MessageInput> _input;
    Json _lastReported;
};

} // namespace

int main(int argc, char** argv) {
    return belmiq::testing::runDriverProcess(argc, argv, "chat_e2e_driver", [](const QString& server) {
        ChatDriver driver(server);
        spawn(driver.start(), &driver, QStringLiteral("driver start"));
        return QApplication::exec();
    });
}
