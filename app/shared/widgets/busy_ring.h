#pragma once

#include <QColor>
#include <QWidget>

#include <optional>

namespace belmiq {

// A turning progress ring in the accent colour, `diameter` across and centred in the widget (which
// may be given a larger box to line up with its neighbours). It turns only while shown.
class BusyRing : public QWidget {
    Q_OBJECT
public:
    explicit BusyRing(int diameter, int stroke = 2, QWidget* parent = nullptr);
    ~BusyRing() override;

    // The turning arc's colour, the accent unless set; white reads on a filled button.
    void setArcColor(const QColor& color);

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void stop();

    int _diameter;
    int _stroke;
    int _timer = 0;
    std::optional<QColor> _arcColor;
};

} // namespace belmiq
