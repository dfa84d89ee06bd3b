/*
 * Builds and refreshes the voice page of the settings dialog, together with the painted widgets it
 * uses. The page holds no setting itself: a user action calls the shared VoiceSettingsModel, which
 * updates its state and emits changed, and refresh then copies that state into the controls. Until
 * the model has loaded, a placeholder stands in; the first refresh after that deletes it and calls
 * build once. Refreshing must not look like user input, so the sliders and pickers are set with
 * their signals blocked and the switches listen to clicked. Microphone levels take a shorter path,
 * from levelChanged straight to the meter.
 */
#include "features/settings/widgets/voice/settings_voice_tab.h"

#include "core/constants/app_colors.h"
#include "core/l10n/translations.h"
#include "core/theme/app_fonts.h"
#include "core/utils/spawn.h"
#include "features/settings/screens/settings_screen.h"
#include "features/settings/widgets/settings_switch.h"
#include "shared/widgets/chat_icons.h"
#include "shared/widgets/home_icons.h"
#include "shared/widgets/people_icons.h"
#include "shared/widgets/plain_scroll_area.h"
#include "shared/widgets/rebind_key_dialog.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>
#include <tuple>

namespace belmiq {

namespace {

// This is also the number of steps in a volume of 1.0 for both sliders, so the output slider needs
// twice as many steps to reach the 2.0 the model allows. Changing one of the two constants means
// changing the other.
constexpr int kInputSteps = 20;  // 5 % steps from 0 to 100 %
constexpr int kOutputSteps = 40; // 5 % steps from 0 to 200 %

// The id is the value that gets stored and compared, while title and description are translation
// keys looked up when the tiles are built.
struct ProfileText {
    const char* id;
    const char* title;
    const char* description;
};
// The tiles appear in this order. The ids are matched as text elsewhere: by paintProfileIcon, and
// by the model for its default profile and its noise-cancellation flag, so a renamed id has to
// change there too.
constexpr ProfileText kProfiles[] = {
    {"isolation_expensive", "voice_profile_isolation_expensive", "voice_profile_isolation_expensive_desc"},
    {"isolation_simple", "voice_profile_isolation_simple", "voice_profile_isolation_simple_desc"},
    {"studio", "voice_profile_studio", "voice_profile_studio_desc"},
};

// Rounds instead of truncating, because a step is rarely exact in binary: 1.15 * 100 comes out
// just below 115 and would otherwise read 114%.
QString percentOf(double value) {
    return QString::number(std::lround(value * 100)) + u'%';
}

// The fixed 24 px box around a 20 px icon gives both volume rows the same left edge for their
// sliders.
QLabel* iconLabel(const QIcon& icon) {
    auto* label = new QLabel;
    label->setPixmap(icon.pixmap(20, 20));
    label->setFixedSize(24, 24);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

// The profile's icon: a shield with a moon, a plain shield, an empty microphone.
void paintProfileIcon(QPainter& painter, const QString& profile, const QRectF& box, const QColor& color) {
    // An id that is not known here falls through to the plain shield.
    if (profile == QLatin1String("studio")) {
        paintChatIcon(painter, ChatIcon::mic, box, color);
        return;
    }
    paintPeopleIcon(painter, PeopleIcon::shield, box, color);
    if (profile != QLatin1String("isolation_expensive"))
        return;
    // In the 24 px box of a tile the moon is a circle of 7.68 px, centred sideways, with its top
    // 4.8 px above the middle of the box.
    const QRectF moon(box.center().x() - box.width() * 0.16, box.center().y() - box.height() * 0.2,
                      box.width() * 0.32, box.width() * 0.32);
    QPainterPath crescent;
    crescent.addEllipse(moon);
    QPainterPath bite;
    // The circle cut away is shifted right by 35 % and up by 20 % of the moon's size, about 2.7
    // and 1.5 px in a tile, which leaves a crescent that is thickest at the lower left.
    bite.addEllipse(moon.translated(moon.width() * 0.35, -moon.height() * 0.2));
    // Pen and brush are changed only for the crescent; restoring them hands the painter back as
    // the shield left it.
    painter.save();
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawPath(crescent.subtracted(bite));
    painter.restore();
}

} // namespace

// Takes a translation key, not finished text. The colour is written with its alpha, since a style
// sheet would otherwise lose the transparency.
QLabel* voiceFieldTitle(const QString& key) {
    auto* label = new QLabel(l10n::tr(key));
    QFont font = appFont(13);
    font.setWeight(QFont::DemiBold);
    label->setFont(font);
    label->setStyleSheet(QStringLiteral("color: %1;").arg(AppColors::textSecondary().name(QColor::HexArgb)));
    return label;
}

QString voiceKeyLabel(qint64 keyId) {
    const QString name = QKeySequence(int(keyId)).toString(QKeySequence::NativeText);
    return name.isEmpty() ? QStringLiteral("Key ") + QString::number(keyId) : name;
}

MicLevelMeter::MicLevelMeter(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("voice_mic_level"));
    // The fixed height matches the corner radius of 4 in paintEvent, which makes the ends half
    // circles.
    setFixedHeight(8);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void MicLevelMeter::setLevel(double level) {
    // Clamping first means that two reports above 1.0 in a row compare equal and cost no second
    // repaint.
    level = std::clamp(level, 0.0, 1.0);
    if (level == _level)
        return;
    _level = level;
    update();
}

// The limits themselves belong to the lower band: exactly 0.8 is still the warning colour and
// exactly 0.5 still the primary one.
QColor MicLevelMeter::colorFor(double level) {
    if (level > 0.8)
        return AppColors::dangerFill();
    if (level > 0.5)
        return AppColors::warnFill();
    return AppColors::primary();
}

void MicLevelMeter::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const QRectF track = rect();
    painter.setBrush(AppColors::onSurface12());
    painter.drawRoundedRect(track, 4, 4);
    if (_level <= 0)
        return;
    painter.setBrush(colorFor(_level));
    // The bar is at least 8 px wide so that both round ends fit. At level 0.01 on a 200 px track
    // the plain width would be 2 px.
    painter.drawRoundedRect(QRectF(track.topLeft(), QSizeF(std::max(8.0, track.width() * _level), track.height())), 4,
                            4);
}

VoiceProfileTile::VoiceProfileTile(QString profile, QString title, QString description, QWidget* parent)
    : QAbstractButton(parent)
    , _profile(std::move(profile))
    , _title(std::move(title))
    , _description(std::move(description)) {
    setObjectName(QStringLiteral("voice_profile_") + _profile);
    // The title is painted by hand and never set as the button's text, so assistive tools need it
    // as the accessible name.
    setAccessibleName(_title);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

// refresh calls this for the tiles on every model change, also on each step of a volume drag, so
// an unchanged tile returns without repainting.
void VoiceProfileTile::setSelected(bool selected) {
    if (_selected == selected)
        return;
    _selected = selected;
    update();
}

QSize VoiceProfileTile::sizeHint() const {
    return {360, 64};
}

void VoiceProfileTile::enterEvent(QEnterEvent*) {
    _hovered = true;
    update();
}

void VoiceProfileTile::leaveEvent(QEvent*) {
    _hovered = false;
    update();
}

// QAbstractButton draws nothing of its own, so the frame, focus ring, icon, both texts and check
// mark are all painted here. The selected look takes precedence: hover and press change the fill
// of an unselected tile only.
void VoiceProfileTile::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor primary = AppColors::primary();
    QColor fill = _selected ? primary : Qt::transparent;
    fill.setAlphaF(_selected ? 0.08 : 0);
    if (!_selected && (_hovered || isDown()))
        fill = AppColors::hover();
    const qreal border = _selected ? 2 : 1;
    // A stroke is centred on its path, so the frame is moved in by half the border, 1 px when
    // selected and 0.5 px otherwise. Without that the outer half would be clipped at the widget's
    // edge.
    const QRectF frame = QRectF(rect()).adjusted(border / 2, border / 2, -border / 2, -border / 2);
    painter.setPen(QPen(_selected ? primary : AppColors::divider(), border));
    painter.setBrush(fill);
    painter.drawRoundedRect(frame, 10, 10);
    // The dashed ring is drawn inside the border, so keyboard focus stays visible on a selected
    // tile as well.
    if (hasFocus()) {
        painter.setPen(QPen(AppColors::selectedBorder(), 1, Qt::DashLine));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(frame.adjusted(3, 3, -3, -3), 8, 8);
    }
    const QColor iconColor = _selected ? primary : AppColors::onSurface70();
    paintProfileIcon(painter, _profile, QRectF(16, height() / 2.0 - 12, 24, 24), iconColor);
    const qreal textLeft = 56;
    // The check mark starts 34 px from the right edge, so a selected tile keeps 40 px free and the
    // text ends 6 px before it. At a width of 360 the text gets 264 px when selected and 288 px
    // when not.
    const qreal checkSpace = _selected ? 40 : 16;
    QFont titleFont = appFont(14);
    titleFont.setWeight(QFont::DemiBold);
    painter.setFont(titleFont);
    painter.setPen(AppColors::onSurface());
    const QRectF titleBox(textLeft, 12, width() - textLeft - checkSpace, 20);
    painter.drawText(titleBox, Qt::AlignLeft | Qt::AlignVCenter,
                     QFontMetrics(titleFont).elidedText(_title, Qt::ElideRight, int(titleBox.width())));
    const QFont descriptionFont = appFont(12);
    painter.setFont(descriptionFont);
    painter.setPen(AppColors::textSecondary());
    const QRectF descriptionBox(textLeft, 33, width() - textLeft - checkSpace, 18);
    painter.drawText(descriptionBox, Qt::AlignLeft | Qt::AlignVCenter,
                     QFontMetrics(descriptionFont)
                         .elidedText(_description, Qt::ElideRight, int(descriptionBox.width())));
    if (_selected)
        paintPeopleIcon(painter, PeopleIcon::check, QRectF(width() - 34, height() / 2.0 - 10, 20, 20), primary);
}

// The model belongs to the screen, not to this tab; of() finds the existing one or creates it and
// starts its loading.
SettingsVoiceTab::SettingsVoiceTab(SettingsScreen& screen, QWidget* parent)
    : QWidget(parent)
    , _screen(screen)
    , _model(VoiceSettingsModel::of(screen)) {
    setObjectName(QStringLiteral("settings_page_voice"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    _loadingView = new QWidget;
    auto* loadingColumn = new QVBoxLayout(_loadingView);
    auto* spinner = new QLabel(QStringLiteral("…"));
    spinner->setObjectName(QStringLiteral("voice_settings_loading"));
    loadingColumn->addWidget(spinner, 0, Qt::AlignCenter);
    outer->addWidget(_loadingView);
    connect(&_model, &VoiceSettingsModel::changed, this, &SettingsVoiceTab::refresh);
    // Levels bypass refresh, which would restyle the whole page for each report. The meter does
    // not exist before build has run, hence the check.
    connect(&_model, &VoiceSettingsModel::levelChanged, this, [this](double level) {
        if (_meter)
            _meter->setLevel(level);
    });
    // The model may have finished loading before this tab connected to it, in which case no
    // further signal is certain to come. While it is still loading this call returns at once.
    refresh();
}

// Creates the controls without their values, which refresh fills in right afterwards. It has to
// run once only, since it appends to _tiles and adds a new scroll area to the layout.
void SettingsVoiceTab::build() {
    _content = new QWidget;
    auto* column = new QVBoxLayout(_content);
    column->setContentsMargins(32, 32, 32, 32);
    column->setSpacing(0);

    // The device pickers: side by side in a wide dialog, else one above the other.
    auto* pickers = new QBoxLayout(_screen.wideLayout() ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    pickers->setSpacing(_screen.wideLayout() ? 24 : 16);
    // The picker member is passed by reference and set inside the call; refresh relies on it being
    // non-null from then on.
    pickers->addWidget(deviceColumn(QStringLiteral("voice_input_device"), _inputPicker, true), 1);
    pickers->addWidget(deviceColumn(QStringLiteral("voice_output_device"), _outputPicker, false), 1);
    column->addLayout(pickers);
    column->addWidget(settingsGap(24));

    column->addWidget(voiceFieldTitle(QStringLiteral("voice_mic_volume")));
    column->addWidget(settingsGap(8));
    column->addWidget(volumeRow(_inputSlider, _inputPercent, true));
    column->addWidget(settingsGap(12));

    auto* testRow = new QHBoxLayout;
    testRow->setSpacing(8);
    _testButton = new QPushButton;
    _testButton->setObjectName(QStringLiteral("voice_test_mic"));
    _testButton->setCursor(Qt::PointingHandCursor);
    // One button both starts and stops, and the model's state decides which at the moment of the
    // click.
    connect(_testButton, &QPushButton::clicked, this, [this] {
        if (_model.micTesting())
            _model.stopMicTest();
        else
            spawn(_model.startMicTest(), &_model, QStringLiteral("starting the microphone test"));
    });
    _monitor = new QToolButton;
    _monitor->setObjectName(QStringLiteral("voice_monitor"));
    _monitor->setToolTip(l10n::tr(QStringLiteral("voice_monitor")));
    _monitor->setAutoRaise(true);
    _monitor->setCursor(Qt::PointingHandCursor);
    _monitor->setIconSize(QSize(20, 20));
    connect(_monitor, &QToolButton::clicked, &_model, &VoiceSettingsModel::toggleMicMonitoring);
    testRow->addWidget(_testButton);
    testRow->addWidget(_monitor);
    testRow->addStretch(1);
    column->addLayout(testRow);
    column->addWidget(settingsGap(12));
    _meter = new MicLevelMeter;
    column->addWidget(_meter);
    column->addWidget(settingsGap(24));

    column->addWidget(voiceFieldTitle(QStringLiteral("voice_speaker_volume")));
    column->addWidget(settingsGap(8));
    column->addWidget(volumeRow(_outputSlider, _outputPercent, false));

    column->addWidget(settingsDivider(33));
    column->addWidget(settingsHeading(l10n::tr(QStringLiteral("voice_input_profile"))));
    column->addWidget(settingsGap(12));
    for (const ProfileText& text : kProfiles) {
        auto* tile = new VoiceProfileTile(QString::fromLatin1(text.id), l10n::tr(QString::fromLatin1(text.title)),
                                          l10n::tr(QString::fromLatin1(text.description)));
        // The id is copied into the handler, which then needs neither the tile nor the loop
        // variable. The tile does not select itself: the model's change signal brings refresh,
        // which marks the chosen one.
        connect(tile, &QAbstractButton::clicked, this, [this, profile = tile->profile()] {
            spawn(_model.setInputProfile(profile), &_model, QStringLiteral("choosing the input profile"));
        });
        _tiles.append(tile);
        column->addWidget(tile);
        column->addWidget(settingsGap(8));
    }
    auto* reset = new QPushButton(homeIcon(HomeIcon::refresh, AppColors::primary(), 18),
                                  settingsButtonText(QStringLiteral("voice_reset_audio_defaults")));
    reset->setObjectName(QStringLiteral("voice_reset_audio_defaults"));
    reset->setProperty("variant", QStringLiteral("text"));
    reset->setCursor(Qt::PointingHandCursor);
    connect(reset, &QPushButton::clicked, this,
            [this] { spawn(_model.resetAudioDefaults(), &_model, QStringLiteral("resetting the audio settings")); });
    column->addWidget(reset, 0, Qt::AlignLeft);

    column->addWidget(settingsDivider(33));
    _muteSounds = new SwitchRow(l10n::tr(QStringLiteral("voice_mute_sounds")),
                                l10n::tr(QStringLiteral("voice_mute_sounds_desc")));
    _muteSounds->toggle()->setObjectName(QStringLiteral("voice_mute_sounds"));
    // clicked is used and not toggled, because setChecked in refresh emits toggled too and would
    // write the value back to the settings.
    connect(_muteSounds->toggle(), &QAbstractButton::clicked, this, [this](bool on) {
        spawn(_model.setMuteSounds(on), &_model, QStringLiteral("switching the push-to-talk sounds"));
    });
    column->addWidget(_muteSounds);
    _pushToTalk = new SwitchRow(l10n::tr(QStringLiteral("push_to_talk")), l10n::tr(QStringLiteral("push_to_talk_desc")));
    _pushToTalk->toggle()->setObjectName(QStringLiteral("push_to_talk"));
    connect(_pushToTalk->toggle(), &QAbstractButton::clicked, this, [this](bool on) {
        spawn(_model.setPushToTalk(on), &_model, QStringLiteral("switching push-to-talk"));
    });
    column->addWidget(_pushToTalk);
    column->addWidget(settingsGap(8));
    // This row alone is kept in a member, because refresh shows it only while push-to-talk is on.
    _pttKeyRow = keyRow(VoiceHotKeyKind::ptt, QStringLiteral("push_to_talk_key"));
    column->addWidget(_pttKeyRow);
    column->addWidget(keyRow(VoiceHotKeyKind::mute, QStringLiteral("mute_key")));
    column->addWidget(keyRow(VoiceHotKeyKind::deafen, QStringLiteral("deafen_key")));
    column->addStretch(1);
    layout()->addWidget(plainScrollArea(_content));
}

// Creates a titled picker and stores it in the caller's member through the reference. The box
// starts empty; fillDevicePicker adds the entries, with the device id as item data.
QWidget* SettingsVoiceTab::deviceColumn(const QString& titleKey, QComboBox*& picker, bool input) {
    auto* holder = new QWidget;
    auto* column = new QVBoxLayout(holder);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addWidget(voiceFieldTitle(titleKey));
    picker = new QComboBox;
    picker->setObjectName(titleKey);
    // The width comes from a minimum of 12 characters and not from the longest entry, so a long
    // device name cannot push the two columns apart.
    picker->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    picker->setMinimumContentsLength(12);
    column->addWidget(picker);
    QComboBox* box = picker;
    // activated fires for a choice made by the user and not for setCurrentIndex, so a refresh
    // never applies a device.
    connect(picker, &QComboBox::activated, this, [this, box, input](int index) {
        const QString id = box->itemData(index).toString();
        spawn(input ? _model.applyInputDevice(id) : _model.applyOutputDevice(id), &_model,
              QStringLiteral("choosing an audio device"));
    });
    return holder;
}

// Builds icon, slider and percentage in one row and hands the slider and its label back through
// the references. The flag selects the icon, the range and the model setter.
QWidget* SettingsVoiceTab::volumeRow(QSlider*& slider, QLabel*& percent, bool input) {
    auto* holder = new QWidget;
    auto* row = new QHBoxLayout(holder);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    row->addWidget(iconLabel(input ? homeIcon(HomeIcon::mic, AppColors::onSurface70(), 20)
                                   : homeIcon(HomeIcon::speaker, AppColors::onSurface70(), 20)));
    slider = new QSlider(Qt::Horizontal);
    slider->setObjectName(input ? QStringLiteral("voice_mic_volume") : QStringLiteral("voice_speaker_volume"));
    slider->setRange(0, input ? kInputSteps : kOutputSteps);
    // The slider's default page step of 10 would jump by 50 %; this makes a page key or a click on
    // the groove move 5 % like an arrow key.
    slider->setPageStep(1);
    percent = new QLabel;
    // A fixed width keeps the slider's length steady while the text changes between 0% and 200%.
    percent->setFixedWidth(48);
    percent->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    row->addWidget(slider, 1);
    row->addWidget(percent);
    // Step 7 becomes 0.35 on either slider and step 40 of the output slider becomes 2.0, so both
    // divide by the same constant and not by their own range.
    connect(slider, &QSlider::valueChanged, this, [this, input](int step) {
        // Both sliders move in 5 % steps.
        const double value = double(step) / kInputSteps;
        if (input)
            _model.setInputVolume(value);
        else
            _model.setOutputVolume(value);
    });
    return holder;
}

// The label key serves twice, as the translation key and as the prefix of the object names of the
// row, its value box and its two buttons.
QWidget* SettingsVoiceTab::keyRow(VoiceHotKeyKind kind, const QString& labelKey) {
    auto* holder = new QWidget;
    holder->setObjectName(labelKey + QStringLiteral("_row"));
    auto* row = new QHBoxLayout(holder);
    row->setContentsMargins(0, 6, 0, 6);
    row->setSpacing(8);
    auto* label = new QLabel(l10n::tr(labelKey));
    label->setFont(appFont(14));
    auto* box = new QLabel;
    box->setObjectName(labelKey + QStringLiteral("_value"));
    box->setFont(QFont(QStringLiteral("monospace"), 12));
    box->setStyleSheet(QStringLiteral("QLabel { background: %1; border-radius: 6px; padding: 4px 10px; }")
                           .arg(AppColors::inputFill().name(QColor::HexArgb)));
    auto* rebindButton = new QPushButton(settingsButtonText(QStringLiteral("settings_rebind")));
    rebindButton->setObjectName(labelKey + QStringLiteral("_rebind"));
    rebindButton->setProperty("variant", QStringLiteral("text"));
    rebindButton->setCursor(Qt::PointingHandCursor);
    auto* unbind = new QPushButton(settingsButtonText(QStringLiteral("settings_unbind")));
    unbind->setObjectName(labelKey + QStringLiteral("_unbind"));
    unbind->setProperty("variant", QStringLiteral("text"));
    unbind->setCursor(Qt::PointingHandCursor);
    const QString title = l10n::tr(labelKey);
    connect(rebindButton, &QPushButton::clicked, this, [this, kind, title] { rebind(kind, title); });
    connect(unbind, &QPushButton::clicked, this,
            [this, kind] { spawn(_model.unbindKey(kind), &_model, QStringLiteral("unbinding a key")); });
    row->addWidget(label, 1);
    row->addWidget(box);
    row->addWidget(rebindButton);
    row->addWidget(unbind);
    // refresh looks up the box and the unbind button of each of the three kinds and uses them
    // without a null check, so build must create a row for every kind listed there.
    _keyBoxes.insert(int(kind), box);
    _unbindButtons.insert(int(kind), unbind);
    return holder;
}

// Opens the key dialog with two handlers, one that vets a pressed key through the model and one
// that stores it. Both carry the kind, so one dialog serves all three bindings.
void SettingsVoiceTab::rebind(VoiceHotKeyKind kind, const QString& title) {
    // The handlers may run after the settings screen and its model are gone. The guarded pointer
    // then reads as null: the check reports no conflict and the binding is dropped.
    QPointer<VoiceSettingsModel> model(&_model);
    spawn(RebindKeyDialog::ask(
              this, title, l10n::tr(QStringLiteral("cancel")),
              [model, kind](qint64 keyId) { return model ? model->validateKey(kind, keyId) : std::nullopt; },
              [model, kind](qint64 keyId, qint64 physicalCode) {
                  if (model)
                      spawn(model->bindKey(kind, keyId, physicalCode), model, QStringLiteral("binding a key"));
              }),
          this, QStringLiteral("binding a key"));
}

void fillDevicePicker(QComboBox* picker, const QList<VoiceDeviceChoice>& choices, const QString& selected) {
    // Clearing and refilling would emit index changes that no user made.
    const QSignalBlocker quiet(picker);
    // The entries are rebuilt only when their number differs, as on the first fill. Later
    // refreshes, such as those during a volume drag, just set the selection again.
    if (picker->count() != choices.size()) {
        picker->clear();
        for (const VoiceDeviceChoice& choice : choices)
            picker->addItem(choice.label, choice.deviceId);
    }
    // A stored device that is not listed shows as the default, and stays stored.
    picker->setCurrentIndex(std::max(0, picker->findData(selected)));
}

// Copies the complete model state into the controls, whatever it was that changed. It can be
// called at any time and repeated without effect on the settings.
void SettingsVoiceTab::refresh() {
    if (_model.loading())
        return;
    if (!_content) {
        // The placeholder goes before the content is added, so the two never share the layout.
        // _content being set afterwards keeps this branch from running again.
        delete std::exchange(_loadingView, nullptr);
        build();
    }
    fillDevicePicker(_inputPicker, _model.inputChoices(), _model.inputDeviceId());
    fillDevicePicker(_outputPicker, _model.outputChoices(), _model.outputDeviceId());
    for (auto [slider, percent, value] :
         {std::tuple{_inputSlider, _inputPercent, _model.inputVolume()},
          std::tuple{_outputSlider, _outputPercent, _model.outputVolume()}}) {
        // A stored volume between two steps would otherwise be altered by showing it: 0.33 is
        // shown at step 7, and the slider's signal would send 0.35 back to the model. The label
        // still reads 33%.
        const QSignalBlocker quiet(slider);
        slider->setValue(int(std::lround(value * kInputSteps)));
        percent->setText(percentOf(value));
        slider->setToolTip(percent->text());
    }
    const bool testing = _model.micTesting();
    _testButton->setText(l10n::tr(testing ? QStringLiteral("voice_stop_test") : QStringLiteral("voice_test_mic")));
    const QColor buttonColor = testing ? AppColors::dangerFill().darker(140) : AppColors::primary();
    _testButton->setStyleSheet(
        QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: 8px; padding: 8px 16px; }")
            .arg(buttonColor.name(QColor::HexArgb)));
    // Listening to oneself only makes sense during a test, so the button is hidden outside one.
    _monitor->setVisible(testing);
    const bool monitoring = _model.micMonitoring();
    _monitor->setIcon(monitoring ? chatIcon(ChatIcon::headset, AppColors::primary())
                                 : chatIcon(ChatIcon::headsetOff, AppColors::onSurface54()));
    _monitor->setProperty("monitoring", monitoring);
    // Outside a test the meter is emptied here, since no further level report would bring it back
    // to zero.
    _meter->setLevel(testing ? _model.micLevel() : 0);
    for (VoiceProfileTile* tile : _tiles)
        tile->setSelected(tile->profile() == _model.inputProfile());
    _muteSounds->toggle()->setChecked(_model.muteSoundsEnabled());
    _pushToTalk->toggle()->setChecked(_model.pushToTalk());
    _pttKeyRow->setVisible(_model.pushToTalk());
    for (VoiceHotKeyKind kind : {VoiceHotKeyKind::ptt, VoiceHotKeyKind::mute, VoiceHotKeyKind::deafen}) {
        // An empty optional means that no key is bound; the row then shows the translated
        // placeholder and hides its unbind button.
        const std::optional<qint64> key = _model.keyId(kind);
        _keyBoxes.value(int(kind))->setText(key ? voiceKeyLabel(*key) : l10n::tr(QStringLiteral("settings_not_bound")));
        _unbindButtons.value(int(kind))->setVisible(key.has_value());
    }
}

} // namespace belmiq
