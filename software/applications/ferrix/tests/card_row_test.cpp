#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QtGui/QFontMetrics>
#include <QtGui/QFontMetricsF>
#include <QtGui/QIcon>
#include <QtGui/QPainter>
#include <QtGui/QPixmap>
#include <QtGui/QStandardItemModel>
#include <QtWidgets/QListView>
#include <QtWidgets/QStyleOptionViewItem>

#include "appengine/style/zelvo_app_theme.h"
#include "kit_test_support.h"
#include "widgets/style/abstract_zelvo_item_delegate.h"
#include "widgets/style/card_row.h"

using kit_test::forEachTheme;
using kit_test::renderCard;
using kit_test::themedCard;

namespace {

// A probe inside the card's body that no text, icon or button reaches: the middle of the
// right-hand reserve.
QColor bodyColour(const QImage& image)
{
    return image.pixelColor(image.width() - 12, image.height() / 2);
}

QColor opaque(const QColor& colour)
{
    QColor result = colour;
    result.setAlpha(255);
    return result;
}

CardStyle::Action action(int id, int state = QStyle::State_Enabled)
{
    return {id, ZelvoAppTheme::icon(QStringLiteral("delete")), state};
}

} // namespace

TEST(CardRow, NaturalHeightsFollowTheKind)
{
    forEachTheme([](const QString& theme) {
        const double spacing = QFontMetricsF(ZelvoStyle::smallFont()).lineSpacing();
        struct Row
        {
            int kind;
            int flags;
            const char* subtitle;
            int expected;
        } rows[] = {
            {CardStyle::CompactRow, 0, "", 34},
            {CardStyle::Row, 0, "", 44},
            {CardStyle::TwoLineRow, CardStyle::DetailedText, "one", 70},
            {CardStyle::TwoLineRow, CardStyle::DetailedText, "one\ntwo\nthree", int(70 + 2 * spacing)},
            {CardStyle::TwoLineRow, CardStyle::DetailedText | CardStyle::SingleLineDetailedText, "one\ntwo", 70},
            {CardStyle::TallCard, 0, "a\nb", 150},
            {7, 0, "", 70},
        };
        for (const Row& row : rows) {
            CardStyle card = themedCard(row.kind, QRectF(0, 0, 300, 70));
            card.flags = row.flags;
            card.subtitle = QString::fromLatin1(row.subtitle);
            EXPECT_EQ(ZelvoStyle::itemRowSize(card).height(), row.expected)
                << theme.toStdString() << " kind " << row.kind << " subtitle " << row.subtitle;
        }
    });
}

TEST(CardRow, NaturalWidthIsTheTitleBetweenTheReserves)
{
    forEachTheme([](const QString& theme) {
        CardStyle card = themedCard(CardStyle::Row, QRectF(0, 0, 300, 44));
        card.title = QStringLiteral("Ground floor");
        const int advance = QFontMetrics(card.titleFont).horizontalAdvance(card.title);
        // 20 + 4 at the left, 20 + 4 at the right.
        EXPECT_EQ(ZelvoStyle::itemRowSize(card).width(), 48 + advance) << theme.toStdString();

        card.flags = CardStyle::Decoration | CardStyle::Arrow | CardStyle::Hotspot;
        card.iconSize = QSize(16, 16);
        // 29 + 16 + 4 at the left; 24 + 25 (arrow) + 12 (hotspot) at the right.
        EXPECT_EQ(rowTextLeft(card), 49);
        EXPECT_EQ(rowTextRight(card), 61);
        EXPECT_EQ(ZelvoStyle::itemRowSize(card).width(), 110 + advance) << theme.toStdString();

        card.actions = {action(1), action(2)};
        const RowActionLayout layout = rowActionLayout(card);
        EXPECT_EQ(layout.totalWidth, 2 * (layout.buttonSize.width() + layout.spacing));
        EXPECT_EQ(rowTextRight(card), 61 + 9 + layout.totalWidth);

        CardStyle tall = themedCard(CardStyle::TallCard, QRectF(0, 0, 200, 150));
        EXPECT_EQ(rowTextTop(tall), 80);
        EXPECT_EQ(rowTextTop(card), 0);
    });
}

