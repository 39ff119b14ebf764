#include "PedigreeAnalysis.h"
#include "PedigreeFixture.h"
#include "RandomHerd.h"

#include <QMap>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <random>

Q_DECLARE_METATYPE(std::vector<PedigreeEntry>)

namespace {

QString Numbers(const std::vector<int>& numbers)
{
    if (numbers.size() > 6)
        return QStringLiteral("%1..%2 (%3)")
            .arg(numbers.front())
            .arg(numbers.back())
            .arg(numbers.size());
    QStringList texts;
    for (int n : numbers)
        texts << QString::number(n);
    return texts.join(QLatin1Char(','));
}

// "P 12.5000 g2,2 both" for each listed ancestor: identifier, contribution
// in percent, generations, sides, and its own F when it has one.
QString Ancestors(const PedigreeAnalysis& analysis)
{
    QStringList items;
    for (const RepeatedAncestor& a : analysis.ancestors) {
        const QString side = a.common()   ? QStringLiteral("both")
                             : a.damSide  ? QStringLiteral("dam")
                             : a.sireSide ? QStringLiteral("sire")
                                          : QStringLiteral("none");
        QString item = QStringLiteral("%1 %2 g%3 %4")
                           .arg(a.identifier)
                           .arg(a.contribution * 100, 0, 'f', 4)
                           .arg(Numbers(a.generations), side);
        if (a.ownInbreeding != 0)
            item += QStringLiteral(" F%1").arg(a.ownInbreeding * 100, 0, 'f', 4);
        items << item;
    }
    return items.join(QStringLiteral("; "));
}

// "positions/animals c<complete generations> d<deepest> ecg<ECG>"
QString Completeness(const PedigreeAnalysis& analysis)
{
    return QStringLiteral("%1/%2 c%3 d%4 ecg%5")
        .arg(analysis.positionsFilled)
        .arg(analysis.distinctAnimals)
        .arg(analysis.completeGenerations)
        .arg(analysis.deepestGeneration)
        .arg(analysis.equivalentGenerations, 0, 'f', 4);
}

QString Faults(const PedigreeAnalysis& analysis)
{
    QStringList items;
    for (const PedigreeFault& f : analysis.faults) {
        switch (f.kind) {
        case PedigreeFault::Kind::UnusablePosition:
            items << QStringLiteral("unusable ") + f.positionText;
            break;
        case PedigreeFault::Kind::DuplicatePosition:
            items << QStringLiteral("duplicate %1x%2").arg(Numbers(f.positions)).arg(f.entries);
            break;
        case PedigreeFault::Kind::ConflictingParents:
            items << QStringLiteral("conflict %1 %2 %3")
                         .arg(f.identifier, Numbers(f.positions),
                              f.damLink ? QStringLiteral("dam") : QStringLiteral("sire"));
            break;
        case PedigreeFault::Kind::SexConflict:
            items << QStringLiteral("sex %1 %2").arg(f.identifier, Numbers(f.positions));
            break;
        case PedigreeFault::Kind::Loop:
            items << QStringLiteral("loop %1 %2").arg(f.identifier, Numbers(f.positions));
            break;
        }
    }
    return items.join(QStringLiteral("; "));
}

QString Repeat(const QString& item, int from, int to)
{
    QStringList items;
    for (int p = from; p <= to; ++p)
        items << QStringLiteral("%1 %2").arg(p).arg(item);
    return items.join(QStringLiteral(", "));
}

// An independent graph of the pedigree as the identity rules describe it,
// and F by enumerating Wright's paths in it, pair by pair. Slow and plain on
// purpose; only for pedigrees without cycles.
class WrightPaths
{
public:
    explicit WrightPaths(const std::vector<PedigreeEntry>& entries)
    {
        for (const PedigreeEntry& e : entries) {
            if (e.position >= 1 && e.position <= 1023)
                m_at[e.position] = &e;
        }
        for (int p = 1; p <= 1023; ++p) {
            const QString id = identityAt(p);
            if (!id.isEmpty())
                m_positionsOf[id].push_back(p);
        }
        std::map<int, int> anonymous;
        std::function<int(int)> nodeAt = [&](int p) -> int {
            if (!informative(p))
                return -1;
            const QString id = identityAt(p);
            if (!id.isEmpty()) {
                if (!m_nodeOf.contains(id)) {
                    m_nodeOf.insert(id, int(m_dam.size()));
                    m_identity.push_back(id);
                    m_dam.push_back(-1);
                    m_sire.push_back(-1);
                }
                return m_nodeOf.value(id);
            }
            if (!anonymous.count(p)) {
                anonymous[p] = int(m_dam.size());
                m_identity.push_back(QString());
                m_dam.push_back(-1);
                m_sire.push_back(-1);
                const int self = anonymous[p];
                const int dam = nodeAt(2 * p);
                const int sire = nodeAt(2 * p + 1);
                m_dam[std::size_t(self)] = dam;
                m_sire[std::size_t(self)] = sire;
            }
            return anonymous[p];
        };
        for (int p = 1; p <= 1023; ++p)
            nodeAt(p);
        for (auto it = m_positionsOf.cbegin(); it != m_positionsOf.cend(); ++it) {
            const int self = m_nodeOf.value(it.key());
            for (int slot = 0; slot < 2; ++slot) {
                int chosen = -1;
                for (int p : it.value()) {
                    if (chosen < 0)
                        chosen = nodeAt(2 * p + slot);
                }
                (slot == 0 ? m_dam : m_sire)[std::size_t(self)] = chosen;
            }
        }
        m_subjectDam = nodeAt(2);
        m_subjectSire = nodeAt(3);
        m_inbreeding.assign(m_dam.size(), -1);
    }

