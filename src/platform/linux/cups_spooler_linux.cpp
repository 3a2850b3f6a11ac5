// The spooler guard's view of CUPS, through libcups only.
#include <arpa/inet.h>
#include <cups/cups.h>
#include <dlfcn.h>
#include <limits.h>
#include <stdlib.h>
#include <strings.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <type_traits>

#include "platform/linux/linux_platform.h"
#include "platform/linux/spooler_linux.h"

namespace tagwright::linux_platform {
namespace {

// libcups is loaded when the guard first needs it, not at start-up: it
// brings a score of libraries (TLS, Kerberos, service discovery) that the
// main window would otherwise wait for and carry. Without it the guard
// does nothing, as when no scheduler answers.
struct CupsApi {
  // True only when the library opened and every pointer below was found; Identity and Open check
  // it before using any of them.
  bool loaded = false;
  decltype(&::ippNewRequest) ippNewRequest = nullptr;
  decltype(&::ippDelete) ippDelete = nullptr;
  decltype(&::ippAddString) ippAddString = nullptr;
  decltype(&::ippPort) ippPort = nullptr;
  decltype(&::ippNextAttribute) ippNextAttribute = nullptr;
  decltype(&::ippGetString) ippGetString = nullptr;
  decltype(&::ippGetName) ippGetName = nullptr;
  decltype(&::ippGetGroupTag) ippGetGroupTag = nullptr;
  decltype(&::ippFirstAttribute) ippFirstAttribute = nullptr;
  decltype(&::httpClose) httpClose = nullptr;
  decltype(&::cupsUser) cupsUser = nullptr;
  decltype(&::cupsServer) cupsServer = nullptr;
  decltype(&::cupsLastError) cupsLastError = nullptr;
  decltype(&::ippGetInteger) ippGetInteger = nullptr;
  decltype(&::ippErrorString) ippErrorString = nullptr;
  decltype(&::ippAddStrings) ippAddStrings = nullptr;
  decltype(&::httpSetTimeout) httpSetTimeout = nullptr;
  decltype(&::httpGetAddress) httpGetAddress = nullptr;
  decltype(&::httpConnect2) httpConnect2 = nullptr;
  decltype(&::httpAssembleURIf) httpAssembleURIf = nullptr;
  decltype(&::httpAddrLocalhost) httpAddrLocalhost = nullptr;
  decltype(&::cupsSetPasswordCB2) cupsSetPasswordCB2 = nullptr;
  decltype(&::cupsLastErrorString) cupsLastErrorString = nullptr;
  decltype(&::cupsDoRequest) cupsDoRequest = nullptr;
};

const char* NoPassword(const char*, http_t*, const char*, const char*, void*);

// The static is filled on the first call and kept, so a failed load is not tried again while the
// process runs. The library stays loaded, as the pointers must remain valid.
const CupsApi& Api() {
  static const CupsApi api = [] {
    CupsApi a;
    void* library = ::dlopen("libcups.so.2", RTLD_NOW | RTLD_LOCAL);
    if (!library) return a;
    bool all = true;
    // Casts each symbol to its slot's type. One missing name turns all false for good, so a partly
    // bound table never counts as loaded.
    auto bind = [&](auto& slot, const char* name) {
      slot = reinterpret_cast<std::remove_reference_t<decltype(slot)>>(::dlsym(library, name));
      all = all && slot != nullptr;
    };
    bind(a.ippNewRequest, "ippNewRequest");
    bind(a.ippDelete, "ippDelete");
    bind(a.ippAddString, "ippAddString");
    bind(a.ippPort, "ippPort");
    bind(a.ippNextAttribute, "ippNextAttribute");
    bind(a.ippGetString, "ippGetString");
    bind(a.ippGetName, "ippGetName");
    bind(a.ippGetGroupTag, "ippGetGroupTag");
    bind(a.ippFirstAttribute, "ippFirstAttribute");
    bind(a.httpClose, "httpClose");
    bind(a.cupsUser, "cupsUser");
    bind(a.cupsServer, "cupsServer");
    bind(a.cupsLastError, "cupsLastError");
    bind(a.ippGetInteger, "ippGetInteger");
    bind(a.ippErrorString, "ippErrorString");
    bind(a.ippAddStrings, "ippAddStrings");
    bind(a.httpSetTimeout, "httpSetTimeout");
    bind(a.httpGetAddress, "httpGetAddress");
    bind(a.httpConnect2, "httpConnect2");
    bind(a.httpAssembleURIf, "httpAssembleURIf");
    bind(a.httpAddrLocalhost, "httpAddrLocalhost");
    bind(a.cupsSetPasswordCB2, "cupsSetPasswordCB2");
    bind(a.cupsLastErrorString, "cupsLastErrorString");
    bind(a.cupsDoRequest, "cupsDoRequest");
    a.loaded = all;
    // libcups would ask on the terminal when the scheduler wants a password;
    // the guard has nobody to ask.
    if (a.loaded) a.cupsSetPasswordCB2(NoPassword, nullptr);
    return a;
  }();
  return api;
}

// libcups asks for a password when the scheduler wants one; the guard has
// nobody to ask, so the request is refused instead.
const char* NoPassword(const char*, http_t*, const char*, const char*, void*) { return nullptr; }

// Called when a wait ran out: stop waiting, and note that it ran out.
int GiveUp(http_t*, void* ranOut) {
  *static_cast<bool*>(ranOut) = true;
  return 0;
}

void Report(const std::string& text) { std::fprintf(stderr, "tagwright: print spooler: %s\n", text.c_str()); }

// Prefers libcups' own text for the last failure and falls back to the standard wording of the
// status code when that text is null or empty.
std::string LastError() {
  const char* text = Api().cupsLastErrorString();
  return text && *text ? text : Api().ippErrorString(Api().cupsLastError());
}

class CupsSession : public SpoolerSession {
 public:
  CupsSession(http_t* http, Clock& clock, int64_t deadline, int boundMs)
      : http_(http), clock_(clock), deadline_(deadline), boundMs_(boundMs) {}
  ~CupsSession() override { Api().httpClose(http_); }

