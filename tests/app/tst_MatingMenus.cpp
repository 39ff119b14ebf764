/*
 * Builds a grid of three animals and shows it in a tree view, either directly or through a
 * QSortFilterProxyModel that sorts by number or keeps only males, then attaches MatingMenus to
 * that view alongside a MatingPage. A right click on the first row in view opens the row's menu,
 * and a ModalDriver records the menu's items and clicks the expected one. The test then checks
 * that the action reached the animal the view shows: the cow's number placed in txtVacca2 with the
 * callback run, or a single bull added to lstTori without it.
 */
#include "MatingMenus.h"
#include "MatingPage.h"
#include "ModalDriver.h"
#include "TextGrid.h"

#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QSortFilterProxyModel>
#include <QTest>
#include <QTreeView>
#include <QVBoxLayout>

// The grids' menus find their animal through the view's model: a sorting
// or filtering proxy between a grid and its view (the owned grid's, for
// one) must not make them pick another row's animal.
class tst_MatingMenus final : public QObject
{
    Q_OBJECT

private slots:
    void animalThroughTheView_data()
    {
        // With "sorted" the first data row in view is IT000000000003. With "males" it is
        // IT000000000002, the only row whose sex contains "M". Otherwise it is IT000000000001.
        QTest::addColumn<QString>("proxy");  // "", "sorted", "males"
        QTest::addColumn<QString>("item");   // the menu item of the first row in view
        QTest::addColumn<QString>("number"); // the animal it acts on

        QTest::newRow("grid as it is") << ""
                                       << "Accoppiamento virtuale..."
                                       << "000000000001";
        QTest::newRow("sorted descending") << "sorted"
                                           << "Accoppiamento virtuale..."
                                           << "000000000003";
        QTest::newRow("males only") << "males"
                                    << "Aggiungi come toro candidato"
                                    << "000000000002";
    }

    void animalThroughTheView()
    {
        QFETCH(QString, proxy);
        QFETCH(QString, item);
        QFETCH(QString, number);

        TextGrid grid;
        grid.setColumnCount(3);
        grid.setFixedRows(1);
        grid.setText(0, 0, QStringLiteral("Matricola"));
        grid.setText(0, 1, QStringLiteral("Sesso"));
        // Each row's number goes in through appendRow, and its sex is set on the row just
        // appended, rowCount() - 1.
        const char* rows[][2] = {
            {"IT000000000001", "F"}, {"IT000000000002", "M"}, {"IT000000000003", "F"}};
        for (const auto& row : rows) {
            grid.appendRow(QString::fromLatin1(row[0]));
            grid.setText(grid.rowCount() - 1, 1, QString::fromLatin1(row[1]));
        }

        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        auto* view = new QTreeView(&window);
        view->setRootIsDecorated(false);
        QSortFilterProxyModel filter;
        filter.setSourceModel(grid.model());
        if (proxy == QLatin1String("sorted")) {
            filter.sort(0, Qt::DescendingOrder);
        } else if (proxy == QLatin1String("males")) {
            filter.setFilterKeyColumn(1);
            filter.setFilterFixedString(QStringLiteral("M"));
        }
        // With no proxy the view shares the grid's own model; otherwise view row 0 maps to another
        // source row, which is the case the menus must resolve.
        view->setModel(proxy.isEmpty() ? grid.model() : static_cast<QAbstractItemModel*>(&filter));
        layout->addWidget(view);
        auto* page = new MatingPage({}, {}, &window);
        layout->addWidget(page);
        bool shown = false;
        // The test expects this callback only after "Accoppiamento virtuale..." is chosen.
        MatingMenus menus(*page, [&shown] { shown = true; });
        menus.attachOwned(view, grid);
        window.resize(900, 700);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        QStringList items;
        // Any modal widget that is not a menu is closed; for a menu, each action's text is
        // recorded and the one matching item is clicked.
        ModalDriver driver({[&items, &item](QWidget* widget) {
                               auto* menu = qobject_cast<QMenu*>(widget);
                               if (!menu) {
                                   widget->close();
                                   return;
                               }
                               for (QAction* action : menu->actions()) {
                                   items << action->text();
                                   if (action->text() == item)
                                       QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier,
                                                         menu->actionGeometry(action).center());
                               }
                           }},
                           ModalDriver::Watch::ModalWidgetsAndMenus, 10000);
        // The rectangle is in viewport coordinates, so it is mapped to the window before the click
        // is sent, as a user's click lands.
        const QRect cell = view->visualRect(view->model()->index(0, 0));
        QTest::mouseClick(window.windowHandle(), Qt::RightButton, Qt::NoModifier,
                          view->viewport()->mapTo(&window, cell.center()));
        QTRY_COMPARE(driver.handled(), 1);
        // Exactly one entry is expected: a known-sex row offers only the item for its sex.
        QCOMPARE(items, QStringList{item});

        if (item == QLatin1String("Accoppiamento virtuale...")) {
            QVERIFY(shown);
            QCOMPARE(window.findChild<QLineEdit*>(QStringLiteral("txtVacca2"))->text(), number);
        } else {
            QVERIFY(!shown);
            auto* list = window.findChild<QListWidget*>(QStringLiteral("lstTori"));
            QCOMPARE(list->count(), 1);
            // The candidate list shows the country, a space, then the number.
            QCOMPARE(list->item(0)->text(), QStringLiteral("IT ") + number);
        }
    }
};

QTEST_MAIN(tst_MatingMenus)
#include "tst_MatingMenus.moc"