TEST(CardRow, TileSizeStacksTitleIconAndSubtitle)
{
    forEachTheme([](const QString&) {
        CardStyle tile = themedCard(CardStyle::Tile, QRectF(0, 0, 200, 200));
        tile.iconSize = QSize(64, 40);
        tile.title = QStringLiteral("Controller");
        const QFontMetricsF title(tile.titleFont);
        const QFontMetricsF subtitle(tile.subtitleFont);
        const double text = std::max(2 * subtitle.height(), title.height());
        const QSize size = ZelvoStyle::itemRowSize(tile);
        EXPECT_EQ(size.width(), int(std::ceil(std::max<double>(64, title.horizontalAdvance(tile.title)) + 48)));
        EXPECT_EQ(size.height(), int(std::ceil(40 + 2 * text + 18 + 20)));
    });
}

// A tile given less height than it asks for (the Network tab's row of cards in a short pane
// at double size) drew its picture over its title and subtitle; it now shrinks the picture
// into the room between them, or shows none, and at its natural height shows it whole.
TEST(CardRow, ATileShorterThanItAsksForKeepsItsPictureOffItsTexts)
{
    forEachTheme([](const QString& theme) {
        QPixmap picture(64, 40);
        picture.fill(QColor(255, 0, 255));
        const auto pictureRows = [](const QImage& image) {
            std::vector<int> rows;
            for (int y = 0; y < image.height(); ++y) {
                for (int x = 0; x < image.width(); ++x) {
                    if (opaque(image.pixelColor(x, y)) == QColor(255, 0, 255)) {
                        rows.push_back(y);
                        break;
                    }
                }
            }
            return rows;
        };
        CardStyle tile = themedCard(CardStyle::Tile, QRectF(0, 0, 200, 200));
        tile.flags = CardStyle::Decoration | CardStyle::DetailedText;
        tile.icon = QIcon(picture);
        tile.iconSize = picture.size();
        tile.title = QStringLiteral("Vantix Control");
        tile.subtitle = QStringLiteral("Vantix Control") + QChar(0x2028) + QStringLiteral("(Unassigned)");
        const double text = std::max(2 * QFontMetricsF(tile.subtitleFont).height(), QFontMetricsF(tile.titleFont).height());
        const int natural = ZelvoStyle::itemRowSize(tile).height();
        for (const int height : {natural, natural - 30, natural - 55, int(2 * text + 20)}) {
            SCOPED_TRACE(theme.toStdString() + " height " + std::to_string(height));
            tile.rect = QRectF(0, 0, 200, height);
            const std::vector<int> rows = pictureRows(renderCard(tile));
            if (height == natural) {
                ASSERT_EQ(rows.size(), 40U) << "the whole picture at the natural height";
            }
            if (rows.empty())
                continue;
            EXPECT_GE(rows.front(), int(10 + text)) << "under the title";
            EXPECT_LE(rows.back(), int(std::ceil(height - 10 - text))) << "above the subtitle";
        }
    });
}

