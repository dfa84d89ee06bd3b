#include "core/services/request_path.h"

#include <QUrl>

namespace belmiq {

QString pathSegment(const QString& text) {
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

} // namespace belmiq
