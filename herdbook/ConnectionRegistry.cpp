/*
 * Tracks open client connections, limits how many may come from one address, and shuts down those
 * that overrun a request deadline. opened() registers a socket under a per-address key and counts
 * it, closed() undoes both and frees the record, and disarm()/rearm() suspend and restart its
 * deadline. A sweeper thread from start() checks armed connections about ten times a second and
 * shuts the socket of any past its deadline; stop() ends it. One mutex guards the set, the counts,
 * each record's deadline fields and the closure counter.
 */
#include "ConnectionRegistry.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cstring>

namespace herdbook {

namespace {

// A deadline is noticed at most this long after it passes, plus the time to walk the set.
constexpr std::chrono::milliseconds kSweepInterval{100};

bool mappedIpv4(const sockaddr_in6& a)
{
    return IN6_IS_ADDR_V4MAPPED(&a.sin6_addr);
}

} // namespace

ConnectionRegistry::ConnectionRegistry(unsigned maxPerAddress,
                                       std::chrono::milliseconds requestDeadline)
    : m_maxPerAddress(maxPerAddress), m_requestDeadline(requestDeadline)
{
}

ConnectionRegistry::~ConnectionRegistry()
{
    // The sweeper is joined first, so it cannot walk records the loop below deletes.
    stop();
    for (Connection* c : m_connections)
        delete c;
}

std::string ConnectionRegistry::addressText(const sockaddr* address)
{
    // A null address or an unknown family leaves the text "?".
    char text[INET6_ADDRSTRLEN] = "?";
    if (!address)
        return text;
    if (address->sa_family == AF_INET) {
        const auto* a = reinterpret_cast<const sockaddr_in*>(address);
        inet_ntop(AF_INET, &a->sin_addr, text, sizeof text);
    } else if (address->sa_family == AF_INET6) {
        const auto* a = reinterpret_cast<const sockaddr_in6*>(address);
        // An IPv4-mapped address is shown in dotted form from its last four bytes, so it gets the
        // same key as a plain IPv4 client from that address.
        if (mappedIpv4(*a))
            inet_ntop(AF_INET, a->sin6_addr.s6_addr + 12, text, sizeof text);
        else
            inet_ntop(AF_INET6, &a->sin6_addr, text, sizeof text);
    }
    return text;
}

std::string ConnectionRegistry::addressKey(const sockaddr* address)
{
    if (address && address->sa_family == AF_INET6) {
        const auto* a = reinterpret_cast<const sockaddr_in6*>(address);
        if (!mappedIpv4(*a)) {
            // Only the first 8 bytes, the /64 network, are kept: 2001:db8:1:2::5 and
            // 2001:db8:1:2::9 both get the key "2001:db8:1:2::/64".
            in6_addr network{};
            std::memcpy(network.s6_addr, a->sin6_addr.s6_addr, 8);
            char text[INET6_ADDRSTRLEN] = "?";
            inet_ntop(AF_INET6, &network, text, sizeof text);
            return std::string(text) + "/64";
        }
    }
    return addressText(address);
}

bool ConnectionRegistry::admits(const sockaddr* address) const
{
    // Zero means no limit per address.
    if (m_maxPerAddress == 0)
        return true;
    const std::string key = addressKey(address);
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto it = m_perAddress.find(key);
    // A check before accepting; opened() counts again under the lock, so two clients racing past
    // this check are still caught there.
    return it == m_perAddress.end() || it->second < m_maxPerAddress;
}

ConnectionRegistry::Connection* ConnectionRegistry::opened(int fd, const sockaddr* address)
{
    auto* c = new Connection;
    c->fd = fd;
    c->address = addressText(address);
    c->key = addressKey(address);
    // Every connection starts armed, its deadline counted from registration.
    c->deadline = Clock::now() + m_requestDeadline;
    c->armed = true;
    std::lock_guard<std::mutex> lock(m_mutex);
    m_connections.insert(c);
    const unsigned count = ++m_perAddress[c->key];
    // Over the limit the connection is still registered and counted, only its socket shut, so the
    // later closed() balances the count: with a limit of 2, a third connection from one key makes
    // the count 3 and is shut.
    if (m_maxPerAddress != 0 && count > m_maxPerAddress) {
        ::shutdown(fd, SHUT_RDWR);
        c->shut = true;
    }
    return c;
}

void ConnectionRegistry::closed(Connection* c)
{
    if (!c)
        return;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_connections.erase(c);
        const auto it = m_perAddress.find(c->key);
        // The entry is dropped at zero, so the map holds only keys with open connections.
        if (it != m_perAddress.end() && --it->second == 0)
            m_perAddress.erase(it);
    }
    delete c;
}

void ConnectionRegistry::disarm(Connection* c)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    c->armed = false;
}

void ConnectionRegistry::rearm(Connection* c)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    c->deadline = Clock::now() + m_requestDeadline;
    c->armed = true;
}

void ConnectionRegistry::start()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // A second start() while the sweeper runs does nothing.
    if (m_sweeper.joinable())
        return;
    m_stopping = false;
    m_sweeper = std::thread([this] {
        std::unique_lock<std::mutex> lock(m_mutex);
        while (!m_stopping) {
            // wait_for releases the lock while waiting, so opened() and closed() can proceed;
            // stop()'s notify wakes it early.
            m_wake.wait_for(lock, kSweepInterval);
            const auto now = Clock::now();
            for (Connection* c : m_connections) {
                // Connections already shut, over the limit or past their deadline, are skipped, so
                // each is shut and counted once.
                if (c->armed && !c->shut && c->deadline <= now) {
                    // The socket stays open until the HTTP side closes it
                    // and tells closed(), which waits for this lock: the
                    // descriptor cannot be another connection's meanwhile.
                    ::shutdown(c->fd, SHUT_RDWR);
                    c->shut = true;
                    ++m_deadlineClosures;
                }
            }
        }
    });
}

void ConnectionRegistry::stop()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Set under the lock, so the sweeper, which tests it with the lock held, cannot miss it
        // between its test and its wait.
        m_stopping = true;
    }
    m_wake.notify_all();
    if (m_sweeper.joinable())
        m_sweeper.join();
}

std::size_t ConnectionRegistry::open() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_connections.size();
}

std::size_t ConnectionRegistry::deadlineClosures() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_deadlineClosures;
}

} // namespace herdbook
