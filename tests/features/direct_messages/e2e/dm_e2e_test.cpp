#include "tests/features/chat/e2e/chat_clients.h"
#include "tests/features/direct_messages/e2e/dm_clients.h"

#include <QCryptographicHash>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using belmiq::Json;
using belmiq::testing::DmClients;
using belmiq::testing::DriverProcess;

namespace {

const QColor kLeft(0xd8, 0x1b, 0x60);
const QColor kRight(0x1e, 0x88, 0xe5);

bool near(const Json& painted, const QColor& expected) {
    const QColor colour(QString::fromStdString(painted.get<std::string>()));
    return std::abs(colour.red() - expected.red()) <= 6 && std::abs(colour.green() - expected.green()) <= 6 &&
           std::abs(colour.blue() - expected.blue()) <= 6;
}

// A picture whose halves tell a decoded picture from a placeholder, and left from right.
QByteArray twoColourPng() {
    QImage image(160, 120, QImage::Format_RGB32);
    image.fill(kLeft);
    for (int y = 0; y < image.height(); ++y)
        for (int x = image.width() / 2; x < image.width(); ++x)
            image.setPixelColor(x, y, kRight);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

QByteArray sha256(const QByteArray& bytes) {
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
}

// Ada and Bob are friends and both turned encryption on; they talk in their conversation.
class TwoClientDirectMessagesTest : public DmClients {
protected:
    // Both turn encryption on and open their conversation.
    void openSealedConversation() {
        ada = client(QStringLiteral("ada"), QStringLiteral("Ada"));
        bob = client(QStringLiteral("bob"), QStringLiteral("Bob"));
        ASSERT_FALSE(HasFailure());
        enrol(*ada);
        enrol(*bob);
        ASSERT_FALSE(HasFailure());
        openConversation(*ada, bob->userId());
        openConversation(*bob, ada->userId());
    }

    std::unique_ptr<DriverProcess> ada;
    std::unique_ptr<DriverProcess> bob;
};

} // namespace

TEST_F(TwoClientDirectMessagesTest,
       SealedMessagesAndAPictureArriveReadableAndTheSavedPictureIsTheSendersFile) {
    openSealedConversation();
    ASSERT_FALSE(HasFailure());

    say(*ada, QStringLiteral("meet at the north gate"));
    EXPECT_TRUE(bob->waitForState([](const Json& state) {
        return !rowReading(state, "meet at the north gate").empty();
    })) << bob->state().dump()
        << errorsOf(*bob) << ada->state().dump();
    say(*bob, QStringLiteral("on my way"));
    EXPECT_TRUE(ada->waitForState([](const Json& state) { return !rowReading(state, "on my way").empty(); }))
        << ada->state().dump() << errorsOf(*ada);

    // Ada picks the picture in the file dialog of the composer's attach button and sends it.
    QTemporaryDir files;
    const QByteArray picture = twoColourPng();
    const QString picked = files.filePath(QStringLiteral("harbour.png"));
    {
        QFile file(picked);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(picture);
    }
    sendFile(*ada, picked);
    ASSERT_FALSE(HasFailure());

    // Bob's row draws the picture itself, not a placeholder of what lies on the server.
    const auto showsPicture = [](const Json& state) {
        if (!state["dm"].is_object())
            return false;
        for (const Json& row : state["dm"]["rows"])
            if (row["picture"].is_object() && near(row["picture"]["left"], kLeft) &&
                near(row["picture"]["right"], kRight))
                return true;
        return false;
    };
    ASSERT_TRUE(bob->waitForState(showsPicture)) << bob->state().dump() << errorsOf(*bob);
    EXPECT_TRUE(ada->waitForState(showsPicture)) << ada->state().dump();

    // Bob opens it and saves it from the viewer: the file is Ada's, byte for byte.
    Json shown;
    for (const Json& row : bob->state()["dm"]["rows"])
        if (row["picture"].is_object())
            shown = row["picture"];
    bob->command(QStringLiteral("click-at dm_message_list %1 %2")
                     .arg(shown["x"].get<int>() + shown["width"].get<int>() / 2)
                     .arg(shown["y"].get<int>() + shown["height"].get<int>() / 2));
    bob->command(QStringLiteral("click viewer_download"));
    const QByteArray saved = saveAs(*bob, files.filePath(QStringLiteral("saved-by-bob.png")), picture.size());
    EXPECT_EQ(sha256(saved), sha256(picture)) << errorsOf(*bob);
    bob->command(QStringLiteral("click viewer_close"));

    // A document and a sound go the same way. Bob's card of the document saves Ada's file, byte
    // for byte; the sound's card opens it only when tapped, and then is its player.
    const QByteArray document = "%PDF-1.4\n% the harbour plan, second draft\n%%EOF\n";
    const QByteArray sound = "OggS" + QByteArray(2048, '\x2a') + "the harbour bells";
    for (const auto& [name, bytes] : {std::pair{"plan.pdf", document}, std::pair{"bells.ogg", sound}}) {
        const QString path = files.filePath(QString::fromLatin1(name));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        file.close();
        sendFile(*ada, path);
    }
    ASSERT_FALSE(HasFailure());
    // The row that holds the card of that name (a media-only message joins the bubble above it).
    const auto cardNamed = [](const Json& state, const std::string& name) -> Json {
        if (state["dm"].is_object())
            for (const Json& row : state["dm"]["rows"])
                for (const Json& card : row["cards"])
                    if (card["name"] == name)
                        return row;
        return nullptr;
    };
    ASSERT_TRUE(bob->waitForState([&](const Json& state) {
        return cardNamed(state, "plan.pdf").is_object() && cardNamed(state, "bells.ogg").is_object();
    })) << bob->state().dump()
        << errorsOf(*bob);
    // Each card is clicked where it names itself at the moment of the click: rows still move
    // while the conversation settles (the typing strip going, a row above settling).
    bob->command(QStringLiteral("click-text dm_message_list plan.pdf"));
    const QByteArray savedDocument =
        saveAs(*bob, files.filePath(QStringLiteral("plan-saved-by-bob.pdf")), document.size());
    EXPECT_EQ(sha256(savedDocument), sha256(document)) << errorsOf(*bob);

    const auto reads = [&](const Json& state, const std::string& card, const std::string& text) {
        const Json row = cardNamed(state, card);
        if (!row.is_object())
            return false;
        for (const Json& read : row["texts"])
            if (read.get<std::string>().find(text) != std::string::npos)
                return true;
        return false;
    };
    EXPECT_TRUE(reads(bob->state(), "bells.ogg", "Tap to play")) << bob->state().dump();
    bob->command(QStringLiteral("click-text dm_message_list bells.ogg"));
    EXPECT_TRUE(bob->waitForState([&](const Json& state) {
        return reads(state, "bells.ogg", "0:00") && !reads(state, "bells.ogg", "Tap to play");
    })) << bob->state().dump()
        << errorsOf(*bob);

    // A text over the limit, pasted into the composer, goes out as a sealed "message.txt" once
    // Ada says so in the composer's question.
    const QString longText = files.filePath(QStringLiteral("route.txt"));
    {
        QFile file(longText);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("the long route: " + QByteArray(4100, 'x'));
    }
    for (const QString& step : {QStringLiteral("copy-text ") + longText,
                                QStringLiteral("click composer_field"), QStringLiteral("key Ctrl+V"),
                                QStringLiteral("key Return"), QStringLiteral("click send_as_file_confirm")})
        ada->command(step);
    EXPECT_TRUE(bob->waitForState([](const Json& state) {
        return !rowReading(state, "message.txt").empty();
    })) << bob->state().dump()
        << errorsOf(*bob) << ada->state().dump() << errorsOf(*ada);
    EXPECT_TRUE(ada->waitForState([](const Json& state) {
        return !rowReading(state, "message.txt").empty() && state["dm"]["staged"] == 0;
    })) << ada->state().dump();

    // The server holds sealed bodies and sealed files only.
    const QByteArray stored = everythingStored();
    for (const char* plain :
         {"north gate", "on my way", "the long route", "the harbour plan", "the harbour bells"})
        EXPECT_FALSE(stored.contains(plain)) << "the server holds \"" << plain << "\" in the clear";
    EXPECT_FALSE(stored.contains(picture)) << "the server holds the picture in the clear";
    EXPECT_TRUE(stored.contains("content_enc"));
    EXPECT_EQ(errorsOf(*ada), "");
    EXPECT_EQ(errorsOf(*bob), "");
}

TEST_F(TwoClientDirectMessagesTest, ASealedVideoLinkAsksNothingOfTheSiteUntilTheReaderOpensItsPreview) {
    openSealedConversation();
    ASSERT_FALSE(HasFailure());

    const std::string video = "dQw4w9WgXcQ";
    say(*ada, QStringLiteral("the harbour tour https://www.youtube.com/watch?v=%1")
                  .arg(QString::fromStdString(video)));
    const auto showsClosedGate = [](const Json& state) {
        return !rowReading(state, "the harbour tour").empty() && state["dm"]["closed_preview_gates"] == 1 &&
               state["dm"]["site_cards"].empty();
    };
    ASSERT_TRUE(bob->waitForState(showsClosedGate)) << bob->state().dump() << errorsOf(*bob);
    EXPECT_TRUE(ada->waitForState(showsClosedGate)) << ada->state().dump() << errorsOf(*ada);
    const belmiq::devserver::LinkPreviewState& previews = server.account().linkPreviews;
    EXPECT_TRUE(previews.oEmbedRequests.empty()) << previews.oEmbedRequests.dump();
    EXPECT_TRUE(previews.unfurled.isEmpty()) << previews.unfurled.join(u' ').toStdString();

    // Bob opens this message's previews: the card asks the site, once, about this video only.
    bob->command(QStringLiteral("click link_preview_show"));
    EXPECT_TRUE(bob->waitForState([](const Json& state) {
        return state["dm"].is_object() && state["dm"]["closed_preview_gates"] == 0 &&
               state["dm"]["site_cards"] == Json::array({"youtube_preview"});
    })) << bob->state().dump()
        << errorsOf(*bob);
    ASSERT_TRUE(
        belmiq::testing::waitUntil([&] { return !previews.oEmbedRequests.empty(); }, DriverProcess::kWaitMs));
    EXPECT_EQ(previews.oEmbedRequests.size(), 1u) << previews.oEmbedRequests.dump();
    EXPECT_NE(previews.oEmbedRequests[0]["url"].get<std::string>().find(video), std::string::npos)
        << previews.oEmbedRequests.dump();
    // Ada's gate is hers: it stays closed.
    EXPECT_EQ(ada->state()["dm"]["closed_preview_gates"], 1) << ada->state().dump();
    EXPECT_EQ(errorsOf(*ada), "");
    EXPECT_EQ(errorsOf(*bob), "");
}

// Ada forwards a picture she posted in #general into her conversation with Bob, from the message's
// hover bar and the share sheet: the conversation's composer takes the picture, and Bob's row
// shows it with the forwarded mark.
TEST_F(TwoClientDirectMessagesTest, AChannelPictureForwardedIntoTheConversationReachesThePartnerMarked) {
    belmiq::testing::openGeneralChannel(server);
    ASSERT_FALSE(HasFailure());
    ada = client(QStringLiteral("ada"), QStringLiteral("Ada"));
    bob = client(QStringLiteral("bob"), QStringLiteral("Bob"));
    ASSERT_FALSE(HasFailure());
    openConversation(*bob, ada->userId());
    ASSERT_FALSE(HasFailure());
    QString conversationId;
    for (const Json& conversation : server.account().dmConversations.value(bob->userId(), Json::array()))
        if (conversation.value("is_self", false) == false &&
            QString::fromStdString(conversation.dump()).contains(ada->userId()))
            conversationId = QString::fromStdString(conversation["id"].get<std::string>());
    ASSERT_FALSE(conversationId.isEmpty()) << "opening the conversation made none on the server";

    QTemporaryDir files;
    const QByteArray picture = twoColourPng();
    const QString path = files.filePath(QStringLiteral("harbour-map.png"));
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(picture);
    }
    ASSERT_TRUE(belmiq::testing::openGeneral(*ada)) << ada->state().dump() << errorsOf(*ada);
    ada->command(QStringLiteral("click composer_add"));
    ada->command(QStringLiteral("click-menu composer_add_menu ") +
                 belmiq::l10n::tr(QStringLiteral("add_file")));
    answerFileDialog(*ada, path);
    ASSERT_TRUE(ada->waitForState([](const Json& state) {
        return state["chat"].is_object() && !state["chat"]["attachments"].empty() &&
               state["chat"]["uploading"] == false;
    })) << ada->state().dump()
        << errorsOf(*ada);
    say(*ada, QStringLiteral("the harbour map"));
    // The picture's message as the server keeps it, once its copy has replaced the one being sent.
    std::string posted;
    ASSERT_TRUE(belmiq::testing::waitUntil(
        [&] {
            for (const auto& stored : server.community().messages.messages)
                if (!stored.message.value("attachment_url", std::string()).empty())
                    posted = stored.message["id"].get<std::string>();
            return !posted.empty();
        },
        DriverProcess::kWaitMs))
        << errorsOf(*ada);
    ASSERT_TRUE(ada->waitForState([&](const Json& state) {
        for (const Json& message : belmiq::testing::shownMessages(state))
            if (message["key"] == posted && !message["attachments"].empty())
                return true;
        return false;
    })) << ada->state().dump()
        << errorsOf(*ada);

