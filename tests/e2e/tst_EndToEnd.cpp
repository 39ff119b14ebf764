// The real client against the real herd-book server: a small generated herd
// book, the server on a free loopback port, the window driven with real
// clicks and keys. Every value the window shows is checked against the
// herd book's own tables, read here with plain SQL.
#include "AppSetup.h"
#include "HerdBookGenerator.h"
#include "HerdBookTestSupport.h"
#include "ModalDriver.h"
#include "RequireControl.h"
#include "SqliteDatabase.h"
#include "TextGrid.h"
#include "TextGridModel.h"
#include "TextGridView.h"
#include "WorkbookReadBack.h"
#include "frmLG1.h"
#include "server/ServerEndpoint.h"

#include <QDate>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <map>
#include <memory>

using namespace herdbook;

namespace {

// Compared columns of the owned list: identifier, sex, breed, birth date and the ten
// OwnedValueColumns, 4 + 10 = 14.
constexpr int OwnedColumns = 14;
// Compared columns of the pedigree grid: label, position, country, number, name, birth date,
// breed, herd-book entry and ircm, the nine entries of want in checkPedigreeShown.
constexpr int PedigreeColumns = 9;
// Subject at 1 and, for each position p, its parents at 2p and 2p + 1: nine generations of
// ancestors end at 2^10 - 1 = 1023.
constexpr int Positions = 1023;

// The fields of an animal that the window shows, as the herd book holds them
// (NULL as the empty text).
struct Animal
{
    std::int64_t id = 0;
    QString country, number, name, sex, birthDate, breed, herdbookEntry;
    // Keyed by each IndexColumns name, so every field that PanelCells and OwnedValueColumns name
    // must be in that list for at() to find it.
    std::map<QString, QString> values; // column name to value
};

// animal() appends these to its SELECT after the eight fixed columns and reads them back in the
// same loop order, so each name must be a column of the animals table.
const char* const IndexColumns[] = {
    "ircm",       "irc",        "muscle_index",     "udder_index", "cheese_yield",
    "milk_kg",    "fat_kg",     "fat_percent",      "protein_kg",  "protein_percent",
    "accuracy",   "judgement",  "judgement_expert", "score_size",  "score_muscle",
    "score_form", "score_udder"};

// Where the index panel shows each value of the subject: row, column.
struct PanelCell
{
    int row;
    int column;
    const char* field;
};
const PanelCell PanelCells[] = {
    {3, 1, "ircm"},         {6, 1, "muscle_index"}, {7, 1, "udder_index"},
    {2, 4, "cheese_yield"}, {4, 4, "milk_kg"},      {6, 4, "fat_kg"},
    {7, 4, "fat_percent"},  {9, 4, "protein_kg"},   {10, 4, "protein_percent"},
    {12, 4, "accuracy"},    {2, 7, "judgement"},    {4, 7, "judgement_expert"},
    {6, 7, "score_size"},   {7, 7, "score_muscle"}, {8, 7, "score_form"},
    {9, 7, "score_udder"}};

// The columns of the owned list after the identifier, sex, breed and birth
// date, in the list's order.
const char* const OwnedValueColumns[] = {
    "ircm",       "irc",          "muscle_index", "udder_index", "judgement", "judgement_expert",
    "score_size", "score_muscle", "score_form",   "score_udder"};

QString Text(const SqliteStatement& s, int column)
{
    return QString::fromStdString(s.text(column));
}

// yyyy-mm-dd as the window shows it; empty stays empty.
QString Shown(const QString& isoDate)
{
    if (isoDate.isEmpty())
        return QString();
    return QDate::fromString(isoDate, Qt::ISODate).toString(QStringLiteral("dd-MM-yyyy"));
}

// P or M and the generation, worked out from the position's bits.
QString RelationLabel(int position)
{
    // Counts halvings down to 1: 13 goes to 6, 3, 1, three steps, and is odd, so P3. Position 1
    // would give P0, but the caller labels the subject itself.
    int generation = 0;
    for (int v = position; v > 1; v /= 2)
        ++generation;
    return QLatin1String(position % 2 ? "P" : "M") + QString::number(generation);
}

QStringList RowTexts(const TextGrid& grid, int row, int columns)
{
    QStringList texts;
    for (int column = 0; column < columns; ++column)
        texts << grid.text(row, column);
    return texts;
}

QRect VisibleCellRect(TextGridView* view, int row, int column)
{
    // scrollTo comes first so that the cell is inside the viewport. visualRect then answers in
    // viewport coordinates, where clickCell sends the mouse, and is empty for a cell still out of
    // view.
    const QModelIndex index = view->indexOfCell(row, column);
    view->scrollTo(index);
    return view->visualRect(index);
}

} // namespace

