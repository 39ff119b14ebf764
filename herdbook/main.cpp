// herdbook: the Brenvale herd-book server and its demo data. See --help.

#include "BookError.h"
#include "BookFile.h"
#include "CredentialChecker.h"
#include "HerdBookGenerator.h"
#include "HerdBookServer.h"
#include "HerdBookStore.h"
#include "Privileges.h"
#include "SqliteStatement.h"

#include <pthread.h>
#include <sys/resource.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>

using namespace herdbook;

namespace {

#ifndef HERDBOOK_VERSION
// Builds may define HERDBOOK_VERSION; without it, --version prints "herdbook unknown".
#define HERDBOOK_VERSION "unknown"
#endif

// Printed after every usage error as well as for --help, so a mistyped command shows the accepted
// forms.
const char* const kUsage =
    "usage:\n"
    "  herdbook init --db FILE\n"
    "  herdbook generate --db FILE [--animals N] [--seed N] [--passwords FILE2]\n"
    "  herdbook add-member --db FILE --user CODE [--password-file FILE2] [--text TEXT]\n"
    "  herdbook serve --db FILE [--address ADDR] [--port N] [--threads N] [--user NAME]\n"
    "  herdbook --help | -h\n"
    "  herdbook --version\n";

// The exit statuses listed here are those main gives the caught exception types: BookError 1,
// UsageError 2, anything else 3.
const char* const kDescription =
    "\n"
    "init        creates an empty herd book (mode 0600); refuses an existing FILE.\n"
    "generate    builds a demo herd book beside FILE and moves it into place in one\n"
    "            step; the members' passwords go to FILE2 (default FILE.passwords,\n"
    "            mode 0600). Default 100000 animals. The demo member is demo / brenvale1.\n"
    "add-member  adds or replaces a member; the password is the first line of FILE2\n"
    "            or, without --password-file, of standard input.\n"
    "serve       serves FILE read-only on ADDR:N (default 127.0.0.1:8080) with N\n"
    "            worker threads (default 16); failed logins are logged on standard\n"
    "            error. Started as root, it needs --user NAME and becomes NAME once\n"
    "            the port and the book are open. It takes up a new book moved onto\n"
    "            FILE while it runs.\n"
    "\n"
    "exit status: 0 success, 1 the herd book is missing, empty, foreign, unreadable\n"
    "or cannot be written, 2 usage error, 3 any other failure.\n";

// Marks a bad command line. main catches it ahead of BookError and std::exception, prints the
// message followed by kUsage, and exits with status 2.
class UsageError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

using Options = std::map<std::string, std::string>;

// "--name value" pairs after the command; every name must be one the
// command knows, and each may come once.
Options parseOptions(int argc, char** argv, std::initializer_list<const char*> known)
{
    Options options;
    // Arguments are read in pairs from argv[2], since argv[1] is the command. A trailing name
    // without a value fails as needing one, and "--port 80 --port 81" fails as given twice. Every
    // command parses its options here, so each of them requires a non-empty --db.
    for (int i = 2; i < argc; i += 2) {
        const std::string name = argv[i];
        bool ok = false;
        // Only even offsets are checked as names, so in "--db --port" the text "--port" is taken
        // as the value of --db.
        for (const char* k : known)
            ok = ok || name == k;
        if (!ok)
            throw UsageError("unknown option " + name);
        if (i + 1 >= argc)
            throw UsageError("option " + name + " needs a value");
        // emplace leaves the map unchanged and reports false when the name is already present;
        // that is how a repeat is found.
        if (!options.emplace(name, argv[i + 1]).second)
            throw UsageError("option " + name + " given twice");
    }
    if (!options.count("--db") || options.at("--db").empty())
        throw UsageError("--db FILE is required");
    return options;
}

// fallback is used only when the option is absent; a value that is present must parse in full and
// lie within [min, max]. "12abc" stops with used = 2 and fails; an overlong number makes stol
// throw out_of_range, which sets used = 0 and fails the same way.
long number(const Options& options, const std::string& name, long fallback, long min, long max)
{
    const auto it = options.find(name);
    if (it == options.end())
        return fallback;
    std::size_t used = 0;
    long value = 0;
    try {
        value = std::stol(it->second, &used);
    } catch (const std::exception&) {
        used = 0;
    }
    if (used != it->second.size() || value < min || value > max)
        throw UsageError(name + " must be a whole number from " + std::to_string(min) + " to " +
                         std::to_string(max));
    return value;
}

// An empty value comes back as an empty string, not nullopt; callers such as generate test for it
// themselves.
std::optional<std::string> option(const Options& options, const std::string& name)
{
    const auto it = options.find(name);
    return it == options.end() ? std::nullopt : std::optional<std::string>(it->second);
}

// Room for the server's connections: the soft limit on open files goes up
// to what the hard limit allows.
void raiseFileLimit()
{
    rlimit limit{};
    // Only raises, and caps the soft limit at 65536: soft 1024 with hard 1048576 becomes 65536,
    // soft 1024 with hard 4096 becomes 4096. If getrlimit fails or soft already equals hard,
    // nothing changes, and a failing setrlimit is ignored.
    if (::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
        limit.rlim_cur = std::min<rlim_t>(limit.rlim_max, 65536);
        ::setrlimit(RLIMIT_NOFILE, &limit);
    }
}

// Order matters here: options and the target account are settled, signals are blocked, the book is
// opened and the port bound, and only then is the user changed and the server run.
int serve(int argc, char** argv)
{
    const auto options =
        parseOptions(argc, argv, {"--db", "--address", "--port", "--threads", "--user"});
    ServerOptions server;
    server.databasePath = options.at("--db");
    if (const auto address = option(options, "--address"))
        server.address = *address;
    // Port 0 passes the range check; the banner prints the port that bind() returns, not
    // server.port.
    server.port = static_cast<int>(number(options, "--port", 8080, 0, 65535));
    // The default is the value ServerOptions already holds.
    server.threads = static_cast<int>(number(options, "--threads", server.threads, 1, 1024));

    // Whom to become is settled before anything is opened.
    std::optional<Privileges::Account> account;
    if (const auto user = option(options, "--user"))
        account = Privileges::lookUp(*user);
    // Three refusals, all made before anything is opened: root without --user, --user naming root,
    // and a process not started as root asked to become an account other than its own. A --user
    // matching the current effective user passes, and become() is still called later.
    if (Privileges::runningAsRoot() && !account)
        throw UsageError("started as root: name the user to serve as with --user NAME");
    if (account && account->uid == 0)
        throw std::runtime_error("--user must name a user other than root");
    if (account && !Privileges::runningAsRoot() && account->uid != ::geteuid())
        throw std::runtime_error("cannot become user " + account->name +
                                 ": only a server started as root can change its user");
    raiseFileLimit();

    // SIGINT and SIGTERM are taken by a thread of their own, which stops the
    // server in an orderly way; every other thread keeps them blocked.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    // Blocked here, before HerdBookServer and the waiter thread exist, so every thread created
    // afterwards inherits the mask; the two signals then stay pending until sigwait takes them
    // instead of ending the process.
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);

