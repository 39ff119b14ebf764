#pragma once

#include "server/ServerEndpoint.h"

#include <QString>
#include <QStringList>

// What the command line asks of the client: open the window on a server, or
// print a text and end. It is read before any window or display connection
// exists, so --help and --version work where there is no screen. Nothing of
// it is stored.
struct CommandLine
{
    // An unknown option, a missing or empty value, a stray argument.
    static constexpr int UsageError = 2;

    // False: print the two texts and end with exitStatus.
    bool opensWindow = true;
    int exitStatus = 0;
    QString standardOutput;
    QString standardError;
    // The built-in server, or the host named by --server-host on the same
    // scheme, port and paths.
    ServerEndpoint endpoint = ServerEndpoint::builtIn();

    // arguments[0] is the program, as argv[0]. Read left to right: the first
    // --help, --version or error decides. Qt's own options (-platform,
    // -style, -session, ...) are let through for QApplication to take.
    static CommandLine parse(const QStringList& arguments);

    static QString version();
};
