#include "console/cli/tool_main.h"

#include "common/console_tools.h"

#include "console/cli/console_io.h"
#include "console/cli/errors.h"
#include "console/cli/help_text.h"
#include "console/cli/interrupt.h"
#include "console/cli/printable.h"
#include "console/cli/progress.h"
#include "console/outputs/leftovers.h"
#include "console/outputs/output_plan.h"
#include "console/outputs/safe_output.h"

#include <exception>
#include <new>

#ifndef QUARNEL_VERSION
#error "QUARNEL_VERSION comes from project() in the top-level CMakeLists.txt"
#endif

namespace quarnel {

namespace {
std::string g_toolName; // of the tool that run_tool() runs
} // namespace

void print_note(const std::string &text) { print_err(g_toolName + ": " + text + "\n"); }

int usage_error(const ToolInfo &info, const std::string &error)
{
    print_err(info.name() + ": " + printable_text(error, 65536) + "\nusage: " + info.usage + "\n(" +
              info.name() + " --help tells more)\n");
    return kExitUsage;
}

namespace {
// Of --help's text.
constexpr std::size_t kHelpWidth = 78;
} // namespace

void print_help(const ToolInfo &info)
{
    print_out(info.name() + ": " + info.summary + "\n\nusage: " + info.usage + "\n\n" +
              options_help(info.tool, kHelpWidth) + "\n" +
              exit_status_help(console_tool_name(ConsoleTool::Compare), kHelpWidth));
}

void put_shared_options_in_effect(const GivenOptions &given)
{
    if (given.has(Option::Yes))
        replace_without_asking();
    if (given.has(Option::Quiet))
        hide_progress();
}

void print_version(const ToolInfo &info)
{
    print_out(info.name() + " (Quarnelbox) " QUARNEL_VERSION "\n");
}

namespace {

// body(args), with a ToolError turned into one line and its status.
int run_body(const ToolInfo &info, const std::vector<std::string> &args,
             const std::function<int(const std::vector<std::string> &)> &body)
{
    try {
        const int rc = body(args);
        if (!standard_output_ok()) {
            // A closed or broken stdout loses only the report: a status of its own, so that the
            // caller does not take kept outputs for missing ones.
            // "Outputs kept" only where there are some.
            const bool kept = rc == kExitOk && committed_outputs() > 0;
            print_err(info.name() + ": cannot write to standard output; the work is done" +
                      (kept ? " and its outputs kept\n" : "\n"));
            return rc == kExitOk ? kExitStdout : rc;
        }
        return rc;
    } catch (const ToolError &e) {
        (void)standard_output_ok();
        if (e.code == kExitInterrupted) {
            // Nothing to say when nothing was under way.
            if (!removed_outputs().empty())
                print_err(info.name() + ": interrupted; removed the unfinished " +
                          name_list(removed_outputs()) + "\n");
            return e.code;
        }
        // Names in the message are shown already (shown_name); this keeps any other text in
        // the message from reaching the terminal raw.
        print_err(info.name() + ": " + printable_text(e.message, 65536) + "\n");
        return e.code;
    } catch (const std::bad_alloc &) {
        // One line that says what ran out (the partial outputs are gone already).
        print_err(info.name() + ": out of memory (a memory limit such as ulimit -v?); nothing more was written\n");
        return kExitOutput;
    } catch (const std::exception &e) {
        print_err(info.name() + ": " + printable_text(e.what()) + "\n");
        return kExitOutput;
    }
}

} // namespace

int run_tool(const ToolInfo &info, int argc, char **argv,
             const std::function<int(const std::vector<std::string> &)> &body)
{
    g_toolName = info.name();
    install_interrupt_handlers();
    prepare_console_streams();
    const int status = run_body(info, command_line_words(argc, argv), body);
    release_run_locks();
    hold_own_console(info.name().c_str(), status);
    return status;
}

} // namespace quarnel
