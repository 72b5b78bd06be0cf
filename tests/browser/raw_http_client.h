// A client for the sheet server's tests that sends exactly the bytes a test
// writes (no library in between to fix up framing or headers) and reads what
// comes back, with deadlines, so that a server that hangs fails the test
// instead of the test hanging.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

namespace psui::test {

struct RawReply {
    int status = -1;  // -1: no reply before the deadline or the close
    std::string head;
    std::string body;
    std::string Header(std::string_view name) const {
        const std::string key = "\r\n" + std::string(name) + ": ";
        auto at = head.find(key);
        if (at == std::string::npos) return {};
        at += key.size();
        return head.substr(at, head.find("\r\n", at) - at);
    }
};

class RawConnection {
public:
    explicit RawConnection(int port) {
        fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        addr.sin_port = htons(static_cast<uint16_t>(port));
        if (connect(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) Close();
    }
    ~RawConnection() { Close(); }
    RawConnection(const RawConnection&) = delete;
    RawConnection& operator=(const RawConnection&) = delete;
    RawConnection(RawConnection&& other) noexcept : fd_(other.fd_), buffer_(std::move(other.buffer_)) { other.fd_ = -1; }

    bool Open() const { return fd_ >= 0; }
    void Close() {
        if (fd_ >= 0) close(fd_);
        fd_ = -1;
    }

    // false once the server has closed (or reset) the connection.
    bool Send(std::string_view bytes) {
        while (!bytes.empty()) {
            const ssize_t n = send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
            if (n <= 0) return false;
            bytes.remove_prefix(static_cast<std::size_t>(n));
        }
        return true;
    }

    // One reply: its head, then as many body bytes as its Content-Length
    // says (none for 1xx, 204 and 304).
    RawReply Read(std::chrono::milliseconds wait = std::chrono::milliseconds(3000)) {
        RawReply reply;
        const auto until = std::chrono::steady_clock::now() + wait;
        std::size_t end;
        while ((end = buffer_.find("\r\n\r\n")) == std::string::npos)
            if (!Fill(until)) return reply;
        reply.head = buffer_.substr(0, end + 2);
        buffer_.erase(0, end + 4);
        if (reply.head.size() > 12) reply.status = std::atoi(reply.head.c_str() + 9);
        const std::string length = reply.Header("Content-Length");
        const std::size_t bytes = length.empty() ? 0 : std::strtoul(length.c_str(), nullptr, 10);
        while (buffer_.size() < bytes)
            if (!Fill(until)) break;
        reply.body = buffer_.substr(0, bytes);
        buffer_.erase(0, std::min(bytes, buffer_.size()));
        return reply;
    }

    // true when the server closes the connection before `wait` is over;
    // whatever else it sends meanwhile goes to Unread().
    bool ClosedWithin(std::chrono::milliseconds wait) {
        const auto until = std::chrono::steady_clock::now() + wait;
        while (true) {
            pollfd p{fd_, POLLIN, 0};
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
            if (poll(&p, 1, static_cast<int>(std::max<long long>(left.count(), 0))) <= 0) return false;
            char chunk[4096];
            const ssize_t n = recv(fd_, chunk, sizeof chunk, 0);
            if (n <= 0) return true;
            buffer_.append(chunk, static_cast<std::size_t>(n));
        }
    }
    const std::string& Unread() const { return buffer_; }

private:
    bool Fill(std::chrono::steady_clock::time_point until) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
        pollfd p{fd_, POLLIN, 0};
        if (left.count() <= 0 || poll(&p, 1, static_cast<int>(left.count())) <= 0) return false;
        char chunk[4096];
        const ssize_t n = recv(fd_, chunk, sizeof chunk, 0);
        if (n <= 0) return false;
        buffer_.append(chunk, static_cast<std::size_t>(n));
        return true;
    }

    int fd_ = -1;
    std::string buffer_;
};

// The process's resident set, in KiB.
inline long ResidentKiB() {
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(f);
    }
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

}  // namespace psui::test
