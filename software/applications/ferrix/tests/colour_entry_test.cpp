#include <gtest/gtest.h>

#include <QtGui/QPainter>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QVBoxLayout>

#include "kit_test_support.h"
#include "korvel_widgets/colour/colour_button.h"
#include "korvel_widgets/colour/colour_picker.h"
#include "korvel_widgets/colour/colour_slider.h"
#include "korvel_widgets/painting/painting_utils.h"
#include "korvel_widgets/popover/popover_widget.h"
#include "widgets/colour_chase_editor.h"
#include "widgets/colour_picker_widget.h"
#include "widgets/colour_popover_handler.h"
#include "widgets/temperature_edit_widget.h"
#include "widgets/style/zelvo_popover_widget_delegate.h"
#include "widgets/white_preview.h"

using kit_test::forEachTheme;

namespace {

constexpr RGBData RED(255, 0, 0, 255, RGBData::NEUTRAL_LEVEL, RGBData::COMPLETE);
constexpr RGBData GREEN(0, 255, 0, 255, RGBData::NEUTRAL_LEVEL, RGBData::COMPLETE);
constexpr RGBData BLUE(0, 0, 255, 255, RGBData::NEUTRAL_LEVEL, RGBData::COMPLETE);
constexpr RGBData YELLOW(255, 255, 0, 255, RGBData::NEUTRAL_LEVEL, RGBData::COMPLETE);

// A process-wide recent-colour store for the test's length; the one before comes back.
class ActiveSwatch
{
public:
    ActiveSwatch() : m_previous(ColourSwatch::activeSwatch()) { ColourSwatch::setActiveSwatch(&swatch); }
    ~ActiveSwatch() { ColourSwatch::setActiveSwatch(m_previous); }
    ColourSwatch swatch;

private:
    ColourSwatch* m_previous;
};

// A window with two colour buttons, as a form would hold them.
struct PickerForm
{
    PickerForm()
    {
        window.resize(700, 560);
        auto* layout = new QHBoxLayout(&window);
        first = new ColourButton(&window);
        second = new ColourButton(&window);
        first->setColour(RED);
        second->setColour(BLUE);
        layout->addWidget(first, 0, Qt::AlignTop);
        layout->addWidget(second, 0, Qt::AlignTop);
        layout->addStretch();
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
    ~PickerForm() { PopoverWidget::closePopovers(); }

    QWidget window;
    ColourButton* first;
    ColourButton* second;
};

// A chase editor whose picker is only counted.
class CountingChaseEditor : public ColourChaseEditor
{
public:
    using ColourChaseEditor::ColourChaseEditor;
    int opened = 0;
    std::vector<RGBData> updates;

protected:
    PopoverPointer createColourPicker(uint, ColourButton*) override
    {
        ++opened;
        return {};
    }
    void updateColourPicker(const PopoverPointer&, const RGBData& colour) override { updates.push_back(colour); }
};

} // namespace

TEST(ColourArgb, RoundTripsAlphaAndChannels)
{
    const struct
    {
        QRgb argb;
        RGBData colour;
    } rows[] = {
        {0x80FF0000u, RGBData(255, 0, 0, 128, 128, 31)},
        {0xFF102030u, RGBData(0x10, 0x20, 0x30, 255, 128, 31)},
        {0x00000000u, RGBData(0, 0, 0, 0, 128, 31)},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(rgbDataFromArgb(row.argb), row.colour) << std::hex << row.argb;
        EXPECT_EQ(rgbDataToArgb(row.colour), row.argb) << std::hex << row.argb;
    }
}

TEST(ColourPickerWidget, ASecondCallerClosesTheFirstAndTakesOverTheCallbacks)
{
    ActiveSwatch recent;
    PickerForm form;
    std::vector<RGBData> firstChanges, firstClosed, secondChanges, secondClosed;
    const PopoverPointer opened = ColourPickerWidget::show(
        form.first, Qt::BottomEdge, [&](const RGBData& c) { firstChanges.push_back(c); },
        [&](const RGBData& c) { firstClosed.push_back(c); }, false, false);
    ASSERT_TRUE(opened.popover());
    ColourPickerWidget* picker = ColourPickerWidget::sharedPicker();
    ASSERT_TRUE(picker);
    EXPECT_EQ(opened.contentWidget(), picker);
    EXPECT_EQ(picker->colour(), RED) << "the picker starts at the button's colour";
    EXPECT_TRUE(firstChanges.empty()) << "showing the button's colour is not a change";
    EXPECT_GE(picker->picker()->minimumWidth(), 340);

    picker->picker()->handlePalette(GREEN);
    ASSERT_EQ(firstChanges.size(), 1u);
    EXPECT_EQ(firstChanges[0], GREEN);

    const PopoverPointer again = ColourPickerWidget::show(
        form.second, Qt::BottomEdge, [&](const RGBData& c) { secondChanges.push_back(c); },
        [&](const RGBData& c) { secondClosed.push_back(c); }, true, true);
    ASSERT_EQ(firstClosed.size(), 1u) << "the first caller hears of the close";
    EXPECT_EQ(firstClosed[0], GREEN);
    EXPECT_EQ(recent.swatch.colours().front(), GREEN) << "the colour worked on is remembered";
    EXPECT_EQ(ColourPickerWidget::sharedPicker(), picker) << "one picker serves everyone";
    EXPECT_EQ(picker->colour(), BLUE);

    picker->picker()->handlePalette(YELLOW);
    EXPECT_EQ(firstChanges.size(), 1u) << "the first caller's callbacks are gone";
    ASSERT_EQ(secondChanges.size(), 1u);
    PopoverWidget::closePopovers();
    ASSERT_EQ(secondClosed.size(), 1u);
    EXPECT_EQ(secondClosed[0], YELLOW);
    EXPECT_EQ(recent.swatch.colours().front(), YELLOW);
    EXPECT_EQ(firstClosed.size(), 1u);
}

TEST(ColourPickerWidget, ReviewPictures)
{
    forEachTheme([](const QString& theme) {
        ActiveSwatch recent;
        recent.swatch.addColour(YELLOW);
        recent.swatch.addColour(GREEN);
        ZelvoPopoverWidgetDelegate look;
        Popover::WidgetDelegate* previous = Popover::widgetDelegate();
        Popover::setWidgetDelegate(&look);
        {
            PickerForm form;
            ColourPickerWidget::show(form.first, Qt::BottomEdge, {}, {}, true, true);
            QApplication::processEvents();
            ColourPickerWidget* picker = ColourPickerWidget::sharedPicker();
            EXPECT_GE(picker->width(), picker->minimumSizeHint().width());
            kit_test::saveWidgetPicture(&form.window, QStringLiteral("colour_picker_popover"), theme);
            PopoverWidget::closePopovers();
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        Popover::setWidgetDelegate(previous);
    });
}

TEST(ColourPickerWidget, RecentColoursAndClosingRules)
{
    ActiveSwatch recent;
    PickerForm form;
    std::vector<RGBData> closed;
    auto onClosed = [&](const RGBData& c) { closed.push_back(c); };

    // Without an on-changed function the button follows the picker.
    ColourPickerWidget::show(form.first, Qt::BottomEdge, {}, onClosed, false, false);
    ColourPickerWidget* picker = ColourPickerWidget::sharedPicker();
    picker->picker()->handlePalette(GREEN);
    EXPECT_EQ(form.first->colour(), GREEN);

    // A colour given by setColour is reported back by the framework picker, so it too is
    // remembered when the picker closes.
    picker->setColour(YELLOW);
    EXPECT_EQ(recent.swatch.colours().front(), GREEN) << "moving on remembers the colour worked on";
    PopoverWidget::closePopovers();
    ASSERT_EQ(closed.size(), 1u);
    EXPECT_EQ(closed.back(), YELLOW);
    EXPECT_EQ(recent.swatch.colours().front(), YELLOW);

    // The same colour again is no change at all.
    ColourPickerWidget::show(form.first, Qt::BottomEdge, {}, onClosed, false, false);
    QSignalSpy changes(picker, &ColourPickerWidget::colourChanged);
    picker->setColour(picker->colour());
    EXPECT_EQ(changes.size(), 0);

    // A colour with unset channels is neither remembered nor handed to on-closed.
    const RGBData unset(0, 0, 0, 255, RGBData::NEUTRAL_LEVEL, RGBData::UNSET_MASK);
    picker->setColour(unset);
    ASSERT_FALSE(picker->colour().isComplete());
    const std::size_t closedBefore = closed.size();
    const RGBData rememberedBefore = recent.swatch.colours().front();
    PopoverWidget::closePopovers();
    EXPECT_EQ(closed.size(), closedBefore) << "an incomplete colour reaches no on-closed function";
    EXPECT_EQ(recent.swatch.colours().front(), rememberedBefore);
}

TEST(ColourPopoverHandler, ButtonReportsAndTakesArgbColours)
{
    ActiveSwatch recent;
    QWidget window;
    window.resize(600, 520);
    auto* layout = new QVBoxLayout(&window);
    auto* handler = new ColourPopoverHandler(&window);
    layout->addWidget(handler->button(), 0, Qt::AlignLeft | Qt::AlignTop);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    handler->setColour(0x80FF0000u);
    EXPECT_EQ(handler->colour(), 0x80FF0000u);
    QSignalSpy changes(handler, &ColourPopoverHandler::colourChanged);
    QTest::mouseClick(handler->button(), Qt::LeftButton);
    ColourPickerWidget* picker = ColourPickerWidget::sharedPicker();
    ASSERT_TRUE(picker && picker->isVisible());
    picker->picker()->handlePalette(GREEN);
    ASSERT_EQ(changes.size(), 1);
    EXPECT_EQ(changes[0][0].value<QRgb>(), 0xFF00FF00u);
    EXPECT_EQ(handler->colour(), 0x80FF0000u) << "the form decides what the button shows";

    handler->setColour(0xFF0000FFu);
    EXPECT_EQ(picker->colour(), BLUE) << "an open picker follows";
    EXPECT_EQ(changes.size(), 1) << "setColour announces nothing";
    PopoverWidget::closePopovers();
    EXPECT_EQ(changes.size(), 2) << "the final colour is reported on close";

    QPointer<ColourButton> button = handler->button();
    delete handler;
    EXPECT_TRUE(button.isNull()) << "the handler takes its button with it";
}

TEST(ColourChaseEditor, StepsButtonsAndTheStrip)
{
    forEachTheme([](const QString& theme) {
        QWidget window;
        auto* editor = new CountingChaseEditor(&window);
        editor->setGeometry(0, 0, 100, int(Korvel::dpiScaled(50)));
        window.resize(100, editor->height());
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        EXPECT_EQ(editor->stepCount(), 2);
        EXPECT_EQ(editor->stepColour(0), RGBData(0, 0, 2, 0, 128, 31)) << "new chases start transparent";
        EXPECT_EQ(editor->minimumSizeHint(), QSize(100, int(Korvel::dpiScaled(50))));

        QSignalSpy changed(editor, &ColourChaseEditor::colourChanged);
        editor->setStepColour(5, RED);
        EXPECT_EQ(changed.size(), 0) << "a step beyond the count is ignored";

        editor->setStepColour(1, RGBData(0, 0, 0, 255, 128, RGBData::UNSET_MASK));
        editor->setStepCount(3);
        EXPECT_EQ(editor->stepColour(2), RGBData(0, 0, 0, 255, 128, 31)) << "after an incomplete step: opaque black";
        editor->setStepColour(0, RED);
        editor->setStepColour(1, GREEN);
        editor->setStepColour(2, BLUE);
        ASSERT_EQ(changed.size(), 4);
        EXPECT_EQ(editor->updates, std::vector<RGBData>{RED}) << "only the picker step (0) reaches the picker";

        const int e = int(std::min(100.0 / 3, Korvel::dpiScaled(21)));
        for (int i = 0; i < 3; ++i) {
            const int x = int(100.0 / 3 / 2 + i * 100.0 / 3 - e / 2);
            EXPECT_EQ(editor->stepButton(uint(i))->geometry(),
                      QRect(x, int(Korvel::dpiScaled(2)), e, int(Korvel::dpiScaled(21))))
                << "button " << i;
        }

        QImage strip(editor->size(), QImage::Format_ARGB32);
        strip.fill(Qt::transparent);
        editor->render(&strip, QPoint(), QRegion(), QWidget::DrawChildren);
        const int y = int(Korvel::dpiScaled(27)) + 2;
        const struct
        {
            int x;
            QColor colour;
        } cells[] = {{0, Qt::red}, {32, Qt::red}, {33, Qt::green}, {65, Qt::green}, {66, Qt::blue}, {98, Qt::blue}};
        for (const auto& cell : cells)
            EXPECT_EQ(strip.pixelColor(cell.x, y), cell.colour) << "x = " << cell.x;
        EXPECT_EQ(strip.pixelColor(99, y).alpha(), 0) << "the rightmost column stays unpainted";
        kit_test::saveWidgetPicture(editor, QStringLiteral("colour_chase_editor"), theme);

        QPointer<ColourButton> last = editor->stepButton(2);
        editor->setStepCount(1);
        EXPECT_TRUE(last.isNull()) << "shrinking deletes the surplus buttons";
        QTest::mouseClick(editor->stepButton(0), Qt::LeftButton);
        EXPECT_EQ(editor->opened, 1);
    });
}

TEST(TemperatureEditWidget, SpinBoxAndSliderStayTogether)
{
    forEachTheme([](const QString& theme) {
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        auto* widget = new TemperatureEditWidget(&window);
        layout->addWidget(widget);
        window.resize(320, window.sizeHint().height());
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        EXPECT_EQ(widget->sizePolicy().horizontalPolicy(), QSizePolicy::MinimumExpanding);
        EXPECT_EQ(widget->sizePolicy().verticalPolicy(), QSizePolicy::Fixed);
        EXPECT_EQ(widget->focusProxy(), widget->spinBox());
        const QGradientStops stops = widget->slider()->gradientStops();
        ASSERT_EQ(stops.size(), 3);
        EXPECT_EQ(stops[0].second, QColor(255, 128, 0));
        EXPECT_EQ(stops[2].second, QColor(0, 128, 255));

        QSignalSpy changed(widget, &TemperatureEditWidget::valueChanged);
        widget->setValue(300);
        EXPECT_TRUE(widget->spinBox()->text().isEmpty());
        EXPECT_LT(widget->slider()->level(), 0.0f) << "no marker";
        EXPECT_EQ(changed.size(), 0);
        kit_test::saveWidgetPicture(&window, QStringLiteral("temperature_edit_no_value"), theme);

        // A bar whose pixel count makes its middle a whole pixel, so the press lands on 0.5.
        if ((widget->slider()->barRect().width() - 1) % 2 != 0) {
            window.resize(window.width() + 1, window.height());
            QApplication::processEvents();
        }
        const QRect bar = widget->slider()->barRect();
        ASSERT_EQ((bar.width() - 1) % 2, 0);
        const QPoint middle(bar.left() + (bar.width() - 1) / 2, bar.center().y());
        QSignalSpy pressed(widget, &TemperatureEditWidget::sliderPressed);
        QTest::mousePress(widget->slider(), Qt::LeftButton, {}, middle);
        QTest::mouseRelease(widget->slider(), Qt::LeftButton, {}, middle);
        EXPECT_EQ(pressed.size(), 1);
        ASSERT_EQ(changed.size(), 1);
        EXPECT_EQ(changed[0][0].value<uint16_t>(), 127);
        EXPECT_EQ(widget->spinBox()->value(), 127);

        widget->spinBox()->setValue(200);
        ASSERT_EQ(changed.size(), 2);
        EXPECT_FLOAT_EQ(widget->slider()->level(), 200.0f / 255.0f);
        widget->setValue(64);
        EXPECT_EQ(widget->spinBox()->value(), 64);
        EXPECT_EQ(changed.size(), 2) << "setValue announces nothing";
        kit_test::saveWidgetPicture(&window, QStringLiteral("temperature_edit"), theme);
    });
}

TEST(WhitePreview, ColourFollowsTemperatureAndBrightness)
{
    const struct
    {
        RGBData colour;
        QColor fill;
    } rows[] = {
        {RGBData(255, 255, 255, 255, 0, 31), QColor(255, 128, 0)},
        {RGBData(255, 255, 255, 255, 128, 31), QColor(254, 255, 255)},
        {RGBData(255, 255, 255, 255, 255, 31), QColor(0, 128, 255)},
        {RGBData(64, 10, 0, 255, 0, 31), QColor(63, 31, 0)},
        {RGBData(1, 0, 0, 255, 128, 31), QColor(0, 0, 0)},
    };
    for (const auto& row : rows) {
        const QImage image = renderWhitePreview(row.colour, 20, 10).toImage();
        ASSERT_EQ(image.size(), QSize(20, 10));
        EXPECT_EQ(image.pixelColor(5, 5), row.fill) << int(row.colour.red) << "/" << int(row.colour.level);
        EXPECT_EQ(image.pixelColor(0, 0), QColor(Qt::black));
        EXPECT_EQ(image.pixelColor(19, 9), QColor(Qt::black));
    }
}
