#include "LibraryUi.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QTest>
#include <QTimer>

class TestShowWarning final : public QObject
{
    Q_OBJECT

private slots:
    void showsModalWarning_data();
    void showsModalWarning();
};

void TestShowWarning::showsModalWarning_data()
{
    QTest::addColumn<QString>("message");

    QTest::newRow("rejected login") << QStringLiteral("Utente/Password non valido !!!");
    QTest::newRow("markup shown literally") << QStringLiteral("<b>x</b>");
    QTest::newRow("empty") << QString();
}

void TestShowWarning::showsModalWarning()
{
    QFETCH(QString, message);

    QWidget window;
    window.show();
    QApplication::setActiveWindow(&window);
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    struct Seen
    {
        bool found = false;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        QString title;
        QString text;
        Qt::TextFormat format = Qt::AutoText;
        QString labelText;
        int buttons = 0;
        bool okButton = false;
        bool modal = false;
        QWidget* parent = nullptr;
    } seen;

    // The box blocks in its own loop; the test closes it with a real click.
    QTimer::singleShot(0, this, [&seen] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        seen.found = true;
        seen.icon = box->icon();
        seen.title = box->windowTitle();
        seen.text = box->text();
        seen.format = box->textFormat();
        if (auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label")))
            seen.labelText = label->text();
        seen.buttons = box->buttons().size();
        QAbstractButton* ok = box->button(QMessageBox::Ok);
        seen.okButton = ok != nullptr;
        seen.modal = box->isModal();
        seen.parent = box->parentWidget();
        if (ok)
            QTest::mouseClick(ok, Qt::LeftButton);
        else
            box->reject();
    });

    Library::ShowWarning(message);

    QVERIFY(seen.found);
    QCOMPARE(seen.icon, QMessageBox::Warning);
    QCOMPARE(seen.title, QStringLiteral("Brenvale "));
    QCOMPARE(seen.text, message);
    QCOMPARE(seen.format, Qt::PlainText);
    QCOMPARE(seen.labelText, message);
    QCOMPARE(seen.buttons, 1);
    QVERIFY(seen.okButton);
    QVERIFY(seen.modal);
    QCOMPARE(seen.parent, &window);
}

QTEST_MAIN(TestShowWarning)
#include "tst_ShowWarning.moc"
