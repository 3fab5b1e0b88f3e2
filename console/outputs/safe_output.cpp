#include "console/outputs/safe_output.h"

#include "console/cli/errors.h"
#include "console/cli/printable.h"
#include "console/cli/test_pause.h"
#include "console/files/paths.h"
#include "console/outputs/leftovers.h"

#include <functional>

namespace quarnel {

namespace {

std::vector<std::string> g_removed;
size_t g_committed = 0;

// ".qbx-RRRRRRRR-XXXXXXXX.part" in the folder of `beside` (leftovers.h): short whatever the
// length of the target's name.
std::string temp_name_beside(const std::string &beside) { return run_temp_name_beside(beside); }

// Calls make(name) with fresh temporary names beside `target` until one is not taken, and
// returns that name; when make fails otherwise, returns "" with its error.
std::string at_free_temp_name(const std::string &target,
                              const std::function<native::Error(const std::string &)> &make,
                              native::Error &error)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string name = temp_name_beside(target);
        error = make(name);
        if (!error.failed())
            return name;
        if (!error.already_exists())
            return {};
    }
    throw ToolError{kExitOutput, "cannot create a temporary file beside " + shown_name(target)};
}

} // namespace

const std::vector<std::string> &removed_outputs() { return g_removed; }

size_t committed_outputs() { return g_committed; }

TempOutput::TempOutput(const std::string &target, mode_t mode, bool mayReplace)
    : target_(target), mayReplace_(mayReplace)
{
    const std::string folder = folder_part(target);
    native::Error error = native::create_unnamed(folder.empty() ? "." : folder, mode, fd_);
    if (!error.failed())
        return;
    if (error.unsupported())
        temp_ = at_free_temp_name(
            target, [&](const std::string &name) { return native::create_new(name, mode, fd_); },
            error);
    if (temp_.empty())
        error.raise(kExitOutput, "cannot create a file in the folder of " + shown_name(target));
}

void TempOutput::keep_attributes(mode_t permits, uint32_t group)
{
    if (native::set_group(fd_, group).failed())
        permits &= ~mode_t(070);
    if (const native::Error error = native::set_permits(fd_, permits); error.failed())
        error.raise(kExitOutput, shown_name(target_));
}

TempOutput::~TempOutput() { discard(); }

void TempOutput::discard()
{
    if (done_)
        return;
    done_ = true;
    if (fd_ != kNoFile || !temp_.empty())
        g_removed.push_back(target_);
    if (fd_ != kNoFile)
        (void)native::close(fd_);
    fd_ = kNoFile;
    if (!temp_.empty())
        (void)native::remove(temp_);
}

void TempOutput::give_name()
{
    if (!temp_.empty() || fd_ == kNoFile)
        return;
    native::Error error;
    temp_ = at_free_temp_name(
        target_, [&](const std::string &name) { return native::name_unnamed(fd_, name); }, error);
    if (temp_.empty())
        error.raise(kExitOutput, shown_name(target_));
}

void TempOutput::close_file()
{
    if (fd_ == kNoFile)
        return;
    give_name();
    const NativeFile file = fd_;
    fd_ = kNoFile;
    if (const native::Error error = native::close(file); error.failed())
        finish_error(error);
}

void TempOutput::finish_error(const native::Error &error)
{
    discard();
    if (error.already_exists())
        throw ToolError{kExitNotReplaced, shown_name(target_) + ": appeared while working; not replaced"};
    error.raise(kExitOutput, shown_name(target_));
}

// What a commit did, step by step, so that every step can be taken back until the whole set is
// in place. An old file that an output replaces, or that the set no longer has, waits under a
// temporary name ("aside") until then.
class CommitJournal {
public:
    // Puts a finished output at its target. An old file there (which the user agreed to replace)
    // is exchanged with the new one in one step where the system can, else moved aside first.
    void place(TempOutput &out);
    // Moves an old file of the set aside; one that is gone already is fine.
    void move_aside(const std::string &old);

    bool empty() const { return steps_.empty(); }
    // Takes every step back, the last first; returns the names that could not be restored.
    std::vector<std::string> roll_back() const;
    // Once all is in place: removes the old files kept aside.
    void finish() const;

private:
    enum class Kind {
        Added,      // a new file at path
        Swapped,    // the new file at path, the old one exchanged into aside
        Replaced,   // the new file at path, the old one moved to aside before
        MovedAside, // an old file moved from path to aside
    };
    struct Step {
        Kind kind;
        std::string path;
        std::string aside;
    };
    void add(TempOutput &out);
    void replace_by_moving_aside(TempOutput &out);
    static bool undo(const Step &step);

    std::vector<Step> steps_;
};

