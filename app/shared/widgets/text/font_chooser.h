#pragma once

#include <QChar>
#include <QFont>
#include <QHash>
#include <QRawFont>
#include <array>
#include <memory>
#include <vector>

namespace belmiq {

class FontChooser;

// A raw font the process has met, by its place in the font chooser's list: cheap to keep, compare
// and hash for every run.
using FontId = int;

// The fonts one font (its families and fallbacks) draws the characters of one script with, as the
// text layout picks them: each character's choice is learned once from a text layout of its own
// and kept, except a common or Latin character of a common run that the first family has, which
// the layout always draws with that family. A character of another script (Common, Inherited) is
// learned after a character of this script, as the text layout picks fallbacks by the script of
// the run a character sits in.
class ScriptFonts {
public:
    // `witness` is a character of `script`; none (0) for Latin and Common, which share fonts.
    ScriptFonts(FontChooser& chooser, QFont font, char32_t witness);

    // The font `c` is drawn with; `previous` is that of the character before it in the same run
    // (or -1). A zero-width joiner or non-joiner after a fallback character stays in that
    // character's font when it has the joiner, so the two shape together.
    FontId fontOf(char32_t c, FontId previous);

private:
    FontId learn(char32_t c);

    FontChooser& _chooser;
    QFont _font;
    char32_t _witness;
    QChar::Script _script;
    FontId _own; // the font's first family, without fallbacks
    std::array<FontId, 128> _ascii;
    QHash<char32_t, FontId> _learned;
};

// The process-wide choice of fonts, by font and script.
class FontChooser {
public:
    static FontChooser& instance();

    // The fonts of a run of `script` in text of `font`; `witness` is a character of the script
    // (the one that gave the run its script).
    ScriptFonts& fontsFor(const QFont& font, QChar::Script script, char32_t witness);

    FontId idOf(const QRawFont& font);
    const QRawFont& font(FontId id) const { return _fonts[std::size_t(id)]; }

    // The script the text layout picks fonts by: Latin shares Common's fonts.
    static QChar::Script fontScript(QChar::Script script) {
        return script <= QChar::Script_Latin ? QChar::Script_Common : script;
    }

private:
    QHash<std::pair<QFont, int>, std::shared_ptr<ScriptFonts>> _byFontAndScript;
    std::vector<QRawFont> _fonts;
    QHash<QRawFont, FontId> _ids;
};

} // namespace belmiq
