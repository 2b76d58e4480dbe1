/*
 * Drives values shared with a remote host through their whole life: a local write shows at once,
 * is held for 1000 ms against the host's reports, and then gives way to the last reported value.
 * The first tests work on the bare value template and log its signal pair. The later ones add the
 * intensity, master, colour and temperature overrides, whose local writes go to a recording
 * container, and end with the QML wrappers over two of them. Each test sets up a ManualClock
 * before its values and moves time with advance(), so the end of a hold can be checked to the
 * millisecond.
 */
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include <QtCore/QStringList>

#include "manual_clock.h"
#include "models/remote_overrides.h"
#include "models/remote_value.h"
#include "v1/qml_colour_override.h"

namespace touch_engine_test {

namespace {

// Records the shown value at each signal, as "about:<value>" and "changed:<value>".
template <class T>
void record(Touch::RemoteValue<T>& value, QStringList& log)
{
    // The slot reads value.value() itself, so the log holds what a reader would see during the
    // signal: still the old value here, the new one in valueChanged. The log is captured by
    // reference and must be alive whenever the value emits.
    QObject::connect(&value, &Touch::ValueChangeEmitter::aboutToChangeValue,
                     [&] { log << QStringLiteral("about:%1").arg(QVariant::fromValue(value.value()).toString()); });
    QObject::connect(&value, &Touch::ValueChangeEmitter::valueChanged,
                     [&] { log << QStringLiteral("changed:%1").arg(QVariant::fromValue(value.value()).toString()); });
}

// Turns each setter call into one line of text, so that a single list comparison checks the order,
// the arguments and the absence of extra calls. For example setIntensityOverride(0.4) becomes
// "intensity 0.4".
class RecordingContainer : public Touch::FixtureContainer
{
public:
    QStringList sent;
    void setIntensityMaster(double value) override { sent << QStringLiteral("master %1").arg(value); }
    void setIntensityOverride(double value) override { sent << QStringLiteral("intensity %1").arg(value); }
    void setColourOverride(double intensity, QColor colour) override
    {
        // QColor::name() gives #rrggbb, so white reads "#ffffff" and the alpha part is not
        // compared.
        sent << QStringLiteral("colour %1 %2").arg(intensity).arg(colour.name());
    }
    void setColourTemperatureOverride(double intensity, double temperature) override
    {
        sent << QStringLiteral("temperature %1 %2").arg(intensity).arg(temperature);
    }
};

// NaN is unequal even to itself. The tests therefore check it with std::isnan, and a plain
// comparison of old and new value would see a change each time.
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

} // namespace

TEST(RemoteValue, LocalChangeShowsAtOnceAndIsHeldAgainstReports)
{
    ManualClock clock;
    Touch::RemoteValue<double> value(-1.0);
    QStringList log;
    record(value, log);

    value.setValue(0.5);
    EXPECT_EQ(log, (QStringList{"about:-1", "changed:0.5"}));
    EXPECT_TRUE(value.isHeld());

    // A stale report while held is stored, not shown.
    clock.advance(400);
    value.setRemoteValue(0.2);
    EXPECT_EQ(value.value(), 0.5);
    EXPECT_EQ(value.remoteValue(), 0.2);
    EXPECT_EQ(log.size(), 2);

    // At the end of the hold the last report wins.
    clock.advance(599);
    // 400 + 599 = 999 ms after the write, the last millisecond of the hold.
    EXPECT_EQ(value.value(), 0.5);
    clock.advance(1);
    EXPECT_FALSE(value.isHeld());
    EXPECT_EQ(value.value(), 0.2);
    // Adopting the host's value emits the same signal pair as a local write, so views need no
    // separate path for it.
    EXPECT_EQ(log.mid(2), (QStringList{"about:0.5", "changed:0.2"}));

    // Free again: reports show at once; one equal to the shown value emits nothing.
    log.clear();
    value.setRemoteValue(0.7);
    EXPECT_EQ(log, (QStringList{"about:0.2", "changed:0.7"}));
    value.setRemoteValue(0.7);
    EXPECT_EQ(log.size(), 2);
}

TEST(RemoteValue, ConfirmedChangeStaysAndRepeatedValueNeitherEmitsNorRestartsTheHold)
{
    ManualClock clock;
    Touch::RemoteValue<unsigned int> value(7);
    QStringList log;
    record(value, log);

    value.setValue(3);
    // The write is at 0 ms and the repeat at 700 ms. Had the repeat restarted the hold, it would
    // run to 1700 ms and the value would still be held at 700 + 300 = 1000 ms.
    clock.advance(700);
    value.setRemoteValue(3); // the host confirms
    value.setValue(3);       // the same value again: no signal, no new hold
    clock.advance(300);
    EXPECT_FALSE(value.isHeld()) << "the hold ends 1000 ms after the first change";
    EXPECT_EQ(value.value(), 3u);
    EXPECT_EQ(log, (QStringList{"about:7", "changed:3"}));
}

TEST(RemoteValue, EachLocalChangeProlongsTheHold)
{
    ManualClock clock;
    Touch::RemoteValue<bool> value(false);
    value.setValue(true);
    clock.advance(800);
    // The second change comes at 800 ms and moves the end of the hold from 1000 to 1800 ms. The
    // next two steps look at 1799 ms, where false is still shown, and at 1800 ms, where the stored
    // report takes over.
    value.setValue(false);
    value.setRemoteValue(true);
    clock.advance(999);
    EXPECT_TRUE(value.isHeld());
    EXPECT_FALSE(value.value());
    clock.advance(1);
    EXPECT_TRUE(value.value()) << "1000 ms after the second change the report wins";
}

TEST(RemoteValue, NaNIsAlwaysALocalChangeAndNeverAdoptedFromTheHost)
{
    ManualClock clock;
    Touch::RemoteValue<double> value(0.25);
    QStringList log;
    record(value, log);

    value.setValue(NaN);
    EXPECT_TRUE(std::isnan(value.value()));
    value.setValue(NaN);
    // Two writes with an about and a changed entry each make four. The size is compared because
    // the interest lies in the number of signals, not in how NaN is printed.
    EXPECT_EQ(log.size(), 4) << "a NaN written locally always counts as a change";
    clock.advance(1000);
    // No report has come in, so the constructor's 0.25 counts as the host's value until one does.
    EXPECT_EQ(value.value(), 0.25) << "the host's value replaces the local NaN";

    // A NaN from the host, free or at the end of a hold, never becomes the shown value.
    log.clear();
    value.setRemoteValue(NaN);
    EXPECT_EQ(value.value(), 0.25);
    value.setValue(0.5);
    value.setRemoteValue(NaN);
    clock.advance(1000);
    EXPECT_EQ(value.value(), 0.5);
    // The NaN report that came while the value was free left no entry, and neither did the end of
    // the hold. What remains is the pair from the local 0.5.
    EXPECT_EQ(log, (QStringList{"about:0.25", "changed:0.5"}));
    // With no usable report to adopt, the shown value is still the local one after the hold has
    // ended.
    EXPECT_TRUE(value.isLocalChange());
}

TEST(RemoteOverrides, LocalChangesAreSentAndReportsAreNotEchoed)
{
    ManualClock clock;
    RecordingContainer container;
    Touch::RemoteIntensityOverride intensity(&container);
    Touch::RemoteIntensityMaster master(&container);
    QList<double> shown;
    QObject::connect(&intensity, &Touch::RemoteIntensityOverride::valueChanged, [&](double v) { shown << v; });

    EXPECT_EQ(intensity.value(), -1.0);
    EXPECT_EQ(master.value(), 1.0);
    // Writes go through remote(), the value inside the override. The override listens to it, sends
    // the local change to the container and emits its own valueChanged.
    intensity.remote().setValue(0.4);
    master.remote().setValue(0.8);
    EXPECT_EQ(container.sent, (QStringList{"intensity 0.4", "master 0.8"}));

    // The host never confirms: back to its value at the end of the hold, nothing sent.
    intensity.remote().setRemoteValue(0.1);
    clock.advance(1000);
    EXPECT_EQ(intensity.value(), 0.1);
    // The master got no report during the hold, so it falls back to 1.0, the value it started
    // with.
    EXPECT_EQ(master.value(), 1.0);
    EXPECT_EQ(container.sent.size(), 2);
    EXPECT_EQ(shown, (QList<double>{0.4, 0.1}));
}

TEST(RemoteOverrides, ResetWhileHeldShowsTheNeutralValueWhenTheHoldEnds)
{
    ManualClock clock;
    RecordingContainer container;
    Touch::RemoteIntensityOverride intensity(&container);
    Touch::RemoteIntensityMaster master(&container);
    // The reports come before the local write, so both values are free and adopt them. After the
    // write the intensity alone is held, which lets one reset() be seen in both situations.
    intensity.remote().setRemoteValue(0.6);
    master.remote().setRemoteValue(0.3);
    intensity.remote().setValue(0.9);
    container.sent.clear();

    // A reset replaces the host's value and is not a local write. It therefore respects a running
    // hold and sends nothing to the container.
    intensity.reset();
    master.reset();
    EXPECT_EQ(intensity.value(), 0.9) << "held: only the host's value changes";
    EXPECT_EQ(intensity.remote().remoteValue(), -1.0);
    EXPECT_EQ(master.value(), 1.0) << "free: the neutral master shows at once";
    clock.advance(1000);
    EXPECT_EQ(intensity.value(), -1.0);
    EXPECT_TRUE(container.sent.isEmpty());
}

TEST(RemoteOverrides, ColourAndTemperatureSendBothValuesWithNeutralSubstitutes)
{
    ManualClock clock;
    RecordingContainer container;
    Touch::RemoteColourOverride colour(&container);
    Touch::RemoteColourTemperatureOverride temperature(&container);
    QList<double> intensities;
    QObject::connect(&colour, &Touch::RemoteColourOverride::intensityChanged, [&](double v) { intensities << v; });

    colour.intensity().setValue(0.5);       // colour never set: white
    colour.intensity().setValue(-1.0);      // back to what the host reports: shown, not sent
    // The container takes intensity and colour together. The intensity is back at -1, so 1 is sent
    // in its place: "colour 1 #ff0000". The temperature below follows the same rule, sending
    // "temperature 1 0.2" until its intensity is set to 0.7.
    colour.colour().setValue(QColor(Qt::red));
    temperature.colourTemperature().setValue(0.2);
    temperature.intensity().setValue(0.7);
    EXPECT_EQ(container.sent, (QStringList{"colour 0.5 #ffffff", "colour 1 #ff0000",
                                           "temperature 1 0.2", "temperature 0.7 0.2"}));
    EXPECT_EQ(intensities, (QList<double>{0.5, -1.0}));

    // The worked sequence: a stale report, then the confirmation; nothing changes.
    colour.colour().setRemoteValue(QColor(Qt::blue));
    // The red written above is held from 0 ms. Blue is overwritten by red at 300 ms, so at 1000 ms
    // the adopted report equals the shown colour.
    clock.advance(300);
    colour.colour().setRemoteValue(QColor(Qt::red));
    clock.advance(700);
    EXPECT_EQ(colour.colour().value(), QColor(Qt::red));

    temperature.reset();
    clock.advance(1000);
    EXPECT_EQ(temperature.intensity().value(), -1.0);
    EXPECT_EQ(temperature.colourTemperature().value(), -1.0);
    EXPECT_EQ(container.sent.size(), 4) << "adoption never sends";
}

TEST(QmlOverrideWrappers, RelayTheOverrideAndIgnoreWritesWithoutOne)
{
    ManualClock clock;
    RecordingContainer container;
    Touch::RemoteColourOverride colour(&container);
    Touch::RemoteColourTemperatureOverride temperature(&container);
    // Owns the two wrappers. It is declared after the overrides and so destroyed before them,
    // which keeps the wrappers from outliving the objects they point to.
    QObject parent;
    auto* qmlColour = new Touch::V1::QmlColourOverride(&colour, &parent);
    auto* qmlTemperature = new Touch::V1::QmlColourTemperatureOverride(&temperature, &parent);
    QList<QColor> colours;
    QObject::connect(qmlColour, &Touch::V1::QmlColourOverride::colourChanged, [&](QColor c) { colours << c; });

    // setProperty() returns true just for a property declared in the class, so this also checks
    // the name by which QML reaches it.
    EXPECT_TRUE(qmlColour->setProperty("colour", QColor(Qt::green)));
    EXPECT_EQ(colour.colour().value(), QColor(Qt::green));
    EXPECT_EQ(colours, QList<QColor>{QColor(Qt::green)});
    EXPECT_TRUE(qmlTemperature->setProperty("colourTemperature", 0.3));
    EXPECT_EQ(qmlTemperature->property("colourTemperature").toDouble(), 0.3);
    EXPECT_EQ(qmlTemperature->property("intensity").toDouble(), -1.0);

    // Without an override the getters give the neutral values: -1 for numbers and an invalid
    // colour. The setters must cope with the null pointer and drop the write.
    Touch::V1::QmlColourOverride empty(nullptr, nullptr);
    Touch::V1::QmlColourTemperatureOverride emptyTemperature(nullptr, nullptr);
    empty.setIntensity(0.5);
    emptyTemperature.setColourTemperature(0.5);
    EXPECT_EQ(empty.intensity(), -1.0);
    EXPECT_FALSE(empty.colour().isValid());
    EXPECT_EQ(emptyTemperature.colourTemperature(), -1.0);
}

} // namespace touch_engine_test
