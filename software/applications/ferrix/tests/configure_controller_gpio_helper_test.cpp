// "Configure inputs..." on the controller page: the two inputs' kinds and thresholds, kept
// in order while editing and committed to the project's controller as one undoable step.

#include <gtest/gtest.h>

#include <QtCore/QTimer>
#include <QtGui/QFocusEvent>
#include <QtGui/QAction>
#include <QtGui/QUndoStack>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QDoubleSpinBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>

#include "archive/typed_access.h"
#include "controller_helper_test_support.h"
#include "event_loop_wait.h"
#include "helpers/gpio_inputs/configure_controller_gpio_helper.h"
#include "output/controller.h"
#include "property_model_test_support.h"
#include "property_models/controller_property_model.h"
#include "review_pictures.h"
#include "widgets/zelvo_header_label.h"

namespace configure_controller_gpio_helper_test {
namespace {

using comms_test::waitFor;

QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray out;
    for (int value : values)
        out.append(char(value));
    return out;
}

void typeVolts(QDoubleSpinBox* box, const QString& text)
{
    box->setFocus();
    box->selectAll();
    QTest::keyClicks(box, text);
    // Leaving the field is what commits a typed value (Return would press Commit).
    QFocusEvent leave(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(box, &leave);
}

void chooseKind(QComboBox* box, int kind)
{
    box->setFocus();
    while (box->currentData().toInt() < kind)
        QTest::keyClick(box, Qt::Key_Down);
    while (box->currentData().toInt() > kind)
        QTest::keyClick(box, Qt::Key_Up);
}

class ConfigureControllerGpioHelperTest : public property_model_test::EngineModelTest
{
protected:
    ConfigureControllerGpioHelperTest()
    {
        // Input 0 analog 1.0 V to 5.0 V, input 1 a contact closure.
        inContext([] {
            auto controller = Archive::create<Controller>();
            controller->setKind(7);
            controller->setGpioInputType(0, GpioInputConfig::Analog);
            controller->setGpioInputLowThreshold(0, 10);
            controller->setGpioInputHighThreshold(0, 50);
            controller->setGpioInputType(1, GpioInputConfig::ContactClosure);
            controller->setGpioInputLowThreshold(1, 0);
            controller->setGpioInputHighThreshold(1, 50);
        });
        engine.workspaceServices().controllerPropertyModel()->refreshFromProject();
    }

    // Runs "Configure inputs..." from the controller page; the body drives the helper.
    void runConfigureInputs(const std::function<void(ConfigureControllerGpioHelper&)>& body)
    {
        controller_helper_test::runHelperFromAction<ConfigureControllerGpioHelper>(
            engine.workspaceServices().controllerPropertyModel()->action(
                ControllerPropertyModel::ConfigureInputs), body);
    }
};

TEST_F(ConfigureControllerGpioHelperTest, CommitStoresTheSixBytesAsOneUndoableStep)
{
    const QByteArray before = bytes({0, 10, 50, 2, 0, 50});
    ASSERT_EQ(ConfigureGpioInputsPage::storedBytes(), before);
    const int steps = stack().count();
    runConfigureInputs([&](ConfigureControllerGpioHelper& helper) {
        ConfigureGpioInputsPage* page = helper.page();
        EXPECT_EQ(helper.titleLabel()->text(), QStringLiteral("Configure Vantix Control inputs"));
        EXPECT_EQ(page->title()->text(), QStringLiteral("Configure the inputs of the Vantix Control"));
        EXPECT_EQ(helper.finishButton()->text(), QStringLiteral("Commit"));
        EXPECT_EQ(page->inputBytes(), before) << "the page starts from the project";
        EXPECT_FALSE(helper.finishButton()->isEnabled()) << "nothing changed yet";
        korvel::test::saveReviewPicture(&helper, QStringLiteral("gpio_inputs_analog"));

        ConfigureGpioInputWidget* first = page->input(0);
        chooseKind(first->kindBox(), GpioInputConfig::Digital);
        typeVolts(first->highBox(), QStringLiteral("24"));
        typeVolts(first->lowBox(), QStringLiteral("2.3"));
        korvel::test::saveReviewPicture(&helper, QStringLiteral("gpio_inputs_digital"));
        ConfigureGpioInputWidget* second = page->input(1);
        EXPECT_TRUE(second->lowBox()->isHidden()) << "a contact closure shows no thresholds";
        chooseKind(second->kindBox(), GpioInputConfig::Analog);
        EXPECT_FALSE(second->lowBox()->isHidden());
        chooseKind(second->kindBox(), GpioInputConfig::ContactClosure);
        EXPECT_EQ(page->inputBytes(), bytes({1, 23, 240, 2, 0, 50}));
        ASSERT_TRUE(helper.finishButton()->isEnabled());
        QTest::mouseClick(helper.finishButton(), Qt::LeftButton);
        EXPECT_FALSE(helper.isVisible());
    });
    ASSERT_EQ(stack().count(), steps + 1);
    EXPECT_EQ(stack().text(steps), QStringLiteral("Configure Controller Input Ports"));
    EXPECT_EQ(ConfigureGpioInputsPage::storedBytes(), bytes({1, 23, 240, 2, 0, 50}));
    stack().undo();
    EXPECT_EQ(ConfigureGpioInputsPage::storedBytes(), before);
    stack().redo();
    EXPECT_EQ(ConfigureGpioInputsPage::storedBytes(), bytes({1, 23, 240, 2, 0, 50}));
}

TEST_F(ConfigureControllerGpioHelperTest, CancelAndAnUnchangedPagePushNothing)
{
    const int steps = stack().count();
    runConfigureInputs([&](ConfigureControllerGpioHelper& helper) {
        const QString unchanged = QStringLiteral("Nothing to commit yet: change an input first.");
        EXPECT_EQ(helper.finishButton()->toolTip(), unchanged);
        typeVolts(helper.page()->input(0)->highBox(), QStringLiteral("6"));
        EXPECT_TRUE(helper.finishButton()->isEnabled());
        EXPECT_EQ(helper.page()->invalidReason(), QString());
        typeVolts(helper.page()->input(0)->highBox(), QStringLiteral("5"));
        EXPECT_FALSE(helper.finishButton()->isEnabled()) << "back to the stored values";
        EXPECT_EQ(helper.finishButton()->toolTip(), unchanged);
        typeVolts(helper.page()->input(0)->highBox(), QStringLiteral("7"));
        QTest::mouseClick(helper.cancelButton(), Qt::LeftButton);
        EXPECT_FALSE(helper.isVisible());
    });
    EXPECT_EQ(stack().count(), steps);
    EXPECT_EQ(ConfigureGpioInputsPage::storedBytes(), bytes({0, 10, 50, 2, 0, 50}));
}

TEST_F(ConfigureControllerGpioHelperTest, ThresholdsStayOrdered)
{
    struct Case
    {
        const char* name;
        int low;
        int high;
        bool editLow;
        QString typed;
        int expectedLow;
        int expectedHigh;
    };
    const Case cases[] = {
        {"raising low above high lifts high", 10, 50, true, "8", 80, 80},
        {"raising low below high leaves high", 10, 50, true, "3", 30, 50},
        {"lowering high below low takes low down", 30, 50, false, "1.5", 15, 15},
        {"raising high leaves low", 30, 50, false, "24", 30, 240},
        {"rounded to tenths", 0, 50, true, "2.3", 23, 50},
    };
    ConfigureGpioInputWidget widget(0, engine.flavour());
    widget.show();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        widget.setKind(GpioInputConfig::Analog);
        widget.setLow(c.low);
        widget.setHigh(c.high);
        int changes = 0;
        const auto connection =
            QObject::connect(&widget, &ConfigureGpioInputWidget::valuesChanged, [&] { ++changes; });
        typeVolts(c.editLow ? widget.lowBox() : widget.highBox(), c.typed);
        QObject::disconnect(connection);
        EXPECT_EQ(widget.low(), c.expectedLow);
        EXPECT_EQ(widget.high(), c.expectedHigh);
        EXPECT_GT(changes, 0);
    }
}

} // namespace
} // namespace configure_controller_gpio_helper_test
