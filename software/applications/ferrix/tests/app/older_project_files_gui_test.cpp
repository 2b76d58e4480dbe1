// Project files of older stream versions, built byte by byte from the stream forms those
// versions wrote (objects in the places and forms that later versions changed), opened in
// the real main window: each is taken by the download's check,
// opens through File > Open and the command line, is upgraded (the older places and forms of
// its objects brought to the current ones), is saved and opens again with the same objects.
// A file that holds an object where no version kept it is refused as damaged.

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include <QtCore/QBuffer>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QSaveFile>
#include <QtCore/QUuid>

#include "app/zelvo_command_line_arguments.h"
#include "appengine/flavour_definition.h"
#include "archive/archive_access.h"
#include "archive/array.h"
#include "archive/project_database.h"
#include "archive/typed_access.h"
#include "child_process_outcome.h"
#include "helper_gui_driver.h"
#include "integrations/kvessa_outputs.h"
#include "integrations/kvessa_scene.h"
#include "interface/interface_font.h"
#include "interface/interface_theme.h"
#include "korvel_widgets/app/korvel_app.h"
#include "project_file_test_support.h"
#include "stream/binary_out_stream.h"
#include "stream/version_exception.h"
#include "tests/app/main_window_test_support.h"
#include "view_states/project_view_states.h"
#include "view_states/tab_bar_view_states.h"
#include "view_states/user_interface_state.h"

