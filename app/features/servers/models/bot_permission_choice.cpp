/*
 * Turns the permission mask a bot requests into rows for a dialog, the switches' first state and
 * the final answer. Both resulting masks are cut to the request, so neither holds a bit the bot
 * did not ask for.
 */
#include "features/servers/models/bot_permission_choice.h"

#include "core/l10n/translations.h"
#include "core/models/permissions.h"

namespace belmiq {

QList<AskedPermission> askedPermissions(qint64 requested) {
    QList<AskedPermission> asked;
    qint64 known = 0;
    for (const PermissionInfo& row : serverPermissionTable()) {
        known |= row.bit;
        if (requested & row.bit)
            asked << AskedPermission{row.bit, row.name, row.description, row.group, true};
    }
    // Unsigned, so that bit 63, the sign of a qint64, is handled like the others.
    const quint64 unknown = quint64(requested) & ~quint64(known);
    for (int shift = 0; shift < 64; ++shift) {
        const quint64 bit = quint64(1) << shift;
        if (unknown & bit) {
            const QString value = QString::number(bit);
            asked << AskedPermission{
                qint64(bit),
                l10n::trArgs(QStringLiteral("bot_permission_unknown"), {{QStringLiteral("bit"), value}}),
                {},
                {},
                false};
        }
    }
    return asked;
}

qint64 botPermissionsStartMask(qint64 requested, std::optional<qint64> granted) {
    // Requested 6 and granted 3 start with 2, the one bit in both.
    if (granted)
        return requested & *granted;
    return requested & ~permission::administrator;
}

std::optional<qint64> botPermissionsResult(qint64 requested, qint64 allowed) {
    // None differs from 0, which means that everything asked for was switched off.
    if (requested == 0)
        return std::nullopt;
    return allowed & requested;
}

} // namespace belmiq
