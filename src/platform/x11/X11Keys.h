#pragma once

#include "editor/EditorView.h"

#include <optional>

namespace halyard::platform {

// The editor's keys and modifiers from X11's key symbols and state. They take the plain integer
// types X11's typedefs stand for (KeySym is an unsigned long), so that no X11 header leaves the
// source files of this folder: Xlib's typedefs and macros collide with names of the rest of the
// system.

// [editor thread] The editor's modifier bits of an event's `state`.
[[nodiscard]] unsigned modifiersOf(unsigned state) noexcept;

// [editor thread] The editor's key of a key symbol, when it has one.
[[nodiscard]] std::optional<editor::Key> keyOf(unsigned long sym) noexcept;

// [editor thread] The letter of a shortcut, when Control (in `modifiers`, the editor's bits)
// holds it down.
[[nodiscard]] std::optional<editor::Key> shortcutOf(unsigned long sym, unsigned modifiers) noexcept;

} // namespace halyard::platform
