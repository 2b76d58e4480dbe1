/*
 * Checks the label and picture widgets by rendering them into transparent images and probing
 * pixels, and by comparing size hints, size policies and visibility with fixed values. One helper
 * tells whether an image holds any paint, the other writes an SVG whose colours and proportions
 * the probes rely on. Three tests repeat their body per theme through forEachTheme. The last one
 * gathers the widgets in a window and saves its picture for the eye, with no check on the look.
 */
#include <gtest/gtest.h>

#include <memory>

#include <QtCore/QTemporaryDir>
#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QVBoxLayout>

#include "kit_test_support.h"
#include "widgets/image_view.h"
#include "widgets/line_widget.h"
#include "widgets/svg_view.h"
#include "widgets/top_level_tile_widget.h"
#include "widgets/vertical_label.h"
#include "widgets/zelvo_header_label.h"

using kit_test::forEachTheme;
using kit_test::renderAtUnitScale;

namespace {

// Tells paint from no paint by alpha alone, so it needs an image that was filled transparent
// first, as renderAtUnitScale does. An image without pixels counts as blank.
bool isBlank(const QImage& image)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y).alpha() != 0)
                return false;
    return true;
}

// A drawing twice as wide as tall: a filled rectangle over all of it.
QString writeWideSvg(const QTemporaryDir& dir)
{
    const QString path = dir.filePath(QStringLiteral("wide.svg"));
    // A file that cannot be opened is not reported here: the path is returned all the same, and
    // the SvgView test then stops at its null pixmap check.
    QFile file(path);
    if (file.open(QIODevice::WriteOnly)) {
        // The circle stays clear of the edges. At half scale it spans x 35 to 65, so a probe at x
        // 5 meets the rectangle's blue.
        file.write("<svg xmlns='http://www.w3.org/2000/svg' width='200' height='100' viewBox='0 0 200 100'>"
                   "<rect x='0' y='0' width='200' height='100' fill='#3080e0'/>"
                   "<circle cx='100' cy='50' r='30' fill='#f0f0f0'/></svg>");
    }
    // Leaving the function destroys the QFile, which flushes and closes it, so the caller can read
    // the whole drawing.
    return path;
}

} // namespace

TEST(ZelvoHeaderLabel, LabelsUseTheApplicationFonts)
{
    ZelvoTitleLabel title;
    ZelvoSubtitleLabel subtitle;
    EXPECT_EQ(title.font(), ZelvoStyle::titleFont());
    EXPECT_EQ(subtitle.font(), ZelvoStyle::subtitleFont());
    for (const QLabel* label : {static_cast<QLabel*>(&title), static_cast<QLabel*>(&subtitle)}) {
        EXPECT_EQ(label->alignment(), Qt::AlignCenter);
        EXPECT_TRUE(label->wordWrap());
    }
}

TEST(ZelvoHeaderLabel, EmptyLabelsTakeNoSpaceWhenAskedTo)
{
    ZelvoHeaderLabel header;
    // isVisible() is false for a child of a hidden parent, so the header has to be shown before
    // its labels are checked.
    header.show();
    EXPECT_EQ(header.hideWhenEmpty(), 0);
    EXPECT_TRUE(header.titleLabel()->isVisible());
    EXPECT_TRUE(header.subtitleLabel()->isVisible());

    header.setHideWhenEmpty(ZelvoHeaderLabel::HideEmptyTitle | ZelvoHeaderLabel::HideEmptySubtitle, true);
    EXPECT_FALSE(header.titleLabel()->isVisible());
    EXPECT_FALSE(header.subtitleLabel()->isVisible());
    // With both labels hidden, margins and spacing must not add any height either.
    EXPECT_EQ(header.sizeHint().height(), 0);

    // Setting a text decides visibility anew for the subtitle; the title is still empty and stays
    // hidden.
    header.setSubtitle(QStringLiteral("Choose a controller"));
    EXPECT_FALSE(header.titleLabel()->isVisible());
    EXPECT_TRUE(header.subtitleLabel()->isVisible());

    // Clearing the title's flag leaves the subtitle's as it was.
    header.setSubtitle(QString());
    header.setHideWhenEmpty(ZelvoHeaderLabel::HideEmptyTitle, false);
    EXPECT_EQ(header.hideWhenEmpty(), int(ZelvoHeaderLabel::HideEmptySubtitle));
    EXPECT_TRUE(header.titleLabel()->isVisible());
    EXPECT_FALSE(header.subtitleLabel()->isVisible());

    header.setTitle(QStringLiteral("Controllers"));
    EXPECT_TRUE(header.titleLabel()->isVisible());
    EXPECT_EQ(header.titleLabel()->text(), QStringLiteral("Controllers"));
}

