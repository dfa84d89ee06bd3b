#pragma once

#include <QHash>
#include <QWidget>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

class QComboBox;
class QLabel;
class QPushButton;
class QSlider;
class QToolButton;

namespace belmiq {

class CallRingtone;
class CallSounds;
class SettingsScreen;
class SwitchRow;

// The notification volume: its icon, a slider from 0 to 1 in 20 steps and the percentage.
// `onChanged` follows the slider as it moves, `onChangeEnd` gets the value it was released at.
class NotificationSoundVolumeSetting : public QWidget {
    Q_OBJECT
public:
    NotificationSoundVolumeSetting(double value, std::function<void(double)> onChanged,
                                   std::function<void(double)> onChangeEnd, QWidget* parent = nullptr);
    void setValue(double value);
    QSlider* slider() const { return _slider; }
    QString percentText() const;
    bool showsMuted() const { return _muted; }

private:
    void show(double value);

    QLabel* _icon;
    QSlider* _slider;
    QLabel* _percent;
    bool _muted = false;
};

// The ring and ringback tones: a picker and a preview button for each, the upload of a custom
// MP3 (3 MiB at most) and its removal.
class CallSoundsSetting : public QWidget {
    Q_OBJECT
public:
    explicit CallSoundsSetting(QWidget* parent = nullptr);
    ~CallSoundsSetting() override;
    CallSoundsSetting(CallSounds& sounds, CallRingtone& ringtone, QWidget* parent = nullptr);

    QString ring() const { return _ring; }
    QString ringback() const { return _ringback; }
    std::optional<QString> customName() const { return _customName; }
    std::optional<QString> uploadError() const { return _uploadError; }

    QCoro::Task<> upload();
    QCoro::Task<> choose(QString name, bool ring);
    QCoro::Task<> togglePreview(QString name, bool ring);
    void removeCustom();

private:
    void load();
    void refresh();
    QStringList options() const;
    QString label(const QString& name) const;

    CallSounds& _sounds;
    CallRingtone& _ringtone;
    QString _ring;
    QString _ringback;
    std::optional<QString> _customName;
    std::optional<QString> _uploadError;
    QComboBox* _ringPicker;
    QComboBox* _ringbackPicker;
    QToolButton* _ringPlay;
    QToolButton* _ringbackPlay;
    QPushButton* _remove;
    QLabel* _note;
};

// The push switches of the account (the master switch and four kinds), then this computer's
// sounds: the notification volume and the call sounds.
class SettingsNotificationsTab : public QWidget {
    Q_OBJECT
public:
    explicit SettingsNotificationsTab(SettingsScreen& screen, QWidget* parent = nullptr);

private:
    void refresh();

    SettingsScreen& _screen;
    QHash<QString, SwitchRow*> _rows;
    NotificationSoundVolumeSetting* _volume;
};

} // namespace belmiq