    HerdBookServer http(server); // opens and checks the book: exit 1 if it is unfit
    int port = 0;
    try {
        // A bind failure is reported here with status 3, whereas a failure in the constructor
        // above propagates out of serve to main.
        port = http.bind();
    } catch (const std::exception& e) {
        std::cerr << "herdbook: " << e.what() << "\n";
        return 3;
    }
    // Called only after the port is bound and the book is open, as the help text promises for a
    // server started as root.
    if (account)
        Privileges::become(*account);
    std::cout << "herdbook: serving " << server.databasePath << " on http://" << server.address
              << ":" << port << "/ (Ctrl+C stops)" << std::endl;

    // The lambda captures signals and http by reference; both outlive the thread because it is
    // joined before serve returns. sigwait takes one pending SIGINT or SIGTERM, and stop()
    // follows.
    std::thread waiter([&] {
        int received = 0;
        sigwait(&signals, &received);
        http.stop();
    });
    int status = 0;
    try {
        http.run();
    } catch (const std::exception& e) {
        std::cerr << "herdbook: " << e.what() << "\n";
        status = 3;
    }
    // run() also returns when it fails; wake the waiter either way.
    pthread_kill(waiter.native_handle(), SIGTERM);
    // The join has to come before returning: a std::thread still joinable when destroyed calls
    // std::terminate, and the lambda refers to locals of this function.
    waiter.join();
    std::cout << "herdbook: stopped" << std::endl;
    return status;
}

