#include <gtest/gtest.h>

#include "io_modules/io_module.h"
#include "io_modules/iom_instance.h"
#include "io_modules/iom_type_tracker.h"
#include "exact_rows_test_support.h"
#include "stream_version_test_support.h"

namespace io_module_test {

using stream_version_test::StreamBytes;
using stream_version_test::VersionRow;

// A parameter template of no editor, as a stream of the version holds it.
StreamBytes parameterBytes(uint16_t v, const QString& name, bool flag = false)
{
    StreamBytes b;
    b.tag(278).string(name).u8(255).tag(277).u8(255);
    if (v >= 127)
        b.tag(7).u32(0);
    if (v >= 143)
        b.boolean(flag);
    return b;
}

StreamBytes handlerBytes(uint16_t v, const QString& name, uint8_t kind, bool parameterFlag = false)
{
    StreamBytes b;
    b.tag(279).string(name).string(QString("")).tag(6).u32(1).append(parameterBytes(v, name + "p", parameterFlag));
    if (v >= 127)
        b.tag(7).u32(0);
    if (v >= 540)
        b.u8(kind);
    return b;
}

// A configuration with one handler under each key.
StreamBytes configurationBytes(uint16_t v, std::initializer_list<uint32_t> keys, bool parameterFlag = false)
{
    StreamBytes b;
    b.string(QStringLiteral("primary")).tag(6).u32(0);
    if (v >= 150)
        b.tag(6).u32(0);
    b.tag(8).u32(uint32_t(keys.size()));
    for (uint32_t key : keys)
        b.u32(key).tag(6).u32(1).append(handlerBytes(v, QString::number(key), 7, parameterFlag));
    if (v >= 150)
        b.boolean(true);
    if (v >= 206)
        b.tag(6).u32(1).tag(420).string(QStringLiteral("s")).string(QStringLiteral("t")).u8(0xFF);
    if (v >= 207)
        b.string(QStringLiteral("secondary"));
    return b;
}

bool flagOf(const IoMConfiguration& c, uint32_t key)
{
    return c.handlerTemplates(key).at(0).parameters.at(0).propertyFlag;
}

TEST(IoMConfiguration, VersionGatesAndRepairs)
{
    using C = IoMConfiguration;
    const VersionRow<C> rows[] = {
        {"kinds from the keys and flagged conditions at 539", 539, configurationBytes(539, {16, 17, 20}),
         [](const C& c) {
             EXPECT_EQ(c.handlerTemplates(16).at(0).handlerKind, 0);
             EXPECT_EQ(c.handlerTemplates(17).at(0).handlerKind, 1);
             EXPECT_EQ(c.handlerTemplates(20).at(0).handlerKind, 255);
             EXPECT_FALSE(flagOf(c, 16));
             EXPECT_TRUE(flagOf(c, 17));
             EXPECT_FALSE(flagOf(c, 20));
             EXPECT_EQ(c.secondaryText, QStringLiteral("secondary"));
         }},
        {"kinds as stored from 540", 540, configurationBytes(540, {16, 17, 18}),
         [](const C& c) {
             EXPECT_EQ(c.handlerTemplates(16).at(0).handlerKind, 7);
             EXPECT_FALSE(flagOf(c, 17));
             EXPECT_FALSE(flagOf(c, 18));
         }},
        {"actions flagged at 142, no extra texts at 126", 126, configurationBytes(126, {18}),
         [](const C& c) {
             EXPECT_TRUE(flagOf(c, 18));
             EXPECT_EQ(c.handlerTemplates(18).at(0).handlerKind, 2);
             EXPECT_FALSE(c.configFlag);
             EXPECT_TRUE(c.statusVariables.empty());
             EXPECT_TRUE(c.secondaryText.isEmpty());
         }},
        {"extra texts from 127", 127, configurationBytes(127, {18}), [](const C& c) { EXPECT_TRUE(flagOf(c, 18)); }},
        {"actions flagged at 142", 142, configurationBytes(142, {18}), [](const C& c) { EXPECT_TRUE(flagOf(c, 18)); }},
        {"stored flags kept from 143", 143, configurationBytes(143, {18}), [](const C& c) { EXPECT_FALSE(flagOf(c, 18)); }},
        {"stored true flag from 143", 143, configurationBytes(143, {18}, true), [](const C& c) { EXPECT_TRUE(flagOf(c, 18)); }},
        {"no module properties or flag at 149", 149, configurationBytes(149, {}),
         [](const C& c) { EXPECT_FALSE(c.configFlag); }},
        {"module properties and flag from 150", 150, configurationBytes(150, {}),
         [](const C& c) { EXPECT_TRUE(c.configFlag); }},
        {"no status variables at 205", 205, configurationBytes(205, {}),
         [](const C& c) { EXPECT_TRUE(c.statusVariables.empty()); }},
        {"status variables from 206, no second text", 206, configurationBytes(206, {}),
         [](const C& c) {
             ASSERT_EQ(c.statusVariables.size(), 1u);
             EXPECT_EQ(c.statusVariables[0].value, -1);
             EXPECT_TRUE(c.secondaryText.isEmpty());
         }},
        {"second text from 207", 207, configurationBytes(207, {}),
         [](const C& c) { EXPECT_EQ(c.secondaryText, QStringLiteral("secondary")); }},
    };
    exact_rows_test::expectVersionRows(stream_version_test::bodyForm<IoMConfiguration>(), rows);

    // The current form is the one built here.
    const C current = stream_version_test::readVersion(stream_version_test::bodyForm<C>(),
                                                      configurationBytes(791, {16, 18}, true), 791);
    stream_version_test::expectCurrentBytes(stream_version_test::bodyForm<C>(), current,
                                            configurationBytes(791, {16, 18}, true));
    EXPECT_TRUE(IoMConfiguration().handlerTemplates(17).empty());
}

IoModule sampleModule()
{
    IoModule module;
    module.name = QStringLiteral("Serial bridge");
    module.package.name = QStringLiteral("bridge");
    module.package.uuid = QUuid::fromString(QStringLiteral("{00000000-0000-0000-0000-000000000042}"));
    IoMTriggerConditionActionTemplate a;
    a.name = QStringLiteral("Send");
    a.handlerKind = 2;
    IoMTriggerConditionActionTemplate b;
    b.name = QStringLiteral("Receive");
    IoMPropertyTemplate port;
    port.name = QStringLiteral("port");
    port.editor.setKind(1);
    port.extraTexts = {QStringLiteral("x")};
    b.parameters = {port};
    module.configuration.handlerTemplatesByArray[18] = {a};
    module.configuration.handlerTemplatesByArray[16] = {b};
    module.configuration.propertyTemplates = {port};
    module.typeIndex = {{IoMTypeKey(18, 5), 0}, {IoMTypeKey(16, 2), 0}, {IoMTypeKey(17, 9), 4}};
    module.typeIds = {{18, {{0, 5}}}, {16, {{0, 2}}}};
    module.properties = {{QStringLiteral("baud"), 9600}};
    return module;
}

TEST(IoModule, NewModuleHasAnEmptyPackageAndConfiguration)
{
    const IoModule module;
    EXPECT_EQ(module.typeNumber(), 276);
    EXPECT_TRUE(module.name.isEmpty());
    EXPECT_TRUE(module.package.uuid.isNull());
    EXPECT_TRUE(module.package.name.isEmpty());
    EXPECT_TRUE(module.package.contributors.empty());
    EXPECT_TRUE(module.configuration.primaryText.isEmpty());
    EXPECT_TRUE(module.configuration.handlerTemplatesByArray.empty());
    EXPECT_TRUE(module.configuration.statusVariables.empty());
    EXPECT_FALSE(module.configuration.configFlag);
    EXPECT_TRUE(module.typeIndex.empty());
    EXPECT_TRUE(module.properties.isEmpty());
}

TEST(IoModule, LookupsAndADamagedKey)
{
    const IoModule module = sampleModule();
    EXPECT_EQ(module.templateIndexFor(IoMTypeKey(18, 5)), 0);
    EXPECT_EQ(module.templateIndexFor(IoMTypeKey(18, 6)), 0xFFFF);
    EXPECT_EQ(module.typeIdFor(18, 0), 5);
    EXPECT_EQ(module.typeIdFor(18, 1), 0xFFFF);
    EXPECT_EQ(module.typeIdFor(17, 0), 0xFFFF);
    EXPECT_EQ(module.handlerName(IoMTypeKey(18, 5)), QStringLiteral("Send"));
    EXPECT_EQ(module.handlerName(IoMTypeKey(16, 2)), QStringLiteral("Receive"));
    // A key the module does not hold, and one whose index lies beyond its list, give an
    // empty name instead of an error.
    EXPECT_NO_THROW(EXPECT_TRUE(module.handlerName(IoMTypeKey(18, 7)).isEmpty()));
    EXPECT_NO_THROW(EXPECT_TRUE(module.handlerName(IoMTypeKey(17, 9)).isEmpty()));
    EXPECT_EQ(module.propertyValue(QStringLiteral("baud")), QVariant(9600));
    EXPECT_FALSE(module.propertyValue(QStringLiteral("none")).isValid());
}

TEST(IoModule, StreamFormAndVersionGates)
{
    const IoModule module = sampleModule();
    stream_version_test::expectRoundTrip(stream_version_test::bodyForm<IoModule>(), module);

    // An empty module: name, package, configuration, both maps and the properties.
    const IoModule empty;
    const QByteArray package = lx_objects_test::binaryBytes([](OutStream& out) { IoMPackage().write(out); });
    const QByteArray configuration = lx_objects_test::binaryBytes([](OutStream& out) { IoMConfiguration().write(out); });
    const QByteArray emptyTail = StreamBytes().tag(8).u32(0).tag(8).u32(0).tag(8).u32(0);
    stream_version_test::expectCurrentBytes(
        stream_version_test::bodyForm<IoModule>(), empty,
        StreamBytes().string(QString()).tag(283).append(package).tag(280).append(configuration).append(emptyTail));

    const QByteArray keyed = StreamBytes().tag(8).u32(1).tag(331).u32(17).u16(3).u16(1)
                                 .tag(8).u32(1).u32(17).tag(8).u32(1).u16(1).u16(3);
    auto oldBytes = [&](uint16_t v) {
        // An empty package of a stream older than 150: identity, versions, word, two texts,
        // the author, no contributors, two texts and no file names.
        StreamBytes oldPackage;
        oldPackage.append(QByteArray(16, '\0')).u32(0).u32(0).u32(0).u32(0).u32(0).u32(0).u32(0).u32(0).u16(0);
        oldPackage.string(QString()).string(QString()).tag(282).string(QString()).string(QString()).u32(0);
        oldPackage.tag(6).u32(0).string(QString()).string(QString());
        if (v >= 150)
            oldPackage.string(QString());
        oldPackage.tag(9).u32(0);
        const QByteArray oldConfiguration = configurationBytes(v, {});
        StreamBytes b;
        b.string(QStringLiteral("old")).tag(283).append(oldPackage).tag(280).append(oldConfiguration).append(keyed);
        if (v >= 150)
            b.tag(8).u32(1).string(QStringLiteral("k")).u32(2).u8(0).u32(1);
        return b;
    };
    using M = IoModule;
    const VersionRow<M> rows[] = {
        {"no name at 138", 138, oldBytes(138),
         [](const M& m) {
             EXPECT_TRUE(m.name.isEmpty());
             EXPECT_EQ(m.templateIndexFor(IoMTypeKey(17, 3)), 1);
             EXPECT_EQ(m.typeIdFor(17, 1), 3);
         }},
        {"name from 139", 139, oldBytes(139), [](const M& m) { EXPECT_EQ(m.name, QStringLiteral("old")); }},
        {"name from 139, no properties at 149", 149, oldBytes(149),
         [](const M& m) {
             EXPECT_EQ(m.name, QStringLiteral("old"));
             EXPECT_TRUE(m.properties.isEmpty());
         }},
        {"properties from 150", 150, oldBytes(150),
         [](const M& m) { EXPECT_EQ(m.propertyValue(QStringLiteral("k")), QVariant(1)); }},
    };
    exact_rows_test::expectVersionRows(stream_version_test::bodyForm<IoModule>(), rows);
}

TEST(IoMPropertyEditorTemplate, SwitchingKindsMakesTheNewKindsDefaults)
{
    IoMPropertyEditorTemplate editor;
    EXPECT_EQ(editor.kind(), 255);
    EXPECT_TRUE(std::holds_alternative<std::monostate>(editor.settings()));
    editor.setKind(1);
    editor.as<IoMIntegerEditorSettings>()->intB = 9;
    editor.setKind(2);
    ASSERT_NE(editor.as<IoMRealEditorSettings>(), nullptr);
    EXPECT_EQ(editor.as<IoMRealEditorSettings>()->realA, 0.0);
    EXPECT_EQ(editor.as<IoMRealEditorSettings>()->realB, 1.0);
    EXPECT_EQ(editor.as<IoMRealEditorSettings>()->realC, 0.1);
    EXPECT_EQ(editor.as<IoMRealEditorSettings>()->intD, 2);
    EXPECT_EQ(editor.as<IoMIntegerEditorSettings>(), nullptr);
    editor.setKind(7);
    EXPECT_TRUE(std::holds_alternative<std::monostate>(editor.settings()));
    stream_version_test::expectCurrentBytes(stream_version_test::framedForm<IoMPropertyEditorTemplate>(), editor,
                                            StreamBytes().tag(277).u8(7));

    IoMPropertyEditorTemplate text;
    text.setKind(3);
    text.as<IoMTextEditorSettings>()->text = QStringLiteral("a");
    stream_version_test::expectCurrentBytes(stream_version_test::framedForm<IoMPropertyEditorTemplate>(), text,
                                            StreamBytes().tag(277).u8(3).string(QStringLiteral("a")));
    for (uint8_t kind : {0, 1, 2, 3, 4, 5, 11, 255}) {
        IoMPropertyEditorTemplate any;
        any.setKind(kind);
        stream_version_test::expectRoundTrip(stream_version_test::framedForm<IoMPropertyEditorTemplate>(), any,
                                             "kind " + std::to_string(kind));
    }
}

TEST(IoMInstance, StreamFormAndVersionGates)
{
    IoMInstance instance;
    EXPECT_EQ(instance.moduleId, 0xFFFFFFFFu);
    EXPECT_EQ(instance.controllerSelector, -4);
    instance.moduleId = 3;
    instance.controllerSelector = -1;
    instance.id = UserObjectId(2, QStringLiteral("North"));
    instance.properties = {{QStringLiteral("port"), 4}};
    stream_version_test::expectRoundTrip(stream_version_test::bodyForm<IoMInstance>(), instance);
    stream_version_test::expectCurrentBytes(stream_version_test::bodyForm<IoMInstance>(), IoMInstance(),
                                            StreamBytes().u32(0xFFFFFFFF).u32(0xFFFFFFFC).tag(8).u32(0).tag(441).u32(0).string(QString()));
    EXPECT_EQ(instance.propertyValue(QStringLiteral("port")), QVariant(4));

    using I = IoMInstance;
    const VersionRow<I> rows[] = {
        {"no selector at 141", 141, StreamBytes().u32(3).tag(8).u32(0).string(QStringLiteral("A")).u16(7),
         [](const I& i) {
             EXPECT_EQ(i.controllerSelector, -4);
             EXPECT_EQ(i.id, UserObjectId(7, QStringLiteral("A")));
         }},
        {"selector from 142, plain id at 299", 299, StreamBytes().u32(3).u32(2).tag(8).u32(0).string(QStringLiteral("A")).u16(7),
         [](const I& i) { EXPECT_EQ(i.controllerSelector, 2); }},
        {"framed id from 300", 300, StreamBytes().u32(3).u32(2).tag(8).u32(0).tag(441).u32(7).string(QStringLiteral("A")),
         [](const I& i) { EXPECT_EQ(i.id, UserObjectId(7, QStringLiteral("A"))); }},
    };
    exact_rows_test::expectVersionRows(stream_version_test::bodyForm<IoMInstance>(), rows);
}

TEST(IoMTypeTracker, FreeIdsOwnersAndStreamForm)
{
    IoMTypeTracker tracker;
    bitvector mine(5);
    mine.set(1);
    tracker.freeTypeIds[16] = mine;
    tracker.initialiseFreeIds(32768, 32768, 32768);
    EXPECT_EQ(tracker.freeTypeIds.at(16), mine);
    EXPECT_EQ(tracker.freeTypeIds.at(17).size(), 32768u);
    EXPECT_TRUE(tracker.freeTypeIds.at(18).all());

    tracker.owners[IoMTypeKey(18, 4)] = 2;
    EXPECT_EQ(tracker.ownerOf(IoMTypeKey(18, 4)), 2u);
    EXPECT_EQ(tracker.ownerOf(IoMTypeKey(17, 4)), 0xFFFFFFFFu);
    EXPECT_LT(IoMTypeKey(17, 9), IoMTypeKey(18, 0));
    EXPECT_LT(IoMTypeKey(18, 0), IoMTypeKey(18, 1));
    stream_version_test::expectRoundTrip(stream_version_test::bodyForm<IoMTypeTracker>(), tracker);

    IoMTypeTracker small;
    small.owners[IoMTypeKey(16, 1)] = 3;
    bitvector three(3);
    three.set(0);
    three.set(2);
    small.freeTypeIds[16] = three;
    const QByteArray current = StreamBytes()
                                   .tag(8).u32(1).tag(331).u32(16).u16(1).u32(3)
                                   .tag(8).u32(1).u32(16).tag(24).u32(3).u8(0x05)
                                   .bytes();
    stream_version_test::expectCurrentBytes(stream_version_test::bodyForm<IoMTypeTracker>(), small, current);

    using T = IoMTypeTracker;
    const VersionRow<T> rows[] = {
        {"a legacy map dropped at 121", 121,
         StreamBytes().tag(8).u32(1).tag(331).u32(16).u16(1).u32(3)
             .tag(8).u32(1).append(QByteArray(16, '\x01')).u32(9)
             .tag(8).u32(1).u32(16).tag(24).u32(3).u8(0x05),
         [&](const T& t) { EXPECT_EQ(t, small); }},
        {"none from 122", 122, current, [&](const T& t) { EXPECT_EQ(t, small); }},
    };
    exact_rows_test::expectVersionRows(stream_version_test::bodyForm<IoMTypeTracker>(), rows);
}

} // namespace io_module_test
