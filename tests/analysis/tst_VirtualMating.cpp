/*
 * Checks the virtual mating of a cow with a bull: where each parent's pedigree positions land in
 * the calf's, the calf's inbreeding, the warnings about related or wrongly sexed parents, the
 * ranking of results and the list of candidate bulls. Pedigrees are written as text and turned
 * into entries by the fixture's Pedigree. Evaluate takes two MatingAnimal values and returns a
 * MatingResult, whose fields are compared with Wright's coefficient worked by hand or, in the
 * random rounds, with PedigreeAnalysis of the animal whose own dam and sire are mated.
 */
#include "AnalysisText.h"
#include "CandidateList.h"
#include "PedigreeFixture.h"
#include "RandomHerd.h"
#include "VirtualMating.h"

#include <QTest>

#include <cmath>
#include <random>

using namespace VirtualMating;

namespace {

// Only the pedigree is set and the other fields keep MatingAnimal's defaults, so the bull is known
// by his entry at position 1; bullIdentity covers the case without one.
MatingAnimal Animal(const QString& pedigree)
{
    MatingAnimal animal;
    animal.pedigree = Pedigree(pedigree);
    return animal;
}

} // namespace

class tst_VirtualMating final : public QObject
{
    Q_OBJECT

private slots:
    // Position 1 is the animal and 2p, 2p+1 are the dam and sire of p, so generation g spans 2^g
    // to 2^(g+1)-1. The calf puts the cow's tree under its 2 and the bull's under its 3, one
    // generation deeper. Cow 7 is the fourth of generation 2 and lands at 8 + 3 = 11; bull 511,
    // the last of generation 8, lands at 768 + 255 = 1023.
    void calfPositions_data()
    {
        QTest::addColumn<bool>("fromDam");
        QTest::addColumn<int>("position");
        QTest::addColumn<int>("calf");

        QTest::newRow("cow 1") << true << 1 << 2;
        QTest::newRow("cow 2, her dam") << true << 2 << 4;
        QTest::newRow("cow 3, her sire") << true << 3 << 5;
        QTest::newRow("cow 7, her sire's sire") << true << 7 << 11;
        QTest::newRow("cow 511, generation 8") << true << 511 << 767;
        // A parent's generation 9 starts at 512 and would land past 1023, the last position of the
        // calf's generation 9, so the mapping gives 0; positions below 1 or above 1023 give 0 as
        // well.
        QTest::newRow("cow 512, generation 9") << true << 512 << 0;
        QTest::newRow("bull 1") << false << 1 << 3;
        QTest::newRow("bull 2, his dam") << false << 2 << 6;
        QTest::newRow("bull 3, his sire") << false << 3 << 7;
        QTest::newRow("bull 511, generation 8") << false << 511 << 1023;
        QTest::newRow("bull 600, generation 9") << false << 600 << 0;
        QTest::newRow("cow 0") << true << 0 << 0;
        QTest::newRow("bull 1024") << false << 1024 << 0;
        QTest::newRow("bull -1") << false << -1 << 0;
    }

    void calfPositions()
    {
        QFETCH(bool, fromDam);
        QFETCH(int, position);
        QFETCH(int, calf);
        QCOMPARE(fromDam ? CalfPositionOfDam(position) : CalfPositionOfSire(position), calf);
    }

    // Each parent's pedigree keeps its shape inside the calf's: the parents
    // of the animal at p are those of the animal the calf has there.
    void calfPositionsKeepParentage()
    {
        // For both mappings, each position of generations 1 to 8 must land on a distinct calf
        // position in 2..1023, and the dam and sire of p must land on the dam and sire of move(p);
        // when move(p) is above 511, its parents would pass 1023 and must map to 0.
        for (auto move : {CalfPositionOfDam, CalfPositionOfSire}) {
            // One flag per calf position; 1023 is the largest index a mapping may give.
            std::vector<bool> taken(1024, false);
            for (int p = 1; p <= 511; ++p) {
                const int calf = move(p);
                QVERIFY(calf >= 2 && calf <= 1023 && !taken[std::size_t(calf)]);
                taken[std::size_t(calf)] = true;
                QCOMPARE(move(2 * p), calf <= 511 ? 2 * calf : 0);
                QCOMPARE(move(2 * p + 1), calf <= 511 ? 2 * calf + 1 : 0);
            }
        }
    }

