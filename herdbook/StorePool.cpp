#include "StorePool.h"

#include <utility>

namespace herdbook {

StorePool::Lease::Lease(StorePool& pool, std::unique_ptr<HerdBookStore> store)
    : m_pool(&pool), m_store(std::move(store))
{
}

StorePool::Lease::~Lease()
{
    if (m_store)
        m_pool->giveBack(std::move(m_store));
}

StorePool::Lease::Lease(Lease&& other) noexcept
    : m_pool(other.m_pool), m_store(std::move(other.m_store))
{
}

StorePool::StorePool(std::string path) : m_path(std::move(path)) {}

StorePool::Lease StorePool::acquire()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_idle.empty()) {
            auto store = std::move(m_idle.back());
            m_idle.pop_back();
            return Lease(*this, std::move(store));
        }
    }
    // Opening happens outside the lock; it touches the disk.
    return Lease(*this, std::make_unique<HerdBookStore>(m_path, HerdBookStore::Access::ReadOnly));
}

void StorePool::giveBack(std::unique_ptr<HerdBookStore> store)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_idle.push_back(std::move(store));
}

} // namespace herdbook
