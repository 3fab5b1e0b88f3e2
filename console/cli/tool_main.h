// The shared frame of a tool's main(): signals, --help/--version, the shared options, and errors
// as one line each.
#pragma once

#include "console/cli/args.h"
#include "console/cli/errors.h"
#include "console/cli/options.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace quarnel {

struct ToolInfo {
    ConsoleTool tool;
    std::string usage;   // the command shapes, " | " between them
    std::string summary; // one line about what the tool does

    // The program's name, from the tool table (common/console_tools.h).
    std::string name() const { return std::string(console_tool_name(tool)); }
};

// Runs body(args) and turns a ToolError into "<name>: <message>" and its exit code.
int run_tool(const ToolInfo &info, int argc, char **argv,
             const std::function<int(const std::vector<std::string> &)> &body);

// A line on stderr from inside the work, "<name>: <text>", for what the user should know but that
// changes no result (the name of the tool that run_tool() runs).
void print_note(const std::string &text);

// For body(): prints "<name>: <error>" and the usage, returns kExitUsage.
int usage_error(const ToolInfo &info, const std::string &error);
void print_help(const ToolInfo &info);
void print_version(const ToolInfo &info);

// Puts the options that every tool takes alike into effect for the run: --yes for the outputs'
// question, --quiet for the progress line.
void put_shared_options_in_effect(const GivenOptions &given);

// For body(): answers --help, --version and a malformed command line from a parse result (with
// `special` and `error`) and returns the exit status then; when the tool has work to do, puts
// the shared options into effect and returns nothing.
template <typename Parsed>
std::optional<int> answer_or_start(const ToolInfo &info, const Parsed &parsed)
{
    if (parsed.special == Special::Help)
        return print_help(info), kExitOk;
    if (parsed.special == Special::Version)
        return print_version(info), kExitOk;
    if (!parsed.error.empty())
        return usage_error(info, parsed.error);
    put_shared_options_in_effect(parsed.given);
    return std::nullopt;
}

} // namespace quarnel
