#pragma once

#include "core/crypto/e2ee_environment.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMap>
#include <QObject>
#include <QSet>
#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>
#include <variant>

namespace belmiq {

class E2eeService;
class IdentityPinStore;
class KeysApi;
struct MyConversationKey;

struct ConvKeyReady {
    qint64 epoch = 0;
    QByteArray key;
};
struct ConvKeyPeerChanged {
    QString peerId;
};
struct ConvKeyBlocked {
    QString reason;
};
struct ConvKeyNotApplicable {};
struct ConvKeyNoPeer {};
struct ConvKeyPeerNotReady {};
using ConvKeyState =
    std::variant<ConvKeyReady, ConvKeyPeerChanged, ConvKeyBlocked, ConvKeyNotApplicable, ConvKeyNoPeer, ConvKeyPeerNotReady>;

struct ConvKeyOptions {
    bool isSelf = false;
    bool mayMint = true;
    QSet<qint64> neededEpochs;
    bool peerLeft = false;
};

// The keys of direct conversations: finds, opens or mints the key a message goes out
// under, checks the peer against the pins, keeps opened keys by epoch for reading and a copy
// of the own key rows in a file of their own for when the directory cannot be reached.
class ConversationKeyStore : public QObject {
    Q_OBJECT
public:
    static ConversationKeyStore& instance();
    ConversationKeyStore(E2eeEnvironment environment, KeysApi& keys, IdentityPinStore& pins, E2eeService& service);

    // A conversation counts as known to be encrypted when the caller says so, when own key
    // rows of it are cached here, or when its peer's identity is pinned: then no answer of
    // the directory turns it into plain text.
    QCoro::Task<ConvKeyState> prepare(QString conversationId, bool encrypted, bool isGroup,
                                      std::optional<QString> peerId, ConvKeyOptions options = {});
    std::optional<QByteArray> keyFor(const QString& conversationId, qint64 epoch) const;
    QList<MyConversationKey> cachedRows(const QString& ownId, const QString& conversationId) const;
    void invalidate(const QString& conversationId);
    void lock();

    static constexpr qint64 kPeerNotReadyMs = 60000;

private:
    struct Opened {
        QMap<qint64, QByteArray> keys;
    };
    QCoro::Task<ConvKeyState> resolve(QString c, bool e, bool mayMint, QString me, QString p);
    QCoro::Task<ConvKeyState> resolveSelf(QString c, bool e, QString me);
    QCoro::Task<ConvKeyState> mint(QString c, qint64 epoch, bool e, QString me, QString ownKeyId,
                                   std::optional<QString> peerId, std::optional<QString> peerKeyId,
                                   std::optional<QString> peerPub);
    QMap<qint64, QByteArray> openRows(const QString& c, const QString& me, const std::optional<QString>& p,
                                      const std::optional<QString>& peerPub, const QList<MyConversationKey>& rows) const;
    std::optional<ConvKeyState> openFromCache(const QString& c, const QString& me, const std::optional<QString>& p);
    ConvKeyState adopt(const QString& c, const QMap<qint64, QByteArray>& opened);
    void persistRows(const QString& me, const QString& c, const QList<MyConversationKey>& rows);
    std::optional<ConvKeyState> heldKey(const QString& c, const QSet<qint64>& needed) const;

    E2eeEnvironment _environment;
    KeysApi& _keys;
    IdentityPinStore& _pins;
    E2eeService& _service;
    QHash<QString, QMap<qint64, QByteArray>> _opened;
    QHash<QString, qint64> _current;
    QHash<QString, qint64> _notReadyUntilMs;
};

} // namespace belmiq
