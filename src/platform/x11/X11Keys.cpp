/*
 * Translates X11 key symbols and modifier state into the editor's terms, using two fixed tables
 * and a bit-by-bit mapping. An event's state has to pass through modifiersOf first, because
 * shortcutOf tests the editor's bits, while keyOf needs only the symbol. Nothing is kept between
 * calls, and a symbol without an entry gives an empty optional.
 */
#include "platform/x11/X11Keys.h"

#include <X11/X.h>
#include <X11/keysym.h>

#include <algorithm>
#include <iterator>

namespace halyard::platform {

namespace {

struct KeyOf {
    unsigned long sym;
    editor::Key key;
};

using editor::Key;

// Shift+Tab usually arrives as XK_ISO_Left_Tab, so without that entry holding Shift would leave
// Tab unrecognised.
constexpr KeyOf kKeys[] = {
    {XK_Left, Key::Left},           {XK_KP_Left, Key::Left},   {XK_Right, Key::Right},
    {XK_KP_Right, Key::Right},      {XK_Up, Key::Up},          {XK_KP_Up, Key::Up},
    {XK_Down, Key::Down},           {XK_KP_Down, Key::Down},   {XK_Page_Up, Key::PageUp},
    {XK_Page_Down, Key::PageDown},  {XK_Home, Key::Home},      {XK_End, Key::End},
    {XK_Return, Key::Enter},        {XK_KP_Enter, Key::Enter}, {XK_Escape, Key::Escape},
    {XK_BackSpace, Key::Backspace}, {XK_Delete, Key::Delete},  {XK_Tab, Key::Tab},
    {XK_ISO_Left_Tab, Key::Tab},
};

// The letters of the shortcuts, either case.
constexpr KeyOf kShortcuts[] = {
    {XK_f, Key::F}, {XK_F, Key::F}, {XK_y, Key::Y}, {XK_Y, Key::Y}, {XK_z, Key::Z}, {XK_Z, Key::Z},
};

template <std::size_t N>
std::optional<Key> find(const KeyOf (&table)[N], unsigned long sym) noexcept {
    const auto* found = std::find_if(std::begin(table), std::end(table),
                                     [sym](const KeyOf& entry) { return entry.sym == sym; });
    return found != std::end(table) ? std::optional<Key>(found->key) : std::nullopt;
}

} // namespace

// Other state bits are dropped, so ShiftMask with LockMask (Caps Lock) gives kModShift alone.
unsigned modifiersOf(unsigned state) noexcept {
    unsigned modifiers = 0;
    if ((state & ShiftMask) != 0) {
        modifiers |= editor::kModShift;
    }
    if ((state & ControlMask) != 0) {
        modifiers |= editor::kModControl;
    }
    if ((state & Mod1Mask) != 0) {
        modifiers |= editor::kModAlt;
    }
    return modifiers;
}

std::optional<editor::Key> keyOf(unsigned long sym) noexcept {
    return find(kKeys, sym);
}

std::optional<editor::Key> shortcutOf(unsigned long sym, unsigned modifiers) noexcept {
    // A plain XK_z stops here with no shortcut; with Control, XK_z and XK_Z both give Key::Z.
    if ((modifiers & editor::kModControl) == 0U) {
        return std::nullopt;
    }
    return find(kShortcuts, sym);
}

} // namespace halyard::platform