  int ListQueues(std::vector<SpoolerQueue>& queues) override {
    ipp_t* request = Api().ippNewRequest(IPP_OP_CUPS_GET_PRINTERS);
    AddWanted(request);
    ipp_status_t status;
    ipp_t* response = Do(request, "/", "list the queues", status);
    if (!response) return 0;
    // Cleared only once an answer is in: a failed request returns 0 and leaves the caller's list
    // alone.
    queues.clear();
    SpoolerQueue queue;
    for (ipp_attribute_t* a = Api().ippFirstAttribute(response);; a = Api().ippNextAttribute(response)) {
      // A printer's attributes end at a separator or at the end.
      if (!a || !Api().ippGetName(a) || Api().ippGetGroupTag(a) != IPP_TAG_PRINTER) {
        // The answer is one flat attribute list. For printers A and B it runs A's attributes, a
        // separator, B's attributes, end: the separator pushes A and the end pushes B. Attributes
        // of the leading operation group also come here, but the name is still empty then, so
        // nothing is pushed.
        if (!queue.name.empty()) queues.push_back(queue);
        queue = {};
        if (!a) break;
        continue;
      }
      Take(a, queue);
    }
    Api().ippDelete(response);
    return 1;
  }

  QueueRead ReadQueue(const std::string& name, SpoolerQueue& queue) override {
    ipp_t* request = Api().ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
    AddPrinter(request, name);
    AddWanted(request);
    ipp_status_t status;
    ipp_t* response = Do(request, "/", "read queue " + name, status);
    // Only a not-found status says that the queue does not exist; running out of time or losing
    // the connection gives Failed, so callers can tell the two apart.
    if (!response) return status == IPP_STATUS_ERROR_NOT_FOUND ? QueueRead::NoSuchQueue : QueueRead::Failed;
    queue = {};
    for (ipp_attribute_t* a = Api().ippFirstAttribute(response); a; a = Api().ippNextAttribute(response))
      if (Api().ippGetGroupTag(a) == IPP_TAG_PRINTER) Take(a, queue);
    Api().ippDelete(response);
    if (queue.name.empty()) queue.name = name;
    return QueueRead::Read;
  }