    double inbreeding() { return kinship(m_subjectDam, m_subjectSire, &m_contribution); }
    // Contribution of each identified animal to the last inbreeding().
    QMap<QString, double> contributions() const
    {
        QMap<QString, double> byIdentity;
        for (auto [node, share] : m_contribution) {
            if (!m_identity[std::size_t(node)].isEmpty())
                byIdentity[m_identity[std::size_t(node)].section(QLatin1Char('|'), 1)] += share;
        }
        return byIdentity;
    }

private:
    struct Path
    {
        int end;
        int length;
        std::vector<bool> nodes;
    };

    bool known(int p) const
    {
        const auto it = m_at.find(p);
        return it != m_at.end() &&
               !(it->second->country.trimmed().isEmpty() &&
                 it->second->number.trimmed().isEmpty() && it->second->name.trimmed().isEmpty());
    }
    QString identityAt(int p) const
    {
        if (p > 1023 || !known(p) || m_at.at(p)->number.trimmed().isEmpty())
            return QString();
        return m_at.at(p)->country.trimmed() + QLatin1Char('|') + m_at.at(p)->number.trimmed();
    }
    bool informative(int p) const
    {
        return p <= 1023 && (known(p) || informative(2 * p) || informative(2 * p + 1));
    }

    void paths(int node, Path& current, std::vector<Path>& out) const
    {
        if (node < 0)
            return;
        current.nodes[std::size_t(node)] = true;
        out.push_back({node, current.length, current.nodes});
        ++current.length;
        paths(m_dam[std::size_t(node)], current, out);
        paths(m_sire[std::size_t(node)], current, out);
        --current.length;
        current.nodes[std::size_t(node)] = false;
    }

    double ownInbreeding(int node)
    {
        double& f = m_inbreeding[std::size_t(node)];
        if (f < 0)
            f = kinship(m_dam[std::size_t(node)], m_sire[std::size_t(node)], nullptr);
        return f;
    }

    // Sum over pairs of lines from x and y that share only their last animal
    // A of (1/2)^(n1 + n2 + 1) (1 + F_A).
    double kinship(int x, int y, std::map<int, double>* byAncestor)
    {
        if (byAncestor)
            byAncestor->clear();
        if (x < 0 || y < 0)
            return 0;
        Path start{-1, 0, std::vector<bool>(m_dam.size(), false)};
        std::vector<Path> fromX;
        std::vector<Path> fromY;
        paths(x, start, fromX);
        paths(y, start, fromY);
        double total = 0;
        for (const Path& a : fromX) {
            for (const Path& b : fromY) {
                if (a.end != b.end)
                    continue;
                bool meetOnlyAtEnd = true;
                for (std::size_t n = 0; n < a.nodes.size() && meetOnlyAtEnd; ++n)
                    meetOnlyAtEnd = !(a.nodes[n] && b.nodes[n]) || int(n) == a.end;
                if (!meetOnlyAtEnd)
                    continue;
                const double term =
                    std::ldexp(1.0, -(a.length + b.length + 1)) * (1 + ownInbreeding(a.end));
                total += term;
                if (byAncestor)
                    (*byAncestor)[a.end] += term;
            }
        }
        return total;
    }

