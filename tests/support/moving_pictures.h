#pragma once

#include "core/cache/cache_manager.h"
#include "core/utils/clock.h"
#include "shared/widgets/cached_image.h"
#include "tests/support/gif_bytes.h"
#include "tests/support/wait.h"

#include <QApplication>
#include <QColor>
#include <QEvent>
#include <QHash>
#include <QImage>
#include <QObject>
#include <QString>
#include <QUrl>
#include <QWidget>
#include <cstdlib>

namespace belmiq::testing {

namespace moving_pictures_detail {
inline QCoro::Task<QByteArray> serve(const QHash<QString, QByteArray>* pictures, QHash<QString, int>* asked,
                                     QUrl url) {
    ++(*asked)[url.toString()];
    co_return pictures->value(url.toString());
}
} // namespace moving_pictures_detail

// The process's image store, for as long as this lives, answers from memory: each address it
// downloads is counted, so a view that fetched a picture itself, or twice, shows. Interface
// effects are on (moving pictures move) and no avatar is remembered as failed. Time the
// animations with a ManualClock set before this.
class MovingPictures {
public:
    static constexpr qint64 kFrameMs = 100;

    MovingPictures()
        : store([this](QUrl url, qint64) { return moving_pictures_detail::serve(&pictures, &asked, url); }) {
        effectsWere = QApplication::isEffectEnabled(Qt::UI_General);
        QApplication::setEffectEnabled(Qt::UI_General, true);
        CacheManager::instance().failedAvatarUrls.clear();
        ImageStore::setInstance(&store);
    }
    ~MovingPictures() {
        ImageStore::setInstance(nullptr);
        QApplication::setEffectEnabled(Qt::UI_General, effectsWere);
    }

    // The address of an avatar that moves for everyone (a capped ".anim.gif"): one frame of
    // kFrameMs per colour, looping.
    QString moving(const QString& name, const QList<QColor>& colours) {
        const QString url = QStringLiteral("https://img.test/") + name + QStringLiteral(".anim.gif");
        pictures.insert(url, animatedGif(int(colours.size()), colours, int(kFrameMs / 10)));
        return url;
    }

    QHash<QString, QByteArray> pictures;
    QHash<QString, int> asked;
    ImageStore store;
    bool effectsWere = true;
};

// How many times a widget has been painted since this began to count.
class PaintCount : public QObject {
public:
    explicit PaintCount(QWidget* widget) { widget->installEventFilter(this); }
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

// Whether `widget`, showing a moving picture, is painted again by itself once the next frame is
// due on `clock`, and not while the frame stays.
inline bool repaintsOnNextFrame(QWidget& widget, ManualClock& clock) {
    PaintCount counted(&widget);
    QCoreApplication::processEvents();
    const int settled = counted.paints;
    QCoreApplication::processEvents();
    if (counted.paints != settled)
        return false;
    clock.advance(MovingPictures::kFrameMs);
    return waitUntil([&] { return counted.paints > settled; });
}

// Whether `colour` is close to `wanted` (pictures are scaled and anti-aliased).
inline bool looksLike(const QColor& colour, const QColor& wanted) {
    return std::abs(colour.red() - wanted.red()) < 40 && std::abs(colour.green() - wanted.green()) < 40 &&
           std::abs(colour.blue() - wanted.blue()) < 40;
}

} // namespace belmiq::testing
