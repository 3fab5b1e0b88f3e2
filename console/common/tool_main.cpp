/*
 * Runs a tool's body and turns its result or a caught exception into an exit code, with the
 * exception reported on stderr under the tool's name. The interrupt handlers are installed before
 * the body starts. Usage errors go to stderr too, while help and version go to stdout.
 */
#include "console/common/tool_main.h"

#include "console/common/errors.h"
#include "console/common/interrupt.h"

#include <cstdio>
#include <exception>

#ifndef QUARNEL_VERSION
#define QUARNEL_VERSION "0"
#endif

namespace quarnel {

int usage_error(const ToolInfo &info, const std::string &error)
{
    std::fprintf(stderr, "%s: %s\nusage: %s\n(%s --help tells more)\n", info.name, error.c_str(),
                 info.usage, info.name);
    return kExitUsage;
}

void print_help(const ToolInfo &info)
{
    std::printf("%s: %s\n\nusage: %s\n\n"
                "Exit status: 0 done, 1 files differ (twinscan), 2 bad command line, 3 input\n"
                "missing or unreadable, 4 output not written, 5 checksum mismatch, 6 existing\n"
                "output not replaced, 130 interrupted. Partial outputs are never left behind.\n",
                info.name, info.summary, info.usage);
}

void print_version(const ToolInfo &info)
{
    std::printf("%s (Quarnelbox) %s\n", info.name, QUARNEL_VERSION);
}

int run_tool(const ToolInfo &info, int argc, char **argv,
             const std::function<int(const std::vector<std::string> &)> &body)
{
    install_interrupt_handlers();
    const std::vector<std::string> args(argv + 1, argv + argc);
    try {
        const int rc = body(args);
        // Buffered output may fail only here, on a full disk for example. That turns success into
        // kExitOutput, but any other code from the body is kept.
        if (std::fflush(stdout) != 0) {
            std::fprintf(stderr, "%s: cannot write to standard output\n", info.name);
            return rc == kExitOk ? kExitOutput : rc;
        }
        return rc;
    } catch (const ToolError &e) {
        // Brings out what was already printed before the error line.
        std::fflush(stdout);
        std::fprintf(stderr, "%s: %s\n", info.name, e.message.c_str());
        return e.code;
    } catch (const std::exception &e) {
        std::fprintf(stderr, "%s: %s\n", info.name, e.what());
        return kExitOutput;
    }
}

} // namespace quarnel
