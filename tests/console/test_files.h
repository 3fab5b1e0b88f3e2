// Files of the console tests: written, read back, listed, and their permission bits.
#pragma once

#include <QtTest>

#ifndef _WIN32
#include <sys/stat.h>
#endif

inline void write_file(const QString &path, const QByteArray &data)
{
    QFile f(path);
    QVERIFY2(f.open(QIODevice::WriteOnly), qPrintable(path));
    QCOMPARE(f.write(data), data.size());
}

inline QByteArray read_file(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Every entry, hidden ones (temporary outputs) included.
inline QStringList entries(const QString &dir)
{
    QStringList l = QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    l.sort();
    return l;
}

#ifndef _WIN32
// The permission bits of the file a path names; -1 when there is none.
inline int mode_of(const QString &path)
{
    struct stat st {};
    return stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}
#endif

// The path of `name` in `dir`, as the console code takes paths.
inline std::string path_of(const QTemporaryDir &dir, const QString &name)
{
    return QFile::encodeName(dir.filePath(name)).toStdString();
}

// A fresh temporary folder, the current one while this lives; then the temporary files' folder is.
class InFreshFolder {
public:
    InFreshFolder() : entered_(dir_.isValid() && QDir::setCurrent(dir_.path())) {}
    ~InFreshFolder() { QDir::setCurrent(QDir::tempPath()); } // before the folder goes
    InFreshFolder(const InFreshFolder &) = delete;
    InFreshFolder &operator=(const InFreshFolder &) = delete;

    bool entered() const { return entered_; }
    QString path() const { return dir_.path(); }

private:
    QTemporaryDir dir_;
    bool entered_;
};
