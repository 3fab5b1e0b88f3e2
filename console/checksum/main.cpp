// The checksum tool: INPUT SAVE [OUTPUT], the Adler-32 and Fletcher-32 of a file, optionally saved;
// --check FILE, the files listed in a checksum file checked against it.
#include "console/checksum/checksum.h"
#include "console/checksum_file/checksum_file.h"
#include "console/cli/args.h"
#include "console/cli/console_io.h"
#include "console/cli/errors.h"
#include "console/cli/printable.h"
#include "console/cli/tool_main.h"
#include "console/files/paths.h"
#include "console/outputs/output_plan.h"
#include "console/sums/sum_file.h"

#include <memory>

using namespace quarnel;

namespace {

const ToolInfo kInfo{ConsoleTool::Checksum,
                     kChecksumName + " [OPTION]... INPUT Y OUTPUT | " + kChecksumName +
                         " [OPTION]... INPUT N | " + kChecksumName + " [OPTION]... --check FILE",
                     "prints the size, Adler-32 and Fletcher-32 of INPUT; with Y also saves them, "
                     "and the SHA-256 of INPUT, to OUTPUT as a tagged checksum file; with --check "
                     "FILE checks the files that FILE lists"};

int run(const std::vector<std::string> &args)
{
    const auto parsed = parse_checksum(args);
    if (const std::optional<int> status = answer_or_start(kInfo, parsed))
        return *status;
    const ChecksumOptions &o = parsed.options;
    if (!o.checkFile.empty())
        return verify_listed_files(o.checkFile);
    const bool printSha256 = parsed.given.has(Option::Sha256);

    InputFile in(o.input);
    // Created before the long read, so an unwritable folder is reported at once.
    std::unique_ptr<TempOutput> out;
    std::string savedName; // the input as the checksum file names it, relative to its folder
    if (o.save) {
        OutputPlan plan({o.output}, {}, {source_input(in, "is the input itself; not overwriting it")});
        savedName = portable_name(name_from_folder_of(in, o.output));
        plan.confirm(kChecksumName);
        out = plan.create(o.output);
    }

    // The saved file gives the written digests too, so that anyone can check the file with common
    // tools; --sha256 prints the SHA-256.
    const DigestSet printedDigests = printSha256 ? digest_bit(kSha256) : 0;
    const DigestSet digests = printedDigests | (out ? kWrittenDigests : 0);
    Progress progress(kChecksumName, in.size());
    const Sums sums = sum_file(in, &progress, digests);
    in.check_unchanged();
    const double secs = progress.finish();

    // Printed to a terminal, the name is escaped as names are shown (no control byte reaches
    // it); to a file or a pipe, and saved, it keeps its bytes but for the checksum file's own
    // escapes, so that sha256sum -c reads the lines back whatever the name. The lines printed
    // stay the three sums unless the SHA-256 is asked for.
    const FactSet printed = sum_facts() | facts_of_digests(printedDigests);
    const std::vector<ChecksumEntry> entry{{portable_name(o.input), sums, printed}};
    print_out(format_checksum_entries(entry, stdout_is_terminal() ? NameEscapes::Display : NameEscapes::File));
    if (out) {
        write_text(out->fd(), o.output,
                   format_checksum_entries({{savedName, sums, sum_facts() | facts_of_digests(kWrittenDigests)}}));
        out->commit();
    }
    // The summary on stderr: stdout holds the checksum lines alone, so that it can be saved and
    // read back with --check.
    print_err(kChecksumName + ": " + format_bytes(sums.size) +
              format_text(" checked in %.2f s (%s)", secs, format_rate(sums.size, secs).c_str()) +
              (out ? ", saved to " + shown_name(o.output) : "") + "\n");
    return kExitOk;
}

} // namespace

int main(int argc, char **argv) { return run_tool(kInfo, argc, argv, run); }