void CommitJournal::place(TempOutput &out)
{
    const std::string &target = out.target_;
    bool placed = false;
    if (out.mayReplace_ && native::entry_exists(target)) {
        out.close_file(); // an exchange or a move needs the new file's name
        const native::Error swap = native::exchange(out.temp_, target);
        if (!swap.failed()) {
            steps_.push_back({Kind::Swapped, target, out.temp_});
            placed = true;
        } else if (swap.unsupported()) {
            replace_by_moving_aside(out);
            placed = true;
        } else if (!swap.not_found()) { // not found: the old entry went meanwhile
            out.finish_error(swap);
        }
    }
    if (!placed)
        add(out);
    out.temp_.clear();
    out.done_ = true;
}

void CommitJournal::add(TempOutput &out)
{
    const std::string &target = out.target_;
    // A named file is closed first (Windows renames no open file); an unnamed one is linked
    // through its descriptor, then closed.
    if (!out.temp_.empty())
        out.close_file();
    const native::Error error = out.temp_.empty() ? native::name_unnamed(out.fd_, target)
                                                  : native::move_new(out.temp_, target);
    if (error.failed())
        out.finish_error(error);
    steps_.push_back({Kind::Added, target, {}});
    if (out.fd_ != kNoFile) {
        const NativeFile file = out.fd_;
        out.fd_ = kNoFile;
        if (const native::Error closing = native::close(file); closing.failed())
            closing.raise(kExitOutput, shown_name(target));
    }
}

void CommitJournal::replace_by_moving_aside(TempOutput &out)
{
    const std::string &target = out.target_;
    std::string aside = temp_name_beside(target);
    if (const native::Error error = native::move_new(target, aside); error.failed()) {
        if (!error.not_found())
            out.finish_error(error);
        aside.clear(); // the old entry went meanwhile
    }
    if (const native::Error error = native::move_new(out.temp_, target); error.failed()) {
        if (!aside.empty() && native::move_new(aside, target).failed())
            steps_.push_back({Kind::MovedAside, target, aside}); // tried again, then reported
        out.finish_error(error);
    }
    steps_.push_back({aside.empty() ? Kind::Added : Kind::Replaced, target, aside});
}

void CommitJournal::move_aside(const std::string &old)
{
    const std::string aside = temp_name_beside(old);
    if (const native::Error error = native::move_new(old, aside); !error.failed())
        steps_.push_back({Kind::MovedAside, old, aside});
    else if (!error.not_found())
        throw ToolError{kExitOutput, shown_name(old) + ": could not remove the old file: " + error.text()};
}

bool CommitJournal::undo(const Step &step)
{
    switch (step.kind) {
    case Kind::Added:
        return !native::remove(step.path).failed();
    case Kind::Swapped:
        if (native::exchange(step.aside, step.path).failed())
            return false;
        (void)native::remove(step.aside); // the new file, now under the temporary name
        return true;
    case Kind::Replaced:
        return !native::remove(step.path).failed() && !native::move_new(step.aside, step.path).failed();
    case Kind::MovedAside:
        return !native::move_new(step.aside, step.path).failed();
    }
    return false;
}

std::vector<std::string> CommitJournal::roll_back() const
{
    std::vector<std::string> notRestored;
    for (auto it = steps_.rbegin(); it != steps_.rend(); ++it)
        if (!undo(*it))
            notRestored.push_back(it->path);
    return notRestored;
}

void CommitJournal::finish() const
{
    for (const Step &step : steps_)
        if (!step.aside.empty())
            (void)native::remove(step.aside);
}

namespace {

// Runs the steps of a commit; when one throws, takes back what the journal holds.
template <typename Steps>
void commit_with(const std::vector<TempOutput *> &outputs, Steps steps)
{
    CommitJournal journal;
    try {
        steps(journal);
    } catch (ToolError &e) {
        const std::vector<std::string> notRestored = journal.roll_back();
        for (TempOutput *out : outputs)
            out->discard();
        if (!notRestored.empty())
            e.message += "; the files on disk are not usable as they stand: " +
                         name_list(notRestored) + " could not be restored";
        else if (!journal.empty())
            e.message += "; nothing was changed";
        release_run_locks(); // no temporary name of this run is left (but those not restored)
        throw;
    }
    journal.finish();
    release_run_locks();
    g_committed += outputs.size();
}

} // namespace

void TempOutput::commit()
{
    // One file: an old one at the target is exchanged with it in one step where the system can.
    commit_with({this}, [&](CommitJournal &journal) { journal.place(*this); });
}

void commit_set(std::vector<TempOutput *> outputs, const std::vector<std::string> &remove)
{
    commit_with(outputs, [&](CommitJournal &journal) {
        TempOutput *entry = outputs.empty() ? nullptr : outputs.back();
        if (entry && entry->mayReplace_ && native::entry_exists(entry->target_))
            journal.move_aside(entry->target_);
        for (const std::string &old : remove)
            journal.move_aside(old);
        test_pause("set-moved-aside");
        for (TempOutput *out : outputs) {
            journal.place(*out);
            if (out == outputs.front() && outputs.size() > 1)
                test_pause("set-first-placed");
        }
    });
}

} // namespace quarnel
