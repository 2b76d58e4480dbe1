#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>
#include <QSettings>
#include <QWidget>

#include "korvel_widgets/painting/painting_utils.h"
#include "korvel_widgets/settings/versioned_settings.h"

namespace {

const QString GeometryOrganisation = QStringLiteral("KorvelTest");
const QString GeometryApplication = QStringLiteral("window_geometry_test");
const SoftwareVersion GeometryRunning(2, 1, 0);

class WindowGeometryTest : public ::testing::Test
{
protected:
    void SetUp() override { raw.clear(); }
    void TearDown() override { raw.clear(); }

    std::unique_ptr<VersionedSettings> open()
    {
        raw.sync();
        return std::make_unique<VersionedSettings>(GeometryOrganisation, GeometryApplication, GeometryRunning);
    }
    static QRect available() { return QGuiApplication::primaryScreen()->availableGeometry(); }

    QSettings raw{GeometryOrganisation, GeometryApplication};
};

TEST_F(WindowGeometryTest, WithNothingStoredTheDefaultRectangleHolds)
{
    auto settings = open();
    QWidget window;
    const QRect defaultRect(available().topLeft() + QPoint(10, 20), QSize(300, 200));
    settings->restoreWindowGeometry(&window, QStringLiteral("Main"), defaultRect);
    EXPECT_EQ(window.pos(), defaultRect.topLeft());
    EXPECT_EQ(window.size(), defaultRect.size());
    EXPECT_FALSE(window.windowState() & Qt::WindowMaximized);
}

TEST_F(WindowGeometryTest, SavedGeometryComesBackUnderItsName)
{
    auto settings = open();
    const QPoint where = available().topLeft() + QPoint(30, 40);
    {
        QWidget window;
        window.move(where);
        window.resize(320, 240);
        VersionedSettings::saveWindowGeometry(*settings, &window, QStringLiteral("Main"));
    }
    settings->settings().sync();
    EXPECT_EQ(raw.value(QStringLiteral("2.1.0/Geometry/Main/Size")).toSize(), QSize(320, 240));
    EXPECT_EQ(raw.value(QStringLiteral("2.1.0/Geometry/Main/Position")).toPoint(), where);
    EXPECT_FALSE(raw.value(QStringLiteral("2.1.0/Geometry/Main/Maximised")).toBool());

    QWidget restored;
    settings->restoreWindowGeometry(&restored, QStringLiteral("Main"), QRect(0, 0, 100, 100));
    EXPECT_EQ(restored.pos(), where);
    EXPECT_EQ(restored.size(), QSize(320, 240));
}

TEST_F(WindowGeometryTest, APositionOnAScreenThatIsGoneIsCentredOnThePrimaryScreen)
{
    raw.setValue(QStringLiteral("2.1.0/Geometry/Main/Position"), QPoint(50000, 40000));
    raw.setValue(QStringLiteral("2.1.0/Geometry/Main/Size"), QSize(200, 100));
    auto settings = open();
    QWidget window;
    settings->restoreWindowGeometry(&window, QStringLiteral("Main"), QRect(0, 0, 100, 100));
    EXPECT_EQ(window.size(), QSize(200, 100));
    EXPECT_EQ(QRect(window.pos(), window.size()).center(), available().center());
}

// A window kept from a larger screen (1300 x 860 at 120, 60 beside this screen's smaller
// area) comes back whole inside the area it opens on.
TEST_F(WindowGeometryTest, AWindowKeptFromALargerScreenIsFittedToTheAvailableArea)
{
    const QRect area = available();
    const QSize larger = area.size() + QSize(276, 92);
    raw.setValue(QStringLiteral("2.1.0/Geometry/Main/Position"), area.topLeft() + QPoint(120, 60));
    raw.setValue(QStringLiteral("2.1.0/Geometry/Main/Size"), larger);
    auto settings = open();
    QWidget window;
    settings->restoreWindowGeometry(&window, QStringLiteral("Main"), QRect(0, 0, 100, 100));
    EXPECT_EQ(QRect(window.pos(), window.size()), area);

    // One that fits the area but reaches past its right and bottom edges keeps its size.
    raw.setValue(QStringLiteral("2.1.0/Geometry/Main/Position"), area.bottomRight() - QPoint(99, 49));
    raw.setValue(QStringLiteral("2.1.0/Geometry/Main/Size"), QSize(300, 200));
    auto again = open();
    QWidget moved;
    again->restoreWindowGeometry(&moved, QStringLiteral("Main"), QRect(0, 0, 100, 100));
    EXPECT_EQ(moved.size(), QSize(300, 200));
    EXPECT_EQ(moved.pos(), area.bottomRight() - QPoint(299, 199));
}

TEST_F(WindowGeometryTest, AMaximisedWindowIsMaximisedAgainAndKeepsItsNormalRectangle)
{
    raw.setValue(QStringLiteral("2.0.0/Geometry/Main/Maximised"), true);
    auto settings = open();
    QWidget window;
    const QRect defaultRect(available().topLeft() + QPoint(5, 5), QSize(250, 150));
    settings->restoreWindowGeometry(&window, QStringLiteral("Main"), defaultRect);
    EXPECT_TRUE(window.windowState() & Qt::WindowMaximized) << "found through an older version";

    // Still maximised, the window is as it opened and stores nothing; made normal by the
    // user, it stores that.
    VersionedSettings::saveWindowGeometry(*settings, &window, QStringLiteral("Main"));
    settings->settings().sync();
    raw.sync();
    EXPECT_FALSE(raw.contains(QStringLiteral("2.1.0/Geometry/Main/Screens/%1x%2/Maximised")
                                  .arg(QGuiApplication::primaryScreen()->geometry().width())
                                  .arg(QGuiApplication::primaryScreen()->geometry().height())));
    window.setWindowState(Qt::WindowNoState);
    VersionedSettings::saveWindowGeometry(*settings, &window, QStringLiteral("Main"));
    settings->settings().sync();
    raw.sync();
    EXPECT_EQ(raw.value(QStringLiteral("2.1.0/Geometry/Main/Maximised")), QVariant(false));
}

TEST_F(WindowGeometryTest, AnEmptyDefaultIsTheSizeHintFittedOntoTheScreen)
{
    auto settings = open();
    QWidget window;
    settings->restoreWindowGeometry(&window, QString(), QRect());
    // A plain widget has no valid size hint: 1024 x 768 at 96 dpi, shrunk to the screen.
    const QSize wanted(qRound(Korvel::dpiScaled(1024)), qRound(Korvel::dpiScaled(768)));
    EXPECT_EQ(window.size(), wanted.boundedTo(available().size()));
    EXPECT_EQ(QRect(window.pos(), window.size()).center(), available().center());
    EXPECT_EQ(VersionedSettings::windowGeometryPrefix(QString()), QStringLiteral("Geometry/"));
}

// The stored keys of the window "Main" under the running version, for any screen (an empty
// screen) or for a screen of the size.
QString mainKey(const QString& key, const QSize& screen = QSize())
{
    const QString prefix = QStringLiteral("2.1.0/Geometry/Main/");
    if (screen.isEmpty())
        return prefix + key;
    return prefix + QStringLiteral("Screens/%1x%2/").arg(screen.width()).arg(screen.height()) + key;
}

QSize screenSize()
{
    return QGuiApplication::primaryScreen()->geometry().size();
}

// A window the program only placed (fitted to this screen) leaves what the user set alone;
// one he moved or sized is stored, for any screen and for a screen of this size; the
// program's own later change of its place (its frame fitted, its least size) leaves it the
// program's, and the user's move stays his through such a change.
TEST_F(WindowGeometryTest, OnlyWhatTheUserSetIsStored)
{
    const QRect area = available();
    const QSize larger = area.size() + QSize(300, 200);
    raw.setValue(QStringLiteral("2.1.0/Geometry/Main/Position"), area.topLeft() + QPoint(300, 100));
    raw.setValue(QStringLiteral("2.1.0/Geometry/Main/Size"), larger);
    {
        auto settings = open();
        QWidget window;
        settings->restoreWindowGeometry(&window, QStringLiteral("Main"), QRect(0, 0, 100, 100));
        ASSERT_EQ(QRect(window.pos(), window.size()), area) << "fitted";
        VersionedSettings::adjustPlacedWindow(&window, [&] { window.resize(area.size() - QSize(10, 10)); });
        VersionedSettings::saveWindowGeometry(*settings, &window, QStringLiteral("Main"));
        settings->settings().sync();
    }
    raw.sync();
    EXPECT_EQ(raw.value(mainKey(QStringLiteral("Size"))).toSize(), larger) << "the user's size stays";
    EXPECT_EQ(raw.value(mainKey(QStringLiteral("Position"))).toPoint(), area.topLeft() + QPoint(300, 100));
    EXPECT_FALSE(raw.contains(mainKey(QStringLiteral("Size"), screenSize())));

    const QRect moved(area.topLeft() + QPoint(20, 10), QSize(200, 150));
    {
        auto settings = open();
        QWidget window;
        settings->restoreWindowGeometry(&window, QStringLiteral("Main"), QRect(0, 0, 100, 100));
        window.move(moved.topLeft());
        window.resize(moved.size());
        // A change of the program's own after the user's keeps the user's.
        VersionedSettings::adjustPlacedWindow(&window, [&] { window.resize(moved.size() + QSize(4, 0)); });
        VersionedSettings::saveWindowGeometry(*settings, &window, QStringLiteral("Main"));
        settings->settings().sync();
    }
    raw.sync();
    const QRect kept(moved.topLeft(), moved.size() + QSize(4, 0));
    for (const QSize& screen : {QSize(), screenSize()}) {
        SCOPED_TRACE(screen.width());
        EXPECT_EQ(raw.value(mainKey(QStringLiteral("Position"), screen)).toPoint(), kept.topLeft());
        EXPECT_EQ(raw.value(mainKey(QStringLiteral("Size"), screen)).toSize(), kept.size());
        EXPECT_EQ(raw.value(mainKey(QStringLiteral("Maximised"), screen)), QVariant(false));
    }
}

// What the user set on a screen of the size the window opens on comes back there, before
// what he set last on another screen; a screen of another size has none of its own.
TEST_F(WindowGeometryTest, WhatWasSetOnAScreenOfThisSizeComesBackOnIt)
{
    const QRect area = available();
    const QRect last(area.topLeft() + QPoint(5, 5), QSize(120, 90));
    const QRect here(area.topLeft() + QPoint(40, 30), QSize(260, 170));
    raw.setValue(mainKey(QStringLiteral("Position")), last.topLeft());
    raw.setValue(mainKey(QStringLiteral("Size")), last.size());
    raw.setValue(mainKey(QStringLiteral("Position"), screenSize() + QSize(600, 400)), QPoint(900, 700));
    raw.setValue(mainKey(QStringLiteral("Size"), screenSize() + QSize(600, 400)), QSize(1300, 860));
    {
        auto settings = open();
        QWidget window;
        settings->restoreWindowGeometry(&window, QStringLiteral("Main"), QRect(0, 0, 100, 100));
        EXPECT_EQ(QRect(window.pos(), window.size()), last) << "none kept for this screen's size";
    }
    raw.setValue(mainKey(QStringLiteral("Position"), screenSize()), here.topLeft());
    raw.setValue(mainKey(QStringLiteral("Size"), screenSize()), here.size());
    raw.setValue(mainKey(QStringLiteral("Maximised"), screenSize()), true);
    auto settings = open();
    QWidget window;
    settings->restoreWindowGeometry(&window, QStringLiteral("Main"), QRect(0, 0, 100, 100));
    EXPECT_EQ(QRect(window.pos(), window.size()), here);
    EXPECT_TRUE(window.windowState() & Qt::WindowMaximized);
    EXPECT_EQ(VersionedSettings::screenGeometryGroup(QSize(1024, 768)), QStringLiteral("Screens/1024x768/"));
}

} // namespace