class tst_EndToEnd final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    // init and cleanup run around each test function, so each one builds its own window against
    // the server and herd book that initTestCase set up once.
    void init();
    void cleanup();

    void rejectedLogin_data();
    void rejectedLogin();
    void ownedList();
    void pedigreeAndNavigation();
    void exportList();

private:
    // Returns a default Animal, id 0, when no row has this id.
    Animal animal(std::int64_t id);
    // -1 when no animal has this country and number.
    std::int64_t animalId(const QString& country, const QString& number);
    std::vector<std::int64_t> ownedIds();

    void logIn(const QString& user, const QString& password);
    void logInAsDemo();
    // Clicks a cell of a grid view in the middle of its text.
    void clickCell(const char* viewName, int row, int column, bool twice = false);
    // The row whose hidden position column holds the position, or -1.
    int rowOfPosition(int position) const;
    // fg, fg2, the boxes and the caption against the herd book, for the
    // subject with this id.
    void checkPedigreeShown(std::int64_t subjectId);

    template <typename T>
    T* control(const char* name) const
    {
        return RequireControl<T>(m_window.get(), name);
    }

    // Members are destroyed in reverse order: window, server, database handle, then the temporary
    // directory holding the database file.
    QTemporaryDir m_dir;
    GenerationSummary m_summary;
    std::unique_ptr<SqliteDatabase> m_db;
    std::unique_ptr<testing::RunningServer> m_server;
    std::unique_ptr<frmLG1> m_window;
};

void tst_EndToEnd::initTestCase()
{
    // As the program does at start-up: Qt's own buttons speak Italian.
    QVERIFY(AppSetup::InstallItalianTranslations(*qApp));
    QVERIFY(m_dir.isValid());
    GeneratorOptions options;
    options.databasePath = m_dir.filePath(QStringLiteral("herdbook.db")).toStdString();
    options.animals = 3000;
    options.seed = 7;
    m_summary = HerdBookGenerator(options).generate();
    QVERIFY(!m_summary.members.empty());
    // The tests log in as demo and take its counts from members.front(), so the first generated
    // member must be demo.
    QCOMPARE(QString::fromStdString(m_summary.members.front().userCode), QStringLiteral("demo"));

    // This handle is how the test reads the herd book's tables directly, next to the server
    // working on the same file.
    m_db = std::make_unique<SqliteDatabase>(options.databasePath, SqliteDatabase::Mode::ReadWrite);
    m_server = std::make_unique<testing::RunningServer>(options.databasePath);
}

void tst_EndToEnd::init()
{
    ServerEndpoint endpoint;
    endpoint.host = QStringLiteral("127.0.0.1");
    // The port is the one the running server reports, so the window talks to this run's server.
    endpoint.port = quint16(m_server->port());
    m_window = std::make_unique<frmLG1>(endpoint);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
}

void tst_EndToEnd::cleanup()
{
    // The window is destroyed here so the next test's init starts from a new one.
    m_window.reset();
}

Animal tst_EndToEnd::animal(std::int64_t id)
{
    std::string sql = "SELECT id, country, number, name, sex, birth_date, breed, herdbook_entry";
    for (const char* column : IndexColumns)
        sql += std::string(", ") + column;
    sql += " FROM animals WHERE id = ?1";
    auto s = m_db->prepare(sql);
    s.bind(1, id);
    Animal a;
    if (!s.step())
        return a;
    a.id = s.integer(0);
    a.country = Text(s, 1);
    a.number = Text(s, 2);
    a.name = Text(s, 3);
    a.sex = Text(s, 4);
    a.birthDate = Text(s, 5);
    a.breed = Text(s, 6);
    a.herdbookEntry = Text(s, 7);
    // Columns 0..7 are the fixed fields, so the index values start at 8, in IndexColumns order.
    int column = 8;
    for (const char* name : IndexColumns)
        a.values[QString::fromLatin1(name)] = Text(s, column++);
    return a;
}

