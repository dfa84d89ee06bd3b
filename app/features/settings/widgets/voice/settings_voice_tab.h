#pragma once

#include "features/settings/widgets/voice/voice_settings_model.h"

#include <QAbstractButton>
#include <QHash>
#include <QWidget>

class QComboBox;
class QLabel;
class QPushButton;
class QSlider;
class QToolButton;
class QVBoxLayout;

namespace belmiq {

class SettingsScreen;
class SwitchRow;

// The level of the running microphone test: an 8 px bar with round ends, red above 0.8,
// orange above 0.5, else the primary colour; empty while no test runs.
class MicLevelMeter : public QWidget {
    Q_OBJECT
public:
    explicit MicLevelMeter(QWidget* parent = nullptr);
    void setLevel(double level);
    double level() const { return _level; }
    static QColor colorFor(double level);
    QSize sizeHint() const override { return {200, 8}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double _level = 0;
};

// One selectable voice input profile: its icon, title and description; the chosen one has a
// 2 px primary border, a light primary tint and a check mark at its end.
class VoiceProfileTile : public QAbstractButton {
    Q_OBJECT
public:
    VoiceProfileTile(QString profile, QString title, QString description, QWidget* parent = nullptr);
    const QString& profile() const { return _profile; }
    void setSelected(bool selected);
    bool isSelected() const { return _selected; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QString _profile;
    QString _title;
    QString _description;
    bool _selected = false;
    bool _hovered = false;
};

// The settings dialog's Voice tab: microphone and speaker, their volumes, the microphone test,
// the input profile, the reset, the push-to-talk switches and the three key bindings.
class SettingsVoiceTab : public QWidget {
    Q_OBJECT
public:
    explicit SettingsVoiceTab(SettingsScreen& screen, QWidget* parent = nullptr);

    VoiceSettingsModel& model() const { return _model; }

private:
    void build();
    void refresh();
    QWidget* deviceColumn(const QString& titleKey, QComboBox*& picker, bool input);
    QWidget* volumeRow(QSlider*& slider, QLabel*& percent, bool input);
    QWidget* keyRow(VoiceHotKeyKind kind, const QString& labelKey);
    void rebind(VoiceHotKeyKind kind, const QString& title);

    SettingsScreen& _screen;
    VoiceSettingsModel& _model;
    QWidget* _loadingView = nullptr;
    QWidget* _content = nullptr;
    QComboBox* _inputPicker = nullptr;
    QComboBox* _outputPicker = nullptr;
    QSlider* _inputSlider = nullptr;
    QLabel* _inputPercent = nullptr;
    QSlider* _outputSlider = nullptr;
    QLabel* _outputPercent = nullptr;
    QPushButton* _testButton = nullptr;
    QToolButton* _monitor = nullptr;
    MicLevelMeter* _meter = nullptr;
    QList<VoiceProfileTile*> _tiles;
    SwitchRow* _muteSounds = nullptr;
    SwitchRow* _pushToTalk = nullptr;
    QWidget* _pttKeyRow = nullptr;
    QHash<int, QLabel*> _keyBoxes;
    QHash<int, QPushButton*> _unbindButtons;
};

// A field's title above a control of the voice and video tabs.
QLabel* voiceFieldTitle(const QString& key);
// Shows `choices` in a device picker with `selected` chosen; a device not listed shows as the
// default, and stays stored.
void fillDevicePicker(QComboBox* picker, const QList<VoiceDeviceChoice>& choices, const QString& selected);

// The label of a bound key: the toolkit's name for it, else "Key " and the id.
QString voiceKeyLabel(qint64 keyId);

} // namespace belmiq
