// The sheet's HTTP server on GNU libmicrohttpd, driven from one thread of our
// own. We accept the connections ourselves, so that we can count and drop the
// ones not yet admitted, and hand them to the library; the thread waits on
// the listening socket, a wake-up eventfd, the library's epoll set and the
// sockets of held requests (to see their clients go, which the library does
// not watch while a request is suspended).
#include "browser/http/connection_room.h"
#include "browser/http/request_framing.h"
#include "browser/http_server.h"

#include <microhttpd.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <stdexcept>
#include <system_error>
#include <thread>

namespace psui::browser {
namespace {

using Clock = std::chrono::steady_clock;

// Connections accepted in one turn of the loop before the library runs; the
// library's own connection limit leaves room for as many dropped ones that
// it has not closed yet.
constexpr std::size_t kAcceptBatch = 64;
// The library's memory for one connection: the head must fit, with room for
// the answer's head.
constexpr std::size_t kConnectionMemory = 32 * 1024;

// One request from its head to its answer.
struct Exchange {
    HttpRequest request;
    MHD_Connection* connection = nullptr;
    // Set only when the request is held; the loop polls it to see the client go.
    int fd = -1;
    // True from the suspend until EndHeld; meanwhile Handle ignores further calls for this
    // request.
    bool held = false;
    Clock::time_point heldUntil;
};

std::string AddressText(const sockaddr_in& addr) {
    char text[INET_ADDRSTRLEN] = "";
    inet_ntop(AF_INET, &addr.sin_addr, text, sizeof text);
    return text;
}

// One thread, started by the constructor, runs the library and with it the callbacks, so the room,
// the held requests and their exchanges need no lock. Other threads reach the loop through
// stopping_ and the eventfd.
class LoopbackHttpServer final : public HttpServer {
public:
    LoopbackHttpServer(HttpRoutes& routes, const HttpLimits& limits);
    ~LoopbackHttpServer() override;

    int Port() const override { return port_; }
    void Wake() override;
    void Stop() override;

private:
    void Run();
    void Accept();
    void AskHeld(bool woken, Clock::time_point now);
    void EndHeld(std::size_t at, const HttpAnswer& answer, bool clientGone);
    int PollTimeout(Clock::time_point now);

    MHD_Result Handle(MHD_Connection* connection, const char* url, const char* method, const char* upload,
                      std::size_t* uploadSize, void** requestContext);
    MHD_Result Queue(MHD_Connection* connection, const HttpAnswer& answer, bool close);
    void Admitted(MHD_Connection* connection);

    static MHD_Result OnRequest(void* cls, MHD_Connection* connection, const char* url, const char* method,
                                const char* version, const char* upload, std::size_t* uploadSize,
                                void** requestContext);
    static void OnConnection(void* cls, MHD_Connection* connection, void** socketContext,
                             MHD_ConnectionNotificationCode code);
    static void OnCompleted(void* cls, MHD_Connection* connection, void** requestContext,
                            MHD_RequestTerminationCode code);

    // Kept by reference and used on the loop's thread, so the routes must outlive that thread.
    HttpRoutes& routes_;
    // A copy, declared before room_ because room_ is built with a reference to it.
    const HttpLimits limits_;
    int listenFd_ = -1;
    int wakeFd_ = -1;
    int port_ = 0;
    MHD_Daemon* daemon_ = nullptr;

    // On the loop's thread only.
    ConnectionRoom room_;
    // Not the owner: each exchange hangs on the library's request context, and OnCompleted frees
    // it.
    std::vector<Exchange*> held_;