std::int64_t tst_EndToEnd::animalId(const QString& country, const QString& number)
{
    auto s = m_db->prepare("SELECT id FROM animals WHERE country = ?1 AND number = ?2");
    s.bind(1, country.toStdString()).bind(2, number.toStdString());
    return s.step() ? s.integer(0) : -1;
}

std::vector<std::int64_t> tst_EndToEnd::ownedIds()
{
    auto s = m_db->prepare("SELECT animal FROM ownership WHERE member = 'demo' ORDER BY animal");
    std::vector<std::int64_t> ids;
    while (s.step())
        ids.push_back(s.integer(0));
    return ids;
}

void tst_EndToEnd::logIn(const QString& user, const QString& password)
{
    QTest::keyClicks(control<QLineEdit>("txtUser"), user);
    QTest::keyClicks(control<QLineEdit>("txtPass"), password);
    QTest::mouseClick(control<QPushButton>("cmdElbSoggInProp"), Qt::LeftButton);
}

void tst_EndToEnd::logInAsDemo()
{
    // With no handlers, any box that opens lands in unexpected; a good login must open none and
    // hide the login frame.
    ModalDriver driver;
    logIn(QString::fromLatin1(HerdBookGenerator::kDemoUser),
          QString::fromLatin1(HerdBookGenerator::kDemoPassword));
    QCOMPARE(driver.unexpected.size(), 0);
    QVERIFY(!control<QGroupBox>("frame1Login")->isVisible());
}

void tst_EndToEnd::clickCell(const char* viewName, int row, int column, bool twice)
{
    auto* view = control<TextGridView>(viewName);
    const QRect rect = VisibleCellRect(view, row, column);
    // A click at an empty rect's centre would land outside the cell, so the test stops here
    // instead.
    QVERIFY2(!rect.isEmpty(), qPrintable(QStringLiteral("cell %1,%2 of %3 is not in view")
                                             .arg(row)
                                             .arg(column)
                                             .arg(QLatin1String(viewName))));
    if (twice)
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());
    else
        QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());
}

int tst_EndToEnd::rowOfPosition(int position) const
{
    const TextGrid& fg = m_window->fg();
    // Row 0 is the header; column 1 holds the position as text, and the first match is returned.
    for (int row = 1; row < fg.rowCount(); ++row)
        if (fg.text(row, 1) == QString::number(position))
            return row;
    return -1;
}

void tst_EndToEnd::checkPedigreeShown(std::int64_t subjectId)
{
    const Animal subject = animal(subjectId);
    // Opening a pedigree is expected to fill the two search fields with the subject's country and
    // number and to switch to the search tab.
    QCOMPARE(control<QLineEdit>("txtMatri1")->text(), subject.country);
    QCOMPARE(control<QLineEdit>("txtMatri2")->text(), subject.number);
    QCOMPARE(control<QTabWidget>("SSTab1")->currentIndex(), int(frmLG1::SearchTab));

    // Every position 1..1023 with a known animal has its row, the others none.
    const std::map<int, std::int64_t> expected = testing::walkPedigree(*m_db, subjectId);
    const TextGrid& fg = m_window->fg();
    // One header row plus one row per known position; the walk includes the subject at 1, whose
    // row must come first.
    QCOMPARE(fg.rowCount(), 1 + int(expected.size()));
    std::map<int, int> rowOf;
    for (int row = 1; row < fg.rowCount(); ++row) {
        bool ok = false;
        const int position = fg.text(row, 1).toInt(&ok);
        QVERIFY2(ok && position >= 1 && position <= Positions, qPrintable(fg.text(row, 1)));
        // emplace fails on a position already seen, which would mean the same position is shown on
        // two rows.
        QVERIFY2(rowOf.emplace(position, row).second, "a position shown twice");
    }
    QCOMPARE(fg.text(1, 1), QStringLiteral("1"));

    for (int position = 1; position <= Positions; ++position) {
        const auto known = expected.find(position);
        const auto shown = rowOf.find(position);
        if (known == expected.end()) {
            QVERIFY2(shown == rowOf.end(), qPrintable(QStringLiteral("position %1 has no animal "
                                                                     "but a row")
                                                          .arg(position)));
            continue;
        }
        QVERIFY2(shown != rowOf.end(),
                 qPrintable(QStringLiteral("position %1 is missing").arg(position)));
        const int row = shown->second;
        const Animal a = animal(known->second);
        // The subject's row is labelled SOG-F or SOG-M by its sex; every other row is labelled by
        // RelationLabel.
        const QString label = position == 1
                                  ? QLatin1String(a.sex == QLatin1String("F") ? "SOG-F" : "SOG-M")
                                  : RelationLabel(position);
        const QStringList want{label,
                               QString::number(position),
                               a.country,
                               a.number,
                               a.name,
                               Shown(a.birthDate),
                               a.breed,
                               a.herdbookEntry,
                               a.values.at(QStringLiteral("ircm"))};
        QCOMPARE(RowTexts(fg, row, PedigreeColumns), want);
        // The row hangs under the row of the animal it is a parent of.
        QCOMPARE(fg.parentRow(row), position == 1 ? -1 : rowOf.at(position / 2));
    }

    // The count covers ancestors only, so the subject is taken off: a full pedigree gives 1023 - 1
    // = 1022.
    QCOMPARE(control<QLabel>("lblLG1")->text(),
             QStringLiteral("Soggetti in genealogia: %1").arg(expected.size() - 1));

    // The index panel shows the subject's own values, none left over from
    // the animal shown before.
    const TextGrid& fg2 = m_window->fg2();
    // The top row joins country and number with a blank, unlike the owned list's identifier, which
    // has none.
    QCOMPARE(fg2.text(0, 0), subject.country + QLatin1Char(' ') + subject.number);
    QCOMPARE(fg2.text(0, 1), subject.name);
    for (const PanelCell& cell : PanelCells)
        QCOMPARE(fg2.text(cell.row, cell.column),
                 subject.values.at(QString::fromLatin1(cell.field)));
    // Only the label in row 7 depends on breeds 18 and 61; the value next to it is udder_index in
    // both cases, as PanelCells has it.
    const bool fighting =
        subject.breed == QLatin1String("18") || subject.breed == QLatin1String("61");
    QCOMPARE(fg2.text(7, 0), fighting ? QStringLiteral("Indice combattivit\u00e0")
                                      : QStringLiteral("Indice mammella"));
}

