/*
 * Drives the number inputs by direct calls and simulated keys, then checks the text they show, the
 * value they hold and the signals they send. Much of it concerns an emptied box that stands for
 * differing values: depending on its options, a step then sends an offset or brings back a number.
 * Length boxes keep millimetres while their inner box shows the unit of a shared strategy. Qt
 * widgets need an application object, so one has to exist before these tests run.
 */
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

#include "core/length_units.h"
#include "korvel_widgets/input/delta_spin_box.h"
#include "korvel_widgets/input/korvel_double_spin_box.h"
#include "korvel_widgets/input/length_spin_box.h"

namespace spin_boxes_test {

TEST(KorvelDoubleSpinBox, TrimsTrailingZerosButSizesForEveryDecimal)
{
    KorvelDoubleSpinBox plain;
    KorvelDoubleSpinBox trimmed;
    // Both boxes get the same decimals and range, so that trimming is the only difference when
    // their size hints are compared.
    for (KorvelDoubleSpinBox* box : {&plain, &trimmed}) {
        box->setDecimals(3);
        box->setRange(0, 1000);
    }
    trimmed.setOption(KorvelDoubleSpinBox::TrimTrailingZeros, true);
    struct Row
    {
        double value;
        const char* shown;
    };
    // With three decimals 12.5 would read 12.500. Trimming drops the point as well for 12, but
    // keeps the inner zero of 10.05 and the zeros of 100, which stand before the point.
    const Row rows[] = {{12.5, "12.5"}, {12, "12"}, {10.05, "10.05"}, {0.001, "0.001"}, {100, "100"}};
    for (const Row& row : rows) {
        trimmed.setValue(row.value);
        EXPECT_EQ(trimmed.text(), QString::fromLatin1(row.shown)) << row.value;
    }
    // The hint is the untrimmed one, so the box does not change its width as digits come and go.
    EXPECT_EQ(trimmed.sizeHint(), plain.sizeHint());
    EXPECT_EQ(trimmed.minimumSizeHint(), plain.minimumSizeHint());
    EXPECT_EQ(trimmed.options(), KorvelDoubleSpinBox::TrimTrailingZeros);
    // Without keyboard tracking a typed number is announced when it is confirmed, not at each key.
    EXPECT_FALSE(trimmed.keyboardTracking());
}

TEST(KorvelDoubleSpinBox, ClearedBoxWithDeltaStepsAnnouncesStepsAndStaysEmpty)
{
    KorvelDoubleSpinBox box;
    box.setRange(0, 100);
    box.setValue(40);
    box.setOption(KorvelDoubleSpinBox::DeltaStepsWhenCleared, true);
    // Empties the text only; the 40 stays as the value, as the last check shows.
    box.clear();
    QSignalSpy stepped(&box, &KorvelDoubleSpinBox::valueStepped);
    QSignalSpy changed(&box, &QDoubleSpinBox::valueChanged);
    box.stepBy(1);
    QTest::keyClick(&box, Qt::Key_PageDown);
    ASSERT_EQ(stepped.count(), 2);
    EXPECT_EQ(stepped.at(0).at(0).toDouble(), 1.0);
    // Page Down makes ten steps, so with the default single step of 1 the offset is -10.
    EXPECT_EQ(stepped.at(1).at(0).toDouble(), -10.0);
    EXPECT_EQ(changed.count(), 0);
    EXPECT_TRUE(box.isCleared());
    EXPECT_TRUE(box.cleanText().isEmpty());
    EXPECT_EQ(box.value(), 40);
}

TEST(KorvelDoubleSpinBox, ClearedBoxStepsToItsMinimumAndAnnouncesIt)
{
    KorvelDoubleSpinBox box;
    box.setRange(5, 100);
    // The value already equals the minimum. A comparison of old and new value would find no
    // change, yet the signal has to come because the box showed nothing.
    box.setValue(5);
    box.clear();
    QSignalSpy changed(&box, &QDoubleSpinBox::valueChanged);
    QSignalSpy text(&box, &QDoubleSpinBox::textChanged);
    box.stepBy(1);
    EXPECT_FALSE(box.isCleared());
    // The first step only brings the number back: the box shows the minimum 5 and not 6.
    EXPECT_EQ(box.value(), 5);
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).toDouble(), 5.0);
    EXPECT_EQ(text.count(), 1);
    EXPECT_EQ(box.cleanText(), QStringLiteral("5.00"));
}

