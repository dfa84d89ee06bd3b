#pragma once

#include <QAbstractButton>
#include <QString>

class QLabel;

namespace belmiq {

// An on/off switch in the theme's colours: a track with a round knob, primary when on.
class SettingsSwitch : public QAbstractButton {
    Q_OBJECT
public:
    explicit SettingsSwitch(QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    bool _hovered = false;
};

// A row of a title, an optional subtitle under it and the switch at the end. A disabled row
// dims its texts and takes no clicks; its switch still shows its value. A click on the texts
// toggles like one on the switch.
class SwitchRow : public QWidget {
    Q_OBJECT
public:
    SwitchRow(const QString& title, const QString& subtitle = {}, QWidget* parent = nullptr);
    SettingsSwitch* toggle() const { return _switch; }
    void setRowEnabled(bool enabled);
    bool rowEnabled() const { return _enabled; }
    void setTexts(const QString& title, const QString& subtitle);

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void restyle();

    QLabel* _title;
    QLabel* _subtitle;
    SettingsSwitch* _switch;
    bool _enabled = true;
};

} // namespace belmiq
