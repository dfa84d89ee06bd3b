/*
 * Stores the new value before emitting, so a slot that reads value() already sees the new
 * language.
 */
#include "core/l10n/language_changes.h"

namespace belmiq::l10n {

LanguageChanges::LanguageChanges(QString value, QObject* parent)
    : QObject(parent), _value(std::move(value)) {}

void LanguageChanges::setValue(const QString& value) {
    if (value == _value)
        return;
    _value = value;
    emit changed(_value);
}

} // namespace belmiq::l10n
