#pragma once

// The order controls of a marble game: MUSTER, ATTACK and MOVE bound to an action picker with the
// hint of the current step, and in an amount step the control that chooses how many soldiers go.

#include <QAbstractButton>
#include <QWidget>

class QBoxLayout;
class QLabel;
class QSlider;
class QPushButton;

namespace belmiq {

class MarbleActionPicker;
enum class MarbleActionStep;

namespace marble_actions {
QColor musterColor();
QColor attackColor();
QColor moveColor();
// The action colour of a step: attack, move or muster.
QColor stepColor(MarbleActionStep step);
} // namespace marble_actions

// One order button; painted in its action colour of the moment (the theme's for mustering), active
// while its action is being picked.
class MarbleActionButton : public QAbstractButton {
    Q_OBJECT
public:
    MarbleActionButton(const QString& key, const QString& label, int glyph, QColor (*color)(),
                       QWidget* parent = nullptr);
    void setActive(bool active);
    void setLook(bool compact, bool thumb);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_glyph;
    QColor (*m_color)();
    bool m_active = false;
    bool m_compact = false;
    bool m_thumb = false;
};

class MarbleAmountControl : public QWidget {
    Q_OBJECT
public:
    explicit MarbleAmountControl(MarbleActionPicker& picker, QWidget* parent = nullptr);
    void refresh();

private:
    MarbleActionPicker& m_picker;
    QLabel* m_title;
    QLabel* m_count;
    QSlider* m_slider;
    QList<QPushButton*> m_quick;
    QLabel* m_from;
    QPushButton* m_confirm;
};

class MarbleActionBar : public QWidget {
    Q_OBJECT
public:
    MarbleActionBar(MarbleActionPicker& picker, bool thumb, QWidget* parent = nullptr);
    // Whether orders may be given now; disabled buttons do nothing, the hint stays.
    void setOrdersEnabled(bool enabled);
    // The round clock stands after the buttons; the status takes the hint's place while the
    // step has no hint. Either may be null. The bar takes both as children.
    void setRoundParts(QWidget* clock, QWidget* status);
    void refresh();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    MarbleActionPicker& m_picker;
    bool m_thumb;
    bool m_enabled = true;
    QWidget* m_bar;
    MarbleActionButton* m_muster;
    MarbleActionButton* m_attack;
    MarbleActionButton* m_move;
    QLabel* m_hint;
    QBoxLayout* m_buttonRow = nullptr;
    QBoxLayout* m_hintHolder = nullptr;
    QWidget* m_status = nullptr;
    MarbleAmountControl* m_amount;
};

} // namespace belmiq
