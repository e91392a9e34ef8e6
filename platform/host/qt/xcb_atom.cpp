/*
 * Asks the server for an atom and waits for its reply, so each call costs a round trip.
 */
#include "platform/host/qt/xcb_atom.h"

#include <cstdint>
#include <cstdlib>

namespace host::qt {

xcb_atom_t InternAtom(xcb_connection_t* connection, std::string_view name) {
  // The 0 lets the server make a missing atom.
  const auto cookie =
      xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(name.size()), name.data());
  xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookie, nullptr);
  const xcb_atom_t atom = reply != nullptr ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
  std::free(reply);
  return atom;
}

}  // namespace host::qt
