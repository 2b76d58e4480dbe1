#pragma once

#include <atomic>
#include <bitset>
#include <cstdint>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include <QtCore/QString>
#include <QtGui/QColor>
#include <QtGui/QPixmap>

struct EmitterValues;
struct HueTable;
struct ParameterDescription;
class FixtureModelElement;

struct PlanFeedbackResources;

// The function ids of the fixture library's function table, which are also the parameter
// ids of fixture elements.
namespace FixtureFunctionId {
enum : int32_t
{
    Intensity = 0,
    Cyan = 1,
    Magenta = 2,
    Yellow = 3,
    ColourTemperature = 4,
    Amber = 5,
    White = 6,
    Strobe = 7,
    Pan = 8,
    Tilt = 9,
    ColourMode = 10,
    Colour = 11,
    ColourMode2 = 12,
    Colour2 = 13,
    GoboMode = 14,
    Gobo = 15,
    GoboRotationMode = 16,
    GoboRotation = 17,
    GoboMode2 = 18,
    Gobo2 = 19,
    GoboRotationMode2 = 20,
    GoboRotation2 = 21,
    Iris = 22,
    WarmWhite = 23,
    CoolWhite = 24,
    Hue = 25,
    Saturation = 26,
    Brightness = 27,
    // Ids from here on are the element's emitter parameters.
    COUNT = 28,
};
} // namespace FixtureFunctionId

// The range mode keywords of the fixture definitions; a keyword's position is its bit.
namespace RangeModeBit {
enum : uint16_t
{
    Continuous = 1u << 0,
    Snap = 1u << 1,
    SpinForward = 1u << 2,
    SpinBackward = 1u << 3,
    SpinBoth = 1u << 4,
    Index = 1u << 5,
    RotateForward = 1u << 6,
    RotateBackward = 1u << 7,
    RotateBoth = 1u << 8,
    Shake = 1u << 9,
    Scan = 1u << 10,
};
} // namespace RangeModeBit

// Element ids of the plan's feedback run from 0 to MAX_ELEMENTS - 1.
inline constexpr int FEEDBACK_MAX_ELEMENTS = 2000;
using FeedbackElementBits = std::bitset<FEEDBACK_MAX_ELEMENTS>;

// How elements read the engine's value of one parameter; the playback engine's
// elementParameterValue unless a test puts its own in (FeedbackParameterReaderScope).
using FeedbackParameterReader = void (*)(int32_t elementId, int32_t parameterId, ParameterDescription& output);

// The plan's copy of the live state of one fixture element (one cell of a fixture). The
// engine thread marks changed parameters (markChanged, atomics only); the GUI thread
// reads the marked ones back from the engine in refresh and keeps the few numbers the
// plan draws.
class FeedbackElement
{
public:
    static constexpr uint32_t EMITTER_CHANGED = 0x10000000;

    // Gamma correction of intensities: entry i = floor((i / 100)^0.45 * 100).
    static const uint8_t* gammaTable();

    FeedbackElement(int32_t elementId, PlanFeedbackResources* context, bool intensityInColour,
                    bool colourNotMixed);
    virtual ~FeedbackElement() = default;
    FeedbackElement(const FeedbackElement&) = delete;
    FeedbackElement& operator=(const FeedbackElement&) = delete;

    virtual void refresh() = 0;
    // One step of the 66 ms animation; nothing for elements that do not animate.
    virtual void tick() {}
    virtual bool hasBeamColour() const = 0;
    // 0 to 100.
    virtual uint8_t intensity() const = 0;
    // 0 (warm) to 100 (cool), and whether the element reports one.
    virtual std::pair<uint8_t, bool> colourTemperature() const = 0;
    virtual std::pair<QColor, bool> mixedColour() const { return {m_mixedColour, m_mixedColourValid}; }
    virtual const QColor& beamColour() const;
    struct GoboImages
    {
        QString currentName;
        QString nextName;
        QPixmap current;
        QPixmap next;
    };
    virtual const std::vector<GoboImages>& goboImages() const;
    virtual int32_t beamSize() const { return 0; }

    // Engine thread: records that the parameter changed; false when it does not concern
    // the element.
    bool markChanged(int32_t parameterId);

