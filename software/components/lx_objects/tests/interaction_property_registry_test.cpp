/*
 * Checks the process-wide table that gives each interaction property uuid a value type and a
 * display name. The built-in entries are compared with literal uuids, types and names, and
 * unregistered uuids must come back as unknown and nameless. A small translator installed for one
 * test shows that names are translated when they are asked for. The last tests add a property and
 * provoke the asserts that guard registration, so the table grows while the program runs.
 */
#include <cstring>

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QTranslator>

#include "interactions/interaction_property_registry.h"

namespace interaction_property_registry_test {

TEST(InteractionPropertyRegistry, BuiltInProperties)
{
    struct Row
    {
        const QUuid& constant;
        const char* uuid;
        // The numbers index the list in the ValueTypeNames test: 2 is On/Off, 3 Number, 4 Level, 5
        // Tag and 6 Scene. DALI Scene is therefore a Number (3), while Active Scene is a Scene
        // (6).
        int valueType;
        const char* name;
    };
    using namespace LombaIntegration;
    const Row rows[] = {
        {activeScenePropertyId, "{87F9E8AF-93B0-47B1-832C-9E9DC1A1AB33}", 6, "Active Scene"},
        {activeTagPropertyId, "{210A5523-430A-400D-B183-A18F491EA7E2}", 5, "Active Tag"},
        {analogInputPropertyId, "{B22F4BB2-4F34-444A-A355-B95CF908BF65}", 4, "Analog Input"},
        {daliDirectLevelPropertyId, "{F00F4350-334B-4526-9983-17F662CB6BF0}", 4, "DALI Direct Level"},
        {daliLevelDownPropertyId, "{53456BFA-E1D5-4990-8F1D-08ED6DD63FD7}", 2, "DALI Level Down"},
        {daliLevelOffPropertyId, "{EDF1E96E-6DED-40A3-99DC-66ECE3CA5B4A}", 2, "DALI Level Off"},
        {daliLevelUpPropertyId, "{C9E4E4C4-9BE6-4314-A86C-16A719B72D37}", 2, "DALI Level Up"},
        {daliScenePropertyId, "{22BB1D1A-AA08-4F5A-A12F-EFD2D0E1859E}", 3, "DALI Scene"},
        {digitalInputPropertyId, "{E77B6098-2736-4B04-9778-A3169B5AF289}", 2, "Digital Input"},
        {digitalOutputPropertyId, "{05015E8D-1FD7-41E7-AEC1-679683048065}", 2, "Digital Output"},
        {emergencyPropertyId, "{A7BA8027-CDDE-44F3-B691-17485261C51C}", 2, "Emergency"},
        {intensityMasterPropertyId, "{DE930A3E-1497-43E0-A374-964D0F61E6FF}", 4, "Intensity Master"},
        {pushButtonPropertyId, "{C70EB734-EFDE-419F-B09F-B3FF91021A7E}", 2, "Push Button"},
        {suppressSchedulePropertyId, "{EA0BE6D1-45DD-41CB-9477-E4781BDF2CCF}", 2, "Suppress Schedule"},
    };
    for (const Row& row : rows) {
        const QUuid uuid = QUuid::fromString(QLatin1StringView(row.uuid));
        EXPECT_EQ(row.constant, uuid) << row.name;
        // The lookup uses the uuid parsed from text instead of the constant, so a wrong constant
        // and a wrong table entry fail separately.
        EXPECT_EQ(InteractionPropertyRegistry::valueType(uuid), row.valueType) << row.name;
        EXPECT_EQ(InteractionPropertyRegistry::displayName(uuid), QString::fromLatin1(row.name));
    }
}

TEST(InteractionPropertyRegistry, UnregisteredPropertiesAreUnknownAndNameless)
{
    const QUuid unknown = QUuid::fromString(QStringLiteral("{01234567-89ab-cdef-0123-456789abcdef}"));
    const QUuid otherUnknown = QUuid::fromString(QStringLiteral("{11234567-89ab-cdef-0123-456789abcdef}"));
    EXPECT_EQ(InteractionPropertyRegistry::valueType(unknown), InteractionValueUnknown);
    EXPECT_EQ(interactionValueTypeName(InteractionPropertyRegistry::valueType(unknown)), QStringLiteral("Unknown"));
    EXPECT_TRUE(InteractionPropertyRegistry::displayName(unknown).isEmpty());
    EXPECT_EQ(InteractionPropertyRegistry::valueType(QUuid()), InteractionValueUnknown);

    // Only the types are compared, not whether the properties are registered: two unregistered
    // uuids are both Unknown and so count as the same.
    EXPECT_TRUE(InteractionPropertyRegistry::sameValueType(unknown, otherUnknown));
    EXPECT_FALSE(InteractionPropertyRegistry::sameValueType(unknown, LombaIntegration::digitalInputPropertyId));
    // Both are On/Off (2), whereas the next pair is Scene (6) against Tag (5).
    EXPECT_TRUE(InteractionPropertyRegistry::sameValueType(LombaIntegration::digitalInputPropertyId,
                                                           LombaIntegration::suppressSchedulePropertyId));
    EXPECT_FALSE(InteractionPropertyRegistry::sameValueType(LombaIntegration::activeScenePropertyId,
                                                            LombaIntegration::activeTagPropertyId));
}

TEST(InteractionPropertyRegistry, ValueTypeNames)
{
    const char* names[] = {"Unknown", "Any", "On/Off", "Number", "Level", "Tag", "Scene"};
    for (int type = 0; type < 7; ++type)
        EXPECT_EQ(interactionValueTypeName(type), QString::fromLatin1(names[type]));
    // Numbers outside 0 to 6 give an empty name, unlike type 0, which has the real name "Unknown".
    EXPECT_TRUE(interactionValueTypeName(7).isEmpty());
    EXPECT_TRUE(interactionValueTypeName(-1).isEmpty());
}

// Answers for the "Interactions" context only, marking what it was asked.
class MarkingTranslator : public QTranslator
{
public:
    // A QTranslator without loaded data reports itself empty, and installTranslator returns false
    // for an empty one. Without this override the ASSERT_TRUE on the installation would fail.
    bool isEmpty() const override { return false; }

