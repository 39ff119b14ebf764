/*
 * Drives SubjectHistory through scripted visits and back and forward steps, then checks what each
 * step returned and the state left behind. Each steps_data row spells out its ops: a subject token
 * to visit, "<" for back, ">" for forward. steps replays those ops on a fresh history, turns every
 * back or forward result into text, and compares it with the expected moves, current subject,
 * back/forward flags and size. keepsTheLastHundred checks that only the newest hundred entries are
 * kept.
 */
#include "SubjectHistory.h"

#include <QTest>

// The steps between subjects as a browser keeps its pages.
class tst_SubjectHistory final : public QObject
{
    Q_OBJECT

private:
    // A token without a slash gets country IT; otherwise the country is what comes before the
    // first slash and the number what follows, both kept as typed, so "it/0001" gives {"it",
    // "0001"}.
    static SubjectQuery::SubjectId Id(const QString& token)
    {
        // "0001" is IT 0001; "it/0001" names its country.
        const qsizetype slash = token.indexOf(QLatin1Char('/'));
        if (slash < 0)
            return {QStringLiteral("IT"), token};
        return {token.left(slash), token.mid(slash + 1)};
    }

    static QString Text(const std::optional<SubjectQuery::SubjectId>& id)
    {
        // An empty optional prints "-", so a step that went nowhere and an empty history read the
        // same as the moves and current columns.
        return id ? id->country + QLatin1Char('/') + id->number : QStringLiteral("-");
    }

private slots:
    void steps_data()
    {
        // ops: a subject queried, "<" a step back, ">" a step forward.
        // moves: what each step back or forward gave ("-": none).
        QTest::addColumn<QStringList>("ops");
        QTest::addColumn<QStringList>("moves");
        QTest::addColumn<QString>("current");
        QTest::addColumn<bool>("canBack");
        QTest::addColumn<bool>("canForward");
        QTest::addColumn<int>("size");

        QTest::newRow("nothing yet")
            << QStringList{} << QStringList{} << "-" << false << false << 0;
        QTest::newRow("nothing to go to")
            << QStringList{"<", ">"} << QStringList{"-", "-"} << "-" << false << false << 0;
        QTest::newRow("one subject")
            << QStringList{"1"} << QStringList{} << "IT/1" << false << false << 1;
        QTest::newRow("two subjects")
            << QStringList{"1", "2"} << QStringList{} << "IT/2" << true << false << 2;
        QTest::newRow("back") << QStringList{"1", "2", "<"} << QStringList{"IT/1"} << "IT/1"
                              << false << true << 2;
        QTest::newRow("back and forward")
            << QStringList{"1", "2", "3", "<", "<", ">"} << QStringList{"IT/2", "IT/1", "IT/2"}
            << "IT/2" << true << true << 3;
        QTest::newRow("no step before the first")
            << QStringList{"1", "2", "<", "<"} << QStringList{"IT/1", "-"} << "IT/1" << false
            << true << 2;
        QTest::newRow("no step after the last")
            << QStringList{"1", "2", ">"} << QStringList{"-"} << "IT/2" << true << false << 2;
        // After 1, 2, 3 and two steps back, IT/1 is current; visiting 4 drops 2 and 3, leaving two
        // entries, so ">" gives "-" and "<" returns IT/1.
        QTest::newRow("a new subject after going back drops the steps ahead")
            << QStringList{"1", "2", "3", "<", "<", "4", ">", "<"}
            << QStringList{"IT/2", "IT/1", "-", "IT/1"} << "IT/1" << false << true << 2;
        // Revisiting the current subject adds nothing, so the size stays 1.
        QTest::newRow("the current subject again is no step")
            << QStringList{"1", "1", "1"} << QStringList{} << "IT/1" << false << false << 1;
        // Going back runs the earlier subject's query, which finds it current.
        QTest::newRow("the query a step runs keeps the steps ahead")
            << QStringList{"1", "2", "<", "1"} << QStringList{"IT/1"} << "IT/1" << false << true
            << 2;
        // Visiting 1 after 2 appends a third entry instead of stepping back, so back is possible
        // and forward is not.
        QTest::newRow("an earlier subject again is a new step")
            << QStringList{"1", "2", "1"} << QStringList{} << "IT/1" << true << false << 3;
        // "IT/1", "it/1" and "IT/1 " all differ, so each is a new step and the size reaches 3.
        QTest::newRow("identifiers compared as typed")
            << QStringList{"IT/1", "it/1", "IT/1 "} << QStringList{} << "IT/1 " << true << false
            << 3;
    }

    void steps()
    {
        QFETCH(QStringList, ops);
        QFETCH(QStringList, moves);
        QFETCH(QString, current);
        QFETCH(bool, canBack);
        QFETCH(bool, canForward);
        QFETCH(int, size);

        SubjectHistory history;
        QStringList moved;
        // Any op other than "<" or ">" is visited as a subject; only back and forward add to
        // moved, in order.
        for (const QString& op : ops) {
            if (op == QLatin1String("<"))
                moved << Text(history.back());
            else if (op == QLatin1String(">"))
                moved << Text(history.forward());
            else
                history.visit(Id(op));
        }
        QCOMPARE(moved, moves);
        QCOMPARE(Text(history.current()), current);
        QCOMPARE(history.canGoBack(), canBack);
        QCOMPARE(history.canGoForward(), canForward);
        // size counts every entry held, those ahead of the current one included.
        QCOMPARE(int(history.size()), size);
    }

    // Past the limit the oldest steps go; the newest stay within reach.
    void keepsTheLastHundred()
    {
        SubjectHistory history;
        for (int i = 1; i <= 250; ++i)
            history.visit(Id(QString::number(i)));
        // Of 250 visits only IT/151 to IT/250 remain.
        QCOMPARE(int(history.size()), 100);
        QCOMPARE(Text(history.current()), QStringLiteral("IT/250"));
        int steps = 0;
        QString last;
        // back returns empty once no earlier entry is left, which ends the loop; 100 entries allow
        // 99 steps, the last one landing on IT/151.
        while (const auto id = history.back()) {
            last = Text(id);
            ++steps;
        }
        QCOMPARE(steps, 99);
        QCOMPARE(last, QStringLiteral("IT/151"));
        QVERIFY(history.canGoForward());
    }
};

// Runs the tests without creating an application object.
QTEST_APPLESS_MAIN(tst_SubjectHistory)
#include "tst_SubjectHistory.moc"
