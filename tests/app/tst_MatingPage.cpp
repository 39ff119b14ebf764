#include "AppSetup.h"
#include "CannedPedigree.h"
#include "MatingPage.h"
#include "MatingText.h"
#include "ModalDriver.h"
#include "PedigreeLayout.h"
#include "RequireControl.h"
#include "SaveDialog.h"
#include "WindowTestSupport.h"
#include "WorkbookReadBack.h"

#include <QClipboard>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>

#include <map>

namespace {

// The cow 10 (sire 12, his parents 13 and 14) and the candidate bulls: 21
// unrelated to her, 41 her cousin (his sire a full brother of hers), 31 her
// half-brother (sire 12), 12 her own sire. Their calves' F: 0, 1/16, 1/8,
// 1/4.
const std::map<QString, QString> Pedigrees = {
    {QStringLiteral("10"), QStringLiteral("1 10 2, 2 11, 3 12, 6 13, 7 14")},
    {QStringLiteral("21"), QStringLiteral("1 21, 2 22, 3 23")},
    {QStringLiteral("41"), QStringLiteral("1 41, 2 43, 3 42, 6 13, 7 14")},
    {QStringLiteral("31"), QStringLiteral("1 31, 2 32, 3 12")},
    {QStringLiteral("12"), QStringLiteral("1 12, 2 13, 3 14")},
};

// The member owns the cow 10, the bull 21 and an animal of unknown sex.
const char LoginAnswer[] = "UTE;Az. Agricola Esempio<br>DTX;2016-05-31<br>"
                           "SOG;IT000000000010;F;PR;2010-03-15;105;98;101;110;3;2;4;3;4;3<br>"
                           "SOG;IT000000000021;M;PR;2011-04-16;101;99;100;104;3;2;4;3;4;3<br>"
                           "SOG;IT000000000099;;PR;2012-05-17;101;99;100;104;3;2;4;3;4;3<br>"
                           "EOF<br>";

QString Id(const QString& id)
{
    return QStringLiteral("IT ") + CannedNumber(id);
}

// The window's server: the login, and one canned pedigree per identifier;
// answers names the ones that differ ("" for an answer without records).
// Every subject answer waits delayMs.
void Serve(WindowUnderTest& w, const std::map<QString, QString>& answers = {}, int delayMs = 0)
{
    w.server().setHandler([answers, delayMs](const LoopbackServer::Request& request) {
        LoopbackServer::Reply reply;
        if (request.path == "/_lg1024p.php") {
            reply.body = LoopbackServer::soapResponse(LoginAnswer);
            return reply;
        }
        const auto p = request.params.find("p");
        QString id = p == request.params.end() ? QString() : QString::fromStdString(p->second);
        id = id.mid(2);
        while (id.startsWith(QLatin1Char('0')))
            id.remove(0, 1);
        QString answer = QStringLiteral("EOF<br>");
        if (answers.count(id))
            answer = answers.at(id);
        else if (Pedigrees.count(id))
            answer = CannedPedigreeAnswer(Pedigrees.at(id));
        reply.body = LoopbackServer::soapResponse(answer.toStdString());
        reply.delayMs = delayMs;
        return reply;
    });
}

// A click at the centre of a control (or of a rectangle of it), sent to
// the window as a user's click lands.
void Click(frmLG1& window, QWidget* control, Qt::MouseButton button = Qt::LeftButton,
           QRect area = QRect())
{
    if (area.isNull())
        area = control->rect();
    QTest::mouseClick(window.windowHandle(), button, Qt::NoModifier,
                      control->mapTo(&window, area.center()));
}

void ClickCellOf(frmLG1& window, QAbstractItemView* view, const QModelIndex& index,
                 Qt::MouseButton button = Qt::LeftButton)
{
    view->scrollTo(index);
    Click(window, view->viewport(), button, view->visualRect(index));
}

// A menu's items as shown; the item named choice is clicked, or the menu is
// closed with Esc when there is none.
ModalDriver::Action PickFromMenu(QStringList* items, const QString& choice)
{
    return [items, choice](QWidget* widget) {
        auto* menu = qobject_cast<QMenu*>(widget);
        if (!menu) {
            widget->close();
            return;
        }
        for (const QAction* action : menu->actions()) {
            if (!action->isSeparator())
                *items << action->text();
        }
        for (QAction* action : menu->actions()) {
            if (action->text() == choice) {
                QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier,
                                  menu->actionGeometry(action).center());
                return;
            }
        }
        QTest::keyClick(menu, Qt::Key_Escape);
    };
}

} // namespace

