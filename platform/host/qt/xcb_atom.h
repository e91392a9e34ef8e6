// X11 atoms by name.
//
// Threading: any thread, on a connection that thread uses.
#pragma once

#include <xcb/xcb.h>

#include <string_view>

namespace host::qt {

// The atom named `name` (made if the server has none yet); XCB_ATOM_NONE when
// the server does not answer.
xcb_atom_t InternAtom(xcb_connection_t* connection, std::string_view name);

}  // namespace host::qt