// createExclusive runs first, so an existing FILE is refused before anything is written. If
// building the store fails with an SQL error, the new file and its companions are removed, so a
// retry does not meet an existing file. The store is closed at the end of the try block, before
// the message.
int init(int argc, char** argv)
{
    const auto options = parseOptions(argc, argv, {"--db"});
    const std::string path = options.at("--db");
    BookFile::createExclusive(path);
    try {
        HerdBookStore store(path, HerdBookStore::Access::Create);
    } catch (const SqliteError& e) {
        BookFile::removeWithCompanions(path);
        throw BookError("cannot write herd book " + path + ": " + e.what());
    }
    std::cout << "herdbook: created the empty herd book " << path
              << "; add members with 'herdbook add-member'" << std::endl;
    return 0;
}

int generate(int argc, char** argv)
{
    const auto options = parseOptions(argc, argv, {"--db", "--animals", "--seed", "--passwords"});
    GeneratorOptions generator;
    generator.databasePath = options.at("--db");
    // --passwords defaults to the book's path plus ".passwords". An empty value or one equal to
    // --db is refused, so the password list can never be written over the book.
    generator.passwordsPath =
        option(options, "--passwords").value_or(generator.databasePath + ".passwords");
    if (generator.passwordsPath.empty() || generator.passwordsPath == generator.databasePath)
        throw UsageError("--passwords must name a file other than the herd book");
    // The lower bound on --animals comes from HerdBookGenerator::kMinAnimals. --seed is held to
    // non-negative values that fit a 32-bit signed int, then widened to 64 bits.
    generator.animals = static_cast<int>(
        number(options, "--animals", 100000, HerdBookGenerator::kMinAnimals, 5000000));
    generator.seed = static_cast<std::uint64_t>(number(options, "--seed", 20240331, 0, 2147483647));

    // steady_clock does not jump with wall-clock changes, so the seconds reported for a long run
    // stay accurate. Only generate() itself is timed.
    const auto start = std::chrono::steady_clock::now();
    GenerationSummary summary;
    try {
        summary = HerdBookGenerator(generator).generate();
    } catch (const SqliteError& e) {
        throw BookError("cannot write herd book " + generator.databasePath + ": " + e.what());
    }
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;

    std::cout << "herdbook: wrote " << generator.databasePath << ": " << summary.animals
              << " animals over " << summary.generations << " generations, "
              << summary.members.size() << " members, data as of " << summary.dataDate << " ("
              << took.count() << " s)\n"
              << "herdbook: the members' passwords are in " << generator.passwordsPath << std::endl;
    return 0;
}

// The first line of the stream, without its line end; nothing when the
// stream has none.
std::optional<std::string> firstLine(std::istream& in)
{
    std::string line;
    // getline fails only when it extracted nothing, so a last line without a line end is still
    // returned. A lone line break gives an empty string, not nullopt; readPassword refuses both.
    if (!std::getline(in, line) && line.empty())
        return std::nullopt;
    // Drops one trailing carriage return, so a password file with CRLF line ends yields the same
    // password.
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return line;
}

