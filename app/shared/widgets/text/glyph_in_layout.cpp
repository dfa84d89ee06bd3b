/*
 * Decides whether a glyph can be touched by a font's layout tables, leaning towards yes in any
 * doubt. The entry function at the end first looks for tables outside GSUB and GPOS, then works
 * out the glyph's kind from GDEF, and hands both to a walk over each of the two tables that is
 * present. The walk descends from lookup list to lookup, subtable, and coverage, class or rule,
 * and stops at the first match. Bad reads are not reported on the spot: they set a sticky flag in
 * the table reader, which ends the loops and turns the answer into yes.
 */
#include "shared/widgets/text/glyph_in_layout.h"

#include <QtGlobal>
#include <array>

namespace belmiq {

namespace {

// Big-endian reads from one font table; a read past its end marks the table unreadable.
class TableData {
public:
    // Takes a reference to the table's blob and holds it as long as this object lives, since the
    // data pointer reaches into it. A face without the table gives an empty blob, which empty()
    // reports.
    TableData(hb_face_t* face, hb_tag_t tag)
        : _blob(hb_face_reference_table(face, tag)) {
        unsigned size = 0;
        _data = reinterpret_cast<const quint8*>(hb_blob_get_data(_blob, &size));
        _size = size;
    }
    // A copy would release the same blob reference a second time in its destructor.
    TableData(const TableData&) = delete;
    TableData& operator=(const TableData&) = delete;
    ~TableData() { hb_blob_destroy(_blob); }

    bool empty() const { return _size == 0; }
    bool broken() const { return _broken; }
    // Marks the table as one this reading does not understand.
    void refuse() const { _broken = true; }

    // Returns 0 past the end so that callers can go on computing offsets; they have to look at
    // broken() before trusting a negative result. The flag is never cleared, and is mutable so
    // that reading stays const.
    quint16 u16(std::size_t at) const {
        if (at + 2 > _size) {
            _broken = true;
            return 0;
        }
        return quint16(_data[at] << 8 | _data[at + 1]);
    }
    quint32 u32(std::size_t at) const { return quint32(u16(at)) << 16 | u16(at + 2); }

    // Goes in steps of two, which suits value records, being whole 16-bit fields. Zero bytes count
    // as all zero; so does an area past the end, where the broken flag tells the difference.
    bool allZero(std::size_t at, std::size_t bytes) const {
        for (std::size_t i = 0; i < bytes; i += 2) {
            if (u16(at + i) != 0)
                return false;
        }
        return true;
    }

private:
    hb_blob_t* _blob;
    const quint8* _data = nullptr;
    std::size_t _size = 0;
    mutable bool _broken = false;
};

// A glyph's class as the lookups' flags see it (GDEF's, or a base glyph's when GDEF gives none,
// as HarfBuzz then takes a space to be).
enum class GlyphKind { unclassified, base, ligature, mark };

// Each set bit of the format stands for one 16-bit field in the record: format 0x0005 has two bits
// set, so its records take 4 bytes, and format 0 takes none.
std::size_t valueRecordBytes(quint16 format) {
    return std::size_t(qPopulationCount(format)) * 2;
}

// The class of `glyph` in the class definition at `at`: 0 when it lists the glyph in none.
quint16 classIn(const TableData& table, std::size_t at, hb_codepoint_t glyph) {
    // Format 1 is an array of classes for consecutive glyphs: with start 10 and count 3, glyph 12
    // reads its class at `at` + 10, and glyph 13 is past the array and gets 0. Format 2 is a list
    // of ranges, 6 bytes each: first glyph, last glyph, class.
    const quint16 format = table.u16(at);
    if (format == 1) {
        const quint16 start = table.u16(at + 2);
        const quint16 count = table.u16(at + 4);
        return glyph >= start && glyph < start + std::size_t(count)
                   ? table.u16(at + 6 + 2 * std::size_t(glyph - start))
                   : 0;
    }
    if (format != 2) {
        // The 0 returned here looks like an ordinary class, so the table is marked to keep callers
        // from taking it for one.
        table.refuse();
        return 0;
    }
    const quint16 ranges = table.u16(at + 2);
    for (quint16 i = 0; i < ranges && !table.broken(); ++i) {
        const std::size_t range = at + 4 + 6 * std::size_t(i);
        if (table.u16(range) <= glyph && glyph <= table.u16(range + 2))
            return table.u16(range + 4);
    }
    return 0;
}

// Walks every lookup of a GSUB or GPOS table for any way `glyph` may take part in it.
class LookupWalk {
public:
    // Keeps a reference to the table, which must therefore outlive the walk.
    LookupWalk(const TableData& table, bool positioning, hb_codepoint_t glyph, GlyphKind kind)
        : _table(table)
        , _positioning(positioning)
        , _glyph(glyph)
        , _kind(kind) {}

