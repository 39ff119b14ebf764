/*
 * Decides whether a password matches a stored libsodium password hash, sparing repeated work.
 * verify first makes a keyed BLAKE2b digest of user code and password and looks it up among
 * remembered successes; on a miss it marks the digest as in flight, runs fullCheck outside the
 * lock, and on success remembers the stored hash with an expiry. fullCheck caps how many libsodium
 * checks run at once with a counter. One mutex guards the cache, the in-flight set and the
 * counters, and one condition variable wakes both callers waiting on an identical check and
 * callers waiting for a free check slot.
 */
#include "CredentialChecker.h"

#include <sodium.h>

#include <algorithm>
#include <stdexcept>
#include <thread>

namespace herdbook {

namespace {

constexpr std::size_t kMaxRemembered = 4096;

void initSodium()
{
    if (sodium_init() < 0)
        throw std::runtime_error("libsodium cannot be initialised");
}

} // namespace

// A zero maxConcurrentChecks means one per core; hardware_concurrency itself may report 0, hence
// the floor of 1.
CredentialChecker::CredentialChecker(std::chrono::seconds rememberFor, unsigned maxConcurrentChecks,
                                     Cost unknownUserCost)
    : m_rememberFor(rememberFor),
      m_maxConcurrent(maxConcurrentChecks ? maxConcurrentChecks
                                          : std::max(1u, std::thread::hardware_concurrency()))
{
    initSodium();
    // The digest key is drawn afresh per checker, so remembered digests mean nothing outside this
    // instance and the cache starts empty on each start.
    randombytes_buf(m_key.data(), m_key.size());
    std::array<unsigned char, 16> randomPassword{};
    // The random password is thrown away after hashing: checkUnknownUser then pays a full check at
    // unknownUserCost against a hash whose password nobody holds.
    randombytes_buf(randomPassword.data(), randomPassword.size());
    m_unknownUserHash =
        hashPassword(std::string_view(reinterpret_cast<const char*>(randomPassword.data()),
                                      randomPassword.size()),
                     unknownUserCost);
}

std::string CredentialChecker::hashPassword(std::string_view password, Cost cost)
{
    // Initialised here as well because this static function can be called without any checker
    // having been built.
    initSodium();
    const bool minimal = cost == Cost::Minimal;
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, password.data(), password.size(),
                          minimal ? crypto_pwhash_OPSLIMIT_MIN : crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          minimal ? crypto_pwhash_MEMLIMIT_MIN
                                  : crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        throw std::runtime_error("out of memory while hashing a password");
    return std::string(out);
}

CredentialChecker::Digest CredentialChecker::digestOf(std::string_view userCode,
                                                      std::string_view password) const
{
    // The user code's length goes first so that ("ab", "c") and ("a", "bc")
    // never share a digest.
    crypto_generichash_state state;
    // The 32-byte output length matches Digest, which digestOf fills whole.
    crypto_generichash_init(&state, m_key.data(), m_key.size(), 32);
    // The length goes in as a fixed eight-byte value, so it cannot run into the user code's bytes.
    const unsigned long long userLength = userCode.size();
    crypto_generichash_update(&state, reinterpret_cast<const unsigned char*>(&userLength),
                              sizeof userLength);
    crypto_generichash_update(&state, reinterpret_cast<const unsigned char*>(userCode.data()),
                              userCode.size());
    crypto_generichash_update(&state, reinterpret_cast<const unsigned char*>(password.data()),
                              password.size());
    Digest digest{};
    crypto_generichash_final(&state, digest.data(), digest.size());
    return digest;
}

bool CredentialChecker::verify(std::string_view userCode, const std::string& storedHash,
                               std::string_view password)
{
    const Digest digest = digestOf(userCode, password);
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        // Loops because a wakeup may come from any change: after an identical check succeeds the
        // lookup now hits; after it fails the digest is no longer in flight and this caller runs
        // its own check.
        for (;;) {
            const auto now = std::chrono::steady_clock::now();
            const auto it = m_remembered.find(digest);
            // An expired entry, or one recorded against another stored hash (the password was
            // changed), counts as a miss.
            if (it != m_remembered.end() && it->second.expires > now &&
                it->second.storedHash == storedHash)
                return true;
            if (!m_inFlight.count(digest))
                break;
            m_changed.wait(lock);
        }
        // Marked while still holding the lock, so an identical caller arriving now waits instead
        // of starting a second full check.
        m_inFlight.insert(digest);
    }

    bool ok = false;
    try {
        ok = fullCheck(storedHash, password);
    } catch (...) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_inFlight.erase(digest);
        m_changed.notify_all();
        throw;
    }

    std::lock_guard<std::mutex> lock(m_mutex);
    m_inFlight.erase(digest);
    if (ok) {
        const auto now = std::chrono::steady_clock::now();
        // At the cap, expired entries go first; if all are still live the whole cache is dropped.
        // Failed checks are never remembered.
        if (m_remembered.size() >= kMaxRemembered)
            forgetExpired(now);
        if (m_remembered.size() >= kMaxRemembered)
            m_remembered.clear();
        m_remembered[digest] = Remembered{storedHash, now + m_rememberFor};
    }
    // Wakes waiters even after a failure, so they leave the loop and check for themselves.
    m_changed.notify_all();
    return ok;
}

void CredentialChecker::checkUnknownUser(std::string_view password)
{
    // The result is discarded: only the time and memory spent matter.
    fullCheck(m_unknownUserHash, password);
}

std::size_t CredentialChecker::fullChecks() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_fullChecks;
}

unsigned CredentialChecker::peakConcurrentChecks() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_peakRunning;
}

bool CredentialChecker::fullCheck(const std::string& storedHash, std::string_view password)
{
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        // Blocks until a slot is free; shares m_changed with verify, which is why every
        // notification is notify_all.
        m_changed.wait(lock, [this] { return m_running < m_maxConcurrent; });
        ++m_running;
        m_peakRunning = std::max(m_peakRunning, m_running);
        ++m_fullChecks;
    }
    // libsodium takes the hash in a buffer of a fixed size: a stored text
    // that does not fit is a failed check, never a read past its end.
    bool ok = false;
    // Strictly less than the buffer size, so the zeroed buffer keeps a terminating zero after the
    // copy.
    if (storedHash.size() < crypto_pwhash_STRBYTES) {
        char buffer[crypto_pwhash_STRBYTES] = {};
        storedHash.copy(buffer, storedHash.size());
        ok = crypto_pwhash_str_verify(buffer, password.data(), password.size()) == 0;
    }
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        --m_running;
    }
    // Notified after the lock is released, so woken threads need not wait for it.
    m_changed.notify_all();
    return ok;
}

void CredentialChecker::forgetExpired(std::chrono::steady_clock::time_point now)
{
    // A linear pass, run only when the cache has reached kMaxRemembered.
    for (auto it = m_remembered.begin(); it != m_remembered.end();) {
        if (it->second.expires <= now)
            it = m_remembered.erase(it);
        else
            ++it;
    }
}

} // namespace herdbook