void tst_EndToEnd::rejectedLogin_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");

    QTest::newRow("wrong password") << "demo"
                                    << "brenvale2";
    QTest::newRow("unknown member") << "nessuno"
                                    << "brenvale1";
    // Needs at least two generated members; the second one's password, used with demo, must be
    // refused.
    const MemberCredentials& other = m_summary.members.at(1);
    QTest::newRow("another member's password") << "demo" << QString::fromStdString(other.password);
    // User codes are matched with their case, so DEMO is refused like an unknown member.
    QTest::newRow("user code in capitals") << "DEMO"
                                           << "brenvale1";
}

void tst_EndToEnd::rejectedLogin()
{
    QFETCH(QString, user);
    QFETCH(QString, password);

    // The size is kept to check that a refused login leaves the window as it was.
    const QSize startSize = m_window->size();
    ModalDriver driver;
    logIn(user, password);

    // The driver has no handler, so the one warning box is recorded in unexpected, where its text,
    // title and icon are checked.
    QCOMPARE(driver.unexpected.size(), 1);
    QCOMPARE(driver.unexpected.front().text, QStringLiteral("Utente/Password non valido !!!"));
    QCOMPARE(driver.unexpected.front().title, QStringLiteral("Brenvale "));
    QCOMPARE(driver.unexpected.front().icon, QMessageBox::Warning);
    QVERIFY(control<QGroupBox>("frame1Login")->isVisible());
    QCOMPARE(m_window->size(), startSize);
    // Only the header row: no owned list was loaded.
    QCOMPARE(m_window->fgSogProp().rowCount(), 1);
    QCOMPARE(control<QLabel>("lblSocio")->text(), QString());
}