    // The lookup list's offset is at byte 8 of the header, and the offsets in the list count from
    // the list itself. A read that failed anywhere below surfaces in the last line, so the methods
    // underneath may return false on a broken table without the glyph being cleared by it.
    bool glyphTakesPart() const {
        const std::size_t list = _table.u16(8);
        const quint16 count = _table.u16(list);
        for (quint16 i = 0; i < count && !_table.broken(); ++i) {
            if (lookupTakesPart(list + _table.u16(list + 2 + 2 * std::size_t(i))))
                return true;
        }
        return _table.broken();
    }

private:
    // The flags come before the subtables because a lookup that passes over the glyph can join its
    // neighbours across it, even if no subtable mentions the glyph.
    bool lookupTakesPart(std::size_t at) const {
        const quint16 type = _table.u16(at);
        const quint16 flags = _table.u16(at + 2);
        if (skips(flags))
            return true;
        const quint16 count = _table.u16(at + 4);
        for (quint16 i = 0; i < count && !_table.broken(); ++i) {
            if (subtableTakesPart(type, at + _table.u16(at + 6 + 2 * std::size_t(i))))
                return true;
        }
        return false;
    }

    // Whether matching under these lookup flags passes over the glyph instead of stopping at it.
    bool skips(quint16 flags) const {
        constexpr quint16 kIgnoreBaseGlyphs = 0x2, kIgnoreLigatures = 0x4, kIgnoreMarks = 0x8,
                          kMarkFilteringSet = 0x10, kMarkAttachmentType = 0xFF00;
        switch (_kind) {
        case GlyphKind::base:
            return flags & kIgnoreBaseGlyphs;
        case GlyphKind::ligature:
            return flags & kIgnoreLigatures;
        case GlyphKind::mark:
            // A filtering set or an attachment type skips some marks and not others. Which ones is
            // not looked up, so either counts as skipping this mark: flags of 0x0100, attachment
            // type 1, are enough.
            return flags & (kIgnoreMarks | kMarkFilteringSet | kMarkAttachmentType);
        case GlyphKind::unclassified:
            return false;
        }
        return true;
    }

    // Context and chained context subtables have the same layout in GSUB and GPOS and differ in
    // type number only, so they are sorted out here before the types particular to each table.
    bool subtableTakesPart(quint16 type, std::size_t at) const {
        const quint16 extension = _positioning ? 9 : 7;
        if (type == extension) {
            const quint16 own = _table.u16(at + 2);
            // An extension subtable holds the real type and a 32-bit offset from its own start.
            // One that names the extension type again counts as taking part, which also keeps the
            // recursion to a single step.
            return own == extension || subtableTakesPart(own, at + _table.u32(at + 4));
        }
        if (type == (_positioning ? 7 : 5))
            return contextTakesPart(at);
        if (type == (_positioning ? 8 : 6))
            return chainTakesPart(at);
        return _positioning ? positioningTakesPart(type, at) : substitutionTakesPart(type, at);
    }

    bool substitutionTakesPart(quint16 type, std::size_t at) const {
        switch (type) {
        case 1: // single
        case 2: // multiple
        case 3: // alternate
            return covers(at, _table.u16(at + 2));
        case 4:
            return ligatureTakesPart(at);
        case 8: // reverse chaining: covered glyph, then backtrack and lookahead coverages
            // The backtrack count is at `at` + 4 and the lookahead count follows its offsets: with
            // two backtrack coverages it is at `at` + 10.
            return covers(at, _table.u16(at + 2)) || anyCovers(at, at + 4) ||
                   anyCovers(at, at + 6 + 2 * std::size_t(_table.u16(at + 4)));
        default:
            return true;
        }
    }

