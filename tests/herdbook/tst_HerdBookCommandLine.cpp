// The herdbook program as an operator (or the packaged service) runs it: its
// commands, exit statuses, the files it writes and their modes, where a
// password may come from, and the server's start as root.

#include "HerdBookTestSupport.h"

#include "CredentialChecker.h"
#include "HerdBookStore.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <grp.h>
#include <pwd.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace herdbook;
using namespace herdbook::testing;

namespace {

// Path of the program under test, fixed at build time by HERDBOOK_EXECUTABLE; initTestCase fails
// at once when no file is there.
const QString kProgram = QStringLiteral(HERDBOOK_EXECUTABLE);
// Qt sets the User bits for the running user, who owns every file these tests create, so a file
// whose permissions equal this set has owner read and write and nothing for group or others.
constexpr QFileDevice::Permissions kPrivate = QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                              QFileDevice::ReadUser | QFileDevice::WriteUser;

// Outcome of one run; status stays -1 when the program did not start, did not finish in time or
// did not exit normally, so it never equals any of the expected statuses 0 to 3.
struct Run
{
    int status = -1;
    QString out;
    QString err;
};

// The program's environment: this one's, less LeakSanitizer's suppressions
// (written for Qt's libraries, which herdbook does not use; the file may be
// unreadable once the server has become nobody, and LeakSanitizer reads it
// at the exit).
QProcessEnvironment programEnvironment()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("LSAN_OPTIONS"));
    return environment;
}

// Runs the program to its end: up to 30 s to start and 120 s to finish, after which it is killed
// and an empty Run (status -1) is returned. The input is written before anything is read back;
// QProcess buffers both output streams, so they are read whole after the exit.
Run run(const QStringList& arguments, const QByteArray& input = {})
{
    QProcess process;
    process.setProcessEnvironment(programEnvironment());
    process.start(kProgram, arguments);
    if (!process.waitForStarted(30000))
        return {};
    process.write(input);
    // Closing standard input gives a program that reads a password an end of input; without it a
    // run given no input would wait until the 120 s timeout.
    process.closeWriteChannel();
    if (!process.waitForFinished(120000)) {
        process.kill();
        process.waitForFinished();
        return {};
    }
    // A crash or a kill counts as -1 rather than the exit code QProcess reports, so a test
    // comparing with 0 cannot pass on a process that died.
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

// Decides which tests are skipped and whether "--user nobody" is added to a serve command, since
// the server refuses to run as root without --user.
bool isRoot()
{
    return ::geteuid() == 0;
}

// A started server, its port read from what it prints; stopped with SIGTERM.
class ServerProcess final
{
public:
    ServerProcess(const QStringList& arguments, bool asNobody = false,
                  const QString& program = kProgram)
    {
        if (asNobody) {
            // Runs in the forked child before exec. The order matters: setgroups and setgid need
            // root's rights, which setuid gives up, so the user id is changed last; any failure
            // ends the child with status 99 before the program starts.
            m_process.setChildProcessModifier([] {
                const passwd* nobody = ::getpwnam("nobody");
                if (!nobody || ::setgroups(0, nullptr) != 0 || ::setgid(nobody->pw_gid) != 0 ||
                    ::setuid(nobody->pw_uid) != 0)
                    ::_exit(99);
            });
        }
        m_process.setProcessEnvironment(programEnvironment());
        // "--port 0" comes after the caller's arguments, so it is the port option the server sees
        // last.
        m_process.start(program, QStringList{"serve"} + arguments + QStringList{"--port", "0"});
        const QRegularExpression serving(QStringLiteral("on http://[^:]+:(\\d+)/"));
        QDeadlineTimer deadline(60000);
        while (!deadline.hasExpired() && m_process.state() != QProcess::NotRunning) {
            m_process.waitForReadyRead(100);
            // Output is gathered across reads and the pattern is matched against all of it,
            // because the line with the port may arrive in pieces.
            m_out += QString::fromUtf8(m_process.readAllStandardOutput());
            const auto match = serving.match(m_out);
            if (match.hasMatch()) {
                m_port = match.captured(1).toInt();
                break;
            }
        }
    }
    ~ServerProcess() { stop(); }

    int port() const { return m_port; }
    qint64 pid() const { return m_process.processId(); }
    // The exit status after SIGTERM; everything it wrote is then at hand.
    int stop()
    {
        // Only a running process is signalled; since the destructor calls stop again after a test
        // has, the second call just appends any output still buffered and returns the same status.
        if (m_process.state() != QProcess::NotRunning) {
            m_process.terminate();
            // A server that ignores SIGTERM for 60 s is killed, and stop then returns -1.
            if (!m_process.waitForFinished(60000)) {
                m_process.kill();
                m_process.waitForFinished();
            }
        }
        m_out += QString::fromUtf8(m_process.readAllStandardOutput());
        m_err += QString::fromUtf8(m_process.readAllStandardError());
        return m_process.exitStatus() == QProcess::NormalExit ? m_process.exitCode() : -1;
    }
    QString out() const { return m_out; }
    QString err() const { return m_err; }

private:
    QProcess m_process;
    QString m_out;
    QString m_err;
    int m_port = 0;
};

// The "Uid:" line of a process: real, effective, saved and file system.
QString uidsOf(qint64 pid)
{
    // Reads the Linux /proc status file of the process; an empty string means the process is gone.
    // simplified() turns the tab-separated ids into single spaces, e.g. "Uid:\t1\t2\t3\t4" gives
    // "1 2 3 4".
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return {};
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("Uid:"))
            return QString::fromLatin1(line.mid(4)).simplified();
    return {};
}

} // namespace

