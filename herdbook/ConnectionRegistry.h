#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>

struct sockaddr;

namespace herdbook {

// Every open client connection of the server, with what bounds its cost:
//  - a cap on the connections open at once from one address (an IPv6
//    client counts by its /64 network, which one machine usually has whole);
//  - a deadline by which the connection must have delivered a complete
//    request, counted from its opening or from the end of the previous
//    answer, however the bytes trickle in. A connection past it is shut
//    down (shutdown(2)), which the HTTP side sees as the client leaving.
// A thread of its own looks at the deadlines a few times a second.
class ConnectionRegistry final
{
public:
    using Clock = std::chrono::steady_clock;

    struct Connection
    {
        int fd = -1;
        std::string address; // for the log: "192.0.2.7", "2001:db8::1"
        std::string key;     // what the cap and the login slowing count by
        std::string target;  // the request target as sent, kept until the head is complete
        Clock::time_point deadline;
        bool armed = false;
        bool shut = false;
    };

    ConnectionRegistry(unsigned maxPerAddress, std::chrono::milliseconds requestDeadline);
    ~ConnectionRegistry();
    ConnectionRegistry(const ConnectionRegistry&) = delete;
    ConnectionRegistry& operator=(const ConnectionRegistry&) = delete;

    // The address of a peer as the log shows it, and the key it counts by.
    static std::string addressText(const sockaddr* address);
    static std::string addressKey(const sockaddr* address);

    // Whether one more connection from this address is within the cap.
    bool admits(const sockaddr* address) const;
    // A new connection, its deadline running. One beyond the cap (several
    // were admitted at once) is shut down at once.
    Connection* opened(int fd, const sockaddr* address);
    // Called before the socket is closed; the entry is gone afterwards.
    void closed(Connection* connection);

    // The request head and body are in: no deadline while it is answered.
    void disarm(Connection* connection);
    // The answer is out: the next request must be complete by the deadline.
    void rearm(Connection* connection);

    void start();
    void stop();

    std::size_t open() const;
    // Connections shut down for missing their deadline, since the start.
    std::size_t deadlineClosures() const;

private:
    void sweep();

    const unsigned m_maxPerAddress;
    const std::chrono::milliseconds m_requestDeadline;

    mutable std::mutex m_mutex;
    std::set<Connection*> m_connections;
    std::map<std::string, unsigned> m_perAddress;
    std::size_t m_deadlineClosures = 0;

    std::condition_variable m_wake;
    bool m_stopping = false;
    std::thread m_sweeper;
};

} // namespace herdbook
