// The temporary files of a tool at work, by the names it gives them (".qbx-…", see
// console/outputs/leftovers.h): its outputs not yet in place, old files moved aside, its run lock.
#pragma once

#include "test_files.h"

#include <QString>
#include <QStringList>

// The temporary files and run locks in `dir`.
inline QStringList leftovers(const QString &dir)
{
    QStringList found;
    for (const QString &e : entries(dir))
        if (e.startsWith(".qbx-"))
            found << e;
    return found;
}

// How many finished chunks a split into `dir` has parked under temporary names so far; -1 once
// anything else but `input` is there (the split has begun to put its set in place).
inline int parked_chunks(const QString &dir, const QString &input)
{
    int parked = 0;
    for (const QString &e : entries(dir)) {
        if (e.startsWith(".qbx-") && e.endsWith(".part"))
            ++parked;
        else if (e.startsWith(".qbx-") && e.endsWith(".run")) // the split's lock while it lives
            continue;
        else if (e != input)
            return -1;
    }
    return parked;
}
