// The environment that every test program runs in (test_environment.h): set before main()
// whatever the caller's (CMake starts this test with a display, a desktop, a locale and a TERM
// of its own), and restored after a test's changes.
#include "tests/common/test_environment.h"

#include <QDir>
#include <QFileInfo>
#include <QtTest>

using quarnel::testing::restoreTestEnvironment;
using quarnel::testing::testHome;

// Compares what the process environment holds when a test starts with fixed values, then changes
// it and asks for it back. Variables are checked row by row, as a value or as unset, and the
// folder test follows the home path from testHome() through HOME and Qt to the XDG folders below
// it. The last test calls restoreTestEnvironment() itself in mid-test, so its changes do not reach
// a later one. QTEST_APPLESS_MAIN makes no application object, so none can touch the variables
// first.
class TestTestEnvironment : public QObject {
    Q_OBJECT
private slots:
    void setBeforeMain_data();
    void setBeforeMain();
    void homeIsTheProgramsOwn();
    void restoredAfterATest();
};

void TestTestEnvironment::setBeforeMain_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QByteArray>("value");  // null: unset
    QTest::newRow("platform") << QByteArray("QT_QPA_PLATFORM") << QByteArray("offscreen");
    QTest::newRow("no X11 display") << QByteArray("DISPLAY") << QByteArray();
    QTest::newRow("no Wayland display") << QByteArray("WAYLAND_DISPLAY") << QByteArray();
    QTest::newRow("no scale") << QByteArray("QT_SCALE_FACTOR") << QByteArray();
#ifndef Q_OS_WIN
    QTest::newRow("locale") << QByteArray("LC_ALL") << QByteArray("C.UTF-8");
    QTest::newRow("no language list") << QByteArray("LANGUAGE") << QByteArray();
    QTest::newRow("terminal") << QByteArray("TERM") << QByteArray("dumb");
    QTest::newRow("no desktop") << QByteArray("XDG_CURRENT_DESKTOP") << QByteArray();
    QTest::newRow("no session") << QByteArray("DESKTOP_SESSION") << QByteArray();
    QTest::newRow("no session type") << QByteArray("XDG_SESSION_TYPE") << QByteArray();
#endif
}

void TestTestEnvironment::setBeforeMain()
{
    QFETCH(QByteArray, name);
    QFETCH(QByteArray, value);
    QCOMPARE(qgetenv(name.constData()), value);
    // A null and an empty QByteArray compare equal, so the line above passes for a variable set to
    // nothing; this one tells the two apart.
    QCOMPARE(qEnvironmentVariableIsSet(name.constData()), !value.isNull());
}

void TestTestEnvironment::homeIsTheProgramsOwn()
{
#ifdef Q_OS_WIN
    QSKIP("Windows keeps no XDG folders");
#else
    const QString home = testHome();
    QVERIFY(QFileInfo(home).isDir());
    QCOMPARE(qEnvironmentVariable("HOME"), home);
    QCOMPARE(QDir::homePath(), home);
    for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME", "XDG_RUNTIME_DIR"}) {
        const QString folder = qEnvironmentVariable(name);
        // The slash keeps a sibling out: with home /tmp/a, the folder /tmp/ab/c would pass a bare
        // prefix test.
        QVERIFY2(folder.startsWith(home + QLatin1Char('/')) && QFileInfo(folder).isDir(), name);
    }
    const QFile::Permissions runtime = QFileInfo(qEnvironmentVariable("XDG_RUNTIME_DIR")).permissions();
    QVERIFY(runtime.testFlags(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    QVERIFY(!(runtime & (QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther |
                         QFile::WriteOther | QFile::ExeOther)));
#endif
}

void TestTestEnvironment::restoredAfterATest()
{
    const QByteArray path = qgetenv("PATH");
    // Four kinds of change: a value replaced, an unset variable set, an unknown one added and a
    // set one removed.
    qputenv("PATH", "/nowhere");
    qputenv("DISPLAY", ":77");
    qputenv("QUARNEL_TEST_ADDED", "x");
    qunsetenv("QT_QPA_PLATFORM");
    restoreTestEnvironment();
    // PATH comes from the caller, so it is held to the value read above, not to a constant.
    QCOMPARE(qgetenv("PATH"), path);
    QVERIFY(!qEnvironmentVariableIsSet("DISPLAY"));
    QVERIFY(!qEnvironmentVariableIsSet("QUARNEL_TEST_ADDED"));
    QCOMPARE(qgetenv("QT_QPA_PLATFORM"), QByteArray("offscreen"));
}

QTEST_APPLESS_MAIN(TestTestEnvironment)
#include "tst_test_environment.moc"
