/*
 * Works the settings dialog as a user would, from the signed-in home against the devserver, and
 * checks three sides of each change: what the server or the device stored, what the dialog reports
 * and what the home shows. Tests prepare server data, seams and the clock first, then open the
 * dialog, because the home and the dialog read them while opening. Most effects arrive through the
 * event loop, so they are awaited with waitUntil, while coroutines called directly are run to
 * their end with waitFor. Theme, language and link launcher belong to the process, and the tests
 * that change them put them back.
 */
#include "core/api/api_config.h"
#include "core/config/app_mode_controller.h"
#include "core/config/env.h"
#include "core/constants/app_colors.h"
#include "core/l10n/translations.h"
#include "core/services/account_preferences_services.h"
#include "core/sound/call_sounds.h"
#include "core/theme/app_theme.h"
#include "core/theme/theme_provider.h"
#include "core/utils/clock.h"
#include "core/utils/pending_network_work.h"
#include "core/utils/platform/open_link.h"
#include "core/utils/spawn.h"
#include "features/home/widgets/account_corner.h"
#include "features/settings/screens/settings_screen.h"
#include "features/settings/widgets/account_dialogs.h"
#include "features/settings/widgets/settings_frame_parts.h"
#include "features/settings/widgets/settings_notifications_tab.h"
#include "features/settings/widgets/settings_switch.h"
#include "features/sparks/widgets/my_sparks_tab.h"
#include "shared/avatar/avatar_placement_editor.h"
#include "shared/widgets/confirm_dialog.h"
#include "shared/widgets/segmented_tabs.h"
#include "shared/widgets/upload_drop_zone.h"
#include "tests/features/settings/settings_dialog_fixture.h"
#include "tests/support/community_fixture.h"
#include "tests/support/scoped_env.h"
#include "tools/devserver/dev_server.h"
#include "tools/devserver/stored_password.h"

#include <QApplication>
#include <QBuffer>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QSlider>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace belmiq;
using belmiq::testing::waitUntil;