// Slots run in declaration order after initTestCase, which builds the book that the serve tests
// share; every other file lives in m_dir or in a test's own temporary folder.
class HerdBookCommandLineTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void answersUsage_data();
    void answersUsage();
    void initMakesAPrivateEmptyBookOnce();
    void generateKeepsPasswordsOffTheScreen();
    void generateLeavesABookBeingWrittenAlone();
    void addMemberTakesThePasswordFromStdinOrAFile_data();
    void addMemberTakesThePasswordFromStdinOrAFile();
    void serveRefusesUnfitBooks_data();
    void serveRefusesUnfitBooks();
    void serveAsRootBecomesTheUserNamed();
    void serveReadsABookOwnedByAnother();
    void serveLogsFailedLogins();

private:
    QTemporaryDir m_dir;
    QString m_book; // generated once, read by the serve tests
};

// The shared 500-animal book, generated with seed 4; the serve tests log into it as demo with its
// published password.
void HerdBookCommandLineTest::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QVERIFY(QFile::exists(kProgram));
    m_book = m_dir.filePath("book.db");
    const Run generated = run({"generate", "--db", m_book, "--animals", "500", "--seed", "4"});
    QCOMPARE(generated.status, 0);
}

// An empty expected string is found in any output, so "" in the out or err column means that
// stream is not checked.
void HerdBookCommandLineTest::answersUsage_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("out"); // found in standard output
    QTest::addColumn<QString>("err"); // found in standard error

    QTest::newRow("--help") << QStringList{"--help"} << 0 << "herdbook serve --db FILE"
                            << "";
    QTest::newRow("-h") << QStringList{"-h"} << 0 << "herdbook init --db FILE"
                        << "";
    // The version macro joins the literals at compile time; the line must end right after the
    // version.
    QTest::newRow("--version") << QStringList{"--version"} << 0 << "herdbook " BRENVALE_VERSION "\n"
                               << "";
    // Status 2 marks a mistake in the command line, status 3 a failure at start (a user that does
    // not exist here, a port already taken in serveLogsFailedLogins).
    QTest::newRow("nothing") << QStringList{} << 2 << ""
                             << "usage:";
    QTest::newRow("unknown command") << QStringList{"export"} << 2 << ""
                                     << "unknown command export";
    QTest::newRow("unknown option") << QStringList{"init", "--db", "x", "--force", "1"} << 2 << ""
                                    << "unknown option --force";
    QTest::newRow("option without a value") << QStringList{"generate", "--db"} << 2 << ""
                                            << "needs a value";
    QTest::newRow("no --db") << QStringList{"serve", "--port", "8080"} << 2 << ""
                             << "--db FILE is required";
    QTest::newRow("port out of range")
        << QStringList{"serve", "--db", "x", "--port", "70000"} << 2 << ""
        << "--port must be a whole number";
    QTest::newRow("too few animals")
        << QStringList{"generate", "--db", "x", "--animals", "10"} << 2 << ""
        << "--animals";
    // A password on the command line is seen by every user of the machine.
    QTest::newRow("password as an option")
        << QStringList{"add-member", "--db", "x", "--user", "u", "--password", "p"} << 2 << ""
        << "unknown option --password";
    QTest::newRow("a user to become who does not exist")
        << QStringList{"serve", "--db", "x", "--user", "nessuno-qui"} << 3 << ""
        << "there is no user nessuno-qui";
}

