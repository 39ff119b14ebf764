#pragma once

#include <chrono>
#include <cstddef>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

namespace herdbook {

// Slows an address down once it has failed to log in a few times: its
// requests wait before they are answered, longer with each further failure,
// and the count fades as time passes without failures. The member is never
// locked out (anyone could lock anyone out that way): the right password
// from that address still logs in, only later, and other addresses are not
// touched. With the cap on connections per address, this bounds the guesses
// one address gets to try.
class LoginThrottle final
{
public:
    using Clock = std::chrono::steady_clock;

    struct Policy
    {
        double freeFailures = 5;                       // failures answered at once
        std::chrono::milliseconds firstDelay{500};     // then waits of this long...
        std::chrono::milliseconds longestDelay{30000}; // ...doubling up to this
        std::chrono::seconds halfLife{600};            // the count halves in this time
        std::size_t maxAddresses = 100000;             // addresses remembered at once
    };

    LoginThrottle();
    explicit LoginThrottle(Policy policy);

    // How long a request from this address waits before it is answered.
    std::chrono::milliseconds delayFor(const std::string& key, Clock::time_point now) const;
    // Counts one failure; returns the address's count with it.
    double failed(const std::string& key, Clock::time_point now);

    // The failed login as one line of the server's log: UTC time, address,
    // user code (escaped, so that it can end neither the line nor the field,
    // and cut at 64 bytes), the address's recent failures and the wait now
    // imposed on it. Never the password.
    static std::string logLine(std::chrono::system_clock::time_point time, std::string_view address,
                               std::string_view userCode, double recentFailures,
                               std::chrono::milliseconds delay);

private:
    struct Record
    {
        double failures = 0;
        Clock::time_point updated;
    };

    double decayed(const Record& record, Clock::time_point now) const;
    std::chrono::milliseconds delayAfter(double failures) const;
    void makeRoom(Clock::time_point now);

    Policy m_policy;
    mutable std::mutex m_mutex;
    std::unordered_map<std::string, Record> m_records;
};

} // namespace herdbook
