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
class TwoClientDirectMessagesTest : public DmClients {};

} // namespace

TEST_F(TwoClientDirectMessagesTest,
       SealedMessagesAndAPictureArriveReadableAndTheSavedPictureIsTheSendersFile) {
    std::unique_ptr<DriverProcess> ada = client(QStringLiteral("ada"), QStringLiteral("Ada"));
    std::unique_ptr<DriverProcess> bob = client(QStringLiteral("bob"), QStringLiteral("Bob"));
    ASSERT_FALSE(HasFailure());
    enrol(*ada);
    enrol(*bob);
    ASSERT_FALSE(HasFailure());
    openConversation(*ada, bob->userId());
    openConversation(*bob, ada->userId());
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
    // The row that holds the card of that name (a media-only message joins the bubble above
    // it), with that card under "card".
    const auto cardNamed = [](const Json& state, const std::string& name) -> Json {
        if (state["dm"].is_object())
            for (Json row : state["dm"]["rows"])
                for (const Json& card : row["cards"])
                    if (card["name"] == name) {
                        row["card"] = card;
                        return row;
                    }
        return nullptr;
    };
    ASSERT_TRUE(bob->waitForState([&](const Json& state) {
        return cardNamed(state, "plan.pdf").is_object() && cardNamed(state, "bells.ogg").is_object();
    })) << bob->state().dump()
        << errorsOf(*bob);
    const Json documentCard = cardNamed(bob->state(), "plan.pdf")["card"];
    bob->command(QStringLiteral("click-at dm_message_list %1 %2")
                     .arg(documentCard["x"].get<int>())
                     .arg(documentCard["y"].get<int>()));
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
    const Json soundCard = cardNamed(bob->state(), "bells.ogg")["card"];
    bob->command(QStringLiteral("click-at dm_message_list %1 %2")
                     .arg(soundCard["x"].get<int>())
                     .arg(soundCard["y"].get<int>()));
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
