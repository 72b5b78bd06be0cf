// libcups behind a table of the calls psui makes, filled by dlopen on first
// use. The types come from the library's headers; the one call the headers
// mark as deprecated (a queue's PPD) gets its pointer type here, since its
// replacement answers questions about IPP attributes, not PPD files.
#include "cli/cups_client.h"

#include "cli/commands.h"

#include <cups/cups.h>
#include <dlfcn.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstring>
#include <system_error>

namespace psui::cli {
namespace {

using GetPpd3Function = http_status_t (*)(http_t*, const char*, time_t*, char*, size_t);

// decltype takes each signature from the headers without referring to the symbol, so the program
// needs no link to libcups. Cups() hands the table out only when every pointer is set, so callers
// don't test them.
struct CupsCalls {
    decltype(&::cupsServer) server;
    decltype(&::ippPort) port;
    decltype(&::cupsEncryption) encryption;
    decltype(&::httpConnect2) connect;
    decltype(&::httpClose) close;
    decltype(&::httpAssembleURIf) assembleUri;
    decltype(&::ippNewRequest) newRequest;
    decltype(&::ippAddString) addString;
    decltype(&::ippDelete) deleteIpp;
    decltype(&::cupsDoRequest) doRequest;
    decltype(&::cupsDoFileRequest) doFileRequest;
    decltype(&::cupsLastError) lastError;
    decltype(&::cupsLastErrorString) lastErrorString;
    decltype(&::cupsAddOption) addOption;
    decltype(&::cupsFreeOptions) freeOptions;
    decltype(&::cupsPrintFiles2) printFiles;
    GetPpd3Function getPpd;
};

// Keeps only the first missing symbol, for the error message, and lets the remaining lookups go
// on. The compiler can't check that the symbol string belongs to the slot, so the two must be kept
// in step by hand.
template <typename F>
void Resolve(void* library, const char* symbol, F& slot, std::string& missing) {
    slot = reinterpret_cast<F>(dlsym(library, symbol));
    if (slot == nullptr && missing.empty()) missing = symbol;
}

// Loaded once for the process and never closed: the library keeps
// per-thread state that outlives any one connection.
const CupsCalls& Cups() {
    // A function-local static is initialised once even with several threads. If the lambda throws,
    // it stays uninitialised and the next call tries again.
    static const CupsCalls calls = [] {
        // RTLD_NOW makes unresolved references fail here, not in the middle of a job; RTLD_LOCAL
        // keeps the library's symbols out of the lookups of others.
        void* library = dlopen("libcups.so.2", RTLD_NOW | RTLD_LOCAL);
        if (library == nullptr)
            throw CommandError(std::string("libcups cannot be loaded (install libcups2): ") + dlerror());
        CupsCalls c{};
        std::string missing;
        Resolve(library, "cupsServer", c.server, missing);
        Resolve(library, "ippPort", c.port, missing);
        Resolve(library, "cupsEncryption", c.encryption, missing);
        Resolve(library, "httpConnect2", c.connect, missing);
        Resolve(library, "httpClose", c.close, missing);
        Resolve(library, "httpAssembleURIf", c.assembleUri, missing);
        Resolve(library, "ippNewRequest", c.newRequest, missing);
        Resolve(library, "ippAddString", c.addString, missing);
        Resolve(library, "ippDelete", c.deleteIpp, missing);
        Resolve(library, "cupsDoRequest", c.doRequest, missing);
        Resolve(library, "cupsDoFileRequest", c.doFileRequest, missing);
        Resolve(library, "cupsLastError", c.lastError, missing);
        Resolve(library, "cupsLastErrorString", c.lastErrorString, missing);
        Resolve(library, "cupsAddOption", c.addOption, missing);
        Resolve(library, "cupsFreeOptions", c.freeOptions, missing);
        Resolve(library, "cupsPrintFiles2", c.printFiles, missing);
        Resolve(library, "cupsGetPPD3", c.getPpd, missing);
        if (!missing.empty()) throw CommandError("libcups lacks " + missing + " (too old a libcups2)");
        return c;
    }();
    return calls;
}

// libcups keeps only the last status, so this must be read before another request replaces it.
std::string LastErrorText() {
    const char* text = Cups().lastErrorString();
    return text != nullptr && *text != 0 ? text : "unknown error";
}

// An IPP request or response that deletes itself.
struct IppDeleter {
    void operator()(ipp_t* ipp) const { Cups().deleteIpp(ipp); }
};
using Ipp = std::unique_ptr<ipp_t, IppDeleter>;

}  // namespace

// Defined here so that the header needs no CUPS types. The pointer starts null, so when connecting
// fails and the constructor throws, the destructor has nothing to close.
struct CupsServer::Connection {
    http_t* http = nullptr;
    ~Connection() {
        if (http != nullptr) Cups().close(http);
    }
};

std::string CupsQueueNameProblem(const std::string& queue) {
    if (queue.empty()) return "the queue name is empty";
    // Counts bytes, so 64 two-byte UTF-8 letters (128) are refused.
    if (queue.size() > 127) return "a CUPS queue name has at most 127 characters";
    // unsigned char matters: as negative chars, the bytes of a UTF-8 letter would count as below
    // the space and be refused. A zero byte is caught by the first test, before strchr could match
    // it with the terminator.
    for (unsigned char c : queue)
        if (c <= ' ' || c == 0x7F || std::strchr("/\\?'\"#", c) != nullptr)
            return "a CUPS queue name has no spaces, control characters, / \\ ? ' \" or #";
    return {};
}

CupsServer::CupsServer() : connection_(std::make_unique<Connection>()) {
    const CupsCalls& cups = Cups();
    const char* server = cups.server();
    // Copied, since the string belongs to libcups; it serves the error messages as well as the
    // connection.
    name_ = server != nullptr ? server : "localhost";
    // A socket path has no port; the library ignores it there.
    connection_->http = cups.connect(name_.c_str(), cups.port(), nullptr, AF_UNSPEC, cups.encryption(), 1, 30000,
                                     nullptr);
    if (connection_->http == nullptr) throw CommandError("cannot reach the CUPS server at " + name_);
}

// Defaulted here because the unique_ptr can delete Connection only where the type is complete.
CupsServer::~CupsServer() = default;

namespace {

// The host is the fixed localhost even for a remote server: the request travels over the open
// connection, and the URI only names the queue there. For office the path is /printers/office,
// with special characters escaped.
std::string PrinterUri(const std::string& queue) {
    char uri[1024];
    Cups().assembleUri(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", Cups().port(), "/printers/%s",
                       queue.c_str());
    return uri;
}

// Called first by each method that takes a queue name, so a malformed one fails before any request
// is sent.
void CheckQueueName(const std::string& queue) {
    if (std::string problem = CupsQueueNameProblem(queue); !problem.empty())
        throw CommandError("\"" + queue + "\" is not a CUPS queue name: " + problem);
}

}  // namespace

void CupsServer::FetchPpd(const std::string& queue, const std::filesystem::path& path) {
    CheckQueueName(queue);
    const CupsCalls& cups = Cups();
    // Whether the queue exists first: the PPD request answers "not found" for
    // a missing queue and a queue without PPD alike.
    Ipp request(cups.newRequest(IPP_OP_GET_PRINTER_ATTRIBUTES));
    cups.addString(request.get(), IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, PrinterUri(queue).c_str());
    // One attribute is enough, as only the status of the answer is used.
    cups.addString(request.get(), IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", nullptr, "printer-name");
    // cupsDoRequest frees the request itself, so release() gives up ownership; with get() it would
    // be deleted twice.
    Ipp response(cups.doRequest(connection_->http, request.release(), "/"));
    if (cups.lastError() == IPP_STATUS_ERROR_NOT_FOUND)
        throw CommandError("CUPS server " + name_ + ": no queue \"" + queue + "\"");
    // IPP has several success codes, with this one as the upper bound; larger values are errors.
    if (cups.lastError() > IPP_STATUS_OK_EVENTS_COMPLETE)
        throw CommandError("CUPS server " + name_ + ": queue \"" + queue + "\": " + LastErrorText());

    // cupsGetPPD3 reads the buffer as the name of the file to write and may write to it, so it
    // gets a padded copy. The limit of 1024 includes the terminating zero, so 1023 bytes is the
    // longest path.
    std::string buffer = path.string();
    if (buffer.size() >= 1024) throw CommandError("temporary path too long: " + buffer);
    buffer.resize(1024, '\0');
    // Zero asks for the PPD whatever its age; a real time could be answered with "not modified"
    // and no file.
    time_t modtime = 0;
    http_status_t status = cups.getPpd(connection_->http, queue.c_str(), &modtime, buffer.data(), buffer.size());
    // The queue is known to exist by now, so "not found" can only mean the PPD.
    if (status == HTTP_STATUS_NOT_FOUND)
        throw CommandError("CUPS queue \"" + queue + "\" has no PPD (a raw or driverless queue); psui needs one");
    if (status != HTTP_STATUS_OK)
        throw CommandError("CUPS queue \"" + queue + "\": its PPD cannot be read: " + LastErrorText());
}

int CupsServer::Submit(const std::string& queue, const std::vector<std::string>& files, const std::string& title,
                       const std::vector<CupsOption>& options) {
    CheckQueueName(queue);
    const CupsCalls& cups = Cups();
    cups_option_t* list = nullptr;
    int count = 0;
    // cupsAddOption grows the list and returns the new count. A repeated name replaces the earlier
    // value, so copies=2 followed by copies=3 leaves one option, and the count can be below
    // options.size().
    for (const CupsOption& o : options) count = cups.addOption(o.name.c_str(), o.value.c_str(), count, &list);
    std::vector<const char*> names;
    // These pointers borrow from files, which must stay unchanged until the call below returns.
    for (const std::string& f : files) names.push_back(f.c_str());
    int job = cups.printFiles(connection_->http, queue.c_str(), static_cast<int>(names.size()), names.data(),
                              title.c_str(), count, list);
    // Freed before the result is tested, so that the throw doesn't leak the list.
    cups.freeOptions(count, list);
    // Job ids are positive; 0 reports failure.
    if (job <= 0) throw CommandError("CUPS queue \"" + queue + "\" refused the job: " + LastErrorText());
    return job;
}

// A refusal by the server comes back as text, so the caller decides how serious it is. A malformed
// queue name still throws.
std::string CupsServer::ReplacePpd(const std::string& queue, const std::filesystem::path& ppd) {
    CheckQueueName(queue);
    const CupsCalls& cups = Cups();
    Ipp request(cups.newRequest(IPP_OP_CUPS_ADD_MODIFY_PRINTER));
    cups.addString(request.get(), IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, PrinterUri(queue).c_str());
    // Administrative operations go to /admin/, where the scheduler applies its rules on who may
    // make them. The file's contents follow the request, which this call frees too.
    Ipp response(cups.doFileRequest(connection_->http, request.release(), "/admin/", ppd.c_str()));
    if (cups.lastError() > IPP_STATUS_OK_EVENTS_COMPLETE) return LastErrorText();
    return {};
}

ScratchDir::ScratchDir() {
    std::error_code ec;
    std::filesystem::path base = std::filesystem::temp_directory_path(ec);
    // Without a usable temporary directory from the environment, /tmp is tried instead of giving
    // up.
    if (ec) base = "/tmp";
    std::string templ = (base / "psui-cups-XXXXXX").string();
    // mkdtemp replaces the six X's in place, so templ holds the real name afterwards; the
    // directory is open to its owner only.
    if (mkdtemp(templ.data()) == nullptr) throw CommandError("cannot make a temporary directory in " + base.string());
    path_ = templ;
}

ScratchDir::~ScratchDir() {
    // The error_code form keeps remove_all from throwing out of a destructor; what can't be
    // removed is left behind.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

}  // namespace psui::cli
