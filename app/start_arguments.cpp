/*
 * Sorts the command-line words into one request: an action, its message and the files. Words are
 * read left to right, and the first one that decides an action ends the reading, so --version
 * --help prints the version. main() reads twice: before QApplication, when Qt's own options are
 * still among the words and a refusal counts only without a display, and again once Qt has taken
 * them.
 */
#include "app/start_arguments.h"

#include "app/app_identity.h"

namespace quarnel {

StartRequest readStartArguments(const QStringList& arguments)
{
    StartRequest request;
    bool options = true;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& word = arguments[i];
        // Only the first -- is dropped: from -- -x -- the files are -x and --.
        if (options && word == QLatin1String("--")) {
            options = false;
        } else if (options && (word == QLatin1String("--help") || word == QLatin1String("-h"))) {
            request.action = StartRequest::Action::ShowHelp;
            return request;
        } else if (options && word == QLatin1String("--version")) {
            request.action = StartRequest::Action::ShowVersion;
            return request;
        } else if (options && word == QLatin1String("--show-launcher-error") && i + 1 < arguments.size()) {
            // The next word is the message, whatever it looks like; as the last word, the option
            // falls through to the refusal below.
            request.action = StartRequest::Action::ShowLauncherError;
            request.message = arguments[i + 1];
            return request;
        } else if (options && word.startsWith(QLatin1Char('-')) && word != QLatin1String("-")) {
            // A lone - does not get here and becomes a file name.
            request.action = StartRequest::Action::RefuseOption;
            // The single arg() fills both %1 markers.
            request.message = QStringLiteral("quarnelbox: unknown option %1 (see quarnelbox --help; a file of "
                                             "that name is opened as ./%1 or after --)")
                                  .arg(word);
            return request;
        } else {
            request.files << word;
        }
    }
    return request;
}

QString helpText()
{
    return QStringLiteral(
        "Usage: quarnelbox [FILE]\n"
        "       quarnelbox --help | --version\n"
        "\n"
        "Opens the Quarnelbox window: split a file into numbered chunks, join them back, compare\n"
        "two files, and compute Adler-32 and Fletcher-32 checksums. FILE becomes the input file.\n"
        "\n"
        "  -h, --help     print this help and exit\n"
        "      --version  print the version and exit\n"
        "      --         end of the options: a file named -x or --help can follow\n"
        "Any other word starting with - before -- is refused (exit status 2).\n"
        "\n"
        "Qt's own options, such as -platform and -style, are taken as Qt documents them.\n"
        "The work is done by the console tools in the program folder's console/ folder; see\n"
        "quarnelbox(1).\n");
}

QString versionText()
{
    return QStringLiteral("quarnelbox (Quarnelbox) ") + applicationVersion() + QLatin1Char('\n');
}

}  // namespace quarnel
