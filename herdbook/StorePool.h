#pragma once

#include "BookFile.h"
#include "HerdBookStore.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace herdbook {

// Read-only connections shared by the server's workers: a worker borrows one
// for a request and gives it back, so there are never more connections than
// requests in flight, and each connection keeps its compiled statements.
//
// When another herd book is moved onto the path (herdbook generate renames
// its new book into place), the next borrower notices it: the new book is
// checked, and from then on only its connections are lent; a connection of
// the old book finishes the request it serves and is closed when given back.
// A single request therefore reads one book from its start to its end.
class StorePool final
{
public:
    using Log = std::function<void(const std::string&)>;

    class Lease final
    {
    public:
        Lease(StorePool& pool, std::unique_ptr<HerdBookStore> store, std::size_t generation);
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
        std::size_t m_generation;
    };

    // Opens and checks the book now (a BookError names what is wrong), and
    // opens `connections` connections in all, so that a server that gives
    // up its privileges after starting needs no further access to open the
    // book it serves.
    explicit StorePool(std::string path, std::size_t connections = 1, Log log = {});

    Lease acquire();

    // How many times a new book has been taken up since the start.
    std::size_t replacements() const;

private:
    void giveBack(std::unique_ptr<HerdBookStore> store, std::size_t generation);
    void takeUpNewBook();
    void log(const std::string& line) const;

    std::string m_path;
    Log m_log;

    mutable std::mutex m_mutex;
    std::vector<std::unique_ptr<HerdBookStore>> m_idle;
    BookFile::Identity m_identity;
    std::size_t m_generation = 0;

    // One borrower at a time looks at a new file; the others go on with the
    // book they have.
    std::mutex m_switchMutex;
    BookFile::Identity m_refused; // a file found unfit; not looked at again
    bool m_haveRefused = false;
};

} // namespace herdbook
