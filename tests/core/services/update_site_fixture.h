#pragma once

#include "core/api/certificate_pinning.h"
#include "core/api/trust_store.h"
#include "core/services/direct_update_service.h"
#include "core/utils/secure_storage.h"
#include "tests/core/api/await_task.h"
#include "tests/support/sealed_environment.h"
#include "tools/devserver/tls_identity.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QFile>
#include <QHttpServer>
#include <QTemporaryDir>

#include <optional>

namespace belmiq::testing {

// Trusts one self-signed certificate of a loopback port for the life of the object.
class PinnedLoopbackCertificate {
public:
    PinnedLoopbackCertificate(quint16 port, const QSslCertificate& certificate) {
        SecureStorage::setInstance(&_secure);
        TrustStore::setInstance(&_trust);
        awaitTask(_trust.pin(QStringLiteral("127.0.0.1:%1").arg(port), TrustStore::fingerprintOf(certificate)));
        installCertificatePinning();
    }
    ~PinnedLoopbackCertificate() {
        TrustStore::setInstance(nullptr);
        SealedEnvironment::restoreSecureStorage();
    }

private:
    MemorySecureStorage _secure;
    TrustStore _trust;
};

// The download site on loopback over HTTPS, its certificate pinned: one manifest and the
// installer it names, each replaceable by a test.
class UpdateSite {
public:
    UpdateSite()
        : _identity(devserver::TlsIdentity::generate()) {
        _http.sslSetup(_identity.certificate, _identity.privateKey);
        _port = _http.listen(QHostAddress::LocalHost);
        _http.route(DirectUpdateService::kManifestPath, [this] {
            ++manifestRequests;
            return QHttpServerResponse("application/json", manifestBody, manifestStatus);
        });
        _http.route("/files/setup.exe", [this] {
            ++installerRequests;
            return QHttpServerResponse("application/octet-stream", installerBody, installerStatus);
        });
        _pin.emplace(_port, _identity.certificate);
    }

    QUrl manifestUrl() const {
        QUrl url = DirectUpdateService::manifestUrlFor(QStringLiteral("127.0.0.1"));
        url.setPort(_port);
        return url;
    }
    QString installerUrl() const { return QStringLiteral("https://127.0.0.1:%1/files/setup.exe").arg(_port); }

    static QString sha256Of(const QByteArray& bytes) {
        return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
    }

    // Offers `version` as the installer now served, with its true length and digest.
    void offer(const QString& version, const QByteArray& installer) {
        installerBody = installer;
        manifestBody = QStringLiteral(R"({"version":"%1","url":"%2","sha256":"%3","size":%4})")
                           .arg(version, installerUrl(), sha256Of(installer))
                           .arg(installer.size())
                           .toUtf8();
    }
    UpdateManifest manifestFor(const QString& version, const QByteArray& installer) const {
        return {version, QUrl(installerUrl()), sha256Of(installer), installer.size()};
    }

    QByteArray manifestBody;
    QHttpServerResponder::StatusCode manifestStatus = QHttpServerResponder::StatusCode::Ok;
    QByteArray installerBody;
    QHttpServerResponder::StatusCode installerStatus = QHttpServerResponder::StatusCode::Ok;
    int manifestRequests = 0;
    int installerRequests = 0;

private:
    devserver::TlsIdentity _identity;
    QHttpServer _http;
    quint16 _port = 0;
    std::optional<PinnedLoopbackCertificate> _pin;
};

// A file that stands in for the installer: a script that writes its arguments, one a line,
// to "arguments" beside it.
inline QString writeRecordingInstaller(const QString& folder, const QString& path) {
    QFile script(path);
    script.open(QIODevice::WriteOnly);
    script.write(QStringLiteral("#!/bin/sh\nfor a in \"$@\"; do echo \"$a\"; done > '%1/arguments'\n").arg(folder).toUtf8());
    script.close();
    script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return path;
}

} // namespace belmiq::testing