    // Attachments have two coverages, one for the attaching marks and one for what they attach to;
    // the glyph may be on either side.
    bool positioningTakesPart(quint16 type, std::size_t at) const {
        switch (type) {
        case 1: // single
        case 3: // cursive
            return covers(at, _table.u16(at + 2));
        case 2:
            return pairTakesPart(at);
        case 4: // mark to base
        case 5: // mark to ligature
        case 6: // mark to mark
            return covers(at, _table.u16(at + 2)) || covers(at, _table.u16(at + 4));
        default:
            return true;
        }
    }

    // The coverage holds the first components. The component count includes that first one but the
    // list leaves it out, so a ligature of three glyphs lists two, from byte 4 of its record.
    bool ligatureTakesPart(std::size_t at) const {
        if (covers(at, _table.u16(at + 2)))
            return true;
        const quint16 sets = _table.u16(at + 4);
        for (quint16 s = 0; s < sets && !_table.broken(); ++s) {
            const std::size_t set = at + _table.u16(at + 6 + 2 * std::size_t(s));
            const quint16 ligatures = _table.u16(set);
            for (quint16 l = 0; l < ligatures && !_table.broken(); ++l) {
                const std::size_t ligature = set + _table.u16(set + 2 + 2 * std::size_t(l));
                const quint16 components = _table.u16(ligature + 2);
                if (components > 0 && anyEquals(ligature + 4, components - 1, quint16(_glyph)))
                    return true;
            }
        }
        return _table.broken();
    }

    // A pair's first glyph is covered; the second is listed (format 1) or of a class whose
    // adjustments are read (format 2), where unlisted glyphs are class 0 and take part only when
    // some pair with class 0 moves anything.
    bool pairTakesPart(std::size_t at) const {
        if (covers(at, _table.u16(at + 2)))
            return true;
        const quint16 format = _table.u16(at);
        const std::size_t first = valueRecordBytes(_table.u16(at + 4));
        const std::size_t second = valueRecordBytes(_table.u16(at + 6));
        if (format == 1) {
            const quint16 sets = _table.u16(at + 8);
            for (quint16 s = 0; s < sets && !_table.broken(); ++s) {
                const std::size_t set = at + _table.u16(at + 10 + 2 * std::size_t(s));
                const quint16 pairs = _table.u16(set);
                for (quint16 p = 0; p < pairs && !_table.broken(); ++p) {
                    // A pair record is the second glyph followed by both value records, hence the
                    // stride of 2 + first + second bytes.
                    if (_table.u16(set + 2 + std::size_t(p) * (2 + first + second)) == _glyph)
                        return true;
                }
            }
            return _table.broken();
        }
        if (format != 2)
            return true;
        // This is the class definition of second glyphs. The one for first glyphs, at byte 8, is
        // not needed, as the coverage has already settled that side.
        const quint16 ownClass = classOf(at, _table.u16(at + 10));
        const quint16 firstClasses = _table.u16(at + 12);
        const quint16 secondClasses = _table.u16(at + 14);
        // There is no column to read for such a class, so the glyph is taken to take part.
        if (ownClass >= secondClasses)
            return true;
        const std::size_t record = first + second;
        for (quint16 c = 0; c < firstClasses && !_table.broken(); ++c) {
            // The records form a matrix with a row for each first class and a column for each
            // second class. With 3 second classes, own class 1 and 4-byte records, row 2 is read
            // at `at` + 16 + (2 * 3 + 1) * 4 = `at` + 44.
            const std::size_t pair = at + 16 + (std::size_t(c) * secondClasses + ownClass) * record;
            if (!_table.allZero(pair, record))
                return true;
        }
        return _table.broken();
    }