TEST(CardRow, HitTestingFindsTheActionUnderThePoint)
{
    forEachTheme([](const QString& theme) {
        for (const bool arrow : {false, true}) {
            CardStyle card = themedCard(CardStyle::TwoLineRow, QRectF(10, 20, 400, 70));
            card.actions = {action(7), action(8), action(9)};
            if (arrow)
                card.flags |= CardStyle::Arrow;
            const RowActionLayout layout = rowActionLayout(card);
            const QSize s = layout.buttonSize;
            const int step = s.width() + layout.spacing;
            const int x0 = 410 - 24 - (arrow ? 25 : 0) - layout.totalWidth;
            const int y0 = 20 + (70 - s.height()) / 2;
            struct Row
            {
                const char* what;
                QPoint point;
                int expected;
            } rows[] = {
                {"left of the first button", {x0 - 1, 55}, -1},
                {"first button's left edge", {x0, 55}, 7},
                {"second button", {x0 + step + 2, 55}, 8},
                {"last button's last pixel", {x0 + 3 * step - 1, 55}, 9},
                {"after the last button's spacing", {x0 + 3 * step, 55}, -1},
                {"above the buttons", {x0 + 2, y0 - 1}, -1},
                {"top row of the buttons", {x0 + 2, y0}, 7},
                {"bottom row of the buttons", {x0 + 2, y0 + s.height() - 1}, 7},
                {"below the buttons", {x0 + 2, y0 + s.height()}, -1},
            };
            for (const Row& row : rows) {
                const auto [id, rect] = ZelvoStyle::hitTestRowAction(card, row.point);
                EXPECT_EQ(id, row.expected) << theme.toStdString() << (arrow ? " with arrow: " : ": ") << row.what;
                if (id == -1)
                    EXPECT_TRUE(rect.isNull()) << row.what;
                else
                    EXPECT_EQ(rect, QRect(x0 + (id - 7) * step, y0, s.width(), s.height())) << row.what;
            }
        }
        CardStyle bare = themedCard(CardStyle::TwoLineRow, QRectF(0, 0, 400, 70));
        EXPECT_EQ(ZelvoStyle::hitTestRowAction(bare, QPoint(380, 35)).first, -1);
    });
}

TEST(CardRow, FillFollowsSelectionEditingAndHover)
{
    forEachTheme([](const QString& theme) {
        const QPalette palette = QApplication::palette();
        struct Row
        {
            const char* what;
            int state;
            int actionState;
            QPalette::ColorRole fill;
        } rows[] = {
            {"plain", QStyle::State_Enabled, QStyle::State_Enabled, QPalette::Base},
            {"selected", QStyle::State_Enabled | QStyle::State_Selected, QStyle::State_Enabled, QPalette::Highlight},
            {"selected while editing", QStyle::State_Enabled | QStyle::State_Selected | QStyle::State_Editing,
             QStyle::State_Enabled, QPalette::Base},
            {"under the mouse", QStyle::State_Enabled | QStyle::State_MouseOver, QStyle::State_Enabled,
             QPalette::AlternateBase},
            {"under the mouse, over an action", QStyle::State_Enabled | QStyle::State_MouseOver,
             QStyle::State_Enabled | QStyle::State_MouseOver, QPalette::Base},
            {"under the mouse while editing", QStyle::State_Enabled | QStyle::State_MouseOver | QStyle::State_Editing,
             QStyle::State_Enabled, QPalette::Base},
        };
        for (const Row& row : rows) {
            CardStyle card = themedCard(CardStyle::TwoLineRow, QRectF(0, 0, 320, 70));
            card.state = row.state;
            card.actions = {action(1, row.actionState)};
            EXPECT_EQ(bodyColour(renderCard(card)), opaque(palette.color(QPalette::Active, row.fill)))
                << theme.toStdString() << ": " << row.what;
        }

        CardStyle disabled = themedCard(CardStyle::TwoLineRow, QRectF(0, 0, 320, 70));
        disabled.state = QStyle::State_MouseOver;
        EXPECT_EQ(bodyColour(renderCard(disabled)), opaque(palette.color(QPalette::Disabled, QPalette::Base)))
            << theme.toStdString() << ": a disabled row is not hovered";

        CardStyle coloured = themedCard(CardStyle::TwoLineRow, QRectF(0, 0, 320, 70));
        coloured.backgroundColour = QColor(0x20, 0x60, 0xa0);
        EXPECT_EQ(bodyColour(renderCard(coloured)), coloured.backgroundColour) << theme.toStdString();
    });
}