  int SetDeviceUri(const std::string& name, const std::string& deviceUri) override {
    // CUPS uses this operation both to add and to change a queue; only the device is given, so
    // other settings of an existing queue stay as they are.
    ipp_t* request = Api().ippNewRequest(IPP_OP_CUPS_ADD_MODIFY_PRINTER);
    AddPrinter(request, name);
    Api().ippAddString(request, IPP_TAG_PRINTER, IPP_TAG_URI, "device-uri", nullptr, deviceUri.c_str());
    return Admin(request, "set the device of " + name);
  }
  int StopQueue(const std::string& name) override {
    ipp_t* request = Api().ippNewRequest(IPP_OP_PAUSE_PRINTER);
    AddPrinter(request, name);
    return Admin(request, "stop " + name);
  }
  int StartQueue(const std::string& name) override {
    ipp_t* request = Api().ippNewRequest(IPP_OP_RESUME_PRINTER);
    AddPrinter(request, name);
    return Admin(request, "start " + name);
  }

 private:
  static void AddWanted(ipp_t* request) {
    static const char* const wanted[] = {"printer-name", "device-uri", "printer-state"};
    Api().ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 3, nullptr, wanted);
    Api().ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, Api().cupsUser());
  }
  static void AddPrinter(ipp_t* request, const std::string& name) {
    // The name is escaped into the URI: it never changes what is asked.
    char uri[HTTP_MAX_URI];
    Api().httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof(uri), "ipp", nullptr, "localhost", Api().ippPort(),
                           "/printers/%s", name.c_str());
    Api().ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri);
    Api().ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, Api().cupsUser());
  }
  static void Take(ipp_attribute_t* a, SpoolerQueue& queue) {
    const char* n = Api().ippGetName(a);
    if (!strcmp(n, "printer-name")) {
      if (const char* v = Api().ippGetString(a, 0, nullptr)) queue.name = v;
    } else if (!strcmp(n, "device-uri")) {
      if (const char* v = Api().ippGetString(a, 0, nullptr)) queue.deviceUri = v;
    } else if (!strcmp(n, "printer-state")) {
      queue.stopped = Api().ippGetInteger(a, 0) == IPP_PSTATE_STOPPED;
    }
  }

  // Changes go to /admin/, while the queries use "/". The content of the answer is not needed, so
  // it is freed and only success or failure is returned.
  int Admin(ipp_t* request, const std::string& what) {
    ipp_status_t status;
    ipp_t* response = Do(request, "/admin/", what, status);
    if (!response) return 0;
    Api().ippDelete(response);
    return 1;
  }

  // Sends one request with what is left of the session's bound as its
  // time-out. nullptr (and the reason on standard error) when it failed.
  ipp_t* Do(ipp_t* request, const char* resource, const std::string& what, ipp_status_t& status) {
    // libcups first waits up to a second of its own for an early answer
    // (100 Continue) and only then with the connection's time-out; both
    // come out of what is left.
    const int64_t left = deadline_ - clock_.NowMs() - CupsSpooler::LIBCUPS_FIRST_WAIT_MS;
    if (left <= 0) {
      Api().ippDelete(request);
      status = IPP_STATUS_ERROR_SERVICE_UNAVAILABLE;
      Report("cannot " + what + ": out of time");
      return nullptr;
    }
    bool ranOut = false;
    Api().httpSetTimeout(http_, static_cast<double>(left) / 1000.0, GiveUp, &ranOut);
    ipp_t* response = Api().cupsDoRequest(http_, request, resource);
    status = Api().cupsLastError();
    if (!response || status > IPP_STATUS_OK_EVENTS_COMPLETE) {
      // A scheduler that never answers leaves libcups' error text at
      // whatever the system said last ("Success"): say what happened.
      if (ranOut || (!response && clock_.NowMs() >= deadline_)) {
        status = IPP_STATUS_ERROR_SERVICE_UNAVAILABLE;
        Report("cannot " + what + ": the scheduler did not answer within " + std::to_string(boundMs_) + " ms");
      } else if (status != IPP_STATUS_ERROR_NOT_FOUND) {
        Report("cannot " + what + ": " + LastError());
      }
      Api().ippDelete(response);
      if (status <= IPP_STATUS_OK_EVENTS_COMPLETE) status = IPP_STATUS_ERROR_INTERNAL;
      return nullptr;
    }
    return response;
  }

  http_t* http_;
  Clock& clock_;
  int64_t deadline_;
  int boundMs_;
};

}  // namespace

