#pragma once

#include <string>
#include <sys/types.h>

namespace herdbook {

// Giving up root: the server opens its port and its book as root (a port
// below 1024, a book only root may read), then becomes an ordinary user.
class Privileges final
{
public:
    struct Account
    {
        std::string name;
        uid_t uid = 0;
        gid_t gid = 0;
    };

    static bool runningAsRoot();
    // The account of that name; throws std::runtime_error when there is none.
    static Account lookUp(const std::string& name);
    // Becomes the account, with its group as the only group. Throws when any
    // step fails or root could be taken back afterwards.
    static void become(const Account& account);
};

} // namespace herdbook
