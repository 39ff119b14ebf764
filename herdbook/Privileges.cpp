/*
 * Looks up an account in the password database and switches the process to it: supplementary
 * groups, then group, then user. A last check makes sure root cannot be taken back. Each failure
 * throws std::runtime_error naming the step and the errno text.
 */
#include "Privileges.h"

#include <grp.h>
#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <vector>

namespace herdbook {

bool Privileges::runningAsRoot()
{
    return ::geteuid() == 0;
}

Privileges::Account Privileges::lookUp(const std::string& name)
{
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf can report -1 for no limit; a 16384-byte buffer is used then. A lookup that needs
    // more room fails and is reported as no such user.
    std::vector<char> buffer(static_cast<std::size_t>(size > 0 ? size : 16384));
    passwd entry{};
    passwd* found = nullptr;
    const int error = ::getpwnam_r(name.c_str(), &entry, buffer.data(), buffer.size(), &found);
    if (error != 0 || !found)
        throw std::runtime_error("there is no user " + name);
    return Account{name, found->pw_uid, found->pw_gid};
}

void Privileges::become(const Account& account)
{
    const auto fail = [&](const char* step) {
        throw std::runtime_error(std::string("cannot become user ") + account.name + ": " + step +
                                 ": " + std::strerror(errno));
    };
    if (::getuid() == account.uid && ::geteuid() == account.uid && ::getgid() == account.gid)
        return; // already that user
    // The group first: once the user is changed, the group can no longer be.
    if (::setgroups(1, &account.gid) != 0)
        fail("setgroups");
    if (::setgid(account.gid) != 0)
        fail("setgid");
    if (::setuid(account.uid) != 0)
        fail("setuid");
    // If either call succeeds, root can be regained, so that is an error. For the root account
    // itself the check is skipped.
    if (account.uid != 0 && (::setuid(0) == 0 || ::seteuid(0) == 0))
        throw std::runtime_error("cannot become user " + account.name +
                                 ": root could be taken back");
}

} // namespace herdbook
