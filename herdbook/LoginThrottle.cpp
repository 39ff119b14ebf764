/*
 * Keeps, for each address key, a failure count that halves every half-life, and turns it into a
 * wait. failed() adds one to the faded count and stamps the time. delayFor() reads the faded count
 * without changing it. Both hold the one mutex, so threads may share a throttle. logLine() keeps
 * no state and only formats the values it is given.
 */
#include "LoginThrottle.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <iterator>

namespace herdbook {

LoginThrottle::LoginThrottle() : LoginThrottle(Policy()) {}

LoginThrottle::LoginThrottle(Policy policy) : m_policy(policy) {}

// The stored count fades with the time since its last update: with the default 600-second
// half-life, 4 failures become 2 after 600 s. A non-positive elapsed time or half-life leaves the
// count as stored.
double LoginThrottle::decayed(const Record& record, Clock::time_point now) const
{
    const double elapsed = std::chrono::duration<double>(now - record.updated).count();
    const double halfLife = static_cast<double>(m_policy.halfLife.count());
    if (elapsed <= 0 || halfLife <= 0)
        return record.failures;
    return record.failures * std::exp2(-elapsed / halfLife);
}

std::chrono::milliseconds LoginThrottle::delayAfter(double failures) const
{
    // Once the free failures are used up, the next request waits the first
    // delay; each further failure doubles it, up to the longest.
    const double count = std::floor(failures + 0.5);
    // The count is first rounded to whole failures. With the defaults, 4.6 rounds to 5, which is
    // no longer free and waits 500 ms. A count of 6 waits 1000 ms, and 11 would be 32000 ms, cut
    // to 30000.
    if (count < m_policy.freeFailures)
        return std::chrono::milliseconds(0);
    // Capping the doublings at 30 keeps exp2 bounded before the longest delay applies.
    const double doublings = std::min(count - m_policy.freeFailures, 30.0);
    const double ms = static_cast<double>(m_policy.firstDelay.count()) * std::exp2(doublings);
    return std::chrono::milliseconds(
        static_cast<long long>(std::min(ms, static_cast<double>(m_policy.longestDelay.count()))));
}

std::chrono::milliseconds LoginThrottle::delayFor(const std::string& key,
                                                  Clock::time_point now) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto it = m_records.find(key);
    if (it == m_records.end())
        return std::chrono::milliseconds(0);
    return delayAfter(decayed(it->second, now));
}

double LoginThrottle::failed(const std::string& key, Clock::time_point now)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_records.find(key);
    if (it == m_records.end()) {
        if (m_records.size() >= m_policy.maxAddresses)
            makeRoom(now);
        // A new record starts at zero failures stamped now, so the decay below yields 0 and the
        // count becomes 1.
        it = m_records.emplace(key, Record{0, now}).first;
    }
    Record& record = it->second;
    // The old count fades before one is added. So 2 failures followed by a third one half-life
    // later give 2, not 3.
    record.failures = decayed(record, now) + 1;
    record.updated = now;
    return record.failures;
}

void LoginThrottle::makeRoom(Clock::time_point now)
{
    // First the addresses whose failures have faded below one; if every
    // address is still counting, half of them go (a flood from that many
    // addresses is beyond what slowing any one of them can answer).
    for (auto it = m_records.begin(); it != m_records.end();)
        it = decayed(it->second, now) < 1 ? m_records.erase(it) : std::next(it);
    // This pass stops once at most maxAddresses / 2 entries remain (50000 of the default 100000).
    // Which ones go follows the map's iteration order, not their counts.
    for (auto it = m_records.begin();
         m_records.size() >= m_policy.maxAddresses / 2 + 1 && it != m_records.end();)
        it = m_records.erase(it);
}

std::string LoginThrottle::logLine(std::chrono::system_clock::time_point time,
                                   std::string_view address, std::string_view userCode,
                                   double recentFailures, std::chrono::milliseconds delay)
{
    const std::time_t seconds = std::chrono::system_clock::to_time_t(time);
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%SZ", &utc);

    constexpr std::size_t kMaxUserBytes = 64;
    std::string user;
    // The cut counts input bytes. A newline becomes \x0a, and each byte of a non-ASCII character
    // is escaped on its own.
    for (std::size_t i = 0; i < userCode.size() && i < kMaxUserBytes; ++i) {
        const auto c = static_cast<unsigned char>(userCode[i]);
        if (c == '"' || c == '\\') {
            user += '\\';
            user += static_cast<char>(c);
        } else if (c < 0x20 || c >= 0x7f) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02x", c);
            user += escaped;
        } else {
            user += static_cast<char>(c);
        }
    }
    if (userCode.size() > kMaxUserBytes)
        user += "...";

    char tail[96];
    std::snprintf(tail, sizeof tail, "\" recent_failures=%.0f delay_ms=%lld",
                  std::floor(recentFailures + 0.5), static_cast<long long>(delay.count()));
    return std::string(stamp) + " herdbook: login failed: address=" + std::string(address) +
           " user=\"" + user + tail;
}

} // namespace herdbook
