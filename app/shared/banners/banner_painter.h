#pragma once

#include <QStringList>

class QPainter;
class QRectF;

namespace belmiq {

struct BannerItem;

// Draws a banner waving in the wind into `rect` at time `t` (seconds): its flat face, cut into
// vertical strips shifted by a travelling wave that grows towards the fly end, under a band of
// light and shade. `wind` scales the swing and the shading (0 gives a still, unshaded flag).
void paintBanner(QPainter& painter, const QRectF& rect, const BannerItem& item, double t, double wind = 1.0);

// Diagnostics for tests: the keys of the cached still faces (least recently used first) and
// how many faces have been rendered so far.
QStringList bannerStillFaceKeys();
qint64 bannerFacesDrawn();

} // namespace belmiq
