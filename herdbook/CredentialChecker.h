#pragma once

#include <array>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <string_view>

namespace herdbook {

// Checks a member's password against its stored Argon2id hash.
//
// A check costs tens of milliseconds and 64 MiB on purpose, and the client
// sends the password again with every query. So a successful check is
// remembered for a short while, under a keyed BLAKE2b digest of user and
// password (the key lives only in this process), and tied to the stored hash
// so that a changed password is checked afresh. At most as many full checks
// run at once as the machine has cores (64 MiB each), so a flood of guesses
// can neither take the memory nor more than the processors; identical checks
// arriving together wait for the first one instead of all paying for it.
class CredentialChecker final
{
public:
    // What computing or checking one hash costs. Members' hashes are always
    // Interactive; Minimal serves programs that put thousands of made-up
    // logins a second to a herd book of their own (the request fuzzer), whose
    // members' hashes are then Minimal as well.
    enum class Cost
    {
        Interactive,
        Minimal,
    };

    // maxConcurrentChecks 0: one per core. unknownUserCost is what a check
    // for an unknown user code spends.
    explicit CredentialChecker(std::chrono::seconds rememberFor = std::chrono::minutes(5),
                               unsigned maxConcurrentChecks = 0,
                               Cost unknownUserCost = Cost::Interactive);

    // A salted hash for the members table; throws when out of memory.
    static std::string hashPassword(std::string_view password, Cost cost = Cost::Interactive);

    bool verify(std::string_view userCode, const std::string& storedHash,
                std::string_view password);
    // Spends what a real check would, so an unknown user code cannot be told
    // from a wrong password by the time the answer takes.
    void checkUnknownUser(std::string_view password);

    // Full checks run so far, to see the cache at work.
    std::size_t fullChecks() const;
    // The most full checks that ever ran at once.
    unsigned peakConcurrentChecks() const;

private:
    using Digest = std::array<unsigned char, 32>;

    struct Remembered
    {
        std::string storedHash;
        std::chrono::steady_clock::time_point expires;
    };

    Digest digestOf(std::string_view userCode, std::string_view password) const;
    bool fullCheck(const std::string& storedHash, std::string_view password);
    void forgetExpired(std::chrono::steady_clock::time_point now);

    std::chrono::seconds m_rememberFor;
    unsigned m_maxConcurrent;
    std::array<unsigned char, 32> m_key{};
    std::string m_unknownUserHash;

    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::map<Digest, Remembered> m_remembered;
    std::set<Digest> m_inFlight;
    unsigned m_running = 0;
    unsigned m_peakRunning = 0;
    std::size_t m_fullChecks = 0;
};

} // namespace herdbook
