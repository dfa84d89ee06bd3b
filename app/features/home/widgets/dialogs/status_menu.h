#pragma once

#include <QDialog>
#include <QString>
#include <functional>

namespace belmiq {

// The label key of a status value; anything unknown reads as online.
QString statusLabelKey(const QString& status);

// The presence menu over the account corner: online, then away, busy and invisible with their
// dots; a pick reports the value and closes the menu, a click outside closes it.
class StatusMenu : public QDialog {
    Q_OBJECT
public:
    static constexpr int kMaxWidth = 280;
    static constexpr qreal kMenuRadius = 10;

    StatusMenu(const QString& current, std::function<void(QString)> onStatusChanged,
               QWidget* parent = nullptr);

    // Places the menu over the bottom start corner of `window`.
    void placeOver(QWidget* window);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::function<void(QString)> _onStatusChanged;
};

} // namespace belmiq
