/*
 * Checks the server card and the welcome landing, partly through the free functions that compute
 * their texts and icon address, partly on real widgets. The icon test serves a picture from an
 * HTTP server inside the test process and looks at the painted avatar. The landing test sends
 * mouse events and checks the hover state, the painted colour and the two callbacks.
 */
#include "core/constants/app_colors.h"
#include "core/theme/app_theme.h"
#include "features/rivovur/widgets/rivovur_server_card.h"
#include "features/rivovur/widgets/rivovur_welcome_landing.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QBuffer>
#include <QHttpServer>
#include <QImage>
#include <QTcpServer>
#include <QTest>

#include "tests/support/wait.h"

using namespace belmiq;

namespace {

RivovurServerInfo serverInfo(const QString& url, const QString& name, std::optional<qint64> members,
                             const QString& mode, const QString& icon = {}) {
    RivovurServerInfo info;
    info.url = url;
    info.name = name;
    info.memberCount = members;
    info.registrationMode = mode;
    info.iconUrl = icon;
    return info;
}

} // namespace

// A path is joined with exactly one slash whether or not it starts with one, a full address is
// kept even when it points to another host, and an empty icon gives no address at all.
TEST(RivovurServerCard, JoinsTheIconPathToTheServer) {
    EXPECT_EQ(rivovurIconAddress(serverInfo("https://10.0.0.5", "", {}, "open", "/files/icon.png")),
              "https://10.0.0.5/files/icon.png");
    EXPECT_EQ(rivovurIconAddress(serverInfo("https://10.0.0.5", "", {}, "open", "files/icon.png")),
              "https://10.0.0.5/files/icon.png");
    EXPECT_EQ(rivovurIconAddress(serverInfo("https://10.0.0.5", "", {}, "open", "http://cdn.example/i.png")),
              "http://cdn.example/i.png");
    EXPECT_EQ(rivovurIconAddress(serverInfo("https://10.0.0.5", "", {}, "open")), std::nullopt);
}

TEST(RivovurServerCard, LoadsTheServersIconIntoItsAvatar) {
    // A single solid colour keeps the middle of the avatar red however the picture is scaled.
    QImage red(8, 8, QImage::Format_RGB32);
    red.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    red.save(&buffer, "PNG");
    QHttpServer http;
    http.route("/files/icon.png", [png] { return QHttpServerResponse("image/png", png); });
    QTcpServer tcp;
    // No port is given, so the system picks a free one; the card's address is built from
    // `serverPort()` afterwards.
    ASSERT_TRUE(tcp.listen(QHostAddress::LocalHost));
    http.bind(&tcp);

    RivovurServerCard card(
        serverInfo(QStringLiteral("http://127.0.0.1:%1").arg(tcp.serverPort()), "Lab", {}, "open", "files/icon.png"));
    auto* avatar = card.findChild<QWidget*>("rivovur_server_avatar");
    // The wait also keeps the event loop going, which the HTTP server in this same thread needs to
    // answer the card's request.
    ASSERT_TRUE(belmiq::testing::waitUntil([avatar] { return avatar->property("hasIcon").toBool(); }));
    const QImage painted = avatar->grab().toImage();
    EXPECT_EQ(painted.pixelColor(painted.width() / 2, painted.height() / 2), QColor(Qt::red));
}

// An unknown count leaves out the member part together with its separator, so only the
// registration text remains. A count of 1 takes the singular, 12 the plural.
TEST(RivovurServerCard, ShowsMembersOnlyWhenKnown) {
    EXPECT_EQ(rivovurServerSubtitle(serverInfo("https://a.example", "A", std::nullopt, "closed")),
              "Not accepting new accounts");
    EXPECT_EQ(rivovurServerSubtitle(serverInfo("https://a.example", "A", 1, "open")), "1 member · Anyone can join");
    EXPECT_EQ(rivovurServerSubtitle(serverInfo("https://a.example", "A", 12, "invite")), "12 members · Invite only");
}

TEST(RivovurServerCard, ANamelessServerShowsItsHostTwice) {
    RivovurServerCard card(serverInfo("https://chat.example:8443", "", 3, "open"));
    // The host stands in for the missing name, and both labels drop the port 8443.
    EXPECT_EQ(card.findChild<QLabel*>("rivovur_server_name")->text(), "chat.example");
    EXPECT_EQ(card.findChild<QLabel*>("rivovur_server_host")->text(), "chat.example");
    EXPECT_EQ(rivovurAvatarInitial("élan"), "É");
    EXPECT_EQ(rivovurAvatarInitial(""), "?");
    // The initial is a whole visible character, not one code unit: this emoji is two symbols tied
    // by a joiner, five UTF-16 units, and cutting it would show something else.
    EXPECT_EQ(rivovurAvatarInitial("👩‍💻 lab"), "👩‍💻");
}

TEST(RivovurWelcomeLanding, RunsItsActionsAndTintsTheCardUnderTheMouse) {
    // Applied before the landing is built, so its colours are those of the app theme.
    applyAppTheme(buildAppTheme(AppColors::palette()));
    int connects = 0;
    int backs = 0;
    RivovurWelcomeLanding landing([&connects] { ++connects; }, [&backs] { ++backs; });
    landing.resize(720, 520);
    landing.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&landing));

    auto* cta = landing.findChild<RivovurCtaCard*>("rivovur_connect_cta");
    ASSERT_NE(cta, nullptr);
    // The event is sent by hand, so the hover state does not depend on where the real pointer is.
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QApplication::sendEvent(cta, &enter);
    EXPECT_TRUE(cta->isHovered());
    // Painted while still hovered; the same pixel is compared with a fresh picture after the leave
    // event.
    const QImage hovered = cta->grab().toImage();
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(cta, &leave);
    EXPECT_FALSE(cta->isHovered());
    EXPECT_NE(hovered.pixelColor(cta->width() / 2, 4), cta->grab().toImage().pixelColor(cta->width() / 2, 4));

    QTest::mouseClick(cta, Qt::LeftButton);
    landing.findChild<QPushButton*>("rivovur_back_to_belmiq")->click();
    EXPECT_EQ(connects, 1);
    EXPECT_EQ(backs, 1);
    EXPECT_EQ(landing.findChild<QLabel*>("rivovur_no_servers_title")->text(), "No servers yet");
    landing.grab().save("/tmp/rivovur_welcome_landing.png");
}