TEST(CardRow, EditedRowsShowNoTexts)
{
    forEachTheme([](const QString& theme) {
        CardStyle card = themedCard(CardStyle::TwoLineRow, QRectF(0, 0, 320, 70));
        card.flags = CardStyle::DetailedText;
        card.state = QStyle::State_Enabled | QStyle::State_Selected | QStyle::State_Editing;
        CardStyle empty = card;
        card.title = QStringLiteral("Entrance hall");
        card.subtitle = QStringLiteral("12 fixtures");
        EXPECT_EQ(renderCard(card), renderCard(empty)) << theme.toStdString();
        card.state &= ~QStyle::State_Editing;
        empty.state &= ~QStyle::State_Editing;
        EXPECT_NE(renderCard(card), renderCard(empty)) << theme.toStdString();
    });
}

TEST(CardRow, SubtitlePlacementDecidesWhetherARowShowsIt)
{
    forEachTheme([](const QString& theme) {
        struct Row
        {
            const char* what;
            int kind;
            int placement;
            bool shown;
        } rows[] = {
            {"row, below", CardStyle::Row, CardStyle::BelowTitle, false},
            {"row, right column", CardStyle::Row, CardStyle::RightColumn, true},
            {"two-line row, below", CardStyle::TwoLineRow, CardStyle::BelowTitle, true},
            {"compact row, right column", CardStyle::CompactRow, CardStyle::RightColumn, true},
        };
        for (const Row& row : rows) {
            CardStyle card = themedCard(row.kind, QRectF(0, 0, 320, row.kind == CardStyle::TwoLineRow ? 70 : 44));
            card.flags = CardStyle::DetailedText;
            card.subtitlePlacement = row.placement;
            card.title = QStringLiteral("Scene");
            CardStyle without = card;
            card.subtitle = QStringLiteral("Ground floor");
            EXPECT_EQ(renderCard(card) != renderCard(without), row.shown) << theme.toStdString() << ": " << row.what;
        }
    });
}

TEST(CardRow, TagsAndOutlineAreDrawnAtTheEdges)
{
    forEachTheme([](const QString& theme) {
        const QColor left(0xe0, 0x20, 0x20);
        const QColor right(0x20, 0x20, 0xe0);
        const QColor outline(0x10, 0xc0, 0x10);
        CardStyle card = themedCard(CardStyle::Row, QRectF(0, 0, 320, 44));
        card.flags = CardStyle::LeftColourTag | CardStyle::RightColourTag;
        card.leftBrush = left;
        card.rightBrush = right;
        card.outlineColour = outline;
        const QImage image = renderCard(card);
        EXPECT_EQ(image.pixelColor(9, 22), left) << theme.toStdString();
        EXPECT_EQ(image.pixelColor(13, 22), left) << theme.toStdString();
        EXPECT_NE(image.pixelColor(15, 22), left) << theme.toStdString();
        EXPECT_EQ(image.pixelColor(310, 22), right) << theme.toStdString();
        EXPECT_NE(image.pixelColor(304, 22), right) << theme.toStdString();
        EXPECT_EQ(image.pixelColor(0, 22), outline) << theme.toStdString();

        // Without the flag bits the brushes are not used, and without focus or an outline
        // colour the card's edge stays clear.
        card.flags = 0;
        card.outlineColour = QColor();
        const QImage plain = renderCard(card);
        EXPECT_NE(plain.pixelColor(9, 22), left);
        EXPECT_EQ(plain.pixelColor(0, 22).alpha(), 0);
        card.state |= QStyle::State_HasFocus;
        EXPECT_EQ(renderCard(card).pixelColor(0, 22), opaque(QApplication::palette().color(QPalette::Button)));
    });
}

