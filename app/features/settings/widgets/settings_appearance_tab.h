#pragma once

#include <QWidget>

class QVBoxLayout;

namespace belmiq {

class SettingsScreen;
class SwitchRow;
class SegmentedTabs;

// Brightness mode, colour theme (with the custom theme's two colours) and the rail switch. The
// page is built from the dialog's state and the application's brightness on every change.
class SettingsAppearanceTab : public QWidget {
    Q_OBJECT
public:
    explicit SettingsAppearanceTab(SettingsScreen& screen, QWidget* parent = nullptr);

private:
    void rebuild();

    SettingsScreen& _screen;
    QVBoxLayout* _column;
    QWidget* _content = nullptr;
};

// Launch at login, sharing the game being played, who may join from it and the game library.
class SettingsGeneralTab : public QWidget {
    Q_OBJECT
public:
    explicit SettingsGeneralTab(SettingsScreen& screen, QWidget* parent = nullptr);

private:
    void refresh();

    SettingsScreen& _screen;
    SwitchRow* _autostart;
    SwitchRow* _activity;
    QWidget* _joinBlock;
    SegmentedTabs* _visibility;
};

} // namespace belmiq
