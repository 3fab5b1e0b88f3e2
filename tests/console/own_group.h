// A group of the test's own, for the tests of outputs' groups: made with groupadd (as root, the
// only user that may), so that a second group is there whatever groups the test's user has, and
// removed at the end.
#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>

#include <grp.h>
#include <sys/types.h>
#include <unistd.h>

class OwnGroup {
public:
    OwnGroup() = default;
    OwnGroup(const OwnGroup &) = delete;
    OwnGroup &operator=(const OwnGroup &) = delete;
    ~OwnGroup() { remove(); }

    // Makes the group "qbxtest<pid>"; false when it cannot (not root, or groupadd failed).
    bool make()
    {
        if (geteuid() != 0)
            return false;
        const QByteArray name = "qbxtest" + QByteArray::number(getpid());
        QProcess add;
        add.start("groupadd", {QString::fromLatin1(name)});
        if (!add.waitForFinished(30000) || add.exitStatus() != QProcess::NormalExit || add.exitCode() != 0)
            return false;
        name_ = name;
        return true;
    }

    void remove()
    {
        if (!name_.isEmpty())
            QProcess::execute("groupdel", {QString::fromLatin1(name_)});
        name_.clear();
    }

    bool made() const { return !name_.isEmpty(); }

    gid_t id() const
    {
        const group *g = made() ? getgrnam(name_.constData()) : nullptr;
        return g ? g->gr_gid : gid_t(-1);
    }

private:
    QByteArray name_;
};
