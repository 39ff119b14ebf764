#include "StorePool.h"

#include "BookError.h"

#include <sys/stat.h>

#include <algorithm>
#include <utility>

namespace herdbook {

StorePool::Lease::Lease(StorePool& pool, std::unique_ptr<HerdBookStore> store,
                        std::size_t generation)
    : m_pool(&pool), m_store(std::move(store)), m_generation(generation)
{
}

StorePool::Lease::~Lease()
{
    if (m_store)
        m_pool->giveBack(std::move(m_store), m_generation);
}

StorePool::Lease::Lease(Lease&& other) noexcept
    : m_pool(other.m_pool), m_store(std::move(other.m_store)), m_generation(other.m_generation)
{
}

StorePool::StorePool(std::string path, std::size_t connections, Log log)
    : m_path(std::move(path)), m_log(std::move(log))
{
    BookFile::checkReadable(m_path);
    m_identity = BookFile::identity(m_path);
    for (std::size_t i = 0; i < std::max<std::size_t>(connections, 1); ++i)
        m_idle.push_back(std::make_unique<HerdBookStore>(m_path, HerdBookStore::Access::ReadOnly));
    // A file moved in while the connections were opened would not match
    // the identity taken first; the first borrower then takes it up.
}

StorePool::Lease StorePool::acquire()
{
    takeUpNewBook();
    std::size_t generation = 0;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        generation = m_generation;
        if (!m_idle.empty()) {
            auto store = std::move(m_idle.back());
            m_idle.pop_back();
            return Lease(*this, std::move(store), generation);
        }
    }
    // Opening happens outside the lock; it touches the disk.
    return Lease(*this, std::make_unique<HerdBookStore>(m_path, HerdBookStore::Access::ReadOnly),
                 generation);
}

std::size_t StorePool::replacements() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_generation;
}

void StorePool::giveBack(std::unique_ptr<HerdBookStore> store, std::size_t generation)
{
    std::unique_ptr<HerdBookStore> old;
    std::lock_guard<std::mutex> lock(m_mutex);
    if (generation == m_generation)
        m_idle.push_back(std::move(store));
    else
        old = std::move(store); // closed after the lock is let go
}

void StorePool::takeUpNewBook()
{
    struct stat info
    {
    };
    if (::stat(m_path.c_str(), &info) != 0)
        return; // gone for a moment or for good: the open book serves on
    const BookFile::Identity now{info.st_dev, info.st_ino};
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (now == m_identity)
            return;
    }
    std::unique_lock<std::mutex> switching(m_switchMutex, std::try_to_lock);
    if (!switching.owns_lock() || (m_haveRefused && now == m_refused))
        return;

    std::unique_ptr<HerdBookStore> fresh;
    try {
        fresh = std::make_unique<HerdBookStore>(m_path, HerdBookStore::Access::ReadOnly);
        // The path may have moved on again while the new file was checked;
        // what was opened is what counts.
        if (BookFile::identity(m_path) != now)
            return;
    } catch (const std::exception& e) {
        m_refused = now;
        m_haveRefused = true;
        log("herdbook: " + m_path +
            " was replaced by a file that cannot be served; still serving the previous herd"
            " book: " +
            e.what());
        return;
    }

    std::vector<std::unique_ptr<HerdBookStore>> old;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_identity = now;
        ++m_generation;
        old.swap(m_idle);
        m_idle.push_back(std::move(fresh));
    }
    log("herdbook: " + m_path + " was replaced; now serving the new herd book");
}

void StorePool::log(const std::string& line) const
{
    if (m_log)
        m_log(line);
}

} // namespace herdbook