    ada->command(QStringLiteral("hover-row message_list ") + QString::fromStdString(posted));
    ada->command(QStringLiteral("click message_action_forward"));
    ada->command(QStringLiteral("click-row share_destinations share_dm_") + conversationId);
    ASSERT_TRUE(ada->waitForState([](const Json& state) {
        return state["dm"].is_object() && state["dm"]["staged"] == 1 && state["dm"]["uploading"] == false;
    })) << ada->state().dump()
        << errorsOf(*ada);
    ada->command(QStringLiteral("click composer_send"));

    // Bob's row: the picture itself, under the forwarded mark.
    const auto forwardedPicture = [](const Json& state) {
        if (!state["dm"].is_object())
            return false;
        for (const Json& row : state["dm"]["rows"]) {
            bool marked = false;
            for (const Json& read : row["texts"])
                marked = marked || read.get<std::string>().find("Forwarded") != std::string::npos;
            if (marked && row["picture"].is_object() && near(row["picture"]["left"], kLeft) &&
                near(row["picture"]["right"], kRight))
                return true;
        }
        return false;
    };
    EXPECT_TRUE(bob->waitForState(forwardedPicture))
        << bob->state().dump() << errorsOf(*bob) << ada->state().dump();
    for (const Json& message : server.account().dm.messages.value(conversationId))
        EXPECT_EQ(message.value("forwarded", false), true) << message.dump();
    EXPECT_EQ(errorsOf(*ada), "");
    EXPECT_EQ(errorsOf(*bob), "");
}
