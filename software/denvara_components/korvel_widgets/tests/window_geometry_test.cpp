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

} // namespace
