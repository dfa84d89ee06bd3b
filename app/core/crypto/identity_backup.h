#pragma once

#include <QByteArray>
#include <QString>

#include <QCoro/QCoroTask>

namespace belmiq {

// The identity seed sealed under a key stretched from the recovery phrase (Argon2id with
// this version's parameters, on a worker): the base64 BackupEnvelope. Throws
// EnvelopeException "seed is N bytes, want 32".
QCoro::Task<QString> wrapIdentitySeed(QString phrase, QByteArray seed);

// The seed of a backup, opened with the parameters the backup names. A wrong phrase is
// DecryptionFailure "identity backup"; a malformed backup, or one that asks for more memory
// or iterations than a backup may, is EnvelopeException.
QCoro::Task<QByteArray> unwrapIdentitySeed(QString backup, QString phrase);

} // namespace belmiq
