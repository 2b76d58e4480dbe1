/*
 * Checks the list from which remote devices are added by a click: its two fixed rows, the effect
 * of a click on the archive, the station painter and the undo stack, and that it renders. Each
 * test builds its own widget from the fixture's engine. The devices are counted in the archive
 * itself, so the checks do not depend on what the widget believes it added.
 */
#include "fixture_commands_test_support.h"

#include <QtCore/QDir>
#include <QtGui/QImage>
#include <QtGui/QStandardItemModel>
#include <QtGui/QUndoStack>
#include <QtTest/QTest>

#include "canvas/station_painter.h"
#include "korvel_widgets/commands/undo_manager.h"
#include "output/remote_device.h"
#include "widgets/properties/remote_device_library_widget.h"

namespace remote_device_library_widget_test {
namespace {

using namespace fixture_commands_test;

const QUuid REZAR5 = QUuid::fromString(QStringLiteral("62CDCAC9-4AB5-4735-9FCE-38C456163194"));

class RemoteDeviceLibraryWidgetTest : public FixtureCommandsTest
{
protected:
    // Walks the archive afresh on every call, so an undo or redo between two calls shows in the
    // result. The iterator stands before the first device until advance() has returned true.
    static size_t deviceCount()
    {
        size_t count = 0;
        for (auto it = Archive::iterate<RemoteDevice>(); it.advance();)
            ++count;
        return count;
    }
};

TEST_F(RemoteDeviceLibraryWidgetTest, ListsTheGatewayThenTheNodeAsPlainClickableRows)
{
    RemoteDeviceLibraryWidget library(engine->editingContext(), engine->canvasServices().stationPainter());
    const QStandardItemModel* model = library.model();
    ASSERT_EQ(model->rowCount(), 2);
    const struct
    {
        uint type;
        const char* text;
    } rows[] = {{115, "KUV D4"}, {114, "KUV G4"}};
    for (int row = 0; row < 2; ++row) {
        const QStandardItem* item = model->item(row);
        EXPECT_EQ(item->data(Qt::UserRole).toUInt(), rows[row].type) << row;
        EXPECT_EQ(item->text(), QString::fromLatin1(rows[row].text)) << row;
        // Compared for equality, so a row that was also selectable, editable or draggable would
        // fail.
        EXPECT_EQ(item->flags(), Qt::ItemFlags(Qt::ItemIsEnabled)) << row;
    }
    EXPECT_EQ(library.view()->selectionMode(), QAbstractItemView::NoSelection);
    EXPECT_EQ(library.view()->flexibleOrientations(), int(Qt::Vertical));
    EXPECT_TRUE(library.view()->hasMouseTracking());
}

TEST_F(RemoteDeviceLibraryWidgetTest, AClickDisarmsTheStationPainterAndAddsAnUndoableDevice)
{
    RemoteDeviceLibraryWidget library(engine->editingContext(), engine->canvasServices().stationPainter());
    library.resize(240, library.sizeHint().height());
    library.show();
    StationPainter& painter = *engine->canvasServices().stationPainter();
    // Arms the painter first; with no model selected, the null key expected after the click would
    // prove nothing.
    painter.selectModel(REZAR5);
    ASSERT_FALSE(painter.stationModelKey().isNull());

    QListView* view = library.view();
    const QModelIndex node = library.model()->index(1, 0);
    // Item views take mouse events on their viewport, and visualRect() is in viewport coordinates.
    // The widget was sized and shown above so that row 1, type 114, has a place to be clicked.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(node).center());
    EXPECT_TRUE(painter.stationModelKey().isNull());
    ASSERT_EQ(deviceCount(), 1u);
    auto it = Archive::iterate<RemoteDevice>();
    ASSERT_TRUE(it.advance());
    EXPECT_EQ(it->typeCode(), 114u);

    QUndoStack* stack = engine->editingContext().undoManager()->baseStack();
    ASSERT_TRUE(stack->canUndo());
    stack->undo();
    EXPECT_EQ(deviceCount(), 0u);
    stack->redo();
    EXPECT_EQ(deviceCount(), 1u);

    // A row without a type asks for type 0, which the command refuses: nothing is added.
    library.model()->appendRow(new QStandardItem(QStringLiteral("no type")));
    library.activate(library.model()->index(2, 0));
    EXPECT_EQ(deviceCount(), 1u);
}

TEST_F(RemoteDeviceLibraryWidgetTest, ReviewPicture)
{
    RemoteDeviceLibraryWidget library(engine->editingContext(), engine->canvasServices().stationPainter());
    library.resize(260, library.sizeHint().height());
    library.show();
    const QImage picture = library.grab().toImage();
    EXPECT_FALSE(picture.isNull());
    EXPECT_GT(library.sizeHint().height(), 20);
    const QString folder = qEnvironmentVariable("KORVEL_WIDGET_SHOTS");
    // Without the variable nothing is written, and the checks above are the whole test.
    if (!folder.isEmpty())
        picture.save(QDir(folder).filePath(QStringLiteral("remote_device_library.png")));
}

} // namespace
} // namespace remote_device_library_widget_test
