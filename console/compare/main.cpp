// The compare tool: INPUT OTHER MODE SAVE compares two files byte to byte (Y) or by checksums (N).
#include "console/cli/args.h"
#include "console/cli/console_io.h"
#include "console/cli/errors.h"
#include "console/cli/printable.h"
#include "console/cli/tool_main.h"
#include "console/compare/compare.h"
#include "console/files/file_io.h"
#include "console/outputs/output_plan.h"

#include <memory>

using namespace quarnel;

namespace {

const ToolInfo kInfo{ConsoleTool::Compare, kCompareName + " [OPTION]... INPUT OTHER Y|N Y|N",
                     "compares INPUT with OTHER byte to byte (mode Y) or by size and checksums "
                     "(mode N); with save Y the report is also written to " + report_path("INPUT")};

int run(const std::vector<std::string> &args)
{
    const auto parsed = parse_compare(args);
    if (const std::optional<int> status = answer_or_start(kInfo, parsed))
        return *status;
    const CompareOptions &o = parsed.options;

    std::unique_ptr<TempOutput> out;
    const std::string reportPath = report_path(o.input);
    if (o.save) {
        // Unusable inputs are reported before asking anything. The report tells about both
        // files: no more readable than either.
        const InputFile first(o.input), second(o.other);
        out = open_destination(kCompareName, reportPath,
                               {source_input(first, "is the input itself; not overwriting it"),
                                source_input(second, "is the file to compare with; not overwriting it")});
    }
    const CompareResult result = compare_files(o.input, o.other, o.byteToByte);
    const std::string report = format_report(result);
    print_out(report);
    if (out) {
        write_text(out->fd(), reportPath, report);
        out->commit();
        print_out(kCompareName + ": report saved to " + shown_name(reportPath) + "\n");
    }
    return result.identical() ? kExitOk : kExitDifferent;
}

} // namespace

int main(int argc, char **argv) { return run_tool(kInfo, argc, argv, run); }