    // Format 3 gives one coverage for each position of its single sequence. Formats 1 and 2 cover
    // the first glyph and leave the rest to rules, whose count includes that first glyph although
    // their list, from byte 4, starts at the second.
    bool contextTakesPart(std::size_t at) const {
        const quint16 format = _table.u16(at);
        if (format == 3) {
            const quint16 glyphs = _table.u16(at + 2);
            for (quint16 i = 0; i < glyphs && !_table.broken(); ++i) {
                if (covers(at, _table.u16(at + 6 + 2 * std::size_t(i))))
                    return true;
            }
            return _table.broken();
        }
        if (format != 1 && format != 2)
            return true;
        if (covers(at, _table.u16(at + 2)))
            return true;
        // Rules name glyphs (format 1) or classes of one class definition (format 2).
        const quint16 own = format == 1 ? quint16(_glyph) : classOf(at, _table.u16(at + 4));
        const std::size_t setsAt = at + (format == 1 ? 4 : 6);
        return anyRule(at, setsAt, [&](std::size_t rule) {
            const quint16 glyphs = _table.u16(rule);
            return glyphs > 0 && anyEquals(rule + 4, glyphs - 1, own);
        });
    }

    bool chainTakesPart(std::size_t at) const {
        const quint16 format = _table.u16(at);
        if (format == 3) {
            std::size_t sequence = at + 2;
            // Backtrack, input and lookahead are counted lists lying one after the other. With one
            // backtrack and two input coverages, their counts are at `at` + 2, `at` + 6 and `at` +
            // 12.
            for (int part = 0; part < 3; ++part) {
                if (anyCovers(at, sequence))
                    return true;
                sequence += 2 + 2 * std::size_t(_table.u16(sequence));
            }
            return _table.broken();
        }
        if (format != 1 && format != 2)
            return true;
        if (covers(at, _table.u16(at + 2)))
            return true;
        // The backtrack, input and lookahead of format 2 each have a class definition of their own.
        std::array<quint16, 3> own{quint16(_glyph), quint16(_glyph), quint16(_glyph)};
        if (format == 2) {
            for (std::size_t part = 0; part < own.size(); ++part)
                own[part] = classOf(at, _table.u16(at + 4 + 2 * part));
        }
        // Format 2 has three class definition offsets, at bytes 4, 6 and 8, ahead of the rule
        // sets, so its set count comes at byte 10 instead of 4.
        const std::size_t setsAt = at + (format == 1 ? 4 : 10);
        return anyRule(at, setsAt, [&](std::size_t rule) {
            const quint16 backtrack = _table.u16(rule);
            const std::size_t inputAt = rule + 2 + 2 * std::size_t(backtrack);
            const quint16 input = _table.u16(inputAt);
            // The input list omits its first glyph, which the coverage has checked. With 2
            // backtrack and 3 input glyphs, the input count is at `rule` + 6, two values follow
            // from `rule` + 8, and the lookahead count is at `rule` + 12. An input count of 0 must
            // not wrap round when 1 is taken off.
            const std::size_t lookaheadAt = inputAt + 2 + 2 * std::size_t(input > 0 ? input - 1 : 0);
            return anyEquals(rule + 2, backtrack, own[0]) ||
                   (input > 0 && anyEquals(inputAt + 2, input - 1, own[1])) ||
                   anyEquals(lookaheadAt + 2, _table.u16(lookaheadAt), own[2]);
        });
    }

    // Whether `takesPart` holds for any rule of the rule sets whose count is at `setsAt`, each
    // set's offset (from `subtable`) following it; a set's rules' offsets are from the set.
    template <typename Rule>
    bool anyRule(std::size_t subtable, std::size_t setsAt, const Rule& takesPart) const {
        const quint16 sets = _table.u16(setsAt);
        for (quint16 s = 0; s < sets && !_table.broken(); ++s) {
            const quint16 offset = _table.u16(setsAt + 2 + 2 * std::size_t(s));
            // A zero offset is a set without rules; followed, it would read the subtable's own
            // header as a rule set.
            if (offset == 0)
                continue;
            const std::size_t set = subtable + offset;
            const quint16 rules = _table.u16(set);
            for (quint16 r = 0; r < rules && !_table.broken(); ++r) {
                if (takesPart(set + _table.u16(set + 2 + 2 * std::size_t(r))))
                    return true;
            }
        }
        return _table.broken();
    }

