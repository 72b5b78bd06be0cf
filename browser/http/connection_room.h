// The server's account of its connections: the ones not yet admitted (no
// request has passed the routes' Admit) are few and short-lived, the oldest
// dropped to make room for a new one, so that clients without the token can
// neither take memory beyond a fixed amount nor keep the page from getting
// in. Admitted connections are never dropped for others.
#pragma once

#include "browser/http_server.h"

#include <chrono>
#include <cstddef>
#include <list>
#include <map>
#include <optional>
#include <string>

namespace psui::browser {

struct Peer {
    int fd = -1;
    std::string address;  // the client's, as text
    std::chrono::steady_clock::time_point accepted;
    bool admitted = false;
    bool dropped = false;  // shut down; the library has yet to close it
    std::list<Peer*>::iterator waitingAt;
};

class ConnectionRoom {
public:
    using Clock = std::chrono::steady_clock;

    explicit ConnectionRoom(const HttpLimits& limits) : limits_(limits) {}

    // Before accepting a connection from `address`: drops the oldest waiting
    // one from there when it has its share, then the oldest of all while the
    // room is full. false when every connection is admitted and none can go.
    bool MakeRoom(const std::string& address);
    void Started(Peer* peer);   // a new connection, waiting
    void Admitted(Peer* peer);  // a request on it passed Admit
    void Closed(Peer* peer);    // the library closed it; `peer` may go
    // Drops the waiting connections past the head deadline.
    void DropLate(Clock::time_point now);
    // When the oldest waiting connection reaches the head deadline.
    std::optional<Clock::time_point> NextDeadline() const;

private:
    void Drop(Peer* peer);
    void Unlist(Peer* peer);

    const HttpLimits& limits_;
    std::list<Peer*> waiting_;  // oldest first
    std::map<std::string, std::size_t> waitingFrom_;
    std::size_t admitted_ = 0;
};

}  // namespace psui::browser
