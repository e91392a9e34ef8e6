// Whether the Wayland compositor can hold a background drawn by another
// program: it lists the layer-shell protocol (zwlr_layer_shell_v1) that
// swaybg draws on among its globals.
//
// Threading: any thread. Each call opens and closes a connection of its own.
#pragma once

#include <chrono>

namespace host::qt {

// A compositor answers its registry at once; one that has not answered by
// then is taken as hung.
inline constexpr std::chrono::milliseconds kLayerShellAnswerLimit{1000};

// Asks the registry of the compositor behind WAYLAND_DISPLAY (as
// WaylandSocketPath() finds it) once. False when there is none, it hangs up,
// or it does not take the connection and answer within `answerLimit`.
bool CompositorOffersLayerShell(std::chrono::milliseconds answerLimit = kLayerShellAnswerLimit);

}  // namespace host::qt
