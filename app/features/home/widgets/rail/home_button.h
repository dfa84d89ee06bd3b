#pragma once

#include "features/home/widgets/rail/rail_item.h"

#include <QString>

#include <optional>

namespace belmiq {

class AppLogo;

// The rail's first row in core mode: the app logo with the selection pill and the count of
// unread direct messages. A click asks to go home.
class HomeButton : public RailItem {
    Q_OBJECT
public:
    static constexpr int kHeight = 64;
    static constexpr int kLogoSide = 48;

    explicit HomeButton(QWidget* parent = nullptr);

    // `homeViewShown`: home is up and it is not the discover page.
    void setState(bool homeViewShown, bool showHome, qint64 dmUnreadTotal);

    int pillTarget() const { return int(_pill.target()); }
    qreal logoOpacityTarget() const { return _logoOpacity.target(); }
    std::optional<QString> badgeText() const { return _badge; }
    QRectF logoRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    RailTween _pill;
    RailTween _logoOpacity;
    std::optional<QString> _badge;
    AppLogo* _logo;
};

} // namespace belmiq
