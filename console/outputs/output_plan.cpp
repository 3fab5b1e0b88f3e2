/*
 * Turns a list of wanted outputs into temporary files that may later take their places, and
 * settles who may read them. Constructing a plan clears files of dead runs and refuses bad
 * targets; confirm() then asks about what exists and records the agreed names; create() opens one
 * temporary output per target, with permissions and group bounded by the inputs. The recorded
 * names link the last two steps: a target that was not agreed to gets an output that will not
 * replace anything. Writing and committing the files is left to TempOutput.
 */
#include "console/outputs/output_plan.h"

#include "console/cli/console_io.h"
#include "console/cli/errors.h"
#include "console/cli/interrupt.h"
#include "console/cli/printable.h"
#include "console/files/paths.h"
#include "console/outputs/leftovers.h"

namespace quarnel {

namespace {

// Throws when target may not be written: a device, a stream of a file (Windows), a folder, a name
// too long, or one of the inputs. Nothing is asked before this.
void check_target(const std::string &target, const std::vector<KeptInput> &inputs)
{
    if (is_device_name(target))
        throw ToolError{kExitOutput, shown_name(target) + ": is a device; give a file name for the output"};
    if (is_stream_name(target))
        throw ToolError{kExitOutput, shown_name(target) + ": is a stream of a file to Windows, not a "
                                                          "file; give a file name without \":\" for the output"};
    const EntryInfo entry = look_up(target);
    const std::string name = file_name_part(target);
    if (entry.folder || name.empty() || name == "." || name == "..")
        throw ToolError{kExitOutput, shown_name(target) + ": is a folder; give a file name for the output"};
    // Never replaced by a regular file, even after a yes (sumtally f Y /dev/null as root).
    if (entry.special)
        throw ToolError{kExitOutput, shown_name(target) + ": is a device or a FIFO, not a regular file; give a "
                                                          "file name for the output"};
    // The name test also covers an input without an id, one that does not exist yet; the id test
    // catches the same file reached by another name.
    for (const KeptInput &in : inputs)
        if (target == in.path || (entry.found && in.id && *in.id == entry.id))
            throw ToolError{kExitUsage, shown_name(target) + ": " + in.refusal};
    if (const native::Error error = native::check_name_length(target); error.failed())
        error.raise(kExitOutput, shown_name(target));
}

} // namespace

KeptInput source_input(const InputFile &in, const char *refusal)
{
    return {in.path(), in.id(), refusal, in.mode(), in.group()};
}

namespace {

// What the inputs allow an output made from them.
mode_t inputs_permit(const std::vector<KeptInput> &inputs)
{
    // Starts with every bit set, so no inputs means no limit. Inputs of 0755 and 0640 leave 0640.
    mode_t mode = 07777;
    for (const KeptInput &in : inputs)
        mode &= in.permits;
    return mode;
}

} // namespace

// The 0666 keeps execute bits off new outputs: a single input of 0755 gives 0644.
mode_t output_mode(const std::vector<KeptInput> &inputs) { return 0666 & inputs_permit(inputs); }

bool group_may_read(uint32_t group, const std::vector<KeptInput> &inputs)
{
    // An input that everyone may read passes for any group; one of 0640 passes only for its own.
    // With no inputs the answer is yes.
    for (const KeptInput &in : inputs)
        if (!(in.permits & 0004) && !(in.group == group && (in.permits & 0040)))
            return false;
    return true;
}

OutputPlan::OutputPlan(std::vector<std::string> targets, std::vector<std::string> stale,
                       const std::vector<KeptInput> &inputs)
    : targets_(std::move(targets)), stale_(std::move(stale)), mode_(output_mode(inputs)),
      permitted_(inputs_permit(inputs))
{
    // Names are left empty because a KeptInput only views its path, and the caller's string may be
    // gone when create() reads this list.
    for (const KeptInput &in : inputs)
        readers_.push_back({{}, {}, "", in.permits, in.group});
    // The files that a killed run of the same first output left go now.
    if (!targets_.empty()) {
        const std::string first = file_name_part(targets_.front());
        // Must come before create(): a lock file is written with the label at the moment it is
        // taken, and a later run recognises it by that text.
        set_run_label(first);
        remove_leftovers(folder_part(targets_.front()), first);
    }
    for (const std::string &t : targets_)
        check_target(t, inputs);
    for (const std::string &s : stale_)
        check_target(s, inputs);
}

std::vector<std::string> OutputPlan::existing() const
{
    std::vector<std::string> existing;
    for (const std::string &t : targets_)
        if (entry_exists(t))
            existing.push_back(t);
    // Stale files are added without looking whether they exist, so the caller should pass only
    // ones that do; otherwise the question names and counts absent files.
    existing.insert(existing.end(), stale_.begin(), stale_.end());
    return existing;
}

void OutputPlan::confirm(const std::string &tool)
{
    // One list serves both the question and the permission, so a file that appears after this
    // point is not covered by the yes.
    const std::vector<std::string> agreed = existing();
    confirm_replace(tool, agreed);
    mayReplace_.insert(agreed.begin(), agreed.end());
}

std::unique_ptr<TempOutput> OutputPlan::create(const std::string &target) const
{
    const bool mayReplace = mayReplace_.count(target) > 0;
    auto out = std::make_unique<TempOutput>(target, mode_, mayReplace);
    // An old file that has gone since the yes is not found here, and the output is then treated as
    // new.
    const EntryInfo old = mayReplace ? look_up(target) : EntryInfo{};
    if (old.found && !old.folder) {
        // As cp does: a replaced file keeps its permissions and group, yet is never more open
        // than the inputs allow.
        settle_group(*out, old.permits & 0777 & permitted_, old.group);
        return out;
    }
    // A new file takes its group from the process or from a set-group-ID folder.
    native::FileFacts made;
    if (const native::Error error = native::facts(out->fd(), made); error.failed())
        error.raise(kExitOutput, shown_name(target));
    // The permissions passed on are those the file really got, with the umask already applied,
    // because settle_group() sets them exactly.
    if (!group_may_read(made.group, readers_))
        settle_group(*out, made.permits, made.group);
    return out;
}

void OutputPlan::settle_group(TempOutput &out, mode_t permits, uint32_t group) const
{
    if (!group_may_read(group, readers_)) {
        // The inputs' own group where they share one: the output is then as readable as they.
        std::optional<uint32_t> shared;
        bool one = true;
        // Only inputs closed to others matter here. Two of group 20 give 20; groups 20 and 30
        // share none, so 0660 becomes 0600. A shared group still fails the check below if an input
        // is 0600.
        for (const KeptInput &in : readers_)
            if (!(in.permits & 0004)) {
                one = one && (!shared || *shared == in.group);
                shared = in.group;
            }
        if (one && shared && group_may_read(*shared, readers_))
            group = *shared;
        else
            permits &= ~mode_t(070);
    }
    out.keep_attributes(permits, group);
}

std::unique_ptr<TempOutput> open_destination(const std::string &tool, const std::string &target,
                                             const std::vector<KeptInput> &inputs)
{
    OutputPlan plan({target}, {}, inputs);
    plan.confirm(tool);
    return plan.create(target);
}

bool is_yes(std::string answer)
{
    // " Yes\r" is cut to "Yes" and lowered to "yes"; an empty or blank line becomes "", which is a
    // no.
    const size_t first = answer.find_first_not_of(" \t\r");
    const size_t last = answer.find_last_not_of(" \t\r");
    answer = first == std::string::npos ? std::string() : answer.substr(first, last - first + 1);
    for (char &c : answer)
        c = char(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return answer == "y" || answer == "yes";
}

namespace {
bool g_replaceWithoutAsking = false; // set once, before any thread starts
} // namespace

void replace_without_asking() { g_replaceWithoutAsking = true; }

void confirm_replace(const std::string &tool, const std::vector<std::string> &existing)
{
    // Returning here counts as a yes for OutputPlan::confirm(), which then records the whole list.
    if (existing.empty() || g_replaceWithoutAsking)
        return;
    std::string what = shown_name(existing.front());
    if (existing.size() > 1)
        what += " and " + std::to_string(existing.size() - 1) + " more file" +
                (existing.size() > 2 ? "s" : "");
    const std::string verb = existing.size() > 1 ? " exist" : " exists";
    if (!stdin_is_terminal())
        throw ToolError{kExitNotReplaced,
                        what + verb + "; not replaced without a yes on the console (no terminal to ask)"};
    std::string question;
    // With 12 files, ten are listed and the next line says "... and 2 more".
    for (size_t i = 0; i < existing.size() && i < 10; ++i)
        question += tool + ": " + shown_name(existing[i]) + " exists\n";
    if (existing.size() > 10)
        question += tool + ": ... and " + std::to_string(existing.size() - 10) + " more\n";
    print_question(question + tool + ": replace " + (existing.size() > 1 ? "them" : "it") + "? [y/N] ");
    const std::optional<std::string> answer = read_answer_line();
    check_interrupted();
    // No answer at all is treated like a no.
    if (answer && is_yes(*answer))
        return;
    throw ToolError{kExitNotReplaced, what + verb + "; not replaced"};
}

} // namespace quarnel