    // The calf's F by hand: Wright's paths from the cow (the calf's dam) and
    // the bull (its sire) to their common ancestors.
    void matings_data()
    {
        QTest::addColumn<QString>("cow");
        QTest::addColumn<QString>("bull");
        QTest::addColumn<double>("inbreeding");
        QTest::addColumn<QString>("warnings");

        // The third item of an entry is the sex code that the "sex codes" row changes; without
        // shared ancestors the calf's F is 0 and nothing is warned.
        QTest::newRow("unrelated") << "1 C 2, 2 M1, 3 P1"
                                   << "1 B, 2 M2, 3 P2" << 0.0 << "";
        // Common sire P: (1/2)^(1+1+1).
        QTest::newRow("half-sib parents") << "1 C 2, 2 M1, 3 P"
                                          << "1 B, 2 M2, 3 P" << 0.125 << "";
        // The bull is at the calf's 3 and 5: (1/2)^(0+1+1).
        QTest::newRow("sire x daughter")
            << "1 C 2, 2 M1, 3 B"
            << "1 B, 2 M2, 3 P2" << 0.25 << "Il toro è il padre della vacca";
        // M and P are parents on both sides, each adding (1/2)^(1+1+1): 0.125 + 0.125.
        QTest::newRow("full sibs") << "1 C 2, 2 M, 3 P"
                                   << "1 B, 2 M, 3 P" << 0.25 << "";
        // GM and GP, two steps from each parent: 2 x (1/2)^5.
        QTest::newRow("cousins") << "1 C 2, 2 M1, 3 A, 6 GM, 7 GP"
                                 << "1 B, 2 M2, 3 X, 6 GM, 7 GP" << 0.0625 << "";
        // The bull is the cow's sire's sire: calf's 3 and 11: (1/2)^(0+2+1).
        QTest::newRow("bull is the cow's grandsire")
            << "1 C 2, 2 M1, 3 P1, 7 B"
            << "1 B, 2 M2, 3 P2" << 0.125 << "Il toro è antenato della vacca (generazione 2)";
        // A is the cow's dam (calf's 4) and at the bull's 300 (generation 8,
        // the calf's 812): (1/2)^(1+8+1).
        QTest::newRow("bull's generation 8 counts") << "1 C 2, 2 A, 3 P1"
                                                    << "1 B, 300 A" << 1.0 / 1024 << "";
        // At the bull's 600 (generation 9) A would be in the calf's tenth.
        QTest::newRow("bull's generation 9 drops out") << "1 C 2, 2 A, 3 P1"
                                                       << "1 B, 600 A" << 0.0 << "";
        // The cow is the bull's dam: calf's 2 and 6: (1/2)^(0+1+1).
        QTest::newRow("cow is the bull's dam")
            << "1 C 2, 2 M1, 3 P1"
            << "1 B, 2 C, 3 P2" << 0.25 << "La vacca è la madre del toro";
        // The cow is the calf's 2 and also sits at the bull's 6, which is the calf's 14:
        // (1/2)^(0+2+1).
        QTest::newRow("cow is the bull's granddam")
            << "1 C 2, 2 M1, 3 P1"
            << "1 B, 2 M2, 3 P2, 6 C" << 0.125 << "La vacca è antenata del toro (generazione 2)";
        // One animal as both parents: (1 + F_C) / 2.
        QTest::newRow("bull is the cow") << "1 C 2, 2 M, 3 P"
                                         << "1 C 2, 2 M, 3 P" << 0.5
                                         << "Toro e vacca sono lo stesso animale; "
                                            "Il toro risulta femmina";
        // A cow coded 1 and a bull coded 2 are unrelated, so only the two sex warnings come out,
        // in this order.
        QTest::newRow("sex codes") << "1 C 1, 2 M1, 3 P1"
                                   << "1 B 2, 2 M2, 3 P2" << 0.0
                                   << "Il toro risulta femmina; La vacca non risulta femmina";
    }

    void matings()
    {
        QFETCH(QString, cow);
        QFETCH(QString, bull);
        QFETCH(double, inbreeding);
        QFETCH(QString, warnings);

        // The values are sums of powers of two and are compared within 1e-12; a failure prints 17
        // significant digits so the exact double shows.
        const MatingResult result = Evaluate(Animal(cow), Animal(bull));
        QVERIFY2(std::abs(result.calfInbreeding - inbreeding) < 1e-12,
                 qPrintable(QString::number(result.calfInbreeding, 'g', 17)));
        // The warning bits come out as the Italian texts the user reads, joined so that one string
        // holds them all in order.
        QCOMPARE(AnalysisText::MatingWarnings(result).join(QStringLiteral("; ")), warnings);
    }

