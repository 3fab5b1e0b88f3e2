#include "console/cli/tool_main.h"

#include "common/console_tools.h"

#include "console/cli/console_io.h"
#include "console/cli/errors.h"
#include "console/cli/interrupt.h"
#include "console/cli/printable.h"
#include "console/files/safe_output.h"

#include <cstdio>
#include <exception>

#ifndef QUARNEL_VERSION
#error "QUARNEL_VERSION comes from project() in the top-level CMakeLists.txt"
#endif

namespace quarnel {

int usage_error(const ToolInfo &info, const std::string &error)
{
    std::fprintf(stderr, "%s: %s\nusage: %s\n(%s --help tells more)\n", info.name.c_str(),
                 error.c_str(), info.usage.c_str(), info.name.c_str());
    return kExitUsage;
}

void print_help(const ToolInfo &info)
{
    const std::string compare(console_tool_name(ConsoleTool::Compare));
    std::printf("%s: %s\n\nusage: %s\n\n"
                "Exit status: 0 done, 1 files differ (%s), 2 bad command line, 3 input\n"
                "missing or unreadable, 4 output not written, 5 checksum mismatch, 6 existing\n"
                "output not replaced, 7 done and outputs kept but standard output not written,\n"
                "130 interrupted. Partial outputs are never left behind.\n",
                info.name.c_str(), info.summary.c_str(), info.usage.c_str(), compare.c_str());
}

void print_version(const ToolInfo &info)
{
    std::printf("%s (Quarnelbox) %s\n", info.name.c_str(), QUARNEL_VERSION);
}

namespace {

// body(args), with a ToolError turned into one line and its status.
int run_body(const ToolInfo &info, const std::vector<std::string> &args,
             const std::function<int(const std::vector<std::string> &)> &body)
{
    try {
        const int rc = body(args);
        if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
            // A closed or broken stdout loses only the report: a status of its own, so that the
            // caller does not take kept outputs for missing ones.
            std::fprintf(stderr, "%s: cannot write to standard output; the work is done%s\n",
                         info.name.c_str(), rc == kExitOk ? " and its outputs kept" : "");
            return rc == kExitOk ? kExitStdout : rc;
        }
        return rc;
    } catch (const ToolError &e) {
        std::fflush(stdout);
        if (e.code == kExitInterrupted) {
            // Nothing to say when nothing was under way.
            if (!removed_outputs().empty())
                std::fprintf(stderr, "%s: interrupted; removed the unfinished %s\n",
                             info.name.c_str(), name_list(removed_outputs()).c_str());
            return e.code;
        }
        std::fprintf(stderr, "%s: %s\n", info.name.c_str(), printable(e.message, 65536).c_str());
        return e.code;
    } catch (const std::exception &e) {
        std::fprintf(stderr, "%s: %s\n", info.name.c_str(), e.what());
        return kExitOutput;
    }
}

} // namespace

int run_tool(const ToolInfo &info, int argc, char **argv,
             const std::function<int(const std::vector<std::string> &)> &body)
{
    install_interrupt_handlers();
    prepare_console_streams();
    const int status = run_body(info, command_line_words(argc, argv), body);
    hold_own_console(info.name.c_str(), status);
    return status;
}

} // namespace quarnel