TEST(VerticalLabel, SizesAreTransposedAndTheTextRunsDownOrUp)
{
    forEachTheme([](const QString& theme) {
        QLabel plain(QStringLiteral("Universe 1"));
        VerticalLabel label(QStringLiteral("Universe 1"));
        EXPECT_EQ(label.sizeHint(), plain.sizeHint().transposed());
        EXPECT_EQ(label.minimumSizeHint(), plain.minimumSizeHint().transposed());

        // Left means the start of the text, not the left of the widget: the ink is expected near
        // the top when the text runs down, near the bottom when it runs up.
        label.setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        label.resize(label.sizeHint());
        const QImage down = renderAtUnitScale(&label);
        // No update or event loop turn is needed after this, because render() paints on the spot.
        label.direction = VerticalLabel::BottomToTop;
        const QImage up = renderAtUnitScale(&label);
        EXPECT_FALSE(isBlank(down)) << theme.toStdString();
        EXPECT_NE(down, up) << theme.toStdString();
        // Down: the text starts at the top; up: at the bottom.
        const auto firstInkRow = [](const QImage& image, bool fromTop) {
            const QColor background = image.pixelColor(0, 0);
            for (int i = 0; i < image.height(); ++i) {
                // i is the distance from the chosen edge: in an image 80 high, i = 3 from the
                // bottom reads row 76 and returns 3.
                const int y = fromTop ? i : image.height() - 1 - i;
                for (int x = 0; x < image.width(); ++x)
                    if (image.pixelColor(x, y) != background)
                        return i;
            }
            // Without ink both directions return the height, so the strict comparisons below fail
            // instead of passing on an empty image.
            return image.height();
        };
        EXPECT_LT(firstInkRow(down, true), firstInkRow(down, false)) << theme.toStdString();
        EXPECT_LT(firstInkRow(up, false), firstInkRow(up, true)) << theme.toStdString();
    });
}

TEST(ImageView, ScalesThePictureKeepingItsProportions)
{
    ImageView view;
    EXPECT_EQ(view.minimumSizeHint(), QSize(50, 50));
    view.resize(100, 100);
    EXPECT_TRUE(isBlank(renderAtUnitScale(&view))) << "no pixmap, no text";

    view.setText(QStringLiteral("No picture"));
    EXPECT_FALSE(isBlank(renderAtUnitScale(&view)));

    // Four times as wide as tall: a 100x100 view limits it by width to 100x25, a 60x200 view to
    // 60x15.
    QPixmap wide(400, 100);
    wide.fill(QColor(0x20, 0x80, 0x40));
    view.setPixmap(wide);
    // In the view's own pixels: on a screen of scale 2 the picture holds twice as many.
    EXPECT_EQ(view.scaledPixmap().deviceIndependentSize().toSize(), QSize(100, 25));
    const QImage image = renderAtUnitScale(&view);
    EXPECT_EQ(image.pixelColor(50, 50), QColor(0x20, 0x80, 0x40));
    // The 25 rows of the picture lie around row 50, from about 37 to 62, so row 30 is outside.
    EXPECT_EQ(image.pixelColor(50, 30).alpha(), 0) << "centred: above the picture is empty";

    // A visible widget gets its resize event at once, a hidden one later. Showing the view first
    // lets the new scaled size be read right after resize().
    view.show();
    view.resize(60, 200);
    EXPECT_EQ(view.scaledPixmap().deviceIndependentSize().toSize(), QSize(60, 15));
    view.setPixmap(QPixmap());
    EXPECT_TRUE(view.scaledPixmap().isNull());
}

TEST(SvgView, FitsTheDrawingAndCentresIt)
{
    // The smaller of the two scale factors wins: 3x7 in 10x10 grows by 10/7, which gives 4.29x10,
    // rounded to 4x10. An empty drawing or a widget without height must give a default QSize,
    // which is -1x-1 and differs from 0x0.
    struct Row
    {
        QSize drawing;
        QSize widget;
        QSize expected;
    } rows[] = {
        {{200, 100}, {100, 100}, {100, 50}},
        {{100, 200}, {100, 100}, {50, 100}},
        {{30, 10}, {90, 90}, {90, 30}},
        {{10, 10}, {40, 20}, {20, 20}},
        {{3, 7}, {10, 10}, {4, 10}},
        {{200, 100}, {100, 0}, {}},
        {{}, {100, 100}, {}},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(SvgView::fittedSize(row.drawing, row.widget), row.expected)
            << row.drawing.width() << "x" << row.drawing.height() << " in " << row.widget.width() << "x"
            << row.widget.height();
    }

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    SvgView view;
    view.resize(100, 100);
    view.setFile(writeWideSvg(dir));
    ASSERT_FALSE(view.pixmap().isNull());
    EXPECT_EQ(view.pixmap().deviceIndependentSize(), QSizeF(100, 50));
    // The 100x50 drawing covers rows 25 to 75 of the view, so row 50 is inside it, and rows 20 and
    // 80 fall in the empty bands above and below.
    const QImage image = renderAtUnitScale(&view);
    EXPECT_EQ(image.pixelColor(5, 50), QColor(0x30, 0x80, 0xe0));
    EXPECT_EQ(image.pixelColor(5, 20).alpha(), 0);
    EXPECT_EQ(image.pixelColor(5, 80).alpha(), 0);

    // A file that fails to load must also drop the drawing shown before.
    view.setFile(dir.filePath(QStringLiteral("missing.svg")));
    EXPECT_TRUE(view.pixmap().isNull());
    EXPECT_TRUE(isBlank(renderAtUnitScale(&view)));
}

