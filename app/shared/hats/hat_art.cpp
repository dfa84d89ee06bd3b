/*
 * Keeps the vector drawings of 32 hats in a compile-time table of SVG fragments and hands one out
 * by hat id. An entry pairs the id with a front layer and, for 15 of the hats, a back layer; the
 * other 17 hold nullptr there. Adjacent raw strings join into one literal, and SVG paints in
 * document order, so a later shape covers an earlier one. The comma between literals is what parts
 * front from back. hatArtFor scans the table and returns pointers into it, so nothing is allocated
 * or changed at run time.
 */
#include "shared/hats/hat_art.h"

#include <array>
#include <utility>

namespace belmiq {

namespace {

// Each drawing keeps inside its hat's box; the worn frame is (-10, -25) to (110, 95).
// clang-format off
constexpr std::array<std::pair<std::string_view, HatArt>, 32> kHatArt = {{
    {"fedora", {
        R"svg(<ellipse cx="50" cy="36" rx="44" ry="7" fill="#5b4636"/>)svg"
        R"svg(<path d="M28 35 L31 14 Q40 9 50 14 Q60 9 69 14 L72 35 Z" fill="#6d5643"/>)svg"
        R"svg(<path d="M29 26 L71 26 L72 34 L28 34 Z" fill="#2b211a"/>)svg"
        R"svg(<path d="M40 12 Q50 18 60 12" stroke="#4a392c" stroke-width="1.5" fill="none"/>)svg",
        R"svg(<ellipse cx="50" cy="35" rx="43" ry="6" fill="#3f3126"/>)svg"}},
    {"sombrero", {
        R"svg(<ellipse cx="50" cy="39" rx="52" ry="7" fill="#d9a441"/>)svg"
        R"svg(<ellipse cx="50" cy="39" rx="44" ry="4.5" fill="none" stroke="#b5402f" stroke-width="1.5"/>)svg"
        R"svg(<path d="M32 38 Q34 11 50 11 Q66 11 68 38 Z" fill="#e5b652"/>)svg"
        R"svg(<path d="M33 30 L38 26 L42 30 L46 26 L50 30 L54 26 L58 30 L62 26 L67 30 L67.5 34 L32.5 34 Z" fill="#b5402f"/>)svg",
        R"svg(<ellipse cx="50" cy="38" rx="52" ry="6" fill="#a87a2a"/>)svg"}},
    {"stetson", {
        R"svg(<path d="M4 30 Q50 46 96 30 Q92 39 50 40 Q8 39 4 30 Z" fill="#8a5a32"/>)svg"
        R"svg(<path d="M30 33 L33 9 Q41 5 50 10 Q59 5 67 9 L70 33 Q50 37 30 33 Z" fill="#9c6a3d"/>)svg"
        R"svg(<path d="M31 26 Q50 30 69 26 L69.6 31 Q50 35 30.4 31 Z" fill="#3a2616"/>)svg",
        R"svg(<ellipse cx="50" cy="31" rx="44" ry="5" fill="#5e3d21"/>)svg"}},
    {"top_hat", {
        R"svg(<ellipse cx="50" cy="35" rx="37" ry="5.5" fill="#1d1d22"/>)svg"
        R"svg(<path d="M31 34 L31 -13 L69 -13 L69 34 Z" fill="#2a2a31"/>)svg"
        R"svg(<ellipse cx="50" cy="-13" rx="19" ry="3.5" fill="#3a3a44"/>)svg"
        R"svg(<rect x="31" y="24" width="38" height="7" fill="#b3263a"/>)svg",
        R"svg(<ellipse cx="50" cy="34" rx="37" ry="5" fill="#111114"/>)svg"}},
    {"beret", {
        R"svg(<ellipse cx="54" cy="22" rx="28" ry="14" fill="#c0392b"/>)svg"
        R"svg(<rect x="27" y="31" width="47" height="8" rx="3" fill="#922b21"/>)svg"
        R"svg(<rect x="52" y="6.5" width="3" height="4" rx="1" fill="#922b21"/>)svg"
        R"svg(<path d="M36 16 Q50 10 70 15" stroke="#e0584a" stroke-width="2" fill="none"/>)svg", nullptr}},
    {"cap", {
        R"svg(<path d="M22 36 Q22 5 50 5 Q78 5 78 36 Z" fill="#2f6fd6"/>)svg"
        R"svg(<path d="M70 31 Q92 29 99 37 Q86 41 70 39 Z" fill="#1f4f9e"/>)svg"
        R"svg(<path d="M50 5 L50 35 M36 9 Q32 20 32 35 M64 9 Q68 20 68 35" stroke="#1f4f9e" stroke-width="1.2" fill="none"/>)svg"
        R"svg(<circle cx="50" cy="5.6" r="1.8" fill="#1f4f9e"/>)svg", nullptr}},
    {"cat_ears", {
        R"svg(<path d="M24 38 Q50 22 76 38" stroke="#2d2d33" stroke-width="3.5" fill="none"/>)svg"
        R"svg(<path d="M24 33 L28 6 L44 26 Z" fill="#2d2d33"/>)svg"
        R"svg(<path d="M76 33 L72 6 L56 26 Z" fill="#2d2d33"/>)svg"
        R"svg(<path d="M28 28 L30 13 L39 25 Z" fill="#f29bb8"/>)svg"
        R"svg(<path d="M72 28 L70 13 L61 25 Z" fill="#f29bb8"/>)svg", nullptr}},
    {"crown", {
        R"svg(<path d="M25 36 L25 14 L37 25 L50 6 L63 25 L75 14 L75 36 Z" fill="#f2c230"/>)svg"
        R"svg(<rect x="25" y="30" width="50" height="7" fill="#d9a520"/>)svg"
        R"svg(<circle cx="25" cy="13" r="2.2" fill="#f7dc6f"/><circle cx="50" cy="5.5" r="2.4" fill="#f7dc6f"/><circle cx="75" cy="13" r="2.2" fill="#f7dc6f"/>)svg"
        R"svg(<circle cx="37" cy="33.5" r="2" fill="#c0392b"/><circle cx="50" cy="33.5" r="2.2" fill="#2e86de"/><circle cx="63" cy="33.5" r="2" fill="#27ae60"/>)svg", nullptr}},
    {"party_hat", {
        R"svg(<path d="M34 33 L50 -9 L66 33 Q50 36 34 33 Z" fill="#ff6fb5"/>)svg"
        R"svg(<path d="M38 23 L62 23 L64 28 L36 28 Z M43 10 L57 10 L59 15 L41 15 Z" fill="#ffe066"/>)svg"
        R"svg(<circle cx="50" cy="-9" r="4" fill="#4dd0e1"/>)svg", nullptr}},
    {"graduation", {
        R"svg(<path d="M28 18 L28 34 Q50 39 72 34 L72 18 Z" fill="#22252b"/>)svg"
        R"svg(<path d="M50 0 L93 12 L50 24 L7 12 Z" fill="#2c3038"/>)svg"
        R"svg(<path d="M50 12 L84 16 L84 28" stroke="#f2c230" stroke-width="1.3" fill="none"/>)svg"
        R"svg(<rect x="82" y="27" width="4" height="8" rx="1" fill="#f2c230"/>)svg"
        R"svg(<circle cx="50" cy="12" r="2" fill="#f2c230"/>)svg", nullptr}},
    {"beanie", {
        R"svg(<path d="M22 38 Q22 -2 50 -2 Q78 -2 78 38 Z" fill="{k2}"/>)svg"
        R"svg(<path d="M33 4 Q30 20 30 36 M43 -1 Q42 18 42 36 M57 -1 Q58 18 58 36 M67 4 Q70 20 70 36" stroke="{k3}" stroke-width="1.6" fill="none"/>)svg"
        R"svg(<path d="M30 6 Q40 0 50 0" stroke="{k1}" stroke-width="2" fill="none"/>)svg"
        R"svg(<rect x="21" y="32" width="58" height="12" rx="4" fill="{c2}"/>)svg"
        R"svg(<path d="M23 36 L77 36 M23 40 L77 40" stroke="{c1}" stroke-width="1.4"/>)svg"
        R"svg(<path d="M21 42 L79 42" stroke="{r2}" stroke-width="1"/>)svg"
        R"svg(<circle cx="50" cy="-7" r="6" fill="{k1}"/><circle cx="48" cy="-9" r="2.5" fill="{c3}" opacity="0.5"/>)svg"
        R"svg(<path d="M24 30 Q50 27 76 30" stroke="{r1}" stroke-width="1.2" fill="none"/>)svg", nullptr}},
    {"wizard", {
        R"svg(<ellipse cx="50" cy="36" rx="39" ry="5.5" fill="#3b2a86"/>)svg"
        R"svg(<path d="M30 35 Q38 12 57 -15 Q60 -16 59 -12 L70 35 Z" fill="#4b36a8"/>)svg"
        R"svg(<path d="M31 29 L69 29 L70 34 L30 34 Z" fill="#f2c230"/>)svg"
        R"svg(<path d="M52 8 L54 12 L58 12 L55 15 L56 19 L52 16.5 L48 19 L49 15 L46 12 L50 12 Z" fill="#f7dc6f"/>)svg"
        R"svg(<circle cx="42" cy="20" r="1.6" fill="#f7dc6f"/><circle cx="61" cy="22" r="1.3" fill="#f7dc6f"/>)svg",
        R"svg(<ellipse cx="50" cy="35" rx="39" ry="5" fill="#2a1d5e"/>)svg"}},
    {"halo", {
        R"svg(<path d="M22.8 19 A27.2 6.5 0 0 0 77.2 19" stroke="#f7d774" stroke-width="3.5" fill="none"/>)svg"
        R"svg(<path d="M25 20.5 A25 4.6 0 0 0 75 20.5" stroke="#fff6c8" stroke-width="1.2" fill="none"/>)svg",
        R"svg(<ellipse cx="50" cy="19" rx="26" ry="5.5" stroke="#fff2b0" stroke-opacity="0.35" stroke-width="6" fill="none"/>)svg"
        R"svg(<path d="M22.8 19 A27.2 6.5 0 0 1 77.2 19" stroke="#e8be4a" stroke-width="3.5" fill="none"/>)svg"}},
    {"pirate", {
        R"svg(<path d="M20 34 Q20 2 50 0 Q80 2 80 34 Z" fill="#1f1f24"/>)svg"
        R"svg(<path d="M6 22 Q50 50 94 22 L90 34 Q50 46 10 34 Z" fill="#2b2b31"/>)svg"
        R"svg(<path d="M8 24 Q50 50 92 24" stroke="#d4af37" stroke-width="1.4" fill="none"/>)svg"
        R"svg(<circle cx="50" cy="17" r="5" fill="#f2f2f2"/>)svg"
        R"svg(<rect x="47.5" y="20" width="5" height="3" fill="#f2f2f2"/>)svg"
        R"svg(<circle cx="48" cy="16.5" r="1.2" fill="#1f1f24"/><circle cx="52" cy="16.5" r="1.2" fill="#1f1f24"/>)svg"
        R"svg(<path d="M42 26 L58 32 M58 26 L42 32" stroke="#f2f2f2" stroke-width="2"/>)svg", nullptr}},
    {"viking", {
        R"svg(<path d="M26 22 Q10 20 11 -3 Q18 12 31 14 Z" fill="#efe6cf"/>)svg"
        R"svg(<path d="M74 22 Q90 20 89 -3 Q82 12 69 14 Z" fill="#efe6cf"/>)svg"
        R"svg(<path d="M24 37 Q24 4 50 4 Q76 4 76 37 Z" fill="#8e99a4"/>)svg"
        R"svg(<path d="M50 4 L50 31" stroke="#6c7782" stroke-width="4"/>)svg"
        R"svg(<rect x="23" y="30" width="54" height="9" rx="2" fill="#6c4a2c"/>)svg"
        R"svg(<circle cx="31" cy="34.5" r="1.5" fill="#d4af37"/><circle cx="50" cy="34.5" r="1.5" fill="#d4af37"/><circle cx="69" cy="34.5" r="1.5" fill="#d4af37"/>)svg", nullptr}},
    {"santa", {
        R"svg(<path d="M22 33 Q30 0 62 -2 Q82 4 86 24 L79 26 Q72 14 62 13 L76 33 Z" fill="#d32f2f"/>)svg"
        R"svg(<rect x="20" y="30" width="60" height="11" rx="5" fill="#f5f5f5"/>)svg"
        R"svg(<circle cx="87" cy="28" r="6" fill="#f5f5f5"/>)svg", nullptr}},
    {"flower_crown", {
        R"svg(<path d="M20 40 Q50 26 80 40" stroke="#3f8f4a" stroke-width="3" fill="none"/>)svg"
        R"svg(<circle cx="25" cy="37" r="6.5" fill="#ff8fb1"/><circle cx="25" cy="37" r="2.4" fill="#ffd54f"/>)svg"
        R"svg(<circle cx="37" cy="33" r="5.5" fill="#ffffff"/><circle cx="37" cy="33" r="2" fill="#ffd54f"/>)svg"
        R"svg(<circle cx="50" cy="31" r="6.5" fill="#b39ddb"/><circle cx="50" cy="31" r="2.4" fill="#ffd54f"/>)svg"
        R"svg(<circle cx="63" cy="33" r="5.5" fill="#ffffff"/><circle cx="63" cy="33" r="2" fill="#ffd54f"/>)svg"
        R"svg(<circle cx="75" cy="37" r="6.5" fill="#ff8fb1"/><circle cx="75" cy="37" r="2.4" fill="#ffd54f"/>)svg", nullptr}},
    {"hunter", {
        R"svg(<path d="M3 37 Q50 28 97 40 Q70 45 30 44 Q10 43 3 37 Z" fill="#2e6b30"/>)svg"
        R"svg(<path d="M28 38 Q34 0 58 -1 Q80 4 76 38 Z" fill="#3c8a3f"/>)svg"
        R"svg(<path d="M29 31 Q52 35 75.5 31 L75.8 36 Q52 40 28.8 36 Z" fill="#6b4a2b"/>)svg"
        R"svg(<path d="M62 31 Q76 10 95 -1 Q86 16 66 33 Z" fill="#c0392b"/>)svg"
        R"svg(<path d="M64 31 Q78 14 93 1" stroke="#f5e6c8" stroke-width="0.8" fill="none"/>)svg",
        R"svg(<ellipse cx="50" cy="37" rx="46" ry="5" fill="#1d4a1f"/>)svg"}},
    {"chef", {
        R"svg(<circle cx="37" cy="6" r="11.5" fill="#f7f7f7"/><circle cx="63" cy="6" r="11.5" fill="#f7f7f7"/>)svg"
        R"svg(<circle cx="50" cy="-2" r="13" fill="#ffffff"/>)svg"
        R"svg(<rect x="28" y="8" width="44" height="30" rx="3" fill="#ffffff"/>)svg"
        R"svg(<path d="M38 14 L38 30 M50 12 L50 30 M62 14 L62 30" stroke="#dcdcdc" stroke-width="1.2"/>)svg"
        R"svg(<rect x="28" y="30" width="44" height="8" fill="#ececec"/>)svg", nullptr}},
    {"jester", {
        R"svg(<path d="M24 32 Q20 0 4 -10 Q30 -2 40 30 Z" fill="#c0392b"/>)svg"
        R"svg(<path d="M40 30 Q46 -8 50 -12 Q54 -8 60 30 Z" fill="#f1c40f"/>)svg"
        R"svg(<path d="M76 32 Q80 0 96 -10 Q70 -2 60 30 Z" fill="#27ae60"/>)svg"
        R"svg(<rect x="22" y="29" width="56" height="11" rx="3" fill="#8e44ad"/>)svg"
        R"svg(<circle cx="4" cy="-12" r="4" fill="#f7dc6f"/><circle cx="50" cy="-14" r="4" fill="#f7dc6f"/><circle cx="96" cy="-12" r="4" fill="#f7dc6f"/>)svg"
        R"svg(<path d="M26 34.5 L74 34.5" stroke="#f7dc6f" stroke-width="1.5" stroke-dasharray="3 3"/>)svg", nullptr}},
    {"pumpkin", {
        R"svg(<ellipse cx="50" cy="52" rx="44" ry="38" fill="#e67e22"/>)svg"
        R"svg(<ellipse cx="50" cy="52" rx="28" ry="38" fill="none" stroke="#c4641a" stroke-width="2"/>)svg"
        R"svg(<ellipse cx="50" cy="52" rx="10" ry="38" fill="none" stroke="#c4641a" stroke-width="2"/>)svg"
        R"svg(<path d="M30 44 L38 34 L44 46 Z M70 44 L62 34 L56 46 Z" fill="#ffcf4a"/>)svg"
        R"svg(<path d="M48 54 L50 50 L52 54 Z" fill="#ffcf4a"/>)svg"
        R"svg(<path d="M28 62 Q50 80 72 62 L66 64 L62 60 L56 66 L50 61 L44 66 L38 60 L34 64 Z" fill="#ffcf4a"/>)svg"
        R"svg(<path d="M47 15 Q45 4 52 -3 L55 0 Q50 6 53 15 Z" fill="#4a7a2c"/>)svg",
        R"svg(<ellipse cx="50" cy="51" rx="45" ry="39" fill="#a9561a"/>)svg"}},
    {"knight_helm", {
        R"svg(<path d="M20 90 L20 40 Q20 8 50 8 Q80 8 80 40 L80 90 Z" fill="#a7b1bb"/>)svg"
        R"svg(<path d="M50 9 L50 88" stroke="#8a949e" stroke-width="3"/>)svg"
        R"svg(<rect x="27" y="42" width="46" height="7" rx="2" fill="#1c2026"/>)svg"
        R"svg(<rect x="46" y="49" width="8" height="20" fill="#1c2026"/>)svg"
        R"svg(<circle cx="36" cy="62" r="1.4" fill="#1c2026"/><circle cx="36" cy="68" r="1.4" fill="#1c2026"/><circle cx="64" cy="62" r="1.4" fill="#1c2026"/><circle cx="64" cy="68" r="1.4" fill="#1c2026"/>)svg"
        R"svg(<path d="M50 9 Q60 -13 92 -12 Q80 0 62 13 Z" fill="#c0392b"/>)svg",
        R"svg(<path d="M14 92 L14 40 Q14 2 50 2 Q86 2 86 40 L86 92 Z" fill="#5d656d"/>)svg"}},
    {"kabuto", {
        R"svg(<path d="M24 36 Q24 2 50 2 Q76 2 76 36 Z" fill="#3a4058"/>)svg"
        R"svg(<path d="M27 18 Q50 12 73 18 M25 25 Q50 19 75 25" stroke="#6a7290" stroke-width="1.4" fill="none"/>)svg"
        R"svg(<path d="M26 30 L6 44 L9 57 L28 46 Z" fill="#8e1f24"/>)svg"
        R"svg(<path d="M74 30 L94 44 L91 57 L72 46 Z" fill="#8e1f24"/>)svg"
        R"svg(<path d="M24 30 L76 30 L77 37 L23 37 Z" fill="#8e1f24"/>)svg"
        R"svg(<path d="M47 10 Q36 -2 27 -11 Q33 3 45 13 Z M53 10 Q64 -2 73 -11 Q67 3 55 13 Z" fill="#e0b23a"/>)svg"
        R"svg(<circle cx="50" cy="11" r="4.5" fill="#e0b23a"/><circle cx="50" cy="11" r="2" fill="#8e1f24"/>)svg",
        R"svg(<path d="M20 34 L4 46 L6 59 L94 59 L96 46 L80 34 Z" fill="#5e1418"/>)svg"}},
    {"astronaut", {
        R"svg(<circle cx="50" cy="50" r="39" fill="#9fd3ff" fill-opacity="0.18" stroke="#f4f6f8" stroke-width="5"/>)svg"
        R"svg(<path d="M28 34 Q34 22 48 18" stroke="#ffffff" stroke-opacity="0.7" stroke-width="3" fill="none"/>)svg"
        R"svg(<rect x="24" y="83" width="52" height="10" rx="4" fill="#dfe4ea"/>)svg"
        R"svg(<rect x="44" y="85.5" width="12" height="5" rx="1.5" fill="#e74c3c"/>)svg"
        R"svg(<path d="M70 14 L76 5" stroke="#dfe4ea" stroke-width="1.6"/><circle cx="76" cy="4.5" r="1.8" fill="#e74c3c"/>)svg",
        R"svg(<circle cx="50" cy="50" r="39" fill="#c8ced6"/>)svg"}},
    {"scout_hood", {
        R"svg(<path fill-rule="evenodd" fill="#3d6b3a" d="M50 3 Q90 6 90 50 Q90 80 95 91 L5 91 Q10 80 10 50 Q10 6 50 3 Z M50 22 Q76 22 76 52 Q76 82 50 82 Q24 82 24 52 Q24 22 50 22 Z"/>)svg"
        R"svg(<path d="M50 22 Q76 22 76 52 Q76 82 50 82 Q24 82 24 52 Q24 22 50 22 Z" fill="none" stroke="#2a4a28" stroke-width="2"/>)svg",
        R"svg(<path d="M50 3 Q90 6 90 50 Q90 80 95 91 L5 91 Q10 80 10 50 Q10 6 50 3 Z" fill="#243f22"/>)svg"}},
    {"shieldbearer_cap", {
        R"svg(<path d="M23 40 Q23 2 50 2 Q77 2 77 40 Z" fill="#7f8c8d"/>)svg"
        R"svg(<ellipse cx="50" cy="40" rx="32" ry="5" fill="#616a6b"/>)svg"
        R"svg(<path d="M25 44 L29 58 M75 44 L71 58" stroke="#6c4a2c" stroke-width="2.5"/>)svg"
        R"svg(<path d="M43 14 L57 14 L57 24 Q57 31 50 34 Q43 31 43 24 Z" fill="#2e86de"/>)svg"
        R"svg(<path d="M50 15 L50 32 M44 22 L56 22" stroke="#f2c230" stroke-width="1.5"/>)svg", nullptr}},
    {"conqueror_helm", {
        R"svg(<path d="M20 46 Q20 2 50 2 Q80 2 80 46 Z" fill="#b08d57"/>)svg"
        R"svg(<path d="M18 30 L18 62 L30 62 L30 40 Z M82 30 L82 62 L70 62 L70 40 Z" fill="#9a7a46"/>)svg"
        R"svg(<rect x="47" y="28" width="6" height="28" rx="2" fill="#9a7a46"/>)svg"
        R"svg(<ellipse cx="50" cy="0" rx="18" ry="6" fill="#c0392b"/>)svg"
        R"svg(<path d="M22 30 Q50 24 78 30" stroke="#7d6236" stroke-width="2" fill="none"/>)svg", nullptr}},
    {"victor_laurel", {
        R"svg(<path d="M24 36 Q17 48 22 60 M76 36 Q83 48 78 60" stroke="#7a8f2c" stroke-width="1.6" fill="none"/>)svg"
        R"svg(<ellipse cx="19.5" cy="44" rx="6" ry="3" fill="#9bb83a" transform="rotate(-60 19.5 44)"/>)svg"
        R"svg(<ellipse cx="20" cy="54" rx="6" ry="3" fill="#8aa832" transform="rotate(-80 20 54)"/>)svg"
        R"svg(<ellipse cx="26" cy="58" rx="5.5" ry="2.8" fill="#9bb83a" transform="rotate(30 26 58)"/>)svg"
        R"svg(<ellipse cx="80.5" cy="44" rx="6" ry="3" fill="#9bb83a" transform="rotate(60 80.5 44)"/>)svg"
        R"svg(<ellipse cx="80" cy="54" rx="6" ry="3" fill="#8aa832" transform="rotate(80 80 54)"/>)svg"
        R"svg(<ellipse cx="74" cy="58" rx="5.5" ry="2.8" fill="#9bb83a" transform="rotate(-30 74 58)"/>)svg"
        R"svg(<circle cx="24" cy="36" r="2" fill="#e8c46a"/><circle cx="76" cy="36" r="2" fill="#e8c46a"/>)svg",
        R"svg(<path d="M24 36 Q36 20 50 19 Q64 20 76 36" stroke="#6b7d26" stroke-width="1.6" fill="none"/>)svg"
        R"svg(<ellipse cx="30" cy="27" rx="6" ry="3" fill="#7d9630" transform="rotate(-40 30 27)"/>)svg"
        R"svg(<ellipse cx="40" cy="21.5" rx="6" ry="3" fill="#8aa832" transform="rotate(-15 40 21.5)"/>)svg"
        R"svg(<ellipse cx="60" cy="21.5" rx="6" ry="3" fill="#8aa832" transform="rotate(15 60 21.5)"/>)svg"
        R"svg(<ellipse cx="70" cy="27" rx="6" ry="3" fill="#7d9630" transform="rotate(40 70 27)"/>)svg"}},
    {"explorer_hat", {
        R"svg(<ellipse cx="50" cy="36" rx="40" ry="6.5" fill="#b59b6b"/>)svg"
        R"svg(<path d="M26 34 Q26 -5 50 -5 Q74 -5 74 34 Z" fill="#d2b98a"/>)svg"
        R"svg(<path d="M27 27 Q50 31 73 27 L73.6 32 Q50 36 26.4 32 Z" fill="#6b5535"/>)svg"
        R"svg(<path d="M50 -5 L50 26" stroke="#b59b6b" stroke-width="1.4"/>)svg",
        R"svg(<ellipse cx="50" cy="35" rx="40" ry="6" fill="#8a744c"/>)svg"}},
    {"warlord_helm", {
        R"svg(<path d="M26 20 Q4 18 6 -14 Q14 6 30 10 Z" fill="#e6dcc4"/>)svg"
        R"svg(<path d="M74 20 Q96 18 94 -14 Q86 6 70 10 Z" fill="#e6dcc4"/>)svg"
        R"svg(<path d="M24 38 Q24 2 50 2 Q76 2 76 38 Z" fill="#3b3f46"/>)svg"
        R"svg(<path d="M46 4 L50 -15 L54 4 Z" fill="#6b7079"/>)svg"
        R"svg(<rect x="23" y="31" width="54" height="8" rx="2" fill="#8e1f24"/>)svg"
        R"svg(<path d="M30 31 L33 26 L36 31 M47 31 L50 26 L53 31 M64 31 L67 26 L70 31" fill="#6b7079"/>)svg",
        R"svg(<ellipse cx="50" cy="32" rx="44" ry="8" fill="#4a3222"/>)svg"}},
    {"usurper_crown", {
        R"svg(<path d="M20 41 L19 8 L30 20 L36 -6 L44 14 L50 -16 L57 14 L64 -4 L70 20 L76 6 L76 41 Z" fill="#4a2360"/>)svg"
        R"svg(<path d="M20 41 L19 8 L30 20 L36 -6 L44 14 L50 -16 L57 14 L64 -4 L70 20 L76 6 L76 41 Z" fill="none" stroke="#d4af37" stroke-width="1.4"/>)svg"
        R"svg(<rect x="20" y="33" width="56" height="9" fill="#d4af37"/>)svg"
        R"svg(<circle cx="34" cy="37.5" r="2.2" fill="#c0392b"/><circle cx="48" cy="37.5" r="2.6" fill="#c0392b"/><circle cx="62" cy="37.5" r="2.2" fill="#c0392b"/>)svg", nullptr}},
    {"broken_crown", {
        R"svg(<path d="M23 40 L23 14 L33 24 L40 6 L46 19 L50 12 L53 22 L61 18 L67 24 L77 14 L77 40 Z" fill="#b9973e"/>)svg"
        R"svg(<path d="M46 19 L49 26 L46 31 L50 38" stroke="#4a3a16" stroke-width="1.3" fill="none"/>)svg"
        R"svg(<path d="M62 7 L68 4 L66 12 Z" fill="#9c7f34"/>)svg"
        R"svg(<rect x="23" y="32" width="54" height="8" fill="#9c7f34"/>)svg"
        R"svg(<circle cx="35" cy="36" r="1.8" fill="#6b2a2a"/><circle cx="65" cy="36" r="1.8" fill="#6b2a2a"/>)svg", nullptr}},
}};
// clang-format on

} // namespace

// Returns the two pointers by value; they point to string literals, so they stay valid for the
// whole run and must not be freed. The fragments have no svg root element and need one around them
// before they can be rendered. The beanie's colours are placeholders such as {k2} and {c1}, which
// come back unfilled and have to be replaced first. Layers of one hat share coordinates: the
// halo's front and back arcs both run from (22.8, 19) to (77.2, 19), the front along the lower
// half and the back along the upper, so both need the same scale and origin to close the ring.
HatArt hatArtFor(std::string_view hatId) {
    for (const auto& [id, art] : kHatArt) {
        // Compares length and bytes, so the match is exact and case-sensitive: "crown" finds its
        // entry, "Crown" does not, and hatId needs no terminating zero. The first match wins, so a
        // second entry with the same id would never be returned. The table's size is written out
        // as 32 and has to change with the entries: too many initializers do not compile, while
        // too few leave pairs with an empty id and a null front, which an empty hatId would then
        // match here.
        if (id == hatId)
            return art;
    }
    // An unknown or empty id ends here, as no entry has an empty id. The front is an empty string
    // and not nullptr, so callers can join or wrap it without a null check, and an unknown hat
    // simply adds no shapes. Only back needs testing for null, and a null back does not mean the
    // id was unknown: "crown" returns one too, with a filled front. To tell an unknown hat from a
    // known one, look for an empty front.
    return {"", nullptr};
}

} // namespace belmiq