    // Also true when the list runs past the table's end, as the value may have been among what
    // could not be read.
    bool anyEquals(std::size_t at, std::size_t count, quint16 value) const {
        for (std::size_t i = 0; i < count && !_table.broken(); ++i) {
            if (_table.u16(at + 2 * i) == value)
                return true;
        }
        return _table.broken();
    }

    // A count at `countAt` followed by that many coverage offsets from `subtable`.
    bool anyCovers(std::size_t subtable, std::size_t countAt) const {
        const quint16 count = _table.u16(countAt);
        for (quint16 i = 0; i < count && !_table.broken(); ++i) {
            if (covers(subtable, _table.u16(countAt + 2 + 2 * std::size_t(i))))
                return true;
        }
        return _table.broken();
    }

    // A zero offset means there is no coverage, so nothing is covered. Format 1 lists single
    // glyphs, format 2 ranges of 6 bytes with both ends included. With an unknown format the loop
    // matches nothing, and the last line then answers true.
    bool covers(std::size_t subtable, quint16 offset) const {
        if (offset == 0)
            return false;
        const std::size_t at = subtable + offset;
        const quint16 format = _table.u16(at);
        const quint16 count = _table.u16(at + 2);
        for (quint16 i = 0; i < count && !_table.broken(); ++i) {
            if (format == 1 && _table.u16(at + 4 + 2 * std::size_t(i)) == _glyph)
                return true;
            const std::size_t range = at + 4 + 6 * std::size_t(i);
            if (format == 2 && _table.u16(range) <= _glyph && _glyph <= _table.u16(range + 2))
                return true;
        }
        return (format != 1 && format != 2) || _table.broken();
    }

    // The glyph's class in the class definition at `offset` from `subtable` (0 when there is none).
    quint16 classOf(std::size_t subtable, quint16 offset) const {
        if (offset == 0)
            return 0;
        return classIn(_table, subtable + offset, _glyph);
    }

private:
    const TableData& _table;
    bool _positioning;
    hb_codepoint_t _glyph;
    GlyphKind _kind;
};

// Without GDEF or its glyph classes the glyph is taken as a base, so lookups that ignore base
// glyphs count as skipping it. Class values outside 0 to 4 are treated as marks, the kind that the
// most flags apply to.
GlyphKind kindOf(hb_face_t* face, hb_codepoint_t glyph) {
    const TableData gdef(face, HB_TAG('G', 'D', 'E', 'F'));
    const quint16 classes = gdef.empty() ? 0 : gdef.u16(4);
    if (classes == 0)
        return GlyphKind::base;
    const quint16 own = classIn(gdef, classes, glyph);
    // Marks are what lookup flags skip the most.
    if (gdef.broken())
        return GlyphKind::mark;
    switch (own) {
    case 0:
    case 4: // a component, which lookup flags do not single out
        return GlyphKind::unclassified;
    case 1:
        return GlyphKind::base;
    case 2:
        return GlyphKind::ligature;
    default:
        return GlyphKind::mark;
    }
}

} // namespace

bool glyphTakesPartInLayout(hb_face_t* face, hb_codepoint_t glyph) {
    for (const hb_tag_t other : {HB_TAG('k', 'e', 'r', 'n'), HB_TAG('k', 'e', 'r', 'x'),
                                 HB_TAG('m', 'o', 'r', 'x'), HB_TAG('m', 'o', 'r', 't')}) {
        // Presence alone decides here: these tables are not read for the glyph.
        if (!TableData(face, other).empty())
            return true;
    }
    const GlyphKind kind = kindOf(face, glyph);
    for (const bool positioning : {false, true}) {
        const TableData table(face, positioning ? HB_TAG('G', 'P', 'O', 'S') : HB_TAG('G', 'S', 'U', 'B'));
        // An absent table must be passed over before the walk, since its first read would fail and
        // count as taking part.
        if (!table.empty() && LookupWalk(table, positioning, glyph, kind).glyphTakesPart())
            return true;
    }
    return false;
}

} // namespace belmiq
