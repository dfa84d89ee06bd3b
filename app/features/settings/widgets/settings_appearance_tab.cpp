/*
 * Builds the appearance and general pages of the settings dialog and carries out the saves behind
 * them. Both pages read SettingsScreen::state(), write back through SettingsScreen::update() and
 * follow stateChanged. The appearance page throws its widgets away and builds them anew, while the
 * general page is built once and then only has its controls set. A theme choice takes effect at
 * once and is saved later through the autosave, whereas the general switches and the join choice
 * start their save right on the click. The saves report their result as a status only while the
 * dialog is not closing.
 */
#include "features/settings/widgets/settings_appearance_tab.h"

#include "core/branding/app_icon.h"
#include "core/config/app_mode_controller.h"
#include "core/l10n/translations.h"
#include "core/services/activity/activity_service.h"
#include "core/services/autostart_service.h"
#include "core/services/profile_service.h"
#include "core/theme/app_theme_type.h"
#include "core/theme/theme_provider.h"
#include "core/utils/spawn.h"
#include "features/home/widgets/dialogs/game_library_panel.h"
#include "features/settings/screens/settings_screen.h"
#include "features/settings/widgets/settings_switch.h"
#include "features/settings/widgets/theme_swatches.h"
#include "shared/widgets/plain_scroll_area.h"
#include "shared/widgets/segmented_tabs.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace belmiq {

namespace {

// The position in this list is the segment index, so it links the control and the stored value in
// both directions: index 1 stands for "friends". Each value is also the end of a translation key,
// such as join_visibility_friends. Renaming an entry therefore changes both what is stored and
// which label is looked up.
const QStringList& joinVisibilityValues() {
    static const QStringList values = {QStringLiteral("nobody"), QStringLiteral("friends"),
                                       QStringLiteral("everyone")};
    return values;
}

// Installs the column on content, so the caller only has to fill it. Both pages take their margins
// and spacing from here.
QVBoxLayout* pageColumn(QWidget* content) {
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(32, 24, 32, 32);
    column->setSpacing(12);
    return column;
}

} // namespace

// The outer column is made before the first rebuild(), because that call puts the page into it.
// From then on stateChanged and hideRailToggleChanged replace the page as a whole.
SettingsAppearanceTab::SettingsAppearanceTab(SettingsScreen& screen, QWidget* parent)
    : QWidget(parent)
    , _screen(screen) {
    setObjectName(QStringLiteral("settings_page_appearance"));
    _column = new QVBoxLayout(this);
    _column->setContentsMargins(0, 0, 0, 0);
    connect(&_screen, &SettingsScreen::stateChanged, this, &SettingsAppearanceTab::rebuild);
    connect(&AppModeController::instance(), &AppModeController::hideRailToggleChanged, this,
            &SettingsAppearanceTab::rebuild);
    rebuild();
}

