// A small X session manager (XSMP, through libSM) for the desktop tests. It
// listens on a local socket only and prints one line for each thing a client
// does, so a test can wait for it:
//   ready <address>                  for SESSION_MANAGER
//   registered <client>
//   property <client> <name> <value...>   (a CARD8 as its number)
//   done <client> <success>          a client finished saving
//   saved <client> <restart command...>   after the logout's save, for each
//                                   client the session would start again
//   die                              the logout's save is over; clients told to end
//   closed <client>                  a client closed its connection
//   lost <client>                    a client's connection broke
//   ended                            after a logout, every client has gone
// Lines on standard input drive it: "logout" saves the session as a logout
// does (shutdown, interaction allowed), then tells every client to die and
// ends once all have closed. It never closes a client's connection itself.
//
// Threading: one thread, a poll loop.
#include <poll.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include <X11/SM/SMlib.h>

namespace {

struct Client {
  std::string id;
  std::map<std::string, std::vector<std::string>> properties;
  std::map<std::string, std::string> types;
  bool saveDone = false;
};

std::map<IceConn, Client> g_clients;
std::map<SmsConn, IceConn> g_iceOf;
bool g_loggingOut = false;
bool g_dieSent = false;
int g_nextId = 1;

void Say(const std::string& line) {
  std::printf("%s\n", line.c_str());
  std::fflush(stdout);
}

Client& ClientOf(SmsConn sms) { return g_clients[g_iceOf.at(sms)]; }

// What a session file keeps: the restart command of each client that did
// not ask never to be restarted.
void SaySavedSession() {
  for (auto& [ice, client] : g_clients) {
    auto hint = client.properties.find(SmRestartStyleHint);
    if (hint != client.properties.end() && hint->second.front() == std::to_string(SmRestartNever)) {
      continue;
    }
    auto restart = client.properties.find(SmRestartCommand);
    if (restart == client.properties.end()) continue;
    std::string line = "saved " + client.id;
    for (const std::string& word : restart->second) line += " " + word;
    Say(line);
  }
}

void TellAllToDie() {
  SaySavedSession();
  g_dieSent = true;
  Say("die");
  for (auto& [sms, ice] : g_iceOf) SmsDie(sms);
}

void DieWhenAllSaved() {
  for (auto& [ice, client] : g_clients) {
    if (!client.id.empty() && !client.saveDone) return;
  }
  TellAllToDie();
}

void Logout() {
  g_loggingOut = true;
  for (auto& [sms, ice] : g_iceOf) {
    g_clients[ice].saveDone = false;
    SmsSaveYourself(sms, SmSaveBoth, True, SmInteractStyleAny, False);
  }
  DieWhenAllSaved();
}

void Forget(IceConn ice, const char* how) {
  auto found = g_clients.find(ice);
  if (found == g_clients.end()) return;
  Say(std::string(how) + " " + found->second.id);
  for (auto it = g_iceOf.begin(); it != g_iceOf.end(); ++it) {
    if (it->second != ice) continue;
    SmsCleanUp(it->first);
    g_iceOf.erase(it);
    break;
  }
  g_clients.erase(found);
  if (g_loggingOut && !g_dieSent) DieWhenAllSaved();
}

Status RegisterClient(SmsConn sms, SmPointer, char* previousId) {
  std::free(previousId);
  Client& client = ClientOf(sms);
  client.id = "client" + std::to_string(g_nextId++);
  char* id = SmsGenerateClientID(sms);
  SmsRegisterClientReply(sms, id ? id : const_cast<char*>(client.id.c_str()));
  std::free(id);
  Say("registered " + client.id);
  // A new client's first checkpoint, as the protocol asks.
  SmsSaveYourself(sms, SmSaveLocal, False, SmInteractStyleNone, False);
  return True;
}

void InteractRequest(SmsConn sms, SmPointer, int) { SmsInteract(sms); }
void InteractDone(SmsConn, SmPointer, Bool) {}
void SaveYourselfRequest(SmsConn, SmPointer, int, Bool, int, Bool, Bool) {}
void SaveYourselfPhase2Request(SmsConn sms, SmPointer) { SmsSaveYourselfPhase2(sms); }

void SaveYourselfDone(SmsConn sms, SmPointer, Bool success) {
  Client& client = ClientOf(sms);
  client.saveDone = true;
  Say("done " + client.id + " " + std::to_string(success));
  if (g_loggingOut && !g_dieSent) DieWhenAllSaved();
}

void CloseConnection(SmsConn sms, SmPointer, int count, char** reasons) {
  SmFreeReasons(count, reasons);
  IceConn ice = g_iceOf.at(sms);
  Forget(ice, "closed");
  IceSetShutdownNegotiation(ice, False);
  IceCloseConnection(ice);
}

void SetProperties(SmsConn sms, SmPointer, int count, SmProp** properties) {
  Client& client = ClientOf(sms);
  for (int i = 0; i < count; ++i) {
    const SmProp* property = properties[i];
    std::vector<std::string> values;
    for (int v = 0; v < property->num_vals; ++v) {
      const char* bytes = static_cast<const char*>(property->vals[v].value);
      if (std::strcmp(property->type, SmCARD8) == 0) {
        values.push_back(std::to_string(static_cast<unsigned char>(bytes[0])));
      } else {
        values.emplace_back(bytes, property->vals[v].length);
      }
    }
    std::string line = "property " + client.id + " " + property->name;
    for (const std::string& value : values) line += " " + value;
    Say(line);
    client.properties[property->name] = values;
    SmFreeProperty(properties[i]);
  }
  std::free(properties);
}

void DeleteProperties(SmsConn sms, SmPointer, int count, char** names) {
  Client& client = ClientOf(sms);
  for (int i = 0; i < count; ++i) {
    client.properties.erase(names[i]);
    std::free(names[i]);
  }
  std::free(names);
}

void GetProperties(SmsConn sms, SmPointer) { SmsReturnProperties(sms, 0, nullptr); }

Status NewClient(SmsConn sms, SmPointer, unsigned long* mask, SmsCallbacks* callbacks,
                 char**) {
  IceConn ice = SmsGetIceConnection(sms);
  g_iceOf[sms] = ice;
  g_clients[ice];
  *mask = SmsRegisterClientProcMask | SmsInteractRequestProcMask | SmsInteractDoneProcMask |
          SmsSaveYourselfRequestProcMask | SmsSaveYourselfP2RequestProcMask |
          SmsSaveYourselfDoneProcMask | SmsCloseConnectionProcMask | SmsSetPropertiesProcMask |
          SmsDeletePropertiesProcMask | SmsGetPropertiesProcMask;
  callbacks->register_client = {RegisterClient, nullptr};
  callbacks->interact_request = {InteractRequest, nullptr};
  callbacks->interact_done = {InteractDone, nullptr};
  callbacks->save_yourself_request = {SaveYourselfRequest, nullptr};
  callbacks->save_yourself_phase2_request = {SaveYourselfPhase2Request, nullptr};
  callbacks->save_yourself_done = {SaveYourselfDone, nullptr};
  callbacks->close_connection = {CloseConnection, nullptr};
  callbacks->set_properties = {SetProperties, nullptr};
  callbacks->delete_properties = {DeleteProperties, nullptr};
  callbacks->get_properties = {GetProperties, nullptr};
  return True;
}

// Only local clients reach the sockets advertised, and the test's home has
// no ICE authority file: every connection is let in.
Bool LetIn(char*) { return True; }
void IgnoreIoError(IceConn) {}

bool IsLocal(const std::string& address) {
  return address.rfind("local/", 0) == 0 || address.rfind("unix/", 0) == 0;
}

// Every connection open, registered or not yet.
std::vector<IceConn> g_connections;

// Handles what arrived on one connection.
void Process(IceConn ice) {
  const IceProcessMessagesStatus status = IceProcessMessages(ice, nullptr, nullptr);
  if (status == IceProcessMessagesIOError) {
    Forget(ice, "lost");
    IceSetShutdownNegotiation(ice, False);
    IceCloseConnection(ice);
  } else if (status == IceProcessMessagesSuccess && IceConnectionStatus(ice) == IceConnectRejected) {
    IceCloseConnection(ice);
  } else if (status == IceProcessMessagesSuccess) {
    return;
  }
  std::erase(g_connections, ice);
}

// Reads the lines waiting on standard input; false at its end.
bool ReadCommands() {
  static std::string pending;
  char buffer[256];
  const ssize_t got = read(STDIN_FILENO, buffer, sizeof buffer);
  if (got <= 0) return false;
  pending.append(buffer, static_cast<size_t>(got));
  for (size_t end; (end = pending.find('\n')) != std::string::npos; pending.erase(0, end + 1)) {
    if (pending.compare(0, end, "logout") == 0) Logout();
  }
  return true;
}

}  // namespace