namespace older_project_files_gui_test {
namespace {

using project_file_test::StreamBytes;
using project_file_test::StoredObject;
using running_app::app;
using running_app::deliverPosted;
using running_app::window;

// The value kinds' tags of the binary stream.
constexpr int kVector = 6;
constexpr int kList = 7;
constexpr int kMap = 8;
constexpr int kSet = 9;
constexpr int kPair = 16;
constexpr uint32_t kNone = 0xFFFFFFFFu;

// A view's tabs in the old single view state: no id open, none current.
void noTabs(StreamBytes& bytes)
{
    bytes.empty(kVector).u32(kNone);
}

// The single view state of a project saved before version 67, in the stream form of its
// version: two colour lists; the browser's records; the layouts' ids, current id and map; the
// DALI interfaces'; the pixel matrices' with their map; from 62 an id list and current id; the
// timelines' with their map; the interface configurations' and the list after them; the
// trigger scripts'; from 2 the report ranges; from 18 the export choices.
QByteArray legacyViewStateFields(uint16_t version)
{
    StreamBytes bytes;
    bytes.tag(kVector).u32(1).u32(0xFF102030u);
    bytes.empty(kVector);
    bytes.empty(kList);
    noTabs(bytes);
    bytes.empty(kMap);
    noTabs(bytes);
    noTabs(bytes);
    bytes.empty(kMap);
    if (version >= 62)
        noTabs(bytes);
    noTabs(bytes);
    bytes.empty(kMap);
    noTabs(bytes);
    bytes.empty(kVector);
    noTabs(bytes);
    if (version >= 2) {
        // One report: range 1 from 2 to 3.
        bytes.tag(kVector).u32(1).tag(kMap).u32(1).u32(1).tag(kPair).u32(2).u32(3);
    }
    if (version >= 18) {
        // Export choice 4: "csv".
        bytes.tag(kMap).u32(1).u32(4).tag(kSet).u32(1).string(QStringLiteral("csv"));
    }
    return bytes;
}

// The resource keys of a project before 62: a value readers skip, then no key.
QByteArray resourceKeysFields()
{
    return StreamBytes().u32(0).empty(kMap);
}

// A theme reference of a project of 355 to 371: its uuid and value, then the older theme
// data those versions kept after them (a text, an empty list, a byte).
const QUuid kThemeUuid(QStringLiteral("{01234567-89ab-cdef-0123-456789abcdef}"));

QByteArray olderThemeFields()
{
    return StreamBytes()
        .u32(0x01234567u).u16(0x89ab).u16(0xcdef).u32(0x01234567u).u32(0x89abcdefu)
        .u32(7)
        .string(QStringLiteral("Dusk"))
        .empty(kVector)
        .u8(2);
}

// The kVessa outputs of a project before 601: the table of targets (kind, id) of outputs 0
// to 3, kinds 0, 3, 0 and 5, each framed by its value type.
QByteArray tableOfKVessaOutputs()
{
    StreamBytes bytes;
    bytes.tag(34).u32(4);
    for (const uint32_t kind : {0u, 3u, 0u, 5u})
        bytes.tag(651).u8(kind).u32(kNone);
    return bytes;
}

QByteArray noTabsFields()
{
    StreamBytes bytes;
    noTabs(bytes);
    return bytes;
}

// The view state's content, as the views took it over.
void expectTheViewStateTakenOver()
{
    EXPECT_FALSE(Archive::get(UserInterfaceState::LEGACY_ARRAY_ID, UserInterfaceState::LEGACY_OBJECT_ID))
        << "the old state leaves misc";
    const auto exports = Archive::get<ExportWizardState>(ExportWizardState::OBJECT_ID);
    ASSERT_TRUE(exports);
    EXPECT_EQ(exports->choices, (std::map<uint32_t, std::set<QString>>{{4, {QStringLiteral("csv")}}}));
    const auto reports = Archive::get<ReportWidgetState>(ReportWidgetState::OBJECT_ID);
    ASSERT_TRUE(reports);
    ASSERT_EQ(reports->reports.size(), 1u);
    EXPECT_EQ(reports->reports[0], (std::map<uint32_t, std::pair<uint32_t, uint32_t>>{{1, {2, 3}}}));
    // Taken over, then reset with every project before 551: twelve hues and white.
    const auto colours = Archive::get<ColourDataState>(ColourDataState::OBJECT_ID);
    ASSERT_TRUE(colours);
    EXPECT_TRUE(colours->colours.empty());
    ASSERT_EQ(colours->colourPalette.size(), 13u);
    EXPECT_EQ(colours->colourPalette.back(), 0xFFFFFFFFu);
}

// One project file of the corpus: the files of its database folder besides its header, and
// what the open must have made of them.
struct OlderFile
{
    const char* name;
    uint16_t version;
    std::vector<std::pair<QString, QByteArray>> databaseFiles;
    std::function<void()> expectUpgraded;
};

std::vector<OlderFile> corpus()
{
    using project_file_test::arrayFileOf;
    return {
        {"the single view state of version 66", 66,
         {{QStringLiteral("misc.dolk"),
           arrayFileOf(66, {{UserInterfaceState::LEGACY_OBJECT_ID, UserInterfaceState::TYPE_NUMBER,
                             legacyViewStateFields(66)}})}},
         [] { expectTheViewStateTakenOver(); }},
        {"the single view state and the resource keys of version 61", 61,
         {{QStringLiteral("misc.dolk"),
           arrayFileOf(61, {{UserInterfaceState::LEGACY_OBJECT_ID, UserInterfaceState::TYPE_NUMBER,
                             legacyViewStateFields(61)},
                            {12, ResourceKeys::TYPE_NUMBER, resourceKeysFields()}})}},
         [] {
             expectTheViewStateTakenOver();
             EXPECT_FALSE(Archive::get(0, 12)) << "the resource keys are converted and go";
         }},
        {"the IO module state of version 140", 140,
         {{QStringLiteral("user_interface_state.dolk"),
           arrayFileOf(140, {{IoMManagerState::OBJECT_ID, IoMManagerState::TYPE_NUMBER, noTabsFields()}})}},
         [] {
             const auto stored = Archive::get(IoMManagerState::ARRAY_ID, IoMManagerState::OBJECT_ID);
             EXPECT_EQ(dynamic_cast<const IoMManagerState*>(stored.get()), nullptr) << "removed below 141";
         }},
        {"a theme reference with its older data, of version 360", 360,
         {{QStringLiteral("interface_theme.dolk"), arrayFileOf(360, {{0, Theme::TYPE_NUMBER, olderThemeFields()}})}},
         [] {
             const auto theme = Archive::get<Theme>(0);
             ASSERT_TRUE(theme) << "taken in the project's theme array";
             EXPECT_EQ(theme->uuid, kThemeUuid);
             EXPECT_EQ(theme->themeValue, 7u);
         }},
        {"a kVessa scene and the table of kVessa outputs of version 600", 600,
         {{QStringLiteral("scene.dolk"),
           arrayFileOf(600, {{0, KVessaScene::TYPE_NUMBER, StreamBytes().tag(24).u32(0)}})},
          {QStringLiteral("misc.dolk"),
           arrayFileOf(600, {{KVessaOutputs::OBJECT_ID, KVessaOutputs::TYPE_NUMBER, tableOfKVessaOutputs()}})}},
         [] {
             EXPECT_TRUE(Archive::get<KVessaScene>(0)) << "taken with the scenes";
             const auto outputs = Archive::get<KVessaOutputs>(KVessaOutputs::OBJECT_ID);
             ASSERT_TRUE(outputs);
             ASSERT_EQ(outputs->outputs.size(), 2u) << "the outputs that drive something";
             EXPECT_EQ(outputs->outputs[0].outputNumber, 1);
             EXPECT_EQ(outputs->outputs[0].target.targetKind, 3);
             EXPECT_EQ(outputs->outputs[1].outputNumber, 3);
             EXPECT_EQ(outputs->outputs[1].target.targetKind, 5);
         }},
    };
}

// The project file of a corpus entry: this edition's header, then the database folder with
// the header file of an older program and the entry's array files.
QByteArray projectFileOf(const std::vector<std::pair<QString, QByteArray>>& databaseFiles)
{
    std::vector<std::pair<QString, QByteArray>> entries = {
        {QStringLiteral("archive.dolk/.pellix_project"), project_file_test::databaseHeaderOf(SoftwareVersion(0, 0, 9))}};
    for (const auto& [name, bytes] : databaseFiles)
        entries.emplace_back(QStringLiteral("archive.dolk/") + name, bytes);
    return project_file_test::projectFileOf(int8_t(app().flavour().editionId()), entries);
}

QByteArray contentOfFile(const QString& path)
{
    QFile read(path);
    return read.open(QIODevice::ReadOnly) ? read.readAll() : QByteArray();
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QSaveFile file(path);
    return !bytes.isEmpty() && file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
}

// Every object of the open project's stored arrays, by array and ObjectId: its class and its
// fields as the current stream writes them.
std::map<std::pair<Archive::ArrayId, Archive::ObjectId>, QByteArray> storedObjects()
{
    std::map<std::pair<Archive::ArrayId, Archive::ObjectId>, QByteArray> objects;
    for (const Archive::ArrayDescriptor& array : Archive::projectArrayDescriptors()) {
        if (array.arrayId < 0 || (array.flags & Archive::Array::BlockSizeMask) == Archive::Array::TransientBlockSize)
            continue;
        auto stored = Archive::iterate(array.arrayId);
        while (stored.advance()) {
            QBuffer buffer;
            buffer.open(QIODevice::WriteOnly);
            BinaryOutStream out(currentStreamVersion);
            out.setDevice(&buffer);
            out.openTag(stored->typeNumber(), true);
            stored->write(out);
            out.closeTag(stored->typeNumber());
            out.close();
            objects[{array.arrayId, stored.current().objectId()}] = buffer.data();
        }
    }
    return objects;
}

class OlderProjectFilesGuiTest : public main_window_test::BoxesAnsweredWindowTest
{
protected:
    void openFromTheMainMenu(const QString& path)
    {
        m_files = {path};
        main_window_test::chooseInTheMainMenu(KorvelApp::openAction);
        deliverPosted();
    }

