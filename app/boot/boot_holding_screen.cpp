/*
 * Draws a dark page with a turning arc and the name of the step that holds up the boot. The
 * colours come from a palette set here, so the page needs no style sheet. A timer moves the arc,
 * so it turns only while the event loop runs.
 */
#include "boot/boot_holding_screen.h"

#include <QLabel>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

namespace belmiq {

namespace {

class Spinner : public QWidget {
public:
    explicit Spinner(QWidget* parent)
        : QWidget(parent) {
        setFixedSize(28, 28);
        auto* timer = new QTimer(this);
        connect(timer, &QTimer::timeout, this, [this] {
            // Twelve ticks of 30 degrees make one turn, 960 ms at 80 ms each; the remainder keeps
            // the angle between 0 and 330.
            _angle = (_angle + 30) % 360;
            update();
        });
        timer->start(80);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(QColor(0xB0, 0xB4, 0xC0), 3, Qt::SolidLine, Qt::RoundCap));
        // Qt counts in sixteenths of a degree, counter-clockwise, so the minus sign turns the arc
        // clockwise: at 30 it starts at -480. The inset keeps the 3 pixel pen inside the widget.
        painter.drawArc(rect().adjusted(3, 3, -3, -3), -_angle * 16, 270 * 16);
    }

private:
    int _angle = 0;
};

} // namespace

BootHoldingScreen::BootHoldingScreen(const QString& step, QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("boot_holding_screen"));
    setAutoFillBackground(true);
    QPalette dark = palette();
    dark.setColor(QPalette::Window, QColor(0x12, 0x13, 0x17));
    dark.setColor(QPalette::WindowText, QColor(0xE6, 0xE7, 0xEB));
    setPalette(dark);

    auto* layout = new QVBoxLayout(this);
    layout->addStretch();
    layout->addWidget(new Spinner(this), 0, Qt::AlignHCenter);
    auto* title = new QLabel(QStringLiteral("Belmiq is still starting"), this);
    auto* waiting = new QLabel(QStringLiteral("waiting on: ") + step, this);
    waiting->setObjectName(QStringLiteral("boot_holding_step"));
    waiting->setTextInteractionFlags(Qt::TextSelectableByMouse);
    for (QLabel* label : {title, waiting})
        layout->addWidget(label, 0, Qt::AlignHCenter);
    layout->addStretch();
}

} // namespace belmiq
