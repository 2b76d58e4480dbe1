#include <memory>

#include <gtest/gtest.h>

#include <QtCore/QCryptographicHash>

#include "archive/legacy_streamed_data.h"
#include "interface/interface_theme.h"
#include "project_settings_test_support.h"

namespace interface_theme_test {

using project_settings_test::bodyBytes;
using project_settings_test::readBody;

InterfaceTheme sampleTheme()
{
    InterfaceTheme theme;
    theme.name = QStringLiteral("Dark");
    theme.firstImageSource.uuid = QUuid::fromString(QStringLiteral("{00000000-0000-0000-0000-000000000001}"));
    theme.firstImageSource.text = QStringLiteral("/etc/passwd"); // a text only, never opened
    theme.firstImageSource.kind = 2;
    theme.imageSourceMaps[2][5].text = QStringLiteral("http://127.0.0.1/x.png");
    SkinPropertyKey key;
    key.number = 3;
    key.name = QStringLiteral("k");
    theme.keySets[key] = {9, 1};
    auto skinSet = std::make_shared<InterfaceSkinSet>(6);
    InterfaceSkin skin(1, QStringLiteral("Plain"));
    skin.setProperty(std::make_unique<ImageSkinProperty>(QStringLiteral("backgroundImage"), QString(),
                                                         QStringLiteral("../outside.png")));
    skinSet->skins.emplace(skin.name, skin);
    theme.skinSets.emplace(6, skinSet);
    theme.texts[2] = QStringLiteral("two");
    theme.propertyValues[1][QStringLiteral("fontSize")] = 20;
    theme.propertyValues[6][QStringLiteral("wordWrap")] = true;
    return theme;
}

TEST(InterfaceTheme, NewThemeIsEmptyAndAnswersNothing)
{
    const InterfaceTheme theme;
    EXPECT_TRUE(theme.name.isEmpty());
    EXPECT_TRUE(theme.firstImageSource.uuid.isNull());
    EXPECT_TRUE(theme.skinSets.empty());
    EXPECT_FALSE(theme.propertyValue(1, QStringLiteral("fontSize")).isValid());
    EXPECT_EQ(&theme.propertyValue(1, QStringLiteral("a")), &theme.propertyValue(9, QStringLiteral("b")))
        << "one shared empty value";
}

TEST(InterfaceTheme, RoundTripKeepsImageSourcesAsData)
{
    const InterfaceTheme theme = sampleTheme();
    const QByteArray bytes = bodyBytes(theme);
    // Name, then the first image source framed by 711: uuid, text, kind byte, data.
    EXPECT_EQ(bytes.left(12 + 2 + 16).toHex(),
              QByteArray("00000008004400610072006b" "02c7" "00000000000000000000000000000001"));
    const InterfaceTheme read = readBody<InterfaceTheme>(bytes);
    EXPECT_EQ(bodyBytes(read), bytes);
    EXPECT_EQ(read.firstImageSource, theme.firstImageSource);
    EXPECT_EQ(read.imageSourceMaps[2].at(5).text, QStringLiteral("http://127.0.0.1/x.png"));
    EXPECT_EQ(read.skinSets.at(6)->skins.at(QStringLiteral("Plain")).property(QStringLiteral("backgroundImage"))->value,
              QVariant(QStringLiteral("../outside.png")));
    EXPECT_EQ(read.propertyValue(1, QStringLiteral("fontSize")), QVariant(20));
    EXPECT_EQ(bodyBytes(project_settings_test::textCopy(theme)), bytes);
}

TEST(InterfaceTheme, CopiesDuplicateSkinSets)
{
    const InterfaceTheme theme = sampleTheme();
    InterfaceTheme copy(theme);
    EXPECT_NE(copy.skinSets.at(6), theme.skinSets.at(6));
    copy.skinSets.at(6)->skins.at(QStringLiteral("Plain")).properties.at(QStringLiteral("backgroundImage"))->value = 1;
    EXPECT_EQ(theme.skinSets.at(6)->skins.at(QStringLiteral("Plain")).property(QStringLiteral("backgroundImage"))->value,
              QVariant(QStringLiteral("../outside.png")));
    std::unique_ptr<Archive::ObjectBase> clone(theme.clone());
    EXPECT_EQ(bodyBytes(*clone), bodyBytes(theme));
}

TEST(InterfaceTheme, RepeatedPropertyKeepsTheFirstValue)
{
    InterfaceTheme empty;
    QByteArray bytes = bodyBytes(empty);
    bytes.chop(4); // the property-value count of zero
    bytes += lx_objects_test::binaryBytes([](OutStream& out) {
        out << quint32(1) << quint32(6) << quint32(2) << QStringLiteral("fontSize") << QVariant(12)
            << QStringLiteral("fontSize") << QVariant(30);
    });
    const InterfaceTheme read = readBody<InterfaceTheme>(bytes);
    EXPECT_EQ(read.propertyValue(6, QStringLiteral("fontSize")), QVariant(12));
}

// The older image form: tag 159 around tag 158 around bytes, digest and a value.
void writeLegacyImage(OutStream& out, const QByteArray& image, const QByteArray& digest, qint32 value)
{
    out.openTag(159, true);
    out.openTag(158, true);
    out << image << digest << value;
    out.closeTag(158);
    out.closeTag(159);
}

TEST(InterfaceTheme, Version694ImagesGoToTheLoadContext)
{
    const QByteArray bytes = lx_objects_test::binaryBytes([](OutStream& out) {
        out << QStringLiteral("Old");
        writeLegacyImage(out, "abc", QByteArray(), 1);
        writeLegacyImage(out, "def", "given", 2);
        for (int map = 0; map < 4; ++map) {
            out.openTag(8, true);
            out << quint32(map == 1 ? 2 : 0);
            if (map == 1) {
                out << quint32(4);
                writeLegacyImage(out, "first", "d1", 0);
                out << quint32(4);
                writeLegacyImage(out, "second", "d2", 0);
            }
            out.closeTag(8);
        }
        out.openTag(8, true);
        out << quint32(0);
        out.closeTag(8);
        out << quint32(0) << quint32(0) << quint32(0);
    });
    auto legacy = std::make_shared<LegacyStreamedData>();
    InterfaceTheme theme;
    EXPECT_TRUE(lx_objects_test::readBinary(bytes, 694, [&](InStream& in) {
        in.setContextValue(0, 17u);
        in.setContextValue(LegacyStreamedData::ContextValueIndex, LegacyStreamedData::toVariant(legacy));
        theme.read(in);
    }));
    EXPECT_EQ(theme.name, QStringLiteral("Old"));
    EXPECT_TRUE(theme.firstImageSource.uuid.isNull());
    EXPECT_TRUE(theme.imageSourceMaps[1].empty());
    const auto* section = legacy->findSection<InterfaceThemeLegacyImages>();
    ASSERT_NE(section, nullptr);
    const InterfaceThemeLegacyImages::Entry& entry = section->themes.at(17);
    EXPECT_EQ(entry.first.digest, QCryptographicHash::hash("abc", QCryptographicHash::Md5));
    EXPECT_EQ(entry.second.digest, QByteArray("given"));
    EXPECT_EQ(entry.second.value, 2);
    EXPECT_EQ(entry.maps[1].at(4).bytes, QByteArray("second")) << "a repeated number overwrites";

    // Without a load context the images are read and dropped.
    InterfaceTheme alone;
    EXPECT_TRUE(lx_objects_test::readBinary(bytes, 694, [&](InStream& in) { alone.read(in); }));
}

TEST(InterfaceTheme, AdoptValue)
{
    InterfaceTheme previous;
    previous.propertyValues[1][QStringLiteral("fontSize")] = 16;
    InterfaceTheme next;
    next.propertyValues[1][QStringLiteral("fontSize")] = 20;
    next.propertyValues[1][QStringLiteral("spacing")] = 4;
    const InterfaceTheme empty;
    struct Row
    {
        const InterfaceTheme* previous;
        const char* key;
        QVariant current;
        bool takes;
        QVariant output;
        const char* what;
    };
    const Row rows[] = {
        {nullptr, "fontSize", 18u, true, 20, "first theme fills the field"},
        {&previous, "fontSize", 18u, false, 20, "user changed it away from the previous theme"},
        {&previous, "fontSize", 16u, true, 20, "still the previous theme's value (compared across int types)"},
        {&previous, "spacing", 6u, false, 4, "previous theme has no value"},
        {&empty, "fontSize", 16u, false, 20, "previous theme without the kind"},
        {nullptr, "wordWrap", true, false, QVariant(), "new theme has no value"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        QVariant output = QStringLiteral("stale");
        EXPECT_EQ(next.adoptValue(row.previous, 1, QString::fromLatin1(row.key), row.current, output), row.takes);
        EXPECT_EQ(output, row.output);
    }
}

TEST(ResourceKeys, LookupsAndRoundTrip)
{
    ResourceKeys keys;
    keys.keys = {{1, QStringLiteral("a")}, {2, QStringLiteral("A")}, {3, QStringLiteral("a")},
                 {0xFFFFFFFF, QStringLiteral("none")}};
    EXPECT_EQ(keys.keyFor(2), QStringLiteral("A"));
    EXPECT_TRUE(keys.keyFor(9).isEmpty());
    EXPECT_TRUE(keys.keyFor(0xFFFFFFFF).isEmpty()) << "even with an entry for it";
    EXPECT_EQ(keys.find(QStringLiteral("a")), (std::set<uint32_t>{1, 3}));
    EXPECT_TRUE(keys.find(QStringLiteral("b")).empty());

    ResourceKeys small;
    small.keys = {{5, QStringLiteral("k")}};
    const QByteArray expected = QByteArray::fromHex("00000000" "0008" "00000001" "00000005" "00000002006b");
    EXPECT_EQ(bodyBytes(small).toHex(), expected.toHex());
    QByteArray otherLead = expected;
    otherLead[3] = 7; // the leading value is ignored
    EXPECT_EQ(readBody<ResourceKeys>(otherLead).keys, small.keys);
    EXPECT_EQ(readBody<ResourceKeys>(bodyBytes(keys)).keys, keys.keys);
}

} // namespace interface_theme_test