TEST(CardRow, DisabledActionIsNotDrawnHovered)
{
    forEachTheme([](const QString& theme) {
        CardStyle card = themedCard(CardStyle::TwoLineRow, QRectF(0, 0, 320, 70));
        card.actions = {action(1, 0)};
        CardStyle hovered = card;
        hovered.actions[0].state = QStyle::State_MouseOver;
        EXPECT_EQ(renderCard(card), renderCard(hovered)) << theme.toStdString();

        card.actions[0].state = QStyle::State_Enabled;
        hovered.actions[0].state = QStyle::State_Enabled | QStyle::State_MouseOver;
        EXPECT_NE(renderCard(card), renderCard(hovered)) << theme.toStdString();
    });
}

TEST(CardRow, RowCardTakesTheOptionAndTheModelRow)
{
    forEachTheme([](const QString&) {
        QStandardItemModel model;
        auto* item = new QStandardItem(ZelvoAppTheme::icon(QStringLiteral("scenes")), QStringLiteral("Evening"));
        item->setData(QStringLiteral("Warm white"), Qt::UserRole + 3);
        model.appendRow(item);
        QListView view;
        QStyleOptionViewItem option;
        option.initFrom(&view);
        option.widget = &view;
        option.rect = QRect(0, 0, 250, 70);
        option.state = QStyle::State_Enabled | QStyle::State_Selected;
        option.decorationSize = QSize(24, 24);
        const QModelIndex index = model.index(0, 0);

        CardStyle base;
        base.kind = CardStyle::Row;
        base.flags = CardStyle::Decoration | CardStyle::DetailedText;
        CardStyle card = makeRowCard(option, index, base, Qt::DisplayRole, Qt::UserRole + 3);
        EXPECT_EQ(card.kind, CardStyle::Row);
        EXPECT_EQ(card.rect, QRectF(0, 0, 250, 70));
        EXPECT_EQ(card.style, ZelvoStyle::current());
        EXPECT_EQ(card.state, int(option.state));
        EXPECT_EQ(card.iconSize, QSize(24, 24));
        EXPECT_FALSE(card.icon.isNull());
        EXPECT_EQ(card.title, QStringLiteral("Evening"));
        EXPECT_EQ(card.subtitle, QStringLiteral("Warm white"));

        // The same role for both texts repeats the title; without the bits, neither icon
        // nor subtitle is read.
        EXPECT_EQ(makeRowCard(option, index, base, Qt::DisplayRole, Qt::DisplayRole).subtitle,
                  QStringLiteral("Evening"));
        base.flags = 0;
        card = makeRowCard(option, index, base, Qt::DisplayRole, Qt::UserRole + 3);
        EXPECT_TRUE(card.icon.isNull());
        EXPECT_TRUE(card.subtitle.isEmpty());
    });
}

TEST(CardRow, MarginsAreScaled)
{
    EXPECT_EQ(ZelvoStyle::smallMargin(), 6);
    EXPECT_EQ(ZelvoStyle::tinyMargin(), 4);
    EXPECT_EQ(ZelvoStyle::wideMargin(), 20);
}

namespace {

// Rows that say how they want to look: kind, flags, subtitle, stripe colour, number of
// actions, extra state bits and subtitle placement in roles 257 to 263.
class GalleryDelegate : public AbstractZelvoItemDelegate
{
public:
    GalleryDelegate() { secondTextRole = Qt::UserRole + 3; }
    void updateStyleOption(CardStyle& card, const QModelIndex& index) const override
    {
        card.kind = index.data(Qt::UserRole + 1).toInt();
        card.flags = index.data(Qt::UserRole + 2).toInt();
        card.subtitle = index.data(Qt::UserRole + 3).toString();
        card.leftBrush = index.data(Qt::UserRole + 4).value<QColor>();
        card.rightBrush = index.data(Qt::UserRole + 4).value<QColor>();
        for (int i = 0; i < index.data(Qt::UserRole + 5).toInt(); ++i) {
            card.actions.append({i, ZelvoAppTheme::icon(i == 0 ? QStringLiteral("edit") : QStringLiteral("delete")),
                                 i == 2 ? 0 : int(QStyle::State_Enabled)});
        }
        card.state |= index.data(Qt::UserRole + 6).toInt();
        card.icon = index.data(Qt::DecorationRole).value<QIcon>();
        if (index.data(Qt::UserRole + 7).isValid())
            card.subtitlePlacement = index.data(Qt::UserRole + 7).toInt();
    }
    int defaultWidth(const QStyleOptionViewItem&, const QModelIndex&) const override { return 380; }
};

} // namespace

