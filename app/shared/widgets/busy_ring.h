#pragma once

#include <QWidget>

namespace belmiq {

// A turning progress ring in the accent colour, `diameter` across and centred in the widget (which
// may be given a larger box to line up with its neighbours). It turns only while shown.
class BusyRing : public QWidget {
    Q_OBJECT
public:
    explicit BusyRing(int diameter, int stroke = 2, QWidget* parent = nullptr);
    ~BusyRing() override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void stop();

    int _diameter;
    int _stroke;
    int _timer = 0;
};

} // namespace belmiq