void tst_EndToEnd::ownedList()
{
    logInAsDemo();
    // A failing QVERIFY inside logInAsDemo returns only from that helper. This check stops the
    // test rather than going on with a window that is not logged in.
    if (QTest::currentTestFailed())
        return;

    auto meta = m_db->prepare("SELECT value FROM meta WHERE key = 'data_date'");
    QVERIFY(meta.step());
    // The data date from meta, in dd-MM-yyyy. The label below appends it right after the colon
    // with no blank, and the grid header puts it after a carriage return.
    const QString dataDate = Shown(Text(meta, 0));
    auto member = m_db->prepare("SELECT member_text FROM members WHERE user_code = 'demo'");
    QVERIFY(member.step());
    QCOMPARE(control<QLabel>("lblSocio")->text(), Text(member, 0));
    QCOMPARE(control<QLabel>("lblDtAgg")->text(), QStringLiteral("Dati aggiornati al:") + dataDate);
    QCOMPARE(control<QTabWidget>("SSTab1")->currentIndex(), int(frmLG1::OwnedTab));

    const TextGrid& grid = m_window->fgSogProp();
    QCOMPARE(grid.text(0, 0),
             QStringLiteral("Matricola\r(aggiornamento al:") + dataDate + QLatin1Char(')'));

    // The list holds the demo member's animals, each row as the herd book
    // has it; the order is the server's, so both sides are sorted.
    QList<QStringList> expected;
    for (std::int64_t id : ownedIds()) {
        const Animal a = animal(id);
        // The identifier is country and number with nothing between; the fixed columns are
        // followed by the OwnedValueColumns values.
        QStringList row{a.country + a.number, a.sex, a.breed, Shown(a.birthDate)};
        for (const char* column : OwnedValueColumns)
            row << a.values.at(QString::fromLatin1(column));
        expected << row;
    }
    QList<QStringList> shown;
    for (int row = 1; row < grid.rowCount(); ++row)
        shown << RowTexts(grid, row, OwnedColumns);
    // The generator's count for demo must match the grid's data rows, so a short list is caught
    // before the sorted comparison.
    QCOMPARE(shown.size(), m_summary.members.front().ownedAnimals);
    std::sort(expected.begin(), expected.end());
    std::sort(shown.begin(), shown.end());
    QCOMPARE(shown, expected);
}

void tst_EndToEnd::pedigreeAndNavigation()
{
    logInAsDemo();
    if (QTest::currentTestFailed())
        return;

    // An owned animal with all nine generations known, well down the list
    // so that the grid has to scroll to it.
    const TextGrid& owned = m_window->fgSogProp();
    int chosenRow = -1;
    std::int64_t chosenId = -1;
    // From the last row upward, the first owned animal whose walk covers all 1023 positions is
    // chosen; identifiers split into two country characters and the number.
    for (int row = owned.rowCount() - 1; row >= 1 && chosenId < 0; --row) {
        const QString identifier = owned.text(row, 0);
        const std::int64_t id = animalId(identifier.left(2), identifier.mid(2));
        if (id >= 0 && testing::walkPedigree(*m_db, id).size() == std::size_t(Positions)) {
            chosenRow = row;
            chosenId = id;
        }
    }
    QVERIFY2(chosenId >= 0, "the demo member owns no animal with a full pedigree");

    {
        ModalDriver driver;
        // A double click on an owned animal's identifier opens its pedigree.
        clickCell("fgSogProp", chosenRow, 0, /*twice=*/true);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(driver.unexpected.size(), 0);
    }
    checkPedigreeShown(chosenId);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(control<QLabel>("lblLG1")->text(), QStringLiteral("Soggetti in genealogia: 1022"));

    // The father's row is in view: one click on his number opens his own
    // pedigree.
    const std::int64_t fatherId = testing::walkPedigree(*m_db, chosenId).at(3);
    {
        ModalDriver driver;
        // Position 3 is the father (odd positions are labelled P), and column 3 holds his number,
        // the cell that opens his pedigree.
        clickCell("fg", rowOfPosition(3), 3);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(driver.unexpected.size(), 0);
    }
    checkPedigreeShown(fatherId);
    if (QTest::currentTestFailed())
        return;

    // A great-grandparent lies folded under its grandparent's row: choose
    // that row, unfold it with the keyboard, then click the number.
    const auto fatherTree = testing::walkPedigree(*m_db, fatherId);
    // Grandparents sit at 4..7, and each one's mother at 2g, even and so labelled M; the first
    // grandparent with a known mother is used.
    int grandparent = 4;
    while (grandparent <= 7 && !fatherTree.count(2 * grandparent))
        ++grandparent;
    QVERIFY2(grandparent <= 7, "the father has no known great-grandmother");
    const int grandparentRow = rowOfPosition(grandparent);
    // The grandparent's row starts folded, so the mother's row is hidden until it is unfolded.
    QVERIFY(m_window->fg().isCollapsed(grandparentRow));
    QVERIFY(!m_window->fg().isRowShown(rowOfPosition(2 * grandparent)));
    {
        ModalDriver driver;
        // A single click on the label column only selects the row; Key_Right then unfolds it.
        clickCell("fg", grandparentRow, 0);
        if (QTest::currentTestFailed())
            return;
        QTest::keyClick(control<TextGridView>("fg"), Qt::Key_Right);
        QCOMPARE(driver.unexpected.size(), 0);
    }
    QVERIFY(!m_window->fg().isCollapsed(grandparentRow));
    QVERIFY(m_window->fg().isRowShown(rowOfPosition(2 * grandparent)));
    // Choosing the relation label or the title changed nothing.
    QCOMPARE(control<QLineEdit>("txtMatri2")->text(), animal(fatherId).number);

    {
        ModalDriver driver;
        clickCell("fg", rowOfPosition(2 * grandparent), 3);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(driver.unexpected.size(), 0);
    }
    checkPedigreeShown(fatherTree.at(2 * grandparent));
}

