/*
 * Builds the settings dialog and keeps the state that its tabs share. The tabs receive the dialog
 * itself; changes made through update() alter that state and then emit one signal for listeners to
 * redraw from. The constructor fills the state with what is known locally, starts the frame and
 * then launches loaders that add the stored and remote values as they arrive. Selecting a tab
 * builds its page anew, and a change of language or theme rebuilds the whole frame, so anything
 * that must survive belongs in the state and not in a page. Loaders check after each wait that the
 * dialog is still there.
 */
#include "features/settings/screens/settings_screen.h"

#include "core/config/app_mode_controller.h"
#include "core/constants/app_colors.h"
#include "core/l10n/language_changes.h"
#include "core/l10n/translations.h"
#include "core/push/push_service.h"
#include "core/services/account_preferences_services.h"
#include "core/services/activity/activity_service.h"
#include "core/services/autostart_service.h"
#include "core/services/profile_service.h"
#include "core/services/settings_service.h"
#include "core/sound/sound_notification_service.h"
#include "core/sound/sound_type.h"
#include "core/theme/accent_swatches.h"
#include "core/theme/app_fonts.h"
#include "core/theme/theme_provider.h"
#include "core/utils/preferences.h"
#include "core/utils/spawn.h"
#include "features/friends/widgets/blocked_people_list.h"
#include "features/home/widgets/account_footer_button.h"
#include "features/settings/widgets/settings_account_tab.h"
#include "features/settings/widgets/settings_appearance_tab.h"
#include "features/settings/widgets/settings_frame_parts.h"
#include "features/settings/widgets/settings_notifications_tab.h"
#include "features/settings/widgets/voice/settings_video_tab.h"
#include "features/settings/widgets/voice/settings_voice_tab.h"
#include "shared/widgets/empty_state.h"
#include "shared/widgets/home_icons.h"
#include "shared/widgets/plain_scroll_area.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace belmiq {

namespace {

constexpr int kSideBarWidth = 212;

// Writes the colour as #AARRGGBB, the order Qt style sheets read, so transparency is kept:
// half-transparent red becomes #80ff0000.
QString hex(const QColor& color) {
    return color.name(QColor::HexArgb);
}

// The language list: each language under its own name, never translated.
const QList<std::pair<QString, QString>>& languageChoices() {
    // The first of each pair is the code stored as the "language" preference, the second is the
    // text shown. Order matters: buildLanguagePage falls back to the first entry when the current
    // code is not listed.
    static const QList<std::pair<QString, QString>> choices = {
        {QStringLiteral("en"), QStringLiteral("🇬🇧  English")},
        {QStringLiteral("pl"), QStringLiteral("🇵🇱  Polski")},
        {QStringLiteral("de"), QStringLiteral("🇩🇪  Deutsch")},
        {QStringLiteral("ru"), QStringLiteral("🇷🇺  Русский")},
        {QStringLiteral("es"), QStringLiteral("🇪🇸  Español")},
        {QStringLiteral("fr"), QStringLiteral("🇫🇷  Français")},
        {QStringLiteral("pt"), QStringLiteral("🇧🇷  Português")},
        {QStringLiteral("tr"), QStringLiteral("🇹🇷  Türkçe")},
        {QStringLiteral("ar"), QStringLiteral("العربية")},
    };
    return choices;
}

} // namespace

// The tab is resolved from _args, not from args, which has already been moved from. This depends
// on _args being declared before _selectedTab in the class, because members are initialised in
// order of declaration.
SettingsScreen::SettingsScreen(SettingsScreenArgs args, QWidget* window)
    : SettingsFrameDialog({QStringLiteral("settings_dialog"), QStringLiteral("settings"), kSideBarWidth, 18,
                           HomeIcon::chevronForward, true},
                          window)
    , _args(std::move(args))
    , _selectedTab(resolveInitialSettingsTab(_args.initialTab))
    , _profileAutosave(1000)
    , _appearanceAutosave(1000) {

    // On first show: the theme being edited and the language, then the loaders.
    const AppThemeConfig theme = ThemeProvider::instance().theme().state();
    _state.tempLang = l10n::currentLanguage();
    _state.tempTheme = theme;
    // A preset has no custom colours of its own, so the custom pickers start at the swatches
    // nearest to its palette. A custom theme keeps its colours, and a missing one falls back to a
    // fixed swatch; index 7 means the list must hold at least eight.
    if (theme.preset()) {
        const ThemePalette dark = theme.resolve(false);
        _state.customPrimary = nearestAccentSwatch(dark.primary);
        _state.customSecondary = nearestAccentSwatch(dark.secondary);
    } else {
        _state.customPrimary = theme.customPrimary().value_or(accentSwatches().at(3));
        _state.customSecondary = theme.customSecondary().value_or(accentSwatches().at(7));
    }
    // The caller's avatar is shown until loadProfile replaces it with the server's value.
    _state.avatarUrl = _args.avatarUrl;

    // Comes after the state is filled, because the pages read it while they are being built.
    startFrame();
    // Every page and the frame follow a language or theme chosen while the dialog is open.
    connect(&l10n::languageChanges(), &l10n::LanguageChanges::changed, this, [this] { rebuildFrame(); });
    // Both connections use the dialog as context, so Qt drops them when it is destroyed and these
    // long-lived senders cannot call into a deleted dialog.
    connect(&ThemeProvider::instance(), &ThemeProvider::paletteChanged, this, [this] { rebuildFrame(); });

    spawn(loadProfile(), this, QStringLiteral("loading the profile for the settings"));
    spawn(loadNotificationPrefs(), this, QStringLiteral("loading the notification settings"));
    spawn(loadAutostart(), this, QStringLiteral("loading the desktop settings"));
    loadVersion();
}

