#pragma once

#include <QColor>
#include <QHash>
#include <QString>
#include <QStringList>

namespace belmiq {

// FNV-1a, 32 bits, over the text's UTF-16 code units: the same number on every machine, so a
// member's colour and wave shape agree between the people in a room.
quint32 voiceStableHash(const QString& text);
// A stable number in [0, 1), in steps of 0.00001, from the text and a salt.
double stableUnit(const QString& text, int salt = 0);

// Colours of the members shown by one view: each member keeps its colour while present, two
// share one only beyond ten, and a member who comes back usually gets the same again.
class MemberColors {
public:
    static constexpr int kPaletteSize = 10;
    static QColor paletteColour(int index);

    // Forgets the members no longer present and gives each newcomer, in order, the first free
    // colour from its hash on.
    void sync(const QStringList& ids);
    QColor of(const QString& id) const;
    // The palette index of a member, or -1 without one.
    int indexOf(const QString& id) const { return _assigned.value(id, -1); }

private:
    QHash<QString, int> _assigned;
};

} // namespace belmiq
