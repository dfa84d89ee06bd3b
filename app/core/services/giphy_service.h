#pragma once

#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

namespace belmiq {

struct Gif {
    QString url;        // the GIF to send
    QString previewUrl; // a smaller rendition for the picker grid
};

struct GifResults {
    QList<Gif> gifs;
    QString provider; // empty when the request failed
};

// The composer's GIF picker, through the core server's proxy of the GIF provider (the client
// holds no key of its own). Any failure, self-hosted mode included, gives empty results.
class GiphyService {
public:
    static QCoro::Task<GifResults> getTrendingGifs();
    static QCoro::Task<GifResults> searchGifs(QString query);
};

} // namespace belmiq