    std::map<int, const PedigreeEntry*> m_at;
    QMap<QString, std::vector<int>> m_positionsOf;
    QMap<QString, int> m_nodeOf;
    std::vector<QString> m_identity;
    std::vector<int> m_dam;
    std::vector<int> m_sire;
    std::vector<double> m_inbreeding;
    std::map<int, double> m_contribution;
    int m_subjectDam = -1;
    int m_subjectSire = -1;
};

// A subject of a small herd, some positions missing from the answer (their
// ancestors still come), the entries shuffled.
std::vector<PedigreeEntry> RandomPedigree(std::mt19937& random)
{
    const RandomHerd herd(random);
    std::vector<PedigreeEntry> entries = herd.pedigreeOf(herd.youngest(random), random, 0.02);
    std::shuffle(entries.begin(), entries.end(), random);
    return entries;
}

} // namespace

class tst_PedigreeAnalysis final : public QObject
{
    Q_OBJECT

private slots:
    // Small pedigrees whose answers are worked out by hand (Wright's paths in
    // the comments; n1 and n2 count the steps from the dam and the sire).
    void handComputed_data()
    {
        QTest::addColumn<QString>("pedigree");
        QTest::addColumn<double>("inbreeding");
        QTest::addColumn<QString>("ancestors");
        QTest::addColumn<QString>("completeness");
        QTest::addColumn<QString>("faults");

        QTest::newRow("unrelated parents") << "1 X, 2 D, 3 S, 4 A, 5 B, 6 C, 7 E" << 0.0 << ""
                                           << "6/6 c2 d2 ecg2.0000"
                                           << "";
        // P sires both parents: D-P, S-P: (1/2)^(1+1+1) = 1/8.
        QTest::newRow("half-sib parents")
            << "1 X, 2 D, 3 S, 4 A, 5 P, 6 C, 7 P" << 0.125 << "P 12.5000 g2,2 both"
            << "6/5 c2 d2 ecg2.0000"
            << "";
        // Through P and through M: 1/8 + 1/8; equal shares list by position.
        QTest::newRow("full sibs") << "1 X, 2 D, 3 S, 4 M, 5 P, 6 M, 7 P" << 0.25
                                   << "M 12.5000 g2,2 both; P 12.5000 g2,2 both"
                                   << "6/4 c2 d2 ecg2.0000"
                                   << "";
        // S is the sire and the dam's sire: n1 = 1, n2 = 0: (1/2)^2 = 1/4.
        // His parents B and C are common too, but every line to them passes
        // through S first.
        QTest::newRow("sire x daughter")
            << "1 X, 2 D, 3 S, 4 A, 5 S, 6 B, 7 C, 10 B, 11 C" << 0.25
            << "S 25.0000 g1,2 both; B 0.0000 g2,3 both; C 0.0000 g2,3 both"
            << "8/5 c2 d3 ecg2.2500"
            << "";
        // The grandparents GM and GP, two steps from each parent:
        // 2 x (1/2)^(2+2+1) = 1/16.
        QTest::newRow("first cousins")
            << "1 X, 2 D, 3 S, 4 E, 5 A, 6 F, 7 B, 10 GM, 11 GP, 14 GM, 15 GP" << 0.0625
            << "GM 3.1250 g3,3 both; GP 3.1250 g3,3 both"
            << "10/8 c2 d3 ecg2.5000"
            << "";
        // P sires both parents and is a son of full sibs Q and R (F_P = 1/4):
        // (1/2)^3 (1 + 1/4) = 5/32.
        QTest::newRow("inbred common ancestor")
            << "1 X, 2 D, 3 S, 4 A, 5 P, 6 C, 7 P, 10 Q, 11 R, 14 Q, 15 R, "
               "20 U, 21 V, 22 U, 23 V, 28 U, 29 V, 30 U, 31 V"
            << 5.0 / 32
            << "P 15.6250 g2,2 both F25.0000; Q 0.0000 g3,3 both; R 0.0000 g3,3 both; "
               "U 0.0000 g4,4,4,4 both; V 0.0000 g4,4,4,4 both"
            << "18/9 c2 d4 ecg3.0000"
            << "";
        // Z sires both of the dam's parents: she is inbred, the subject not.
        QTest::newRow("repeat on one side")
            << "1 X, 2 D, 3 S, 4 A, 5 B, 6 C, 7 E, 9 Z, 11 Z" << 0.0 << "Z 0.0000 g3,3 dam"
            << "8/7 c2 d3 ecg2.2500"
            << "";
        // Two entries without identifier are two animals, never one.
        QTest::newRow("unidentified entries") << "1 X, 2 D, 3 S, 4 A, 5 -, 6 C, 7 -" << 0.0 << ""
                                              << "6/6 c2 d2 ecg2.0000"
                                              << "";
        // The dam is unidentified, yet her sire P is the sire's sire: 1/8.
        QTest::newRow("unidentified dam, known sire")
            << "1 X, 2 -, 3 S, 5 P, 7 P" << 0.125 << "P 12.5000 g2,2 both"
            << "4/3 c1 d2 ecg1.5000"
            << "";
        QTest::newRow("no subject entry") << "2 D, 3 S, 5 P, 7 P" << 0.125 << "P 12.5000 g2,2 both"
                                          << "4/3 c1 d2 ecg1.5000"
                                          << "";
        // A is her own granddam's dam: the link B -> A is cut, nothing is
        // common.
        QTest::newRow("loop") << "1 X, 2 D, 3 S, 4 A, 8 B, 16 A" << 0.0 << "A 0.0000 g2,4 dam"
                              << "5/4 c1 d4 ecg1.4375"
                              << "loop A 4,16";
        // X's dam is Q at position 10 (from X's lower position 5), not R at
        // 14. X: D-X, S-X: 1/8. Q: D-Q (n2 = 1) with S-X-Q (n1 = 2): 1/16;
        // D-X-Q meets S-X-Q at X. Were R used, F would be 1/8.
        QTest::newRow("conflicting parents")
            << "1 Y, 2 D, 3 S, 4 Q, 5 X, 7 X, 10 Q, 11 P, 14 R, 15 P" << 3.0 / 16
            << "X 12.5000 g2,2 both; Q 6.2500 g2,3 both; P 0.0000 g3,3 both"
            << "9/6 c1 d3 ecg2.2500"
            << "conflict X 5,7 dam";
        // Y is the dam's sire and the sire's dam: still one animal, 1/8.
        QTest::newRow("sex conflict") << "1 X, 2 D, 3 S, 5 Y, 6 Y" << 0.125 << "Y 12.5000 g2,2 both"
                                      << "4/3 c1 d2 ecg1.5000"
                                      << "sex Y 5,6";
        // Sire and dam the same animal: (1 + F_A) / 2.
        QTest::newRow("sire is dam") << "1 X, 2 A, 3 A" << 0.5 << "A 50.0000 g1,1 both"
                                     << "2/1 c1 d1 ecg1.0000"
                                     << "sex A 2,3";
    }

