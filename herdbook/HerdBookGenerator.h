#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace herdbook {

struct GeneratorOptions
{
    std::string databasePath;
    // Where the members' passwords go (mode 0600); none written when empty.
    std::string passwordsPath;
    int animals = 100000;
    std::uint64_t seed = 20240331;
    int generations = 14;
    int ownedPerMember = 300;
};

struct MemberCredentials
{
    std::string userCode;
    std::string password;
    std::string memberText;
    int ownedAnimals = 0;
    int fullPedigrees = 0; // owned animals with all nine generations known
};

struct GenerationSummary
{
    int animals = 0;
    int generations = 0;
    std::string dataDate;
    std::vector<MemberCredentials> members; // the demo member first
};

// Builds a synthetic herd book: three breeds over many generations in which
// a few bulls sire much of each generation, so ancestors recur across
// pedigrees; Italian herd names, indices inherited from the parents, and a
// handful of members, the demo member among them, each owning a herd of
// recent animals. The same seed gives the same herd book.
class HerdBookGenerator final
{
public:
    static constexpr const char* kDemoUser = "demo";
    static constexpr const char* kDemoPassword = "brenvale1";
    static constexpr int kMinAnimals = 500;

    explicit HerdBookGenerator(GeneratorOptions options);

    // Writes a new file in place of any old one at the path: built beside it
    // (mode 0600) and renamed onto it in one step, so the path always holds
    // one whole herd book, the old or the new, and a server reading the old
    // one can take up the new one. The passwords of the members other than
    // the demo are random.
    GenerationSummary generate();

    // The text of the passwords file.
    static std::string passwordList(const GenerationSummary& summary);

private:
    GeneratorOptions m_options;
};

} // namespace herdbook
