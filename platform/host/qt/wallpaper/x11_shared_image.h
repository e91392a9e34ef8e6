// Pictures sent to the X server through shared memory (MIT-SHM): the server
// copies them once from the segment, with nothing sent over the connection.
//
// Threading: any thread, on a connection that thread uses.
#pragma once

#include <xcb/xcb.h>

#include <cstddef>
#include <cstdint>

namespace host::qt {

// Puts `height` rows of `bytesPerRow` bytes, already in the server's ZPixmap
// layout for `depth`, at the top left of `drawable`. False when the server has
// no MIT-SHM, is on another machine, or refuses; nothing stays attached then,
// and the caller sends the picture the usual way.
bool PutImageThroughSharedMemory(xcb_connection_t* connection, xcb_drawable_t drawable,
                                 xcb_gcontext_t gc, const std::uint8_t* bytes, int width,
                                 int height, std::size_t bytesPerRow, std::uint8_t depth);

}  // namespace host::qt
