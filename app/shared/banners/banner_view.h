#pragma once

#include "shared/banners/banner_catalog.h"

#include <QColor>
#include <QObject>
#include <QWidget>

class QPainter;

#include <functional>
#include <optional>

namespace belmiq {

// The moment a still banner shows: 0.12 s for storm (a lightning flash), 0.9 s otherwise.
double bannerStillTime(const std::optional<QString>& bannerId);

// The time a banner is painted at: its still moment, and while animating the still moment
// plus the time since the run started, on the app's Clock at about 60 ticks a second.
class BannerClock : public QObject {
    Q_OBJECT
public:
    explicit BannerClock(double stillTime, QObject* parent = nullptr);
    ~BannerClock() override;

    // Switching off freezes at the still moment; switching on starts again from it.
    void setRunning(bool running);
    bool isRunning() const { return _timer != 0; }
    void setStillTime(double stillTime);
    double time() const { return _time; }

signals:
    void ticked();

private:
    double _stillTime;
    double _time;
    qint64 _startedMs = 0;
    int _timer = 0;
};

// One catalogue banner waving in its box; shows nothing and takes no space for an unknown id.
// Animated banners only tick while the view is visible.
class BannerView : public QWidget {
    Q_OBJECT
public:
    BannerView(const QString& bannerId, bool animate, double wind = 1.0, double borderRadius = 0,
               QWidget* parent = nullptr);

    void setAnimate(bool animate);
    double time() const { return _clock->time(); }
    bool isTicking() const { return _clock->isRunning(); }
    bool isEmpty() const { return _item == nullptr; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void syncClock();

    const BannerItem* _item;
    bool _animate;
    double _wind;
    double _borderRadius;
    BannerClock* _clock;
};

// The colour laid over a banner behind text so the text stays readable, or none.
std::optional<QColor> bannerVeil(const BannerItem& item);

// Paints `item` as a row's backdrop into `box`: fading out from the leading edge with `strength`
// as its opacity there, veiled where the text needs it, at banner time `time`.
void paintBannerBackdrop(QPainter& painter, const QRectF& box, const BannerItem& item, double time,
                         double borderRadius, double strength, bool rightToLeft);

// Lays the banner a user wears behind a row: fading out from the leading edge, veiled where
// the text needs it, moving only while the pointer is over the row. Just the child when the
// user wears no banner; follows bannerChanges().
class BannerBackdrop : public QWidget {
    Q_OBJECT
public:
    BannerBackdrop(const std::optional<QString>& userId, QWidget* child, double borderRadius, double strength,
                   QWidget* parent = nullptr);

    // Lays another user's banner behind the child.
    void setUserId(const std::optional<QString>& userId);
    // The banner shown now, if any.
    const BannerItem* shownBanner() const;
    bool isHovering() const { return _hovering; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    std::optional<QString> _userId;
    double _borderRadius;
    double _strength;
    bool _hovering = false;
    BannerClock* _clock;
};

// A selectable tile with a small banner and its name, for banner grids.
class BannerChip : public QWidget {
    Q_OBJECT
public:
    BannerChip(const BannerItem& item, bool selected, std::function<void()> onTap, QWidget* trailing = nullptr,
               QWidget* parent = nullptr);

    bool isBannerMoving() const { return _clock->isRunning(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void syncClock();

    BannerItem _item;
    bool _selected;
    std::function<void()> _onTap;
    bool _hovering = false;
    BannerClock* _clock;
};

} // namespace belmiq
