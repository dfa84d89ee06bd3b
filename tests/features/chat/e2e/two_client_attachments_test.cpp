#include "core/l10n/translations.h"
#include "core/utils/json.h"
#include "tests/features/chat/e2e/chat_clients.h"
#include "tests/support/driver_process.h"
#include "tests/support/wait.h"
#include "tools/devserver/dev_server.h"

#include <QFile>
#include <QImage>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTemporaryDir>
#include <algorithm>
#include <gtest/gtest.h>
#include <memory>

using belmiq::Json;
using belmiq::testing::DriverProcess;
using belmiq::testing::errorsOf;
using belmiq::testing::shownMessages;

namespace {

// The names the composer's chips read under their previews, the pasted picture's as
// "clipboard" (its name is cut short); a document's preview draws a glyph, which holds no letter.
QStringList chipNames(const Json& state) {
    QStringList names;
    for (const Json& text : state["chat"]["attachments"]) {
        const QString read = belmiq::jsonToQString(text);
        if (read.startsWith(QStringLiteral("clipboard")))
            names << QStringLiteral("clipboard");
        else if (std::any_of(read.begin(), read.end(), [](QChar c) { return c.isLetter(); }))
            names << read;
    }
    return names;
}

// A file picked in the add button's dialog, a picture pasted into the composer and a file dropped
// on the chat go out with one Return, and the other member is shown and offered the very
// pictures and bytes that were sent.
TEST(TwoClientAttachmentsTest, e2eAPickedAPastedAndADroppedFileReachTheOtherClientAsAttachments) {
    belmiq::devserver::DevServer server;
    ASSERT_TRUE(server.listen());
    belmiq::testing::openGeneralChannel(server);
    QTemporaryDir folder;
    QImage picture(16, 12, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    const QString photo = folder.filePath("photo.png");
    ASSERT_TRUE(picture.save(photo, "PNG"));
    const QString notes = folder.filePath("notes.txt");
    {
        QFile out(notes);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write("the minutes");
    }
    auto ada = belmiq::testing::signedInClient(server, QStringLiteral("ada"), QStringLiteral("Ada"));
    auto bob = belmiq::testing::signedInClient(server, QStringLiteral("bob"), QStringLiteral("Bob"));
    ASSERT_FALSE(HasFailure());
    ASSERT_TRUE(belmiq::testing::openGeneral(*ada)) << ada->state().dump() << errorsOf(*ada);
    ASSERT_TRUE(belmiq::testing::openGeneral(*bob)) << bob->state().dump() << errorsOf(*bob);

    // The chips read these names, in order, and the send button is back once the uploads are done.
    const auto uploaded = [&](const QStringList& names) {
        return ada->waitForState([&](const Json& state) {
            return chipNames(state) == names && state["chat"]["uploading"] == false;
        });
    };
    ada->command("click composer_add");
    ada->command("click-menu composer_add_menu " + belmiq::l10n::tr(QStringLiteral("add_file")));
    ada->command("type fileNameEdit " + photo);
    ada->command("key Return");
    ASSERT_TRUE(uploaded({"photo.png"})) << ada->state().dump() << errorsOf(*ada);
    ada->command("copy-image " + photo);
    ada->command("click composer_field");
    ada->command("key Ctrl+V");
    ASSERT_TRUE(uploaded({"photo.png", "clipboard"})) << ada->state().dump() << errorsOf(*ada);
    ada->command("drop chat_view " + notes);
    ASSERT_TRUE(uploaded({"photo.png", "clipboard", "notes.txt"})) << ada->state().dump() << errorsOf(*ada);
    ada->command("click composer_field");
    ada->command("key Return");

    // Bob's chat shows the two pictures and the file card: files sent one after the other stand
    // together under the first one's row. Both sides' states on failure: the sends may have
    // failed on Ada's side, or not reached Bob.
    const auto attachmentsShown = [](const Json& state) {
        QList<Json> shown;
        for (const Json& message : shownMessages(state))
            for (const Json& attachment : message["attachments"])
                shown << attachment;
        std::sort(shown.begin(), shown.end(),
                  [](const Json& a, const Json& b) { return a["url"] < b["url"]; });
        return shown;
    };
    ASSERT_TRUE(bob->waitForState([&](const Json& state) { return attachmentsShown(state).size() == 3; }))
        << "bob: " << bob->state().dump() << "\nada: " << ada->state().dump();
    const QList<Json> seen = attachmentsShown(bob->state());
    EXPECT_EQ(seen[0]["kind"], "image");
    EXPECT_EQ(seen[1]["kind"], "image");
    EXPECT_EQ(seen[2]["kind"], "file");
    // What the other client shows and offers to download is what was sent.
    QNetworkAccessManager network;
    const auto fetched = [&](const Json& attachment) {
        const QUrl address(belmiq::jsonToQString(attachment["url"]));
        EXPECT_TRUE(address.path().startsWith("/attachments/")) << attachment.dump();
        std::unique_ptr<QNetworkReply> reply(network.get(QNetworkRequest(server.url().resolved(address))));
        EXPECT_TRUE(belmiq::testing::waitUntil([&] { return reply->isFinished(); }, DriverProcess::kWaitMs));
        return reply->readAll();
    };
    for (const Json& shown : {seen[0], seen[1]})
        EXPECT_EQ(QImage::fromData(fetched(shown)).convertToFormat(QImage::Format_RGB32), picture)
            << shown.dump();
    EXPECT_EQ(fetched(seen[2]), QByteArray("the minutes"));
    EXPECT_EQ(errorsOf(*ada), "");
    EXPECT_EQ(errorsOf(*bob), "");
}

} // namespace
