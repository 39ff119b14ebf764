/*
 * Turns the program's arguments into a CommandLine: either a window on an endpoint, or texts to
 * print with an exit status. parse walks the arguments once, from left to right. Help, version and
 * each error return at once through Ending or Refused. --server-host only changes the endpoint's
 * host, and Qt's own options are stepped over together with their values. The build must define
 * BRENVALE_VERSION, which version() returns for the --version line.
 */
#include "CommandLine.h"

#ifndef BRENVALE_VERSION
#error "BRENVALE_VERSION must be the project's version"
#endif

namespace {

const char Program[] = "brenvale";

// The options every Qt program takes (QGuiApplication and QApplication),
// with one or two dashes, as QApplication reads them after us.
constexpr const char* QtOptionsWithValue[] = {
    "platform",        "platformpluginpath", "platformtheme", "plugin",
    "qwindowgeometry", "qwindowicon",        "qwindowtitle",  "session",
    "display",         "geometry",           "style",         "stylesheet",
};
// These take their value only as "-name=value". A bare "-dialogs" falls through to the
// unknown-option refusal.
constexpr const char* QtOptionsWithValueAfterEquals[] = {"qmljsdebugger", "dialogs", "fontengine"};
// These are flags. "-reverse=1" carries a value, so it is refused as unknown.
constexpr const char* QtFlags[] = {"reverse", "widgetcount"};

// N is deduced from the array, so a list can grow without a separate count to keep in step.
template <std::size_t N>
bool OneOf(const QString& name, const char* const (&names)[N])
{
    for (const char* known : names) {
        if (name == QLatin1String(known))
            return true;
    }
    return false;
}

QString HelpText()
{
    // In the help text, %1 is the built-in host and %2 is the built-in base URL with a trailing
    // slash, so the user sees what --server-host leaves unchanged.
    const QString host = ServerEndpoint::builtIn().host;
    return QStringLiteral(
               "Uso: brenvale [--server-host HOST]\n"
               "\n"
               "Consultazione del Libro Genealogico dell'associazione Brenvale.\n"
               "\n"
               "Opzioni:\n"
               "  --server-host HOST  usa il server del libro genealogico su HOST invece di\n"
               "                      %1; schema, porta e percorsi restano quelli di\n"
               "                      %2\n"
               "  -h, --help          mostra questo aiuto ed esce\n"
               "  --version           mostra la versione ed esce\n"
               "\n"
               "Sono accettate anche le opzioni comuni dei programmi Qt (-platform, -style,\n"
               "-display, ...). Nulla viene salvato.\n")
        .arg(host, ServerEndpoint::builtIn().baseUrl() + QLatin1Char('/'));
}

CommandLine Ending(int status, const QString& out, const QString& err)
{
    CommandLine result;
    result.opensWindow = false;
    result.exitStatus = status;
    result.standardOutput = out;
    result.standardError = err;
    return result;
}

CommandLine Refused(const QString& reason)
{
    // A refusal writes nothing to standard output. Standard error gets "brenvale: <reason>" and a
    // hint to use --help, and the exit status is UsageError (2).
    return Ending(CommandLine::UsageError, QString(),
                  QLatin1String(Program) + QStringLiteral(": ") + reason +
                      QStringLiteral("\nPer le opzioni: brenvale --help\n"));
}

} // namespace

QString CommandLine::version()
{
    return QStringLiteral(BRENVALE_VERSION);
}

CommandLine CommandLine::parse(const QStringList& arguments)
{
    CommandLine result;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments.at(i);
        // Only options are accepted. A plain word, a lone "-" and "--" are all refused, so "--"
        // does not end the option list here.
        if (!argument.startsWith(QLatin1Char('-')) || argument == QLatin1String("-") ||
            argument == QLatin1String("--"))
            return Refused(QStringLiteral("argomento inatteso «%1»").arg(argument));

        // "--name", "-name", "--name=value", "-name=value".
        const QString bare = argument.mid(argument.startsWith(QLatin1String("--")) ? 2 : 1);
        // For example, "--server-host=db.local" gives bare "server-host=db.local" with '=' at
        // index 11, so name is "server-host" and the inline value is "db.local". "-style" gives
        // name "style" and no inline value.
        const qsizetype equals = bare.indexOf(QLatin1Char('='));
        const QString name = equals < 0 ? bare : bare.left(equals);
        const bool hasInlineValue = equals >= 0;
        // nextValue takes the inline value if there is one. Otherwise it consumes the next
        // argument by advancing i, so that argument is not read as an option on the next pass,
        // even if it starts with '-'. It returns false only when the list has ended.
        const auto nextValue = [&](QString* value) {
            if (hasInlineValue) {
                *value = bare.mid(equals + 1);
                return true;
            }
            if (i + 1 >= arguments.size())
                return false;
            *value = arguments.at(++i);
            return true;
        };

        // One or two dashes are stripped alike, so "-h", "--h", "-help" and "--help" all match.
        if (name == QLatin1String("help") || name == QLatin1String("h") ||
            name == QLatin1String("version")) {
            // "--version=x" and "--help=x" are refused rather than ignored.
            if (hasInlineValue)
                return Refused(QStringLiteral("l'opzione --%1 non vuole un valore").arg(name));
            if (name == QLatin1String("version"))
                return Ending(
                    0, QLatin1String(Program) + QLatin1Char(' ') + version() + QLatin1Char('\n'),
                    QString());
            return Ending(0, HelpText(), QString());
        }

        if (name == QLatin1String("server-host")) {
            QString text;
            if (!nextValue(&text))
                return Refused(QStringLiteral("l'opzione --server-host vuole il nome del server"));
            if (text.isEmpty())
                return Refused(
                    QStringLiteral("l'opzione --server-host vuole il nome del server, non un "
                                   "testo vuoto"));
            // An empty result from normalizedHost means the text was not accepted as a host. The
            // error message quotes the text as the user typed it.
            const QString host = ServerEndpoint::normalizedHost(text);
            if (host.isEmpty())
                return Refused(QStringLiteral("«%1» non è un nome di server né un indirizzo "
                                              "(porta, schema e percorso non si cambiano)")
                                   .arg(text));
            // A later --server-host replaces an earlier one; the last one on the line is used.
            result.endpoint.host = host;
            continue;
        }

        // The value is consumed and dropped here. QApplication reads these options from the
        // original argv itself.
        if (OneOf(name, QtOptionsWithValue)) {
            QString ignored;
            if (!nextValue(&ignored))
                return Refused(QStringLiteral("l'opzione %1 vuole un valore").arg(argument));
            continue;
        }
        if ((OneOf(name, QtOptionsWithValueAfterEquals) && hasInlineValue) ||
            (OneOf(name, QtFlags) && !hasInlineValue))
            continue;

        // This also catches Qt options written in the wrong form, such as a flag with "=value".
        return Refused(QStringLiteral("opzione sconosciuta «%1»").arg(argument));
    }
    // Reaching the end means no argument ended the run, so opensWindow stays true.
    return result;
}