// Typed text stands for the differing values no more once it is confirmed; erased before,
// the box still stands for them and confirms nothing. A value shown ends the cleared state.
TEST(KorvelDoubleSpinBox, ATypedNumberEndsTheClearedStateOnlyOnceConfirmed)
{
    KorvelDoubleSpinBox box;
    box.setRange(0, 100);
    box.setValue(7);
    box.clear();
    QSignalSpy changed(&box, &QDoubleSpinBox::valueChanged);
    QSignalSpy finished(&box, &QAbstractSpinBox::editingFinished);
    QTest::keyClicks(&box, QStringLiteral("7"));
    // Two questions are told apart here: isCleared() lasts until the entry is confirmed, while
    // showsMixedValues() follows the text at each key.
    EXPECT_TRUE(box.isCleared());
    EXPECT_FALSE(box.showsMixedValues()) << "typed in";
    QTest::keyClick(&box, Qt::Key_Backspace);
    EXPECT_TRUE(box.showsMixedValues()) << "erased again";
    QTest::keyClick(&box, Qt::Key_Return);
    EXPECT_TRUE(box.cleanText().isEmpty());
    // Return on an empty box sends no editingFinished, so a listener does not take the hidden 7
    // for an entry.
    EXPECT_EQ(finished.count(), 0);

    // The number it held out of sight, typed and confirmed, is announced all the same.
    QTest::keyClicks(&box, QStringLiteral("7"));
    QTest::keyClick(&box, Qt::Key_Return);
    EXPECT_FALSE(box.isCleared());
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).toDouble(), 7.0);
    EXPECT_EQ(finished.count(), 1);

    box.clear();
    box.setValue(3);
    EXPECT_FALSE(box.isCleared());
}

struct LengthFixture : ::testing::Test
{
    LengthFixture()
    {
        // The box is shown in centimetres but its range is given in millimetres: 100000 here is
        // 10000 cm.
        strategy->setUnit(Korvel::LengthUnit::Centimeters);
        box.setRange(0, 100000);
        box.spinBox()->setOption(KorvelDoubleSpinBox::DeltaStepsWhenCleared, true);
    }

    // Has to be declared before the box, whose initialiser uses it; members are initialised in the
    // order of their declaration.
    std::shared_ptr<Korvel::LengthStrategy> strategy = std::make_shared<Korvel::LengthStrategy>();
    LengthSpinBox box{strategy};
};

TEST_F(LengthFixture, HoldsWholeMillimetresAndFollowsTheUnitSilently)
{
    QSignalSpy changed(&box, &LengthSpinBox::valueChanged);
    // The inner box counts in the shown unit: 123.4 cm is announced and held as 1234 mm.
    box.spinBox()->setValue(123.4);
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).toDouble(), 1234.0);
    EXPECT_EQ(box.value(), 1234);
    EXPECT_EQ(box.spinBox()->text(), QStringLiteral("123.4cm"));

    strategy->setUnit(Korvel::LengthUnit::Meters);
    EXPECT_EQ(box.spinBox()->text(), QStringLiteral("1.234m"));
    // A thousandth of a metre is one millimetre, so a step still lands on a whole millimetre after
    // the change of unit.
    EXPECT_EQ(box.spinBox()->singleStep(), 0.001);
    EXPECT_EQ(box.value(), 1234);
    EXPECT_EQ(changed.count(), 1);
}

TEST_F(LengthFixture, StandsForItsInnerBoxInLayouts)
{
    EXPECT_EQ(box.sizeHint(), box.spinBox()->sizeHint());
    EXPECT_EQ(box.minimumSizeHint(), box.spinBox()->minimumSizeHint());
    // Qt holds back the resize event of a hidden widget, so the box is shown first for the new
    // size to reach the inner box.
    box.show();
    box.resize(160, 40);
    EXPECT_EQ(box.spinBox()->size(), QSize(160, 40));
    EXPECT_EQ(box.focusProxy(), box.spinBox());
}