// A run that succeeds must also leave standard error empty.
void HerdBookCommandLineTest::answersUsage()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, status);
    QFETCH(QString, out);
    QFETCH(QString, err);
    const Run r = run(arguments);
    QCOMPARE(r.status, status);
    QVERIFY2(r.out.contains(out), qPrintable(r.out));
    QVERIFY2(r.err.contains(err), qPrintable(r.err));
    if (status == 0)
        QVERIFY(r.err.isEmpty());
}

// The book made by init is private and holds no member. A second init on the same path, and an
// init in a folder that does not exist, both exit with 1 and name the path.
void HerdBookCommandLineTest::initMakesAPrivateEmptyBookOnce()
{
    const QString book = m_dir.filePath("init.db");
    Run r = run({"init", "--db", book});
    QCOMPARE(r.status, 0);
    QCOMPARE(QFile::permissions(book), kPrivate);
    {
        // Scoped so the store is closed before init runs again on the same file.
        HerdBookStore store(book.toStdString(), HerdBookStore::Access::ReadOnly);
        QCOMPARE(store.memberCount(), std::int64_t(0));
    }
    // Never over an existing file, a book or not.
    r = run({"init", "--db", book});
    QCOMPARE(r.status, 1);
    QVERIFY2(r.err.contains(book + " already exists"), qPrintable(r.err));
    r = run({"init", "--db", m_dir.filePath("no/such/folder/x.db")});
    QCOMPARE(r.status, 1);
    QVERIFY(r.err.contains("no/such/folder/x.db"));
}

// The passwords list is a tab-separated file with '#' comments. Its first member must be demo with
// the published password, and no password in it may appear in anything the program printed.
void HerdBookCommandLineTest::generateKeepsPasswordsOffTheScreen()
{
    const QString book = m_dir.filePath("gen.db");
    const QString passwords = m_dir.filePath("gen-secrets.txt");
    const Run r = run({"generate", "--db", book, "--animals", "500", "--passwords", passwords});
    QCOMPARE(r.status, 0);
    QCOMPARE(QFile::permissions(book), kPrivate);
    QCOMPARE(QFile::permissions(passwords), kPrivate);
    QVERIFY2(r.out.contains(passwords), qPrintable(r.out));

    QFile list(passwords);
    QVERIFY(list.open(QIODevice::ReadOnly));
    int members = 0;
    for (const QByteArray& line : list.readAll().split('\n')) {
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        const QList<QByteArray> fields = line.split('\t');
        QVERIFY(fields.size() >= 2);
        // The post-increment makes this true only for the first member line.
        if (members++ == 0)
            QCOMPARE(fields[0] + "/" + fields[1], QByteArray("demo/brenvale1"));
        // Nothing secret is printed.
        QVERIFY2(!(r.out + r.err).contains(QString::fromUtf8(fields[1])), fields[1].constData());
    }
    QVERIFY(members >= 2);

    // By default the list lies beside the book.
    QCOMPARE(run({"generate", "--db", book, "--animals", "500"}).status, 0);
    QCOMPARE(QFile::permissions(book + ".passwords"), kPrivate);
}

