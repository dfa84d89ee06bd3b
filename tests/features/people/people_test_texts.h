#pragma once

#include "core/l10n/translations.h"
#include "tests/support/qt_printers.h"

#include <QStringList>

namespace belmiq::testing {

// The English text of a key, and of a key with its placeholders filled.
inline QString peopleText(const char* key) {
    return l10n::tr(QString::fromLatin1(key));
}

inline QString peopleText(const char* key, const l10n::TrArgs& args) {
    return l10n::trArgs(QString::fromLatin1(key), args);
}

} // namespace belmiq::testing