    void handComputed()
    {
        QFETCH(QString, pedigree);
        QFETCH(double, inbreeding);
        QFETCH(QString, ancestors);
        QFETCH(QString, completeness);
        QFETCH(QString, faults);

        const PedigreeAnalysis analysis = PedigreeAnalysis::Analyse(Pedigree(pedigree));
        QVERIFY(analysis.hasPedigree);
        QVERIFY2(std::abs(analysis.inbreeding - inbreeding) < 1e-12,
                 qPrintable(QString::number(analysis.inbreeding, 'g', 17)));
        QVERIFY(std::abs(analysis.contributionTotal() - analysis.inbreeding) < 1e-12);
        QCOMPARE(Ancestors(analysis), ancestors);
        QCOMPARE(Completeness(analysis), completeness);
        QCOMPARE(Faults(analysis), faults);
        if (!faults.startsWith(QLatin1String("loop"))) // the enumeration needs no cycles
            QVERIFY(std::abs(WrightPaths(Pedigree(pedigree)).inbreeding() - inbreeding) < 1e-12);
    }

    // Whatever the answer holds, the analysis finishes and says what it did
    // not use; duplicates resolve to the last entry, as in the grid.
    void badInput_data()
    {
        QTest::addColumn<QString>("pedigree");
        QTest::addColumn<double>("inbreeding");
        QTest::addColumn<QString>("faults");

        QTest::newRow("out of order") << "7 P, 3 S, 1 X, 5 P, 2 D" << 0.125 << "";
        QTest::newRow("duplicate, last wins")
            << "1 X, 2 D, 3 S, 7 P, 5 Q, 5 P" << 0.125 << "duplicate 5x2";
        QTest::newRow("duplicate, last breaks the repeat")
            << "1 X, 2 D, 3 S, 7 P, 5 P, 5 Q, 5 Q" << 0.0 << "duplicate 5x3";
        QTest::newRow("unusable positions") << "1 X, abc Z, 0 Z, 1024 Z, -3 Z, 2 D, 3 S" << 0.0
                                            << "unusable abc; unusable 0; unusable 1024; "
                                               "unusable -3";
        // Every position the same animal: it is its own parent (both links
        // cut), a mother and a father, and sire and dam of the subject.
        QTest::newRow("one animal everywhere") << Repeat(QStringLiteral("A"), 1, 1023) << 0.5
                                               << "sex A 1..1023 (1023); loop A 1..1023 (1023)";
        // X's dam link to itself goes; S stays the sire of X and of the
        // subject: S-X (n2 = 1), S (n1 = 0): 1/4.
        QTest::newRow("subject is its own dam") << "1 X, 2 X, 3 S" << 0.25 << "loop X 1,2";
    }

