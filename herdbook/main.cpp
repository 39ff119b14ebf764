// herdbook: the Brenvale herd-book server and its demo data.
//
//   herdbook serve --db FILE [--address 127.0.0.1] [--port 8080] [--threads N]
//   herdbook generate --db FILE [--animals 100000] [--seed N]
//   herdbook add-member --db FILE --user CODE --password PASSWORD [--text TEXT]

#include "CredentialChecker.h"
#include "HerdBookGenerator.h"
#include "HerdBookServer.h"
#include "HerdBookStore.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <iostream>
#include <map>
#include <pthread.h>
#include <stdexcept>
#include <string>
#include <thread>

using namespace herdbook;

namespace {

const char* const kUsage =
    "usage:\n"
    "  herdbook serve --db FILE [--address 127.0.0.1] [--port 8080] [--threads 64]\n"
    "  herdbook generate --db FILE [--animals 100000] [--seed N]\n"
    "  herdbook add-member --db FILE --user CODE --password PASSWORD [--text TEXT]\n";

class UsageError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// "--name value" pairs after the command; every name must be one the
// command knows.
std::map<std::string, std::string> parseOptions(int argc, char** argv,
                                                std::initializer_list<const char*> known)
{
    std::map<std::string, std::string> options;
    for (int i = 2; i < argc; i += 2) {
        const std::string name = argv[i];
        bool ok = false;
        for (const char* k : known)
            ok = ok || name == k;
        if (!ok)
            throw UsageError("unknown option " + name);
        if (i + 1 >= argc)
            throw UsageError("option " + name + " needs a value");
        options[name] = argv[i + 1];
    }
    if (!options.count("--db"))
        throw UsageError("--db FILE is required");
    return options;
}

long number(const std::map<std::string, std::string>& options, const std::string& name,
            long fallback, long min, long max)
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

int serve(int argc, char** argv)
{
    const auto options = parseOptions(argc, argv, {"--db", "--address", "--port", "--threads"});
    ServerOptions server;
    server.databasePath = options.at("--db");
    if (options.count("--address"))
        server.address = options.at("--address");
    server.port = static_cast<int>(number(options, "--port", 8080, 0, 65535));
    server.threads = static_cast<int>(number(options, "--threads", 64, 1, 1024));

    {
        // A new file gets the schema; a member-less herd book is worth a word.
        HerdBookStore store(server.databasePath, HerdBookStore::Access::ReadWrite);
        if (store.memberCount() == 0)
            std::cerr << "herdbook: " << server.databasePath
                      << " has no members yet; run 'herdbook generate' or 'herdbook add-member'\n";
    }

    // SIGINT and SIGTERM are taken by a thread of their own, which stops the
    // server in an orderly way; every other thread keeps them blocked.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);

    HerdBookServer http(server);
    const int port = http.bind();
    std::cout << "herdbook: serving " << server.databasePath << " on http://" << server.address
              << ":" << port << "/ (Ctrl+C stops)" << std::endl;

    std::thread waiter([&] {
        int received = 0;
        sigwait(&signals, &received);
        http.stop();
    });
    http.run();
    // run() also returns when listening fails; wake the waiter either way.
    pthread_kill(waiter.native_handle(), SIGTERM);
    waiter.join();
    std::cout << "herdbook: stopped" << std::endl;
    return 0;
}

int generate(int argc, char** argv)
{
    const auto options = parseOptions(argc, argv, {"--db", "--animals", "--seed"});
    GeneratorOptions generator;
    generator.databasePath = options.at("--db");
    generator.animals = static_cast<int>(
        number(options, "--animals", 100000, HerdBookGenerator::kMinAnimals, 5000000));
    generator.seed = static_cast<std::uint64_t>(number(options, "--seed", 20240331, 0, 2147483647));

    const auto start = std::chrono::steady_clock::now();
    const GenerationSummary summary = HerdBookGenerator(generator).generate();
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;

    std::cout << "herdbook: wrote " << generator.databasePath << ": " << summary.animals
              << " animals over " << summary.generations << " generations, data as of "
              << summary.dataDate << " (" << took.count() << " s)\n";
    std::cout << "Members (user code / password: owned animals, with full nine-generation"
                 " pedigrees):\n";
    for (const auto& m : summary.members)
        std::cout << "  " << m.userCode << " / " << m.password << ": " << m.ownedAnimals << ", "
                  << m.fullPedigrees << "  " << m.memberText << "\n";
    const auto& demo = summary.members.front();
    std::cout << "Demo member: user code \"" << demo.userCode << "\", password \"" << demo.password
              << "\"" << std::endl;
    return 0;
}

int addMember(int argc, char** argv)
{
    const auto options = parseOptions(argc, argv, {"--db", "--user", "--password", "--text"});
    if (!options.count("--user") || !options.count("--password"))
        throw UsageError("--user and --password are required");
    const std::string user = options.at("--user");
    const std::string password = options.at("--password");
    // The client's boxes take ten characters and send them trimmed of blanks.
    if (user.empty() || user.size() > 10 || password.size() > 10 || user.front() == ' ' ||
        user.back() == ' ' ||
        (!password.empty() && (password.front() == ' ' || password.back() == ' ')))
        throw UsageError("user code and password take at most 10 characters, without leading or"
                         " trailing blanks");
    HerdBookStore store(options.at("--db"), HerdBookStore::Access::ReadWrite);
    store.putMember(user, CredentialChecker::hashPassword(password),
                    options.count("--text") ? options.at("--text") : user);
    std::cout << "herdbook: member " << user << " saved" << std::endl;
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    const std::string command = argc > 1 ? argv[1] : "";
    try {
        if (command == "serve")
            return serve(argc, argv);
        if (command == "generate")
            return generate(argc, argv);
        if (command == "add-member")
            return addMember(argc, argv);
        if (command == "--help" || command == "-h" || command == "help") {
            std::cout << kUsage;
            return 0;
        }
        std::cerr << kUsage;
        return 2;
    } catch (const UsageError& e) {
        std::cerr << "herdbook: " << e.what() << "\n" << kUsage;
        return 2;
    } catch (const std::exception& e) {
        std::cerr << "herdbook: " << e.what() << "\n";
        return 1;
    }
}