void HerdBookCommandLineTest::generateLeavesABookBeingWrittenAlone()
{
    // A journal beside the book: a writer is at work on it, or stopped half
    // way. The journal belongs to the old book and would be read as part of
    // a new one, so nothing is replaced, the passwords list included.
    QTemporaryDir dir;
    const QString book = dir.filePath("busy.db");
    QCOMPARE(run({"generate", "--db", book, "--animals", "500"}).status, 0);
    QFile passwords(book + ".passwords");
    QVERIFY(passwords.open(QIODevice::ReadOnly));
    const QByteArray before = passwords.readAll();
    passwords.close();
    // The book's modification time, compared after the refused run to show the book was not
    // rewritten.
    const qint64 written =
        QFileInfo(book).fileTime(QFileDevice::FileModificationTime).toMSecsSinceEpoch();
    // One byte is enough: only the journal's existence is tested.
    QFile journal(book + "-journal");
    QVERIFY(journal.open(QIODevice::WriteOnly));
    journal.write("x");
    journal.close();

    const Run r = run({"generate", "--db", book, "--animals", "500"});
    QCOMPARE(r.status, 1);
    QVERIFY2(r.err.contains(book + "-journal"), qPrintable(r.err));
    QVERIFY(passwords.open(QIODevice::ReadOnly));
    QCOMPARE(passwords.readAll(), before);
    QCOMPARE(QFileInfo(book).fileTime(QFileDevice::FileModificationTime).toMSecsSinceEpoch(),
             written);
    // entryList sorts by name, so the list must match exactly: no temporary or extra file was
    // left.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files),
             (QStringList{"busy.db", "busy.db-journal", "busy.db.passwords"}));
}

// A password ends at the first line end, "\r\n" included, so "prima\r\nseconda\n" logs in as
// "prima". No password, or one of eleven characters, is a usage error (status 2), and the password
// column is then unused.
void HerdBookCommandLineTest::addMemberTakesThePasswordFromStdinOrAFile_data()
{
    QTest::addColumn<QString>("source"); // "stdin" or "file"
    QTest::addColumn<QByteArray>("given");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("password"); // what then logs in

    QTest::newRow("stdin, one line")
        << "stdin" << QByteArray("segreta1\n") << 0 << QByteArray("segreta1");
    QTest::newRow("stdin, without a line end")
        << "stdin" << QByteArray("segreta2") << 0 << QByteArray("segreta2");
    QTest::newRow("stdin, first line only")
        << "stdin" << QByteArray("prima\r\nseconda\n") << 0 << QByteArray("prima");
    QTest::newRow("file") << "file" << QByteArray("dal-file\n") << 0 << QByteArray("dal-file");
    QTest::newRow("stdin, nothing") << "stdin" << QByteArray() << 2 << QByteArray();
    QTest::newRow("file, empty") << "file" << QByteArray() << 2 << QByteArray();
    QTest::newRow("longer than the client takes")
        << "stdin" << QByteArray("undicilette\n") << 2 << QByteArray();
}

// Every row adds the same user "socio" to one book made by the first row, so each successful row
// checks the password that row gave, not one left by an earlier row.
void HerdBookCommandLineTest::addMemberTakesThePasswordFromStdinOrAFile()
{
    QFETCH(QString, source);
    QFETCH(QByteArray, given);
    QFETCH(int, status);
    QFETCH(QByteArray, password);
    const QString book = m_dir.filePath("members.db");
    if (!QFile::exists(book))
        QCOMPARE(run({"init", "--db", book}).status, 0);

    QStringList arguments{"add-member", "--db", book, "--user", "socio", "--text", "Socio Uno"};
    QByteArray input;
    // Truncate makes a shorter password replace the whole file, and leaves a zero-length file for
    // the "file, empty" row.
    if (source == "file") {
        const QString file = m_dir.filePath("password.txt");
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(given);
        f.close();
        arguments << "--password-file" << file;
    } else {
        input = given;
    }
    const Run r = run(arguments, input);
    QCOMPARE(r.status, status);
    // A refused row only checks the status.
    if (status != 0)
        return;
    HerdBookStore store(book.toStdString(), HerdBookStore::Access::ReadOnly);
    const auto member = store.findMember("socio");
    QVERIFY(member);
    QCOMPARE(member->memberText, std::string("Socio Uno"));
    CredentialChecker checker;
    QVERIFY(checker.verify("socio", member->passwordHash, password.toStdString()));
}