TEST(CardRow, ReviewPictureOfAListOfCardRows)
{
    forEachTheme([](const QString& theme) {
        QStandardItemModel model;
        const auto add = [&](const QString& title, int kind, int flags, const QString& subtitle, const char* icon,
                             const QColor& stripe, int actions, int state) {
            auto* item = new QStandardItem(title);
            item->setData(kind, Qt::UserRole + 1);
            item->setData(flags, Qt::UserRole + 2);
            item->setData(subtitle, Qt::UserRole + 3);
            item->setData(stripe, Qt::UserRole + 4);
            item->setData(actions, Qt::UserRole + 5);
            item->setData(state, Qt::UserRole + 6);
            if (icon)
                item->setData(ZelvoAppTheme::icon(QString::fromLatin1(icon)), Qt::DecorationRole);
            model.appendRow(item);
        };
        using F = CardStyle::Flag;
        add(QStringLiteral("Compact row"), 0, 0, {}, nullptr, {}, 0, 0);
        add(QStringLiteral("Row with icon and arrow"), 1, F::Decoration | F::Arrow, {}, "scenes", {}, 0, 0);
        add(QStringLiteral("Row, subtitle at the right"), 1, F::DetailedText, QStringLiteral("Ground floor"), nullptr,
            {}, 0, 0);
        add(QStringLiteral("Two-line row"), 2, F::Decoration | F::DetailedText | F::LeftColourTag,
            QStringLiteral("Eight fixtures\nTwo groups"), "fixtures", QColor(0xe0, 0x60, 0x20), 0, 0);
        add(QStringLiteral("Selected, with a hotspot"), 2, F::Decoration | F::DetailedText | F::Hotspot,
            QStringLiteral("Needs attention"), "spaces", {}, 0, QStyle::State_Selected);
        add(QStringLiteral("With actions and arrow"), 2, F::DetailedText | F::Arrow | F::RightColourTag,
            QStringLiteral("The third action is disabled"), nullptr, QColor(0x20, 0x90, 0xd0), 3, 0);
        add(QStringLiteral("A title long enough to be elided before the actions at the right"), 1, F::Decoration,
            {}, "stations", {}, 2, QStyle::State_MouseOver);
        add(QStringLiteral("Tall card"), 3, F::Decoration | F::DetailedText, QStringLiteral("Text block at the bottom"),
            "upload_project", {}, 0, QStyle::State_HasFocus);
        add(QStringLiteral("Controller tile"), 4, F::Decoration | F::DetailedText | F::LeftColourTag,
            QStringLiteral("Vantix controller\x2028(Online)"), "configure_controller", QColor(0x60, 0xb0, 0x40), 0, 0);

        model.item(2)->setData(int(CardStyle::RightColumn), Qt::UserRole + 7);
        GalleryDelegate delegate;
        QListView view;
        view.setModel(&model);
        view.setItemDelegate(&delegate);
        view.setIconSize(QSize(24, 24));
        view.setUniformItemSizes(false);
        view.resize(400, 820);
        view.show();
        kit_test::saveWidgetPicture(&view, QStringLiteral("card_rows"), theme);
        EXPECT_EQ(view.visualRect(model.index(0, 0)).height(), 34) << theme.toStdString();
        EXPECT_EQ(view.visualRect(model.index(7, 0)).height(), 150) << theme.toStdString();
    });
}