namespace {

// The fill is needed because a new QImage has undefined pixels.
QByteArray pngOf(int width, int height, QColor color = Qt::red) {
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

using belmiq::testing::SettingsDialogTest;

TEST_F(SettingsDialogTest, TheAccountCornerOpensTheAccountTabAndTheLayoutFollowsTheWindowWidth) {
    myProfile()["display_name"] = "Ada L.";
    myProfile()["bio"] = "Counting engines";
    ASSERT_NE(openFromCorner(), nullptr);
    EXPECT_EQ(screen->selectedTab(), SettingsTab::account);
    EXPECT_TRUE(screen->wideLayout()) << "1280 wide";
    EXPECT_EQ(inDialog<QLineEdit>("settings_display_name")->text(), "Ada L.");
    EXPECT_EQ(inDialog<QLabel>("settings_tab_title")->text(), l10n::tr("settings_my_account"));
    // Rows are listed by mode; in core mode the wallet row keeps the primary colour.
    EXPECT_NE(screen->findChild<SettingsRailRow*>("settings_tab_sparks"), nullptr);
    EXPECT_NE(screen->findChild<SettingsRailRow*>("settings_tab_notifications"), nullptr);

    struct Case {
        int width;
        bool wide;
    };
    // The order matters: the loop has to end at 599, since the steps after it use the narrow
    // layout. The home is resized, not the dialog, which must follow and stay within that width.
    for (const Case& c : {Case{600, true}, Case{599, false}}) {
        gate->resize(c.width, 800);
        EXPECT_TRUE(waitUntil([&] { return screen->wideLayout() == c.wide; })) << c.width;
        EXPECT_LE(screen->width(), c.width);
    }
    // Narrow: the list first, a row opens its page, the back arrow returns to the list.
    EXPECT_FALSE(screen->showingContent());
    inDialog<SettingsRailRow>("settings_tab_appearance")->click();
    EXPECT_TRUE(screen->showingContent());
    EXPECT_NE(inDialog<QWidget>("settings_page_appearance"), nullptr);
    inDialog<QToolButton>("settings_back")->click();
    EXPECT_FALSE(screen->showingContent());
    EXPECT_NE(inDialog<SettingsRailRow>("settings_tab_account"), nullptr);
    // The back arrow returned to the list without changing the selection, so appearance is still
    // the chosen tab when the wide layout comes back.
    gate->resize(1280, 800);
    EXPECT_TRUE(waitUntil([&] { return screen->wideLayout(); }));
    EXPECT_EQ(screen->selectedTab(), SettingsTab::appearance) << "the selection outlives the layout";
}

TEST_F(SettingsDialogTest, TheWalletTabIsTheUsersOwnSparks) {
    ASSERT_NE(openFromCorner(), nullptr);
    inDialog<SettingsRailRow>("settings_tab_sparks")->click();
    EXPECT_EQ(screen->selectedTab(), SettingsTab::sparks);
    // Searched by type, because the page comes from the home through a seam and the dialog knows
    // it as a plain widget.
    auto* wallet = screen->findChild<MySparksTab*>();
    ASSERT_NE(wallet, nullptr) << "the home installs the wallet as the tab's page";
    EXPECT_TRUE(waitUntil([&] { return wallet->isVisible(); }));
}

TEST_F(SettingsDialogTest, AUsernameChangeIsCheckedShownAndSeenByOthers) {
    // The empty display name makes the home's corner fall back on the username, which lets the
    // check near the end see the change there.
    myProfile()["username"] = "ada";
    myProfile()["display_name"] = "";
    // Gives the name babbage an owner, so that asking for it is refused as taken.
    coreServer().state().profiles["u-taken"] = {{"id", "u-taken"}, {"username", "babbage"}};
    ASSERT_NE(openFromCorner(), nullptr);
    inDialog<QToolButton>("change_username_button")->click();
    // The form deletes itself after a successful change. The guarded pointer turns null at that
    // moment, and the wait further down looks for exactly this.
    QPointer<ChangeUsernameDialog> form = shownDialog<ChangeUsernameDialog>();
    ASSERT_NE(form, nullptr);

    struct Refusal {
        const char* typed;
        const char* key;
    };
    // The first name has two characters, the second two dots in a row, the third a dot at the
    // start, and the last belongs to the profile added above.
    for (const Refusal& r :
         {Refusal{"ab", "username_too_short"}, Refusal{"a..b", "username_invalid_chars"},
          Refusal{".ada", "username_invalid_chars"}, Refusal{"babbage", "username_taken"}}) {
        form->field()->setText(r.typed);
        form->submit();
        EXPECT_TRUE(waitUntil([&] { return form->errorText() == l10n::tr(r.key); })) << r.typed;
        EXPECT_TRUE(form->isVisible()) << "the form stays open for another try";
    }

    // The spaces are typed on purpose: the name is stored as countess, without them.
    form->field()->setText("  countess  ");
    form->submit();
    ASSERT_TRUE(statusIs("username_changed"));
    EXPECT_TRUE(waitUntil([&] { return !form; })) << "the form closes itself";
    EXPECT_TRUE(inDialog<QLabel>("settings_username")->text().startsWith("@countess"));
    EXPECT_EQ(home().state().data().username, "countess")
        << "no display name: the corner shows the new username";

    // Another user reading the profile sees the new name.
    belmiq::testing::PeerUser peer(coreServer(), coreServer(),
                                   QStringLiteral("reader.%1@example.com").arg(userId));
    // The peer's address contains this test's user id, which keeps it apart from readers made for
    // other users.
    const auto [status, profile] = peer.request("GET", "/profiles/" + userId);
    EXPECT_EQ(status, 200);
    EXPECT_EQ(profile.value("username", ""), "countess");
}

TEST_F(SettingsDialogTest, ThePasswordIsCheckedLocallyThenByTheServer) {
    // Gives the account a known password, so that the current password typed below can be right or
    // wrong.
    myAccount().password = devserver::StoredPassword::of("old-secret");
    ASSERT_NE(openFromCorner(), nullptr);
    // The coroutine is started without waiting for it, because the test has to fill in the form
    // while it runs.
    spawn(screen->showChangePasswordDialog(), screen, "changing the password");
    auto* form = shownDialog<ChangePasswordDialog>();
    ASSERT_NE(form, nullptr);
    const auto fill = [&](const QString& current, const QString& next, const QString& confirmation) {
        form->findChild<QLineEdit*>("current_password_field")->setText(current);
        form->findChild<QLineEdit*>("new_password_field")->setText(next);
        form->findChild<QLineEdit*>("confirm_password_field")->setText(confirmation);
        form->submit();
    };
    // The server's counter is read before the cases, and the check after them looks at the
    // difference only.
    const int asked = coreServer().signIn().changePasswordRequests;
    struct Case {
        const char* current;
        const char* next;
        const char* confirmation;
        QString error;
    };
    // The first row is both too short and mismatched, and the mismatch is what shows. Five
    // characters fail the app's own length check and six pass it, so sixsix reaches the server,
    // whose refusal appears untranslated.
    const Case cases[] = {
        {"old-secret", "abc", "abd", l10n::tr("passwords_no_match")}, // a mismatch wins over the length
        {"old-secret", "abcde", "abcde", l10n::tr("password_too_short")},
        {"not-it", "new-secret", "new-secret", l10n::tr("wrong_current_password")},
        {"old-secret", "sixsix", "sixsix", "Password is too short"}, // the server's own words
    };
    // Waiting for the end of loading as well as for the text keeps the next submit from meeting a
    // request that is still running.
    for (const Case& c : cases) {
        fill(c.current, c.next, c.confirmation);
        EXPECT_TRUE(waitUntil([&] { return form->errorText() == c.error && !form->isLoading(); })) << c.next;
    }
    EXPECT_EQ(coreServer().signIn().changePasswordRequests, asked + 2) << "the first two never left the app";

    // The refusals left the form open, so the same one is submitted again.
    fill("old-secret", "new-secret", "new-secret");
    ASSERT_TRUE(statusIs("change_password_success"));
    EXPECT_TRUE(myAccount().password.matches("new-secret"));
    EXPECT_FALSE(myAccount().password.matches("old-secret"));
}

TEST_F(SettingsDialogTest, WithAnEmailThePasswordButtonSendsAResetLink) {
    ASSERT_NE(openFromCorner(), nullptr);
    const QString email = screen->state().email;
    ASSERT_FALSE(email.isEmpty());
    auto* button = inDialog<QPushButton>("settings_change_password");
    EXPECT_EQ(button->text(), l10n::tr("send_reset_link"));
    button->click();
    EXPECT_TRUE(waitUntil([&] {
        return screen->statusText() ==
               l10n::trArgs("change_password_link_sent", {{QStringLiteral("email"), email}});
    }));
    EXPECT_EQ(coreServer().signIn().resetMails.last(), email);

    // The server now answers reset requests with 429, too many requests, which has its own text
    // instead of the general failure. The override is cleared at the end so that it does not carry
    // over.
    coreServer().signIn().resetStatus = 429;
    button->click();
    EXPECT_TRUE(statusIs("password_reset_rate_limited", true));
    coreServer().signIn().resetStatus.reset();
}

// The billing portal's address carries a payment session: the browser gets it only over https.
TEST_F(SettingsDialogTest, TheBillingPortalOpensOnlyOverHttps) {
    QStringList opened;
    // Takes the place of the browser: addresses are recorded and reported as opened, and nothing
    // is started.
    setExternalLinkLauncher([&opened](QUrl url) -> QCoro::Task<bool> {
        opened << url.toString();
        co_return true;
    });
    // Runs even when an ASSERT leaves the test early. It is declared after the list of opened
    // addresses, so the launcher that refers to the list is removed before the list is destroyed.
    const auto restore = qScopeGuard([] {
        setExternalLinkLauncher(nullptr);
        coreServer().sparks().paymentPages = QUrl();
    });
    ASSERT_NE(openFromCorner(), nullptr);
    auto* billing = inDialog<QPushButton>("settings_billing");
    ASSERT_NE(billing, nullptr);

    // The devserver names its own http stand-in page.
    billing->click();
    // The failure status is awaited first; an empty list before that would prove nothing, as the
    // answer might still be on its way.
    EXPECT_TRUE(statusIs("billing_portal_failed", true));
    EXPECT_TRUE(opened.isEmpty());

    // The server builds the portal address on this base. Nothing has to listen there, because the
    // launcher only records it.
    coreServer().sparks().paymentPages = QUrl(QStringLiteral("https://127.0.0.1:9/"));
    billing->click();
    EXPECT_TRUE(waitUntil([&] { return opened.size() == 1; }));
    EXPECT_EQ(opened.value(0), QStringLiteral("https://127.0.0.1:9/_billing/portal"));
}

TEST_F(SettingsDialogTest, APickedAvatarIsUploadedStoredAndShownByTheHome) {
    int picks = 0;
    // Stands in for the file dialog and counts its calls, so the test can tell that one click
    // asked for one file.
    SettingsSeams::instance().pickFile = [&picks](QWidget*,
                                                  QString) -> QCoro::Task<std::optional<ChosenFile>> {
        ++picks;
        co_return ChosenFile{pngOf(64, 64), QStringLiteral("me.png"), QStringLiteral("image/png")};
    };
    ASSERT_NE(openFromCorner(), nullptr);
    EXPECT_FALSE(inDialog<QPushButton>("settings_upload_avatar")->isHidden());
    EXPECT_TRUE(screen->findChild<QPushButton*>("settings_remove_avatar")->isHidden()) << "no avatar yet";
    EXPECT_TRUE(screen->findChild<QPushButton*>("settings_adjust_avatar")->isHidden());

    bool busyDuringUpload = false;
    // The busy state can begin and end between two polls, so it is observed from the signal. The
    // drop zone is looked at while the profile is reported as busy.
    QObject::connect(screen, &SettingsScreen::stateChanged, screen, [&] {
        if (screen->state().profileBusy)
            busyDuringUpload = !screen->findChild<UploadDropZone*>("settings_avatar_drop")->isEnabled();
    });
    inDialog<QPushButton>("settings_upload_avatar")->click();
    // The home's picture editor places it; saved unchanged, it goes up as the baked PNG.
    AvatarPlacementEditor* editor = nullptr;
    // The editor is a window of its own, not a child of the settings, so the top-level windows are
    // searched until a visible one is found.
    ASSERT_TRUE(waitUntil([&] {
        for (QWidget* top : QApplication::topLevelWidgets())
            if ((editor = qobject_cast<AvatarPlacementEditor*>(top)) && editor->isVisible())
                return true;
        return false;
    }));
    editor->findChild<QPushButton*>("avatar_editor_save")->click();
    // Both conditions are needed: the address shows that the upload arrived, and the cleared busy
    // flag that the dialog has finished with it.
    ASSERT_TRUE(
        waitUntil([&] { return screen->state().avatarUrl.has_value() && !screen->state().profileBusy; }));
    EXPECT_EQ(picks, 1);
    EXPECT_TRUE(busyDuringUpload) << "the drop zone is off while the upload runs";
    // The address stored by the server is the reference; the dialog and the home must both show
    // the same one.
    const QString stored = QString::fromStdString(myProfile().value("avatar_url", ""));
    EXPECT_TRUE(stored.startsWith("http")) << stored.toStdString();
    EXPECT_EQ(*screen->state().avatarUrl, stored);
    EXPECT_EQ(home().state().data().avatarUrl, stored);
    EXPECT_FALSE(screen->findChild<QPushButton*>("settings_remove_avatar")->isHidden());

    // Of three dropped pictures only the first is placed.
    std::vector<QString> placed;
    // Replaces the home's editor from here on. It notes the name it was given and answers as if
    // the user had cancelled, so the avatar stored above stays.
    SettingsSeams::instance().placeAvatar =
        [&placed](QWidget*, QByteArray, std::optional<QString>, QString name,
                  std::optional<QString>) -> QCoro::Task<std::optional<AvatarEditResult>> {
        placed.push_back(name);
        co_return std::nullopt; // cancelled: nothing is uploaded
    };
    QList<DroppedFile> dropped;
    for (const char* name : {"one.png", "two.png", "three.png"})
        dropped.append(DroppedFile{pngOf(8, 8), QString::fromLatin1(name), QStringLiteral("image/png")});
    QCoro::waitFor(screen->dropAvatar(dropped));
    EXPECT_EQ(placed, std::vector<QString>{"one.png"});
    EXPECT_FALSE(screen->state().profileBusy);
    // A file that is no picture it can read is refused, not uploaded as it is.
    QCoro::waitFor(
        screen->dropAvatar({DroppedFile{"not a picture", QStringLiteral("fake.png"), std::nullopt}}));
    // Still one entry: the unreadable file was refused before the placement step was asked.
    EXPECT_EQ(placed.size(), 1u);
    EXPECT_TRUE(statusIs("upload_failed", true));

    inDialog<QPushButton>("settings_remove_avatar")->click();
    ASSERT_TRUE(waitUntil([&] { return !screen->state().avatarUrl && !screen->state().profileBusy; }));
    // The default of x tells the two outcomes apart: a missing entry would give x, while the empty
    // text shows that the entry is there and blank.
    EXPECT_EQ(myProfile().value("avatar_url", "x"), "") << "an empty avatar URL removes it";
    EXPECT_TRUE(screen->findChild<QPushButton*>("settings_remove_avatar")->isHidden());
    EXPECT_FALSE(home().state().data().avatarUrl);
}

TEST_F(SettingsDialogTest, ClosingRightAfterTypingStillSavesTheNameAndBio) {
    myProfile()["display_name"] = "";
    ASSERT_NE(openFromCorner(), nullptr);
    auto* name = inDialog<QLineEdit>("settings_display_name");
    QTest::keyClicks(name, "Grace");
    ASSERT_EQ(screen->state().displayName, "Grace");
    auto* bio = screen->findChild<QPlainTextEdit*>("settings_bio");
    // Five characters more than the bio accepts, so the text is cut to 200 as it is entered.
    bio->setPlainText(QString(205, u'x'));
    EXPECT_EQ(bio->toPlainText().size(), 200) << "the bio takes no 201st character";
    // Nothing has been sent yet. This proves that the save seen below was caused by closing the
    // dialog, not by one that had already run.
    EXPECT_FALSE(myProfile().contains("bio"));
    screen->close();
    EXPECT_TRUE(waitUntil([&] { return myProfile().value("display_name", "") == "Grace"; }))
        << "the pending save runs when the dialog closes";
    // Needs no wait of its own: once the name has arrived, the bio has to be there as well.
    EXPECT_EQ(myProfile().value("bio", "").size(), 200u);
    // This field holds the name which the corner shows, so with a display name set it carries
    // Grace and not the username.
    EXPECT_TRUE(waitUntil([&] { return home().state().data().username == u"Grace"; }))
        << "the corner follows";
}

TEST_F(SettingsDialogTest, DeletingTheAccountClosesTheDialogAndEndsTheSession) {
    ASSERT_NE(openFromCorner(), nullptr);
    inDialog<QPushButton>("settings_delete_account")->click();
    auto* ask = shownDialog<ConfirmDialog>();
    ASSERT_NE(ask, nullptr);
    ask->findChild<QPushButton*>("delete_account_confirm")->click();
    // Either the closed dialog or the ended session stops this wait; the checks after it then look
    // at each one separately.
    ASSERT_TRUE(waitUntil([&] { return !screen || tokens.currentUserId() == std::nullopt; }));
    EXPECT_FALSE(tokens.currentUserId()) << "the session ended";
    // The fixture's copy of the id is used, because the token store has forgotten the user by now.
    EXPECT_TRUE(coreServer().account().deletedAccounts.contains(userId));
    EXPECT_TRUE(waitUntil([&] { return !screen; })) << "the dialog closed";
    EXPECT_TRUE(waitUntil([] { return PendingNetworkWork::count() == 0; })) << "the session's reads end with it";
}

TEST_F(SettingsDialogTest, AThemeChoiceAppliesAtOnceAndIsSavedOnceAfterTheLastTap) {
    // The delay before saving is measured on this clock, so it passes only when the test advances
    // it.
    ManualClock& clock = useManualClock();
    ThemeProvider::instance().theme().setTheme(AppThemeConfig::builtIn(AppThemeType::black));
    ASSERT_NE(openFromCorner(), nullptr);
    inDialog<SettingsRailRow>("settings_tab_appearance")->click();
    inDialog<QAbstractButton>("theme_custom")->click();
    // The choice is written on the device at once, although the saved notice is still to come.
    EXPECT_EQ(preferences.getString("app_theme"), "custom:ff8445ee:ff0abcea");
    EXPECT_NE(inDialog<QWidget>("accent_picker"), nullptr);
    EXPECT_FALSE(screen->statusText()) << "saved a second later";

    int repaints = 0;
    // Owns the connection below, which ends when this object is destroyed, before the counter that
    // its lambda refers to.
    QObject counting;
    QObject::connect(&ThemeProvider::instance(), &ThemeProvider::paletteChanged, &counting,
                     [&] { ++repaints; });
    // Five taps 300 ms apart take 1500 ms, longer than the one second delay. No notice has
    // appeared by then, so each tap must start the delay again. The palette, in contrast, changes
    // with every tap.
    for (int tap : {0, 5, 9, 13, 5}) {
        inDialog<QAbstractButton>(QStringLiteral("accent_swatch_%1").arg(tap))->click();
        clock.advance(300);
    }
    EXPECT_EQ(repaints, 5);
    EXPECT_FALSE(screen->statusText());
    clock.advance(1000);
    EXPECT_TRUE(statusIs("saved"));
    // The text holds the primary colour first and a second colour after it, both with alpha in
    // front. Swatch 5, tapped last, replaced ff8445ee with ff3b82f6, and the second colour stayed.
    EXPECT_EQ(preferences.getString("app_theme"), "custom:ff3b82f6:ff0abcea");

    inDialog<QAbstractButton>("theme_green")->click();
    EXPECT_EQ(preferences.getString("app_theme"), "green");
    EXPECT_TRUE(waitUntil([&] { return !screen->findChild<QWidget*>("accent_picker"); }))
        << "presets hide the picker";
    // Choosing a preset changes the stored theme, but the dialog still remembers the custom
    // primary colour of the last tap.
    EXPECT_EQ(screen->state().customPrimary, QColor(0xFF3B82F6)) << "the custom colours are kept";
    ThemeProvider::instance().theme().setTheme(AppThemeConfig::builtIn(AppThemeType::black));
}

TEST_F(SettingsDialogTest, PushSwitchesFollowTheServerAndAFailedChangeGoesBack) {
    devserver::AccountSettingsRoutes& routes = coreServer().accountSettings();
    // Settings are kept as text. The two spellings are deliberate: false turns its switch off,
    // while False with a capital letter leaves it on.
    routes.settings[userId.toStdString()] = {{"push_all", "false"}, {"push_voice_waiting", "False"}};
    ASSERT_NE(openFromCorner(), nullptr);
    inDialog<SettingsRailRow>("settings_tab_notifications")->click();
    auto* all = inDialog<SwitchRow>("push_all_row");
    auto* voice = inDialog<SwitchRow>("push_voice_waiting_row");
    // The stored settings arrive after the page is shown, so the checks on the second row must
    // come after this wait.
    ASSERT_TRUE(waitUntil([&] { return !all->toggle()->isChecked(); }));
    EXPECT_FALSE(voice->rowEnabled()) << "with every push off the kinds cannot be changed";
    EXPECT_TRUE(voice->toggle()->isChecked()) << "only the exact text false is off";

    all->toggle()->click();
    ASSERT_TRUE(waitUntil([&] { return !routes.settings[userId.toStdString()].contains("push_all"); }))
        << "switching on deletes the entry";
    EXPECT_TRUE(voice->rowEnabled());
    // The row was on, as False does not count as off, so this click switches it off. It works only
    // now that the main switch has enabled the row.
    voice->toggle()->click();
    EXPECT_TRUE(waitUntil([&] {
        return routes.settings[userId.toStdString()].value("push_voice_waiting", "") == "false";
    })) << "switching off puts the text false";

    auto* dms = inDialog<SwitchRow>("push_direct_messages_row");
    // The next write is answered with 500. This kind has no entry on the server and is therefore
    // on, so the click below is a switching off, which is sent as a PUT.
    routes.scriptNext("PUT /settings", {500, {{"error", "down"}}});
    dms->toggle()->click();
    EXPECT_TRUE(statusIs("action_failed", true));
    EXPECT_TRUE(dms->toggle()->isChecked()) << "the failed change went back";
    EXPECT_FALSE(voice->toggle()->isChecked()) << "and only that one";
}

TEST_F(SettingsDialogTest, TheVolumeIsStoredWhenReleasedAsItsShortestText) {
    ASSERT_NE(openFromCorner(), nullptr);
    inDialog<SettingsRailRow>("settings_tab_notifications")->click();
    auto* volume = inDialog<NotificationSoundVolumeSetting>("notification_sound_volume");
    ASSERT_TRUE(waitUntil([&] { return screen->state().pushPrefs.size() == 5; }))
        << "the stored volume was read";
    struct Case {
        int step;
        const char* stored;
        const char* shown;
        bool muted;
    };
    // The slider has 20 steps of 5 percent: step 7 is 7 / 20 = 0.35. The ends are stored as 0.0
    // and 1.0, with one decimal, and only zero shows as muted.
    for (const Case& c :
         {Case{7, "0.35", "35%", false}, Case{0, "0.0", "0%", true}, Case{20, "1.0", "100%", false}}) {
        volume->slider()->setValue(c.step);
        // Setting the value in code is not a release, and the volume is stored on release, so the
        // signal is sent by hand.
        emit volume->slider()->sliderReleased();
        EXPECT_TRUE(waitUntil([&] { return deviceSettings.get("notification_sound_volume") == c.stored; }))
            << c.stored;
        EXPECT_EQ(volume->percentText(), c.shown);
        EXPECT_EQ(volume->showsMuted(), c.muted);
    }
}

TEST_F(SettingsDialogTest, ACustomToneUpTo3MiBBecomesTheRingAndRemovingItReturnsBothRows) {
    // The picker refers to this variable, so each upload gets the bytes it holds at that moment.
    QByteArray file;
    SettingsSeams::instance().pickFile = [&file](QWidget*,
                                                 QString) -> QCoro::Task<std::optional<ChosenFile>> {
        co_return ChosenFile{file, QStringLiteral("tone.mp3"), QStringLiteral("audio/mpeg")};
    };
    ASSERT_NE(openFromCorner(), nullptr);
    inDialog<SettingsRailRow>("settings_tab_notifications")->click();
    auto* sounds = inDialog<CallSoundsSetting>("call_sounds_setting");
    EXPECT_EQ(sounds->ring(), "Pyxis");
    EXPECT_TRUE(screen->findChild<QPushButton*>("call_sound_remove")->isHidden());

    // One byte over the limit is refused and the exact limit is accepted below, which fixes the
    // boundary from both sides.
    file = QByteArray(CallSounds::kMaxCustomBytes + 1, 'a');
    QCoro::waitFor(sounds->upload());
    EXPECT_EQ(sounds->uploadError(), l10n::tr("call_sound_too_big"));
    EXPECT_FALSE(sounds->customName());

    file = QByteArray(CallSounds::kMaxCustomBytes, 'a');
    QCoro::waitFor(sounds->upload());
    EXPECT_FALSE(sounds->uploadError());
    EXPECT_EQ(sounds->customName(), "tone.mp3");
    EXPECT_EQ(sounds->ring(), "custom");
    EXPECT_EQ(sounds->ringback(), "Pyxis") << "the outgoing tone keeps its choice";
    auto* ringback = screen->findChild<QComboBox*>("call_sound_ringback");
    // The uploaded tone is offered in the other list too, as its last entry.
    EXPECT_EQ(ringback->itemText(ringback->count() - 1),
              l10n::trArgs("call_sound_custom", {{QStringLiteral("name"), QStringLiteral("tone.mp3")}}));
    // Puts the custom tone on the outgoing row as well, so that removing it has two rows to return
    // to Pyxis.
    QCoro::waitFor(sounds->choose("custom", false));
    EXPECT_FALSE(screen->findChild<QPushButton*>("call_sound_remove")->isHidden());

    screen->findChild<QPushButton*>("call_sound_remove")->click();
    EXPECT_EQ(sounds->ring(), "Pyxis");
    EXPECT_EQ(sounds->ringback(), "Pyxis");
    EXPECT_FALSE(CallSounds::instance().customName());
}

TEST_F(SettingsDialogTest, AnAutostartEntryThatCannotBeWrittenLeavesTheSwitchOnTheRealValue) {
    QTemporaryDir config;
    // Desktop sessions look for autostart entries under this folder, so pointing it at a temporary
    // one keeps the real user's entries out of the test. It is declared after the folder and is
    // therefore restored before the folder is deleted.
    belmiq::testing::ScopedEnv xdg("XDG_CONFIG_HOME", config.path().toUtf8());
    QFile blocker(config.filePath("autostart"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly)); // a file where the folder should be
    blocker.close();
    ASSERT_NE(openFromCorner(), nullptr);
    inDialog<SettingsRailRow>("settings_tab_general")->click();
    auto* autostart = inDialog<SettingsSwitch>("start_on_login");
    autostart->click();
    // The click asks for an entry, the write fails, and the switch has to return to off by itself.
    EXPECT_TRUE(waitUntil([&] { return !autostart->isChecked(); })) << "the system has no entry";
    EXPECT_FALSE(screen->state().autostartEnabled);
}

TEST_F(SettingsDialogTest, AGuestIsOfferedTheUpgradeInsteadOfPasswordAndUsername) {
    const Json guest = coreServer().auth().signInGuest();
    // The guest's tokens replace the signed-in user's before the home opens, so the home and the
    // dialog both start as a guest.
    QCoro::waitFor(
        tokens.setTokens(jsonToQString(guest["access_token"]), jsonToQString(guest["refresh_token"])));
    ASSERT_TRUE(tokens.isGuest());
    ASSERT_NE(openFromCorner(), nullptr);
    // Awaited first, so that the account page is known to be built before the missing buttons are
    // looked for. A search on an unfinished page would find them missing too.
    EXPECT_NE(inDialog<QPushButton>("settings_upgrade_account"), nullptr);
    EXPECT_EQ(screen->findChild<QPushButton*>("settings_change_password"), nullptr);
    EXPECT_EQ(screen->findChild<QToolButton*>("change_username_button"), nullptr);
    EXPECT_NE(screen->findChild<QPushButton*>("settings_delete_account"), nullptr)
        << "core mode keeps the danger zone";
}

TEST_F(SettingsDialogTest, ANewerStatusReplacesTheOlderAndStaysItsFullTime) {
    ManualClock& clock = useManualClock();
    ASSERT_NE(openFromCorner(), nullptr);
    // The second status starts at 1500 ms and is checked at 4000, 2500 after its own start. A
    // timer left over from the first would cut it short. At 4600 it is 3100 ms old and must be
    // gone.
    screen->showStatus("first");
    clock.advance(1500);
    screen->showStatus("second", true);
    clock.advance(2500);
    EXPECT_EQ(screen->statusText(), "second") << "an error stays three seconds from its own start";
    EXPECT_TRUE(screen->findChild<QLabel*>("settings_status")->isVisible());
    clock.advance(600);
    EXPECT_FALSE(screen->statusText());
    EXPECT_FALSE(screen->findChild<QLabel*>("settings_status")->isVisible());
}

TEST_F(SettingsDialogTest, AChosenLanguageIsStoredAndTheOpenDialogSpeaksIt) {
    ASSERT_NE(openFromCorner(), nullptr);
    inDialog<SettingsRailRow>("settings_tab_language")->click();
    auto* languages = inDialog<QComboBox>("language_dropdown");
    ASSERT_EQ(languages->count(), 9);
    EXPECT_EQ(languages->itemText(8), QStringLiteral("العربية")) << "Arabic has no flag";
    const int german = languages->findData("de");
    languages->setCurrentIndex(german);
    // In Qt, setCurrentIndex does not send activated, which is meant for a user's choice, so the
    // signal is sent by hand.
    emit languages->activated(german);
    EXPECT_TRUE(waitUntil([&] { return preferences.getString("language") == u"de"; }));
    EXPECT_EQ(l10n::currentLanguage(), "de");
    // The row is looked up again on each poll because the side bar is rebuilt and the old row goes
    // away. Comparing with the English text as well rules out a translation that did not change.
    EXPECT_TRUE(waitUntil([&] {
        auto* row = screen->findChild<SettingsRailRow*>("settings_tab_account");
        return row && row->isVisible() && row->text() == l10n::tr("settings_my_account") &&
               row->text() != "My Account";
    })) << "the side bar is rebuilt in German";
    EXPECT_TRUE(statusIs("saved"));
    // The current language is shared by the process, and later tests compare with English texts.
    l10n::setCurrentLanguage(QStringLiteral("en"));
}

TEST_F(SettingsDialogTest, WhoMayJoinLivesOnTheProfileAndHidesWithActivitySharing) {
    ASSERT_NE(openFromCorner(), nullptr);
    inDialog<SettingsRailRow>("settings_tab_general")->click();
    auto* visibility = inDialog<SegmentedTabs>("join_visibility");
    // Index 2 is the third segment, whose choice is stored on the profile as everyone.
    QTest::mouseClick(visibility, Qt::LeftButton, {}, visibility->segmentRect(2).center());
    EXPECT_TRUE(waitUntil([&] { return myProfile().value("activity_join_visibility", "") == "everyone"; }));
    EXPECT_TRUE(statusIs("saved"));

    auto* sharing = inDialog<SettingsSwitch>("share_game_activity");
    ASSERT_TRUE(sharing->isChecked());
    sharing->click();
    // Uses findChild because inDialog would wait for the block to become visible, the opposite of
    // what is expected here.
    EXPECT_TRUE(
        waitUntil([&] { return !screen->findChild<QWidget*>("join_visibility_block")->isVisible(); }));
    EXPECT_EQ(preferences.getBool("share_game_activity"), false);
    sharing->click();
    EXPECT_TRUE(inDialog<QWidget>("join_visibility_block")->isVisible());
    EXPECT_EQ(visibility->selected(), 2) << "the last choice is kept";
}

} // namespace

namespace {

// Saves a picture of six tabs in each of six looks, 36 in all, for viewing by eye. The test is
// skipped unless BELMIQ_SHOTS_DIR names a folder, and it checks no more than that the pictures
// could be saved.
TEST_F(SettingsDialogTest, PicturesOfEveryTab) {
    const QString folder = qEnvironmentVariable("BELMIQ_SHOTS_DIR");
    if (folder.isEmpty())
        GTEST_SKIP() << "BELMIQ_SHOTS_DIR is not set";
    myProfile()["display_name"] = "Ada Lovelace";
    myProfile()["bio"] = "Poetical science";
    ASSERT_NE(openFromCorner(), nullptr);
    const SettingsTab tabs[] = {SettingsTab::account,       SettingsTab::appearance, SettingsTab::language,
                                SettingsTab::notifications, SettingsTab::blocked,    SettingsTab::general};
    struct Look {
        const char* name;
        AppBrightnessMode mode;
        const char* language;
        int width;
    };
    const Look looks[] = {
        {"dark", AppBrightnessMode::dark, "en", 1280},   {"light", AppBrightnessMode::light, "en", 1280},
        {"dark", AppBrightnessMode::dark, "en", 900},    {"light", AppBrightnessMode::light, "en", 900},
        {"arabic", AppBrightnessMode::dark, "ar", 1280}, {"narrow", AppBrightnessMode::light, "en", 560}};
    for (const Look& look : looks) {
        // The mode comes first because it decides the palette from which the next line builds the
        // application theme.
        ThemeProvider::instance().brightness().setMode(look.mode);
        applyAppTheme(buildAppTheme(AppColors::palette()));
        l10n::setCurrentLanguage(QString::fromLatin1(look.language));
        gate->resize(look.width, 800);
        for (SettingsTab tab : tabs) {
            screen->goToTab(tab);
            QTest::qWait(300); // loaders and the deferred removal of the last page
            // The width is part of the name because dark and light are each taken at 1280 and at
            // 900; without it the second picture would overwrite the first.
            const QString name = QStringLiteral("%1/settings_%2_%3_%4.png")
                                     .arg(folder, settingsTabName(tab), QString::fromLatin1(look.name))
                                     .arg(look.width);
            EXPECT_TRUE(screen->grab().save(name));
        }
    }
    // The last look is light and an earlier one Arabic, so language and brightness are both set
    // back for the tests that follow.
    l10n::setCurrentLanguage(QStringLiteral("en"));
    ThemeProvider::instance().brightness().setMode(AppBrightnessMode::dark);
}

} // namespace
