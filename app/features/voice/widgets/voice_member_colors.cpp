#include "features/voice/widgets/voice_member_colors.h"

#include <QSet>

namespace belmiq {

namespace {

constexpr QRgb kMemberPalette[MemberColors::kPaletteSize] = {0xFF4FC3F7, 0xFFFF8A65, 0xFF81C784, 0xFFBA68C8,
                                                             0xFFFFD54F, 0xFF4DB6AC, 0xFFF06292, 0xFFAED581,
                                                             0xFF7986CB, 0xFFFFB74D};

} // namespace

quint32 voiceStableHash(const QString& text) {
    quint32 h = 0x811C9DC5u;
    for (const QChar c : text)
        h = (h ^ quint32(c.unicode())) * 0x01000193u;
    return h;
}

double stableUnit(const QString& text, int salt) {
    const quint32 h = voiceStableHash(QString::number(salt) + u':' + text);
    return double(h % 100000u) / 100000.0;
}

QColor MemberColors::paletteColour(int index) {
    return QColor::fromRgba(kMemberPalette[((index % kPaletteSize) + kPaletteSize) % kPaletteSize]);
}

void MemberColors::sync(const QStringList& ids) {
    const QSet<QString> present(ids.begin(), ids.end());
    for (auto it = _assigned.begin(); it != _assigned.end();)
        it = present.contains(it.key()) ? std::next(it) : _assigned.erase(it);
    QSet<int> used;
    for (const int index : std::as_const(_assigned))
        used.insert(index);
    for (const QString& id : ids) {
        if (_assigned.contains(id))
            continue;
        int i = int(voiceStableHash(id) % kPaletteSize);
        if (used.size() < kPaletteSize)
            while (used.contains(i))
                i = (i + 1) % kPaletteSize;
        _assigned.insert(id, i);
        used.insert(i);
    }
}

QColor MemberColors::of(const QString& id) const {
    const int index = _assigned.value(id, -1);
    return paletteColour(index >= 0 ? index : int(voiceStableHash(id) % kPaletteSize));
}

} // namespace belmiq
