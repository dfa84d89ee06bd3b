/*
 * Both exceptions format their text once, in the constructor, and keep it so that the pointer from
 * what() stays valid as long as the object. Changing a public field later alters toString() but
 * not what().
 */
#include "core/api/api_exception.h"

namespace belmiq {

ApiException::ApiException(int status, QString error, std::optional<QString> code, std::optional<QString> field,
                           Json body)
    : status(status), error(std::move(error)), code(std::move(code)), field(std::move(field)), body(std::move(body)),
      _what(toString().toStdString()) {}

QString ApiException::toString() const {
    QString text = QStringLiteral("ApiException(%1: %2").arg(status).arg(error);
    if (code)
        text += QStringLiteral(", code: ") + *code;
    if (field)
        text += QStringLiteral(", field: ") + *field;
    return text + QLatin1Char(')');
}

NetworkException::NetworkException(QString message, NetworkFailureKind kind)
    : message(std::move(message)), kind(kind), _what(toString().toStdString()) {}

QString NetworkException::toString() const {
    return QStringLiteral("NetworkException(") + message + QLatin1Char(')');
}

} // namespace belmiq
