/*
 * Checks the Italian texts AnalysisText builds: percentages with a decimal comma, singular and
 * plural captions, fault messages made from received texts, and refusals for the candidate list.
 * The data functions feed rows that the same-named tests read with QFETCH. QTEST_APPLESS_MAIN runs
 * them without an application object.
 */
#include "AnalysisText.h"

#include <QTest>

// Lets PedigreeFault serve as a QTest data column and a QFETCH target.
Q_DECLARE_METATYPE(PedigreeFault)

class tst_AnalysisText final : public QObject
{
    Q_OBJECT

private slots:
    void percent_data()
    {
        QTest::addColumn<double>("fraction");
        QTest::addColumn<QString>("text");

        QTest::newRow("zero") << 0.0 << "0,00 %";
        // Negative zero must not come out with a minus sign.
        QTest::newRow("negative zero") << -0.0 << "0,00 %";
        QTest::newRow("cousins") << 0.0625 << "6,25 %";
        // 1/32 is 3.125 %, and the half rounds up to 3,13.
        QTest::newRow("1/32, half up") << 1.0 / 32 << "3,13 %";
        QTest::newRow("1/8") << 0.125 << "12,50 %";
        QTest::newRow("whole") << 1.0 << "100,00 %";
        // 25.0 is 2500 %, written with no thousands separator.
        QTest::newRow("no thousands separator") << 25.0 << "2500,00 %";
        // 1/65536 is about 0.0015 %: not zero, but below what two decimals show, so it reads "<
        // 0,01 %". 0.0001 is exactly 0,01 % and is shown plainly.
        QTest::newRow("too small to show") << 1.0 / 65536 << "< 0,01 %";
        QTest::newRow("smallest shown") << 0.0001 << "0,01 %";
    }

    void percent()
    {
        QFETCH(double, fraction);
        QFETCH(QString, text);
        QCOMPARE(AnalysisText::Percent(fraction), text);
    }

    void captions()
    {
        QCOMPARE(AnalysisText::Inbreeding(0.0625), QStringLiteral("F = 6,25 %"));
        QCOMPARE(AnalysisText::Decimal(5.4321, 2), QStringLiteral("5,43"));
        // 8.9375 to one decimal is 8,9.
        QCOMPARE(AnalysisText::Decimal(8.9375, 1), QStringLiteral("8,9"));
        QCOMPARE(AnalysisText::Depth(9), QStringLiteral("su 9 generazioni"));
        // One generation takes the singular noun.
        QCOMPARE(AnalysisText::Depth(1), QStringLiteral("su 1 generazione"));
        QCOMPARE(AnalysisText::Collapse(28, 24), QStringLiteral("28 posizioni, 24 animali"));
        QCOMPARE(AnalysisText::Collapse(1, 1), QStringLiteral("1 posizione, 1 animale"));
        // The count comes from the list's size, and each generation is listed in the given order,
        // repeats included.
        QCOMPARE(AnalysisText::Occurrences({4, 5, 5}),
                 QStringLiteral("Compare 3 volte: generazioni 4, 5, 5"));
        QCOMPARE(AnalysisText::Occurrences({4}), QStringLiteral("Compare 1 volta: generazione 4"));
        QCOMPARE(AnalysisText::Known({12, 16}), QStringLiteral("12 su 16"));
        QCOMPARE(AnalysisText::MoreFaults(12), QStringLiteral("… e altre 12 segnalazioni."));
        // A single further fault gets its own phrasing, not "altre 1".
        QCOMPARE(AnalysisText::MoreFaults(1), QStringLiteral("… e un'altra segnalazione."));

        // The side text follows the two flags: dam only gives the maternal side, both flags give
        // both sides, sire only gives the paternal side.
        RepeatedAncestor ancestor;
        ancestor.damSide = true;
        QCOMPARE(AnalysisText::Side(ancestor), QStringLiteral("lato materno"));
        ancestor.sireSide = true;
        QCOMPARE(AnalysisText::Side(ancestor), QStringLiteral("entrambi i lati"));
        ancestor.damSide = false;
        QCOMPARE(AnalysisText::Side(ancestor), QStringLiteral("lato paterno"));
    }