int main() {
  char error[256] = "";
  IceSetIOErrorHandler(IgnoreIoError);
  if (!SmsInitialize("brelo-tests", "1", NewClient, nullptr, LetIn, sizeof error, error)) {
    std::fprintf(stderr, "SmsInitialize: %s\n", error);
    return 1;
  }
  int listenerCount = 0;
  IceListenObj* listeners = nullptr;
  if (!IceListenForConnections(&listenerCount, &listeners, sizeof error, error)) {
    std::fprintf(stderr, "IceListenForConnections: %s\n", error);
    return 1;
  }
  std::string address;
  std::vector<IceListenObj> local;
  for (int i = 0; i < listenerCount; ++i) {
    char* id = IceGetListenConnectionString(listeners[i]);
    if (IsLocal(id)) {
      IceSetHostBasedAuthProc(listeners[i], LetIn);
      local.push_back(listeners[i]);
      address += (address.empty() ? "" : ",") + std::string(id);
    }
    std::free(id);
  }
  if (local.empty()) {
    std::fprintf(stderr, "no local socket to listen on\n");
    return 1;
  }
  Say("ready " + address);

  bool commandsOpen = true;
  for (;;) {
    if (g_dieSent && g_clients.empty()) {
      Say("ended");
      IceFreeListenObjs(listenerCount, listeners);
      return 0;
    }
    std::vector<pollfd> fds;
    if (commandsOpen) fds.push_back({STDIN_FILENO, POLLIN, 0});
    const size_t firstListener = fds.size();
    for (IceListenObj listener : local) fds.push_back({IceGetListenConnectionNumber(listener), POLLIN, 0});
    const size_t firstConnection = fds.size();
    const std::vector<IceConn> connections = g_connections;
    for (IceConn ice : connections) fds.push_back({IceConnectionNumber(ice), POLLIN, 0});
    if (poll(fds.data(), fds.size(), -1) < 0) continue;

    if (commandsOpen && fds[0].revents) commandsOpen = ReadCommands();
    for (size_t i = firstListener; i < firstConnection; ++i) {
      if (!fds[i].revents) continue;
      IceAcceptStatus status;
      IceConn ice = IceAcceptConnection(local[i - firstListener], &status);
      if (ice) g_connections.push_back(ice);
    }
    for (size_t i = firstConnection; i < fds.size(); ++i) {
      if (fds[i].revents) Process(connections[i - firstConnection]);
    }
  }
}