// Six rows: both commands, each with no file, a zero-byte file and an SQLite file holding an
// unrelated table.
void HerdBookCommandLineTest::serveRefusesUnfitBooks_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("kind");
    for (const char* command : {"serve", "add-member"}) {
        for (const char* kind : {"missing", "empty", "foreign"})
            QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(command, kind)))
                << command << kind;
    }
}

void HerdBookCommandLineTest::serveRefusesUnfitBooks()
{
    // Exit status 1 (the packaged service does not restart on it), the
    // file named, and no book made in its place.
    QFETCH(QString, command);
    QFETCH(QString, kind);
    QTemporaryDir dir;
    const QString book = dir.filePath("book.db");
    if (kind == "empty") {
        QFile f(book);
        QVERIFY(f.open(QIODevice::WriteOnly));
    } else if (kind == "foreign") {
        // The database is closed at the end of this branch, before the program opens the file.
        SqliteDatabase db(book.toStdString(), SqliteDatabase::Mode::ReadWriteCreate);
        db.exec("CREATE TABLE t(x)");
    }
    QStringList arguments{command, "--db", book};
    // add-member needs a user and reads "segreta" from standard input; run as root, serve gets
    // "--user nobody" so that it reaches the book instead of stopping at the root check with
    // status 2.
    if (command == "add-member")
        arguments << "--user"
                  << "socio";
    else if (isRoot())
        arguments << "--user"
                  << "nobody";
    const Run r = run(arguments, "segreta\n");
    QCOMPARE(r.status, 1);
    QVERIFY2(r.err.contains(book), qPrintable(r.err));
    QCOMPARE(QFile::exists(book), kind != "missing");
    // No file exists for "missing" and exactly one otherwise, so nothing (journal, new book) was
    // created beside it.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), kind == "missing" ? 0 : 1);
}

// Without --user the root check comes first and exits with 2; with it, the four ids in /proc
// (real, effective, saved, file system) must all be nobody's, and a demo login must still work.
void HerdBookCommandLineTest::serveAsRootBecomesTheUserNamed()
{
    if (!isRoot())
        QSKIP("needs to be started as root");
    // Without --user, root is refused before anything is opened.
    Run r = run({"serve", "--db", m_book, "--port", "0"});
    QCOMPARE(r.status, 2);
    QVERIFY2(r.err.contains("--user NAME"), qPrintable(r.err));

    // With it, the port and the book are opened as root, then the process
    // is nobody's, for good: real, effective and saved ids.
    const passwd* nobody = ::getpwnam("nobody");
    QVERIFY(nobody);
    ServerProcess server({"--db", m_book, "--user", "nobody"});
    QVERIFY2(server.port() > 0, qPrintable(server.out()));
    const QString id = QString::number(nobody->pw_uid);
    // QStringList::join gives the same single-space form that uidsOf returns.
    QCOMPARE(uidsOf(server.pid()), QStringList({id, id, id, id}).join(' '));
    const HttpReply reply =
        send(server.port(), "POST", queryTarget("/_lg1024p.php", "97047201", "demo", "brenvale1"),
             requestEnvelope());
    // The first field of the first record of the cut result, as the client reads it; the serve
    // tests compare it with "UTE".
    QCOMPARE(splitRecords(cutResult(reply.body)).at(0).at(0), std::string("UTE"));
    // SIGTERM must end the server with status 0 and the "herdbook: stopped" line on standard
    // output.
    QCOMPARE(server.stop(), 0);
    QVERIFY(server.out().contains("herdbook: stopped"));
}

