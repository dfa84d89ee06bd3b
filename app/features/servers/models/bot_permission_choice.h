#pragma once

#include <QList>
#include <QString>
#include <optional>

namespace belmiq {

// One permission a bot asks for: a row of the server permission table, or a bit the table does
// not know, which is shown all the same so that nothing is granted unseen.
struct AskedPermission {
    qint64 bit = 0;
    QString name;
    QString description;
    QString group; // the table's group; empty for a bit outside the table
    bool known = true;
};

// The table rows whose bit is in `requested`, in table order, then the unknown bits, lowest first.
QList<AskedPermission> askedPermissions(qint64 requested);
// The switches' first state: what the bot asks for without Administrator when installing, what
// it asks for and holds when `granted` is given.
qint64 botPermissionsStartMask(qint64 requested, std::optional<qint64> granted);
// What a confirmed dialog answers: the switched-on bits, or none when the bot asked for nothing.
std::optional<qint64> botPermissionsResult(qint64 requested, qint64 allowed);

} // namespace belmiq