    QString translate(const char* context, const char* sourceText, const char* disambiguation, int) const override
    {
        // The context is compared by content, since equal literals may have different addresses.
        // The null string returned for other contexts tells Qt that there is no translation here,
        // so it looks further and finally uses the source text.
        if (std::strcmp(context, "Interactions") != 0)
            return QString();
        QString text = QStringLiteral("[") + QString::fromUtf8(sourceText);
        // The disambiguation is a null pointer when the caller gave none, and then no "|" part is
        // added: "[Emergency]" against "[On/Off|Interaction value type]".
        if (disambiguation)
            text += QStringLiteral("|") + QString::fromUtf8(disambiguation);
        return text + QStringLiteral("]");
    }
};

TEST(InteractionPropertyRegistry, NamesFollowTheInstalledTranslation)
{
    const QUuid emergency = LombaIntegration::emergencyPropertyId;
    EXPECT_EQ(InteractionPropertyRegistry::displayName(emergency), QStringLiteral("Emergency"));
    {
        // The block limits the translator's life: it is removed from the application before it
        // goes out of scope, and the check after the block sees the untranslated state.
        MarkingTranslator translator;
        ASSERT_TRUE(QCoreApplication::installTranslator(&translator));
        EXPECT_EQ(InteractionPropertyRegistry::displayName(emergency), QStringLiteral("[Emergency]"));
        EXPECT_EQ(interactionValueTypeName(InteractionValueOnOff), QStringLiteral("[On/Off|Interaction value type]"));
        EXPECT_EQ(interactionsTr("Binding", "noun"), QStringLiteral("[Binding|noun]"));
        QCoreApplication::removeTranslator(&translator);
    }
    // The plain name is back, so displayName must work the name out on each call. A name stored at
    // the first call or at registration would fail here or inside the block.
    EXPECT_EQ(InteractionPropertyRegistry::displayName(emergency), QStringLiteral("Emergency"));
}

TEST(InteractionPropertyRegistry, FurtherPropertiesCanBeRegistered)
{
    // The name is passed as a function, not as text, which lets it follow a later change of
    // translation. The uuid must be one that nothing else registers, because registering a uuid
    // twice asserts.
    const QUuid id = InteractionPropertyRegistry::registerProperty("{5e4b4b1c-94a4-4b0f-9d1a-0e1b2c3d4e5f}", 3,
                                                                   [] { return QStringLiteral("Test Number"); });
    // Hex digits in a uuid have no case, so the lower-case registration equals the upper-case
    // text.
    EXPECT_EQ(id, QUuid::fromString(QStringLiteral("{5E4B4B1C-94A4-4B0F-9D1A-0E1B2C3D4E5F}")));
    EXPECT_EQ(InteractionPropertyRegistry::valueType(id), InteractionValueNumber);
    EXPECT_EQ(InteractionPropertyRegistry::displayName(id), QStringLiteral("Test Number"));
    EXPECT_TRUE(InteractionPropertyRegistry::sameValueType(id, LombaIntegration::daliScenePropertyId));
}

// EXPECT_DEATH runs its statement in a child process and matches the pattern against what that
// process writes to stderr. Whatever the statement does to the table stays in the child.
// GoogleTest runs suites whose names end in DeathTest before the others.
TEST(InteractionPropertyRegistryDeathTest, RegistrationErrorsStopTheProgram)
{
    // This is the uuid of Active Scene, which is already in the table, so the insertion is refused
    // and the assert on its result fires.
    EXPECT_DEATH(InteractionPropertyRegistry::registerProperty("{87F9E8AF-93B0-47B1-832C-9E9DC1A1AB33}", 6,
                                                               [] { return QString(); }),
                 "Error Assert: 'inserted' is FALSE at line [0-9]+ in file .*interaction_property_registry\\.cpp");
    // Text that does not parse as a uuid yields a null QUuid, which is caught by an assert of its
    // own.
    EXPECT_DEATH(InteractionPropertyRegistry::registerProperty("not a uuid", 2, [] { return QString(); }),
                 "Assert: '!uuid.isNull\\(\\)' is FALSE");
    // The registry keeps the first registration.
    EXPECT_EQ(InteractionPropertyRegistry::valueType(LombaIntegration::activeScenePropertyId), InteractionValueScene);
}

} // namespace interaction_property_registry_test