// Makes a complete new page first and swaps it for the old one at the end. Nothing is carried over
// from the old widgets, so whatever must outlast a rebuild has to live in the dialog's state or in
// the providers.
void SettingsAppearanceTab::rebuild() {
    const SettingsState& state = _screen.state();
    const AppBrightnessState brightness = ThemeProvider::instance().brightness().state();
    const bool light = brightness.isLight();
    // A theme picked in this dialog wins; until there is one, the page shows the theme the
    // provider holds.
    const AppThemeConfig theme = state.tempTheme.value_or(ThemeProvider::instance().theme().state());

    auto* content = new QWidget;
    QVBoxLayout* column = pageColumn(content);

    column->addWidget(settingsHeading(l10n::tr(QStringLiteral("appearance_mode"))));
    auto* modes = new QHBoxLayout;
    modes->setSpacing(12);
    // Each mode card gets the current theme in light and in dark, whatever the brightness is now.
    // A preset's palettes are looked up by its type; a custom theme has no type, so both are
    // derived from its two colours, with the last argument choosing the light or the dark variant.
    const ThemePalette lightPalette = theme.preset()
                                          ? paletteFor(*theme.preset(), true)
                                          : derivePalette(state.customPrimary, state.customSecondary, true);
    const ThemePalette darkPalette = theme.preset()
                                         ? paletteFor(*theme.preset(), false)
                                         : derivePalette(state.customPrimary, state.customSecondary, false);
    // The mark follows the chosen mode, not the resulting brightness: with system chosen, the
    // system card is marked and neither of the other two.
    for (AppBrightnessMode mode :
         {AppBrightnessMode::light, AppBrightnessMode::dark, AppBrightnessMode::system}) {
        const QString name = brightnessModeName(mode);
        auto* card = new BrightnessModeCard(mode, lightPalette, darkPalette,
                                            l10n::tr(QStringLiteral("appearance_mode_") + name),
                                            brightness.mode == mode);
        card->setObjectName(QStringLiteral("brightness_") + name);
        connect(card, &QAbstractButton::clicked, this,
                [mode] { ThemeProvider::instance().brightness().setMode(mode); });
        modes->addWidget(card);
    }
    modes->addStretch(1);
    column->addLayout(modes);
    if (brightness.mode == AppBrightnessMode::system) {
        QLabel* hint = settingsHint(l10n::tr(QStringLiteral("appearance_mode_system_desc")));
        hint->setObjectName(QStringLiteral("appearance_mode_system_desc"));
        column->addWidget(hint);
    }

    column->addSpacing(8);
    column->addWidget(settingsHeading(l10n::tr(QStringLiteral("theme"))));
    auto* swatches = new QHBoxLayout;
    swatches->setSpacing(10);
    // preset() is empty for a custom theme, and an empty optional equals no type. In that case
    // none of these cards is marked and the custom card below is.
    for (AppThemeType type : kAppThemeTypes) {
        const QString name = appThemeTypeName(type);
        auto* card =
            new ThemeSwatchCard(paletteFor(type, light), l10n::tr(QStringLiteral("theme_preset_") + name),
                                theme.preset() == type);
        card->setObjectName(QStringLiteral("theme_") + name);
        connect(card, &QAbstractButton::clicked, this,
                [this, type] { _screen.applyTheme(AppThemeConfig::builtIn(type)); });
        swatches->addWidget(card);
    }
    // Drawn from the stored custom colours even while a preset is active, so it shows what a click
    // on it would apply.
    auto* custom = new ThemeSwatchCard(derivePalette(state.customPrimary, state.customSecondary, light),
                                       l10n::tr(QStringLiteral("theme_custom")), !theme.preset());
    custom->setObjectName(QStringLiteral("theme_custom"));
    connect(custom, &QAbstractButton::clicked, this, [this] {
        // The colours are read at the time of the click, not captured when the card was built.
        const SettingsState& now = _screen.state();
        _screen.applyTheme(AppThemeConfig::custom(now.customPrimary, now.customSecondary));
    });
    swatches->addWidget(custom);
    swatches->addStretch(1);
    column->addLayout(swatches);
    if (!theme.preset()) {
        auto* picker = new AccentPicker(state.customPrimary, state.customSecondary,
                                        [this](QColor primary, QColor secondary) {
                                            // The colours go into the state before the theme is
                                            // applied. The mode cards and the custom swatch are
                                            // drawn from these two fields, and a later click on
                                            // the custom card reads them too, so they have to
                                            // agree with the applied theme.
                                            _screen.update([&](SettingsState& s) {
                                                s.customPrimary = primary;
                                                s.customSecondary = secondary;
                                            });
                                            _screen.applyTheme(AppThemeConfig::custom(primary, secondary));
                                        });
        column->addWidget(picker);
    }

    column->addSpacing(8);
    column->addWidget(settingsHeading(l10n::tr(QStringLiteral("settings_rail"))));
    auto* rail = new SwitchRow(l10n::tr(QStringLiteral("hide_rivovur_switch")),
                               l10n::tr(QStringLiteral("hide_rivovur_switch_desc")));
    rail->setObjectName(QStringLiteral("hide_rivovur_row"));
    rail->toggle()->setObjectName(QStringLiteral("hide_rivovur_toggle"));
    // Set before the connection is made, because setChecked() emits toggled when the value changes
    // and would write the setting back during a rebuild.
    rail->toggle()->setChecked(AppModeController::hideRailToggle());
    connect(rail->toggle(), &QAbstractButton::toggled, this,
            [](bool hide) { AppModeController::setHideRailToggle(hide); });
    column->addWidget(rail);
    column->addStretch(1);

    QScrollArea* scroll = plainScrollArea(content);
    // This can be running inside the click of a card on the old page, so that page is hidden now
    // and deleted once control is back in the event loop. Deleting it here would destroy the
    // sender in the middle of its own signal.
    if (_content) {
        _column->removeWidget(_content);
        _content->hide();
        _content->deleteLater();
    }
    // _content is the scroll area that sits in _column, not the inner widget that holds the page.
    _content = scroll;
    _column->addWidget(scroll);
}

