// Connections are dropped by shutting their socket, not closing it: the
// socket stays the HTTP library's, which sees the end and closes it (and
// tells Closed) on its next run.
#include "browser/http/connection_room.h"

#include <sys/socket.h>

namespace psui::browser {

bool ConnectionRoom::MakeRoom(const std::string& address) {
    if (waiting_.empty() && admitted_ >= limits_.maxConnections) return false;
    auto from = waitingFrom_.find(address);
    if (from != waitingFrom_.end() && from->second >= limits_.maxWaitingPerAddress) {
        // The list is oldest first, so the first match is that address's oldest. The loop must
        // stop there, as Drop erases the element it stands on.
        for (Peer* p : waiting_)
            if (p->address == address) {
                Drop(p);
                break;
            }
    }
    // With maxConnections 8 and 5 admitted, waiting ones are dropped until at most 2 are left, so
    // the newcomer makes 8.
    while (!waiting_.empty() &&
           (waiting_.size() >= limits_.maxWaiting || admitted_ + waiting_.size() >= limits_.maxConnections))
        Drop(waiting_.front());
    return true;
}

void ConnectionRoom::Started(Peer* peer) {
    ++waitingFrom_[peer->address];
    waiting_.push_back(peer);
    peer->waitingAt = std::prev(waiting_.end());
}

void ConnectionRoom::Admitted(Peer* peer) {
    // A dropped peer is already off the list, and unlisting it again would use an erased iterator.
    // A kept-alive connection comes here with each admitted request but counts once.
    if (peer->admitted || peer->dropped) return;
    Unlist(peer);
    peer->admitted = true;
    ++admitted_;
}

void ConnectionRoom::Closed(Peer* peer) {
    // A dropped peer needs nothing here: Drop took it off the list, and it was never counted as
    // admitted.
    if (peer->admitted) --admitted_;
    else if (!peer->dropped) Unlist(peer);
}

void ConnectionRoom::DropLate(Clock::time_point now) {
    while (!waiting_.empty() && now - waiting_.front()->accepted >= limits_.headDeadline) Drop(waiting_.front());
}

std::optional<ConnectionRoom::Clock::time_point> ConnectionRoom::NextDeadline() const {
    if (waiting_.empty()) return std::nullopt;
    return waiting_.front()->accepted + limits_.headDeadline;
}

void ConnectionRoom::Drop(Peer* peer) {
    shutdown(peer->fd, SHUT_RDWR);
    peer->dropped = true;
    Unlist(peer);
}

void ConnectionRoom::Unlist(Peer* peer) {
    waiting_.erase(peer->waitingAt);
    auto from = waitingFrom_.find(peer->address);
    if (from != waitingFrom_.end() && --from->second == 0) waitingFrom_.erase(from);
}

}  // namespace psui::browser
