/*
 * Shows the account settings as two stacked pages: a spinner at index 0 while the profile loads
 * and the form at index 1. refresh() runs on each stateChanged of the screen, builds the form the
 * first time a loaded profile is there, and copies the state into the widgets. In the other
 * direction, the name and bio fields write into the screen's state and schedule a save, while most
 * buttons spawn one of the screen's coroutines. Which sections exist is decided in build(), so a
 * guest's upgrade calls it again.
 */
#include "features/settings/widgets/settings_account_tab.h"

#include "core/api/token_manager.h"
#include "core/config/app_mode_controller.h"
#include "core/constants/app_colors.h"
#include "core/l10n/translations.h"
#include "core/theme/app_fonts.h"
#include "core/utils/spawn.h"
#include "features/auth/widgets/upgrade_account_dialog.h"
#include "features/home/widgets/account_avatar.h"
#include "features/settings/screens/settings_screen.h"
#include "features/settings/widgets/settings_switch.h"
#include "shared/widgets/busy_ring.h"
#include "shared/widgets/cached_image.h"
#include "shared/widgets/home_icons.h"
#include "shared/widgets/plain_scroll_area.h"
#include "shared/widgets/upload_drop_zone.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedLayout>
#include <QToolButton>
#include <QVBoxLayout>

