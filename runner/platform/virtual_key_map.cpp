#include "runner/platform/virtual_key_map.h"

#include <X11/XF86keysym.h>
#include <X11/keysym.h>

#include <utility>

namespace belmiq::runner {

namespace {

// Keys outside the letter, digit, function-key and keypad-digit runs.
constexpr std::pair<int, unsigned long> kNamedKeys[] = {
    {0x08, XK_BackSpace},  {0x09, XK_Tab},        {0x0D, XK_Return},      {0x13, XK_Pause},
    {0x14, XK_Caps_Lock},  {0x1B, XK_Escape},     {0x20, XK_space},       {0x21, XK_Prior},
    {0x22, XK_Next},       {0x23, XK_End},        {0x24, XK_Home},        {0x25, XK_Left},
    {0x26, XK_Up},         {0x27, XK_Right},      {0x28, XK_Down},        {0x2C, XK_Print},
    {0x2D, XK_Insert},     {0x2E, XK_Delete},     {0x5B, XK_Super_L},     {0x5C, XK_Super_R},
    {0x5D, XK_Menu},       {0x6A, XK_KP_Multiply}, {0x6B, XK_KP_Add},     {0x6D, XK_KP_Subtract},
    {0x6E, XK_KP_Decimal}, {0x6F, XK_KP_Divide},  {0x90, XK_Num_Lock},    {0x91, XK_Scroll_Lock},
    {0xA0, XK_Shift_L},    {0xA1, XK_Shift_R},    {0xA2, XK_Control_L},   {0xA3, XK_Control_R},
    {0xA4, XK_Alt_L},      {0xA5, XK_Alt_R},      {0xBA, XK_semicolon},   {0xBB, XK_equal},
    {0xBC, XK_comma},      {0xBD, XK_minus},      {0xBE, XK_period},      {0xBF, XK_slash},
    {0xC0, XK_grave},      {0xDB, XK_bracketleft}, {0xDC, XK_backslash},  {0xDD, XK_bracketright},
    {0xDE, XK_apostrophe}, {0xAD, XF86XK_AudioMute}, {0xAE, XF86XK_AudioLowerVolume},
    {0xAF, XF86XK_AudioRaiseVolume}, {0xB3, XF86XK_AudioPlay}, {0xB2, XF86XK_AudioStop},
};

// Keys that X reports under another symbol of the same key.
constexpr std::pair<unsigned long, int> kAliases[] = {
    {XK_ISO_Level3_Shift, 0xA5}, // AltGr
    {XK_Meta_L, 0xA4},
    {XK_Meta_R, 0xA5},
};

} // namespace

std::optional<int> virtualKeyFromKeysym(unsigned long keysym) {
    if (keysym >= XK_a && keysym <= XK_z)
        return int('A' + (keysym - XK_a));
    if (keysym >= XK_A && keysym <= XK_Z)
        return int('A' + (keysym - XK_A));
    if (keysym >= XK_0 && keysym <= XK_9)
        return int('0' + (keysym - XK_0));
    if (keysym >= XK_F1 && keysym <= XK_F24)
        return int(0x70 + (keysym - XK_F1));
    if (keysym >= XK_KP_0 && keysym <= XK_KP_9)
        return int(0x60 + (keysym - XK_KP_0));
    for (const auto& [virtualKey, symbol] : kNamedKeys)
        if (symbol == keysym)
            return virtualKey;
    for (const auto& [symbol, virtualKey] : kAliases)
        if (symbol == keysym)
            return virtualKey;
    return std::nullopt;
}

std::optional<unsigned long> keysymFromVirtualKey(int virtualKey) {
    if (virtualKey >= 'A' && virtualKey <= 'Z')
        return XK_a + (virtualKey - 'A');
    if (virtualKey >= '0' && virtualKey <= '9')
        return XK_0 + (virtualKey - '0');
    if (virtualKey >= 0x70 && virtualKey <= 0x87)
        return XK_F1 + (virtualKey - 0x70);
    if (virtualKey >= 0x60 && virtualKey <= 0x69)
        return XK_KP_0 + (virtualKey - 0x60);
    for (const auto& [code, symbol] : kNamedKeys)
        if (code == virtualKey)
            return symbol;
    return std::nullopt;
}

} // namespace belmiq::runner
