#pragma once

#include "PedigreeFixture.h"

#include <QString>

#include <random>
#include <vector>

// A small herd over several overlapping generations, so the nine generations
// of any young animal repeat ancestors often. Even places of a generation are
// cows, odd ones bulls; a few animals have unknown parents, a few have no
// identifier anywhere.
class RandomHerd
{
public:
    explicit RandomHerd(std::mt19937& random)
        : m_size(std::uniform_int_distribution<int>(3, 8)(random))
    {
        std::bernoulli_distribution rarely(0.05);
        std::bernoulli_distribution sometimes(0.25);
        for (int t = 0; t < Generations; ++t) {
            for (int k = 0; k < m_size; ++k) {
                int d = -1;
                int s = -1;
                if (t > 0) {
                    const int from = (t >= 2 && sometimes(random)) ? t - 2 : t - 1;
                    const auto pick = [&](int parity) {
                        const int half = (m_size - 1 - parity) / 2;
                        return from * m_size +
                               2 * std::uniform_int_distribution<int>(0, half)(random) + parity;
                    };
                    d = rarely(random) ? -1 : pick(0);
                    s = rarely(random) ? -1 : pick(1);
                }
                m_dam.push_back(d);
                m_sire.push_back(s);
                m_anonymous.push_back(rarely(random));
            }
        }
    }

    int youngest(std::mt19937& random) const
    {
        return (Generations - 1) * m_size +
               std::uniform_int_distribution<int>(0, m_size - 1)(random);
    }
    int dam(int animal) const { return m_dam[std::size_t(animal)]; }
    int sire(int animal) const { return m_sire[std::size_t(animal)]; }

    // The animal's nine generations as the server would send them, in
    // position order. missing: the chance that an entry is left out (its
    // own ancestors still come).
    std::vector<PedigreeEntry> pedigreeOf(int animal, std::mt19937& random,
                                          double missing = 0) const
    {
        std::vector<int> at(1024, -1);
        at[1] = animal;
        for (int p = 1; p <= 511; ++p) {
            if (at[std::size_t(p)] >= 0) {
                at[std::size_t(2 * p)] = dam(at[std::size_t(p)]);
                at[std::size_t(2 * p + 1)] = sire(at[std::size_t(p)]);
            }
        }
        std::vector<PedigreeEntry> entries;
        std::bernoulli_distribution leftOut(missing);
        for (int p = 1; p <= 1023; ++p) {
            const int a = at[std::size_t(p)];
            if (a < 0 || leftOut(random))
                continue;
            entries.push_back(
                Entry(QString::number(p), QStringLiteral("IT"),
                      m_anonymous[std::size_t(a)] ? QString() : QStringLiteral("A%1").arg(a),
                      QStringLiteral("NOME %1").arg(a),
                      a % m_size % 2 == 0 ? QStringLiteral("2") : QStringLiteral("1")));
        }
        return entries;
    }

private:
    static constexpr int Generations = 11;
    int m_size;
    std::vector<int> m_dam;
    std::vector<int> m_sire;
    std::vector<bool> m_anonymous;
};