    void badInput()
    {
        QFETCH(QString, pedigree);
        QFETCH(double, inbreeding);
        QFETCH(QString, faults);

        const PedigreeAnalysis analysis = PedigreeAnalysis::Analyse(Pedigree(pedigree));
        QVERIFY(std::abs(analysis.inbreeding - inbreeding) < 1e-12);
        QVERIFY(std::abs(analysis.contributionTotal() - analysis.inbreeding) < 1e-12);
        QCOMPARE(Faults(analysis), faults);
    }

    void emptyAndBlankAnswers()
    {
        QVERIFY(!PedigreeAnalysis::Analyse({}).hasPedigree);
        // Entries that name nothing stand for unknown ancestors.
        std::vector<PedigreeEntry> blank = Pedigree(QStringLiteral("1 X, 2 D"));
        for (PedigreeEntry& e : blank)
            e.country = e.number = e.name = QStringLiteral("  ");
        const PedigreeAnalysis analysis = PedigreeAnalysis::Analyse(blank);
        QVERIFY(!analysis.hasPedigree);
        QCOMPARE(Completeness(analysis), QStringLiteral("0/0 c0 d0 ecg0.0000"));
    }

    // Identity is the country code and identifier, trimmed; names and other
    // fields do not count.
    void identity()
    {
        std::vector<PedigreeEntry> entries = Pedigree(QStringLiteral("1 X, 2 D, 3 S, 5 P, 7 P"));
        entries[4].number = QStringLiteral("  P ");
        entries[4].country = QStringLiteral(" IT");
        entries[4].name = QStringLiteral("ALTRO NOME");
        QCOMPARE(PedigreeAnalysis::Analyse(entries).inbreeding, 0.125);
        entries[4].country = QStringLiteral("FR");
        QCOMPARE(PedigreeAnalysis::Analyse(entries).inbreeding, 0.0);
        entries[4].country = QStringLiteral("it"); // exact, as every code
        QCOMPARE(PedigreeAnalysis::Analyse(entries).inbreeding, 0.0);
    }

