// Replies (and errors) from xcb, freed with the C library's free() when they
// go out of scope.
//
// Threading: any thread.
#pragma once

#include <cstdlib>
#include <memory>

namespace host::qt {

struct FreeReply {
  void operator()(void* reply) const { std::free(reply); }
};
template <typename Reply>
using ReplyPtr = std::unique_ptr<Reply, FreeReply>;

}  // namespace host::qt