    // Texts from the answer are shown as they came, on one line, and never
    // taken for placeholders or markup.
    void faults_data()
    {
        QTest::addColumn<PedigreeFault>("fault");
        QTest::addColumn<QString>("text");

        PedigreeFault f;
        f.kind = PedigreeFault::Kind::UnusablePosition;
        // The newline must become a space, while the markup and the %1 stay literal.
        f.positionText = QStringLiteral("12a\n<b>%1</b>");
        QTest::newRow("unusable position")
            << f
            << "Voce con posizione «12a <b>%1</b>» non usata: la posizione deve essere un numero "
               "da 1 a 1023.";
        // A 100-digit position is cut to its first 20 characters plus an ellipsis.
        f.positionText = QString(100, QLatin1Char('9'));
        QTest::newRow("long position") << f
                                       << "Voce con posizione «" + QString(20, QLatin1Char('9')) +
                                              "…» non usata: la posizione deve essere un "
                                              "numero da 1 a 1023.";

        f = PedigreeFault();
        f.kind = PedigreeFault::Kind::DuplicatePosition;
        f.positions = {5};
        f.entries = 3;
        // Three entries at position 5: the message says the last one counts.
        QTest::newRow("duplicate") << f << "Posizione 5 ricevuta 3 volte: vale l'ultima.";

        f = PedigreeFault();
        f.kind = PedigreeFault::Kind::ConflictingParents;
        f.country = QStringLiteral("IT");
        // The blanks around the identifier must not appear in the text.
        f.identifier = QStringLiteral(" 000012345678 ");
        // The %2 in the name must stay as written and not be filled in.
        f.name = QStringLiteral("%2 ROSSA");
        f.positions = {5, 7};
        f.damLink = true;
        QTest::newRow("conflicting dams")
            << f
            << "IT 000012345678 %2 ROSSA: madre diversa nelle posizioni 5 e 7; vale quella "
               "della posizione 5.";
        // The same fault with damLink false switches to the sire wording, with its masculine
        // forms.
        f.damLink = false;
        QTest::newRow("conflicting sires")
            << f
            << "IT 000012345678 %2 ROSSA: padre diverso nelle posizioni 5 e 7; vale quello "
               "della posizione 5.";

        f.kind = PedigreeFault::Kind::SexConflict;
        // The tab in the name becomes a space.
        f.name = QStringLiteral("BRUNO\tII");
        f.positions = {5, 6, 12};
        QTest::newRow("sex conflict")
            << f
            << "IT 000012345678 BRUNO II compare sia come padre sia come madre "
               "(posizioni 5, 6, 12).";

        // With no country, identifier or name, the message falls back to a nameless animal.
        f.kind = PedigreeFault::Kind::Loop;
        f.country.clear();
        f.identifier.clear();
        f.name.clear();
        f.positions = {4, 16};
        QTest::newRow("loop, nameless")
            << f
            << "animale senza matricola risulterebbe antenato di se stesso (posizioni 4, 16): "
               "un legame del ciclo non è stato usato.";
    }

    void faults()
    {
        QFETCH(PedigreeFault, fault);
        QFETCH(QString, text);
        QCOMPARE(AnalysisText::Fault(fault), text);
    }

    void candidateRefusals()
    {
        using Outcome = CandidateList::AddOutcome;
        const QString it = QStringLiteral("IT");
        const QString id = QStringLiteral("000012345678");
        // A candidate that was added gets no text at all.
        QVERIFY(AnalysisText::CandidateRefusal(Outcome::Added, it, id).isEmpty());
        QCOMPARE(AnalysisText::CandidateRefusal(Outcome::AlreadyListed, it, id),
                 QStringLiteral("Il toro IT 000012345678 è già nell'elenco."));
        QCOMPARE(AnalysisText::CandidateRefusal(Outcome::ListFull, it, id),
                 QStringLiteral("Si possono indicare al massimo 30 tori candidati."));
        // Without an identifier the text asks for one and names no country.
        QCOMPARE(AnalysisText::CandidateRefusal(Outcome::NoIdentifier, it, QString()),
                 QStringLiteral("Indicare la matricola del toro."));
    }
};

QTEST_APPLESS_MAIN(tst_AnalysisText)
#include "tst_AnalysisText.moc"