    int32_t elementId() const { return m_elementId; }
    uint32_t changeCount() const { return m_changeCount.load(std::memory_order_acquire); }
    void setChangeCount(uint32_t count) { m_changeCount.store(count, std::memory_order_release); }
    uint32_t dirtyMask() const { return m_dirty.load(std::memory_order_acquire); }
    bool intensityInColour() const { return m_intensityInColour; }
    bool colourNotMixed() const { return m_colourNotMixed; }
    const std::map<int32_t, const EmitterValues*>& emitters() const { return m_emitters; }

    // The element's function ids below 28 as a dirty mask, and its emitters by parameter
    // id, from the type's element (called by the factory before the first refresh).
    void setUp(const FixtureModelElement& element, const std::vector<HueTable>& emitters, bool leaveOutAmberAndWhite);

protected:
    static FeedbackParameterReader reader();
    void read(int32_t parameterId, ParameterDescription& output) const;
    // Colour from Cyan, Magenta and Yellow, then from the emitters when one changed.
    void mixColour(uint32_t dirty, ParameterDescription& reading, QColor& colour) const;
    uint32_t takeDirty() { return m_dirty.exchange(0, std::memory_order_acq_rel); }
    void countChange() { m_changeCount.fetch_add(1, std::memory_order_acq_rel); }

    PlanFeedbackResources* m_context = nullptr;
    std::atomic<uint32_t> m_dirty{0};
    int32_t m_elementId = -1;
    bool m_intensityInColour = false;
    bool m_colourNotMixed = false;
    QColor m_mixedColour;
    bool m_mixedColourValid = false;
    std::map<int32_t, const EmitterValues*> m_emitters;
    std::atomic<uint32_t> m_changeCount{0};

private:
    friend class FeedbackParameterReaderScope;
    friend class FeedbackReadings;
    static std::atomic<FeedbackParameterReader> s_reader;
};

// The readings the next refreshes of many elements take, read at once: through the engine
// under one hold of its locks for each batch of them, where each element reading its own
// would take the locks for every parameter. While a set is current (FeedbackReadings::Scope,
// GUI thread) elements read from it first, and read what it lacks as before.
class FeedbackReadings
{
public:
    FeedbackReadings();
    ~FeedbackReadings();
    FeedbackReadings(const FeedbackReadings&) = delete;
    FeedbackReadings& operator=(const FeedbackReadings&) = delete;

    // Adds the parameters the element's next refresh reads, as its dirty mask names them;
    // elements are added in ascending id order.
    void add(const FeedbackElement& element);
    // Reads every parameter added.
    void take();
    void clear();
    bool empty() const { return m_keys.empty(); }
    const ParameterDescription* find(int32_t elementId, int32_t parameterId) const;

    // Makes the readings the current ones for its lifetime.
    class Scope
    {
    public:
        explicit Scope(const FeedbackReadings* readings);
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        const FeedbackReadings* m_previous;
    };
    static const FeedbackReadings* current();

private:
    // Element id in the high half, parameter id in the low one: ascending.
    std::vector<int64_t> m_keys;
    std::vector<ParameterDescription> m_values;
};

// Intensity, colour mixing and colour temperature: dimmers, LEDs, DALI devices.
class FeedbackICMYElement : public FeedbackElement
{
public:
    FeedbackICMYElement(int32_t elementId, PlanFeedbackResources* context, bool intensityInColour,
                        bool colourNotMixed, bool gamma);

    void refresh() override;
    bool hasBeamColour() const override { return false; }
    uint8_t intensity() const override { return m_displayedIntensity; }
    std::pair<uint8_t, bool> colourTemperature() const override { return {m_temperature, m_temperatureValid}; }
    std::pair<QColor, bool> mixedColour() const override { return {m_colour, m_colourValid}; }

    uint8_t rawIntensity() const { return m_rawIntensity; }

private:
    uint8_t m_rawIntensity = 0;
    uint8_t m_displayedIntensity = 0;
    bool m_gamma = false;
    uint8_t m_temperature = 0;
    bool m_temperatureValid = false;
    QColor m_working;
    QColor m_colour;
    bool m_colourValid = false;
};

