/*
 * Keeps the weapon drawings as SVG fragments in two constant tables and finds them by name. A
 * fragment is a run of shapes without a root svg element, so it has to be placed inside a document
 * with a 100 x 100 view box before a renderer can use it. weaponArtFor() searches the general
 * table and hands the king's sword over to kingsSwordArtFor(), which searches the table of
 * variants. The pointers returned refer to string literals: they stay valid for the whole run and
 * must not be freed.
 */
#include "shared/weapons/weapon_art.h"

#include <array>
#include <utility>

namespace belmiq {

namespace {

// Drawn in a 100 x 100 frame; the pommel sits low and centred where the hand holds it.
// clang-format off
constexpr std::array<std::pair<std::string_view, const char*>, 11> kWeaponArt = {{
    {"wooden_sword",
        R"svg(<path d="M44 70 L44 14 L50 6 L56 14 L56 70 Z" fill="#c8915a"/>)svg"
        R"svg(<path d="M50 8 L50 68" stroke="#a8743f" stroke-width="1.5"/>)svg"
        R"svg(<rect x="32" y="70" width="36" height="6" rx="2" fill="#8a5a32"/>)svg"
        R"svg(<rect x="46" y="76" width="8" height="13" fill="#6b4423"/>)svg"
        R"svg(<circle cx="50" cy="91" r="4" fill="#8a5a32"/>)svg"},
    {"dagger",
        R"svg(<path d="M44 72 L44 40 L50 28 L56 40 L56 72 Z" fill="#cfd6dd"/>)svg"
        R"svg(<path d="M50 30 L50 70" stroke="#9aa5b0" stroke-width="1.2"/>)svg"
        R"svg(<rect x="36" y="72" width="28" height="5" rx="2" fill="#6c7782"/>)svg"
        R"svg(<rect x="46" y="77" width="8" height="12" fill="#4a3222"/>)svg"
        R"svg(<circle cx="50" cy="91" r="3.5" fill="#6c7782"/>)svg"},
    {"sword",
        R"svg(<path d="M44 70 L44 14 L50 5 L56 14 L56 70 Z" fill="#dfe6ec"/>)svg"
        R"svg(<path d="M50 9 L50 68" stroke="#a9b4be" stroke-width="1.6"/>)svg"
        R"svg(<rect x="30" y="70" width="40" height="5" rx="2" fill="#c9a23a"/>)svg"
        R"svg(<rect x="46" y="75" width="8" height="14" fill="#5a3a22"/>)svg"
        R"svg(<circle cx="50" cy="91" r="4" fill="#c9a23a"/>)svg"},
    {"spear",
        R"svg(<rect x="48" y="22" width="4" height="73" fill="#8a5a32"/>)svg"
        R"svg(<path d="M50 5 L57 20 L50 27 L43 20 Z" fill="#cfd6dd"/>)svg"
        R"svg(<path d="M50 7 L50 25" stroke="#9aa5b0" stroke-width="1"/>)svg"
        R"svg(<rect x="46.5" y="26" width="7" height="4" fill="#6c7782"/>)svg"},
    {"axe",
        R"svg(<rect x="47" y="10" width="6" height="84" rx="2" fill="#7a4e2a"/>)svg"
        R"svg(<path d="M53 14 Q74 10 76 30 Q74 48 53 42 Z" fill="#b9c2ca"/>)svg"
        R"svg(<path d="M60 14 Q72 18 73 30 Q72 42 60 44" stroke="#e8edf1" stroke-width="1.6" fill="none"/>)svg"
        R"svg(<path d="M47 20 L36 26 L47 32 Z" fill="#8a949e"/>)svg"},
    {"war_hammer",
        R"svg(<rect x="47" y="22" width="6" height="72" rx="2" fill="#6b4423"/>)svg"
        R"svg(<rect x="30" y="9" width="40" height="17" rx="2" fill="#7f8c95"/>)svg"
        R"svg(<rect x="30" y="9" width="8" height="17" fill="#6a7780"/>)svg"
        R"svg(<rect x="62" y="9" width="8" height="17" fill="#6a7780"/>)svg"
        R"svg(<path d="M47 9 L50 4 L53 9 Z" fill="#7f8c95"/>)svg"
        R"svg(<rect x="45" y="60" width="10" height="4" fill="#3a2616"/>)svg"},
    {"flail",
        R"svg(<rect x="47" y="62" width="6" height="32" rx="2" fill="#6b4423"/>)svg"
        R"svg(<circle cx="50" cy="58" r="2.5" fill="none" stroke="#8a949e" stroke-width="1.6"/>)svg"
        R"svg(<circle cx="50" cy="51" r="2.5" fill="none" stroke="#8a949e" stroke-width="1.6"/>)svg"
        R"svg(<circle cx="50" cy="44" r="2.5" fill="none" stroke="#8a949e" stroke-width="1.6"/>)svg"
        R"svg(<circle cx="50" cy="37" r="2.5" fill="none" stroke="#8a949e" stroke-width="1.6"/>)svg"
        R"svg(<path d="M50 6 L53 11 L58 9 L58 14 L63 16 L59 20 L63 24 L58 26 L58 31 L53 29 L50 34 L47 29 L42 31 L42 26 L37 24 L41 20 L37 16 L42 14 L42 9 L47 11 Z" fill="#5d666e"/>)svg"
        R"svg(<circle cx="50" cy="20" r="8" fill="#76808a"/>)svg"},
    {"katana",
        R"svg(<path d="M47 68 Q50 36 47 10 L51 5 Q55 36 53 68 Z" fill="#e4eaef"/>)svg"
        R"svg(<path d="M51.5 8 Q54 36 52 66" stroke="#a9b4be" stroke-width="0.9" fill="none"/>)svg"
        R"svg(<ellipse cx="50" cy="70" rx="8" ry="2.6" fill="#2b2b33"/>)svg"
        R"svg(<rect x="47" y="72" width="6" height="22" rx="1.5" fill="#1f1f26"/>)svg"
        R"svg(<path d="M47 75 L53 79 M53 75 L47 79 M47 81 L53 85 M53 81 L47 85 M47 87 L53 91 M53 87 L47 91" stroke="#b3263a" stroke-width="1"/>)svg"},
    {"trident",
        R"svg(<rect x="48" y="30" width="4" height="65" fill="#6b7079"/>)svg"
        R"svg(<path d="M50 5 L53 12 L52 32 L48 32 L47 12 Z" fill="#d4af37"/>)svg"
        R"svg(<path d="M39 10 L41 16 L41 30 L38 30 L38 16 Z M61 10 L62 16 L62 30 L59 30 L59 16 Z" fill="#d4af37"/>)svg"
        R"svg(<rect x="37" y="29" width="26" height="5" rx="2" fill="#b38f24"/>)svg"},
    {"crystal_staff",
        R"svg(<rect x="47" y="32" width="6" height="63" rx="2" fill="#7a4e2a"/>)svg"
        R"svg(<path d="M44 36 L40 26 M56 36 L60 26" stroke="#c9a23a" stroke-width="2"/>)svg"
        R"svg(<path d="M50 5 L60 18 L56 34 L44 34 L40 18 Z" fill="#5fe0f0" fill-opacity="0.85"/>)svg"
        R"svg(<path d="M50 5 L50 34 M40 18 L60 18" stroke="#c9f6fb" stroke-width="1" fill="none"/>)svg"
        R"svg(<circle cx="50" cy="18" r="11" fill="#8ff3ff" fill-opacity="0.2"/>)svg"},
    {"usurper_sword",
        R"svg(<path d="M43 70 L43 16 L50 5 L57 16 L57 70 Z" fill="#2b2f36"/>)svg"
        R"svg(<path d="M50 8 L50 68" stroke="#d6333f" stroke-width="1.8"/>)svg"
        R"svg(<path d="M43 24 L40 28 L43 32 M57 38 L60 42 L57 46" fill="#2b2f36" stroke="#2b2f36" stroke-width="1.5"/>)svg"
        R"svg(<path d="M28 68 L36 72 L50 70 L64 72 L72 68 L70 76 L30 76 Z" fill="#1c1c22"/>)svg"
        R"svg(<rect x="46" y="76" width="8" height="13" fill="#6b1a24"/>)svg"
        R"svg(<path d="M50 87 L55 92 L50 97 L45 92 Z" fill="#d4af37"/>)svg"},
}};

// The variants share the 100 x 100 frame but not the extent of the drawing, and their names do not
// tell it: "small" reaches from y 28 to 91.5, while "big" covers only 34 to 67.4 and has its
// pommel at y 66 instead of near 90. Within a variant later shapes cover earlier ones, so the
// order of the strings matters. The array size has to follow the number of entries: too small does
// not compile, and too large leaves entries with an empty name and null art, which an empty
// variant name would then match.
constexpr std::array<std::pair<std::string_view, const char*>, 5> kKingsSwordArt = {{
    {"regal",
        R"svg(<path d="M44 66 L44 14 L50 5 L56 14 L56 66 Z" fill="#eef2f5"/>)svg"
        R"svg(<path d="M50 9 L50 64" stroke="#b8c3cc" stroke-width="1.6"/>)svg"
        R"svg(<path d="M26 66 Q38 62 50 66 Q62 62 74 66 L72 72 Q60 69 50 72 Q40 69 28 72 Z" fill="#e3b53b"/>)svg"
        R"svg(<circle cx="50" cy="68.5" r="3" fill="#c0392b"/>)svg"
        R"svg(<rect x="46" y="72" width="8" height="15" fill="#8e1f24"/>)svg"
        R"svg(<path d="M46 76 L54 76 M46 80 L54 80 M46 84 L54 84" stroke="#e3b53b" stroke-width="0.8"/>)svg"
        R"svg(<circle cx="50" cy="90.5" r="4.5" fill="#e3b53b"/><circle cx="50" cy="90.5" r="2" fill="#2e86de"/>)svg"},
    {"small",
        R"svg(<path d="M45 68 L45 36 L50 28 L55 36 L55 68 Z" fill="#eef2f5"/>)svg"
        R"svg(<rect x="36" y="68" width="28" height="5" rx="2" fill="#e3b53b"/>)svg"
        R"svg(<rect x="46.5" y="73" width="7" height="12" fill="#8e1f24"/>)svg"
        R"svg(<circle cx="50" cy="88" r="3.5" fill="#e3b53b"/>)svg"},
    {"big",
        R"svg(<path d="M47 58 L47 38 L50 34 L53 38 L53 58 Z" fill="#eef2f5"/>)svg"
        R"svg(<rect x="43" y="58" width="14" height="2.5" rx="1" fill="#e3b53b"/>)svg"
        R"svg(<rect x="48.8" y="60.5" width="2.4" height="4.5" fill="#8e1f24"/>)svg"
        R"svg(<circle cx="50" cy="66" r="1.4" fill="#e3b53b"/>)svg"},
    {"normal",
        R"svg(<path d="M44 68 L44 14 L50 6 L56 14 L56 68 Z" fill="#d5dce2"/>)svg"
        R"svg(<path d="M50 10 L50 66" stroke="#9aa5b0" stroke-width="1.4"/>)svg"
        R"svg(<rect x="30" y="68" width="40" height="5" rx="2" fill="#8a949e"/>)svg"
        R"svg(<rect x="46" y="73" width="8" height="15" fill="#4a3222"/>)svg"
        R"svg(<circle cx="50" cy="90.5" r="4" fill="#8a949e"/>)svg"},
    {"pink",
        R"svg(<path d="M44 66 L44 14 L50 5 L56 14 L56 66 Z" fill="#ffb3d1"/>)svg"
        R"svg(<path d="M50 9 L50 64" stroke="#ff6fa8" stroke-width="1.6"/>)svg"
        R"svg(<path d="M26 66 Q38 62 50 66 Q62 62 74 66 L72 72 Q60 69 50 72 Q40 69 28 72 Z" fill="#f7d9e6"/>)svg"
        R"svg(<path d="M50 64.5 C48 62.5 45.5 64.5 47 66.5 L50 70 L53 66.5 C54.5 64.5 52 62.5 50 64.5 Z" fill="#ff3d8b"/>)svg"
        R"svg(<rect x="46" y="72" width="8" height="15" fill="#ff85b8"/>)svg"
        R"svg(<circle cx="50" cy="90.5" r="4.5" fill="#f7d9e6"/>)svg"},
}};
// clang-format on

} // namespace

// Finds the drawing for a weapon id by walking the table from the front, which is cheap for so few
// entries. The ids in the table are unique, so their order does not affect the result and a new
// weapon can go anywhere.
const char* weaponArtFor(std::string_view weaponId) {
    // This id has no entry in kWeaponArt, so without the branch it would end in the empty string
    // below. No variant is known here, so "regal" stands for the sword. That entry must stay in
    // kKingsSwordArt under this name, or this function would return null for the king's sword.
    if (weaponId == "kings_sword")
        return kingsSwordArtFor("regal");
    for (const auto& [id, art] : kWeaponArt) {
        // The whole id is compared by content, with case: "sword" does not match "wooden_sword",
        // which comes earlier in the table, and "Sword" matches nothing.
        if (id == weaponId)
            return art;
    }
    // An unknown or empty id gives an empty string and not null, so the result can be read as text
    // without a null check; a caller that wants to know whether there is a drawing tests for
    // emptiness.
    return "";
}

// Finds one look of the king's sword by its exact variant name. Unlike weaponArtFor() it has no
// default: it does not fall back to "regal", so a caller that wants one for an unknown name has to
// choose it.
const char* kingsSwordArtFor(std::string_view variant) {
    for (const auto& [name, art] : kKingsSwordArt) {
        if (name == variant)
            return art;
    }
    // Null marks a name that is not in the table. Callers must test for it before treating the
    // result as text, since building a std::string or std::string_view from a null pointer is
    // undefined.
    return nullptr;
}

} // namespace belmiq