SettingsScreen::~SettingsScreen() {
    // Closed with its window rather than by the user: the pending saves still run.
    if (!closing()) {
        _profileAutosave.flush();
        _appearanceAutosave.flush();
    }
}

// Creates and shows the dialog. It deletes itself on closing, so the returned pointer is good only
// until then; a caller that keeps it should hold it in a QPointer. A null context gives a dialog
// without a parent window.
SettingsScreen* SettingsScreen::open(QWidget* context, SettingsScreenArgs args) {
    QWidget* window = context ? context->window() : nullptr;
    auto* dialog = new SettingsScreen(std::move(args), window);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    showSettingsDialog(*dialog, window);
    return dialog;
}

// Disposal: a pending profile or theme save runs now; its view updates are skipped.
void SettingsScreen::closeDown() {
    _profileAutosave.flush();
    _appearanceAutosave.flush();
}

// Applies a change and then announces it. Listeners run after the whole change, so they do not see
// half of it, and several fields set in one call cost one signal. Code that writes _state
// directly, such as setNotificationSoundVolume, stays silent.
void SettingsScreen::update(const std::function<void(SettingsState&)>& change) {
    change(_state);
    emit stateChanged();
}

void SettingsScreen::setUpSideBarTitle(QLabel& title, bool) {
    title.setObjectName(QStringLiteral("settings_title"));
    title.setText(l10n::tr(QStringLiteral("settings")));
}

QList<SettingsRailRow*> SettingsScreen::buildTabRows() {
    QList<SettingsRailRow*> rows;
    for (const SettingsTabInfo& info : settingsTabs(true)) {
        auto* row = new SettingsRailRow(info);
        // The tab is captured by value, since info refers to an element of a list that is gone
        // once the loop ends.
        connect(row, &QAbstractButton::clicked, this, [this, tab = info.tab] { goToTab(tab); });
        rows << row;
    }
    return rows;
}

bool SettingsScreen::isSelectedRow(const SettingsRailRow& row) const {
    return row.tab() == _selectedTab;
}

void SettingsScreen::addSideBarFooter(QVBoxLayout& column) {
    column.addWidget(settingsDivider());
    auto* footer = new AccountFooterButton(_args.selectedServerId, _args.onRemoveServer);
    auto* footerRow = new QHBoxLayout;
    footerRow->setContentsMargins(8, 6, 8, 0);
    footerRow->addWidget(footer);
    footerRow->addStretch(1);
    column.addLayout(footerRow);
    // Without an application version the label is left out rather than shown empty.
    if (!_versionLabel.isEmpty()) {
        auto* version = new QLabel(QStringLiteral("Belmiq ") + _versionLabel);
        version->setObjectName(QStringLiteral("settings_version"));
        version->setFont(appFont(11));
        version->setContentsMargins(20, 4, 20, 4);
        version->setStyleSheet(QStringLiteral("color: %1;").arg(hex(AppColors::textTertiary())));
        column.addWidget(version);
    }
}

QWidget* SettingsScreen::pageForFrame() {
    return buildPage(_selectedTab);
}

QString SettingsScreen::tabTitle() const {
    return l10n::tr(settingsTabHeaderKey(_selectedTab));
}