    // Mating an animal's own dam and sire gives back that animal's pedigree
    // (their ninth generations fall out as its tenth), so the calf is
    // analysed exactly as the animal is.
    void parentsOfAnAnimalGiveItBack()
    {
        // A fixed seed keeps the 200 random herds the same on every run.
        std::mt19937 random(16);
        int matings = 0;
        for (int round = 0; round < 200; ++round) {
            const RandomHerd herd(random);
            const int animal = herd.youngest(random);
            // An animal with an unknown dam or sire has nothing to mate, so its round is skipped;
            // the check after the loop makes sure most rounds ran.
            if (herd.dam(animal) < 0 || herd.sire(animal) < 0)
                continue;
            MatingAnimal cow;
            cow.pedigree = herd.pedigreeOf(herd.dam(animal), random);
            MatingAnimal bull;
            bull.pedigree = herd.pedigreeOf(herd.sire(animal), random);
            const MatingResult calf = Evaluate(cow, bull);
            const PedigreeAnalysis own = PedigreeAnalysis::Analyse(herd.pedigreeOf(animal, random));

            const QByteArray where = QByteArray("round ") + QByteArray::number(round);
            QVERIFY2(std::abs(calf.calfInbreeding - own.inbreeding) < 1e-12, where);
            QCOMPARE(calf.calfEquivalentGenerations, own.equivalentGenerations);
            // The calf's own analysis must raise no faults.
            QVERIFY2(calf.calf.faults.empty(), where);
            QCOMPARE(calf.calf.ancestors.size(), own.ancestors.size());
            // Ancestors are compared index by index, so both analyses must list them in the same
            // order with the same positions.
            for (std::size_t i = 0; i < own.ancestors.size(); ++i) {
                QCOMPARE(calf.calf.ancestors[i].positions, own.ancestors[i].positions);
                QVERIFY2(std::abs(calf.calf.ancestors[i].contribution -
                                  own.ancestors[i].contribution) < 1e-12,
                         where);
            }
            ++matings;
        }
        QVERIFY(matings > 150);
    }

    void topAncestorsAndCompleteness()
    {
        // Both parents are children of M and P, so the calf's parents are full sibs.
        MatingResult result =
            Evaluate(Animal(QStringLiteral("1 C 2, 2 M, 3 P, 4 MM, 5 MP, 6 PM, 7 PP")),
                     Animal(QStringLiteral("1 B, 2 M, 3 P, 4 MM, 5 MP")));
        // 1/8 through M, 1/8 through P; their own parents only through them.
        QCOMPARE(result.topAncestors.size(), std::size_t(2));
        QCOMPARE(result.topAncestors[0].identifier, QStringLiteral("M"));
        QCOMPARE(result.topAncestors[0].contribution, 0.125);
        QCOMPARE(result.topAncestors[1].identifier, QStringLiteral("P"));
        QCOMPARE(result.bullIdentifier, QStringLiteral("B"));
        QCOMPARE(result.bullName, QStringLiteral("NOME B"));
        // Calf generations 1 and 2 complete, 6 of 8 in generation 3.
        QCOMPARE(result.calfEquivalentGenerations, 2.75);
        QCOMPARE(result.calf.completeGenerations, 2);

        result = Evaluate(Animal(QStringLiteral("1 C 2, 2 M1, 3 P1")),
                          Animal(QStringLiteral("1 B, 2 M2, 3 P2")));
        // With no ancestor on both sides, the list is empty.
        QVERIFY(result.topAncestors.empty());
    }