void tst_EndToEnd::exportList()
{
    logInAsDemo();
    if (QTest::currentTestFailed())
        return;
    auto* tabs = control<QTabWidget>("SSTab1");
    QCOMPARE(tabs->currentIndex(), int(frmLG1::OwnedTab));

    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString target = folder.filePath(QStringLiteral("soggetti.xls"));
    QString proposed;
    // Accepts only a QFileDialog named dlg, with the name field and button box found by their
    // object names; any other window is closed.
    const auto fillDialog = [&](QWidget* widget) {
        auto* dlg = qobject_cast<QFileDialog*>(widget);
        auto* nameEdit = widget->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        auto* buttons = widget->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
        if (!dlg || dlg->objectName() != QLatin1String("dlg") || !nameEdit || !buttons) {
            widget->close();
            return;
        }
        // The proposed name is kept before the target path replaces it.
        proposed = nameEdit->text();
        nameEdit->setText(target);
        QTest::mouseClick(buttons->button(QDialogButtonBox::Save), Qt::LeftButton);
        if (dlg->isVisible()) // the dialog refused the name
            dlg->reject();
    };
    MessageBoxSeen confirmation;
    // The proposed name carries the day the dialog opens: the click's, or
    // the next one when the export runs across midnight.
    const QDate dayOfClick = QDate::currentDate();
    QDate dayAfter;
    {
        ModalDriver driver(
            {fillDialog, [&](QWidget* w) { confirmation = ReadAndCloseMessageBox(w); }});
        QTest::mouseClick(control<QPushButton>("Command3"), Qt::LeftButton);
        // Read after the click returns, so the two days bound the time at which the dialog could
        // have opened.
        dayAfter = QDate::currentDate();
        // Two windows handled: the save dialog and the confirmation box.
        QCOMPARE(driver.handled(), 2);
        QCOMPARE(driver.unexpected.size(), 0);
    }
    const auto proposedOn = [](const QDate& day) {
        // dd-MM-yy: 31-07-1999 would give Sogg_al31-07-99.xls.
        return QStringLiteral("Sogg_al") + day.toString(QStringLiteral("dd-MM-yy")) +
               QStringLiteral(".xls");
    };
    QVERIFY2(proposed == proposedOn(dayOfClick) || proposed == proposedOn(dayAfter),
             qPrintable(proposed));
    QCOMPARE(confirmation.title, QStringLiteral("Brenvale "));
    // The confirmation starts with a blank and puts a carriage return before the full path.
    QCOMPARE(confirmation.text, QStringLiteral(" File salvato !!!\r") + target);

    // The workbook holds the grid cell by cell, the header row included.
    const TextGrid& grid = m_window->fgSogProp();
    const QList<QStringList> sheet = ReadWorkbookCells(target);
    // One sheet row per grid row, header included, and the grid holds one row per owned animal
    // plus the header.
    QCOMPARE(sheet.size(), grid.rowCount());
    QCOMPARE(grid.rowCount(), 1 + m_summary.members.front().ownedAnimals);
    for (int row = 0; row < grid.rowCount(); ++row) {
        QStringList want = RowTexts(grid, row, OwnedColumns);
        // A carriage return in a cell is a line break in the sheet.
        want.replaceInStrings(QStringLiteral("\r"), QStringLiteral("\n"));
        QCOMPARE(sheet.at(row), want);
    }
}

QTEST_MAIN(tst_EndToEnd)
#include "tst_EndToEnd.moc"