    void fullPedigreeCompleteness()
    {
        std::vector<PedigreeEntry> entries;
        for (int p = 1; p <= 1023; ++p) {
            entries.push_back(Entry(QString::number(p), QStringLiteral("IT"), QString::number(p),
                                    QString(), QString()));
        }
        PedigreeAnalysis analysis = PedigreeAnalysis::Analyse(entries);
        QCOMPARE(Completeness(analysis), QStringLiteral("1022/1022 c9 d9 ecg9.0000"));
        QCOMPARE(analysis.generations[9].known, 512);
        QCOMPARE(analysis.generations[9].possible, 512);
        QVERIFY(analysis.ancestors.empty());

        // One ancestor missing from generation 4 makes 4..9 incomplete.
        entries.erase(entries.begin() + 20); // position 21
        analysis = PedigreeAnalysis::Analyse(entries);
        QCOMPARE(analysis.completeGenerations, 3);
        QCOMPARE(analysis.generations[4].known, 15);
        QCOMPARE(analysis.generations[4].share(), 15.0 / 16);
        QCOMPARE(analysis.equivalentGenerations, 9 - 1.0 / 16);
    }

    // Full-sib parents on top of eight distinct generations: hundreds of
    // common ancestors, of which only the two shared parents contribute.
    void fullSibParentsOfAFullPedigree()
    {
        std::vector<PedigreeEntry> entries;
        for (int p = 1; p <= 1023; ++p) {
            // The sire's side (3, 6, 7, 12..15, ...) repeats the dam's
            // (2, 4, 5, 8..11, ...) from the grandparents up.
            const int g = PedigreeAnalysis::GenerationOf(p);
            const bool sireSide = g >= 2 && (p >> (g - 1)) == 3;
            const int same = sireSide ? p - (1 << (g - 1)) : p;
            entries.push_back(Entry(QString::number(p), QStringLiteral("IT"),
                                    QStringLiteral("N%1").arg(same), QString(), QString()));
        }
        const PedigreeAnalysis analysis = PedigreeAnalysis::Analyse(entries);
        QCOMPARE(analysis.inbreeding, 0.25);
        QCOMPARE(analysis.ancestors.size(), std::size_t(510));
        QCOMPARE(analysis.ancestors[0].identifier, QStringLiteral("N4"));
        QCOMPARE(analysis.ancestors[0].contribution, 0.125);
        QCOMPARE(analysis.ancestors[1].identifier, QStringLiteral("N5"));
        QCOMPARE(analysis.ancestors[1].contribution, 0.125);
        QCOMPARE(analysis.ancestors[2].contribution, 0.0);
        QCOMPARE(analysis.distinctAnimals, 2 + 510);
        QVERIFY(analysis.faults.empty());
        QVERIFY(std::abs(WrightPaths(entries).inbreeding() - 0.25) < 1e-12);
    }

    // Every occurrence of a repeated animal leads to it, and repeated animals
    // get colours in the order of their first positions, round the palette.
    void positionsAndColours()
    {
        // Full-sib parents; all four grandparents repeated under them.
        const PedigreeAnalysis analysis = PedigreeAnalysis::Analyse(
            Pedigree(QStringLiteral("1 X, 2 D, 3 S, 4 A, 5 B, 6 A, 7 B, 8 C, 9 H, 10 E, 11 K, "
                                    "12 C, 13 H, 14 E, 15 K")),
            4);
        QMap<QString, int> colour;
        for (const RepeatedAncestor& a : analysis.ancestors) {
            colour[a.identifier] = a.colourIndex;
            for (int p : a.positions)
                QCOMPARE(analysis.ancestors[std::size_t(analysis.ancestorAt(p))].identifier,
                         a.identifier);
        }
        const QMap<QString, int> expected{{QStringLiteral("A"), 0}, {QStringLiteral("B"), 1},
                                          {QStringLiteral("C"), 2}, {QStringLiteral("H"), 3},
                                          {QStringLiteral("E"), 0}, {QStringLiteral("K"), 1}};
        QCOMPARE(colour, expected);
        for (int p : {0, 1, 2, 3, 16, 1024})
            QCOMPARE(analysis.ancestorAt(p), -1);
    }