// Makes a tab current. In the narrow layout the page is opened even if the tab was already
// selected, because the user may have gone back to the list in the meantime.
void SettingsScreen::goToTab(SettingsTab tab) {
    const bool changed = tab != _selectedTab;
    // Set before anything is opened or refreshed: pageForFrame, isSelectedRow and tabTitle all
    // read it.
    _selectedTab = tab;
    if (!wideLayout()) {
        openSelectedPage();
        return;
    }
    refreshRows();
    refreshTabTitle();
    // Selecting the tab on show keeps its page (and what the page runs).
    if (changed)
        setContentPage(buildPage(tab));
}

// Creates a new page for the tab. A new SettingsTab value needs its own case here, because page
// starts as null and is used right after the switch.
QWidget* SettingsScreen::buildPage(SettingsTab tab) {
    SettingsSeams& seams = SettingsSeams::instance();
    const auto linkTo = [this](SettingsTab other) -> std::function<void()> {
        // For a tab that is not shown the page gets an empty function, so it has to test the link
        // before calling it.
        if (!settingsTabShown(other))
            return {};
        return [this, other] { goToTab(other); };
    };
    QWidget* page = nullptr;
    switch (tab) {
    case SettingsTab::account:
        page = new SettingsAccountTab(*this);
        break;
    case SettingsTab::appearance:
        page = new SettingsAppearanceTab(*this);
        break;
    case SettingsTab::general:
        page = new SettingsGeneralTab(*this);
        break;
    case SettingsTab::language:
        page = buildLanguagePage();
        break;
    case SettingsTab::notifications:
        page = new SettingsNotificationsTab(*this);
        break;
    case SettingsTab::blocked: {
        auto* holder = new QWidget;
        auto* column = new QVBoxLayout(holder);
        column->setContentsMargins(24, 16, 24, 16);
        auto* list = new BlockedPeopleList;
        list->setMaximumWidth(520);
        column->addWidget(list, 1, Qt::AlignLeft);
        page = holder;
        break;
    }
    // The tabs below are listed only once their page is installed.
    case SettingsTab::sparks:
        page = seams.sparksTab(linkTo(SettingsTab::forge));
        break;
    case SettingsTab::rewards:
        page = seams.rewardsTab(linkTo(SettingsTab::forge));
        break;
    case SettingsTab::forge:
        page = seams.forgeTab(linkTo(SettingsTab::sparks));
        break;
    case SettingsTab::emojis:
        page = seams.personalEmojis();
        break;
    case SettingsTab::bots:
        page = seams.botsScreen();
        break;
    case SettingsTab::encryption:
        page = plainScrollArea(seams.encryptionPanel());
        break;
    case SettingsTab::voice:
        page = new SettingsVoiceTab(*this);
        break;
    case SettingsTab::video:
        page = new SettingsVideoTab(*this);
        break;
    }
    // A page that already has a name keeps it, as the language page does. The others are named
    // after their tab, for instance the plain holder around the blocked list.
    page->setObjectName(page->objectName().isEmpty() ? QStringLiteral("settings_page_") + settingsTabName(tab)
                                                     : page->objectName());
    return page;
}

QWidget* SettingsScreen::buildLanguagePage() {
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("settings_page_language"));
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(32, 24, 32, 24);
    auto* choice = new QComboBox;
    choice->setObjectName(QStringLiteral("language_dropdown"));
    choice->setMaximumWidth(300);
    for (const auto& [code, label] : languageChoices())
        choice->addItem(label, code);
    // findData gives -1 for a code that is not in the list; max turns that into 0, so the first
    // language is selected instead of none.
    choice->setCurrentIndex(std::max(0, choice->findData(_state.tempLang)));
    // activated fires when the user chooses an entry, not when setCurrentIndex is called, so
    // building the page does not save anything.
    connect(choice, &QComboBox::activated, this, [this, choice](int index) {
        const QString code = choice->itemData(index).toString();
        // The state has to change first, because saveLanguage takes the language from tempLang and
        // not as an argument.
        update([&](SettingsState& state) { state.tempLang = code; });
        spawn(saveLanguage(), this, QStringLiteral("saving the language"));
    });
    column->addWidget(choice);
    column->addStretch(1);
    QScrollArea* scroll = plainScrollArea(content);
    // The scroll area is the page that is returned, so it carries the name too; buildPage then
    // leaves it as it is.
    scroll->setObjectName(QStringLiteral("settings_page_language"));
    return scroll;
}

// Version "2.1" becomes "v2.1", and the footer shows it as "Belmiq v2.1". An empty version leaves
// the label empty.
void SettingsScreen::loadVersion() {
    const QString version = QCoreApplication::applicationVersion();
    if (!version.isEmpty())
        _versionLabel = QStringLiteral("v") + version;
}

