// quarnel_man_options WORK PAGE_IN PAGE_OUT: writes the man page PAGE_IN of the console tool whose
// folder in console/ is WORK to PAGE_OUT, with its line @QUARNEL_MAN_OPTIONS@ replaced by the
// tool's OPTIONS section from the option table (console/cli/options.h), so that a new row reaches
// the page with no other edit.
#include "common/console_tools.h"
#include "console/cli/help_text.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

using namespace quarnel;

namespace {

constexpr std::string_view kMarker = "@QUARNEL_MAN_OPTIONS@\n";

int fail(const std::string &text)
{
    std::fprintf(stderr, "quarnel_man_options: %s\n", text.c_str());
    return 1;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 4)
        return fail("usage: quarnel_man_options WORK PAGE_IN PAGE_OUT");
    const std::string work = argv[1];
    const ConsoleToolRow *tool = nullptr;
    for (const ConsoleToolRow &row : kConsoleTools)
        if (row.work == work)
            tool = &row;
    if (!tool)
        return fail("no console tool works in console/" + work);

    std::ifstream in(argv[2], std::ios::binary);
    std::string page((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!in.good() && !in.eof())
        return fail(std::string("cannot read ") + argv[2]);
    const size_t at = page.find(kMarker);
    if (at == std::string::npos || (at > 0 && page[at - 1] != '\n') ||
        page.find(kMarker, at + 1) != std::string::npos)
        return fail(std::string(argv[2]) + " does not have the line @QUARNEL_MAN_OPTIONS@ once");
    page.replace(at, kMarker.size(), options_manual(tool->tool));

    std::ofstream out(argv[3], std::ios::binary | std::ios::trunc);
    out << page;
    out.close();
    if (!out)
        return fail(std::string("cannot write ") + argv[3]);
    return 0;
}
