/*
 * Builds a reproducible demo herd book from a seed and writes it to a database file. Builder grows
 * a population generation by generation: founders first, then for each later generation calves
 * whose dams and sires come from earlier generations, with a ranked pool of bulls per breed built
 * once each generation is complete. generate then hands the demo user and the other members the
 * recent animals of one herd each, turns every animal into a record with toRecord, drawing from
 * the same seeded random stream, and stores animals, members and ownerships in one transaction in
 * a temporary file. Only once that succeeds are the password list and the finished book moved into
 * place.
 */
#include "HerdBookGenerator.h"

#include "BookFile.h"
#include "CredentialChecker.h"
#include "HerdBookStore.h"

#include <sodium.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <numeric>
#include <stdexcept>
#include <utility>

namespace herdbook {

namespace {

// xoshiro256** seeded through splitmix64: the same seed gives the same herd
// book on every machine, which the standard distributions do not promise.
class DemoRandom final
{
public:
    // Each of the four state words comes from one splitmix64 step, so any seed, zero included,
    // gives a state that is not all zero.
    explicit DemoRandom(std::uint64_t seed)
    {
        for (auto& s : m_state) {
            seed += 0x9E3779B97F4A7C15ull;
            std::uint64_t z = seed;
            z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
            z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
            s = z ^ (z >> 31);
        }
    }

    std::uint64_t next()
    {
        const std::uint64_t result = rotl(m_state[1] * 5, 7) * 9;
        const std::uint64_t t = m_state[1] << 17;
        m_state[2] ^= m_state[0];
        m_state[3] ^= m_state[1];
        m_state[1] ^= m_state[2];
        m_state[0] ^= m_state[3];
        m_state[2] ^= t;
        m_state[3] = rotl(m_state[3], 45);
        return result;
    }

    // 0 to n - 1.
    std::size_t below(std::size_t n)
    {
        return static_cast<std::size_t>((static_cast<unsigned __int128>(next()) * n) >> 64);
    }
    // Both ends inclusive: between(1, 110) gives 1 to 110.
    int between(int low, int high) { return low + static_cast<int>(below(high - low + 1)); }
    // The top 53 bits scaled by 2^-53, so the result lies in [0, 1).
    double real() { return static_cast<double>(next() >> 11) * 0x1.0p-53; }
    bool chance(double p) { return real() < p; }
    // Box-Muller transform: two uniform draws make one normal draw; u1 lies in (0, 1], so its
    // logarithm is finite.
    double normal(double mean, double sd)
    {
        const double u1 = 1.0 - real(); // never 0
        const double u2 = real();
        return mean + sd * std::sqrt(-2.0 * std::log(u1)) * std::cos(6.283185307179586 * u2);
    }
    template <typename T>
    const T& pick(const std::vector<T>& items)
    {
        return items[below(items.size())];
    }

private:
    static std::uint64_t rotl(std::uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }

    std::array<std::uint64_t, 4> m_state{};
};

// Days since 1970-01-01 of a civil date, and back (proleptic Gregorian).
int daysFromCivil(int y, int m, int d)
{
    // Worked through for 1970-01-01: y becomes 1969, era 4, yoe 369, doy 306, doe 135080, and the
    // result is 0.
    y -= m <= 2;
    const int era = (y >= 0 ? y : y - 399) / 400;
    const int yoe = y - era * 400;
    const int doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

// The inverse of daysFromCivil: isoDate(0) gives "1970-01-01".
std::string isoDate(int days)
{
    days += 719468;
    const int era = (days >= 0 ? days : days - 146096) / 146097;
    const int doe = days - era * 146097;
    const int yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    int y = yoe + era * 400;
    const int doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int mp = (5 * doy + 2) / 153;
    const int d = doy - (153 * mp + 2) / 5 + 1;
    const int m = mp + (mp < 10 ? 3 : -9);
    y += m <= 2;
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", y, m, d);
    return text;
}

const std::vector<std::string> kCowNames = {
    "Bella",    "Stella",   "Luna",       "Rosa",      "Viola",    "Gioia",   "Perla",   "Fiamma",
    "Nuvola",   "Bianca",   "Dora",       "Gemma",     "Lola",     "Mora",    "Nina",    "Regina",
    "Serena",   "Tina",     "Vera",       "Zara",      "Alba",     "Aurora",  "Brina",   "Camilla",
    "Dolce",    "Fortuna",  "Giada",      "Iris",      "Lucia",    "Primula", "Ombra",   "Pepita",
    "Sole",     "Ambra",    "Betta",      "Cara",      "Diana",    "Flora",   "Greta",   "Ida",
    "Lilla",    "Marta",    "Nora",       "Olivia",    "Paola",    "Rina",    "Sara",    "Tosca",
    "Allegra",  "Castagna", "Ciliegia",   "Farfalla",  "Gardenia", "Mimosa",  "Nebbia",  "Rugiada",
    "Stellina", "Violetta", "Margherita", "Caramella", "Pioggia",  "Fragola", "Genziana"};

const std::vector<std::string> kBullNames = {
    "Tuono",   "Fulmine", "Bruno",   "Leone",    "Vulcano",   "Uragano",  "Zeus",    "Ercole",
    "Sansone", "Brando",  "Falco",   "Gigante",  "Moro",      "Nerone",   "Orso",    "Rocco",
    "Tito",    "Vento",   "Ardito",  "Baldo",    "Corsaro",   "Duca",     "Furore",  "Impero",
    "Lampo",   "Marte",   "Nembo",   "Principe", "Saetta",    "Tornado",  "Barone",  "Conte",
    "Drago",   "Eolo",    "Fiero",   "Giove",    "Lupo",      "Oceano",   "Pirata",  "Ribelle",
    "Sultano", "Titano",  "Vesuvio", "Etna",     "Maestrale", "Scirocco", "Granito", "Ferro"};

const std::vector<std::string> kHerdNames = {
    "Valfiorita",    "Belvedere",   "Casalnuovo",    "Monteverde",  "Roccabruna",  "Pratolungo",
    "Fontanelle",    "Boscoverde",  "Collealto",     "Poggiosole",  "Valbruna",    "Campolargo",
    "Rivabella",     "Cerreto",     "Castagneto",    "Sorgenti",    "Pianoro",     "Querceto",
    "Vallombra",     "Montalto",    "Prato Fiorito", "Ca' Bianca",  "Le Brene",    "Roncaglia",
    "Faggeto",       "Pietralta",   "Selvapiana",    "Fontechiara", "Acquaviva",   "Serralunga",
    "Torrechiara",   "Borgonuovo",  "Casalbosco",    "Vigneto",     "Olmeto",      "Ginestreto",
    "Camporosso",    "Malga Alta",  "Cascina Nuova", "San Marco",   "Valverde",    "Colombaia",
    "Le Querce",     "Ca' Rossa",   "Pradella",      "Monterosso",  "Rocca Nera",  "Fonte Alta",
    "Valle Verde",   "Il Mulino",   "La Pieve",      "Casa Nera",   "Poggio Alto", "Vallechiara",
    "Castelvecchio", "Cortenuova",  "Le Rive",       "Montebello",  "Passo Alto",  "Piano Grande",
    "Ca' Nova",      "Orto Nuovo",  "Santa Lucia",   "San Rocco",   "Bosco Alto",  "Le Fonti",
    "Rio Freddo",    "Campo Verde", "Sassello",      "Valdoro",     "Vallesanta",  "Pian dei Lupi",
};

// Demo members beside the demo itself: user code, member text.
const std::vector<std::pair<std::string, std::string>> kOtherMembers = {
    {"rossi", "Az. Agricola Belvedere di Rossi Giovanni"},
    {"bianchi", "Soc. Agr. Casalnuovo di Bianchi F.lli"},
    {"ferrari", "Az. Agricola Monteverde di Ferrari Anna"},
};

// Indexes Beast::value; TraitCount is the number of traits and the array's size.
enum Trait
{
    Ircm,
    Irc,
    Muscle,
    Udder,
    CheeseYield,
    MilkKg,
    FatKg,
    FatPercent,
    ProteinKg,
    ProteinPercent,
    TraitCount
};

constexpr std::array<const char*, 3> kBreedCodes = {"03", "18", "61"};
// Founders past the first twelve fall in the three breeds with these probabilities, in kBreedCodes
// order.
constexpr std::array<double, 3> kBreedShare = {0.5, 0.3, 0.2};
constexpr double kIndexSd = 15.0;
constexpr int kFullDepth = 9; // generations a full pedigree grid shows

struct Beast
{
    int generation = 0;
    int breed = 0;
    char sex = 'F';
    int herd = 0;
    int birth = 0; // days since 1970-01-01
    int mother = -1;
    int father = -1;
    // Founders have 0; a calf has one more than the lesser of its parents, so it is the number of
    // complete generations behind the animal.
    int depth = 0; // generations known completely on both sides
    // Set once the bull enters a sire pool; toRecord gives such bulls a higher accuracy.
    bool sire = false;
    std::string country = "IT";
    std::array<double, TraitCount> value{};
};

// A generation's bulls for one breed, each with a weight that falls with
// its rank, so the first few sire a large share of the calves.
struct SirePool
{
    std::vector<int> bulls;
    std::vector<double> cumulative;

    // Draws in [0, total weight) and takes the first bull whose running sum exceeds it; with
    // weights 1, 0.536, 0.372 the first bull sires about 53 calves in a hundred.
    int draw(DemoRandom& random) const
    {
        const double r = random.real() * cumulative.back();
        const auto it = std::upper_bound(cumulative.begin(), cumulative.end(), r);
        // The clamp keeps the index within the bulls should the draw reach the last running sum.
        return bulls[std::min<std::size_t>(it - cumulative.begin(), bulls.size() - 1)];
    }
};

class Builder final
{
public:
    // One herd per 1500 animals with at least four, because generate gives the four members herds
    // 0 to 3; 30000 animals make 20 herds. The first year puts generation 0 four years per
    // generation before 2024.
    Builder(const GeneratorOptions& options)
        : m_options(options), m_random(options.seed), m_herds(std::max(4, options.animals / 1500)),
          m_firstYear(2024 - 4 * options.generations)
    {
        for (int h = 0; h < m_herds; ++h) {
            const std::size_t round = h / kHerdNames.size();
            std::string name = kHerdNames[h % kHerdNames.size()];
            // Past the end of the name list the names repeat with a round number, such as
            // "Valfiorita 2".
            if (round > 0)
                name += " " + std::to_string(round + 1);
            m_herdNames.push_back(name);
            // A province of 1 to 110, the first three digits of every Italian animal number in the
            // herd.
            m_herdProvince.push_back(m_random.between(1, 110));
        }
    }

    void build()
    {
        const int g = m_options.generations;
        std::vector<int> sizes(g);
        std::vector<double> weights(g);
        // Each generation is 1.25 times the one before. With ten generations and 10000 animals the
        // weights sum to about 33.25, so the first gets 300 and the last about 2240.
        for (int i = 0; i < g; ++i)
            weights[i] = std::pow(1.25, i);
        const double total = std::accumulate(weights.begin(), weights.end(), 0.0);
        int assigned = 0;
        for (int i = 0; i < g; ++i) {
            sizes[i] = std::max(12, static_cast<int>(m_options.animals * weights[i] / total));
            assigned += sizes[i];
        }
        // The last generation takes what rounding and the floor of 12 left over; if the floors ate
        // into it, it may fall below 12.
        sizes[g - 1] += m_options.animals - assigned;
        if (sizes[g - 1] < 12)
            throw std::invalid_argument("too few animals for the generations asked");

        m_females.assign(g, std::array<std::vector<int>, 3>{});
        m_males.assign(g, std::array<std::vector<int>, 3>{});
        m_pools.assign(g, std::array<SirePool, 3>{});
        m_beasts.reserve(m_options.animals);

        // Each generation's pools are built only once all its animals exist, because calves of
        // later generations draw their sires from them.
        makeFounders(sizes[0]);
        buildPools(0);
        for (int gen = 1; gen < g; ++gen) {
            for (int i = 0; i < sizes[gen]; ++i)
                makeCalf(gen);
            buildPools(gen);
        }
    }

    std::vector<Beast>& beasts() { return m_beasts; }
    const std::string& herdName(int herd) const { return m_herdNames[herd]; }
    int herdProvince(int herd) const { return m_herdProvince[herd]; }
    int herds() const { return m_herds; }
    int windowStart(int generation) const
    {
        return daysFromCivil(m_firstYear + 4 * generation, 1, 1);
    }
    DemoRandom& random() { return m_random; }

private:
    void add(Beast b)
    {
        const int index = static_cast<int>(m_beasts.size());
        (b.sex == 'F' ? m_females : m_males)[b.generation][b.breed].push_back(index);
        m_beasts.push_back(std::move(b));
    }

    void makeFounders(int count)
    {
        // Every breed starts with at least two cows and two bulls.
        for (int i = 0; i < count; ++i) {
            Beast b;
            // The first twelve are four per breed, two cows then two bulls; build's floor of 12
            // makes sure these all exist.
            if (i < 12) {
                b.breed = i / 4;
                b.sex = (i % 4) < 2 ? 'F' : 'M';
            } else {
                const double r = m_random.real();
                b.breed = r < kBreedShare[0] ? 0 : (r < kBreedShare[0] + kBreedShare[1] ? 1 : 2);
                b.sex = m_random.chance(0.5) ? 'F' : 'M';
            }
            b.herd = static_cast<int>(m_random.below(m_herds));
            b.birth = windowStart(0) + static_cast<int>(m_random.below(4 * 365));
            const double c = m_random.real();
            // About 90 in a hundred founders are Italian, the rest French, Austrian or Swiss.
            b.country = c < 0.90 ? "IT" : (c < 0.95 ? "FR" : (c < 0.98 ? "AT" : "CH"));
            for (auto& v : b.value)
                v = m_random.normal(100.0, kIndexSd);
            add(std::move(b));
        }
    }

    void buildPools(int gen)
    {
        // A limited pool of bulls per breed: the herd book repeats them.
        for (int breed = 0; breed < 3; ++breed) {
            std::vector<int> males = m_males[gen][breed];
            // Fisher-Yates shuffle of a copy, so the pool takes bulls at random while the
            // per-breed lists keep their order.
            for (std::size_t i = males.size(); i > 1; --i)
                std::swap(males[i - 1], males[m_random.below(i)]);
            // One bull in thirty, between 2 and 40, never more than there are: 600 bulls give 20,
            // 30 give 2, a single bull gives 1.
            const std::size_t size = std::min<std::size_t>(
                males.size(), std::clamp<std::size_t>(males.size() / 30, 2, 40));
            SirePool& pool = m_pools[gen][breed];
            double sum = 0;
            for (std::size_t i = 0; i < size; ++i) {
                pool.bulls.push_back(males[i]);
                // Weight falls with rank as 1/rank^0.9, kept as a running sum for SirePool::draw.
                sum += 1.0 / std::pow(static_cast<double>(i + 1), 0.9);
                pool.cumulative.push_back(sum);
                m_beasts[males[i]].sire = true;
            }
        }
    }

    int pickDam(int gen)
    {
        // Dams come from the previous generation, any breed alike; earlier generations are tried
        // only when it has no cows.
        for (int back = 1; back <= gen; ++back) {
            const auto& byBreed = m_females[gen - back];
            const std::size_t total = byBreed[0].size() + byBreed[1].size() + byBreed[2].size();
            if (total == 0)
                continue;
            std::size_t k = m_random.below(total);
            for (const auto& cows : byBreed) {
                if (k < cows.size())
                    return cows[k];
                k -= cows.size();
            }
        }
        throw std::logic_error("no cow to be a dam");
    }

    int pickSire(int gen, int breed)
    {
        // Mostly bulls of the previous generation, some of the one before.
        const int first = (gen >= 2 && m_random.chance(0.15)) ? gen - 2 : gen - 1;
        // Falls back to older pools of the same breed, then to any breed, so a calf can get a sire
        // of another breed.
        for (int g = first; g >= 0; --g)
            if (!m_pools[g][breed].bulls.empty())
                return m_pools[g][breed].draw(m_random);
        for (int g = gen - 1; g >= 0; --g)
            for (const auto& pool : m_pools[g])
                if (!pool.bulls.empty())
                    return pool.draw(m_random);
        throw std::logic_error("no bull to be a sire");
    }

    void makeCalf(int gen)
    {
        Beast b;
        b.generation = gen;
        b.mother = pickDam(gen);
        const Beast& dam = m_beasts[b.mother];
        // A calf takes the dam's breed, whatever the sire's.
        b.breed = dam.breed;
        b.father = pickSire(gen, b.breed);
        const Beast& sire = m_beasts[b.father];
        b.sex = m_random.chance(0.5) ? 'F' : 'M';
        // Eight calves in ten stay in the dam's herd.
        b.herd = m_random.chance(0.8) ? dam.herd : static_cast<int>(m_random.below(m_herds));
        b.depth = 1 + std::min(dam.depth, sire.depth);

        // Born in its generation's four years, and only once the dam is two
        // years old and the sire twenty months.
        const int start = windowStart(gen);
        const int end = windowStart(gen + 1);
        const int earliest = std::max({start, dam.birth + 730, sire.birth + 610});
        // A range of at least one day: if the parents' ages push earliest to or past the window's
        // end, the calf is born on earliest, which may lie outside the window.
        b.birth = earliest + static_cast<int>(m_random.below(std::max(1, end - earliest)));

        // Bull calves are more often foreign, four in a hundred against one in two hundred cows.
        const double foreign = b.sex == 'M' ? 0.04 : 0.005;
        if (m_random.chance(foreign)) {
            const double c = m_random.real();
            b.country = c < 0.5 ? "FR" : (c < 0.8 ? "AT" : "CH");
        }
        // The parents' mean plus noise of sd 15/sqrt(2): for unrelated parents the mean has
        // variance 225/2, the noise adds as much, so the spread stays near 15 from generation to
        // generation.
        for (int t = 0; t < TraitCount; ++t)
            b.value[t] = (dam.value[t] + sire.value[t]) / 2.0 +
                         m_random.normal(0.0, kIndexSd / std::sqrt(2.0));
        add(std::move(b));
    }

    // Held by reference: the options must outlive the builder, as the generator's own member does
    // in generate.
    const GeneratorOptions& m_options;
    DemoRandom m_random;
    int m_herds;
    int m_firstYear;
    std::vector<std::string> m_herdNames;
    std::vector<int> m_herdProvince;
    std::vector<Beast> m_beasts;
    std::vector<std::array<std::vector<int>, 3>> m_females;
    std::vector<std::array<std::vector<int>, 3>> m_males;
    std::vector<std::array<SirePool, 3>> m_pools;
};

// Rounded and held to 40 to 160: a value of 171.3 is published as 160.
int published(double value)
{
    return std::clamp(static_cast<int>(std::lround(value)), 40, 160);
}

int score(DemoRandom& random, double value)
{
    // Three for an average animal, one more per 15 points above it, plus noise; 115 centres on 4,
    // then held to 1 to 5.
    const double s = 3.0 + (value - 100.0) / kIndexSd + random.normal(0.0, 0.7);
    return std::clamp(static_cast<int>(std::lround(s)), 1, 5);
}

std::string identifierNumber(int province, std::int64_t id)
{
    // Three digits of province and nine of serial; the serial is a
    // permutation of the id, so no two animals share a number.
    const std::int64_t serial = (id * 387420489LL + 123456789LL) % 1000000000LL;
    char text[32];
    std::snprintf(text, sizeof text, "%03d%09lld", province, static_cast<long long>(serial));
    return text;
}

NewAnimal toRecord(const Beast& b, std::int64_t id, Builder& builder, int lastGeneration)
{
    // The builder's stream, continued after build, so records are fixed by the seed too, as long
    // as animals are turned into records in the same order.
    DemoRandom& random = builder.random();
    NewAnimal a;
    a.id = id;
    a.country = b.country;
    // Italian animals carry their herd's province; foreign ones a random 1 to 99.
    a.number = identifierNumber(
        b.country == "IT" ? builder.herdProvince(b.herd) : random.between(1, 99), id);
    const std::string& given = random.pick(b.sex == 'F' ? kCowNames : kBullNames);
    if (b.country == "IT")
        a.name = builder.herdName(b.herd) + " " + given;
    else if (b.country == "FR")
        a.name = given + " du Val";
    else if (b.country == "AT")
        a.name = given + " vom Berg";
    else
        a.name = given + " von Alp";
    a.sex = b.sex;
    a.birthDate = isoDate(b.birth);
    a.breed = kBreedCodes[b.breed];
    const bool parentsKnown = b.mother >= 0 && b.father >= 0;
    a.herdbookEntry = (parentsKnown ? random.chance(0.97) : random.chance(0.5)) ? "LG" : "RA";
    if (b.mother >= 0)
        a.motherId = b.mother + 1;
    if (b.father >= 0)
        a.fatherId = b.father + 1;

    const bool founder = b.generation == 0;
    // Founders lack indices 15 times in a hundred, later animals twice.
    if (!random.chance(founder ? 0.15 : 0.02)) {
        a.ircm = published(b.value[Ircm]);
        a.irc = published(b.value[Irc]);
        a.muscleIndex = published(b.value[Muscle]);
        a.udderIndex = published(b.value[Udder]);
    }
    if (!random.chance(founder ? 0.4 : 0.08)) {
        a.cheeseYield = published(b.value[CheeseYield]);
        a.milkKg = published(b.value[MilkKg]);
        a.fatKg = published(b.value[FatKg]);
        a.fatPercent = published(b.value[FatPercent]);
        a.proteinKg = published(b.value[ProteinKg]);
        a.proteinPercent = published(b.value[ProteinPercent]);
        a.accuracy = b.sire ? random.between(85, 99) : random.between(35, 80);
    }

    // Cows are judged eight times in ten, in the last generation four; bulls one time in ten.
    const bool judged = b.sex == 'F' ? random.chance(b.generation == lastGeneration ? 0.4 : 0.8)
                                     : random.chance(0.1);
    if (judged) {
        a.judgement = score(random, (b.value[Muscle] + b.value[Udder]) / 2.0);
        if (random.chance(0.6))
            a.judgementExpert = score(random, (b.value[Muscle] + b.value[Udder]) / 2.0);
        // Size is scored from a fresh draw, unlinked to any trait of the animal.
        a.scoreSize = score(random, random.normal(100.0, kIndexSd));
        a.scoreMuscle = score(random, b.value[Muscle]);
        a.scoreForm = score(random, b.value[Ircm]);
        a.scoreUdder = score(random, b.value[Udder]);
    }
    return a;
}

// Ten characters, the most the client's box takes, from 32 letters and
// digits that cannot be mistaken for one another: 50 bits, drawn from the
// system's random source, never from the seed that fixes the herd book.
std::string randomPassword()
{
    static constexpr char kAlphabet[] = "abcdefghijkmnpqrstuvwxyz23456789";
    if (sodium_init() < 0)
        throw std::runtime_error("libsodium cannot be initialised");
    std::string password;
    for (int i = 0; i < 10; ++i)
        password += kAlphabet[randombytes_uniform(sizeof kAlphabet - 1)];
    return password;
}

} // namespace

HerdBookGenerator::HerdBookGenerator(GeneratorOptions options) : m_options(std::move(options)) {}

std::string HerdBookGenerator::passwordList(const GenerationSummary& summary)
{
    std::string text = "# Members of the generated herd book, one a line: user code, password,"
                       " owned animals,\n# owned animals with all nine generations known,"
                       " member's name; fields separated by tabs.\n";
    // One line a member, tab-separated, after two comment lines starting with "#".
    for (const auto& m : summary.members)
        text += m.userCode + "\t" + m.password + "\t" + std::to_string(m.ownedAnimals) + "\t" +
                std::to_string(m.fullPedigrees) + "\t" + m.memberText + "\n";
    return text;
}

GenerationSummary HerdBookGenerator::generate()
{
    if (m_options.animals < kMinAnimals)
        throw std::invalid_argument("at least " + std::to_string(kMinAnimals) +
                                    " animals are needed");
    // A complete nine-generation grid needs depth 9, which only generation 9 and later can reach,
    // so at least ten generations.
    if (m_options.generations < kFullDepth + 1)
        throw std::invalid_argument("at least " + std::to_string(kFullDepth + 1) +
                                    " generations are needed");

    Builder builder(m_options);
    builder.build();
    const auto& beasts = builder.beasts();
    const int lastGeneration = m_options.generations - 1;

    GenerationSummary summary;
    summary.animals = static_cast<int>(beasts.size());
    summary.generations = m_options.generations;
    summary.dataDate = isoDate(daysFromCivil(2024, 3, 31));

    // Members: the demo first, each owning the recent animals of one herd,
    // those with complete pedigrees first, cows before bulls.
    std::vector<std::pair<std::string, std::string>> members = {
        {kDemoUser, "Az. Agricola " + builder.herdName(0)}};
    members.insert(members.end(), kOtherMembers.begin(), kOtherMembers.end());
    std::vector<std::vector<int>> owned(members.size());
    for (std::size_t m = 0; m < members.size(); ++m) {
        std::vector<int> herd;
        for (int i = 0; i < static_cast<int>(beasts.size()); ++i)
            if (beasts[i].herd == static_cast<int>(m) && beasts[i].generation >= lastGeneration - 1)
                herd.push_back(i);
        // stable_sort keeps lower indexes first among equals: full pedigrees first, then cows,
        // then the newer generation.
        std::stable_sort(herd.begin(), herd.end(), [&](int a, int b) {
            const bool fullA = beasts[a].depth >= kFullDepth;
            const bool fullB = beasts[b].depth >= kFullDepth;
            if (fullA != fullB)
                return fullA;
            if (beasts[a].sex != beasts[b].sex)
                return beasts[a].sex == 'F'; // a herd is mostly its cows
            return beasts[a].generation > beasts[b].generation;
        });
        if (static_cast<int>(herd.size()) > m_options.ownedPerMember)
            herd.resize(m_options.ownedPerMember);
        // Back into index order after trimming to ownedPerMember, so ownerships go in by ascending
        // id.
        std::sort(herd.begin(), herd.end());
        owned[m] = std::move(herd);
    }

    // Everything is written to a separate file first; the existing book is untouched until the
    // final replace.
    const std::string partial = BookFile::createTemporaryBeside(m_options.databasePath);
    try {
        HerdBookStore store(partial, HerdBookStore::Access::Create);
        // No syncing while filling, since a file left by a crash is only the temporary one.
        store.database().exec("PRAGMA synchronous=OFF");
        store.begin();
        try {
            for (std::size_t i = 0; i < beasts.size(); ++i)
                store.insertAnimal(
                    toRecord(beasts[i], static_cast<std::int64_t>(i) + 1, builder, lastGeneration));
            for (std::size_t m = 0; m < members.size(); ++m) {
                MemberCredentials credentials;
                credentials.userCode = members[m].first;
                credentials.memberText = members[m].second;
                // The demo member keeps its known password; every other member gets a fresh one
                // from the system's random source.
                credentials.password = m == 0 ? kDemoPassword : randomPassword();
                store.putMember(credentials.userCode,
                                CredentialChecker::hashPassword(credentials.password),
                                credentials.memberText);
                for (int index : owned[m]) {
                    // Animal ids are indexes plus one, as in toRecord.
                    store.addOwnership(credentials.userCode, index + 1);
                    if (beasts[index].depth >= kFullDepth)
                        ++credentials.fullPedigrees;
                }
                credentials.ownedAnimals = static_cast<int>(owned[m].size());
                summary.members.push_back(credentials);
            }
            store.setMeta("data_date", summary.dataDate);
            store.setMeta("generator_seed", std::to_string(m_options.seed));
            store.commit();
        } catch (...) {
            store.rollback();
            throw;
        }
        // Runs after the commit, outside the transaction.
        store.analyze();
    } catch (...) {
        // Any failure while building removes the temporary file and its companions before passing
        // the exception on.
        BookFile::removeWithCompanions(partial);
        throw;
    }
    try {
        // The passwords first: once the book is in place, its passwords are
        // on disk too; and not at all when the book cannot take the place.
        BookFile::checkReplaceable(m_options.databasePath);
        // An empty passwordsPath writes no list.
        if (!m_options.passwordsPath.empty())
            BookFile::writePrivate(m_options.passwordsPath, passwordList(summary));
        BookFile::replace(partial, m_options.databasePath);
    } catch (...) {
        BookFile::removeWithCompanions(partial);
        throw;
    }
    return summary;
}

} // namespace herdbook