TEST_F(LengthFixture, ShowingALengthRoundsToWholeMillimetres)
{
    strategy->setUnit(Korvel::LengthUnit::Millimeters);
    QSignalSpy changed(&box, &LengthSpinBox::valueChanged);
    // 1234.4 is rounded to 1234, and the rounding is not announced either.
    box.setValueSilently(1234.4);
    EXPECT_EQ(box.value(), 1234);
    box.setValueSilently(-0.0);
    EXPECT_EQ(changed.count(), 0);
}

TEST_F(LengthFixture, ClearedBoxStaysEmptyAcrossAUnitChange)
{
    box.setValueSilently(500);
    box.spinBox()->clear();
    // A change of unit rewrites the shown number, but it must not fill an empty box with the 500
    // mm held behind it.
    strategy->setUnit(Korvel::LengthUnit::Feet);
    EXPECT_TRUE(box.spinBox()->isCleared());
    EXPECT_TRUE(box.spinBox()->cleanText().isEmpty());
    EXPECT_EQ(box.value(), 500);
}

TEST_F(LengthFixture, StepOfAClearedBoxIsARoundOffsetOfTheUnit)
{
    struct Row
    {
        Korvel::LengthUnit unit;
        double offset;
    };
    // Offsets are in millimetres: 100 for metres, which is 0.1 m, one inch of 25.4 for feet and
    // inches, and 10, a centimetre, for the two small units.
    const Row rows[] = {{Korvel::LengthUnit::Meters, 100},
                        {Korvel::LengthUnit::Feet, 25.4},
                        {Korvel::LengthUnit::Inches, 25.4},
                        {Korvel::LengthUnit::Millimeters, 10},
                        {Korvel::LengthUnit::Centimeters, 10}};
    for (const Row& row : rows) {
        strategy->setUnit(row.unit);
        box.spinBox()->clear();
        // A new spy for each row, so that the count of one refers to this unit alone.
        QSignalSpy stepped(&box, &LengthSpinBox::valueStepped);
        box.spinBox()->stepBy(1);
        ASSERT_EQ(stepped.count(), 1) << static_cast<int>(row.unit);
        // Compared with a tolerance because 25.4 has no exact binary form and may come out of a
        // conversion.
        EXPECT_DOUBLE_EQ(stepped.at(0).at(0).toDouble(), row.offset) << static_cast<int>(row.unit);
    }
}

TEST_F(LengthFixture, NewRangeClampsTheValueWithoutAnnouncingIt)
{
    box.setValueSilently(5000);
    QSignalSpy changed(&box, &LengthSpinBox::valueChanged);
    box.setRange(0, 100000);
    // The value of 5000 mm is cut to 2000 mm, and the inner maximum becomes 200 because it counts
    // in centimetres.
    box.setRange(0, 2000);
    EXPECT_EQ(box.value(), 2000);
    EXPECT_EQ(box.spinBox()->maximum(), 200);
    EXPECT_EQ(changed.count(), 0);
}

TEST_F(LengthFixture, ShowingAValueAfterClearingLetsStepsMoveTheValueAgain)
{
    box.spinBox()->clear();
    box.setValueSilently(100);
    QSignalSpy stepped(&box, &LengthSpinBox::valueStepped);
    QSignalSpy changed(&box, &LengthSpinBox::valueChanged);
    // The shown 100 mm ends the cleared state, so the step adds one millimetre to the value,
    // giving 101, instead of sending an offset.
    box.spinBox()->stepBy(1);
    EXPECT_EQ(stepped.count(), 0);
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(box.value(), 101);
}