TEST(LineWidget, IsTwoPixelsThickAndStretchesAlongItsOrientation)
{
    LineWidget horizontal;
    EXPECT_EQ(horizontal.minimumSizeHint(), QSize(0, 2));
    EXPECT_EQ(horizontal.sizePolicy().horizontalPolicy(), QSizePolicy::MinimumExpanding);
    EXPECT_EQ(horizontal.sizePolicy().verticalPolicy(), QSizePolicy::Fixed);
    EXPECT_EQ(horizontal.sizePolicy().controlType(), QSizePolicy::Line);
    EXPECT_EQ(horizontal.widget()->frameShape(), QFrame::HLine);
    EXPECT_EQ(horizontal.widget()->lineWidth(), 2);

    LineWidget vertical(Qt::Vertical);
    EXPECT_EQ(vertical.minimumSizeHint(), QSize(2, 0));
    EXPECT_EQ(vertical.sizePolicy().horizontalPolicy(), QSizePolicy::Fixed);
    EXPECT_EQ(vertical.sizePolicy().verticalPolicy(), QSizePolicy::MinimumExpanding);
    EXPECT_EQ(vertical.widget()->frameShape(), QFrame::VLine);
    EXPECT_EQ(vertical.widget()->frameShadow(), QFrame::Plain);

    QWidget row;
    auto* layout = new QHBoxLayout(&row);
    // Without margins the line gets the full 120 pixels of height; the plain widget beside it
    // takes up the remaining width.
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new QWidget);
    auto* line = new LineWidget(Qt::Vertical);
    layout->addWidget(line);
    row.resize(200, 120);
    row.show();
    EXPECT_EQ(line->width(), 2);
    EXPECT_EQ(line->height(), 120);
}

TEST(TopLevelTileWidget, IsARoundedTileInTheWindowColour)
{
    forEachTheme([](const QString& theme) {
        TopLevelTileWidget tile;
        tile.resize(120, 80);
        const QImage image = renderAtUnitScale(&tile);
        EXPECT_EQ(image.pixelColor(60, 40), tile.palette().color(QPalette::Window)) << theme.toStdString();
        EXPECT_EQ(image.pixelColor(0, 0).alpha(), 0) << theme.toStdString();
        // The middle of the left edge is painted while the corner is not, which shows that the
        // tile reaches its border and that the gap is the rounding.
        EXPECT_EQ(image.pixelColor(0, 40), tile.palette().color(QPalette::Window)) << theme.toStdString();
    });
}

TEST(Labels, ReviewPictureOfEveryLabel)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString svg = writeWideSvg(dir);
    forEachTheme([&](const QString& theme) {
        auto backdrop = std::make_unique<QWidget>();
        backdrop->setAutoFillBackground(true);
        backdrop->setBackgroundRole(QPalette::Base);
        auto* outer = new QVBoxLayout(backdrop.get());
        auto* tile = new TopLevelTileWidget;
        outer->addWidget(tile);
        auto* layout = new QVBoxLayout(tile);

        auto* header = new ZelvoHeaderLabel;
        header->setTitle(QStringLiteral("Connect to a controller"));
        header->setSubtitle(QStringLiteral("Choose the controller that runs this project"));
        layout->addWidget(header);
        layout->addWidget(new LineWidget);

        // This layout has no parent widget until addLayout() below; its widgets become children of
        // the tile then, and so are deleted with the backdrop.
        auto* row = new QHBoxLayout;
        auto* vertical = new VerticalLabel(QStringLiteral("Universe 1"));
        row->addWidget(vertical);
        auto* upwards = new VerticalLabel(QStringLiteral("Universe 2"));
        upwards->direction = VerticalLabel::BottomToTop;
        row->addWidget(upwards);
        row->addWidget(new LineWidget(Qt::Vertical));
        auto* image = new ImageView;
        QPixmap picture(160, 90);
        picture.fill(QColor(0x40, 0x90, 0x60));
        image->setPixmap(picture);
        image->setMinimumSize(120, 90);
        row->addWidget(image);
        auto* placeholder = new ImageView;
        placeholder->setText(QStringLiteral("No picture"));
        placeholder->setMinimumSize(120, 90);
        row->addWidget(placeholder);
        auto* drawing = new SvgView;
        drawing->setMinimumSize(120, 90);
        row->addWidget(drawing);
        layout->addLayout(row);

        backdrop->resize(560, 260);
        backdrop->show();
        // Loaded after show(), when the layout has already given the view its size.
        drawing->setFile(svg);
        kit_test::saveWidgetPicture(backdrop.get(), QStringLiteral("labels"), theme);
    });
}
