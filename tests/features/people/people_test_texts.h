#pragma once

#include "core/l10n/translations.h"

#include <QStringList>
#include <ostream>

inline void PrintTo(const QStringList& list, std::ostream* out) {
    *out << '[' << list.join(QStringLiteral(", ")).toStdString() << ']';
}

namespace belmiq::testing {

// The English text of a key, and of a key with its placeholders filled.
inline QString peopleText(const char* key) {
    return l10n::tr(QString::fromLatin1(key));
}

inline QString peopleText(const char* key, const l10n::TrArgs& args) {
    return l10n::trArgs(QString::fromLatin1(key), args);
}

} // namespace belmiq::testing