    void openFromTheCommandLine(const QString& path)
    {
        helper_gui_driver::closeProjectUnasked();
        ZelvoCommandLineArguments arguments;
        ASSERT_TRUE(arguments.parse({QStringLiteral("vantix"), path})) << arguments.errorText().toStdString();
        app().postLaunch(arguments);
        deliverPosted();
    }

    // The open of an older file offers a backup first, which is declined.
    void expectOpenedAfterTheBackupOffer(const QString& path)
    {
        ASSERT_EQ(m_boxes.size(), 1u);
        EXPECT_EQ(m_boxes[0].title, QStringLiteral("Save a backup"));
        EXPECT_TRUE(m_replies.empty());
        ASSERT_NE(app().project(), nullptr);
        EXPECT_EQ(app().projectFilePath(), path);
    }
};

// The corpus's hand-checked bytes: the array file of the single view state of version 66,
// as the program of that version wrote it.
TEST_F(OlderProjectFilesGuiTest, TheSingleViewStateOfVersion66HasTheBytesOfItsStreamForm)
{
    const QByteArray file = project_file_test::arrayFileOf(
        66, {{UserInterfaceState::LEGACY_OBJECT_ID, UserInterfaceState::TYPE_NUMBER, legacyViewStateFields(66)}});
    const QByteArray tabs = "0006" "00000000" "FFFFFFFF"; // no id open, none current
    const QByteArray expected = QByteArray::fromHex(
        "5C5CFF335C5C33FF" // the stream's magic
        "0042"             // stream version 66
        "FFFFFFFF"         // no header block
        "0033" "00000001"  // the array element, one slot
        "0034" "00000001" "01000001" "000003E8" // slot: ObjectId 1, a first addition, committed at 1000
        "0067"             // class 103, UserInterfaceState
        "0006" "00000001" "FF102030" // first colour list: one colour
        "0006" "00000000"  // swatch list
        "0007" "00000000"  // browser records
        + tabs + "0008" "00000000" // layouts and their map
        + tabs             // DALI interfaces
        + tabs + "0008" "00000000" // pixel matrices and their map
        + tabs             // the list of version 62 on
        + tabs + "0008" "00000000" // timelines and their map
        + tabs + "0006" "00000000" // interface configurations and the list after them
        + tabs             // trigger scripts
        + "0006" "00000001" "0008" "00000001" "00000001" "0010" "00000002" "00000003" // a report range
        + "0008" "00000001" "00000004" "0009" "00000001" "00000006" "006300730076"); // export choice 4: "csv"
    EXPECT_EQ(file.toHex().toStdString(), expected.toHex().toStdString());
}

// Each file of the corpus passes the download's check, opens by File > Open and by the command
// line upgraded, and once saved opens again with the same objects.
TEST_F(OlderProjectFilesGuiTest, EachOlderFileOpensUpgradedAndReopensWithTheSameObjects)
{
    struct Road
    {
        const char* what;
        std::function<void(const QString&)> open;
    };
    const Road roads[] = {
        {"File > Open", [this](const QString& path) { openFromTheMainMenu(path); }},
        {"the command line", [this](const QString& path) { openFromTheCommandLine(path); }},
    };
    int index = 0;
    for (const OlderFile& older : corpus()) {
        SCOPED_TRACE(older.name);
        const QString path = m_dir.filePath(QStringLiteral("Older %1.vnproj").arg(++index));
        const QByteArray bytes = projectFileOf(older.databaseFiles);
        ASSERT_TRUE(writeFile(path, bytes));
        // Checked with nothing open, as a download is checked, and with a project open,
        // which the check leaves as it was.
        helper_gui_driver::closeProjectUnasked();
        EXPECT_EQ(app().openCheckProblem(path), QString()) << "the download's check takes it";
        EXPECT_EQ(app().project(), nullptr);
        for (const Road& road : roads) {
            SCOPED_TRACE(road.what);
            ASSERT_TRUE(writeFile(path, bytes));
            helper_gui_driver::closeProjectUnasked();
            m_boxes.clear();
            m_replies = {QStringLiteral("Ignore")};
            ASSERT_NO_FATAL_FAILURE(road.open(path));
            ASSERT_NO_FATAL_FAILURE(expectOpenedAfterTheBackupOffer(path));
            older.expectUpgraded();

            // Saved in the current version, it opens again as it was saved, without a
            // backup offer, its upgrade kept.
            const QString saved = m_dir.filePath(QStringLiteral("Saved %1 %2.vnproj").arg(index).arg(road.what[0]));
            m_files = {saved};
            ASSERT_TRUE(app().saveProjectAsNew());
            ASSERT_EQ(app().projectFilePath(), saved);
            const auto before = storedObjects();
            helper_gui_driver::closeProjectUnasked();
            ASSERT_EQ(app().project(), nullptr);
            m_boxes.clear();
            m_replies.clear();
            openFromTheMainMenu(saved);
            EXPECT_TRUE(m_boxes.empty()) << m_boxes.front().text.toStdString();
            ASSERT_NE(app().project(), nullptr);
            ASSERT_EQ(app().projectFilePath(), saved);
            older.expectUpgraded();
            const auto after = storedObjects();
            EXPECT_EQ(after.size(), before.size());
            for (const auto& [place, object] : before) {
                const auto found = after.find(place);
                if (found == after.end())
                    ADD_FAILURE() << "array " << place.first << ", object " << place.second << " is gone";
                else
                    EXPECT_EQ(found->second.toHex().toStdString(), object.toHex().toStdString())
                        << "array " << place.first << ", object " << place.second;
            }
            EXPECT_EQ(contentOfFile(path), bytes) << "the older file is left as it was";
        }
    }
}

// The single view state where no version kept it (misc of a version-67 file): the file is
// refused as damaged, naming the file, by File > Open and by the download's check.
TEST_F(OlderProjectFilesGuiTest, TheSingleViewStateInAFileOfVersion67IsRefusedAsDamage)
{
    const QString path = m_dir.filePath(QStringLiteral("Misplaced.vnproj"));
    ASSERT_TRUE(writeFile(path, projectFileOf({{QStringLiteral("misc.dolk"),
                                                project_file_test::arrayFileOf(
                                                    67, {{UserInterfaceState::LEGACY_OBJECT_ID,
                                                          UserInterfaceState::TYPE_NUMBER, legacyViewStateFields(67)}})}})));
    const QString reason = QStringLiteral("a part of its project database is damaged: misc.dolk holds data that "
                                          "belongs in another file");
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(child_process_outcome::endWithTheOutcome([&] {
                    helper_gui_driver::closeProjectUnasked();
                    EXPECT_EQ(app().openCheckProblem(path), reason);
                    m_replies = {QStringLiteral("OK")};
                    m_pictureName = QStringLiteral("open_refused_misplaced_view_state");
                    openFromTheMainMenu(path);
                    ASSERT_EQ(m_boxes.size(), 1u);
                    EXPECT_EQ(m_boxes[0].text,
                              QStringLiteral("Failed to open the project: ") + Korvel::unbrokenPath(path));
                    EXPECT_TRUE(m_boxes[0].informative.startsWith(QStringLiteral(
                        "The project file is damaged: part of its content cannot be read. The file is left as it is.")))
                        << m_boxes[0].informative.toStdString();
                    EXPECT_TRUE(m_boxes[0].detailed.contains(QStringLiteral("The reason: ") + reason + QLatin1Char('.')))
                        << m_boxes[0].detailed.toStdString();
                    EXPECT_NE(app().projectFilePath(), path);
                }),
                ::testing::ExitedWithCode(0), "");
}

} // namespace
} // namespace older_project_files_gui_test
