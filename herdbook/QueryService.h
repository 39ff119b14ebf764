#pragma once

#include <string>
#include <string_view>

namespace herdbook {

class CredentialChecker;
class HerdBookStore;
class StorePool;

// One query's answer: the record text, and whether the member's credentials
// were refused (the records then say "ERRUTE").
struct QueryAnswer
{
    std::string records;
    bool rejected = false;
};

// The two queries of the herd book, from decoded parameters to record text.
// Both check the member's credentials first; any member who logs in may
// consult any animal. Each answer is read in one read transaction of one
// connection, so it comes whole from one herd book.
class QueryService final
{
public:
    static constexpr std::string_view kOwnedSubjectsQuery = "97047201";

    QueryService(StorePool& pool, CredentialChecker& checker);

    // "UTE", "DTX", one "SOG" per owned animal and "EOF"; or "ERRUTE", "EOF".
    QueryAnswer ownedSubjects(std::string_view userCode, std::string_view password);
    // "PAR" for the subject and each known ancestor to position 1023, the
    // subject's "LG10", "IGLO" and "LNPU" and "EOF"; "EOF" alone for an
    // unknown animal; or "ERRUTE", "EOF".
    QueryAnswer subject(std::string_view identifier, std::string_view userCode,
                        std::string_view password);

private:
    bool authenticate(HerdBookStore& store, std::string_view userCode, std::string_view password,
                      std::string* memberText);

    StorePool& m_pool;
    CredentialChecker& m_checker;
};

} // namespace herdbook