// The tab "Accoppiamento virtuale" in the real window, against a loopback
// server with one canned pedigree per identifier: the ranking, the reasons
// of the animals without a result, "Annulla", sorting, copy and export, the
// ways in from the grids and input the tab refuses.
class tst_MatingPage final : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<WindowUnderTest> m_w;

    frmLG1& window() { return *m_w->window; }
    template <typename T = QWidget>
    T* control(const char* name)
    {
        return RequireControl<T>(m_w->window.get(), name);
    }
    QTableView* results() { return control<QTableView>("fgAccoppiamenti"); }
    QString cell(int row, int column)
    {
        return results()->model()->index(row, column).data().toString();
    }
    QString progress() { return control<QLabel>("lblAvanzamento")->text(); }
    QString message() { return control<QLabel>("lblMessaggio")->text(); }

    // Logged in, the mating tab chosen with a click on it.
    void openTab()
    {
        m_w->logIn();
        window().activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window()));
        QTabBar* bar = control<QTabWidget>("SSTab1")->tabBar();
        Click(window(), bar, Qt::LeftButton, bar->tabRect(frmLG1::MatingTab));
        QCOMPARE(control<QTabWidget>("SSTab1")->currentIndex(), frmLG1::MatingTab);
    }

    void typeCow(const QString& id)
    {
        QLineEdit* box = control<QLineEdit>("txtVacca2");
        Click(window(), box);
        box->selectAll();
        QTest::keyClicks(box, CannedNumber(id));
    }

    // Each bull typed into the number box and added with Enter.
    void typeBulls(const QStringList& ids)
    {
        QLineEdit* box = control<QLineEdit>("txtToro2");
        Click(window(), box);
        for (const QString& id : ids) {
            QTest::keyClicks(box, CannedNumber(id));
            QTest::keyClick(box, Qt::Key_Return);
        }
    }

    // "Calcola" clicked, and the run waited for.
    void calculate()
    {
        Click(window(), control("cmdCalcola"));
        QTRY_VERIFY_WITH_TIMEOUT(!window().matingPage().run().isRunning(), 30000);
    }

    QStringList bullColumn()
    {
        QStringList bulls;
        for (int r = 0; r < results()->model()->rowCount(); ++r)
            bulls << cell(r, MatingTable::BullColumn);
        return bulls;
    }

