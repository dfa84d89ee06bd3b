/*
 * Builds the notification settings page: push switches, a volume slider and the choice of incoming
 * and outgoing call sounds. Switches and slider hand their changes to the settings screen, whose
 * stateChanged signal runs a refresh that writes the current values back into the controls. The
 * call sounds bypass the screen: their widget reads and writes CallSounds, plays previews through
 * CallRingtone and redraws itself with its own refresh. Its clicks on play, choose and upload
 * start coroutines, which check through a QPointer that the widget still exists before they use it
 * after a wait.
 */
#include "features/settings/widgets/settings_notifications_tab.h"

#include "core/constants/app_colors.h"
#include "core/l10n/translations.h"
#include "core/services/account_preferences_services.h"
#include "core/sound/call_ringtone.h"
#include "core/sound/call_sounds.h"
#include "core/theme/app_fonts.h"
#include "core/utils/spawn.h"
#include "features/settings/screens/settings_screen.h"
#include "features/settings/widgets/settings_switch.h"
#include "shared/widgets/home_icons.h"
#include "shared/widgets/plain_scroll_area.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

namespace belmiq {

namespace {

// One step is 5 %.
constexpr int kVolumeSteps = 20;

// The switch rows in the order shown: key, title and subtitle.
struct PushRowText {
    // Serves as the preference key, the switch's object name and the key in the tab's row map.
    // "push_all" is also compared by its text in the tab's constructor and in refresh(), so
    // renaming it means changing those too. The other two fields are translation keys.
    const char* key;
    const char* title;
    const char* subtitle;
};
constexpr PushRowText kPushRows[] = {
    {"push_all", "notif_all", "notif_all_desc"},
    {"push_direct_messages", "notif_dms", "notif_dms_desc"},
    {"push_channel_messages", "notif_channel_messages", "notif_channel_messages_desc"},
    {"push_friend_requests", "notif_friend_requests", "notif_friend_requests_desc"},
    {"push_voice_waiting", "notif_voice_waiting", "notif_voice_waiting_desc"},
};

QIcon previewIcon(bool stop) {
    QPixmap pixmap(20, 20);
    // A new pixmap has undefined contents, so it is cleared before the shape is drawn.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(AppColors::onSurface70());
    if (stop) {
        painter.drawRoundedRect(QRectF(5, 5, 10, 10), 2, 2);
    } else {
        QPolygonF triangle({QPointF(6, 4), QPointF(16, 10), QPointF(6, 16)});
        painter.drawPolygon(triangle);
    }
    return QIcon(pixmap);
}

} // namespace

NotificationSoundVolumeSetting::NotificationSoundVolumeSetting(double value,
                                                               std::function<void(double)> onChanged,
                                                               std::function<void(double)> onChangeEnd,
                                                               QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("notification_sound_volume"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    _icon = new QLabel;
    _icon->setObjectName(QStringLiteral("notification_volume_icon"));
    _slider = new QSlider(Qt::Horizontal);
    _slider->setObjectName(QStringLiteral("notification_volume_slider"));
    _slider->setRange(0, kVolumeSteps);
    // Matches the single step, so a page key also moves 5 %; Qt's default of 10 would jump half
    // the range.
    _slider->setPageStep(1);
    _percent = new QLabel;
    _percent->setObjectName(QStringLiteral("notification_volume_percent"));
    // A fixed width keeps the slider from changing length as the text goes from 5% to 100%.
    _percent->setFixedWidth(48);
    _percent->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    row->addWidget(_icon);
    row->addWidget(_slider, 1);
    row->addWidget(_percent);
    setValue(value);
    connect(_slider, &QSlider::valueChanged, this, [this, onChanged](int step) {
        // Step 7 gives 7 / 20 = 0.35, shown as 35%. The label is updated before the callback runs.
        const double next = double(step) / kVolumeSteps;
        show(next);
        if (onChanged)
            onChanged(next);
    });
    // Fires once when the handle is let go and passes the value it ended on, while the handler
    // above runs for each step passed during the drag.
    connect(_slider, &QSlider::sliderReleased, this, [this, onChangeEnd] {
        if (onChangeEnd)
            onChangeEnd(double(_slider->value()) / kVolumeSteps);
    });
}

// Changes the control without reporting it: the blocked signal would otherwise call onChanged and
// feed a value from the state back into the state. For the same reason show() is called by hand.
// The slider takes the nearest step while the label keeps the exact value: 0.33 puts the handle on
// step 7 but reads 33%.
void NotificationSoundVolumeSetting::setValue(double value) {
    const double clamped = std::clamp(value, 0.0, 1.0);
    const QSignalBlocker quiet(_slider);
    _slider->setValue(int(std::lround(clamped * kVolumeSteps)));
    show(clamped);
}

void NotificationSoundVolumeSetting::show(double value) {
    // An exact comparison works for the slider, whose lowest step is 0 / 20. A stored 0.004 would
    // read 0% and still show the speaker.
    _muted = value == 0;
    _icon->setPixmap(homeIcon(_muted ? HomeIcon::headsetOff : HomeIcon::speaker, AppColors::onSurface70(), 20)
                         .pixmap(20, 20));
    _percent->setText(QString::number(std::lround(value * 100)) + u'%');
    _slider->setToolTip(_percent->text());
}

QString NotificationSoundVolumeSetting::percentText() const {
    return _percent->text();
}

// The page uses the shared instances; the constructor below accepts any pair.
CallSoundsSetting::CallSoundsSetting(QWidget* parent)
    : CallSoundsSetting(CallSounds::instance(), CallRingtone::instance(), parent) {}

CallSoundsSetting::CallSoundsSetting(CallSounds& sounds, CallRingtone& ringtone, QWidget* parent)
    : QWidget(parent)
    , _sounds(sounds)
    , _ringtone(ringtone)
    , _ring(CallSounds::kDefaultName)
    , _ringback(CallSounds::kDefaultName) {
    setObjectName(QStringLiteral("call_sounds_setting"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    auto* heading = new QLabel(l10n::tr(QStringLiteral("call_sounds_title")).toUpper());
    QFont font = appFont(12);
    font.setWeight(QFont::DemiBold);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.8);
    heading->setFont(font);
    column->addWidget(heading);
    // Builds one picker row and stores its controls in the members passed by reference. `ring`
    // tells the incoming sound (true) from the outgoing one (false), here and in choose() and
    // togglePreview().
    const auto toneRow = [&](bool ring, QComboBox*& picker, QToolButton*& play) {
        auto* row = new QHBoxLayout;
        auto* label = new QLabel(
            l10n::tr(ring ? QStringLiteral("call_sound_incoming") : QStringLiteral("call_sound_outgoing")));
        label->setMinimumWidth(140);
        picker = new QComboBox;
        picker->setObjectName(ring ? QStringLiteral("call_sound_ring")
                                   : QStringLiteral("call_sound_ringback"));
        picker->setMinimumWidth(200);
        play = new QToolButton;
        play->setObjectName(ring ? QStringLiteral("call_sound_ring_play")
                                 : QStringLiteral("call_sound_ringback_play"));
        play->setAutoRaise(true);
        play->setCursor(Qt::PointingHandCursor);
        row->addWidget(label);
        row->addWidget(picker, 1);
        row->addWidget(play);
        column->addLayout(row);
        // activated comes only from the user's choice, not from the refilling in refresh().
        // `picker` and `ring` are captured by value because the handler runs long after this
        // lambda's parameters are gone.
        connect(picker, &QComboBox::activated, this, [this, picker, ring](int index) {
            // The item's data holds the stored name; its text is only a label, translated for the
            // custom sound.
            const QString name = picker->itemData(index).toString();
            if (!name.isEmpty())
                spawn(choose(name, ring), this, QStringLiteral("choosing a call sound"));
        });
        connect(play, &QToolButton::clicked, this, [this, ring] {
            // The member is read at the time of the click, so the preview follows the latest
            // choice.
            spawn(togglePreview(ring ? _ring : _ringback, ring), this,
                  QStringLiteral("previewing a call sound"));
        });
    };
    toneRow(true, _ringPicker, _ringPlay);
    toneRow(false, _ringbackPicker, _ringbackPlay);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    auto* uploadButton = new QPushButton(settingsButtonText(QStringLiteral("call_sound_upload")));
    uploadButton->setObjectName(QStringLiteral("call_sound_upload"));
    uploadButton->setProperty("variant", QStringLiteral("outlined"));
    uploadButton->setCursor(Qt::PointingHandCursor);
    connect(uploadButton, &QPushButton::clicked, this,
            [this] { spawn(upload(), this, QStringLiteral("uploading a call sound")); });
    _remove = new QPushButton(settingsButtonText(QStringLiteral("call_sound_remove_custom")));
    _remove->setObjectName(QStringLiteral("call_sound_remove"));
    _remove->setProperty("variant", QStringLiteral("text"));
    connect(_remove, &QPushButton::clicked, this, &CallSoundsSetting::removeCustom);
    buttons->addWidget(uploadButton);
    buttons->addWidget(_remove);
    buttons->addStretch(1);
    column->addLayout(buttons);
    _note = new QLabel;
    _note->setObjectName(QStringLiteral("call_sound_note"));
    _note->setWordWrap(true);
    _note->setFont(appFont(12));
    column->addWidget(_note);
    // Comes last because refresh() touches both pickers, both play buttons, the remove button and
    // the note, which must all exist by then.
    load();
}

// Ends a preview when the page goes away. The check leaves the ringtone alone when no preview is
// running.
CallSoundsSetting::~CallSoundsSetting() {
    if (_ringtone.previewName())
        _ringtone.stop();
}

// Replaces the widget's copies with what the store holds, at the start and again after the custom
// sound is removed.
void CallSoundsSetting::load() {
    _ring = _sounds.ringChoice();
    _ringback = _sounds.ringbackChoice();
    _customName = _sounds.customName();
    refresh();
}

// The custom entry comes last and is offered only while a custom sound is set.
QStringList CallSoundsSetting::options() const {
    QStringList names = CallSounds::builtInNames();
    if (_customName)
        names << CallSounds::kCustomName;
    return names;
}

// Built-in sounds are shown under their stored name. Only the custom one gets a translated text
// with its file name in it.
QString CallSoundsSetting::label(const QString& name) const {
    if (name == CallSounds::kCustomName)
        return l10n::trArgs(QStringLiteral("call_sound_custom"),
                            {{QStringLiteral("name"), _customName.value_or(QString())}});
    return name;
}

// Redraws everything from the chosen names, the custom name, the upload error and the running
// preview, so whoever changes one of these calls it afterwards.
void CallSoundsSetting::refresh() {
    const QStringList names = options();
    for (auto [picker, current] : {std::pair{_ringPicker, _ring}, std::pair{_ringbackPicker, _ringback}}) {
        // Clearing and refilling moves the current index several times; the blocker keeps those
        // steps silent.
        const QSignalBlocker quiet(picker);
        picker->clear();
        for (const QString& name : names)
            picker->addItem(label(name), name);
        // findData returns -1 for a name that isn't in the list. The picker then shows the first
        // entry instead of a blank, and the stored choice stays as it is.
        picker->setCurrentIndex(std::max(0, picker->findData(current)));
    }
    const std::optional<QString> previewing = _ringtone.previewName();
    for (auto [play, current] : {std::pair{_ringPlay, _ring}, std::pair{_ringbackPlay, _ringback}}) {
        // Compared by name, so if both rows use the same sound, both show the stop icon and either
        // button stops it.
        const bool stop = previewing && *previewing == current;
        play->setIcon(previewIcon(stop));
        play->setToolTip(
            l10n::tr(stop ? QStringLiteral("call_sound_stop") : QStringLiteral("call_sound_play")));
        play->setProperty("previewing", stop);
    }
    _remove->setVisible(_customName.has_value());
    const QColor color =
        _uploadError ? AppColors::statusText(AppColors::danger()) : AppColors::textTertiary();
    _note->setStyleSheet(QStringLiteral("color: %1;").arg(color.name(QColor::HexArgb)));
    // An upload error takes the hint's place until a later upload succeeds; choosing or removing a
    // sound doesn't clear it.
    _note->setText(_uploadError.value_or(l10n::tr(QStringLiteral("call_sound_upload_hint"))));
}

// The name is taken by value, so the coroutine holds its own copy even if the choice changes
// meanwhile.
QCoro::Task<> CallSoundsSetting::togglePreview(QString name, bool ring) {
    QPointer<CallSoundsSetting> self(this);
    // With no preview running the optional is empty and equals no name, so the click starts one. A
    // click on the other row, with a different sound, starts that sound without an explicit stop
    // here.
    if (_ringtone.previewName() == name) {
        _ringtone.stop();
    } else {
        // Started but not awaited, so the refresh below doesn't wait for the preview to finish.
        spawn(_ringtone.preview(name, ring), nullptr, QStringLiteral("previewing a call sound"));
    }
    if (self)
        refresh();
    // With no co_await in the body, this statement is what makes the function a coroutine.
    co_return;
}

QCoro::Task<> CallSoundsSetting::choose(QString name, bool ring) {
    QPointer<CallSoundsSetting> self(this);
    // The choice is stored before the wait, so it is kept even if the page closes during the
    // preview.
    if (ring) {
        _ring = name;
        _sounds.setRingChoice(name);
    } else {
        _ringback = name;
        _sounds.setRingbackChoice(name);
    }
    co_await _ringtone.preview(name, ring);
    // The widget may have been deleted during the wait, so no member is touched before this check.
    if (self)
        refresh();
}

QCoro::Task<> CallSoundsSetting::upload() {
    QPointer<CallSoundsSetting> self(this);
    const QString filter = QStringLiteral("MP3 (*.mp3)");
    QCoro::Task<std::optional<ChosenFile>> picking = pickSettingsFile(this, filter);
    const std::optional<ChosenFile> picked = co_await std::move(picking);
    // A closed page, a cancelled picker and an empty file all end here without a message, and an
    // earlier error stays on show.
    if (!self || !picked || picked->bytes.isEmpty())
        co_return;
    // A file of exactly the maximum size is still accepted.
    if (picked->bytes.size() > CallSounds::kMaxCustomBytes) {
        _uploadError = l10n::tr(QStringLiteral("call_sound_too_big"));
        refresh();
        co_return;
    }
    // On failure the custom name and both choices stay as they were, and only the note changes.
    if (!_sounds.setCustom(picked->name, picked->bytes)) {
        _uploadError = l10n::tr(QStringLiteral("call_sound_upload_failed"));
        refresh();
        co_return;
    }
    _uploadError.reset();
    // Set before choose(), whose refresh lists the custom entry and can select it only once this
    // name is present.
    _customName = picked->name;
    // A new upload becomes the incoming sound at once and is previewed; the outgoing choice stays.
    // The refresh that clears an old error also runs in there, after the preview wait.
    co_await choose(CallSounds::kCustomName, true);
}

void CallSoundsSetting::removeCustom() {
    // Playback stops before its sound is removed. load() then reads the choices again, as one of
    // them may have been the custom sound.
    _ringtone.stop();
    _sounds.removeCustom();
    load();
}

SettingsNotificationsTab::SettingsNotificationsTab(SettingsScreen& screen, QWidget* parent)
    : QWidget(parent)
    , _screen(screen) {
    setObjectName(QStringLiteral("settings_page_notifications"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(32, 32, 32, 32);
    column->setSpacing(0);
    for (const PushRowText& text : kPushRows) {
        const QString key = QString::fromLatin1(text.key);
        auto* row = new SwitchRow(l10n::tr(QString::fromLatin1(text.title)),
                                  l10n::tr(QString::fromLatin1(text.subtitle)));
        row->setObjectName(key + QStringLiteral("_row"));
        row->toggle()->setObjectName(key);
        // clicked comes only from the user, whereas toggled would also fire for the setChecked
        // calls in refresh() and save each value again.
        connect(row->toggle(), &QAbstractButton::clicked, this, [this, key](bool on) {
            spawn(_screen.setPushPref(key, on), &_screen, QStringLiteral("saving a push setting"));
        });
        _rows.insert(key, row);
        column->addWidget(row);
        if (key == u"push_all")
            column->addWidget(settingsDivider(32));
    }
    column->addWidget(settingsGap(16));
    column->addWidget(settingsHint(l10n::tr(QStringLiteral("notif_per_server_hint"))));
    column->addWidget(settingsDivider(48));
    column->addWidget(settingsHeading(l10n::tr(QStringLiteral("notif_sounds"))));
    column->addWidget(settingsGap(16));
    column->addWidget(new QLabel(l10n::tr(QStringLiteral("notif_sound_volume"))));
    // Dragging updates the screen's value at each step, and letting go commits the last one.
    _volume = new NotificationSoundVolumeSetting(
        _screen.state().notificationSoundVolume,
        [this](double value) { _screen.setNotificationSoundVolume(value); },
        [this](double value) { _screen.commitNotificationSoundVolume(value); });
    column->addWidget(_volume);
    column->addWidget(settingsHint(l10n::tr(QStringLiteral("notif_sound_volume_desc"))));
    column->addWidget(settingsGap(24));
    // Loads its own state, and the tab's refresh() doesn't touch it.
    column->addWidget(new CallSoundsSetting);
    column->addStretch(1);
    outer->addWidget(plainScrollArea(content));
    connect(&_screen, &SettingsScreen::stateChanged, this, &SettingsNotificationsTab::refresh);
    // The switches are created without a value, so this first call sets them before any
    // stateChanged arrives.
    refresh();
}

void SettingsNotificationsTab::refresh() {
    const bool all = _screen.pushEnabled(QStringLiteral("push_all"));
    for (auto it = _rows.cbegin(); it != _rows.cend(); ++it) {
        it.value()->toggle()->setChecked(_screen.pushEnabled(it.key()));
        // With push_all off, its own row stays enabled so that it can be switched on again. The
        // other rows are disabled but still show the value of their own key.
        it.value()->setRowEnabled(it.key() == u"push_all" || all);
    }
    _volume->setValue(_screen.state().notificationSoundVolume);
}

} // namespace belmiq
