/*
 * Answers the two herd-book queries. Each takes one store from the pool and holds a read
 * transaction on it for the whole call. It checks the credentials through the checker, then turns
 * rows into records with RecordBuilder. Database text is recoded on the way out: breed codes
 * become letters for owned animals, and pedigree rows get yyyymmdd dates and digit sex codes. A
 * refused login gives the same answer in both queries, flagged as rejected.
 */
#include "QueryService.h"

#include "CredentialChecker.h"
#include "RecordBuilder.h"
#include "StorePool.h"

#include <cctype>

namespace herdbook {

namespace {

// Anything longer than this is not a user code or password of ours; it is
// refused before it costs a hash.
constexpr std::size_t kMaxUserCode = 64;
constexpr std::size_t kMaxPassword = 256;
// Bounds the whole subject identifier, country code included, before it reaches the pedigree
// query.
constexpr std::size_t kMaxIdentifier = 64;

// ERRUTE carries no fields. The flag lets the caller tell a refusal from an answer without parsing
// the text.
QueryAnswer rejected()
{
    RecordBuilder records;
    records.add("ERRUTE", {});
    records.addEnd();
    return QueryAnswer{records.text(), true};
}

// Known breed codes become letters, "18" giving "PN". Any other code, the empty one included,
// passes unchanged.
std::string breedLetters(const std::string& code)
{
    if (code == "03")
        return "PR";
    if (code == "18")
        return "PN";
    if (code == "61")
        return "CA";
    return code;
}

std::string sexCode(const std::string& sex)
{
    if (sex == "F")
        return "2";
    if (sex == "M")
        return "1";
    return {};
}

// yyyy-mm-dd to yyyymmdd; anything else goes out as it stands.
std::string compactDate(const std::string& date)
{
    const auto digits = [&](std::size_t from, std::size_t count) {
        for (std::size_t i = from; i < from + count; ++i)
            if (!std::isdigit(static_cast<unsigned char>(date[i])))
                return false;
        return true;
    };
    // The length test comes first, so digits() only indexes within the ten characters.
    // "2019-04-07" gives "20190407", while "2019-4-7" or an empty date stays as it is.
    if (date.size() == 10 && date[4] == '-' && date[7] == '-' && digits(0, 4) && digits(5, 2) &&
        digits(8, 2))
        return date.substr(0, 4) + date.substr(5, 2) + date.substr(8, 2);
    return date;
}

} // namespace

QueryService::QueryService(StorePool& pool, CredentialChecker& checker)
    : m_pool(pool), m_checker(checker)
{
}

bool QueryService::authenticate(HerdBookStore& store, std::string_view userCode,
                                std::string_view password, std::string* memberText)
{
    // These are refused without a member lookup or a call to the checker.
    if (userCode.empty() || userCode.size() > kMaxUserCode || password.size() > kMaxPassword)
        return false;
    const auto member = store.findMember(userCode);
    if (!member) {
        // The checker still receives the password for an unknown user code, so that path also goes
        // through the checker rather than returning at once.
        m_checker.checkUnknownUser(password);
        return false;
    }
    if (!m_checker.verify(userCode, member->passwordHash, password))
        return false;
    // The member text is copied only when the caller asks for it; subject() passes null.
    if (memberText)
        *memberText = member->memberText;
    return true;
}

QueryAnswer QueryService::ownedSubjects(std::string_view userCode, std::string_view password)
{
    auto store = m_pool.acquire();
    // The snapshot is opened before authentication, so the credential check and the rows come from
    // the same state of the file. It ends when the function returns.
    const HerdBookStore::ReadTransaction snapshot(*store);
    std::string memberText;
    if (!authenticate(*store, userCode, password, &memberText))
        return rejected();

    RecordBuilder records;
    records.add("UTE", {memberText});
    records.add("DTX", {store->dataDate()});
    for (const auto& a : store->ownedAnimals(userCode)) {
        // The animal goes out under its country and number joined, "IT" and "12345" giving
        // "IT12345".
        records.add("SOG", {a.country + a.number, a.sex, breedLetters(a.breed), a.birthDate, a.ircm,
                            a.irc, a.muscleIndex, a.udderIndex, a.judgement, a.judgementExpert,
                            a.scoreSize, a.scoreMuscle, a.scoreForm, a.scoreUdder});
    }
    records.addEnd();
    return QueryAnswer{records.text(), false};
}

QueryAnswer QueryService::subject(std::string_view identifier, std::string_view userCode,
                                  std::string_view password)
{
    auto store = m_pool.acquire();
    const HerdBookStore::ReadTransaction snapshot(*store);
    if (!authenticate(*store, userCode, password, nullptr))
        return rejected();

    RecordBuilder records;
    // The identifier is a two-letter country code followed by the number.
    if (identifier.size() > 2 && identifier.size() <= kMaxIdentifier) {
        const auto entries = store->pedigree(identifier.substr(0, 2), identifier.substr(2));
        for (const auto& e : entries) {
            const auto& a = e.animal;
            records.add("PAR", {std::to_string(e.position), a.country, a.number, a.name,
                                compactDate(a.birthDate), a.breed, a.herdbookEntry, a.ircm,
                                sexCode(a.sex)});
        }
        // The detail records are added only when the first entry is the subject itself, so an
        // empty pedigree adds none.
        if (!entries.empty() && entries.front().position == 1) {
            // Every key goes out, an unknown value as an empty field, so the
            // client never keeps a value of the animal it showed before.
            const auto& s = entries.front().animal;
            records.add("LG10", {"LINDFONT", s.cheeseYield});
            records.add("LG10", {"LINDINDSOG", s.milkKg});
            records.add("LG10", {"LINDKGGR", s.fatKg});
            records.add("LG10", {"LINDINDMAD", s.fatPercent});
            records.add("LG10", {"LINDKGPR", s.proteinKg});
            records.add("LG10", {"LINDINDPAD", s.proteinPercent});
            records.add("LG10", {"LINDACCURA", s.accuracy});
            records.add("IGLO", {"IGLOIRCM", s.ircm});
            records.add("IGLO", {"IGLOMUSCOL", s.muscleIndex});
            records.add("IGLO", {"IGLOMAMMEL", s.udderIndex});
            records.add("LNPU", {"LNPUGIUCOM", s.judgement});
            records.add("LNPU", {"LNPUGIUCOE", s.judgementExpert});
            records.add("LNPU", {"LNPUMOLE", s.scoreSize});
            records.add("LNPU", {"LNPUMUSCOL", s.scoreMuscle});
            records.add("LNPU", {"LNPUFORMA", s.scoreForm});
            records.add("LNPU", {"LNPUMAMMEL", s.scoreUdder});
        }
    }
    records.addEnd();
    return QueryAnswer{records.text(), false};
}

} // namespace herdbook