    std::atomic<bool> stopping_{false};
    // A second caller of Stop waits here for the first one's join, then finds nothing left to
    // join.
    std::mutex stopMu_;
    std::thread thread_;
};

LoopbackHttpServer::LoopbackHttpServer(HttpRoutes& routes, const HttpLimits& limits)
    : routes_(routes), limits_(limits), room_(limits_) {
    // The reason is built before the closes, which may change errno. A constructor that throws
    // gets no destructor call, so the descriptors must be closed here.
    auto fail = [this](const std::string& what) {
        const std::string reason = what + ": " + std::strerror(errno);
        if (listenFd_ >= 0) close(listenFd_);
        if (wakeFd_ >= 0) close(wakeFd_);
        throw std::runtime_error(reason);
    };
    listenFd_ = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (listenFd_ < 0) fail("socket");
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the kernel choose a free port; getsockname below reads back which one it took.
    addr.sin_port = 0;
    if (bind(listenFd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) fail("can't listen on 127.0.0.1");
    if (listen(listenFd_, SOMAXCONN) != 0) fail("can't listen on 127.0.0.1");
    socklen_t len = sizeof addr;
    if (getsockname(listenFd_, reinterpret_cast<sockaddr*>(&addr), &len) != 0) fail("getsockname");
    port_ = ntohs(addr.sin_port);
    wakeFd_ = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (wakeFd_ < 0) fail("eventfd");

    // With no flag for a thread of its own, the library works only inside our calls to it, which
    // is what keeps the callbacks on the loop's thread.
    daemon_ = MHD_start_daemon(
        MHD_USE_NO_LISTEN_SOCKET | MHD_USE_EPOLL | MHD_ALLOW_SUSPEND_RESUME, 0, nullptr, nullptr, &OnRequest, this,
        MHD_OPTION_CONNECTION_MEMORY_LIMIT, kConnectionMemory,
        MHD_OPTION_CONNECTION_LIMIT, static_cast<unsigned>(limits_.maxConnections + kAcceptBatch),
        MHD_OPTION_CONNECTION_TIMEOUT, static_cast<unsigned>(limits_.idleTimeout.count()),
        MHD_OPTION_NOTIFY_CONNECTION, &OnConnection, this,
        MHD_OPTION_NOTIFY_COMPLETED, &OnCompleted, this,
        MHD_OPTION_END);
    if (daemon_ == nullptr) {
        // fail words its message from errno, so it gets a definite value here.
        errno = EIO;
        fail("the HTTP library didn't start");
    }
    try {
        thread_ = std::thread([this] { Run(); });
    } catch (const std::system_error& e) {
        // There is no loop to stop the daemon at its end, as Run otherwise does.
        MHD_stop_daemon(daemon_);
        errno = e.code().value();
        fail("can't start the server's thread");
    }
}

LoopbackHttpServer::~LoopbackHttpServer() {
    // The loop polls both descriptors, so it must have ended before they are closed.
    Stop();
    close(listenFd_);
    close(wakeFd_);
}

void LoopbackHttpServer::Wake() {
    const std::uint64_t one = 1;
    // A full counter already wakes the loop.
    [[maybe_unused]] ssize_t n = write(wakeFd_, &one, sizeof one);
}

void LoopbackHttpServer::Stop() {
    std::lock_guard lock(stopMu_);
    if (!thread_.joinable()) return;
    // Set before the wake, so that the loop finds it true when the wake brings it back to its
    // condition.
    stopping_ = true;
    Wake();
    thread_.join();
}

// Each turn drops late connections, waits, ends the held requests whose clients left, accepts, and
// lets the library run around a round of asking the held requests. A poll failure other than an
// interrupting signal leaves the loop by the same path as Stop, so held requests are still
// answered and the daemon is stopped.
void LoopbackHttpServer::Run() {
    const MHD_DaemonInfo* info = MHD_get_daemon_info(daemon_, MHD_DAEMON_INFO_EPOLL_FD);
    const int epollFd = info != nullptr ? info->epoll_fd : -1;
    std::vector<pollfd> fds;
    while (!stopping_) {
        Clock::time_point now = Clock::now();
        room_.DropLate(now);
        // The places are fixed: 0 listens, 1 is the wake-up, 2 the library, and held_[i] stands at
        // i + 3. The list is rebuilt each turn because held_ changes.
        fds.assign({{listenFd_, POLLIN, 0}, {wakeFd_, POLLIN, 0}, {epollFd, POLLIN, 0}});
        for (const Exchange* e : held_) fds.push_back({e->fd, POLLRDHUP, 0});
        if (poll(fds.data(), fds.size(), PollTimeout(now)) < 0 && errno != EINTR) break;
        bool woken = false;
        if (fds[1].revents & POLLIN) {
            std::uint64_t count = 0;
            // The read resets the counter, so several wakes make one round of asking. It comes
            // before the routes are asked: a wake arriving later stays in the counter and ends the
            // next poll at once.
            woken = read(wakeFd_, &count, sizeof count) > 0;
        }
        // Held requests whose clients went: from the back, as EndHeld
        // removes them from held_ (whose order matches fds beyond the third).
        for (std::size_t i = fds.size(); i-- > 3;)
            if (fds[i].revents & (POLLRDHUP | POLLHUP | POLLERR)) EndHeld(i - 3, PlainAnswer(503, "gone"), true);
        // Only after the held requests were matched with fds, since from here on the library may
        // run and change held_.
        if (fds[0].revents & POLLIN) Accept();
        // This run reads new requests and may hold some; the one after AskHeld sends the answers
        // just queued without waiting for another poll.
        MHD_run(daemon_);
        AskHeld(woken, Clock::now());
        MHD_run(daemon_);
    }
    // Every held request resumed, as the library can't stop with one
    // suspended; the library then closes every connection.
    while (!held_.empty()) {
        // Asked as for the last time, so that a held request can still get a real answer, with the
        // 503 only when the routes have none.
        const std::optional<HttpAnswer> answer = routes_.Serve(held_.back()->request, true);
        EndHeld(held_.size() - 1, answer ? *answer : PlainAnswer(503, "the sheet has closed"), false);
    }
    // Lets the library take up the resumed connections and their answers before it is stopped.
    MHD_run(daemon_);
    MHD_stop_daemon(daemon_);
    daemon_ = nullptr;
}

// The wait ends at the nearest of the head deadline, the hold limits and the library's own
// timeout, and after one second at most, so the result fits an int.
int LoopbackHttpServer::PollTimeout(Clock::time_point now) {
    Clock::time_point next = now + std::chrono::seconds(1);
    if (auto deadline = room_.NextDeadline()) next = std::min(next, *deadline);
    for (const Exchange* e : held_) next = std::min(next, e->heldUntil);
    MHD_UNSIGNED_LONG_LONG libraryMs = 0;
    if (MHD_get_timeout(daemon_, &libraryMs) == MHD_YES)
        next = std::min(next, now + std::chrono::milliseconds(libraryMs));
    // Rounded up, so the loop doesn't wake just before a deadline and spin: 0.4 ms left gives 1,
    // not 0. A deadline already past gives a negative count, which becomes 0.
    const auto ms = std::chrono::ceil<std::chrono::milliseconds>(next - now).count();
    return static_cast<int>(std::max<std::int64_t>(ms, 0));
}

void LoopbackHttpServer::Accept() {
    for (std::size_t n = 0; n < kAcceptBatch; ++n) {
        sockaddr_in addr{};
        socklen_t len = sizeof addr;
        const int fd = accept4(listenFd_, reinterpret_cast<sockaddr*>(&addr), &len, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) return;  // none left (or out of descriptors: the rest wait in the backlog)
        // Room is made before the library gets the socket; a refused one never reaches it, so
        // closing it is up to us.
        if (!room_.MakeRoom(AddressText(addr))) {
            close(fd);  // every connection is the page's
            continue;
        }
        // The library closes the socket itself when it can't take it; our
        // record is made in OnConnection.
        MHD_add_connection(daemon_, fd, reinterpret_cast<sockaddr*>(&addr), len);
    }
}

void LoopbackHttpServer::AskHeld(bool woken, Clock::time_point now) {
    // From the back, as EndHeld erases the entry at i and the ones still to visit keep their
    // places.
    for (std::size_t i = held_.size(); i-- > 0;) {
        Exchange* e = held_[i];
        const bool last = now >= e->heldUntil;
        // Without a wake the routes aren't asked again before the hold limit, so whoever changes
        // what they would answer must call Wake.
        if (!woken && !last) continue;
        std::optional<HttpAnswer> answer = routes_.Serve(e->request, last);
        // A request at its limit must end now, whether or not the routes have something to say.
        if (!answer && last) answer = PlainAnswer(503, "no answer");
        if (answer) EndHeld(i, *answer, false);
    }
}

void LoopbackHttpServer::EndHeld(std::size_t at, const HttpAnswer& answer, bool clientGone) {
    Exchange* e = held_[at];
    held_.erase(held_.begin() + static_cast<std::ptrdiff_t>(at));
    e->held = false;
    // Queued while the connection is still suspended, so that the library finds the answer once it
    // is resumed.
    Queue(e->connection, answer, clientGone);
    // Shut, not closed: the socket belongs to the library, which sees the end when it runs the
    // connection again.
    if (clientGone) shutdown(e->fd, SHUT_RDWR);
    MHD_resume_connection(e->connection);
}

MHD_Result LoopbackHttpServer::Queue(MHD_Connection* connection, const HttpAnswer& answer, bool close) {
    // The library copies the body, as the answer is often a temporary that is gone before the
    // bytes are sent.
    MHD_Response* response = MHD_create_response_from_buffer(
        answer.body.size(), const_cast<char*>(answer.body.data()), MHD_RESPMEM_MUST_COPY);
    if (response == nullptr) return MHD_NO;
    for (const auto& [key, value] : limits_.answerHeaders) MHD_add_response_header(response, key.c_str(), value.c_str());
    if (!answer.contentType.empty()) MHD_add_response_header(response, "Content-Type", answer.contentType.c_str());
    if (close) MHD_add_response_header(response, "Connection", "close");
    const MHD_Result queued = MHD_queue_response(connection, static_cast<unsigned>(answer.status), response);
    // Gives up our reference only; a queued response is kept by the library until it is sent.
    MHD_destroy_response(response);
    return queued;
}

void LoopbackHttpServer::Admitted(MHD_Connection* connection) {
    // The socket context is the Peer that OnConnection stored, which ties a request to its
    // connection's record.
    const MHD_ConnectionInfo* info = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_SOCKET_CONTEXT);
    if (info != nullptr && info->socket_context != nullptr) room_.Admitted(static_cast<Peer*>(info->socket_context));
}

// The library calls this several times for one request: first with the head alone, then with each
// piece of the body, and at last with an upload size of 0, when the routes are asked. The Exchange
// in the request context carries the request from call to call.
MHD_Result LoopbackHttpServer::Handle(MHD_Connection* connection, const char* url, const char* method,
                                      const char* upload, std::size_t* uploadSize, void** requestContext) {
    auto* e = static_cast<Exchange*>(*requestContext);
    if (e == nullptr) {
        // Stored in the context before anything is checked, so that OnCompleted frees it however
        // the request ends.
        e = new Exchange;
        *requestContext = e;
        e->connection = connection;
        e->request.method = method;
        e->request.path = url;
        auto collect = [](void* cls, MHD_ValueKind, const char* key, const char* value) {
            // A query argument without an equals sign has a null value and is kept as an empty
            // text.
            static_cast<HttpFields*>(cls)->emplace_back(key, value != nullptr ? value : "");
            return MHD_YES;
        };
        MHD_get_connection_values(connection, MHD_HEADER_KIND, collect, &e->request.headers);
        MHD_get_connection_values(connection, MHD_GET_ARGUMENT_KIND, collect, &e->request.query);
        // The framing is checked first, so Admit sees only requests that passed it.
        std::optional<HttpAnswer> refusal = FramingRefusal(e->request, limits_);
        if (!refusal) refusal = routes_.Admit(e->request);
        // Refused before the body is read, so the connection is closed rather than reused. It
        // isn't marked admitted either: if it was waiting, it can still be dropped for others.
        if (refusal) return Queue(connection, *refusal, true);
        Admitted(connection);
        return MHD_YES;
    }
    // Setting the size to 0 tells the library that the whole piece was taken; what is left over
    // would be offered again.
    if (*uploadSize > 0) {
        // The Content-Length was checked against the cap; more is a fault.
        if (e->request.body.size() + *uploadSize > limits_.maxBody) return MHD_NO;
        e->request.body.append(upload, *uploadSize);
        *uploadSize = 0;
        return MHD_YES;
    }
    if (e->held) return MHD_YES;
    // No answer means not yet: the request is suspended and joins held_, to be asked again after a
    // wake or at its hold limit.
    if (std::optional<HttpAnswer> answer = routes_.Serve(e->request, false)) return Queue(connection, *answer, false);
    const MHD_ConnectionInfo* info = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CONNECTION_FD);
    if (info == nullptr) return Queue(connection, PlainAnswer(500, "internal error"), true);
    e->fd = info->connect_fd;
    e->held = true;
    e->heldUntil = Clock::now() + limits_.holdLimit;
    MHD_suspend_connection(connection);
    held_.push_back(e);
    return MHD_YES;
}

MHD_Result LoopbackHttpServer::OnRequest(void* cls, MHD_Connection* connection, const char* url, const char* method,
                                         const char*, const char* upload, std::size_t* uploadSize,
                                         void** requestContext) {
    auto* self = static_cast<LoopbackHttpServer*>(cls);
    try {
        // An exception must not pass through the library's C frames, so it is turned into a
        // failure here.
        return self->Handle(connection, url, method, upload, uploadSize, requestContext);
    } catch (const std::exception&) {
        return MHD_NO;  // the library closes the connection
    }
}

void LoopbackHttpServer::OnConnection(void* cls, MHD_Connection* connection, void** socketContext,
                                      MHD_ConnectionNotificationCode code) {
    auto* self = static_cast<LoopbackHttpServer*>(cls);
    if (code == MHD_CONNECTION_NOTIFY_STARTED) {
        const MHD_ConnectionInfo* info = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CONNECTION_FD);
        auto* peer = new Peer;
        // The room shuts this descriptor to drop the connection, but never closes it.
        peer->fd = info != nullptr ? info->connect_fd : -1;
        const MHD_ConnectionInfo* client = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CLIENT_ADDRESS);
        if (client != nullptr && client->client_addr != nullptr && client->client_addr->sa_family == AF_INET)
            peer->address = AddressText(*reinterpret_cast<const sockaddr_in*>(client->client_addr));
        // Taken just before the peer joins the end of the waiting list, which keeps the list in
        // order of age; DropLate and NextDeadline look only at its front.
        peer->accepted = Clock::now();
        self->room_.Started(peer);
        *socketContext = peer;
        return;
    }
    auto* peer = static_cast<Peer*>(*socketContext);
    if (peer == nullptr) return;
    // The room may still list the peer, so it must let go of it before the delete.
    self->room_.Closed(peer);
    delete peer;
    *socketContext = nullptr;
}

void LoopbackHttpServer::OnCompleted(void* cls, MHD_Connection*, void** requestContext, MHD_RequestTerminationCode) {
    auto* self = static_cast<LoopbackHttpServer*>(cls);
    auto* e = static_cast<Exchange*>(*requestContext);
    // Null when the request ended before Handle made an exchange for it.
    if (e == nullptr) return;
    auto at = std::find(self->held_.begin(), self->held_.end(), e);
    // A request can end while it is held; left in held_, its pointer would dangle at the next
    // poll.
    if (at != self->held_.end()) self->held_.erase(at);
    delete e;
    *requestContext = nullptr;
}

}  // namespace
}  // namespace psui::browser

// The caller owns the returned server. The limits are copied, but the routes are only referred to.
// On failure the result is null and the reason goes to error, if given.
extern "C" __attribute__((visibility("default"))) psui::browser::HttpServer* psui_start_http_server(
    psui::browser::HttpRoutes* routes, const psui::browser::HttpLimits* limits, std::string* error) {
    try {
        return new psui::browser::LoopbackHttpServer(*routes, *limits);
    } catch (const std::exception& e) {
        if (error != nullptr) *error = e.what();
        return nullptr;
    }
}
