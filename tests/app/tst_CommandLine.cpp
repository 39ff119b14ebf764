/*
 * Tests the client's command-line parsing in two ways. parses() feeds argument lists to
 * CommandLine::parse and checks the outcome it returns: whether the window opens, the exit status,
 * what goes to standard output and standard error, and the server's base URL.
 * needsNoDisplayToEnd() starts the built program in a process with no display, to show that help,
 * version and argument errors end without needing a screen.
 */
#include "CommandLine.h"

#include <QProcess>
#include <QTest>

// The client's command line: what each set of arguments prints, the exit
// status, and the server the window would talk to.
class tst_CommandLine final : public QObject
{
    Q_OBJECT

private slots:
    void parses_data();
    void parses();
    void needsNoDisplayToEnd_data();
    void needsNoDisplayToEnd();
};

namespace {

// The base URL used when no host is given; rows that end early expect it too, and the help text
// prints it.
const QString BuiltIn = ServerEndpoint::builtIn().baseUrl();
// BRENVALE_VERSION is pasted into the literal, so the build must define it as a string literal.
const QString VersionLine = QStringLiteral("brenvale " BRENVALE_VERSION "\n");

} // namespace

void tst_CommandLine::parses_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitStatus"); // -1: the window opens
    QTest::addColumn<QString>("output"); // a part of standard output
    QTest::addColumn<QString>("error");  // a part of standard error
    QTest::addColumn<QString>("baseUrl");

    const int window = -1;
    const int usage = CommandLine::UsageError;

    QTest::newRow("nothing") << QStringList{} << window << ""
                             << "" << BuiltIn;
    // A bare host name becomes an http URL on port 8080.
    QTest::newRow("host name") << QStringList{"--server-host", "libro.example.org"} << window << ""
                               << ""
                               << "http://libro.example.org:8080";
    // Text after "=" is taken as the value, and the name is lowered.
    QTest::newRow("after equals, capitals")
        << QStringList{"--server-host=Libro.Example.ORG"} << window << ""
        << ""
        << "http://libro.example.org:8080";
    QTest::newRow("one dash") << QStringList{"-server-host", "prova"} << window << ""
                              << ""
                              << "http://prova:8080";
    QTest::newRow("IPv4") << QStringList{"--server-host", "192.168.10.5"} << window << ""
                          << ""
                          << "http://192.168.10.5:8080";
    // An IPv6 address is put in brackets in the URL, and one already given in brackets keeps a
    // single pair.
    QTest::newRow("IPv6 bare") << QStringList{"--server-host", "::1"} << window << ""
                               << ""
                               << "http://[::1]:8080";
    QTest::newRow("IPv6 bracketed") << QStringList{"--server-host", "[fe80::1]"} << window << ""
                                    << ""
                                    << "http://[fe80::1]:8080";
    // A name with non-ASCII letters is turned into its ACE form.
    QTest::newRow("accented name")
        << QStringList{"--server-host", "libro.società.example"} << window << ""
        << ""
        << "http://libro.xn--societ-nta.example:8080";
    QTest::newRow("last one counts")
        << QStringList{"--server-host", "primo", "--server-host", "secondo"} << window << ""
        << ""
        << "http://secondo:8080";
    // Qt's own options are passed over together with their values; -qwindowtitle takes the last
    // "--server-host" as its title, so only the first host counts here.
    QTest::newRow("Qt's options pass")
        << QStringList{"-platform",     "offscreen",    "--style=fusion", "-reverse",
                       "-session",      "1234",         "--server-host",  "prova",
                       "-qwindowtitle", "--server-host"}
        << window << ""
        << ""
        << "http://prova:8080";

    QTest::newRow("help") << QStringList{"--help"} << 0 << "--server-host HOST"
                          << "" << BuiltIn;
    QTest::newRow("-h") << QStringList{"-h"} << 0 << "Uso: brenvale"
                        << "" << BuiltIn;
    QTest::newRow("help names the built-in server") << QStringList{"--help"} << 0 << BuiltIn + "/"
                                                    << "" << BuiltIn;
    QTest::newRow("version") << QStringList{"--version"} << 0 << VersionLine << "" << BuiltIn;
    // Once --version has decided, later arguments are not reported, not even an unknown one.
    QTest::newRow("first decisive wins")
        << QStringList{"--version", "--nonsense"} << 0 << VersionLine << "" << BuiltIn;

    QTest::newRow("unknown option") << QStringList{"--nonsense"} << usage << ""
                                    << "brenvale: opzione sconosciuta «--nonsense»" << BuiltIn;
    // An unknown option before --help still gives a usage error.
    QTest::newRow("unknown before help") << QStringList{"-x", "--help"} << usage << ""
                                         << "opzione sconosciuta «-x»" << BuiltIn;
    QTest::newRow("stray argument") << QStringList{"libro.example.org"} << usage << ""
                                    << "argomento inatteso «libro.example.org»" << BuiltIn;
    // A lone "--" is taken as a stray argument.
    QTest::newRow("lone dashes") << QStringList{"--"} << usage << ""
                                 << "argomento inatteso" << BuiltIn;
    QTest::newRow("value for a flag") << QStringList{"--version=2"} << usage << ""
                                      << "--version non vuole un valore" << BuiltIn;
    QTest::newRow("host missing") << QStringList{"--server-host"} << usage << ""
                                  << "--server-host vuole il nome del server" << BuiltIn;
    QTest::newRow("host empty") << QStringList{"--server-host", ""} << usage << ""
                                << "non un testo vuoto" << BuiltIn;
    QTest::newRow("host empty after equals") << QStringList{"--server-host="} << usage << ""
                                             << "non un testo vuoto" << BuiltIn;
    // The host must be a name or address alone: a port, a scheme, blanks or a user part are
    // refused.
    QTest::newRow("host with a port") << QStringList{"--server-host", "libro:9090"} << usage << ""
                                      << "«libro:9090» non è un nome di server" << BuiltIn;
    QTest::newRow("host as a URL") << QStringList{"--server-host", "http://libro/"} << usage << ""
                                   << "non è un nome di server" << BuiltIn;
    QTest::newRow("host with blanks") << QStringList{"--server-host", " libro"} << usage << ""
                                      << "non è un nome di server" << BuiltIn;
    QTest::newRow("host with a user") << QStringList{"--server-host", "io@libro"} << usage << ""
                                      << "non è un nome di server" << BuiltIn;
    // A Qt option that needs a value fails when the list ends before the value.
    QTest::newRow("Qt option without its value") << QStringList{"-platform"} << usage << ""
                                                 << "-platform vuole un valore" << BuiltIn;
}

