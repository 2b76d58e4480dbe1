/*
 * Checks the templates that give a class its type number, name, array, clone and registration from
 * their arguments. The small classes here cover a plain object, a derived one, one with a second
 * polymorphic base, an abstract one with its child, and values that are no objects. Tests that
 * create by number call registerTestTypes first, because creation goes through the shared
 * registry; the others use the types directly.
 */
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include <gtest/gtest.h>

#include <QtCore/QBuffer>

#include "archive/persistent_class.h"
#include "stream/binary_in_stream.h"
#include "stream/binary_out_stream.h"
#include "stream/version_exception.h"

namespace persistent_class_test {

// Numbers 40-49 belong to no real type.
class Lamp : public Archive::PersistentClass<Lamp, 40, "Lamp", 7>
{
public:
    // The constructor below would suppress the implicit one, and the registry makes objects
    // without arguments.
    Lamp() = default;
    Lamp(QString name, std::vector<int> levels) : name(std::move(name)), levels(std::move(levels)) {}

    void read(InStream& in) override { in >> name; }
    void write(OutStream& out) const override { out << name; }

    QString name;
    std::vector<int> levels;
    std::map<int, QString> notes;
    std::shared_ptr<int> shared = std::make_shared<int>(1);
};

// The last argument is the class to derive from, so a ColourLamp is a Lamp with a number of its
// own.
class ColourLamp : public Archive::PersistentClass<ColourLamp, 41, "ColourLamp", 7, Lamp>
{
public:
    int hue = 0;
};

// A second base with a table of its own, as the touch-interface classes have.
class Themed
{
public:
    // Virtual, so that an object may be deleted through a Themed pointer, and counted so that a
    // test can see it happen.
    virtual ~Themed() { ++destroyed; }
    virtual int themeKind() const { return 0; }
    static inline int destroyed = 0;
};

class Panel : public Archive::PersistentClass<Panel, 42, "Panel">, public Themed
{
public:
    int themeKind() const override { return 5; }
    QString caption;
};

class Control : public Archive::PersistentClass<Control, 43, "Control">
{
public:
    // Pure, which keeps Control abstract: it can be registered but not created.
    virtual int controlKind() const = 0;
};

// NO_ARRAY is the default, yet has to be written out here to reach the argument for the base class
// after it.
class Button : public Archive::PersistentClass<Button, 44, "Button", Archive::NO_ARRAY, Control>
{
public:
    int controlKind() const override { return 1; }
    int pressCount = 0;
};

// A value has plain, non-virtual read and write and does not derive from ObjectBase.
struct Level : Archive::PersistentValue<45, "Level">
{
    void read(InStream& in) { in >> value; }
    void write(OutStream& out) const { out << value; }
    bool operator==(const Level&) const = default;
    quint16 value = 0;
};

struct Tagless : Archive::PersistentValue<46, "Tagless">
{
    quint32 word = 0;
};

void registerTestTypes()
{
    static std::once_flag registered;
    // Several tests call this in one process, and the types are to be registered once.
    std::call_once(registered, [] {
        for (const auto& registration :
             {Archive::persistentClassRegistration<Lamp>(), Archive::persistentClassRegistration<ColourLamp>(),
              Archive::persistentClassRegistration<Panel>(), Archive::persistentClassRegistration<Control>(),
              Archive::persistentClassRegistration<Button>(), Archive::valueTypeRegistration<Level>()})
            Archive::TypeRegistry::registerType(registration);
    });
}

TEST(PersistentClass, DeclaresNumberNameAndArray)
{
    EXPECT_EQ(Lamp::TYPE_NUMBER, 40);
    EXPECT_STREQ(Lamp::TYPE_NAME, "Lamp");
    EXPECT_EQ(Lamp::ARRAY_ID, 7);
    EXPECT_EQ(Panel::ARRAY_ID, Archive::NO_ARRAY);
    EXPECT_EQ(ColourLamp::TYPE_NUMBER, 41);

    const ColourLamp colourLamp;
    const Archive::ObjectBase& asBase = colourLamp;
    EXPECT_EQ(asBase.typeNumber(), 41);
    // The number follows the real class of the object, not the reference: a Lamp of its own would
    // answer 40.
    EXPECT_EQ(static_cast<const Lamp&>(colourLamp).typeNumber(), 41);
    EXPECT_EQ(Button().typeNumber(), 44);
}

TEST(PersistentClass, CloneIsADeepCopyInNoArray)
{
    ColourLamp source;
    source.setObjectId(12);
    source.name = QStringLiteral("North");
    source.levels = {1, 2, 3};
    source.notes = {{1, QStringLiteral("a")}};
    source.hue = 200;

    // clone hands over a raw pointer the caller owns. It is called through the base here and must
    // still produce a ColourLamp.
    const std::unique_ptr<Archive::ObjectBase> copy(static_cast<const Archive::ObjectBase&>(source).clone());
    auto* lamp = dynamic_cast<ColourLamp*>(copy.get());
    ASSERT_NE(lamp, nullptr);
    EXPECT_EQ(lamp->objectId(), Archive::INVALID_OBJECT);
    EXPECT_EQ(lamp->name, source.name);
    EXPECT_EQ(lamp->levels, source.levels);
    EXPECT_EQ(lamp->notes, source.notes);
    EXPECT_EQ(lamp->hue, 200);
    EXPECT_EQ(source.objectId(), 12u);

    // Growing the source afterwards shows that the copy has a vector of its own.
    source.levels.push_back(4);
    EXPECT_EQ(lamp->levels.size(), 3u);
}

TEST(PersistentClass, SecondaryBaseSeesTheWholeObject)
{
    Panel panel;
    panel.caption = QStringLiteral("Lobby");
    std::unique_ptr<Archive::ObjectBase> copy(panel.clone());
    // ObjectBase and Themed are unrelated, so only a dynamic_cast through the whole object finds
    // the other part, which may lie at another address.
    Themed* themed = dynamic_cast<Themed*>(copy.get());
    ASSERT_NE(themed, nullptr);
    EXPECT_EQ(themed->themeKind(), 5);
    EXPECT_EQ(dynamic_cast<Panel&>(*themed).caption, QStringLiteral("Lobby"));

    // Other Panels may already have been counted, so only the difference says anything.
    const int before = Themed::destroyed;
    // Must come before the delete, or the unique_ptr would delete the same object again.
    copy.release();
    delete themed;
    EXPECT_EQ(Themed::destroyed, before + 1);
}

TEST(PersistentClass, RegistrationsCreateObjectsReportingTheirNumber)
{
    registerTestTypes();
    // 43 is missing because Control is abstract, and 45 because a value is created inside a
    // holder; both are checked separately.
    for (int32_t number : {40, 41, 42, 44}) {
        const std::unique_ptr<Archive::ObjectBase> object(Archive::TypeRegistry::create(number));
        ASSERT_NE(object, nullptr);
        EXPECT_EQ(object->typeNumber(), number);
    }
    EXPECT_EQ(Archive::TypeRegistry::typeName(41), QStringLiteral("ColourLamp"));

    // An abstract base is registered without a factory.
    EXPECT_EQ(Archive::persistentClassRegistration<Control>().factory, nullptr);
    // Lamp could be created, but this form of registration leaves out the factory all the same.
    EXPECT_EQ(Archive::abstractClassRegistration<Lamp>().factory, nullptr);
    EXPECT_THROW(Archive::TypeRegistry::create(43), std::runtime_error);

    const std::unique_ptr<Archive::ObjectBase> button(Archive::TypeRegistry::create(44));
    EXPECT_EQ(dynamic_cast<Control&>(*button).controlKind(), 1);
}

TEST(PersistentValue, AddsNoStorageAndFramesByItsNumber)
{
    // The base is empty, so it takes no room beside the four bytes of the word. A virtual function
    // in it would add a table pointer.
    EXPECT_EQ(sizeof(Tagless), sizeof(quint32));
    EXPECT_EQ(Archive::valueTypeNumber<Level>(), 45);
    EXPECT_EQ(Level::typeNumber(), 45);

    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        // Has a scope of its own, so the stream is gone before the buffer's bytes are examined.
        BinaryOutStream out(currentStreamVersion);
        out.setDevice(&buffer);
        Level level;
        level.value = 0x1234;
        Archive::writeFramed(out, level);
        // The number frames the value the same way wherever it is streamed.
        Archive::writeFramed(out, level);
    }
    // Each frame is the number 45, or 002d, followed by the value, both with the high byte first.
    EXPECT_EQ(buffer.data().toHex(), QByteArray("002d1234002d1234"));

    QByteArray bytes = buffer.data();
    QBuffer input(&bytes);
    input.open(QIODevice::ReadOnly);
    BinaryInStream in;
    in.setDevice(&input);
    in.setVersion(currentStreamVersion);
    Level read;
    Archive::readFramed(in, read);
    EXPECT_EQ(read.value, 0x1234);
    // The first frame has been read, and the next one is again 45, so asking for 46 has to throw.
    EXPECT_THROW(in.openTag(Tagless::TYPE_NUMBER), std::runtime_error);
}

TEST(PersistentValue, RegistryMakesAHolderOfTheDefaultValue)
{
    registerTestTypes();
    // A Level is no ObjectBase, so the registry wraps it in a ValueObject, which reports the
    // number of the value inside.
    const std::unique_ptr<Archive::ObjectBase> object(Archive::TypeRegistry::create(45));
    auto* holder = dynamic_cast<Archive::ValueObject<Level>*>(object.get());
    ASSERT_NE(holder, nullptr);
    EXPECT_EQ(holder->typeNumber(), 45);
    EXPECT_EQ(holder->value, Level());
}

} // namespace persistent_class_test
