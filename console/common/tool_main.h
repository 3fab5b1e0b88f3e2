// The shared frame of a tool's main(): signals, --help/--version, and errors as one line each.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace quarnel {

struct ToolInfo {
    const char *name;
    const char *usage;   // one line per command shape
    const char *summary; // one line about what the tool does
};

// Runs body(args) and turns a ToolError into "<name>: <message>" and its exit code.
int run_tool(const ToolInfo &info, int argc, char **argv,
             const std::function<int(const std::vector<std::string> &)> &body);

// For body(): prints "<name>: <error>" and the usage, returns kExitUsage.
int usage_error(const ToolInfo &info, const std::string &error);
void print_help(const ToolInfo &info);
void print_version(const ToolInfo &info);

} // namespace quarnel