    // Answers no server should send: random animals at random positions,
    // duplicates, junk positions. The analysis finishes and stays coherent.
    void randomJunkStaysCoherent()
    {
        std::mt19937 random(7);
        const QStringList ids{QStringLiteral("A"), QStringLiteral(" A "), QStringLiteral("B"),
                              QStringLiteral("C"), QStringLiteral("D"),   QString()};
        for (int round = 0; round < 300; ++round) {
            std::vector<PedigreeEntry> entries;
            const int count = std::uniform_int_distribution<int>(0, 1200)(random);
            for (int i = 0; i < count; ++i) {
                const int position = std::uniform_int_distribution<int>(-3, 1100)(random);
                const QString country = random() % 4 ? QStringLiteral("IT") : QStringLiteral("FR");
                entries.push_back(Entry(QString::number(position), country,
                                        ids[int(random() % std::uint32_t(ids.size()))],
                                        QStringLiteral("%1\n<b>%2</b>").arg(i), QString()));
            }
            const PedigreeAnalysis analysis = PedigreeAnalysis::Analyse(entries);
            const QByteArray where = QByteArray("round ") + QByteArray::number(round);
            QVERIFY2(analysis.inbreeding >= 0 && analysis.inbreeding <= 1, where);
            QVERIFY2(std::abs(analysis.contributionTotal() - analysis.inbreeding) < 1e-12, where);
            for (std::size_t i = 0; i < analysis.ancestors.size(); ++i) {
                const RepeatedAncestor& a = analysis.ancestors[i];
                QVERIFY2(a.colourIndex < PedigreeAnalysis::DefaultPaletteSize, where);
                QVERIFY2((a.colourIndex >= 0) == (a.positions.size() > 1), where);
                for (int p : a.positions)
                    QVERIFY2(analysis.ancestorAt(p) == int(i), where);
            }
        }
    }

    // Animals that come back at shallower positions chain their ancestries
    // far beyond nine generations: the recursion stays bounded.
    void longChainOfAncestries()
    {
        std::vector<PedigreeEntry> entries;
        std::vector<bool> used(1024, false);
        int animal = 0;
        const auto add = [&](int position) {
            used[std::size_t(position)] = true;
            entries.push_back(Entry(QString::number(position), QStringLiteral("IT"),
                                    QStringLiteral("C%1").arg(animal), QString(), QString()));
        };
        int position = 1;
        add(position);
        for (;;) {
            while (2 * position <= 1023 && !used[std::size_t(2 * position)]) {
                position *= 2;
                ++animal;
                add(position);
            }
            int free = 2;
            while (free <= 511 && used[std::size_t(free)])
                ++free;
            if (free > 511)
                break;
            position = free;
            add(position); // the last animal again, higher up
        }
        const PedigreeAnalysis analysis = PedigreeAnalysis::Analyse(entries);
        QVERIFY(animal > 300);
        QVERIFY(analysis.inbreeding > 0 && analysis.inbreeding <= 1);
        QVERIFY(std::abs(analysis.contributionTotal() - analysis.inbreeding) < 1e-12);
    }

    // Hundreds of pedigrees from small herds against the plain path
    // enumeration above: F, each animal's share, and their sum.
    void randomPedigreesAgainstWrightPaths()
    {
        std::mt19937 random(20240611);
        for (int round = 0; round < 300; ++round) {
            const std::vector<PedigreeEntry> entries = RandomPedigree(random);
            const PedigreeAnalysis analysis = PedigreeAnalysis::Analyse(entries);
            WrightPaths paths(entries);
            const double expected = paths.inbreeding();
            const QByteArray where = QByteArray("round ") + QByteArray::number(round);
            QVERIFY2(std::abs(analysis.inbreeding - expected) < 1e-12, where);
            QVERIFY2(std::abs(analysis.contributionTotal() - analysis.inbreeding) < 1e-12, where);
            const QMap<QString, double> shares = paths.contributions();
            QMap<QString, double> listed;
            for (const RepeatedAncestor& a : analysis.ancestors)
                listed.insert(a.identifier, a.contribution);
            for (auto it = shares.cbegin(); it != shares.cend(); ++it) {
                QVERIFY2(it.value() < 1e-15 || listed.contains(it.key()), where);
                QVERIFY2(std::abs(listed.value(it.key()) - it.value()) < 1e-12, where);
            }
            for (auto it = listed.cbegin(); it != listed.cend(); ++it)
                QVERIFY2(std::abs(shares.value(it.key()) - it.value()) < 1e-12, where);
            QVERIFY2(analysis.faults.empty(), where);
        }
    }
};

QTEST_APPLESS_MAIN(tst_PedigreeAnalysis)
#include "tst_PedigreeAnalysis.moc"
