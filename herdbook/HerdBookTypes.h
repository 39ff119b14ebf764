#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace herdbook {

// An animal as the queries read it: every value as the text the database
// holds (NULL as the empty text); the answers sanitise it on the way out.
struct AnimalRecord
{
    std::string country;
    std::string number;
    std::string name;
    std::string sex;       // "M" or "F"
    std::string birthDate; // yyyy-mm-dd
    std::string breed;     // "03", "18" or "61"
    std::string herdbookEntry;
    // Genetic indices.
    std::string ircm;
    std::string irc;
    std::string muscleIndex;
    std::string udderIndex; // fighting ability for the fighting breeds
    // Productive indices.
    std::string cheeseYield;
    std::string milkKg;
    std::string fatKg;
    std::string fatPercent;
    std::string proteinKg;
    std::string proteinPercent;
    std::string accuracy;
    // Judgements and conformation scores.
    std::string judgement;
    std::string judgementExpert;
    std::string scoreSize;
    std::string scoreMuscle;
    std::string scoreForm;
    std::string scoreUdder;
};

struct PedigreeEntry
{
    int position = 0; // 1 the subject; 2k the mother and 2k+1 the father of k
    AnimalRecord animal;
};

struct MemberRecord
{
    std::string userCode;
    std::string passwordHash;
    std::string memberText;
};

// An animal as the generator writes it; an empty optional is a value the
// herd book does not know.
struct NewAnimal
{
    std::int64_t id = 0;
    std::string country;
    std::string number;
    std::string name;
    char sex = 'F';
    std::string birthDate;
    std::string breed;
    std::string herdbookEntry;
    std::optional<std::int64_t> motherId;
    std::optional<std::int64_t> fatherId;
    std::optional<int> ircm;
    std::optional<int> irc;
    std::optional<int> muscleIndex;
    std::optional<int> udderIndex;
    std::optional<int> cheeseYield;
    std::optional<int> milkKg;
    std::optional<int> fatKg;
    std::optional<int> fatPercent;
    std::optional<int> proteinKg;
    std::optional<int> proteinPercent;
    std::optional<int> accuracy;
    std::optional<int> judgement;
    std::optional<int> judgementExpert;
    std::optional<int> scoreSize;
    std::optional<int> scoreMuscle;
    std::optional<int> scoreForm;
    std::optional<int> scoreUdder;
};

} // namespace herdbook