// Judges by the text alone, with no name lookup: a socket path, localhost in any letter case, or a
// loopback address. Other host names give false, even one that would resolve to this machine.
bool IsLocalSpoolerServer(const std::string& server) {
  if (server.empty()) return false;
  if (server[0] == '/') return true;  // a domain socket
  std::string host = server;
  // inet_pton does not accept brackets, so a bracketed IPv6 address loses them first.
  if (host.size() > 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
  if (!strcasecmp(host.c_str(), "localhost")) return true;
  in_addr v4{};
  // The first byte decides, so the whole 127 block counts; ntohl puts that byte on top for the
  // shift.
  if (inet_pton(AF_INET, host.c_str(), &v4) == 1) return (ntohl(v4.s_addr) >> 24) == 127;
  in6_addr v6{};
  if (inet_pton(AF_INET6, host.c_str(), &v6) == 1) return IN6_IS_ADDR_LOOPBACK(&v6);
  return false;
}

CupsSpooler::CupsSpooler(Clock& clock, int boundMs) : clock_(clock), boundMs_(boundMs) {}

// A socket path stands alone, since a port means nothing there; a host gives text like
// localhost:631. Empty means that libcups is not loaded.
std::string CupsSpooler::Identity() {
  if (!Api().loaded) return "";
  const std::string server = Api().cupsServer();
  if (!server.empty() && server[0] == '/') return server;
  return server + ":" + std::to_string(Api().ippPort());
}

std::unique_ptr<SpoolerSession> CupsSpooler::Open() {
  if (!Api().loaded) {
    Report("libcups is not installed; the queues are left alone");
    return nullptr;
  }
  const std::string server = Api().cupsServer();
  if (!IsLocalSpoolerServer(server)) {
    Report(server + " is not on this machine; its queues are left alone");
    return nullptr;
  }
  const int64_t deadline = clock_.NowMs() + boundMs_;
  http_t* http = Api().httpConnect2(server.c_str(), Api().ippPort(), nullptr, AF_UNSPEC, HTTP_ENCRYPTION_IF_REQUESTED,
                                    1, boundMs_, nullptr);
  if (!http) {
    // errno says why only for the failures of a connect; anything else is
    // left over from an earlier call.
    const int e = errno;
    const bool meaningful =
        e == ECONNREFUSED || e == ENOENT || e == ETIMEDOUT || e == EACCES || e == EHOSTUNREACH || e == ENETUNREACH;
    Report("cannot reach " + server + ": " + (meaningful ? std::strerror(e) : "no answer"));
    return nullptr;
  }
  // A name that led somewhere else than this machine after all.
  if (server[0] != '/' && !Api().httpAddrLocalhost(Api().httpGetAddress(http))) {
    Api().httpClose(http);
    Report(server + " is not on this machine; its queues are left alone");
    return nullptr;
  }
  return std::make_unique<CupsSession>(http, clock_, deadline, boundMs_);
}

std::string LinuxPortDeviceNames::DeviceFor(const std::string& portName) { return names_.DeviceFor(portName); }

std::string LinuxPortDeviceNames::Resolve(const std::string& path) {
  char resolved[PATH_MAX];
  // realpath follows symbolic links, so two names of one device give the same text. A path that
  // does not exist gives an empty string, as an empty one does.
  if (path.empty() || !::realpath(path.c_str(), resolved)) return {};
  return resolved;
}

bool LinuxPortDeviceNames::IsCharacterDevice(const std::string& path) {
  struct stat st {};
  return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISCHR(st.st_mode);
}

}  // namespace tagwright::linux_platform
