/*
 * Feeds small item models to the item delegates and checks what comes back at three levels: the
 * CardStyle that rowOptions fills in, the size hints, and single pixels of a row painted into an
 * image. optionFor builds the style option a view would pass, paintRow paints one index with it,
 * and ShownList puts model and delegate into a shown view that receives key presses and clicks.
 * Most test bodies are lambdas run by forEachTheme, so they build their models and delegates anew
 * on each run, and several end by saving a picture. The last tests drive a card widget with
 * hand-made mouse events instead of a model.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include <QtCore/QUuid>
#include <QtGui/QFontMetricsF>
#include <QtGui/QStandardItemModel>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListView>
#include <QtWidgets/QSpacerItem>
#include <QtWidgets/QStyleOptionViewItem>
#include <QtWidgets/QVBoxLayout>

#include "appengine/style/zelvo_app_theme.h"
#include "archive/edit_context.h"
#include "archive/typed_access.h"
#include "device_types/device_model.h"
#include "kit_test_support.h"
#include "output/node_key.h"
#include "scenes/scene.h"
#include "scratch_project_database.h"
#include "tagging/display_data_cache.h"
#include "tags/tag_set.h"
#include "widgets/card_styled_widget.h"
#include "widgets/style/card_row.h"
#include "widgets/style/checked_item_delegate.h"
#include "widgets/style/device_item_delegate.h"
#include "widgets/style/group_membership_item_delegate.h"
#include "widgets/style/grouped_universe_item_delegate.h"
#include "widgets/style/space_child_item_delegate.h"
#include "widgets/style/suggestion_item_delegate.h"
#include "widgets/style/tag_set_delegate.h"
#include "widgets/style/tagging_item_delegate.h"

using kit_test::forEachTheme;
using kit_test::renderAtUnitScale;

namespace {

// Builds the option by hand so that a test can ask a delegate about a row without the view having
// painted it. The state is an int because callers pass 0 or several QStyle flags joined with |,
// and the cast turns either into a QStyle::State.
QStyleOptionViewItem optionFor(QListView& view, const QRect& rect, int state = QStyle::State_Enabled)
{
    QStyleOptionViewItem option;
    // initFrom copies the view's own rectangle and state along with its palette, so it has to run
    // before the assignments below. Called after them, it would replace the row's rectangle with
    // that of the whole view.
    option.initFrom(&view);
    option.widget = &view;
    option.rect = rect;
    option.state = QStyle::State(state);
    option.decorationSize = QSize(16, 16);
    return option;
}

// The image is exactly as large as the row, so a pixel position in it equals a position in the row
// only when option.rect starts at (0, 0), as it does in the tests here. The transparent fill makes
// two paintings comparable: a pixel the delegate leaves alone has the same value in both images.
QImage paintRow(const QStyledItemDelegate& delegate, const QStyleOptionViewItem& option, const QModelIndex& index)
{
    QImage image(option.rect.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    delegate.paint(&painter, option, index);
    return image;
}

// A list view of the model with the delegate, shown offscreen at a fixed size.
struct ShownList
{
    // The view takes ownership of neither the model nor the delegate. Callers therefore declare
    // both before the list, so that the view is destroyed first and never holds a dangling
    // pointer.
    ShownList(QAbstractItemModel* model, QAbstractItemDelegate* delegate, const QSize& size = QSize(320, 240))
    {
        view.setModel(model);
        view.setItemDelegate(delegate);
        view.resize(size);
        view.show();
    }
    QListView view;
};

// The returned item has no owner until the caller passes it to appendRow, which hands it to the
// model.
QStandardItem* checkable(const QString& text, Qt::CheckState state)
{
    auto* item = new QStandardItem(text);
    item->setCheckable(true);
    item->setCheckState(state);
    return item;
}

} // namespace

TEST(CheckedItemDelegate, SpaceAndClicksToggleCheckableRows)
{
    forEachTheme([](const QString& theme) {
        QStandardItemModel model;
        model.appendRow(checkable(QStringLiteral("Unchecked"), Qt::Unchecked));
        model.appendRow(checkable(QStringLiteral("Partial"), Qt::PartiallyChecked));
        model.appendRow(checkable(QStringLiteral("Checked"), Qt::Checked));
        // A plain QStandardItem has neither the checkable flag nor a check state, so this row
        // covers a key press on a row that has nothing to toggle.
        model.appendRow(new QStandardItem(QStringLiteral("Not checkable")));
        QStandardItem* disabled = checkable(QStringLiteral("Disabled"), Qt::Unchecked);
        disabled->setEnabled(false);
        model.appendRow(disabled);
        CheckedItemDelegate delegate;
        ShownList list(&model, &delegate);

        // One expected state per row, in model order. A partly checked row becomes checked, not
        // unchecked, and the disabled row keeps its state. The row that is not checkable has no
        // check state at all: its empty variant converts to 0, which is also the value of
        // Qt::Unchecked. A row added to the model needs an entry here, or the loop reads past the
        // array.
        const Qt::CheckState afterSpace[] = {Qt::Checked, Qt::Checked, Qt::Unchecked, Qt::Unchecked, Qt::Unchecked};
        for (int row = 0; row < model.rowCount(); ++row) {
            // The view hands a key press to its current index, so the row is made current before
            // the key is sent.
            list.view.setCurrentIndex(model.index(row, 0));
            QTest::keyClick(&list.view, Qt::Key_Space);
            EXPECT_EQ(model.index(row, 0).data(Qt::CheckStateRole).toInt(), afterSpace[row])
                << theme.toStdString() << " row " << row;
        }
        // A left click inside the row toggles it back; a right click does nothing.
        const QRect first = list.view.visualRect(model.index(0, 0));
        // visualRect answers in viewport coordinates, so the click goes to the viewport and not to
        // the view around it. Row 0 is checked since the key press above, which is why this click
        // is expected to uncheck it.
        QTest::mouseClick(list.view.viewport(), Qt::LeftButton, {}, first.center());
        EXPECT_EQ(model.index(0, 0).data(Qt::CheckStateRole).toInt(), Qt::Unchecked) << theme.toStdString();
        QTest::mouseClick(list.view.viewport(), Qt::RightButton, {}, first.center());
        EXPECT_EQ(model.index(0, 0).data(Qt::CheckStateRole).toInt(), Qt::Unchecked) << theme.toStdString();
        // Walking through the rows may have scrolled the list, so it goes back to the top to give
        // the picture a fixed starting row.
        list.view.scrollToTop();
        kit_test::saveWidgetPicture(&list.view, QStringLiteral("checked_item_delegate"), theme);
    });
}

TEST(CheckedItemDelegate, CheckStateChoosesTheMarkAndItsState)
{
    forEachTheme([](const QString&) {
        QStandardItemModel model;
        model.appendRow(checkable(QStringLiteral("Unchecked"), Qt::Unchecked));
        model.appendRow(checkable(QStringLiteral("Partial"), Qt::PartiallyChecked));
        model.appendRow(checkable(QStringLiteral("Checked"), Qt::Checked));
        model.appendRow(new QStandardItem(QStringLiteral("Plain")));
        CheckedItemDelegate delegate;
        QListView view;
        // A state of 0 means that a flag found in the cards below was put there by the delegate.
        // That matters for State_Enabled on the partly checked row, which the option itself does
        // not carry.
        const QStyleOptionViewItem option = optionFor(view, QRect(0, 0, 200, 70), 0);
        const CardStyle unchecked = delegate.rowOptions(option, model.index(0, 0));
        const CardStyle partial = delegate.rowOptions(option, model.index(1, 0));
        const CardStyle checked = delegate.rowOptions(option, model.index(2, 0));
        const CardStyle plain = delegate.rowOptions(option, model.index(3, 0));
        // The decoration flag is expected on rows without a mark as well, so a missing mark shows
        // as a null icon and not as a missing flag. The painting test that follows relies on the
        // title standing in the same place in both kinds of row.
        for (const CardStyle* card : {&unchecked, &partial, &checked, &plain})
            EXPECT_TRUE(card->has(CardStyle::Decoration));
        EXPECT_TRUE(unchecked.icon.isNull()) << "no mark on an unchecked row";
        EXPECT_FALSE(unchecked.state & QStyle::State_On);
        EXPECT_TRUE(partial.state & QStyle::State_NoChange);
        EXPECT_TRUE(partial.state & QStyle::State_Enabled);
        EXPECT_FALSE(partial.icon.isNull());
        EXPECT_TRUE(checked.state & QStyle::State_On);
        EXPECT_FALSE(checked.icon.isNull());
        EXPECT_TRUE(plain.icon.isNull());
    });
}

// Painted, a checked row shows the mark in the active colour where an unchecked row, in
// either theme, shows nothing but its own background.
TEST(CheckedItemDelegate, OnlyACheckedRowPaintsAMark)
{
    forEachTheme([](const QString& theme) {
        QStandardItemModel model;
        // Both rows have the same text and are painted with the same option, so the check state is
        // the only thing that can make the two images differ.
        model.appendRow(checkable(QStringLiteral("Lobby"), Qt::Checked));
        model.appendRow(checkable(QStringLiteral("Lobby"), Qt::Unchecked));
        CheckedItemDelegate delegate;
        QListView view;
        const QStyleOptionViewItem option = optionFor(view, QRect(0, 0, 200, 40));
        const QImage checked = paintRow(delegate, option, model.index(0, 0));
        const QImage unchecked = paintRow(delegate, option, model.index(1, 0));
        // Where the two differ is where the mark goes.
        QRect mark;
        // Collects the bounding rectangle of the differing pixels. The united rectangle starts out
        // null, and uniting a null rectangle with a pixel gives just that pixel, so no special
        // first step is needed. If the images are equal it stays empty.
        for (int y = 0; y < checked.height(); ++y)
            for (int x = 0; x < checked.width(); ++x)
                if (checked.pixel(x, y) != unchecked.pixel(x, y))
                    mark |= QRect(x, y, 1, 1);
        // An ASSERT leaves only the lambda, so a failure here skips the remaining checks of this
        // theme without ending the whole test function.
        ASSERT_FALSE(mark.isEmpty()) << theme.toStdString();
        // The limit is the width of the title plus 60 pixels. If the card's background differed
        // between the two rows, the rectangle would stretch to the right edge at x 199 and exceed
        // it: with a title 35 pixels wide the limit is 95.
        EXPECT_LT(mark.right(), QFontMetricsF(QApplication::font()).horizontalAdvance(QStringLiteral("Lobby")) + 60)
            << "only the mark's place differs, not the title or the card";

        const QColor active(0x00, 0x80, 0xff);
        // A pixel counts as active when its red, green and blue distances add up to less than 60,
        // which leaves room for smoothed edges. For example (10, 140, 240) is 10 + 12 + 15 = 37
        // away and counts, while (255, 128, 0) is 510 away and does not.
        int activePixels = 0;
        // The first pixel of the mark's rectangle stands for the background of the unchecked row.
        // The loop then requires every other pixel of that rectangle to equal it exactly, without
        // the tolerance used for the active colour.
        QRgb background = unchecked.pixel(mark.topLeft());
        bool plain = true;
        for (int y = mark.top(); y <= mark.bottom(); ++y)
            for (int x = mark.left(); x <= mark.right(); ++x) {
                const QColor c = checked.pixelColor(x, y);
                if (std::abs(c.red() - active.red()) + std::abs(c.green() - active.green()) +
                        std::abs(c.blue() - active.blue()) < 60)
                    ++activePixels;
                plain = plain && unchecked.pixel(x, y) == background;
            }
        EXPECT_GT(activePixels, 4) << theme.toStdString() << ": the checked mark is drawn active";
        EXPECT_TRUE(plain) << theme.toStdString() << ": the unchecked row has no mark";
    });
}

TEST(GroupMembershipItemDelegate, ShowsTheCheckBoxAndConsumesTheToggle)
{
    forEachTheme([](const QString& theme) {
        QStandardItemModel model;
        const QColor colours[] = {QColor(0xd0, 0x40, 0x40), QColor(0x40, 0xa0, 0x40), QColor(0x40, 0x60, 0xd0)};
        const Qt::CheckState states[] = {Qt::Unchecked, Qt::Checked, Qt::PartiallyChecked};
        const char* names[] = {"Facade", "Lobby", "Garden"};
        for (int i = 0; i < 3; ++i) {
            QStandardItem* item = checkable(QString::fromLatin1(names[i]), states[i]);
            // The group's colour travels in Qt::UserRole, and the card is expected to return it as
            // its left brush.
            item->setData(colours[i], Qt::UserRole);
            model.appendRow(item);
        }
        GroupMembershipItemDelegate delegate;
        ShownList list(&model, &delegate, QSize(240, 130));
        // The expected icon size is read from the application's style and not written as a number,
        // because the size of a check box belongs to the style in use.
        const int indicator = QApplication::style()->pixelMetric(QStyle::PM_IndicatorWidth);
        QStyleOptionViewItem option = optionFor(list.view, QRect(0, 0, 240, 34));
        const CardStyle card = delegate.rowOptions(option, model.index(0, 0));
        EXPECT_EQ(card.kind, CardStyle::CompactRow);
        EXPECT_EQ(card.iconSize, QSize(indicator, indicator));
        EXPECT_EQ(card.leftBrush.color(), colours[0]);
        EXPECT_EQ(card.titleFont, QApplication::font());
        EXPECT_EQ(delegate.sizeHint(option, model.index(0, 0)).height(), 34);

        const QImage row = paintRow(delegate, option, model.index(0, 0));
        // The point lies near the left edge, halfway down the 34 pixel row, inside the strip
        // filled with the group's colour. The exact comparison holds only where the strip is
        // painted flat, away from smoothed edges.
        EXPECT_EQ(row.pixelColor(9, 17), colours[0]) << theme.toStdString();

        // Row 1 starts checked, so the first key press clears it and the second sets it again. Two
        // presses also show that each one toggles exactly once: a double toggle would leave the
        // state unchanged after the first.
        list.view.setCurrentIndex(model.index(1, 0));
        QTest::keyClick(&list.view, Qt::Key_Space);
        EXPECT_EQ(model.index(1, 0).data(Qt::CheckStateRole).toInt(), Qt::Unchecked) << theme.toStdString();
        QTest::keyClick(&list.view, Qt::Key_Space);
        EXPECT_EQ(model.index(1, 0).data(Qt::CheckStateRole).toInt(), Qt::Checked) << theme.toStdString();
        kit_test::saveWidgetPicture(&list.view, QStringLiteral("group_membership_delegate"), theme);
    });
}

TEST(DeviceItemDelegate, DeviceTextNamesTheModelNumberAndState)
{
    const NodeKey controller = NodeKey::ownModel(1, QStringLiteral("Lobby"));
    const NodeKey unnamedController = NodeKey::ownModel(1, QString());
    const NodeKey dmx = NodeKey::ownModel(101, QStringLiteral("SN 4411"));
    const NodeKey wall = NodeKey::ownModel(113, QStringLiteral("Wall"));
    // The type names in the expected texts come from the key itself, so the table checks how the
    // parts are put together and does not depend on the wording of a name.
    const auto name = [](const NodeKey& key) { return key.typeName(0, false); };
    // U+2028 is the Unicode line separator. Text layout breaks the line there without starting a
    // new paragraph, so the part in brackets goes on the second line.
    const QChar separator(0x2028);
    // Each row pairs the role values with the full text. With number 0 the brackets hold the key's
    // own name, or Unassigned if it is empty. A number in range goes behind the type name, and the
    // brackets then tell who is online: nobody, one device by name, or a count. For type 101 the
    // number 16 is out of range and the text falls back to the key's name, while type 113 shows
    // its type name alone even with number 2.
    struct Row
    {
        const char* what;
        NodeKey key;
        uint number;
        uint online;
        QString onlineName;
        QString expected;
    } rows[] = {
        {"named controller, offline", controller, 0, 0, {},
         name(controller) + separator + QStringLiteral("(Lobby, Offline)")},
        {"named controller, online", controller, 0, 1, {}, name(controller) + separator + QStringLiteral("(Lobby)")},
        {"unassigned controller", unnamedController, 0, 0, {},
         name(unnamedController) + separator + QStringLiteral("(Unassigned)")},
        {"numbered device, offline", dmx, 3, 0, {}, name(dmx) + QStringLiteral(" 3") + separator + QStringLiteral("(Offline)")},
        {"numbered device, one online", dmx, 3, 1, QStringLiteral("Stage left"),
         name(dmx) + QStringLiteral(" 3") + separator + QStringLiteral("(Stage left)")},
        {"numbered device, several online", dmx, 3, 4, {},
         name(dmx) + QStringLiteral(" 3") + separator + QStringLiteral("(4 device(s) online)")},
        {"number beyond the type's limit", dmx, 16, 0, {},
         name(dmx) + separator + QStringLiteral("(SN 4411, Offline)")},
        {"model 113 has no state", wall, 2, 0, {}, name(wall)},
    };
    for (const Row& row : rows) {
        // A model of its own for each case keeps role values from carrying over from the case
        // before.
        QStandardItemModel model;
        auto* item = new QStandardItem;
        item->setData(QVariant::fromValue(row.key), DeviceItemDelegate::NodeKeyRole);
        item->setData(0, DeviceItemDelegate::BrandRole);
        item->setData(row.number, DeviceItemDelegate::DeviceNumberRole);
        item->setData(row.online, DeviceItemDelegate::OnlineCountRole);
        item->setData(row.onlineName, DeviceItemDelegate::OnlineDeviceNameRole);
        model.appendRow(item);
        EXPECT_EQ(DeviceItemDelegate::deviceText(model.index(0, 0)), row.expected) << row.what;
    }
}

TEST(DeviceItemDelegate, TilesCarryTheSpaceColourAndCurrentStationOutline)
{
    forEachTheme([](const QString& theme) {
        QStandardItemModel model;
        const QColor space(0x30, 0x90, 0xd0);
        const NodeKey keys[] = {NodeKey::ownModel(7, QStringLiteral("Main")), NodeKey::ownModel(114, QStringLiteral("A")),
                                NodeKey::externalDevice(3, QStringLiteral("Pixel"))};
        for (int i = 0; i < 3; ++i) {
            auto* item = new QStandardItem(QStringLiteral("Device %1").arg(i + 1));
            item->setData(QVariant::fromValue(keys[i]), DeviceItemDelegate::NodeKeyRole);
            item->setData(0, DeviceItemDelegate::BrandRole);
            item->setData(i + 1, DeviceItemDelegate::DeviceNumberRole);
            item->setData(i, DeviceItemDelegate::OnlineCountRole);
            // Only the first item gets a space colour; on the others the role stays unset, which
            // must leave out the LeftColourTag flag altogether. The current station is the second
            // item only, so each of the two features is seen both present and absent.
            if (i == 0)
                item->setData(space, DeviceItemDelegate::SpaceColourRole);
            item->setData(i == 1, DeviceItemDelegate::CurrentStationRole);
            model.appendRow(item);
        }
        DeviceItemDelegate delegate;
        QListView view;
        const QStyleOptionViewItem option = optionFor(view, QRect(0, 0, 200, 160));
        const CardStyle first = delegate.rowOptions(option, model.index(0, 0));
        EXPECT_EQ(first.kind, CardStyle::Tile);
        EXPECT_TRUE(first.has(CardStyle::LeftColourTag));
        EXPECT_EQ(first.leftBrush.color(), space);
        // An invalid colour stands for no outline, so validity is what tells an ordinary tile from
        // the current station.
        EXPECT_FALSE(first.outlineColour.isValid());
        const CardStyle second = delegate.rowOptions(option, model.index(1, 0));
        EXPECT_FALSE(second.has(CardStyle::LeftColourTag));
        EXPECT_EQ(second.outlineColour, ZelvoStyle::colour(ZelvoStyle::Positive));
        EXPECT_EQ(delegate.sizeHint(option, model.index(0, 0)).width(), 200);

        // The checks above used the view only as a source for the style option; from here on it
        // shows the model for the picture. Three grid cells of 210 pixels need 630, so a width of
        // 660 keeps the tiles side by side.
        view.setModel(&model);
        view.setItemDelegate(&delegate);
        view.setViewMode(QListView::IconMode);
        view.setGridSize(QSize(210, 170));
        view.resize(660, 190);
        view.show();
        kit_test::saveWidgetPicture(&view, QStringLiteral("device_item_delegate"), theme);
    });
}

// Every own controller and device model shows its picture on its card in both themes, at
// the picture's own size, with a picture drawn for a scale of 2 beside it.
TEST(DeviceItemDelegate, EveryOwnModelsTileShowsItsPicture)
{
    forEachTheme([](const QString& theme) {
        const struct
        {
            const char* what;
            uint8_t model;
            const char* picture;
        } rows[] = {
            {"controller", 7, "vgk"},           {"5 inch touch panel", 111, "vgw5"}, {"8 inch touch panel", 112, "vgw8"},
            {"10 inch touch panel", 113, "vgwa"}, {"KUV G4", 114, "kuvg4"},          {"KUV D4", 115, "kuvd4"},
        };
        DeviceItemDelegate delegate;
        QListView view;
        const QStyleOptionViewItem option = optionFor(view, QRect(0, 0, 200, 160));
        for (const auto& row : rows) {
            // The trace adds the theme and the model's description to a failure message within
            // this pass of the loop, as the checks below do not name the row themselves.
            SCOPED_TRACE(theme.toStdString() + " " + row.what);
            QStandardItemModel model;
            auto* item = new QStandardItem(QString::fromLatin1(row.what));
            item->setData(QVariant::fromValue(NodeKey::ownModel(row.model, QStringLiteral("A"))),
                          DeviceItemDelegate::NodeKeyRole);
            model.appendRow(item);
            const CardStyle card = delegate.rowOptions(option, model.index(0, 0));
            // On a null icon this leaves the lambda, so the models after it in the table are not
            // looked at for this theme.
            ASSERT_FALSE(card.icon.isNull());
            EXPECT_EQ(card.iconSize, QSize(64, 64));
            // At a scale of 2 the icon takes the "@2x" file beside it.
            const QString sharp = QStringLiteral("ovnr:/images/%1@2x.png").arg(QLatin1String(row.picture));
            // QImage::size counts real pixels, so the file must hold 128 by 128 of them for an
            // icon of 64 by 64. A file that cannot be loaded gives a null image of size 0 by 0 and
            // fails the same comparison.
            EXPECT_EQ(QImage(sharp).size(), 2 * card.iconSize) << sharp.toStdString();
        }
    });
}

TEST(GroupedUniverseAndSpaceChildDelegates, IndentAndBarsFollowTheRoles)
{
    forEachTheme([](const QString& theme) {
        QStandardItemModel model;
        auto* item = new QStandardItem(QStringLiteral("Art-Net 0/0/1 (1) – a long universe name in the middle"));
        const QColor bars[] = {QColor(0xe0, 0x30, 0x30), QColor(0x30, 0xe0, 0x30)};
        // One item serves both delegates. Its roles hold, in order, a depth of 3, two bar colours,
        // a stripe colour and the outline switch.
        item->setData(3, Qt::UserRole + 1);
        item->setData(QVariantList{bars[0], bars[1]}, Qt::UserRole + 2);
        item->setData(QColor(0x30, 0x30, 0xe0), Qt::UserRole + 3);
        item->setData(true, Qt::UserRole + 4);
        model.appendRow(item);
        QListView view;
        const QModelIndex index = model.index(0, 0);

        GroupedUniverseItemDelegate universes;
        // State_Sibling is what makes the universe card step in: with it the card starts at x 10,
        // and without it, in the last check on this delegate, at x 0. The pixel at x 5 therefore
        // lies in the gap the indent opens, which is filled with AlternateBase.
        const QStyleOptionViewItem sibling =
            optionFor(view, QRect(0, 0, 300, 34), QStyle::State_Enabled | QStyle::State_Sibling);
        const CardStyle universeCard = universes.rowOptions(sibling, index);
        EXPECT_EQ(universeCard.rect.left(), 10);
        // The middle is elided so that both the address at the front and the end of a long name
        // stay readable.
        EXPECT_EQ(universeCard.elideMode, int(Qt::ElideMiddle));
        EXPECT_EQ(universes.defaultWidth(sibling, index), 50);
        const QImage universeRow = paintRow(universes, sibling, index);
        EXPECT_EQ(universeRow.pixelColor(5, 17), sibling.palette.color(QPalette::AlternateBase)) << theme.toStdString();
        EXPECT_EQ(universes.rowOptions(optionFor(view, QRect(0, 0, 300, 34)), index).rect.left(), 0);

        SpaceChildItemDelegate spaces;
        const QStyleOptionViewItem option = optionFor(view, QRect(0, 0, 300, 44));
        // This check must come before the role fields are assigned. The item already carries a
        // depth of 3, so an indent of 0 shows that the delegate ignores the data until it is told
        // which role to read.
        EXPECT_EQ(spaces.rowOptions(option, index).rect.left(), 0) << "no role is read before it is set";
        spaces.depthRole = Qt::UserRole + 1;
        spaces.colourBarsRole = Qt::UserRole + 2;
        spaces.stripeColourRole = Qt::UserRole + 3;
        spaces.outlineRole = Qt::UserRole + 4;
        const CardStyle spaceCard = spaces.rowOptions(option, index);
        // Depth 3 moves the card 20 pixels to the right, and the two bars share the strip this
        // opens. Each is 10 pixels wide, so x 5 falls into the first and x 15 into the second,
        // both sampled halfway down the 44 pixel row.
        EXPECT_EQ(spaceCard.rect.left(), 20);
        EXPECT_EQ(spaceCard.leftBrush.color(), QColor(0x30, 0x30, 0xe0));
        EXPECT_EQ(spaceCard.outlineColour, ZelvoStyle::colour(ZelvoStyle::Positive));
        const QImage spaceRow = paintRow(spaces, option, index);
        EXPECT_EQ(spaceRow.pixelColor(5, 22), bars[0]) << theme.toStdString();
        EXPECT_EQ(spaceRow.pixelColor(15, 22), bars[1]) << theme.toStdString();

        QStandardItemModel tree;
        for (int depth = 1; depth <= 3; ++depth) {
            auto* child = new QStandardItem(QStringLiteral("Space at depth %1").arg(depth));
            child->setData(depth, Qt::UserRole + 1);
            QVariantList colours;
            // A space gets one bar less than its depth: none at depth 1, both at depth 3. The
            // array holds just two colours, so a deeper tree needs more of them before the outer
            // loop may go further.
            for (int i = 0; i < depth - 1; ++i)
                colours.append(bars[i]);
            child->setData(colours, Qt::UserRole + 2);
            child->setData(QColor(0x30, 0x30, 0xe0), Qt::UserRole + 3);
            child->setData(depth == 2, Qt::UserRole + 4);
            tree.appendRow(child);
        }
        ShownList list(&tree, &spaces, QSize(300, 150));
        kit_test::saveWidgetPicture(&list.view, QStringLiteral("space_child_delegate"), theme);
    });
}

TEST(SuggestionItemDelegate, OnlySuggestionsWithAWalkthroughReactToTheMouse)
{
    forEachTheme([](const QString& theme) {
        QStandardItemModel model;
        for (const bool linked : {false, true}) {
            auto* item = new QStandardItem(linked ? QStringLiteral("Add a scene") : QStringLiteral("Add a fixture"));
            item->setData(ZelvoAppTheme::icon(QStringLiteral("checkmark"), {{QIcon::Normal, QIcon::Off},
                                                                            {QIcon::Normal, QIcon::On}}),
                          Qt::DecorationRole);
            item->setData(QStringLiteral("Fixtures are the lights of the project. Place them on the plan."),
                          SuggestionItemDelegate::HelpTextRole);
            item->setData(linked ? 1 : 0, SuggestionItemDelegate::DoneStateRole);
            // A null id marks a suggestion without a walkthrough. The created id only has to be
            // non-null; nothing here compares its value.
            item->setData(linked ? QUuid::createUuid() : QUuid(), SuggestionItemDelegate::WalkthroughRole);
            model.appendRow(item);
        }
        SuggestionItemDelegate delegate;
        EXPECT_EQ(delegate.actionText(), QStringLiteral("Show me how..."));
        QListView view;
        QStyleOptionViewItem option = optionFor(view, QRect(0, 0, 300, 130));
        option.decorationSize = QSize(24, 24);
        // Copied after the decoration size was set, so the two options differ in the mouse-over
        // flag alone and a difference between the paintings can only come from hovering.
        QStyleOptionViewItem hovered = option;
        hovered.state |= QStyle::State_MouseOver;
        EXPECT_EQ(delegate.sizeHint(option, model.index(0, 0)), QSize(200, 77));

        const QModelIndex plain = model.index(0, 0);
        const QModelIndex linked = model.index(1, 0);
        // The whole images are compared, so a card without a walkthrough may not change by a
        // single pixel under the mouse.
        EXPECT_EQ(paintRow(delegate, option, plain), paintRow(delegate, hovered, plain)) << theme.toStdString();
        const QImage linkedImage = paintRow(delegate, option, linked);
        const QImage linkedHovered = paintRow(delegate, hovered, linked);
        EXPECT_NE(linkedImage, linkedHovered) << theme.toStdString();
        // The point (150, 6) is close to the top edge, above the texts, and so shows the card's
        // background: Base at rest and AlternateBase when hovered.
        EXPECT_EQ(linkedHovered.pixelColor(150, 6), option.palette.color(QPalette::AlternateBase));
        EXPECT_EQ(linkedImage.pixelColor(150, 6), option.palette.color(QPalette::Base));

        // The action text sits in the bottom strip of a linked card only.
        const auto inkInBottomStrip = [](const QImage& image) {
            // The card's own background is sampled from the image, so the search works whatever
            // colour the theme uses. In a card 300 by 130 it covers y 96 to 119 and x 24 to 275,
            // which keeps it clear of the borders, and it stops at the first pixel that differs.
            const QColor base = image.pixelColor(150, 6);
            for (int y = image.height() - 34; y < image.height() - 10; ++y)
                for (int x = 24; x < image.width() - 24; ++x)
                    if (image.pixelColor(x, y) != base)
                        return true;
            return false;
        };
        EXPECT_FALSE(inkInBottomStrip(paintRow(delegate, option, plain))) << theme.toStdString();
        EXPECT_TRUE(inkInBottomStrip(linkedImage)) << theme.toStdString();

        QImage picture(300, 270, QImage::Format_ARGB32_Premultiplied);
        picture.fill(QApplication::palette().color(QPalette::Window));
        QPainter painter(&picture);
        // The upper card is the one without a walkthrough, also painted as hovered, so the picture
        // shows the two reactions side by side. The second card starts at y 135, which leaves 5
        // pixels between them.
        painter.drawImage(0, 0, paintRow(delegate, hovered, plain));
        painter.drawImage(0, 135, linkedHovered);
        // The painter has to let go of the image before it is saved.
        painter.end();
        korvel::test::saveReviewPicture(picture, kit_test::pictureName(QStringLiteral("suggestion_delegate"), theme));
    });
}

// The least width at which a card shows its texts whole follows the card's texts and
// height, however often the same delegate was asked before: a card whose help text grew,
// or a row that got shorter, is fitted anew, and asking again changes nothing.
TEST(SuggestionItemDelegate, TheFittingWidthFollowsTheCardsTextsAndHeight)
{
    QStandardItemModel model;
    auto* item = new QStandardItem(QStringLiteral("Add a fixture"));
    model.appendRow(item);
    const QModelIndex card = model.index(0, 0);
    const QSize decoration(24, 24);
    const QString shortHelp = QStringLiteral("Place the lights on the plan.");
    const QString longHelp = QStringLiteral("Fixtures are the lights of the project. Place them on the plan, patch "
                                            "them to a universe and give each a name its users know it by.");
    struct Case
    {
        // Points at one of the two help texts above, so a case can later be recognised by
        // comparing addresses and not contents.
        const QString* help;
        int height;
    };
    // Heights at which both texts fit below twice the usual width, the longer one wider.
    const Case cases[] = {{&shortHelp, 170}, {&longHelp, 170}, {&longHelp, 160}, {&shortHelp, 130}, {&longHelp, 170}};

    SuggestionItemDelegate asked;
    int shortAt170 = 0;
    int longAt170 = 0;
    for (const Case& c : cases) {
        // The index stays the same while its text changes, so a width remembered for the index
        // alone would be out of date here.
        item->setData(*c.help, SuggestionItemDelegate::HelpTextRole);
        // A delegate without any history gives the reference value. The reused one must agree with
        // it in each case, which would fail if an earlier answer leaked into a later one.
        SuggestionItemDelegate fresh;
        const int width = asked.fittingWidth(card, c.height, decoration);
        EXPECT_EQ(width, fresh.fittingWidth(card, c.height, decoration)) << c.height;
        EXPECT_EQ(asked.fittingWidth(card, c.height, decoration), width);
        EXPECT_TRUE(asked.textsFit(QRectF(0, 0, width, c.height), decoration, card)) << width << " at " << c.height;
        if (c.height == 170)
            (c.help == &shortHelp ? shortAt170 : longAt170) = width;
    }
    EXPECT_GT(longAt170, shortAt170) << "the longer help text needs a wider card";
}

namespace {

// Tag sets are headers and tags chips, told apart by the array id in role 257.
class TestTaggingDelegate : public TaggingItemDelegate
{
public:
    // Qt::UserRole is 256, so this is the role 257 named above. An item without the role yields 0.
    int arrayIdOf(const QModelIndex& index) const override { return index.data(Qt::UserRole + 1).toInt(); }
    void updateCard(CardStyle& card, const QModelIndex& index) const override
    {
        const QColor colour = index.data(Qt::UserRole + 2).value<QColor>();
        // Items added without a colour hold an invalid one, and their card is left as the base
        // class prepared it. A valid colour also marks the card as checked, and that is what makes
        // a header draw its line in this colour and not in AlternateBase.
        if (colour.isValid()) {
            card.backgroundColour = colour;
            card.checkState = Qt::Checked;
        }
    }
};

} // namespace

TEST(TaggingItemDelegate, HeadersAndChipsAreSizedAndDrawnByArray)
{
    forEachTheme([](const QString& theme) {
        QStandardItemModel model;
        // The colour is optional; leaving it out stores an invalid QColor, which updateCard treats
        // as no colour.
        const auto add = [&](const QString& text, int arrayId, const QColor& colour = {}) {
            auto* item = new QStandardItem(text);
            item->setData(arrayId, Qt::UserRole + 1);
            item->setData(colour, Qt::UserRole + 2);
            model.appendRow(item);
        };
        // The expected sizes below show the three kinds: array 46 gives a header, 47 a chip, and
        // 12 is neither and gets a fixed size. The fourth item is a header with a colour, used for
        // the line in the card's own colour.
        add(QStringLiteral("Time of day"), 46);
        add(QStringLiteral("Morning"), 47);
        add(QString(80, QLatin1Char('W')), 47);
        add(QStringLiteral("Occupancy"), 46, QColor(0xe0, 0x80, 0x20));
        add(QStringLiteral("Other"), 12);
        TestTaggingDelegate delegate;
        QListView view;
        QStyleOptionViewItem option = optionFor(view, QRect(0, 0, 200, 44));
        const double morning = QFontMetricsF(option.font).horizontalAdvance(QStringLiteral("Morning"));
        EXPECT_EQ(delegate.sizeHint(option, model.index(0, 0)), QSize(200, 44));
        // A chip is 48 pixels wider than its text, and the fraction is dropped from the sum. A
        // text of 52.6 pixels gives 100.6 and so a width of 100. The chip with 80 letters would be
        // far wider than 298, which is where its width is capped.
        EXPECT_EQ(delegate.sizeHint(option, model.index(1, 0)), QSize(int(48 + morning), 44));
        EXPECT_EQ(delegate.sizeHint(option, model.index(2, 0)), QSize(298, 44));
        EXPECT_EQ(delegate.sizeHint(option, model.index(4, 0)), QSize(100, 44));
        // A chip measured before is measured again in another font.
        QStyleOptionViewItem larger = option;
        larger.font.setPointSizeF(option.font.pointSizeF() * 2);
        const double largerMorning = QFontMetricsF(larger.font).horizontalAdvance(QStringLiteral("Morning"));
        // If both fonts measured the same, the checks that follow could not tell a fresh
        // measurement from a remembered one.
        ASSERT_NE(int(largerMorning), int(morning));
        EXPECT_EQ(delegate.sizeHint(larger, model.index(1, 0)), QSize(int(48 + largerMorning), 44));
        // Going back to the first font must bring back the first size, so the answer depends on
        // the font passed in and not on the last one measured.
        EXPECT_EQ(delegate.sizeHint(option, model.index(1, 0)), QSize(int(48 + morning), 44));
        delegate.layoutMode = TaggingItemDelegate::TopHeaders;
        // In this mode a header is as high as its title font plus 14 pixels, again with the
        // fraction dropped. The font is the one on the delegate's card, not the one in the option.
        EXPECT_EQ(delegate.sizeHint(option, model.index(0, 0)).height(),
                  int(QFontMetricsF(delegate.card.titleFont).height() + 6 + 8));

        // Side headers draw their line down the right edge, top headers along the bottom,
        // in AlternateBase or in the card's colour when it is checked.
        const QColor alternate = option.palette.color(QPalette::AlternateBase);
        delegate.layoutMode = TaggingItemDelegate::SideHeaders;
        // In a row 200 by 44, x 194 is close to the right edge where the side line runs, at half
        // the height. In the other mode y 38 is as close to the bottom edge, at half the width.
        // Each point only makes sense with the layout mode set just before it.
        EXPECT_EQ(paintRow(delegate, option, model.index(0, 0)).pixelColor(194, 22), alternate) << theme.toStdString();
        EXPECT_EQ(paintRow(delegate, option, model.index(3, 0)).pixelColor(194, 22), QColor(0xe0, 0x80, 0x20));
        delegate.layoutMode = TaggingItemDelegate::TopHeaders;
        EXPECT_EQ(paintRow(delegate, option, model.index(0, 0)).pixelColor(100, 38), alternate) << theme.toStdString();

        QImage picture(420, 150, QImage::Format_ARGB32_Premultiplied);
        picture.fill(QApplication::palette().color(QPalette::Window));
        QPainter painter(&picture);
        delegate.layoutMode = TaggingItemDelegate::SideHeaders;
        painter.drawImage(0, 0, paintRow(delegate, option, model.index(0, 0)));
        // From here on the option's rectangle changes with each drawing, so checks that count on a
        // row of 200 by 44 have to stand above this block.
        option.rect = QRect(0, 0, 140, 44);
        painter.drawImage(200, 0, paintRow(delegate, option, model.index(1, 0)));
        delegate.layoutMode = TaggingItemDelegate::TopHeaders;
        option.rect = QRect(0, 0, 200, 44);
        painter.drawImage(0, 60, paintRow(delegate, option, model.index(3, 0)));
        option.rect = QRect(0, 0, 140, 44);
        painter.drawImage(0, 104, paintRow(delegate, option, model.index(1, 0)));
        painter.end();
        korvel::test::saveReviewPicture(picture, kit_test::pictureName(QStringLiteral("tagging_delegate"), theme));
    });
}

TEST(TagSetDelegate, TagSetGivesTheEnabledStateAndColour)
{
    ScratchProjectDatabase database;
    {
        // The inner block ends the edit context once the sets are committed, before the delegate
        // below looks them up by id.
        Archive::EditContext context;
        auto* on = new TagSet;
        // The value is read as alpha, red, green and blue: ff is opaque, and 20, a0 and 40 are the
        // colour expected on the card further down. The second set is given no colour and so
        // covers the transparent case.
        on->colour = 0xff20a040;
        addNewObject<TagSet>(0, on);
        auto* off = new TagSet;
        off->enabled = false;
        addNewObject<TagSet>(1, off);
        context.commit();
    }
    QStandardItemModel model;
    // Sets 0 and 1 exist; id 5 has none behind it and stands for a reference that leads nowhere.
    for (int id : {0, 1, 5}) {
        auto* item = new QStandardItem(QStringLiteral("Set %1").arg(id));
        item->setData(id, Qt::UserRole);
        model.appendRow(item);
    }
    TagSetDelegate delegate;
    QListView view;
    const QStyleOptionViewItem option =
        optionFor(view, QRect(0, 0, 200, 44), QStyle::State_Editing);
    EXPECT_FALSE(delegate.rowOptions(option, model.index(0, 0)).has(CardStyle::LeftColourTag)) << "no role set";
    delegate.tagSetRole = Qt::UserRole;

    const CardStyle on = delegate.rowOptions(option, model.index(0, 0));
    EXPECT_TRUE(on.state & QStyle::State_Enabled);
    EXPECT_FALSE(on.state & QStyle::State_Editing);
    EXPECT_TRUE(on.has(CardStyle::LeftColourTag));
    EXPECT_EQ(on.leftBrush.color(), QColor(0x20, 0xa0, 0x40));

    // For the disabled set the option starts out enabled, so the missing flag afterwards can only
    // have been removed by the delegate.
    QStyleOptionViewItem enabled = option;
    enabled.state |= QStyle::State_Enabled;
    const CardStyle off = delegate.rowOptions(enabled, model.index(1, 0));
    EXPECT_FALSE(off.state & QStyle::State_Enabled);
    EXPECT_EQ(off.leftBrush.color(), QPalette().color(QPalette::AlternateBase)) << "a transparent set colour";

    const CardStyle missing = delegate.rowOptions(option, model.index(2, 0));
    // Neither flag nor colour is touched when the set cannot be found, so the card still has the
    // editing state it was given.
    EXPECT_TRUE(missing.state & QStyle::State_Editing) << "a missing set leaves the card alone";
    EXPECT_FALSE(missing.has(CardStyle::LeftColourTag));
}

namespace {

// The smallest concrete delegate: it fixes the card's kind and flags and leaves the update hook
// empty, so the tests below see the behaviour of the base class alone.
class TitleDelegate : public AbstractZelvoItemDelegate
{
public:
    TitleDelegate()
    {
        card.kind = CardStyle::Row;
        card.flags = CardStyle::Decoration;
    }
    void updateStyleOption(CardStyle&, const QModelIndex&) const override {}
};

} // namespace

TEST(AbstractZelvoItemDelegate, EditorCoversTheTitleAndKeepsTheUsersTyping)
{
    forEachTheme([](const QString& theme) {
        QStandardItemModel model;
        model.appendRow(new QStandardItem(QStringLiteral("Evening")));
        TitleDelegate delegate;
        ShownList list(&model, &delegate);
        const QModelIndex index = model.index(0, 0);
        QStyleOptionViewItem option = optionFor(list.view, QRect(0, 0, 300, 44));
        EXPECT_EQ(delegate.sizeHint(option, index), QSize(100, 44));

        // The editor has two possible owners, this pointer and the viewport that is its parent.
        // The pointer is declared after the list and so deletes the editor first; a deleted child
        // takes itself off its parent's list, so it is not deleted twice.
        std::unique_ptr<QWidget> widget(delegate.createEditor(list.view.viewport(), option, index));
        auto* editor = qobject_cast<QLineEdit*>(widget.get());
        ASSERT_NE(editor, nullptr);
        EXPECT_FALSE(editor->hasFrame());
        EXPECT_EQ(editor->font(), ZelvoStyle::subtitleFont());

        // The editor's text starts where the title was drawn, at the row's height.
        delegate.updateEditorGeometry(editor, option, index);
        const CardStyle card = delegate.rowOptions(option, index);
        QStyleOptionFrame frame;
        // Rebuilds the option a line edit uses to ask the style where its text goes. The line
        // width is 0 because the editor has no frame.
        frame.initFrom(editor);
        frame.rect = editor->rect();
        frame.lineWidth = 0;
        const QRect contents = editor->style()->subElementRect(QStyle::SE_LineEditContents, &frame, editor);
        // The editor has to start further left than the title by as much as the style insets its
        // text. With a title at x 30 and an inset of 2, the editor starts at 28, and 28 + 2 gives
        // 30 again.
        EXPECT_EQ(editor->geometry().left() + contents.left() - editor->rect().left(), int(rowTextLeft(card)))
            << theme.toStdString();
        EXPECT_EQ(editor->geometry().top(), 0);
        EXPECT_EQ(editor->geometry().height(), 44);

        // An empty editor counts as wholly selected, so the model's text arrives selected.
        delegate.setEditorData(editor, index);
        EXPECT_EQ(editor->text(), QStringLiteral("Evening"));
        EXPECT_EQ(editor->selectedText(), QStringLiteral("Evening"));

        // While the user types something else, a model update leaves the editor alone.
        editor->show();
        editor->setFocus();
        QApplication::processEvents();
        if (editor->hasFocus()) {
            editor->setText(QStringLiteral("Eve"));
            model.setData(index, QStringLiteral("Night"));
            delegate.setEditorData(editor, index);
            EXPECT_EQ(editor->text(), QStringLiteral("Eve")) << theme.toStdString();
        }
        // Without focus, a partly selected text is replaced and left unselected.
        editor->clearFocus();
        editor->setText(QStringLiteral("Evening"));
        // Two of the seven letters are selected, which is not the whole text. This is the
        // counterpart to the empty editor above: only a complete selection is carried over to the
        // new text.
        editor->setSelection(0, 2);
        delegate.setEditorData(editor, index);
        EXPECT_EQ(editor->text(), QStringLiteral("Night"));
        EXPECT_TRUE(editor->selectedText().isEmpty());
    });
}

TEST(AbstractZelvoItemDelegate, IndexWidgetHidesTheRowTexts)
{
    forEachTheme([](const QString&) {
        QStandardItemModel model;
        model.appendRow(new QStandardItem(QStringLiteral("Covered")));
        TitleDelegate delegate;
        ShownList list(&model, &delegate);
        const QModelIndex index = model.index(0, 0);
        const QStyleOptionViewItem option = optionFor(list.view, QRect(0, 0, 300, 44));
        // The same option and index are used before and after the widget is set, so the change in
        // the flag comes from what the view holds at the time of the call.
        EXPECT_FALSE(delegate.rowOptions(option, index).state & QStyle::State_Editing);
        // The view takes ownership of the line edit and deletes it.
        list.view.setIndexWidget(index, new QLineEdit);
        EXPECT_TRUE(delegate.rowOptions(option, index).state & QStyle::State_Editing);
    });
}

namespace {

// A card widget whose buttons record what they ran.
class ActionCard : public CardStyledWidget<QFrame>, public CardActionEventHandler<>
{
public:
    ActionCard()
    {
        cardStyle().kind = CardStyle::TwoLineRow;
        cardStyle().flags = CardStyle::DetailedText | CardStyle::Arrow | CardStyle::Decoration;
        cardStyle().title = QStringLiteral("Upload the project");
        cardStyle().subtitle = QStringLiteral("Sends the project to the controller");
        cardStyle().icon = ZelvoAppTheme::icon(QStringLiteral("upload_project"));
        cardStyle().iconSize = QSize(24, 24);
        // Each action has an id, an icon and a state. The second has state 0 and is therefore
        // disabled. The ids start at 1 while centreOfAction counts from 0, so index 2 stands for
        // id 3.
        cardStyle().actions = {{1, ZelvoAppTheme::icon(QStringLiteral("edit")), QStyle::State_Enabled},
                               {2, ZelvoAppTheme::icon(QStringLiteral("delete")), 0},
                               {3, ZelvoAppTheme::icon(QStringLiteral("settings")), QStyle::State_Enabled}};
    }
    // Keeps the ids in the order in which they ran, so a test can check the order and notice an
    // action that ran twice.
    void triggerCardAction(int id) override { triggered.append(id); }
    bool acceptsCardActionDoubleClick(int) override { return acceptDoubleClicks; }

    QList<int> triggered;
    bool acceptDoubleClicks = true;
};

// Works out where a button lies in the same way as the row is laid out from the right: a margin of
// 24, then 25 for the arrow if there is one, then the buttons. With a right edge at 420, an arrow,
// and three buttons 28 wide with a spacing of 8, the total is 100, the first starts at 271 and the
// middle of index 1 is 271 + 36 + 14 = 321. A change to that layout has to be repeated here.
QPoint centreOfAction(const CardStyle& card, int index)
{
    const RowActionLayout layout = rowActionLayout(card);
    const int x0 = int(card.rect.right() - 24 - (card.has(CardStyle::Arrow) ? 25 : 0) - layout.totalWidth);
    return QPoint(x0 + index * (layout.buttonSize.width() + layout.spacing) + layout.buttonSize.width() / 2,
                  int(card.rect.center().y()));
}

} // namespace

TEST(CardStyledWidget, ClicksOnEnabledActionsRunThem)
{
    forEachTheme([](const QString& theme) {
        ActionCard card;
        card.resize(420, 70);
        card.show();
        // Taken after the resize, as the button positions below are computed from its rectangle.
        // It is a snapshot: later changes in hovering do not show up in it.
        const CardStyle filled = card.filledCardStyle();
        EXPECT_EQ(card.sizeHint(), card.minimumSizeHint());
        EXPECT_EQ(card.minimumSizeHint(), ZelvoStyle::itemRowSize(filled));

        // Of these five clicks only the first and the last may run something. The others hit a
        // disabled action, use the right button, or land on the card beside the buttons, so the
        // expected list is 1 and 3.
        QTest::mouseClick(&card, Qt::LeftButton, {}, centreOfAction(filled, 0));
        QTest::mouseClick(&card, Qt::LeftButton, {}, centreOfAction(filled, 1));
        QTest::mouseClick(&card, Qt::RightButton, {}, centreOfAction(filled, 2));
        QTest::mouseClick(&card, Qt::LeftButton, {}, QPoint(60, 35));
        QTest::mouseClick(&card, Qt::LeftButton, {}, centreOfAction(filled, 2));
        EXPECT_EQ(card.triggered, (QList<int>{1, 3})) << theme.toStdString();

        const auto doubleClick = [&](int action) {
            const QPointF at = centreOfAction(filled, action);
            // The event is built by hand because QTest::mouseDClick also sends the presses and
            // releases around it, and those could run the action as a single click.
            QMouseEvent event(QEvent::MouseButtonDblClick, at, card.mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                              Qt::NoModifier);
            QApplication::sendEvent(&card, &event);
        };
        card.triggered.clear();
        doubleClick(0);
        doubleClick(1);
        EXPECT_EQ(card.triggered, (QList<int>{1})) << theme.toStdString();
        // A refused double click must not run the action, so the list still holds just the one
        // entry from before.
        card.acceptDoubleClicks = false;
        doubleClick(0);
        EXPECT_EQ(card.triggered, (QList<int>{1})) << theme.toStdString();

        // Over an action button, the button is hovered and the card is not.
        const auto moveTo = [&](const QPoint& at) {
            // Sent directly to the card with no button held, so the result does not depend on
            // where the real pointer is.
            QMouseEvent move(QEvent::MouseMove, at, card.mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(&card, &move);
        };
        moveTo(centreOfAction(filled, 2));
        // The style is fetched again after each move because the hover flags are filled in when it
        // is asked for.
        const CardStyle overAction = card.filledCardStyle();
        EXPECT_TRUE(overAction.actions[2].state & QStyle::State_MouseOver) << theme.toStdString();
        EXPECT_FALSE(overAction.actions[0].state & QStyle::State_MouseOver) << theme.toStdString();
        moveTo(QPoint(60, 35));
        EXPECT_FALSE(card.filledCardStyle().actions[2].state & QStyle::State_MouseOver) << theme.toStdString();
        // Puts the hover back on the third button so that the picture shows it.
        moveTo(centreOfAction(filled, 2));
        kit_test::saveWidgetPicture(&card, QStringLiteral("card_styled_widget"), theme);
    });
}

TEST(CardStyledWidget, VerticalSpacerIsTenPixelsHigh)
{
    // No layout takes the spacer over here, so the test has to delete it itself.
    std::unique_ptr<QSpacerItem> spacer(createVerticalSpacer());
    EXPECT_EQ(spacer->sizeHint(), QSize(0, 10));
    EXPECT_EQ(spacer->sizePolicy().horizontalPolicy(), QSizePolicy::Preferred);
    EXPECT_EQ(spacer->sizePolicy().verticalPolicy(), QSizePolicy::Fixed);
}

