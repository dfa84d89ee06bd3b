#pragma once

#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;

namespace belmiq {

// A call to action: icon, label and a chevron; tinted while the mouse is over it.
class RivovurCtaCard : public QWidget {
    Q_OBJECT
public:
    RivovurCtaCard(QString iconText, std::function<void()> onTap, QWidget* parent = nullptr);

    void setLabel(const QString& label);
    bool isHovered() const { return _hovered; }
    QSize sizeHint() const override { return {320, 56}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QString _icon;
    QString _label;
    std::function<void()> _onTap;
    bool _hovered = false;
};

// Self-hosted mode with no server selected: connect to one, or go back to a core account.
class RivovurWelcomeLanding : public QWidget {
    Q_OBJECT
public:
    RivovurWelcomeLanding(std::function<void()> onConnect, std::function<void()> onBackToCore,
                          QWidget* parent = nullptr);
};

} // namespace belmiq
