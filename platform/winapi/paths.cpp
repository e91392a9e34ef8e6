#include "platform/winapi/paths.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "platform/host/program_identity.h"

namespace winapi {
namespace {

std::string HomeDir() {
  const char* home = std::getenv("HOME");
  if (home != nullptr && home[0] == '/') return home;
  // No usable HOME: the password database's entry, as the shell would use.
  std::vector<char> buffer(16384);
  passwd entry{};
  passwd* found = nullptr;
  if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr &&
      found->pw_dir != nullptr) {
    return found->pw_dir;
  }
  return "/";
}

// The XDG base directory rules: an unset, empty or relative value is ignored.
std::string XdgDir(const char* variable, const char* defaultBelowHome) {
  const char* value = std::getenv(variable);
  if (value != nullptr && value[0] == '/') return value;
  return HomeDir() + "/" + defaultBelowHome;
}

bool IsDrivePath(const std::string& path) {
  return path.size() >= 3 && (path[0] == 'c' || path[0] == 'C') && path[1] == ':' &&
         (path[2] == '/' || path[2] == '\\');
}

// The components below the drive root with "." and ".." resolved; ".." at the
// root stays at the root, so the result never leaves the drive's folder.
std::vector<std::string> DriveComponents(std::string_view belowRoot) {
  std::vector<std::string> parts;
  std::string part;
  auto finishPart = [&] {
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    part.clear();
  };
  for (char c : belowRoot) {
    if (c == '/' || c == '\\') {
      finishPart();
    } else {
      part += c;
    }
  }
  finishPart();
  return parts;
}

bool MakeDirectory(const std::string& dir) {
  if (mkdir(dir.c_str(), 0700) == 0) return true;
  struct stat info {};
  return errno == EEXIST && stat(dir.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace

std::string UserConfigDir() {
  return XdgDir("XDG_CONFIG_HOME", ".config") + "/" + host::Identity().fileName;
}

std::string UserDataDir() {
  return XdgDir("XDG_DATA_HOME", ".local/share") + "/" + host::Identity().fileName;
}

std::string UserCacheDir() {
  return XdgDir("XDG_CACHE_HOME", ".cache") + "/" + host::Identity().fileName;
}

bool EnsureParentDirectory(const std::string& path) {
  const std::size_t lastSlash = path.find_last_of('/');
  if (lastSlash == std::string::npos || lastSlash == 0) return true;
  const std::string parent = path.substr(0, lastSlash);
  struct stat info {};
  if (stat(parent.c_str(), &info) == 0) return S_ISDIR(info.st_mode);
  // Create each missing level from the top down.
  for (std::size_t slash = parent.find('/', 1); slash != std::string::npos;
       slash = parent.find('/', slash + 1)) {
    if (slash > 0 && parent[slash - 1] != '/' && !MakeDirectory(parent.substr(0, slash))) {
      return false;
    }
  }
  return MakeDirectory(parent);
}

std::string HostPathFor(const std::string& platformPath) {
  if (!IsDrivePath(platformPath)) return platformPath;
  std::string hostPath = UserDataDir() + "/drive_c";
  for (const std::string& part : DriveComponents(std::string_view(platformPath).substr(3))) {
    hostPath += "/" + part;
  }
  // Best effort: a folder that cannot be made shows up when the caller writes.
  EnsureParentDirectory(hostPath);
  return hostPath;
}

}  // namespace winapi
