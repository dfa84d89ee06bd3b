#pragma once

#include "core/utils/platform/server_origins.h"

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QHash>
#include <QHttpServer>
#include <QHttpServerResponse>
#include <QImage>
#include <QTcpServer>

namespace belmiq::testing {

// Pictures over loopback HTTP for views that load images: "/img/<name>" answers the stored
// bytes, or 404 for an unknown name; every request is counted by name.
class PictureServer {
public:
    PictureServer() {
        _http.route("/img/<arg>", [this](const QString& name) {
            ++hits[name];
            if (!pictures.contains(name))
                return QHttpServerResponse(QHttpServerResponder::StatusCode::NotFound);
            return QHttpServerResponse("image/png", pictures.value(name));
        });
        _tcp.listen(QHostAddress::LocalHost);
        _http.bind(&_tcp);
        // Pictures of the app's own server, which may sit on this machine.
        server_origins::add(url(QString()));
    }

    QString url(const QString& name) const {
        return QStringLiteral("http://127.0.0.1:%1/img/%2").arg(_tcp.serverPort()).arg(name);
    }

    static QByteArray png(const QColor& color, QSize size = QSize(8, 8)) {
        QImage image(size, QImage::Format_ARGB32);
        image.fill(color);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        image.save(&buffer, "PNG");
        return bytes;
    }

    QHash<QString, QByteArray> pictures;
    QHash<QString, int> hits;

private:
    QHttpServer _http;
    QTcpServer _tcp;
};

} // namespace belmiq::testing
