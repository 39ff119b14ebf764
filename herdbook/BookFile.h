#pragma once

#include <string>
#include <sys/types.h>

namespace herdbook {

// The herd book and its companion files on disk: what is checked before
// SQLite is let at a file, and how a file is replaced whole. Every failure
// is a BookError naming the file.
class BookFile final
{
public:
    // Which file a path names right now; a rename over the path changes it.
    struct Identity
    {
        dev_t device = 0;
        ino_t inode = 0;
        bool operator==(const Identity& other) const
        {
            return device == other.device && inode == other.inode;
        }
        bool operator!=(const Identity& other) const { return !(*this == other); }
    };

    // A regular, non-empty file that this process may read.
    static void checkReadable(const std::string& path);
    // Refuses when the path is taken by anything at all.
    static void checkAbsent(const std::string& path);
    // Identity of the file at path; throws when there is none.
    static Identity identity(const std::string& path);

    // A new empty file of mode 0600 beside path (same folder, so a rename
    // onto path stays atomic); returns its name.
    static std::string createTemporaryBeside(const std::string& path);
    // Creates path itself, empty and of mode 0600; refuses an existing one.
    static void createExclusive(const std::string& path);
    // Refuses while path has an SQLite journal or write-ahead log beside it
    // (see replace()).
    static void checkReplaceable(const std::string& path);
    // Moves a finished temporary file onto path in one rename, after
    // flushing it; the folder is flushed too, so the new name survives a
    // crash. Refuses while path has an SQLite journal or write-ahead log
    // beside it: those belong to the old book and would be read as part of
    // the new one.
    static void replace(const std::string& temporary, const std::string& path);
    // Writes text to path (mode 0600) through a temporary file and replace().
    static void writePrivate(const std::string& path, const std::string& text);
    // Removes the file and any SQLite files beside it; never throws.
    static void removeWithCompanions(const std::string& path);
};

} // namespace herdbook