// Three sources, tried in order: the named file, standard input from a terminal (prompted, echo
// off), or piped standard input. In each case only the first line counts.
std::string readPassword(const std::optional<std::string>& file)
{
    std::optional<std::string> password;
    if (file) {
        std::ifstream in(*file);
        if (!in)
            throw std::runtime_error("cannot read the password file " + *file);
        password = firstLine(in);
    } else if (::isatty(STDIN_FILENO)) {
        // Typed by hand: asked for, and not shown.
        std::cerr << "Password: " << std::flush;
        termios saved{};
        // If tcgetattr fails, the password is still read, with echo left on. Clearing only ECHO
        // keeps canonical input, so the line arrives after Enter; TCSAFLUSH discards anything
        // typed before the prompt.
        const bool quiet = ::tcgetattr(STDIN_FILENO, &saved) == 0;
        if (quiet) {
            termios silent = saved;
            silent.c_lflag &= ~static_cast<tcflag_t>(ECHO);
            ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &silent);
        }
        password = firstLine(std::cin);
        if (quiet)
            ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
        // The Enter the user typed was not echoed, so this line break makes the next output start
        // on a fresh line.
        std::cerr << "\n";
    } else {
        password = firstLine(std::cin);
    }
    // An empty first line and no line at all are refused alike, as a usage error (exit 2).
    if (!password || password->empty())
        throw UsageError(file ? "the password file " + *file + " holds no password"
                              : std::string("no password on standard input"));
    return *password;
}

// Options and the user code are checked first, then the book is opened for writing, and only then
// is the password read, so an unfit book fails before anyone types a password. --text defaults to
// the user code. What gets stored is the value from CredentialChecker::hashPassword.
int addMember(int argc, char** argv)
{
    const auto options = parseOptions(argc, argv, {"--db", "--user", "--password-file", "--text"});
    if (!options.count("--user"))
        throw UsageError("--user CODE is required");
    const std::string path = options.at("--db");
    const std::string user = options.at("--user");
    // The empty test comes first, so front() and back() are reached only on a non-empty code.
    // size() counts bytes, so a code with non-ASCII characters reaches the limit sooner.
    if (user.empty() || user.size() > 10 || user.front() == ' ' || user.back() == ' ')
        throw UsageError("a user code takes 1 to 10 characters, without leading or trailing"
                         " blanks");
    // The book is checked before the password is asked for.
    HerdBookStore store(path, HerdBookStore::Access::ReadWrite);
    const std::string password = readPassword(option(options, "--password-file"));
    // The client's boxes take ten characters and send them trimmed of blanks.
    if (password.size() > 10 || password.front() == ' ' || password.back() == ' ')
        throw UsageError("a password takes 1 to 10 characters, without leading or trailing"
                         " blanks");
    // putMember adds or replaces the member, as the help text says. Only SqliteError becomes a
    // BookError (exit 1); any other exception reaches main's general handler.
    try {
        store.putMember(user, CredentialChecker::hashPassword(password),
                        option(options, "--text").value_or(user));
    } catch (const SqliteError& e) {
        throw BookError("cannot write herd book " + path + ": " + e.what());
    }
    std::cout << "herdbook: member " << user << " saved" << std::endl;
    return 0;
}

} // namespace

// Dispatches on argv[1]; each command receives the whole argv and reads its options from argv[2].
// Exceptions are mapped to exit statuses here. UsageError derives from std::runtime_error, so its
// handler has to come before the std::exception one or it would end as status 3.
int main(int argc, char** argv)
{
    const std::string command = argc > 1 ? argv[1] : "";
    try {
        if (command == "serve")
            return serve(argc, argv);
        if (command == "init")
            return init(argc, argv);
        if (command == "generate")
            return generate(argc, argv);
        if (command == "add-member")
            return addMember(argc, argv);
        if (command == "--help" || command == "-h") {
            std::cout << kUsage << kDescription;
            return 0;
        }
        if (command == "--version") {
            // The macro is a string literal joined to its neighbours at compile time, so a
            // non-literal HERDBOOK_VERSION would not compile.
            std::cout << "herdbook " HERDBOOK_VERSION "\n";
            return 0;
        }
        // Also reached by a bare "herdbook" with no arguments, which prints the usage and exits
        // with 2.
        throw UsageError(command.empty() ? "no command given" : "unknown command " + command);
    } catch (const UsageError& e) {
        std::cerr << "herdbook: " << e.what() << "\n" << kUsage;
        return 2;
    } catch (const BookError& e) {
        std::cerr << "herdbook: " << e.what() << "\n";
        return 1;
    } catch (const std::exception& e) {
        std::cerr << "herdbook: " << e.what() << "\n";
        return 3;
    }
}