namespace belmiq {

namespace {

// Counted in QString units, which are UTF-16 code units, so a character outside the basic plane,
// such as most emoji, uses up two.
constexpr int kBioMaxLength = 200;

// HexArgb keeps the alpha of translucent theme colours, which a plain name() would lose.
QString css(const QColor& color) {
    return color.name(QColor::HexArgb);
}

// The user's own avatar as the settings state holds it, with the worn hat.
AccountAvatar::Look accountLook(const SettingsState& state) {
    AccountAvatar::Look look;
    // A display name of spaces falls back to the username. The trimming serves the test alone, and
    // a name that passes it is used as it is.
    look.name = state.displayName.trimmed().isEmpty() ? state.username : state.displayName;
    look.avatarUrl = state.avatarUrl;
    // The hook is optional, so it is tested before it is called. Without it the look keeps its
    // default hat value.
    if (SettingsSeams::instance().wornHat)
        look.hatId = SettingsSeams::instance().wornHat();
    return look;
}

QLabel* fieldLabel(const QString& key) {
    auto* label = new QLabel(l10n::tr(key));
    QFont font = appFont(12);
    font.setWeight(QFont::DemiBold);
    label->setFont(font);
    label->setStyleSheet(QStringLiteral("color: %1;").arg(css(AppColors::textSecondary())));
    return label;
}

QFrame* accountDivider() {
    auto* line = new QFrame;
    line->setFixedHeight(1);
    line->setStyleSheet(QStringLiteral("background: %1;").arg(css(AppColors::divider())));
    return line;
}

// Takes a translation key, not finished text. The name becomes the object name and has no effect
// on what is shown.
QPushButton* outlinedButton(const QString& name, const QString& key, const QIcon& icon = {}) {
    auto* button = new QPushButton(icon, settingsButtonText(key));
    button->setObjectName(name);
    button->setProperty("variant", QStringLiteral("outlined"));
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

// A read-only value in a box, as the fields look.
QLabel* valueBox(const QString& name) {
    auto* box = new QLabel;
    box->setObjectName(name);
    // Rich text is needed for the differently coloured tag that refresh() puts behind the
    // username. Whoever sets the text of such a box must therefore escape user data first.
    box->setTextFormat(Qt::RichText);
    box->setMinimumHeight(40);
    box->setContentsMargins(12, 0, 12, 0);
    box->setStyleSheet(QStringLiteral("QLabel { background: %1; border: 1px solid %2; border-radius: 8px; }")
                           .arg(css(AppColors::inputFill()), css(AppColors::divider())));
    return box;
}

} // namespace

SettingsAccountTab::SettingsAccountTab(SettingsScreen& screen, QWidget* parent)
    : QWidget(parent)
    , _screen(screen) {
    setObjectName(QStringLiteral("settings_page_account"));
    _stack = new QStackedLayout(this);
    auto* spinnerPage = new QWidget;
    auto* spinnerColumn = new QVBoxLayout(spinnerPage);
    auto* spinner = new BusyRing(32, 3);
    spinner->setObjectName(QStringLiteral("settings_account_loading"));
    spinnerColumn->addWidget(spinner, 0, Qt::AlignCenter);
    // The spinner page has to be added first: refresh() selects the pages by index, and build()
    // spares index 0 when it clears out old ones.
    _stack->addWidget(spinnerPage);
    connect(&_screen, &SettingsScreen::stateChanged, this, &SettingsAccountTab::refresh);
    // The profile may already be loaded when the tab is created, in which case no signal needs to
    // follow. This call covers that case.
    refresh();
}

// Creates the whole form from the current state and points the members at the new widgets. It
// swaps the finished page in at the end, so it can run more than once.
void SettingsAccountTab::build() {
    _built = true;
    const SettingsState& state = _screen.state();
    // Both flags are read once per build. A core guest gets the upgrade offer in place of the
    // password section and no username button, while outside core there is no e-mail, billing or
    // deletion but a button to go back. Some widgets are thus left out, which is why refresh()
    // tests _email, _password and _delete before using them.
    const bool core = !AppModeController::isRivovur();
    const bool guest = TokenManager::instance().isGuest();
    SettingsSeams& seams = SettingsSeams::instance();

    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(32, 24, 32, 32);
    column->setSpacing(8);

    // The avatar and its actions, inside the drop zone.
    auto* avatarBlock = new QWidget;
    auto* avatarColumn = new QVBoxLayout(avatarBlock);
    avatarColumn->setContentsMargins(12, 12, 12, 12);
    _avatar = new AccountAvatar(accountLook(state), state.avatarVersion);
    _avatar->setObjectName(QStringLiteral("settings_avatar"));
    avatarColumn->addWidget(_avatar, 0, Qt::AlignHCenter);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    buttons->addStretch(1);
    _upload =
        outlinedButton(QStringLiteral("settings_upload_avatar"), QStringLiteral("settings_upload_avatar"));
    _adjust = outlinedButton(QStringLiteral("settings_adjust_avatar"), QStringLiteral("avatar_adjust"));
    _generate =
        outlinedButton(QStringLiteral("settings_generate_pixel"), QStringLiteral("settings_generate_pixel"));
    _generate->setStyleSheet(
        QStringLiteral("QPushButton { border-color: %1; }").arg(css(AppColors::primary())));
    _remove =
        outlinedButton(QStringLiteral("settings_remove_avatar"), QStringLiteral("settings_remove_avatar"),
                       homeIcon(HomeIcon::close, AppColors::statusText(AppColors::danger()), 14));
    for (QPushButton* button : {_upload, _adjust, _generate, _remove})
        buttons->addWidget(button);
    buttons->addStretch(1);
    avatarColumn->addLayout(buttons);
    // Two checks are needed: the hook may not be set, and if it is, it may return no widget. The
    // clan tag picker further down follows the same pattern.
    if (seams.animatedAvatarNote)
        if (QWidget* note = seams.animatedAvatarNote(state.avatarUrl))
            avatarColumn->addWidget(note, 0, Qt::AlignHCenter);
    connect(_upload, &QPushButton::clicked, this,
            [this] { spawn(_screen.pickAvatar(), &_screen, QStringLiteral("picking an avatar")); });
    connect(_adjust, &QPushButton::clicked, this,
            [this] { spawn(_screen.adjustAvatar(), &_screen, QStringLiteral("adjusting the avatar")); });
    connect(_generate, &QPushButton::clicked, this, [this] {
        spawn(_screen.generatePixelAvatar(), &_screen, QStringLiteral("generating an avatar"));
    });
    connect(_remove, &QPushButton::clicked, this,
            [this] { spawn(_screen.removeAvatar(), &_screen, QStringLiteral("removing the avatar")); });
    // The drop zone wraps the avatar together with its buttons, so a picture can be dropped on any
    // part of the block. The complete list of files goes to the screen, which decides what to
    // take.
    _drop = new UploadDropZone(
        avatarBlock, l10n::tr(QStringLiteral("drop_avatar")), [this](const QList<DroppedFile>& files) {
            spawn(_screen.dropAvatar(files), &_screen, QStringLiteral("taking a dropped avatar"));
        });
    _drop->setObjectName(QStringLiteral("settings_avatar_drop"));
    column->addWidget(_drop);

    // The username and tag, with the way to change it.
    column->addWidget(fieldLabel(QStringLiteral("username")));
    auto* usernameRow = new QHBoxLayout;
    _username = valueBox(QStringLiteral("settings_username"));
    usernameRow->addWidget(_username, 1);
    if (core && !guest) {
        auto* edit = new QToolButton;
        edit->setObjectName(QStringLiteral("change_username_button"));
        edit->setToolTip(l10n::tr(QStringLiteral("change_username")));
        edit->setAccessibleName(edit->toolTip());
        edit->setIcon(homeIcon(HomeIcon::edit, AppColors::textSecondary(), 18));
        edit->setIconSize(QSize(18, 18));
        edit->setAutoRaise(true);
        edit->setCursor(Qt::PointingHandCursor);
        connect(edit, &QToolButton::clicked, this, [this] {
            spawn(_screen.showChangeUsernameDialog(), &_screen, QStringLiteral("changing the username"));
        });
        usernameRow->addWidget(edit);
    }
    column->addLayout(usernameRow);

    if (core) {
        column->addWidget(fieldLabel(QStringLiteral("email")));
        _email = valueBox(QStringLiteral("settings_email"));
        column->addWidget(_email);
    }

    column->addWidget(fieldLabel(QStringLiteral("settings_display_name")));
    // The state fills this field only here. refresh() later updates just the placeholder, so a
    // state change does not overwrite what the user is typing.
    _displayName = new QLineEdit(state.displayName);
    _displayName->setObjectName(QStringLiteral("settings_display_name"));
    _displayName->setPlaceholderText(state.username);
    // textEdited fires for the user's own input and not for setText(), so filling the field from
    // code would not schedule a save. The state is updated before the save is scheduled.
    connect(_displayName, &QLineEdit::textEdited, this, [this](const QString& text) {
        _screen.update([&](SettingsState& s) { s.displayName = text; });
        _screen.scheduleProfileSave();
    });
    column->addWidget(_displayName);

    column->addWidget(fieldLabel(QStringLiteral("settings_bio")));
    // A longer stored bio is cut for display. The handler is connected further down, so this first
    // fill does not schedule a save.
    _bio = new QPlainTextEdit(state.bio.left(kBioMaxLength));
    _bio->setObjectName(QStringLiteral("settings_bio"));
    _bio->setPlaceholderText(l10n::tr(QStringLiteral("settings_bio_hint")));
    _bio->setFixedHeight(_bio->fontMetrics().lineSpacing() * 3 + 20);
    _bioCounter = new QLabel;
    _bioCounter->setObjectName(QStringLiteral("settings_bio_counter"));
    _bioCounter->setFont(appFont(11));
    _bioCounter->setAlignment(Qt::AlignRight);
    _bioCounter->setStyleSheet(QStringLiteral("color: %1;").arg(css(AppColors::textTertiary())));
    // QPlainTextEdit has no signal for user edits alone, so this also runs on changes made by
    // code. The comparison with the state below sorts out those that change nothing.
    connect(_bio, &QPlainTextEdit::textChanged, this, [this] {
        QString text = _bio->toPlainText();
        if (text.size() > kBioMaxLength) {
            // The limit takes no further character: the text is cut back where the cursor was.
            const QSignalBlocker quiet(_bio);
            // The first 200 units are kept, so a letter typed into the middle of a full text
            // pushes out the last one. The signals are blocked because setPlainText() would
            // otherwise call this handler again from within itself.
            text = text.left(kBioMaxLength);
            _bio->setPlainText(text);
            // setPlainText() puts the cursor at the start. It is moved to the end so that typing
            // does not continue in front of the text.
            QTextCursor end = _bio->textCursor();
            end.movePosition(QTextCursor::End);
            _bio->setTextCursor(end);
        }
        _bioCounter->setText(QStringLiteral("%1/%2").arg(text.size()).arg(kBioMaxLength));
        // A 201st character added at the end is cut off again, which leaves the text equal to the
        // state. The counter shows 200/200 and no save is scheduled.
        if (text == _screen.state().bio)
            return;
        _screen.update([&](SettingsState& s) { s.bio = text; });
        _screen.scheduleProfileSave();
    });
    // The handler has not run for the initial text, so the counter needs its first value here.
    _bioCounter->setText(QStringLiteral("%1/%2").arg(_bio->toPlainText().size()).arg(kBioMaxLength));
    column->addWidget(_bio);
    column->addWidget(_bioCounter);

    if (core && seams.clanTagPicker)
        if (QWidget* picker = seams.clanTagPicker(state.clanServerId, state.clanBannerHidden))
            column->addWidget(picker);

    column->addSpacing(8);
    column->addWidget(accountDivider());
    column->addSpacing(8);
    // This is false only for a guest in core, so the else branch with the upgrade offer serves
    // exactly that case.
    if (!guest || !core) {
        column->addWidget(settingsHeading(l10n::tr(QStringLiteral("change_password"))));
        // A core account with an e-mail address is sent a reset link, and the others get the
        // dialog. The choice is captured by the click handler, so the button's text and its action
        // stay in step until the next build.
        const bool byEmail = core && !state.email.isEmpty();
        if (byEmail)
            column->addWidget(settingsHint(l10n::tr(QStringLiteral("change_password_by_email_hint"))));
        _password =
            outlinedButton(QStringLiteral("settings_change_password"),
                           byEmail ? QStringLiteral("send_reset_link") : QStringLiteral("change_password"));
        connect(_password, &QPushButton::clicked, this, [this, byEmail] {
            if (byEmail)
                spawn(_screen.sendPasswordResetLink(), &_screen, QStringLiteral("sending a reset link"));
            else
                spawn(_screen.showChangePasswordDialog(), &_screen, QStringLiteral("changing the password"));
        });
        column->addWidget(_password, 0, Qt::AlignLeft);
    } else {
        column->addWidget(settingsHeading(l10n::tr(QStringLiteral("upgrade_account_title"))));
        column->addWidget(settingsHint(l10n::tr(QStringLiteral("upgrade_account_desc"))));
        auto* upgrade = new QPushButton(settingsButtonText(QStringLiteral("upgrade_account_cta")));
        upgrade->setObjectName(QStringLiteral("settings_upgrade_account"));
        upgrade->setCursor(Qt::PointingHandCursor);
        connect(upgrade, &QPushButton::clicked, this, [this] {
            // Only an answer of true leads to a rebuild, while none or false leaves the page
            // alone. The rebuild is queued so that it runs after this callback has returned,
            // because it discards the page holding the button that started it.
            spawn<std::optional<bool>>(showUpgradeAccountDialog(this), this,
                                       QStringLiteral("upgrading the guest account"),
                                       [this](std::optional<bool> upgraded) {
                                           if (upgraded && *upgraded)
                                               QMetaObject::invokeMethod(
                                                   this, [this] { build(); }, Qt::QueuedConnection);
                                       });
        });
        column->addWidget(upgrade, 0, Qt::AlignLeft);
    }

    if (core) {
        column->addSpacing(8);
        column->addWidget(accountDivider());
        column->addWidget(settingsHeading(l10n::tr(QStringLiteral("billing_section"))));
        QPushButton* billing =
            outlinedButton(QStringLiteral("settings_billing"), QStringLiteral("billing_and_invoices"));
        connect(billing, &QPushButton::clicked, this, [this] {
            spawn(_screen.openBillingPortal(), &_screen, QStringLiteral("opening the billing portal"));
        });
        column->addWidget(billing, 0, Qt::AlignLeft);
    }
    column->addSpacing(8);
    column->addWidget(accountDivider());
    // The hook decides here whether the button exists, and it is looked up again at the click. The
    // dialog's answer is not needed, hence the empty callback.
    if (core && seams.feedbackDialog) {
        QPushButton* feedback =
            outlinedButton(QStringLiteral("settings_feedback"), QStringLiteral("feedback_title"));
        connect(feedback, &QPushButton::clicked, this, [this] {
            spawn<bool>(SettingsSeams::instance().feedbackDialog(this), this,
                        QStringLiteral("sending feedback"), [](bool) {});
        });
        column->addWidget(feedback, 0, Qt::AlignLeft);
    }
    if (!core) {
        QPushButton* back = outlinedButton(QStringLiteral("settings_back_to_belmiq"),
                                           QStringLiteral("rivovur_back_to_belmiq"),
                                           homeIcon(HomeIcon::logOut, AppColors::onSurface70(), 16));
        connect(back, &QPushButton::clicked, this, [this] {
            spawn(_screen.backToBelmiq(), nullptr, QStringLiteral("leaving the self-hosted server"));
        });
        column->addWidget(back, 0, Qt::AlignLeft);
    } else {
        QLabel* danger = settingsHeading(l10n::tr(QStringLiteral("danger_zone")));
        danger->setStyleSheet(
            QStringLiteral("color: %1;").arg(css(AppColors::statusText(AppColors::danger()))));
        column->addWidget(danger);
        auto* deleteRow = new QHBoxLayout;
        _delete = outlinedButton(QStringLiteral("settings_delete_account"),
                                 QStringLiteral("settings_delete_account"));
        // The marker %1 stands twice in the string, and a single arg() replaces both, so text and
        // border get the same colour.
        _delete->setStyleSheet(QStringLiteral("QPushButton { color: %1; border-color: %1; }")
                                   .arg(css(AppColors::statusText(AppColors::danger()))));
        connect(_delete, &QPushButton::clicked, this, [this] {
            spawn(_screen.confirmDeleteAccount(), &_screen, QStringLiteral("deleting the account"));
        });
        // The spinner has no logic of its own. refresh() shows it and changes the button's text
        // while the deletion runs.
        _deleteSpinner = new BusyRing(14, 2);
        deleteRow->addWidget(_deleteSpinner);
        deleteRow->addWidget(_delete);
        deleteRow->addStretch(1);
        column->addLayout(deleteRow);
    }
    // Takes up the spare height, so on a tall window the sections stay together at the top.
    column->addStretch(1);

    QScrollArea* scroll = plainScrollArea(content);
    // Clears every page behind the spinner, so that the new one gets index 1. removeWidget() only
    // takes the widget out of the layout, hence the separate deletion, which is deferred to the
    // event loop. On the first build there is nothing to remove.
    while (_stack->count() > 1) {
        QWidget* old = _stack->widget(1);
        _stack->removeWidget(old);
        old->deleteLater();
    }
    _stack->addWidget(scroll);
}

// Brings the widgets in line with the state and can run at any time. While the profile loads it
// returns before touching the form, which may not exist yet. If loading starts again later, the
// built form is kept behind the spinner.
void SettingsAccountTab::refresh() {
    const SettingsState& state = _screen.state();
    if (state.loadingProfile) {
        _stack->setCurrentIndex(0);
        return;
    }
    if (!_built)
        build();
    _stack->setCurrentIndex(1);
    // The URL may be missing or empty, and both mean no avatar. Adjusting and removing are then
    // hidden, while uploading and generating remain.
    const bool hasAvatar = state.avatarUrl && !state.avatarUrl->isEmpty();
    const bool busy = state.profileBusy;
    _drop->setEnabled(!busy);
    for (QPushButton* button : {_upload, _adjust, _generate, _remove})
        button->setEnabled(!busy);
    _adjust->setVisible(hasAvatar);
    _remove->setVisible(hasAvatar);
    _avatar->setLook(accountLook(state));
    _avatar->setStrikes(state.avatarVersion);
    // The box renders rich text, so the name is escaped: "a<b" is passed on as "@a&lt;b" and
    // appears as typed. The same goes for the tag and the e-mail below.
    QString username = QStringLiteral("@") + state.username.toHtmlEscaped();
    // With the tag 1234 the box reads "@ann #1234", the tag smaller and paler. Passing both values
    // to one arg() call keeps a "%" in the tag from being taken for a marker.
    if (state.userTag && !state.userTag->isEmpty())
        username += QStringLiteral(" <span style=\"color:%1; font-size:10pt;\">#%2</span>")
                        .arg(css(AppColors::textTertiary()), state.userTag->toHtmlEscaped());
    _username->setText(username);
    if (_email)
        _email->setText(state.email.toHtmlEscaped());
    _displayName->setPlaceholderText(state.username);
    // Limits the lock to the reset link. Where the button opens the password dialog instead,
    // sendingResetLink has no bearing on it.
    if (_password && !AppModeController::isRivovur() && !state.email.isEmpty())
        _password->setEnabled(!state.sendingResetLink);
    // build() creates the button and its spinner together, so this one test covers both.
    if (_delete) {
        _delete->setEnabled(!state.deletingAccount);
        _delete->setText(l10n::tr(state.deletingAccount ? QStringLiteral("delete_account_in_progress")
                                                        : QStringLiteral("settings_delete_account")));
        _deleteSpinner->setVisible(state.deletingAccount);
    }
}

} // namespace belmiq