    // Without his own entry the bull is the one asked for; with it, his
    // entry names him (trimmed).
    void bullIdentity()
    {
        // The cow's sire is B, while the bull has no entry at position 1.
        MatingAnimal cow = Animal(QStringLiteral("1 C 2, 2 M1, 3 B"));
        MatingAnimal bull = Animal(QStringLiteral("2 M2, 3 P2"));
        // Blanks around the country and identifier are trimmed before the bull is named and
        // compared with the cow's sire, hence the warning.
        bull.country = QStringLiteral(" IT ");
        bull.identifier = QStringLiteral(" B");
        MatingResult result = Evaluate(cow, bull);
        QCOMPARE(result.bullIdentifier, QStringLiteral("B"));
        QCOMPARE(result.warnings, unsigned(BullIsSireOfCow));

        // Now his own entry names him B2, who is not the cow's sire, so no warning is set.
        bull.pedigree = Pedigree(QStringLiteral("1 B2, 2 M2, 3 P2"));
        result = Evaluate(cow, bull);
        QCOMPARE(result.bullIdentifier, QStringLiteral("B2"));
        QCOMPARE(result.warnings, 0u);
    }

    // Exactly "2" marks a female, as the pedigree grid labels the subject;
    // without its own entry nothing is known of an animal's sex.
    void sexCodes()
    {
        MatingAnimal cow = Animal(QStringLiteral("1 C 2, 2 M1, 3 P1"));
        const MatingAnimal bull = Animal(QStringLiteral("1 B, 2 M2, 3 P2"));
        // " 2" with its blank is not exactly "2", so the cow counts as not marked female.
        cow.pedigree[0].sex = QStringLiteral(" 2");
        QCOMPARE(Evaluate(cow, bull).warnings, unsigned(CowNotMarkedFemale));
        cow.pedigree.erase(cow.pedigree.begin());
        QCOMPARE(Evaluate(cow, bull).warnings, 0u);
    }

    void ranking()
    {
        // Each result carries only a country, an identifier and the calf's F.
        const auto result = [](const char* id, double f) {
            MatingResult r;
            r.bullCountry = QStringLiteral("IT");
            r.bullIdentifier = QString::fromLatin1(id);
            r.calfInbreeding = f;
            return r;
        };
        // 0.1 + 0.2 is not 0.3 in binary; the two calves are equally inbred.
        std::vector<MatingResult> results{result("D", 0.3), result("C", 0.1 + 0.2),
                                          result("B", 0.0625), result("A", 0.125),
                                          result("E", 0.0)};
        // Ranking goes from the least inbred calf up. C comes before D although 0.1 + 0.2 is the
        // larger double, so the two are taken as equal and the smaller identifier goes first.
        Rank(results);
        QStringList order;
        for (const MatingResult& r : results)
            order << r.bullIdentifier;
        QCOMPARE(order.join(QLatin1Char(' ')), QStringLiteral("E B A C D"));
    }

    void candidates()
    {
        CandidateList list;
        // An identifier made only of blanks is refused.
        QCOMPARE(list.add(QStringLiteral("IT"), QStringLiteral("  ")),
                 CandidateList::AddOutcome::NoIdentifier);
        for (int i = 0; i < MaxCandidates; ++i)
            QCOMPARE(list.add(QStringLiteral("IT"), QString::number(1000 + i)),
                     CandidateList::AddOutcome::Added);
        // Duplicates are found after trimming both the country and the identifier.
        QCOMPARE(list.add(QStringLiteral(" IT"), QStringLiteral("1000 ")),
                 CandidateList::AddOutcome::AlreadyListed);
        QCOMPARE(list.add(QStringLiteral("IT"), QStringLiteral("2000")),
                 CandidateList::AddOutcome::ListFull);
        QCOMPARE(list.size(), MaxCandidates);
        // Lookup matches the country too: the same number under FR is not found.
        QCOMPARE(list.indexOf(QStringLiteral("IT"), QStringLiteral("1005")), 5);
        QCOMPARE(list.indexOf(QStringLiteral("FR"), QStringLiteral("1005")), -1);

        // An index past the end is refused. Removing the first entry moves 1001 to the front and
        // frees a place, which the trimmed 2000 then takes at the back.
        QVERIFY(!list.removeAt(MaxCandidates));
        QVERIFY(list.removeAt(0));
        QCOMPARE(list.bulls().front().identifier, QStringLiteral("1001"));
        QCOMPARE(list.add(QStringLiteral("IT"), QStringLiteral(" 2000 ")),
                 CandidateList::AddOutcome::Added);
        QCOMPARE(list.bulls().back().identifier, QStringLiteral("2000"));
    }
};

QTEST_APPLESS_MAIN(tst_VirtualMating)
#include "tst_VirtualMating.moc"