void tst_CommandLine::parses()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitStatus);
    QFETCH(QString, output);
    QFETCH(QString, error);
    QFETCH(QString, baseUrl);

    // parse takes the program path first, as in argv, and must not read it as a stray argument.
    arguments.prepend(QStringLiteral("/usr/bin/brenvale"));
    const CommandLine parsed = CommandLine::parse(arguments);

    // The window opens exactly in the rows that have no exit status.
    QCOMPARE(parsed.opensWindow, exitStatus < 0);
    if (exitStatus >= 0)
        QCOMPARE(parsed.exitStatus, exitStatus);
    QVERIFY2(parsed.standardOutput.contains(output), qPrintable(parsed.standardOutput));
    QVERIFY2(parsed.standardError.contains(error), qPrintable(parsed.standardError));
    // Nothing is printed on the way to the window; an error prints only its
    // message, help and version only theirs.
    QCOMPARE(parsed.standardOutput.isEmpty(), output.isEmpty());
    QCOMPARE(parsed.standardError.isEmpty(), error.isEmpty());
    // The URL is checked only when the window opens; the port is 8080 in every row, even after an
    // error.
    if (parsed.opensWindow)
        QCOMPARE(parsed.endpoint.baseUrl(), baseUrl);
    QCOMPARE(parsed.endpoint.port, quint16(8080));
}

// The program itself, where there is no screen at all: what does not open
// the window must not need one.
void tst_CommandLine::needsNoDisplayToEnd_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitStatus");
    QTest::addColumn<QString>("output");
    QTest::addColumn<QString>("error");

    QTest::newRow("version") << QStringList{"--version"} << 0 << VersionLine << "";
    QTest::newRow("help") << QStringList{"--help"} << 0 << "--server-host HOST"
                          << "";
    QTest::newRow("unknown option") << QStringList{"--nonsense"} << 2 << ""
                                    << "opzione sconosciuta «--nonsense»";
    QTest::newRow("empty host") << QStringList{"--server-host", ""} << 2 << ""
                                << "non un testo vuoto";
}

void tst_CommandLine::needsNoDisplayToEnd()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitStatus);
    QFETCH(QString, output);
    QFETCH(QString, error);

    // The display variables and QT_QPA_PLATFORM are removed, so a program that tried to open a
    // window would have no screen to use.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        environment.remove(QString::fromLatin1(name));
    // A UTF-8 locale keeps the guillemets and accents in the messages readable by fromUtf8 below.
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));

    QProcess program;
    program.setProcessEnvironment(environment);
    // BRENVALE_EXECUTABLE is the program's path as the build defines it.
    program.start(QStringLiteral(BRENVALE_EXECUTABLE), arguments);
    // Waits up to a minute for the program to end.
    QVERIFY(program.waitForFinished(60000));
    const QString out = QString::fromUtf8(program.readAllStandardOutput());
    const QString err = QString::fromUtf8(program.readAllStandardError());

    // Requires a normal exit with the row's code, and the same emptiness rule for both streams as
    // in parses().
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), exitStatus);
    QVERIFY2(out.contains(output) && out.isEmpty() == output.isEmpty(), qPrintable(out));
    QVERIFY2(err.contains(error) && err.isEmpty() == error.isEmpty(), qPrintable(err));
}

QTEST_APPLESS_MAIN(tst_CommandLine)
#include "tst_CommandLine.moc"