QCoro::Task<> SettingsScreen::loadAutostart() {
    StillShown shown(this);
    update([](SettingsState& state) {
        state.autostartEnabled = AutostartService::isEnabled();
        state.activityEnabled = ActivityService::isEnabled();
    });
    // A choice made while the stored one is on its way wins over it.
    const QString shownVisibility = _state.joinVisibility;
    const QString visibility = co_await ProfileService::instance().joinVisibility();
    if (!shown || closing())
        co_return;
    update([&](SettingsState& state) {
        // If the value was A when the request began and the user has since chosen B, the two
        // differ and the fetched value is dropped. If it is still A, the fetched value is taken.
        if (state.joinVisibility == shownVisibility)
            state.joinVisibility = visibility;
    });
}

// The volume is published before the push preferences are loaded, so the slider does not wait for
// them. The dialog can close during either await, hence the check after each.
QCoro::Task<> SettingsScreen::loadNotificationPrefs() {
    StillShown shown(this);
    const double volume = co_await SettingsService::getNotificationSoundVolume();
    if (!shown || closing())
        co_return;
    update([&](SettingsState& state) { state.notificationSoundVolume = volume; });
    co_await NotificationPrefsService::load();
    if (!shown || closing())
        co_return;
    update([](SettingsState& state) {
        for (const QString& key : NotificationPrefsService::kKeys)
            state.pushPrefs[key] = NotificationPrefsService::isEnabled(key);
    });
}

// The dialog's own entry wins, which includes a change still being saved. Before the preferences
// are loaded there is no entry, and the service is asked instead.
bool SettingsScreen::pushEnabled(const QString& key) const {
    const auto it = _state.pushPrefs.constFind(key);
    return it != _state.pushPrefs.constEnd() ? *it : NotificationPrefsService::isEnabled(key);
}

// Shows the new value at once and saves it afterwards; a failed save is undone.
QCoro::Task<> SettingsScreen::setPushPref(QString key, bool value) {
    StillShown shown(this);
    // Counts changes per switch, starting at 1. If turning on is change 1 and turning off is
    // change 2, a late failure of change 1 finds 2 and does not touch the newer value, though the
    // error is still shown.
    const int generation = ++_pushChangeGeneration[key];
    update([&](SettingsState& state) { state.pushPrefs[key] = value; });
    const bool saved = co_await NotificationPrefsService::setEnabled(key, value);
    if (saved || !shown || closing())
        co_return;
    // Only this change goes back, and only while no later change of the same switch came.
    if (_pushChangeGeneration.value(key) == generation)
        update([&](SettingsState& state) { state.pushPrefs[key] = !value; });
    showStatus(l10n::tr(QStringLiteral("action_failed")), true);
}

// Applies the volume at once but does not store it; commitNotificationSoundVolume does that.
// Values outside the range are clamped, so 1.3 becomes 1.0.
void SettingsScreen::setNotificationSoundVolume(double value) {
    _state.notificationSoundVolume = std::clamp(value, 0.0, 1.0);
    SoundNotificationService::instance().setVolume(_state.notificationSoundVolume);
}

void SettingsScreen::commitNotificationSoundVolume(double value) {
    // A store that fails leaves the volume of this run as it is.
    spawn<bool>(SettingsService::setNotificationSoundVolume(std::clamp(value, 0.0, 1.0)), nullptr,
                QStringLiteral("storing the notification volume"), [](bool) {});
    // The sample is not given the new value: its loudness comes from the setVolume call in
    // setNotificationSoundVolume, which therefore has to come first.
    spawn(SoundNotificationService::instance().play(SoundType::voiceChannelJoined), nullptr,
          QStringLiteral("playing the volume sample"));
}

// Stores and applies the chosen language. Nothing is awaited, so the whole body runs in one go.
QCoro::Task<> SettingsScreen::saveLanguage() {
    StillShown shown(this);
    const QString language = _state.tempLang;
    // Compared before setCurrentLanguage, after which the two would be equal and the push
    // registration would not be renewed. Choosing the same language again skips the renewal but is
    // still confirmed.
    const bool differed = language != l10n::currentLanguage();
    Preferences::instance().setString(QStringLiteral("language"), language);
    l10n::setCurrentLanguage(language);
    if (differed)
        spawn(PushService::instance().registerToken(), nullptr,
              QStringLiteral("renewing the push registration"));
    if (_args.onLanguageChanged)
        _args.onLanguageChanged();
    // Checked because the callback above may have closed the dialog. Coming after the switch, the
    // message is already in the new language.
    if (shown)
        showStatus(l10n::tr(QStringLiteral("saved")));
    co_return;
}

} // namespace belmiq
