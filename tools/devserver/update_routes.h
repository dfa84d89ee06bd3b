#pragma once

#include <QByteArray>
#include <QHttpServer>
#include <QString>
#include <QUrl>

#include <functional>

namespace belmiq::devserver {

// What the download site offers to directly installed copies: one version and its installer.
struct UpdateDownloads {
    QString version = QStringLiteral("0.0.1");
    QByteArray installer = QByteArrayLiteral("devserver installer\n");
    int manifestRequests = 0;
    int installerRequests = 0;

    QString installerName() const { return QStringLiteral("Belmiq-%1-windows-x64-setup.exe").arg(version); }
};

// "/downloads/windows/latest.json" describing the installer served beside it (its address on
// this server, its length and SHA-256), and "/_test/update" to offer another version
// ({"version": "2.0.0", "installer": "bytes as text"}). Clients take the manifest only over
// https, so these are for a server started with TLS.
void addUpdateRoutes(QHttpServer& http, UpdateDownloads& downloads, std::function<QUrl()> baseUrl);

} // namespace belmiq::devserver
