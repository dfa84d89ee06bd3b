#pragma once

#include "features/chat/widgets/composer/composer_field.h"
#include "features/chat/widgets/composer/message_input.h"
#include "features/chat/widgets/composer/slash_command_overlay.h"
#include "tests/features/chat/chat_view_fixture.h"

#include <QApplication>
#include <QBuffer>
#include <QColor>
#include <QFile>
#include <QImage>
#include <QTest>
#include <memory>

namespace belmiq::testing {

// A small encoded picture.
inline QByteArray encodedImage(const QImage& image, const char* format) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

inline QByteArray pngBytes(QColor colour = Qt::red) {
    QImage image(8, 6, QImage::Format_ARGB32);
    image.fill(colour);
    return encodedImage(image, "PNG");
}

inline bool writeTestFile(const QString& path, const QByteArray& bytes) {
    QFile out(path);
    return out.open(QIODevice::WriteOnly) && out.write(bytes) == bytes.size();
}

// A chat view of a community channel with its composer.
class ChatViewServicesTest : public ChatViewFixture {
protected:
    // Opened and loaded, with a composer.
    std::unique_ptr<ChatView> open(const QString& channelId) {
        ChatViewParams params;
        params.channel = textChannel(channelId);
        params.onToggleThreads = [] {};
        input = new MessageInput(MessageInput::Host::channel);
        auto view = showView(std::move(params), {1000, 700}, input);
        EXPECT_TRUE(waitUntil([&] { return !view->isLoading(); }));
        return view;
    }

    // The bot "Sky" (b7) installed on the community with its one command "/weather".
    void installWeatherBot() {
        community.state().bots["b7"] = {
            {"id", "b7"},
            {"name", "Sky"},
            {"owner_id", "someone"},
            {"commands", Json::array({Json{{"name", "weather"}, {"description", "Forecast"}}})}};
        state().botInstalls.installed.insert("b7", {{"bot_id", "b7"}, {"permissions", 2}});
    }
    // Types `keys` into the focused composer of `view` as the keyboard does; the command list
    // that then shows over it, or null.
    SlashCommandOverlay* typeForCommandList(ChatView& view, const QString& keys) {
        QApplication::setActiveWindow(&view);
        input->field()->setFocus();
        QTest::keyClicks(input->field(), keys);
        auto* list = view.window()->findChild<SlashCommandOverlay*>(QStringLiteral("slash_command_overlay"));
        return list && list->isVisible() ? list : nullptr;
    }

    // Types `text` and presses send.
    void type(const QString& text) {
        input->field()->setText(text);
        input->send();
    }
    QString composerText() const { return input->field()->text(); }

    // The contents the community stored for a channel, oldest first.
    QStringList storedContents(const QString& channelId) {
        QStringList contents;
        for (const devserver::MessageState::Stored& stored : state().messages.messages)
            if (stored.message.value("channel_id", "") == channelId.toStdString())
                contents << QString::fromStdString(stored.message.value("content", ""));
        return contents;
    }
    int sendRequests(const QString& channelId) {
        return requests("POST /channels/" + channelId + "/messages");
    }

    static QStringList contentsOf(const QList<ChatMessage>& list) {
        QStringList contents;
        for (const ChatMessage& message : list)
            contents << message.content;
        return contents;
    }
    // "pending", "failed" or "sent" for each message.
    static QStringList statesOf(const QList<ChatMessage>& list) {
        QStringList states;
        for (const ChatMessage& message : list)
            states << (message.isPending ? "pending" : message.isFailed ? "failed" : "sent");
        return states;
    }

    MessageInput* input = nullptr;
};

} // namespace belmiq::testing