// The book is made readable by all, and the folder holding it readable and enterable but writable
// by nobody, so the server can create no file next to the book; the last check of the folder shows
// it did not.
void HerdBookCommandLineTest::serveReadsABookOwnedByAnother()
{
    // The book and its folder belong to someone else and may only be read
    // by the server's user: serving needs nothing more. (Run as root, the
    // server is started as nobody and the book belongs to root; otherwise
    // both are ours but without any write permission.)
    QTemporaryDir dir;
    const QString folder = dir.filePath("books");
    QVERIFY(QDir().mkdir(folder));
    const QString book = folder + "/book.db";
    QVERIFY(QFile::copy(m_book, book));
    QVERIFY(QFile::setPermissions(book, QFileDevice::ReadOwner | QFileDevice::ReadUser |
                                            QFileDevice::ReadGroup | QFileDevice::ReadOther));
    // Read and enter for owner and others, no group bits and no write.
    const auto readAndEnter = QFileDevice::ReadOwner | QFileDevice::ExeOwner |
                              QFileDevice::ReadUser | QFileDevice::ExeUser |
                              QFileDevice::ReadOther | QFileDevice::ExeOther;
    // The outer folder keeps owner write so the program can be copied in and QTemporaryDir can
    // remove it.
    QVERIFY(QFile::setPermissions(dir.path(), readAndEnter | QFileDevice::WriteOwner));
    QVERIFY(QFile::setPermissions(folder, readAndEnter));

    // nobody may not reach the build's folder: it runs a copy of the program.
    const QString program = dir.filePath("herdbook");
    QVERIFY(QFile::copy(kProgram, program));
    // Started as nobody only when the test runs as root.
    ServerProcess server({"--db", book}, isRoot(), program);
    QVERIFY2(server.port() > 0, qPrintable(server.out() + server.err()));
    const HttpReply reply =
        send(server.port(), "POST", queryTarget("/_lg1024p.php", "97047201", "demo", "brenvale1"),
             requestEnvelope());
    QCOMPARE(splitRecords(cutResult(reply.body)).at(0).at(0), std::string("UTE"));
    QCOMPARE(server.stop(), 0);
    QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList{"book.db"});
    // Gives the folder back its owner write so QTemporaryDir can delete book.db in it.
    QFile::setPermissions(folder, readAndEnter | QFileDevice::WriteOwner);
}

// One login with the wrong password "sbagliata" must leave exactly one line on the server's
// standard error, naming the loopback address and the quoted user but never the password.
void HerdBookCommandLineTest::serveLogsFailedLogins()
{
    QStringList arguments{"--db", m_book};
    if (isRoot())
        arguments << "--user"
                  << "nobody";
    ServerProcess server(arguments);
    QVERIFY(server.port() > 0);
    // The reply is not checked; only the log line matters.
    send(server.port(), "POST", queryTarget("/_lg1024p.php", "97047201", "demo", "sbagliata"),
         requestEnvelope());

    // Another server cannot take the same port: exit status 3.
    Run taken = run(QStringList{"serve", "--port", QString::number(server.port())} + arguments);
    QCOMPARE(taken.status, 3);
    QVERIFY(taken.err.contains("cannot listen"));

    QCOMPARE(server.stop(), 0);
    const QStringList lines = server.err().split('\n', Qt::SkipEmptyParts);
    // Exactly one line: the first server wrote nothing else on standard error, the second server's
    // failure being in its own process.
    QCOMPARE(lines.size(), 1);
    QVERIFY2(lines[0].contains(
                 QRegularExpression("Z herdbook: login failed: address=127.0.0.1 user=\"demo\" ")),
             qPrintable(lines[0]));
    QVERIFY(!lines[0].contains("sbagliata"));
}

QTEST_GUILESS_MAIN(HerdBookCommandLineTest)
#include "tst_HerdBookCommandLine.moc"
