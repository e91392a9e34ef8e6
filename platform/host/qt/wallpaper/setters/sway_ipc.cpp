/*
 * Sends one framed command to sway and judges the framed answer. A frame is a fixed header
 * followed by the payload, so the reply is read in two steps: first the header, which gives the
 * length, then that many bytes of JSON. Both reads share one deadline, and a failure at any step
 * makes the result false.
 */
#include "platform/host/qt/wallpaper/setters/sway_ipc.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <optional>
#include <string_view>

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "platform/host/qt/unix_socket.h"

namespace host::qt {
namespace {

// "i3-ipc", the payload's length and the message type, in the host's byte order.
constexpr std::string_view kMagic = "i3-ipc";
constexpr std::uint32_t kRunCommand = 0;
// 6 bytes of magic and two 4-byte numbers, 14 in all.
constexpr std::size_t kHeaderSize = kMagic.size() + 2 * sizeof(std::uint32_t);
// sway's answer to one command is a few dozen bytes; anything huge is not sway.
constexpr std::uint32_t kLongestReply = 1 << 20;

bool SendAll(int fd, const std::string& bytes) {
  std::size_t sent = 0;
  while (sent < bytes.size()) {
    // MSG_NOSIGNAL turns a closed connection into an error return instead of a SIGPIPE that could
    // end the program. A send may take only part of the bytes, hence the loop.
    const ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) return false;
    sent += static_cast<std::size_t>(n);
  }
  return true;
}

// Exactly `size` bytes, unless the deadline passes or sway hangs up first.
std::optional<std::string> Receive(int fd, std::size_t size, std::chrono::steady_clock::time_point deadline) {
  std::string bytes(size, '\0');
  std::size_t received = 0;
  while (received < size) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    pollfd readable{fd, POLLIN, 0};
    // Time left is worked out anew for each piece, so a slow trickle cannot stretch the limit. It
    // is tested before poll() because a negative timeout would wait forever.
    if (left.count() <= 0 || ::poll(&readable, 1, static_cast<int>(left.count())) != 1) return std::nullopt;
    const ssize_t n = ::recv(fd, bytes.data() + received, size - received, 0);
    // Zero means the other side closed the connection.
    if (n <= 0) return std::nullopt;
    received += static_cast<std::size_t>(n);
  }
  return bytes;
}

std::string Message(std::uint32_t type, const std::string& payload) {
  std::string message(kMagic);
  // Counts the payload only: a 10-byte command has length 10 in a 24-byte message.
  const auto length = static_cast<std::uint32_t>(payload.size());
  message.append(reinterpret_cast<const char*>(&length), sizeof(length));
  message.append(reinterpret_cast<const char*>(&type), sizeof(type));
  return message + payload;
}

// The reply is one {"success": ...} object per command that was run.
bool EverySucceeded(const std::string& reply) {
  const QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromStdString(reply));
  // An empty array would pass the loop below without any command having succeeded.
  if (!document.isArray() || document.array().isEmpty()) return false;
  for (const QJsonValue& result : document.array()) {
    // A missing or non-boolean "success" reads as false.
    if (!result.toObject().value(QStringLiteral("success")).toBool()) return false;
  }
  return true;
}

}  // namespace

bool RunSwayCommand(const std::string& socketPath, const std::string& command,
                    std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  const UnixSocketConnection sway(socketPath);
  if (!sway.IsOpen() || !SendAll(sway.Descriptor(), Message(kRunCommand, command))) return false;
  const std::optional<std::string> header = Receive(sway.Descriptor(), kHeaderSize, deadline);
  if (!header || !header->starts_with(kMagic)) return false;
  std::uint32_t length = 0;
  std::uint32_t type = 0;
  // Copied with memcpy because the numbers sit at offsets 6 and 10, where a direct read could be
  // misaligned.
  std::memcpy(&length, header->data() + kMagic.size(), sizeof(length));
  std::memcpy(&type, header->data() + kMagic.size() + sizeof(length), sizeof(type));
  // The length is checked before Receive() allocates a buffer of that size.
  if (type != kRunCommand || length > kLongestReply) return false;
  const std::optional<std::string> reply = Receive(sway.Descriptor(), length, deadline);
  return reply && EverySucceeded(*reply);
}

}  // namespace host::qt