private slots:
    void initTestCase() { AppSetup::InstallItalianTranslations(*qApp); }

    void init()
    {
        m_w = std::make_unique<WindowUnderTest>();
        Serve(*m_w);
    }

    void cleanup() { m_w.reset(); }

    // The bulls ranked by their calf's F, each animal fetched once, the
    // cow first, with the member's credentials; the pedigree tab keeps its
    // subject throughout.
    void ranksTheBulls()
    {
        openTab();
        m_w->search(QStringLiteral("IT"), CannedNumber("31"));
        const int pedigreeRows = window().fg().rowCount();
        QCOMPARE(window().fg().text(1, PedigreeLayout::ColNumber), CannedNumber("31"));
        control<QTabWidget>("SSTab1")->setCurrentIndex(frmLG1::MatingTab);

        typeCow(QStringLiteral("10"));
        typeBulls({"12", "31", "21", "41"});
        QCOMPARE(control<QListWidget>("lstTori")->count(), 4);
        m_w->server().clearRequests();
        calculate();

        QCOMPARE(bullColumn(), (QStringList{Id("21"), Id("41"), Id("31"), Id("12")}));
        const QStringList f = {"0,00 %", "6,25 %", "12,50 %", "25,00 %"};
        for (int r = 0; r < 4; ++r)
            QCOMPARE(cell(r, MatingTable::InbreedingColumn), f[r]);
        QCOMPARE(cell(0, MatingTable::NameColumn), QStringLiteral("NOME 21"));
        QCOMPARE(cell(1, MatingTable::FirstAncestorColumn), Id("13") + QStringLiteral(" NOME 13"));
        QCOMPARE(cell(1, MatingTable::FirstShareColumn), QStringLiteral("3,13 %"));
        QCOMPARE(cell(1, MatingTable::SecondShareColumn), QStringLiteral("3,13 %"));
        QCOMPARE(cell(2, MatingTable::FirstAncestorColumn), Id("12") + QStringLiteral(" NOME 12"));
        QCOMPARE(cell(3, MatingTable::NotesColumn),
                 QStringLiteral("Il toro \u00e8 il padre della vacca"));
        QCOMPARE(cell(0, MatingTable::NotesColumn), QString());
        QCOMPARE(control<QLabel>("lblRisultati")->text(),
                 QStringLiteral("Vacca: ") + Id("10") + QStringLiteral(" NOME 10"));
        QCOMPARE(progress(), QStringLiteral("Calcolo completato: 4 tori."));

        QStringList asked;
        for (const LoopbackServer::Request& request : m_w->server().requests()) {
            QCOMPARE(QString::fromStdString(request.path), QStringLiteral("/_lg1024.php"));
            asked << QString::fromStdString(request.rawQuery);
        }
        QStringList expected;
        for (const char* id : {"10", "12", "31", "21", "41"})
            expected << QStringLiteral("p=IT%1&u=socio&s=segreta").arg(CannedNumber(id));
        QCOMPARE(asked, expected);

        QCOMPARE(window().fg().rowCount(), pedigreeRows);
        QCOMPARE(window().fg().text(1, PedigreeLayout::ColNumber), CannedNumber("31"));
        QCOMPARE(control<QTabWidget>("SSTab1")->currentIndex(), frmLG1::MatingTab);
    }

    // An animal without a result shows why in its row; the others are
    // computed. "ERRUTE" shows the usual warning once and stops the run.
    void reasonsInRows()
    {
        openTab();
        Serve(*m_w, {{QStringLiteral("31"), QStringLiteral("EOF<br>")},
                     {QStringLiteral("41"), QStringLiteral("ERRUTE<br>EOF<br>")}});
        typeCow(QStringLiteral("10"));
        typeBulls({"12", "31", "41", "21"});
        ModalDriver driver;
        calculate();
        QTRY_COMPARE(driver.unexpected.size(), 1);
        QCOMPARE(driver.unexpected[0].text, QStringLiteral("Utente/Password non valido !!!"));

        QCOMPARE(bullColumn(), (QStringList{Id("12"), Id("31"), Id("41"), Id("21")}));
        QCOMPARE(cell(0, MatingTable::InbreedingColumn), QStringLiteral("25,00 %"));
        QCOMPARE(cell(1, MatingTable::NotesColumn),
                 QStringLiteral("Non calcolato: il server non ha restituito la genealogia"));
        QCOMPARE(cell(2, MatingTable::NotesColumn),
                 QStringLiteral("Non calcolato: utente o password non validi"));
        QCOMPARE(cell(3, MatingTable::NotesColumn),
                 QStringLiteral("Non calcolato: calcolo interrotto prima di questo toro"));
        QCOMPARE(m_w->server().requests().size(), std::size_t(1 + 1 + 3)); // login, cow, 3 bulls
        QVERIFY2(progress().startsWith(QStringLiteral("Calcolo interrotto")),
                 qPrintable(progress()));
        QTest::qWait(100);
        QCOMPARE(driver.unexpected.size(), 1);
    }

    // A server that cannot be reached: the cow's request says so, no bull is
    // asked for, and the results of the last ranking stay in view.
    void unreachableServerKeepsResults()
    {
        openTab();
        typeCow(QStringLiteral("10"));
        typeBulls({"21", "31"});
        calculate();
        const QStringList before = bullColumn();
        QCOMPARE(before.size(), 2);

        m_w->stopServer();
        calculate();
        QCOMPARE(progress(), QStringLiteral("Vacca %1: server non raggiungibile. Nessun toro "
                                            "calcolato.")
                                 .arg(Id("10")));
        QCOMPARE(bullColumn(), before);
        QCOMPARE(cell(0, MatingTable::InbreedingColumn), QStringLiteral("0,00 %"));
    }

    // "Annulla" (a click, or Esc) while the first bull's answer is on its
    // way: that answer is still read and shown, no further request goes out.
    // The window takes the click and repaints the progress meanwhile.
    void cancelAfterTheFirstBull_data()
    {
        QTest::addColumn<bool>("escape");
        QTest::newRow("Annulla clicked") << false;
        QTest::newRow("Esc") << true;
    }

    void cancelAfterTheFirstBull()
    {
        QFETCH(bool, escape);
        openTab();
        Serve(*m_w, {}, 400);
        typeCow(QStringLiteral("10"));
        typeBulls({"31", "21", "41", "12"});
        m_w->server().clearRequests();
        Click(window(), control("cmdCalcola"));
        QVERIFY(window().matingPage().run().isRunning());
        QCOMPARE(progress(), QStringLiteral("Genealogia della vacca ") + Id("10"));
        QTRY_COMPARE_WITH_TIMEOUT(progress(), QStringLiteral("Toro 1 di 4"), 10000);
        QVERIFY(!control("cmdCalcola")->isEnabled());
        if (escape)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        else
            Click(window(), control("cmdAnnulla"));
        QCOMPARE(progress(), MatingText::Stopping());
        QVERIFY(!control("cmdAnnulla")->isEnabled());
        QTRY_VERIFY_WITH_TIMEOUT(!window().matingPage().run().isRunning(), 10000);

        QCOMPARE(m_w->server().requests().size(), std::size_t(2));
        QCOMPARE(bullColumn(), (QStringList{Id("31"), Id("21"), Id("41"), Id("12")}));
        QCOMPARE(cell(0, MatingTable::InbreedingColumn), QStringLiteral("12,50 %"));
        for (int r = 1; r < 4; ++r)
            QCOMPARE(cell(r, MatingTable::NotesColumn),
                     MatingText::Reason(MatingRun::Reason::NotReached));
        QCOMPARE(progress(), QStringLiteral("Calcolo annullato: tori calcolati 1 su 4."));
        QVERIFY(control("cmdCalcola")->isEnabled());
    }

    // Header clicks sort by a column, either way; the keyboard does it from
    // the table's menu. Rows without a result stay last.
    void sortsByAnyColumn()
    {
        openTab();
        Serve(*m_w, {{QStringLiteral("31"), QStringLiteral("EOF<br>")}});
        typeCow(QStringLiteral("10"));
        typeBulls({"12", "31", "21", "41"});
        calculate();
        QCOMPARE(bullColumn(), (QStringList{Id("21"), Id("41"), Id("12"), Id("31")}));

        QHeaderView* header = results()->horizontalHeader();
        const QRect name(header->sectionViewportPosition(MatingTable::NameColumn), 0,
                         header->sectionSize(MatingTable::NameColumn), header->height());
        Click(window(), header, Qt::LeftButton, name);
        QCOMPARE(bullColumn(), (QStringList{Id("12"), Id("21"), Id("41"), Id("31")}));
        Click(window(), header, Qt::LeftButton, name);
        QCOMPARE(bullColumn(), (QStringList{Id("41"), Id("21"), Id("12"), Id("31")}));

        results()->setFocus();
        results()->setCurrentIndex(results()->model()->index(0, MatingTable::InbreedingColumn));
        QStringList items;
        ModalDriver driver(
            {PickFromMenu(&items, QStringLiteral("Ordina per \u00abF vitello\u00bb decrescente"))},
            ModalDriver::Watch::ModalWidgetsAndMenus);
        QTest::keyClick(results(), Qt::Key_F10, Qt::ShiftModifier);
        QCOMPARE(driver.handled(), 1);
        QCOMPARE(items, (QStringList{"Copia", "Ordina per \u00abF vitello\u00bb crescente",
                                     "Ordina per \u00abF vitello\u00bb decrescente",
                                     "Export in excel..."}));
        QCOMPARE(bullColumn(), (QStringList{Id("12"), Id("41"), Id("21"), Id("31")}));
        QCOMPARE(header->sortIndicatorSection(), int(MatingTable::InbreedingColumn));
        QCOMPARE(header->sortIndicatorOrder(), Qt::DescendingOrder);
    }

    // Ctrl+C copies the chosen rows, the title line first, one line a row,
    // a tab between cells.
    void copiesRows()
    {
        openTab();
        typeCow(QStringLiteral("10"));
        typeBulls({"12", "21", "41"});
        calculate();
        const QAbstractItemModel* model = results()->model();
        ClickCellOf(window(), results(), model->index(0, MatingTable::NameColumn));
        QTest::mouseClick(results()->viewport(), Qt::LeftButton, Qt::ControlModifier,
                          results()->visualRect(model->index(2, MatingTable::NameColumn)).center());
        QTest::keyClick(results(), Qt::Key_C, Qt::ControlModifier);
        const QStringList lines = QApplication::clipboard()->text().split(QLatin1Char('\n'));
        QCOMPARE(lines.size(), 4);
        QCOMPARE(lines[0].section(QLatin1Char('\t'), 0, 2),
                 QStringLiteral("Toro\tNome\tF vitello"));
        QCOMPARE(lines[1].section(QLatin1Char('\t'), 0, 2),
                 Id("21") + QStringLiteral("\tNOME 21\t0,00 %"));
        QCOMPARE(lines[2].section(QLatin1Char('\t'), 0, 2),
                 Id("12") + QStringLiteral("\tNOME 12\t25,00 %"));
        QCOMPARE(lines[1].count(QLatin1Char('\t')), MatingTable::ColumnCount - 1);
        QCOMPARE(lines[3], QString());
    }

    // "Export in excel..." for the results: the Italian save dialog with a
    // proposed name, the confirmation, and the file read back by FreeXL;
    // a file that cannot be written says so, and names the file.
    void exportsToXls_data()
    {
        QTest::addColumn<QString>("typed"); // relative to a fresh folder
        QTest::addColumn<bool>("saved");
        QTest::newRow("saved") << "mating.xls" << true;
        QTest::newRow("folder missing") << "nessuna/cartella/mating.xls" << false;
    }

    void exportsToXls()
    {
        QFETCH(QString, typed);
        QFETCH(bool, saved);
        openTab();
        typeCow(QStringLiteral("10"));
        typeBulls({"12", "21"});
        calculate();

        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QString path = folder.filePath(typed);
        QString objectName, title, proposed;
        QStringList filters;
        const auto fill = [&](QWidget* widget) {
            auto* dlg = qobject_cast<QFileDialog*>(widget);
            if (!dlg) {
                widget->close();
                return;
            }
            objectName = dlg->objectName();
            title = dlg->windowTitle();
            filters = dlg->nameFilters();
            if (auto* nameEdit = dlg->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
                proposed = nameEdit->text();
            AnswerSaveDialog(dlg, path);
        };
        MessageBoxSeen box;
        ModalDriver driver({fill, [&box](QWidget* w) { box = ReadAndCloseMessageBox(w); }});
        const QDate day = QDate::currentDate();
        Click(window(), control("cmdEsportaAccoppiamenti"));
        QTRY_COMPARE(driver.handled(), 2);
        QVERIFY(!driver.timedOut());

        QCOMPARE(objectName, QStringLiteral("dlgAccoppiamenti"));
        QCOMPARE(title, QStringLiteral("Salvataggio accoppiamento virtuale"));
        QCOMPARE(filters, QStringList{QStringLiteral("Excel (*.xls)")});
        QVERIFY2(proposed == MatingText::ProposedExportName("IT", CannedNumber("10"), day) ||
                     proposed ==
                         MatingText::ProposedExportName("IT", CannedNumber("10"), day.addDays(1)),
                 qPrintable(proposed));
        QCOMPARE(box.title, QStringLiteral("Brenvale "));
        if (!saved) {
            QVERIFY2(
                box.text.startsWith(QStringLiteral("Il file non \u00e8 stato salvato:\r") + path),
                qPrintable(box.text));
            QVERIFY2(box.text.contains(QStringLiteral("\rMotivo: ")), qPrintable(box.text));
            QVERIFY(!QFile::exists(path));
            return;
        }
        QCOMPARE(box.text, QStringLiteral(" File salvato !!!\r") + path);
        const QList<QStringList> sheet = ReadWorkbookCells(path);
        QCOMPARE(sheet.size(), 3);
        QCOMPARE(sheet[0].mid(0, 4), (QStringList{"Vacca", "Toro", "Nome", "F vitello"}));
        QCOMPARE(sheet[1].mid(0, 4), (QStringList{Id("10"), Id("21"), "NOME 21", "0,00 %"}));
        QCOMPARE(sheet[2].mid(0, 4), (QStringList{Id("10"), Id("12"), "NOME 12", "25,00 %"}));
        QCOMPARE(sheet[2].value(1 + MatingTable::NotesColumn),
                 QStringLiteral("Il toro \u00e8 il padre della vacca"));
    }

    // The ways in: a female animal's row offers "Accoppiamento virtuale...",
    // which sets the cow and opens the tab; a male one offers "Aggiungi come
    // toro candidato". Right button, menu key and Shift+F10 alike.
    void waysInFromTheGrids_data()
    {
        QTest::addColumn<QString>("grid");    // fgSogProp or fg
        QTest::addColumn<QString>("animal");  // the row's animal
        QTest::addColumn<QString>("gesture"); // "right button", "menu key", "Shift+F10"
        QTest::addColumn<QStringList>("items");

        const QStringList cow = {"Accoppiamento virtuale..."};
        const QStringList bull = {"Aggiungi come toro candidato"};
        for (const char* gesture : {"right button", "menu key", "Shift+F10"}) {
            QTest::addRow("owned cow, %s", gesture) << "fgSogProp"
                                                    << "10" << gesture << cow;
            QTest::addRow("owned bull, %s", gesture) << "fgSogProp"
                                                     << "21" << gesture << bull;
        }
        QTest::newRow("owned, sex unknown") << "fgSogProp"
                                            << "99"
                                            << "right button" << (cow + bull);
        QTest::newRow("pedigree subject, a cow") << "fg"
                                                 << "10"
                                                 << "menu key" << cow;
        QTest::newRow("pedigree sire") << "fg"
                                       << "12"
                                       << "right button" << bull;
        QTest::newRow("pedigree dam's dam") << "fg"
                                            << "13"
                                            << "Shift+F10" << cow;
        QTest::newRow("pedigree sire's sire") << "fg"
                                              << "14"
                                              << "right button" << bull;
    }

    void waysInFromTheGrids()
    {
        QFETCH(QString, grid);
        QFETCH(QString, animal);
        QFETCH(QString, gesture);
        QFETCH(QStringList, items);

        openTab();
        auto* tabs = control<QTabWidget>("SSTab1");
        TextGridView* view = m_w->view(grid.toLatin1().constData());
        TextGrid& cells = grid == QLatin1String("fg") ? window().fg() : window().fgSogProp();
        int row = -1;
        if (grid == QLatin1String("fg")) {
            m_w->search(QStringLiteral("IT"), CannedNumber("10"));
            tabs->setCurrentIndex(frmLG1::SearchTab);
            for (int r = 1; r < cells.rowCount(); ++r)
                if (cells.text(r, PedigreeLayout::ColNumber) == CannedNumber(animal))
                    row = r;
        } else {
            tabs->setCurrentIndex(frmLG1::OwnedTab);
            for (int r = 1; r < cells.rowCount(); ++r)
                if (cells.text(r, 0) == QStringLiteral("IT") + CannedNumber(animal))
                    row = r;
        }
        QVERIFY(row > 0);
        const int column = grid == QLatin1String("fg") ? PedigreeLayout::ColName : 2;
        const QModelIndex index = view->indexOfCell(row, column);
        m_w->server().clearRequests();

        QStringList shown;
        ModalDriver driver({PickFromMenu(&shown, items.constFirst())},
                           ModalDriver::Watch::ModalWidgetsAndMenus);
        if (gesture == QLatin1String("right button")) {
            ClickCellOf(window(), view, index, Qt::RightButton);
        } else {
            view->setFocus();
            view->setCurrentIndex(index);
            if (gesture == QLatin1String("menu key"))
                QTest::keyClick(view, Qt::Key_Menu);
            else
                QTest::keyClick(view, Qt::Key_F10, Qt::ShiftModifier);
        }
        QTRY_COMPARE(driver.handled(), 1);
        QCOMPARE(shown, items);
        // Nothing was asked of the server, nothing chosen in the grid.
        QVERIFY(m_w->server().requests().empty());

        auto* list = control<QListWidget>("lstTori");
        if (items.constFirst() == QLatin1String("Accoppiamento virtuale...")) {
            QCOMPARE(tabs->currentIndex(), frmLG1::MatingTab);
            QCOMPARE(control<QLineEdit>("txtVacca1")->text(), QStringLiteral("IT"));
            QCOMPARE(control<QLineEdit>("txtVacca2")->text(), CannedNumber(animal));
            QCOMPARE(list->count(), 0);
        } else {
            QVERIFY(tabs->currentIndex() != frmLG1::MatingTab);
            QCOMPARE(list->count(), 1);
            QCOMPARE(list->item(0)->text(), Id(animal));
        }
        QCOMPARE(driver.unexpected.size(), 0);
    }

    // Input the tab refuses or warns about: each gets its message, and the
    // results already computed stay as they are.
    void badInputKeepsResults()
    {
        openTab();
        typeCow(QStringLiteral("10"));
        typeBulls({"21"});
        calculate();
        const QString ranked = QApplication::clipboard()->text(); // untouched below
        const QStringList before = bullColumn();
        auto* list = control<QListWidget>("lstTori");
        QLineEdit* number = control<QLineEdit>("txtToro2");
        QLineEdit* country = control<QLineEdit>("txtToro1");

        // Letters never reach the number box.
        Click(window(), number);
        QTest::keyClicks(number, QStringLiteral("4a b1"));
        QCOMPARE(number->text(), QStringLiteral("41"));
        number->clear();

        // A blank identifier.
        QTest::keyClick(number, Qt::Key_Return);
        QCOMPARE(message(), QStringLiteral("Indicare la matricola del toro."));
        QCOMPARE(list->count(), 1);

        // A country code of blanks.
        Click(window(), country);
        country->selectAll();
        QTest::keyClicks(country, QStringLiteral("  "));
        Click(window(), number);
        QTest::keyClicks(number, CannedNumber("21"));
        QTest::keyClick(number, Qt::Key_Return);
        QCOMPARE(message(), QStringLiteral("Indicare la sigla del paese del toro."));
        QCOMPARE(list->count(), 1);

        // The same bull again: kept once.
        Click(window(), country);
        country->selectAll();
        QTest::keyClicks(country, QStringLiteral("IT"));
        Click(window(), number);
        QTest::keyClick(number, Qt::Key_Return);
        QCOMPARE(message(),
                 QStringLiteral("Il toro %1 \u00e8 gi\u00e0 nell'elenco.").arg(Id("21")));
        QCOMPARE(list->count(), 1);
        number->clear();

        // The cow herself: listed, with a warning now and in her row.
        typeBulls({"10"});
        QVERIFY2(message().contains(QStringLiteral("la vacca stessa")), qPrintable(message()));
        QCOMPARE(list->count(), 2);

        // Up to thirty; the thirty-first is refused.
        QStringList more;
        for (int i = 0; i < 28; ++i)
            more << QString::number(500 + i);
        typeBulls(more);
        QCOMPARE(list->count(), 30);
        typeBulls({"600"});
        QCOMPARE(message(), QStringLiteral("Si possono indicare al massimo 30 tori candidati."));
        QCOMPARE(list->count(), 30);
        QCOMPARE(number->text(), CannedNumber("600")); // kept, to correct

        // Delete takes the chosen bull out.
        Click(window(), list->viewport(), Qt::LeftButton, list->visualItemRect(list->item(29)));
        QTest::keyClick(list, Qt::Key_Delete);
        QCOMPARE(list->count(), 29);
        QCOMPARE(window().matingPage().candidates().size(), 29);

        // Calcola without a cow.
        control<QLineEdit>("txtVacca2")->clear();
        Click(window(), control("cmdCalcola"));
        QCOMPARE(message(), QStringLiteral("Indicare sigla e matricola della vacca."));
        QVERIFY(!window().matingPage().run().isRunning());

        QCOMPARE(bullColumn(), before);
        QCOMPARE(QApplication::clipboard()->text(), ranked);
    }

    // The cow's own name and the bulls' come from the server: shown as
    // plain text on one line, whatever they hold.
    void hostileNamesArePlainText()
    {
        openTab();
        // Neither "</" nor ";" in it: the result would end, the field split there.
        const QString hostile = QStringLiteral("<b>ROSSA\t<img src=x>\nSECONDA & RIGA");
        Serve(*m_w, {{QStringLiteral("21"),
                      QStringLiteral("PAR;1;IT;%1;%2;20100101;03;LG;100;1<br>EOF<br>")
                          .arg(CannedNumber("21"), hostile)}});
        typeCow(QStringLiteral("10"));
        typeBulls({"21", "10"});
        calculate();
        QCOMPARE(bullColumn(), (QStringList{Id("21"), Id("10")}));
        QCOMPARE(cell(0, MatingTable::NameColumn),
                 QStringLiteral("<b>ROSSA <img src=x> SECONDA & RIGA"));
        QCOMPARE(cell(1, MatingTable::InbreedingColumn), QStringLiteral("50,00 %"));
        QVERIFY(cell(1, MatingTable::NotesColumn)
                    .contains(QStringLiteral("Toro e vacca sono lo stesso animale")));
        QVERIFY(
            cell(1, MatingTable::NotesColumn).contains(QStringLiteral("Il toro risulta femmina")));
        QCOMPARE(control<QLabel>("lblRisultati")->textFormat(), Qt::PlainText);
    }
};

QTEST_MAIN(tst_MatingPage)
#include "tst_MatingPage.moc"
