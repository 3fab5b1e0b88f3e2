// Fixtures shared by the skin tests: a temporary current directory, small files, fake pictures.
#pragma once

#include "operations/tools.h"
#include "paths/file_name_bytes.h"
#include "skins/skin_loader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

#include <chrono>
#include <future>
#include <memory>
#include <thread>

namespace quarnel::test {

inline const QByteArray kPngSignature("\x89PNG\r\n\x1a\n", 8);

// Rows whose bytes are not UTF-8 expect Windows-1252 as the ANSI code page on Windows, where
// such text is read in that code page.
inline bool ansiCodePageUnlike1252For(const QByteArray& content)
{
#ifdef Q_OS_WIN
    return !isWellFormedUtf8(content) && QString::fromLocal8Bit("\xfc\xe9") != QString::fromUtf8("\xc3\xbc\xc3\xa9");
#else
    Q_UNUSED(content);
    return false;
#endif
}

// Makes a temporary folder the current directory for one test function.
class CurrentDirScope {
public:
    CurrentDirScope() : previous_(QDir::currentPath()) {}
    ~CurrentDirScope() { QDir::setCurrent(previous_); }
    bool enter() { return dir_.isValid() && QDir::setCurrent(dir_.path()); }

private:
    QString previous_;
    QTemporaryDir dir_;
};

// The base of the skin test classes: each test function runs in a fresh temporary current
// directory.
class SkinTest : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        cwd_ = std::make_unique<CurrentDirScope>();
        QVERIFY(cwd_->enter());
    }
    void cleanup() { cwd_.reset(); }

private:
    std::unique_ptr<CurrentDirScope> cwd_;
};

inline bool writeFile(const QString& path, const QByteArray& bytes)
{
    const QFileInfo info(path);
    if (!QDir().mkpath(info.path()))
        return false;
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

inline QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// A picture file that the fake accepts; `tag` tells pictures apart.
inline QByteArray pngBytes(const QByteArray& tag) { return kPngSignature + tag; }

// Writes skin files named by `prefix` + name: skin.txt with `text` (none when null) and, for each
// name in `pictures`, a picture file. A name ending in "!" gets a file that is not a PNG.
inline bool writeSkin(const QString& prefix, const QByteArray& text, const QStringList& pictures)
{
    if (!text.isNull() && !writeFile(prefix + QStringLiteral("skin.txt"), text))
        return false;
    for (QString name : pictures) {
        const bool broken = name.endsWith(QLatin1Char('!'));
        if (broken)
            name.chop(1);
        const QByteArray bytes = broken ? QByteArray("GIF89a not a png") : pngBytes(name.toUtf8());
        if (!writeFile(prefix + name, bytes))
            return false;
    }
    return true;
}

// A skin's picture buttons, one a tool.
inline constexpr int kButtons = int(kTools.size());

inline QStringList allSkinPictures()
{
    QStringList names{QStringLiteral("skin.png")};
    for (const ButtonLookRow& row : kButtonLooks)
        for (int number = 1; number <= kButtons; ++number)
            names << buttonPictureName(number, row.look);
    return names;
}

// Runs `work`, which opens a FIFO that has no writer. A `work` still blocked after a few
// seconds cannot be cancelled, so the test program is stopped with a clear message instead of hanging.
template <class Work>
void mustNotWaitOnFifo(const char* what, Work work)
{
    auto done = std::make_shared<std::promise<void>>();
    std::future<void> finished = done->get_future();
    std::thread([work, done] {
        work();
        done->set_value();
    }).detach();
    if (finished.wait_for(std::chrono::seconds(5)) != std::future_status::ready)
        qFatal("%s blocked on a FIFO", what);
}

// The picture controls: the background and a button a tool. A load succeeds when the file exists and starts with the PNG
// signature; a failed load keeps the old picture. `shown` holds what each control shows,
// `attempts` every load in order.
class FakePictures : public SkinPictures {
public:
    static constexpr const char* kBuiltIn = "built-in";

    FakePictures()
    {
        shown[QStringLiteral("bg")] = QLatin1String(kBuiltIn);
        for (int number = 1; number <= kButtons; ++number)
            shown[QStringLiteral("btn%1").arg(number)] = QLatin1String(kBuiltIn);
    }

    bool loadBackground(const QString& path) override { return load(QStringLiteral("bg"), path); }
    bool loadButton(int number, const QString& path) override
    {
        return load(QStringLiteral("btn%1").arg(number), path);
    }

    QMap<QString, QString> shown;
    QStringList attempts;

private:
    bool load(const QString& control, const QString& path)
    {
        attempts << control + QLatin1Char(' ') + path;
        QFile file(path);
        if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly)
            || file.read(kPngSignature.size()) != kPngSignature)
            return false;
        shown[control] = path;
        return true;
    }
};

}  // namespace quarnel::test