TEST(DeltaSpinBox, DeltaModeShowsNothingAndStepsByOffsets)
{
    DeltaSpinBox box;
    box.setRange(0, 10);
    box.setSuffix(QStringLiteral(" px"));
    box.setValue(4);
    const QSize hint = box.sizeHint();
    box.setDeltaMode(true);
    EXPECT_TRUE(box.text().isEmpty());
    EXPECT_EQ(box.sizeHint(), hint);
    // Delta mode moves the value from 4 to the maximum of 10, so the earlier value cannot be read
    // back from the box while the mode is on.
    EXPECT_EQ(box.value(), 10);
    QSignalSpy stepped(&box, &DeltaSpinBox::valueStepped);
    QSignalSpy changed(&box, &QSpinBox::valueChanged);
    box.stepBy(3);
    ASSERT_EQ(stepped.count(), 1);
    // Three steps of 1 arrive as a single offset of 3, and the value does not move.
    EXPECT_EQ(stepped.at(0).at(0).toInt(), 3);
    EXPECT_EQ(changed.count(), 0);

    // A value set during delta mode stays out of sight until the mode ends, and then appears with
    // its suffix.
    box.setValue(6);
    box.setDeltaMode(false);
    EXPECT_EQ(box.text(), QStringLiteral("6 px"));
    EXPECT_EQ(box.suffix(), QStringLiteral(" px"));
}

TEST(DeltaSpinBox, StepsAreOfferedAtTheEndsOfTheRange)
{
    DeltaSpinBox box;
    box.setRange(0, 10);
    box.setValue(10);
    QTest::keyClick(&box, Qt::Key_Up);
    EXPECT_EQ(box.value(), 10);
    box.setDeltaMode(true);
    QSignalSpy stepped(&box, &DeltaSpinBox::valueStepped);
    // At 10 the key had no effect before. In delta mode the same key must still send its offset,
    // as an offset is not bound by the range of the value.
    QTest::keyClick(&box, Qt::Key_Up);
    EXPECT_EQ(stepped.count(), 1);
}

TEST(DeltaDoubleSpinBox, DeltaModeShowsNothingAndStepsByOffsets)
{
    DeltaDoubleSpinBox box;
    box.setRange(0, 10);
    box.setSuffix(QStringLiteral(" m"));
    box.setValue(2.5);
    const QSize hint = box.sizeHint();
    box.setDeltaMode(true);
    EXPECT_TRUE(box.text().isEmpty());
    EXPECT_EQ(box.sizeHint(), hint);
    QSignalSpy stepped(&box, &DeltaDoubleSpinBox::valueStepped);
    box.stepBy(-2);
    ASSERT_EQ(stepped.count(), 1);
    // Two steps down with the default single step of 1.0 give -2.0.
    EXPECT_EQ(stepped.at(0).at(0).toDouble(), -2.0);
    box.setValue(1.5);
    box.setDeltaMode(false);
    EXPECT_EQ(box.text(), QStringLiteral("1.50 m"));
}

TEST(RotationSpinBox, NormalisesAnglesIntoMinus179To180)
{
    // Angles are folded by full turns: 190 - 360 = -170 and -190 + 360 = 170. The half turn is
    // written as 180, so -180 becomes 180 and each direction has one number.
    const int rows[][2] = {{190, -170}, {-190, 170}, {-180, 180}, {360, 0}, {-360, 0}, {180, 180}, {-179, -179}, {270, -90},
                           {0, 0}};
    for (const auto& row : rows)
        EXPECT_EQ(RotationSpinBox::normaliseAngle(row[0]), row[1]) << row[0];
}

TEST(RotationSpinBox, ShowsAndReadsNormalisedAngles)
{
    RotationSpinBox box;
    // The range spans a full turn either way, wider than the normalised angles, so that an entry
    // such as 200 can be typed and then folded.
    EXPECT_EQ(box.minimum(), -360);
    EXPECT_EQ(box.maximum(), 360);
    EXPECT_TRUE(box.wrapping());
    box.setValue(270);
    EXPECT_EQ(box.text(), QStringLiteral("-90\u00B0"));
    const QSize hint = box.sizeHint();
    box.setDeltaMode(true);
    EXPECT_EQ(box.sizeHint(), hint);
    box.setDeltaMode(false);
    struct Row
    {
        const char* typed;
        int stored;
    };
    const Row rows[] = {{"200", -160}, {"-180", 180}, {"45", 45}};
    for (const Row& row : rows) {
        // Selects the old number so that the typed one replaces it instead of being inserted into
        // it.
        box.selectAll();
        QTest::keyClicks(&box, QString::fromLatin1(row.typed));
        QTest::keyClick(&box, Qt::Key_Return);
        EXPECT_EQ(box.value(), row.stored) << row.typed;
    }
}

} // namespace spin_boxes_test