// Builds the controls once; the refresh() at the end gives them their values, and later ones
// follow stateChanged. That call has to come last, since it uses both switches, the join block and
// the segments.
SettingsGeneralTab::SettingsGeneralTab(SettingsScreen& screen, QWidget* parent)
    : QWidget(parent)
    , _screen(screen) {
    setObjectName(QStringLiteral("settings_page_general"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* content = new QWidget;
    QVBoxLayout* column = pageColumn(content);
    column->addWidget(settingsHeading(l10n::tr(QStringLiteral("startup"))));
    _autostart = new SwitchRow(l10n::tr(QStringLiteral("start_on_login")));
    _autostart->toggle()->setObjectName(QStringLiteral("start_on_login"));
    column->addWidget(_autostart);
    column->addSpacing(8);
    column->addWidget(settingsHeading(l10n::tr(QStringLiteral("activity_section"))));
    _activity = new SwitchRow(l10n::tr(QStringLiteral("share_game_activity")),
                              l10n::tr(QStringLiteral("share_game_activity_desc")));
    _activity->toggle()->setObjectName(QStringLiteral("share_game_activity"));
    column->addWidget(_activity);

    // The join choice and the game library share one block, so refresh() can hide them together
    // while activity sharing is off.
    _joinBlock = new QWidget;
    _joinBlock->setObjectName(QStringLiteral("join_visibility_block"));
    auto* join = new QVBoxLayout(_joinBlock);
    join->setContentsMargins(0, 8, 0, 0);
    auto* title = new QLabel(l10n::tr(QStringLiteral("join_visibility")));
    join->addWidget(title);
    join->addWidget(settingsHint(l10n::tr(QStringLiteral("join_visibility_desc"))));
    QStringList labels;
    for (const QString& value : joinVisibilityValues())
        labels << l10n::tr(QStringLiteral("join_visibility_") + value);
    _visibility = new SegmentedTabs(labels, 1, 36);
    _visibility->setObjectName(QStringLiteral("join_visibility"));
    _visibility->setMaximumWidth(420);
    join->addWidget(_visibility);
    join->addSpacing(12);
    auto* library = new GameLibraryPanel;
    connect(library, &GameLibraryPanel::changed, this, [] {
        spawn(ActivityService::instance().start(), nullptr, QStringLiteral("restarting activity detection"));
    });
    join->addWidget(library);
    column->addWidget(_joinBlock);
    column->addStretch(1);
    outer->addWidget(plainScrollArea(content));

    // clicked is not emitted by setChecked(), whereas toggled is. With toggled, a refresh() that
    // changes a switch would start another save.
    connect(_autostart->toggle(), &QAbstractButton::clicked, this, [this](bool on) {
        // The state has to change first, because saveGeneral() takes no arguments and reads both
        // switches from it.
        _screen.update([&](SettingsState& s) { s.autostartEnabled = on; });
        spawn(_screen.saveGeneral(), &_screen, QStringLiteral("saving the desktop settings"));
    });
    connect(_activity->toggle(), &QAbstractButton::clicked, this, [this](bool on) {
        _screen.update([&](SettingsState& s) { s.activityEnabled = on; });
        spawn(_screen.saveGeneral(), &_screen, QStringLiteral("saving the desktop settings"));
    });
    connect(_visibility, &SegmentedTabs::chosen, this, [this](int index) {
        // value() gives an empty string for an index outside the list instead of reading past its
        // end.
        _screen.update([&](SettingsState& s) { s.joinVisibility = joinVisibilityValues().value(index); });
        spawn(_screen.saveJoinVisibility(), &_screen, QStringLiteral("saving who may join"));
    });
    connect(&_screen, &SettingsScreen::stateChanged, this, &SettingsGeneralTab::refresh);
    refresh();
}

void SettingsGeneralTab::refresh() {
    const SettingsState& state = _screen.state();
    _autostart->toggle()->setChecked(state.autostartEnabled);
    _activity->toggle()->setChecked(state.activityEnabled);
    _joinBlock->setVisible(state.activityEnabled);
    // A value that is not in the list gives -1 and is shown as segment 0, "nobody", while
    // "everyone" gives 2. Only the display falls back; the state keeps its value.
    _visibility->setSelected(std::max<int>(0, joinVisibilityValues().indexOf(state.joinVisibility)));
}

// Theme changes apply at once; the save a second after the last one repeats the theme and
// commits the launcher icon.
void SettingsScreen::applyTheme(const AppThemeConfig& config) {
    ThemeProvider::instance().theme().setTheme(config);
    // tempTheme is both what the page marks as selected and what saveAppearance() picks up later,
    // so a run of quick choices ends with the last one being saved.
    update([&](SettingsState& state) { state.tempTheme = config; });
    _appearanceAutosave.schedule(
        [this] { spawn(saveAppearance(), nullptr, QStringLiteral("saving the theme")); });
}

// Without a theme chosen in this dialog there is nothing to save and no status. If the dialog is
// already closing, the theme and the icon are still committed and just the status is left out.
QCoro::Task<> SettingsScreen::saveAppearance() {
    const std::optional<AppThemeConfig> theme = _state.tempTheme;
    const bool shown = !closing();
    if (!theme)
        co_return;
    ThemeProvider::instance().theme().setTheme(*theme);
    const std::optional<QString> error = AppIcon::commit(*theme);
    if (!shown)
        co_return;
    // The theme itself is already set at this point, so an error here concerns the launcher icon
    // alone.
    if (!error)
        showStatus(l10n::tr(QStringLiteral("saved")));
    else
        showStatus(l10n::tr(QStringLiteral("theme_icon_failed")) + QStringLiteral(" (") + *error + u')',
                   true);
}

QCoro::Task<> SettingsScreen::saveGeneral() {
    // The dialog can be destroyed while the coroutine waits for activity detection to start or
    // stop. The pointer is then null, which the check at the end relies on.
    QPointer<SettingsScreen> self(this);
    const bool autostart = _state.autostartEnabled;
    const bool activity = _state.activityEnabled;
    // A launch-at-login entry that cannot follow leaves the switch on what the system has.
    if (!AutostartService::setEnabled(autostart)) {
        // Example: the user switched it on but no entry exists, so real is false and the state
        // goes back to off.
        const bool real = AutostartService::entryPresent();
        update([&](SettingsState& state) { state.autostartEnabled = real; });
        co_return;
    }
    ActivityService::setEnabled(activity);
    if (activity)
        co_await ActivityService::instance().start();
    else
        co_await ActivityService::instance().stop();
    // self has to be tested first, because closing() is a member call and must not run on a
    // destroyed dialog.
    if (self && !closing())
        showStatus(l10n::tr(QStringLiteral("saved")));
}

// The dialog may be gone by the time the service answers, so none of its members is touched after
// the wait until self and closing() have been checked.
QCoro::Task<> SettingsScreen::saveJoinVisibility() {
    QPointer<SettingsScreen> self(this);
    const bool saved = co_await ProfileService::instance().setJoinVisibility(_state.joinVisibility);
    if (!self || closing())
        co_return;
    if (saved)
        showStatus(l10n::tr(QStringLiteral("saved")));
    else
        showStatus(l10n::tr(QStringLiteral("action_failed")), true);
}

} // namespace belmiq
