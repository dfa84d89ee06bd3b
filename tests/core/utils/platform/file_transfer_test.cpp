/*
 * Runs downloads, saving and clipboard copies against real HTTP servers on the loopback address,
 * with the save dialog replaced by a callback that records what it was offered. A download goes
 * from the request through the size and status checks to the dialog, and only then to disk, so an
 * empty list of offers shows that it failed before the user was asked. The last test puts a manual
 * clock under the transfers to reach their time limits. Token manager, clock and save callback are
 * process-wide and are put back after use.
 */
#include "core/api/api_client.h"
#include "core/api/token_manager.h"
#include "core/utils/clock.h"
#include "core/utils/debug_print.h"
#include "core/utils/json.h"
#include "core/utils/platform/file_transfer.h"
#include "core/utils/platform/plain_http.h"
#include "core/utils/platform/server_origins.h"
#include "tests/support/drip_server.h"
#include "tests/support/wait.h"
#include "tools/devserver/dev_server.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QCoro/QCoroTask>
#include <QFile>
#include <QHttpServer>
#include <QHttpServerResponse>
#include <QImage>
#include <QJsonObject>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace belmiq;
using belmiq::testing::DripServer;

namespace {

// The odd 3x2 size lets the clipboard test recognise this very image.
QByteArray pngBytes() {
    QImage image(3, 2, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

class FileTransferTest : public ::testing::Test {
protected:
    FileTransferTest() {
        server.route("/files/<arg>", [](const QString& name, const QHttpServerRequest& request) {
            if (name == "report.pdf")
                return QHttpServerResponse("application/pdf", QByteArray("%PDF-1.7 body"));
            if (name == "picture.png")
                return QHttpServerResponse("image/png", pngBytes());
            // One byte over the limit, the smallest body that must be refused.
            if (name == "huge.bin")
                return QHttpServerResponse("application/octet-stream", QByteArray(kMaxDownloadBytes + 1, 'h'));
            // Echoes the Authorization header it was sent, so a test can see from outside whether
            // a request carried credentials; without the header the value is an empty string.
            if (name == "auth")
                return QHttpServerResponse(QJsonObject{{"authorization", QString::fromUtf8(request.value("Authorization"))}});
            return QHttpServerResponse(QHttpServerResponder::StatusCode::NotFound);
        });
        // Port 0 lets the system choose a free port. It has to be known before the next line,
        // because url() builds the address from it.
        port = server.listen(QHostAddress::LocalHost, 0);
        server_origins::add(url(QString())); // the app's own server, which may sit on this machine
        // Stands in for the save dialog: notes title and suggested name, then answers with a path
        // in the temporary folder, or with nothing when the user is meant to have cancelled. It
        // captures the fixture, so the destructor has to remove it.
        setSaveLocationPicker([this](const QString& title, const QString& suggested) -> std::optional<QString> {
            offered << title + "|" + suggested;
            if (cancel)
                return std::nullopt;
            return dir.filePath(suggested.isEmpty() ? "unnamed" : suggested);
        });
    }
    ~FileTransferTest() override { setSaveLocationPicker(nullptr); }

    QString url(const QString& path) const { return QStringLiteral("http://127.0.0.1:%1%2").arg(port).arg(path); }

    QHttpServer server;
    quint16 port = 0;
    QTemporaryDir dir;
    QStringList offered;
    bool cancel = false;
};

TEST_F(FileTransferTest, ADownloadIsSavedUnderItsUrlName) {
    EXPECT_TRUE(QCoro::waitFor(downloadUrl(url("/files/report.pdf?token=abc"))));
    EXPECT_EQ(offered, QStringList{"Save file|report.pdf"});
    QFile saved(dir.filePath("report.pdf"));
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll(), "%PDF-1.7 body");
}

TEST_F(FileTransferTest, AGivenNameWinsAndCancellingSavesNothing) {
    cancel = true;
    // The name passed in replaces report.pdf from the URL. The dialog is still reached, but a
    // cancelled one makes the result false and leaves the folder empty.
    EXPECT_FALSE(QCoro::waitFor(downloadUrl(url("/files/report.pdf"), QStringLiteral("mine.pdf"))));
    EXPECT_EQ(offered, QStringList{"Save file|mine.pdf"});
    EXPECT_TRUE(QDir(dir.path()).isEmpty());
}

TEST_F(FileTransferTest, AnOfferedPathIsCutToASafeName) {
    // The cut happens before the dialog sees the name: the folders go, and so does the leading
    // dot. The second call shows that saving bytes directly takes the same path.
    EXPECT_TRUE(QCoro::waitFor(downloadUrl(url("/files/report.pdf"), QStringLiteral("../../.bashrc"))));
    EXPECT_TRUE(QCoro::waitFor(saveBytes("x", QStringLiteral("/etc/passwd"))));
    EXPECT_EQ(offered, (QStringList{"Save file|bashrc", "Save file|passwd"}));
    EXPECT_TRUE(QFile::exists(dir.filePath("bashrc")));
}

TEST_F(FileTransferTest, AMissingFileAnswersFalseWithoutTheDialog) {
    EXPECT_FALSE(QCoro::waitFor(downloadUrl(url("/files/gone.pdf"))));
    EXPECT_TRUE(offered.isEmpty());
}

TEST_F(FileTransferTest, OversizedAndNonWebDownloadsFail) {
    DebugPrintCapture capture;
    EXPECT_FALSE(QCoro::waitFor(downloadUrl(url("/files/huge.bin"))));
    EXPECT_FALSE(QCoro::waitFor(downloadUrl(QStringLiteral("file:///etc/passwd"))));
    EXPECT_TRUE(offered.isEmpty());
    // One line for each refusal, in the order of the calls above.
    ASSERT_EQ(capture.lines().size(), 2);
    EXPECT_TRUE(capture.lines()[0].startsWith("Download failed: the file is larger than"));
    EXPECT_EQ(capture.lines()[1], "Download failed: not an http or https URL");
    // The oversized download was aborted; once a later request is answered, the network thread
    // has also freed what the abort held, before the process ends.
    EXPECT_EQ(QCoro::waitFor(plainHttpGet(QUrl(url("/files/auth")), 1024)).status, 200);
}

TEST_F(FileTransferTest, DownloadsCarryNoCredentials) {
    // A signed-in session for this very server, so the app's own client sends its token here.
    devserver::DevServer accounts;
    ASSERT_TRUE(accounts.listen());
    const Json pair = accounts.auth().signIn("ada@example.com");
    TokenManager tokens;
    TokenManager::setInstance(&tokens);
    tokens.init(url(""));
    QCoro::waitFor(tokens.setTokens(jsonToQString(pair["access_token"]), jsonToQString(pair["refresh_token"])));
    const Json seenByTheApi = QCoro::waitFor(std::make_shared<ApiClient>(url(""))->get("/files/auth"));
    // The counter-check: with this session the app's own client does send the token, so the empty
    // header further down says something about the plain request and not about a missing login.
    EXPECT_EQ(jsonToQString(seenByTheApi["authorization"]), "Bearer " + jsonToQString(pair["access_token"]));

    // Sent while the token manager is still installed, since the point is that a token was there
    // to take. The manager is a local, so it is uninstalled right after.
    const PlainHttpResponse response = QCoro::waitFor(plainHttpGet(QUrl(url("/files/auth")), 1024));
    TokenManager::setInstance(nullptr);
    EXPECT_EQ(response.status, 200);
    EXPECT_EQ(parseJson(response.body), (Json{{"authorization", ""}}));
}

TEST_F(FileTransferTest, ImagesReachTheClipboard) {
    QApplication::clipboard()->clear();
    EXPECT_TRUE(QCoro::waitFor(copyImageToClipboard(url("/files/picture.png"))));
    EXPECT_EQ(QApplication::clipboard()->image().size(), QSize(3, 2));
    EXPECT_FALSE(QCoro::waitFor(copyImageToClipboard(url("/files/gone.png"))));

    DebugPrintCapture capture;
    EXPECT_FALSE(copyImageBytes("not an image"));
    EXPECT_TRUE(capture.contains("Copy image failed: "));
}

TEST(SuggestedDownloadName, CutsAtTheLastSlashAndTheQuery) {
    EXPECT_EQ(suggestedDownloadName("https://cdn.test/a/b/clip.mp4?sig=1", std::nullopt), "clip.mp4");
    // A URL that ends in a slash offers no name at all; the result is empty and not "folder".
    EXPECT_EQ(suggestedDownloadName("https://cdn.test/folder/", std::nullopt), "");
    EXPECT_EQ(suggestedDownloadName("https://cdn.test/x", QString("chosen.txt")), "chosen.txt");
}

TEST(SafeSaveName, KeepsOnlyAHarmlessBaseName) {
    // The cut is by UTF-8 bytes, at most 255, and never inside a character. A short extension is
    // kept: 251 + 4 = 255. With two-byte letters 125 * 2 + 4 = 254, as one more would make 256;
    // with four-byte ones 100 + 38 * 4 = 252. The 40-letter suffix in the last row is not kept, so
    // the name is simply its first 255 letters.
    const std::pair<QString, QString> cases[] = {
        {"report.pdf", "report.pdf"},
        {"../../.bashrc", "bashrc"},
        {"/etc/passwd", "passwd"},
        {"..\\..\\boot.ini", "boot.ini"},
        {"..", ""},
        {"folder/", ""},
        {"line\nbreak\t.txt", "linebreak.txt"},
        {" . hidden name ", "hidden name"},
        {"v1.2 notes.md", "v1.2 notes.md"},
        {"report\u202Efdp.exe", "reportfdp.exe"},
        {"\u2067photo\u2069\u200F.jpg", "photo.jpg"},
        {"CON", "_CON"},
        {"nul.txt", "_nul.txt"},
        {"Com7 .tar.gz", "_Com7 .tar.gz"},
        {"lpt1", "_lpt1"},
        {"console.log", "console.log"},
        {"com10.txt", "com10.txt"},
        {QString(300, 'a') + ".pdf", QString(251, 'a') + ".pdf"},
        {QString(200, QChar(0x00E9)) + ".txt", QString(125, QChar(0x00E9)) + ".txt"},
        {QString(100, 'b') + QString::fromUtf8("\xF0\x9F\x98\x80").repeated(50),
         QString(100, 'b') + QString::fromUtf8("\xF0\x9F\x98\x80").repeated(38)},
        {QString(300, 'c') + "." + QString(40, 'x'), QString(255, 'c')},
    };
    for (const auto& [offered, safe] : cases)
        EXPECT_EQ(safeSaveName(offered), safe) << offered.toStdString();
}

} // namespace

// A server that accepts and then says nothing, or drips, must not hold a download or a report for ever.
TEST(PlainHttp, GivesUpOnAServerThatStaysSilentOrNeverEnds) {
    ManualClock clock;
    Clock::setInstance(&clock);
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
    const QUrl url(QStringLiteral("http://127.0.0.1:%1/file").arg(silent.serverPort()));
    server_origins::add(url.toString()); // each server here stands for the app's own
    std::optional<QString> failure;
    // The URL is taken by value, so the coroutine keeps its own copy; a reference to a temporary,
    // like the one passed for the dripping server, would dangle after the first suspension. The
    // lambda itself must outlive the tasks, which reach the captured variables through it.
    const auto attempt = [&](bool post, QUrl target) -> QCoro::Task<> {
        try {
            if (post)
                co_await plainHttpPost(target, "{}", "application/json");
            else
                co_await plainHttpGet(target, 1 << 20);
        } catch (const PlainHttpError& error) {
            failure = QString::fromUtf8(error.what());
        }
    };
    for (const bool post : {false, true}) {
        failure.reset();
        auto running = attempt(post, url);
        // The clock may move only once the request has really arrived. The socket is taken out of
        // the queue below, so the second round waits for its own connection.
        ASSERT_TRUE(belmiq::testing::waitUntil([&] { return silent.hasPendingConnections(); }));
        std::unique_ptr<QTcpSocket> accepted(silent.nextPendingConnection()); // kept open, never answered
        // One millisecond short of 30 s, then the last one: the limit for silence is met exactly,
        // for GET and POST alike.
        clock.advance(29999);
        EXPECT_FALSE(failure) << "post=" << post;
        clock.advance(1);
        QCoro::waitFor(std::move(running));
        ASSERT_TRUE(failure) << "post=" << post;
        EXPECT_TRUE(failure->contains("no answer")) << failure->toStdString();
    }

    // A server that sends a byte now and then seems to progress; the transfer still ends.
    DripServer drip;
    server_origins::add(drip.url());
    failure.reset();
    auto dripped = attempt(false, QUrl(drip.url()));
    ASSERT_TRUE(belmiq::testing::waitUntil([&] { return drip.answered() == 1; }));
    // Each step stays under the 30 s of silence and is followed by a byte, so only the limit on
    // the whole transfer can end it. With the 300 s named in the message, this loop makes 29 steps
    // up to 290 s, and the advance after it reaches the limit.
    for (qint64 passed = 10000; passed < kPlainTransferDeadlineMs; passed += 10000) {
        clock.advance(10000);
        drip.drip();
        // The text after the assertion is evaluated only when it fails, that is when there is a
        // failure to read.
        ASSERT_FALSE(failure) << "after " << passed << " ms: " << failure->toStdString();
    }
    clock.advance(10000);
    QCoro::waitFor(std::move(dripped));
    ASSERT_TRUE(failure);
    EXPECT_TRUE(failure->contains("no answer within 300 s")) << failure->toStdString();

    // The network thread handles events in order: once a later request has been answered, it has
    // also handled the aborts above and freed what they held, before the process ends.
    QHttpServer answering;
    answering.route("/ok", [] { return QHttpServerResponse(QHttpServerResponder::StatusCode::NoContent); });
    const quint16 port = answering.listen(QHostAddress::LocalHost);
    ASSERT_NE(port, 0);
    server_origins::add(QStringLiteral("http://127.0.0.1:%1").arg(port));
    const auto answered = QCoro::waitFor(plainHttpGet(QUrl(QStringLiteral("http://127.0.0.1:%1/ok").arg(port)), 1024));
    EXPECT_EQ(answered.status, 204);
    // The manual clock is a local of this test, so it is uninstalled before it goes out of scope.
    Clock::setInstance(nullptr);
}