// Moving heads and mirrors: shutter and strobe, colour and gobo wheels, gobo rotation
// and iris.
class FeedbackMoverElement : public FeedbackElement
{
public:
    enum Animation : uint8_t
    {
        AnimStrobe = 0x1,
        AnimColourWheel1 = 0x2,
        AnimColourWheel2 = 0x4,
        AnimGoboWheel1 = 0x8,
        AnimGoboRotation1 = 0x10,
        AnimGoboWheel2 = 0x20,
        AnimGoboRotation2 = 0x40,
    };

    struct Wheel
    {
        int32_t current = 0;
        int32_t next = 0;
        int32_t position = 0;
        int32_t index = -1;
        int32_t speed = 0;
        uint16_t mode = 0;
        // Gobo names for a gobo wheel; colour wheels keep one colour per entry.
        std::vector<QString> names;
        std::vector<QColor> colours;
        int32_t entryCount() const { return int32_t(names.empty() ? colours.size() : names.size()); }
        QString currentName;
        QString nextName;
    };
    struct Rotation
    {
        float angle = 0;
        float speed = 0;
        uint16_t mode = 0;
    };

    FeedbackMoverElement(int32_t elementId, PlanFeedbackResources* context, bool colourNotMixed,
                         FeedbackElementBits* animated);

    // The wheel entries from the labels of the wheel functions' ranges.
    void setWheelEntries(const FixtureModelElement& element);

    void refresh() override;
    void tick() override;
    bool hasBeamColour() const override { return true; }
    uint8_t intensity() const override { return m_dark ? 0 : m_intensity; }
    std::pair<uint8_t, bool> colourTemperature() const override { return {m_temperature, m_temperatureValid}; }
    const QColor& beamColour() const override { return m_mixedColour; }
    const std::vector<GoboImages>& goboImages() const override { return m_gobos; }
    int32_t beamSize() const override { return m_beamSize; }

    uint8_t animation() const { return m_animation; }
    bool dark() const { return m_dark; }
    int32_t strobeInterval() const { return m_strobeInterval; }
    const Wheel& colourWheel(int i) const { return m_colourWheels[size_t(i)]; }
    const Wheel& goboWheel(int i) const { return m_goboWheels[size_t(i)]; }
    const Rotation& goboRotation(int i) const { return m_rotations[size_t(i)]; }

private:
    void setAnimation(uint8_t bit, bool on);
    void readShutter(const ParameterDescription& reading, bool throughIntensity);
    void updateWheel(Wheel& wheel, int32_t modeId, int32_t wheelId, bool gobo, uint8_t bit);
    void updateRotation(Rotation& rotation, int32_t modeId, int32_t valueId, uint8_t bit, bool marked);
    void updateGoboImages();
    static bool stepWheel(Wheel& wheel);

    uint8_t m_intensity = 100;
    uint8_t m_temperature = 0;
    bool m_temperatureValid = false;
    Wheel m_colourWheels[2];
    Wheel m_goboWheels[2];
    Rotation m_rotations[2];
    // A rotation mark carried by the first gobo's label (" <>", " >", " <"): 256, 64, 128.
    uint16_t m_labelRotation = 0;
    std::vector<GoboImages> m_gobos;
    uint8_t m_beamSize = 0;
    uint8_t m_animation = 0;
    FeedbackElementBits* m_animated = nullptr;
    int32_t m_strobeInterval = 0;
    int32_t m_strobeCountdown = 0;
    bool m_dark = false;
    bool m_strobeThroughIntensity = false;
};

// Builds the element for one cell: the class, its flags and first dirty mask follow the
// fixture type's kind and the element's description.
std::unique_ptr<FeedbackElement> createFeedbackElement(int32_t elementId, const FixtureModelElement& element,
                                                       PlanFeedbackResources* context,
                                                       FeedbackElementBits* animated, int32_t kind,
                                                       const std::vector<HueTable>& emitters);

// Puts another parameter reader in for its lifetime (tests that feed readings by hand).
class FeedbackParameterReaderScope
{
public:
    explicit FeedbackParameterReaderScope(FeedbackParameterReader reader);
    ~FeedbackParameterReaderScope();
    FeedbackParameterReaderScope(const FeedbackParameterReaderScope&) = delete;
    FeedbackParameterReaderScope& operator=(const FeedbackParameterReaderScope&) = delete;

private:
    FeedbackParameterReader m_previous;
};
