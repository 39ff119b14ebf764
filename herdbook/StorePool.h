#pragma once

#include "HerdBookStore.h"

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace herdbook {

// Read-only connections shared by the server's workers: a worker borrows one
// for a request and gives it back, so there are never more connections than
// requests in flight, and each connection keeps its compiled statements.
class StorePool final
{
public:
    class Lease final
    {
    public:
        Lease(StorePool& pool, std::unique_ptr<HerdBookStore> store);
        ~Lease();
        Lease(Lease&& other) noexcept;
        Lease(const Lease&) = delete;
        Lease& operator=(const Lease&) = delete;
        Lease& operator=(Lease&&) = delete;

        HerdBookStore& operator*() const { return *m_store; }
        HerdBookStore* operator->() const { return m_store.get(); }

    private:
        StorePool* m_pool;
        std::unique_ptr<HerdBookStore> m_store;
    };

    explicit StorePool(std::string path);

    Lease acquire();

private:
    void giveBack(std::unique_ptr<HerdBookStore> store);

    std::string m_path;
    std::mutex m_mutex;
    std::vector<std::unique_ptr<HerdBookStore>> m_idle;
};

} // namespace herdbook
