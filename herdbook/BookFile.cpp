/*
 * Guards and replaces herd book files with plain POSIX calls, turning each failure into a
 * BookError that names the file and, where the system gave one, its strerror text. writePrivate
 * puts new content in a mode 0600 temporary in the target's own folder, flushes it and renames it
 * over the target, then flushes the folder so the rename lasts. Replacement refuses while an
 * SQLite journal or write-ahead log sits beside the target, and removal takes the book with its
 * companions.
 */
#include "BookFile.h"

#include "BookError.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace herdbook {

namespace {

// Reads errno at the moment of the call, so callers take it before close or remove can change
// errno.
std::string reason()
{
    return std::strerror(errno);
}

// Folder part of a path, for flushing after a rename: "/a/b" gives "/a", "/b" gives "/" and a bare
// "b" gives ".".
std::string folderOf(const std::string& path)
{
    const auto slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// lstat rather than stat, so a dangling symbolic link still counts as taking the path.
bool exists(const std::string& path)
{
    struct stat info
    {
    };
    return ::lstat(path.c_str(), &info) == 0;
}

// If the folder cannot be opened, the rename has still happened and nothing is reported.
void flushFolder(const std::string& path)
{
    const int fd = ::open(folderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

} // namespace

void BookFile::checkReadable(const std::string& path)
{
    struct stat info
    {
    };
    // ENOENT gets a message pointing at the commands that make a book; any other stat failure
    // reports the system reason.
    if (::stat(path.c_str(), &info) != 0) {
        if (errno == ENOENT)
            throw BookError("herd book " + path +
                            " does not exist (make one with 'herdbook init' or"
                            " 'herdbook generate')");
        throw BookError("cannot reach herd book " + path + ": " + reason());
    }
    if (!S_ISREG(info.st_mode))
        throw BookError(path + " is not a herd book: not a regular file");
    if (info.st_size == 0)
        throw BookError("herd book " + path +
                        " is empty (make one with 'herdbook init' or 'herdbook generate')");
    // Opening and closing at once tests read access as this process actually has it, not as the
    // mode bits suggest.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        throw BookError("cannot read herd book " + path + ": " + reason());
    ::close(fd);
}

void BookFile::checkAbsent(const std::string& path)
{
    if (exists(path))
        throw BookError(path + " already exists; a new herd book is never written over a file");
}

BookFile::Identity BookFile::identity(const std::string& path)
{
    struct stat info
    {
    };
    if (::stat(path.c_str(), &info) != 0)
        throw BookError("cannot reach herd book " + path + ": " + reason());
    // Device and inode together name the file, so comparing two Identity values shows whether the
    // path was renamed over between the calls.
    return Identity{info.st_dev, info.st_ino};
}

std::string BookFile::createTemporaryBeside(const std::string& path)
{
    // mkstemp rewrites the six X's in place, so the name is built in a writable, null-terminated
    // buffer beside the target's own name.
    std::vector<char> name(path.begin(), path.end());
    const std::string suffix = ".new-XXXXXX";
    name.insert(name.end(), suffix.begin(), suffix.end());
    name.push_back('\0');
    const int fd = ::mkstemp(name.data()); // mode 0600
    if (fd < 0)
        throw BookError("cannot create a file beside " + path + ": " + reason());
    ::fchmod(fd, 0600);
    ::close(fd);
    // Only the name is returned; callers reopen the file by name.
    return std::string(name.data());
}

void BookFile::createExclusive(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
        // The path is taken, so checkAbsent normally throws its own "already exists" message and
        // the generic error below covers other failures.
        if (errno == EEXIST)
            checkAbsent(path);
        throw BookError("cannot create herd book " + path + ": " + reason());
    }
    ::fchmod(fd, 0600); // whatever the umask
    ::close(fd);
}

void BookFile::checkReplaceable(const std::string& path)
{
    // Only the journal and write-ahead log are checked; a leftover -shm file does not block
    // replacement.
    for (const char* companion : {"-journal", "-wal"}) {
        if (exists(path + companion))
            throw BookError(path + companion +
                            " exists: the herd book is being written or was left half-written by"
                            " a program that stopped; the new book was not put in its place");
    }
}

void BookFile::replace(const std::string& temporary, const std::string& path)
{
    checkReplaceable(path);
    // The temporary is reopened only to fsync it, so its contents are on disk before the rename
    // makes them the book.
    const int fd = ::open(temporary.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0 || ::fsync(fd) != 0) {
        const std::string why = reason();
        if (fd >= 0)
            ::close(fd);
        throw BookError("cannot write " + temporary + ": " + why);
    }
    ::close(fd);
    // A rename within one folder swaps the name atomically: a reader opens either the old book or
    // the new one.
    if (::rename(temporary.c_str(), path.c_str()) != 0)
        throw BookError("cannot move the new herd book to " + path + ": " + reason());
    flushFolder(path);
}

void BookFile::writePrivate(const std::string& path, const std::string& text)
{
    const std::string temporary = createTemporaryBeside(path);
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    bool written = fd >= 0;
    std::size_t done = 0;
    while (written && done < text.size()) {
        // Loops because write may take only part of the buffer; EINTR retries, and a zero or
        // negative return ends the loop as a failure.
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        written = n > 0;
        if (written)
            done += static_cast<std::size_t>(n);
    }
    written = written && ::fsync(fd) == 0;
    // Taken before close, which could overwrite errno.
    const std::string why = reason();
    if (fd >= 0)
        ::close(fd);
    if (!written) {
        // The temporary is deleted on any failure, so no stray .new- file is left beside the book.
        std::remove(temporary.c_str());
        throw BookError("cannot write " + path + ": " + why);
    }
    if (::rename(temporary.c_str(), path.c_str()) != 0) {
        const std::string renameWhy = reason();
        std::remove(temporary.c_str());
        throw BookError("cannot write " + path + ": " + renameWhy);
    }
    flushFolder(path);
}

void BookFile::removeWithCompanions(const std::string& path)
{
    // The empty suffix removes the book itself; std::remove results are ignored, so missing
    // companions are fine.
    for (const char* suffix : {"", "-journal", "-wal", "-shm"})
        std::remove((path + suffix).c_str());
}

} // namespace herdbook
