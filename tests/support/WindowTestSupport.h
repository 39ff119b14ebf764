#pragma once

#include "LoopbackServer.h"
#include "TextGrid.h"
#include "TextGridModel.h"
#include "TextGridView.h"
#include "frmLG1.h"
#include "server/ServerEndpoint.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>

// The main window against a herd-book server on loopback. The server
// answers the login script with a member record and the subject script with
// the answer registered for the requested p (or the default answer).
class WindowUnderTest final
{
public:
    WindowUnderTest()
    {
        m_server->setHandler([this](const LoopbackServer::Request& request) {
            std::lock_guard<std::mutex> lock(m_mutex);
            LoopbackServer::Reply reply;
            if (request.path == "/_lg1024p.php") {
                reply.body = LoopbackServer::soapResponse(m_loginAnswer);
                return reply;
            }
            const auto p = request.params.find("p");
            const auto found =
                p == request.params.end() ? m_subjects.end() : m_subjects.find(p->second);
            reply.body = LoopbackServer::soapResponse(found == m_subjects.end() ? m_defaultSubject
                                                                                : found->second);
            return reply;
        });
        ServerEndpoint endpoint;
        endpoint.host = QStringLiteral("127.0.0.1");
        endpoint.port = m_server->port();
        window = std::make_unique<frmLG1>(endpoint);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    }

    LoopbackServer& server() { return *m_server; }
    // Nobody listens on the window's port any more: the server is
    // unreachable for every later query. server() must not be used then.
    void stopServer() { m_server.reset(); }

    void setLoginAnswer(const QString& answer)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_loginAnswer = answer.toStdString();
    }
    void setSubjectAnswer(const QString& answer)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_defaultSubject = answer.toStdString();
    }
    void setSubjectAnswerFor(const QString& p, const QString& answer)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_subjects[p.toStdString()] = answer.toStdString();
    }

    template <typename T = QWidget>
    T* control(const char* name) const
    {
        return window->findChild<T*>(QString::fromLatin1(name));
    }
    QLineEdit* box(const char* name) const { return control<QLineEdit>(name); }
    TextGridView* view(const char* name) const { return control<TextGridView>(name); }

    // Types the credentials and presses "[Conferma]" as a member would.
    void logIn(const QString& user = QStringLiteral("socio"),
               const QString& password = QStringLiteral("segreta"))
    {
        QTest::keyClicks(box("txtUser"), user);
        QTest::keyClicks(box("txtPass"), password);
        QTest::mouseClick(control<QPushButton>("cmdElbSoggInProp"), Qt::LeftButton);
    }

    // Replaces the identifier boxes' texts and presses "!".
    void search(const QString& country, const QString& number)
    {
        box("txtMatri1")->setText(country);
        box("txtMatri2")->setText(number);
        QTest::mouseClick(control<QPushButton>("cmdELB"), Qt::LeftButton);
    }

    std::unique_ptr<frmLG1> window;

private:
    std::unique_ptr<LoopbackServer> m_server = std::make_unique<LoopbackServer>();
    std::mutex m_mutex;
    std::string m_loginAnswer = "UTE;Az. Agricola Esempio<br>DTX;2016-05-31<br>EOF<br>";
    std::string m_defaultSubject = "EOF<br>";
    std::map<std::string, std::string> m_subjects;
};

// Runs an action and reads and closes, with a real click on its OK button,
// every message box that opens meanwhile. Returns their texts.
inline QStringList CloseMessageBoxesDuring(const std::function<void()>& action)
{
    QStringList texts;
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, [&texts] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        texts << box->text();
        QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
    });
    poll.start();
    action();
    poll.stop();
    return texts;
}

// The view's rectangle of a grid cell, scrolled into view; the row must not
// be folded away.
inline QRect CellRect(TextGridView* view, int row, int column)
{
    const QModelIndex index = view->indexOfCell(row, column);
    view->scrollTo(index);
    return view->visualRect(index);
}

inline void ClickCell(TextGridView* view, int row, int column)
{
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier,
                      CellRect(view, row, column).center());
}
