// Project files whose archive is whole and whose database is damaged inside, opened with
// File > Open in the real main window while a project is open with a change not yet saved:
// the file is refused with what is wrong with it, the open project stays as it was with its
// change, the refused file keeps its bytes and nothing of the open is left in the data
// folder. Each file is opened in a child process of its own, so that a file that ends the
// program fails its row and not the whole run.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <functional>
#include <utility>
#include <vector>

#include <zlib.h>

#include <QtCore/QBuffer>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QSaveFile>
#include <QtCore/QTemporaryDir>
#include <QtCore/QtEndian>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QMessageBox>
#include <QtTest/QTest>

#include "archive/archive_access.h"
#include "archive/edit_context.h"
#include "archive/typed_access.h"
#include "commands/space_commands.h"
#include "core/image.h"
#include "groups/group.h"
#include "groups/space.h"
#include "child_process_outcome.h"
#include "helper_gui_driver.h"
#include "io/archive_project.h"
#include "io/file_archive.h"
#include "korvel_widgets/app/korvel_app.h"
#include "korvel_widgets/commands/undo_manager.h"
#include "korvel_widgets/dialogs/file_dialogs.h"
#include "korvel_widgets/dialogs/modal_dialogs.h"
#include "output/universe.h"
#include "presets/structured_parameter_records.h"
#include "programming/lkel.h"
#include "programming/look.h"
#include "project/project_file_header.h"
#include "project_file_test_support.h"
#include "scenes/static_scene.h"
#include "tests/app/main_window_test_support.h"
#include "view_states/plan_item_mask_state.h"

namespace damaged_database_gui_test {
namespace {

using running_app::app;
using running_app::deliverPosted;
using running_app::window;

// What a refusal says, and what its details hold.
struct ShownBoxWords
{
    QString informative;
    QString detailed;
};

// Look elements of the scene the project holds: some four mebibytes of array file, which
// a save packs in several gzip members.
constexpr uint32_t kElements = 150000;
// The bytes of one framed value element in the current stream: its tag and 26 bytes.
constexpr qsizetype kElementBytes = 28;
constexpr uint16_t kLkelTag = 171;

QByteArray contentOf(const QString& path)
{
    QFile read(path);
    return read.open(QIODevice::ReadOnly) ? read.readAll() : QByteArray();
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
}

// The lengths of the gzip members the bytes hold one after another; empty when they are not
// whole members.
std::vector<qsizetype> gzipMemberLengths(const QByteArray& packed)
{
    std::vector<qsizetype> lengths;
    z_stream stream{};
    if (inflateInit2(&stream, 15 + 16) != Z_OK)
        return {};
    QByteArray out(1 << 16, Qt::Uninitialized);
    qsizetype at = 0;
    while (at < packed.size()) {
        stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.constData() + at));
        stream.avail_in = uInt(packed.size() - at);
        int result = Z_OK;
        while (result == Z_OK) {
            stream.next_out = reinterpret_cast<Bytef*>(out.data());
            stream.avail_out = uInt(out.size());
            result = inflate(&stream, Z_NO_FLUSH);
        }
        if (result != Z_STREAM_END) {
            inflateEnd(&stream);
            return {};
        }
        const qsizetype length = packed.size() - at - qsizetype(stream.avail_in);
        lengths.push_back(length);
        at += length;
        inflateReset(&stream);
    }
    inflateEnd(&stream);
    return lengths;
}

// The saved project as its file holds it: the header, the entries of its archive, and where
// in the entry of the scenes' array file the scene's element list begins.
struct SavedProject
{
    QByteArray file;
    std::vector<std::pair<QString, QByteArray>> entries;
    // The entry of the scenes' array file, and its name in the database's folder.
    std::size_t scenes = 0;
    QString scenesName;
    // The offset of the list's count in that file, and of its first element.
    qsizetype count = -1;
    qsizetype firstElement = -1;

    QByteArray header() const { return file.left(ProjectFileHeader::WRITTEN_SIZE); }
    const QByteArray& scenesFile() const { return entries[scenes].second; }
    qsizetype element(uint32_t index) const { return firstElement + qsizetype(index) * kElementBytes; }
    // The file again with the scenes' array file replaced.
    QByteArray withScenesFile(const QByteArray& bytes) const
    {
        std::vector<std::pair<QString, QByteArray>> changed = entries;
        changed[scenes].second = bytes;
        return project_file_test::archivedAfter(header(), changed);
    }
};

// The first sentence of a refusal of a database that does not load.
const char* const kCannotBeRead = "The project file is damaged: part of its content cannot be read.";

// A damage, and the words of the reader that follow the damaged file's name in the
// refusal's details ("a file of its project database is missing or damaged: <file> ").
struct Damage
{
    const char* what;
    std::function<QByteArray(const SavedProject&)> make;
    const char* words;
    const char* picture = nullptr;
};

QByteArray withCount(const SavedProject& saved, uint32_t count)
{
    QByteArray bytes = saved.scenesFile();
    qToBigEndian(count, bytes.data() + saved.count);
    return saved.withScenesFile(bytes);
}

class DamagedDatabaseGuiTest : public main_window_test::BoxesAnsweredWindowTest
{
protected:
    // The project with a scene of many look elements saved as Own.vnproj, and what its file
    // holds; then a space drawn and not saved.
    void saveTheProjectAndChangeIt(SavedProject& saved)
    {
        {
            Archive::EditContext context(Archive::currentDatabase());
            auto scene = Archive::create<StaticScene>(Archive::currentDatabase());
            uint32_t noise = 0x13579BDFu;
            for (uint32_t i = 0; i < kElements; ++i) {
                noise = noise * 1664525u + 1013904223u;
                Lkel element;
                element.setFixelId(uint16_t(i / 4));
                element.setFuncId(uint8_t(i % 4));
                element.setType(Lkel::LKEL_VALUE);
                element.setValueOrId(uint16_t(noise >> 16));
                scene->look.elements.push_back(element);
            }
            context.commit();
        }
        m_own = m_dir.filePath(QStringLiteral("Own.vnproj"));
        m_files = {m_own};
        ASSERT_TRUE(app().saveProject());
        ASSERT_EQ(app().projectFilePath(), m_own);
        saved.file = contentOf(m_own);
        ASSERT_NO_FATAL_FAILURE(readArchive(saved));

        m_spaces = Archive::objectCount(Space::ARRAY_ID);
        ASSERT_NO_FATAL_FAILURE(main_window_test::drawASpace());
        ASSERT_TRUE(window().isWindowModified());
    }

    // The archive's entries, and where the scene's list lies.
    void readArchive(SavedProject& saved)
    {
        saved.entries = project_file_test::entriesOf(saved.file, m_dir.filePath(QStringLiteral("unpacked")));
        ASSERT_FALSE(saved.entries.empty());
        QByteArray list;
        {
            QBuffer out(&list);
            out.open(QIODevice::WriteOnly);
            const uint16_t tag = qToBigEndian<quint16>(6);
            const uint32_t count = qToBigEndian(kElements);
            const uint16_t element = qToBigEndian(kLkelTag);
            out.write(reinterpret_cast<const char*>(&tag), 2);
            out.write(reinterpret_cast<const char*>(&count), 4);
            out.write(reinterpret_cast<const char*>(&element), 2);
        }
        for (std::size_t i = 0; i < saved.entries.size(); ++i) {
            const qsizetype at = saved.entries[i].second.indexOf(list);
            if (at >= 0) {
                saved.scenes = i;
                saved.scenesName = saved.entries[i].first.section(QLatin1Char('/'), 1);
                saved.count = at + 2;
                saved.firstElement = at + 6;
            }
        }
        ASSERT_GE(saved.firstElement, 0) << "the scene's element list is in an array file";
        ASSERT_EQ(qFromBigEndian<quint16>(saved.scenesFile().constData() + saved.element(1)), kLkelTag)
            << "elements of " << kElementBytes << " bytes";
        ASSERT_GE(saved.scenesFile().size(), saved.element(kElements));
    }

    // File > Open of the damaged file (or the file handed to the program by its path, as
    // `ferrix FILE` and the system's file opening do), the question about the change
    // answered Discard: the refusal says first in the user's words what is wrong (sentence)
    // and what stays, the details hold each of `details` (the file's name, the reader's
    // text), and everything stays as it was.
    void expectTheDamagedFileRefused(const QString& path, const QString& sentence, const QStringList& details,
                                     bool handedToTheProgram = false)
    {
        const QByteArray before = contentOf(path);
        const QStringList entriesBefore = main_window_test::dataFolderEntries();
        m_boxes.clear();
        m_files = {path};
        m_replies = {QStringLiteral("Discard"), QStringLiteral("OK")};
        if (handedToTheProgram) {
            QCoreApplication::postEvent(&app(), new FileOpenedEvent(path));
            deliverPosted();
        } else {
            ASSERT_NO_FATAL_FAILURE(main_window_test::chooseInTheMainMenu(KorvelApp::openAction));
        }
        ASSERT_EQ(m_boxes.size(), 2u);
        EXPECT_EQ(m_boxes[0].title.toStdString(), "Project is modified");
        EXPECT_EQ(m_boxes[1].text.toStdString(),
                  (QStringLiteral("Failed to open the project: ") + Korvel::unbrokenPath(path)).toStdString());
        EXPECT_EQ(m_boxes[1].informative.toStdString(),
                  (sentence + QStringLiteral(" The file is left as it is.\n\nThe project that is open stays open as "
                                             "it was, with its unsaved changes."))
                      .toStdString());
        for (const QString& detail : details)
            EXPECT_TRUE(m_boxes[1].detailed.contains(detail))
                << detail.toStdString() << " in: " << m_boxes[1].detailed.toStdString();
        ASSERT_NE(app().project(), nullptr) << "the open project stays open";
        EXPECT_EQ(app().projectFilePath(), m_own);
        EXPECT_TRUE(app().project()->isModified());
        EXPECT_TRUE(window().isWindowModified());
        EXPECT_EQ(Archive::objectCount(Space::ARRAY_ID), m_spaces + 1) << "with its unsaved space";
        EXPECT_EQ(contentOf(path), before) << "the refused file is as it was";
        const QStringList added = main_window_test::dataFolderEntriesAddedSince(entriesBefore);
        EXPECT_TRUE(added.isEmpty()) << "nothing of the refused open is left: " << added.join(' ').toStdString();
    }

    QString m_own;
    int m_spaces = 0;
};

// Each damage inside a whole archive, the file opened over the open, changed project.
TEST_F(DamagedDatabaseGuiTest, ADamagedDatabaseInAWholeArchiveIsRefusedAndTheOpenProjectStays)
{
    SavedProject saved;
    ASSERT_NO_FATAL_FAILURE(saveTheProjectAndChangeIt(saved));
    const char* const endsEarly = "ends before its content does, so it was cut short";
    const char* const otherData = "holds other data where its data should be";
    const uint32_t middle = kElements / 2;
    const Damage damages[] = {
        {"two entries of one name, the good copy first and garbage last",
         [](const SavedProject& s) {
             std::vector<std::pair<QString, QByteArray>> entries = s.entries;
             entries.emplace_back(s.entries[s.scenes].first, QByteArray(5000, 'g'));
             return project_file_test::archivedAfter(s.header(), entries);
         },
         "is not a file of a project database"},
        {"two middle gzip members swapped, every member whole",
         [](const SavedProject& s) {
             const QByteArray packed = s.file.mid(ProjectFileHeader::WRITTEN_SIZE);
             const std::vector<qsizetype> lengths = gzipMemberLengths(packed);
             if (lengths.size() < 4)
                 return QByteArray();
             std::vector<QByteArray> members;
             qsizetype at = 0;
             for (const qsizetype length : lengths) {
                 members.push_back(packed.mid(at, length));
                 at += length;
             }
             std::swap(members[members.size() / 2 - 1], members[members.size() / 2]);
             QByteArray file = s.header();
             for (const QByteArray& member : members)
                 file += member;
             return file;
         },
         otherData},
        {"the element list cut inside an element, at the file's end",
         [=](const SavedProject& s) { return s.withScenesFile(s.scenesFile().left(s.element(middle) + 11)); },
         endsEarly},
        {"the element list cut inside an element, the rest of the file following",
         [=](const SavedProject& s) {
             QByteArray bytes = s.scenesFile();
             bytes.remove(s.element(middle) + 11, kElementBytes - 11);
             return s.withScenesFile(bytes);
         },
         otherData},
        {"an element's tag broken",
         [=](const SavedProject& s) {
             QByteArray bytes = s.scenesFile();
             bytes[s.element(middle) + 1] = char(kLkelTag + 1);
             return s.withScenesFile(bytes);
         },
         otherData, "open_refused_damaged_database"},
        {"the list's count 1000 more", [](const SavedProject& s) { return withCount(s, kElements + 1000); }, otherData},
        {"the list's count 1000 fewer", [](const SavedProject& s) { return withCount(s, kElements - 1000); },
         otherData},
        {"the list's count 0x7FFFFFFF", [](const SavedProject& s) { return withCount(s, 0x7FFFFFFFu); }, endsEarly},
    };
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const Damage& damage : damages) {
        SCOPED_TRACE(damage.what);
        const QString path = m_dir.filePath(QStringLiteral("damaged %1.vnproj").arg(&damage - damages));
        const QByteArray bytes = damage.make(saved);
        ASSERT_FALSE(bytes.isEmpty());
        ASSERT_TRUE(writeFile(path, bytes));
        const QStringList details = {QStringLiteral("a file of its project database is missing or damaged: %1 %2")
                                         .arg(saved.scenesName, QString::fromLatin1(damage.words))};
        m_pictureName = damage.picture ? QString::fromLatin1(damage.picture) : QString();
        EXPECT_EXIT(child_process_outcome::endWithTheOutcome([&] {
                        expectTheDamagedFileRefused(path, QString::fromLatin1(kCannotBeRead), details);
                    }),
                    ::testing::ExitedWithCode(0), "");
    }
}

// Other kinds of damage: the refusal's first sentence is in the user's words, the file's
// names and the reader's raw text only in its details.
TEST_F(DamagedDatabaseGuiTest, EachKindOfDamageIsSaidInTheUsersWordsWithTheFileInTheDetails)
{
    SavedProject saved;
    ASSERT_NO_FATAL_FAILURE(saveTheProjectAndChangeIt(saved));
    struct Row
    {
        const char* what;
        std::function<QByteArray(const SavedProject&)> make;
        QString sentence;
        // What the details hold; what the informative text must not.
        QStringList details;
    };
    // The array files of the database, by their entries.
    std::vector<std::size_t> arrays;
    for (std::size_t i = 0; i < saved.entries.size(); ++i) {
        if (saved.entries[i].first.endsWith(QLatin1String(".dolk")) && saved.entries[i].second.size() > 64)
            arrays.push_back(i);
    }
    ASSERT_GE(arrays.size(), 2u);
    const std::vector<Row> rows = {
        {"a file that is no file of a database in its place",
         [](const SavedProject& s) {
             std::vector<std::pair<QString, QByteArray>> entries = s.entries;
             entries[s.scenes].second = QByteArray(5000, 'g');
             return project_file_test::archivedAfter(s.header(), entries);
         },
         QString::fromLatin1(kCannotBeRead), {saved.scenesName, QStringLiteral("is not a file of a project database")}},
        {"two array files of the database swapped",
         [&](const SavedProject& s) {
             std::vector<std::pair<QString, QByteArray>> entries = s.entries;
             std::swap(entries[arrays[0]].second, entries[arrays[1]].second);
             return project_file_test::archivedAfter(s.header(), entries);
         },
         // Each file holds objects of another file's class, which the load refuses before any
         // set-up could find the project inconsistent.
         QString(), {QStringLiteral("belongs in another file")}},
    };
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const QString path = m_dir.filePath(QStringLiteral("kind %1.vnproj").arg(&row - rows.data()));
        ASSERT_TRUE(writeFile(path, row.make(saved)));
        EXPECT_EXIT(child_process_outcome::endWithTheOutcome([&] {
                        const QString sentence = row.sentence;
                        if (!sentence.isEmpty()) {
                            expectTheDamagedFileRefused(path, sentence, row.details);
                            return;
                        }
                        // Whichever way the swap shows, it is told as damage, never by a code.
                        m_boxes.clear();
                        m_files = {path};
                        m_replies = {QStringLiteral("Discard"), QStringLiteral("OK")};
                        main_window_test::chooseInTheMainMenu(KorvelApp::openAction);
                        ASSERT_EQ(m_boxes.size(), 2u);
                        const ShownBoxWords words{m_boxes[1].informative, m_boxes[1].detailed};
                        EXPECT_TRUE(words.informative.startsWith(QStringLiteral("The project file is damaged: ")))
                            << words.informative.toStdString();
                        EXPECT_FALSE(words.informative.contains(QStringLiteral("Archive error")));
                        EXPECT_TRUE(words.informative.contains(QStringLiteral(
                            "The project that is open stays open as it was, with its unsaved changes.")))
                            << words.informative.toStdString();
                        for (const QString& detail : row.details)
                            EXPECT_TRUE(words.detailed.contains(detail)) << words.detailed.toStdString();
                        EXPECT_EQ(app().projectFilePath(), m_own);
                    }),
                    ::testing::ExitedWithCode(0), "");
    }
}

// The database folder's files of a saved project, by their names in the folder.
struct SmallProject
{
    QByteArray file;
    std::vector<std::pair<QString, QByteArray>> entries;

    QByteArray header() const { return file.left(ProjectFileHeader::WRITTEN_SIZE); }
    // The index of the entry of the database folder's file of that name, or -1.
    int entry(const QString& name) const
    {
        for (std::size_t i = 0; i < entries.size(); ++i) {
            if (entries[i].first.section(QLatin1Char('/'), 1) == name && entries[i].first.count(QLatin1Char('/')) == 1)
                return int(i);
        }
        return -1;
    }
    QByteArray bytesOf(const QString& name) const
    {
        const int at = entry(name);
        return at < 0 ? QByteArray() : entries[std::size_t(at)].second;
    }
    QString folderOf(const QString& name) const { return entries[std::size_t(entry(name))].first.section(QLatin1Char('/'), 0, 0); }
    // The file again with the entries changed by change.
    QByteArray with(const std::function<void(std::vector<std::pair<QString, QByteArray>>&)>& change) const
    {
        std::vector<std::pair<QString, QByteArray>> changed = entries;
        change(changed);
        return project_file_test::archivedAfter(header(), changed);
    }
};

// A project of a few objects in their files, the plan item masks' set among them, saved;
// then a space drawn and not saved.
class DamagedDatabaseFilesGuiTest : public DamagedDatabaseGuiTest
{
protected:
    static constexpr uint16_t kPlanItemMaskTag = 520;

    void saveASmallProjectAndChangeIt(SmallProject& saved)
    {
        {
            Archive::EditContext context(Archive::currentDatabase());
            Archive::create<Universe>(Archive::currentDatabase());
            Archive::create<Group>(Archive::currentDatabase());
            // The scene's look holds a particle system with a picture of 3 x 2 ARGB pixels.
            LookFragment particles;
            particles.element.value.setKind(ParticleSystem::KIND);
            Image& picture = particles.element.value.record<ParticleSystem>()->image;
            picture = Image(3, 2, Image::FormatArgb32);
            std::fill_n(picture.planeData(0), picture.planeSize(0), uint8_t(0x5A));
            Archive::create<StaticScene>(Archive::currentDatabase())->look.appendFragment(particles);
            auto masks = Archive::edit<PlanItemMaskState>(PlanItemMaskState::OBJECT_ID);
            if (!masks) {
                auto created = Archive::ObjectPtr<PlanItemMaskState>::fromNewObject(new PlanItemMaskState());
                Archive::ObjectId id = PlanItemMaskState::OBJECT_ID;
                Archive::add(PlanItemMaskState::ARRAY_ID, id, created);
                masks = Archive::edit<PlanItemMaskState>(PlanItemMaskState::OBJECT_ID);
            }
            ASSERT_TRUE(masks);
            masks->maskedItems = {uint32_t(Universe::ARRAY_ID), uint32_t(Group::ARRAY_ID), uint32_t(StaticScene::ARRAY_ID)};
            context.commit();
        }
        m_own = m_dir.filePath(QStringLiteral("Own.vnproj"));
        m_files = {m_own};
        ASSERT_TRUE(app().saveProject());
        ASSERT_EQ(app().projectFilePath(), m_own);
        saved.file = contentOf(m_own);
        saved.entries = project_file_test::entriesOf(saved.file, m_dir.filePath(QStringLiteral("unpacked")));
        for (const char* name : {"universe.dolk", "group.dolk", "static_scene.dolk", "user_interface_state.dolk",
                                 ".pellix_project"})
            ASSERT_GE(saved.entry(QString::fromLatin1(name)), 0) << name << " is saved";

        m_spaces = Archive::objectCount(Space::ARRAY_ID);
        ASSERT_NO_FATAL_FAILURE(main_window_test::drawASpace());
        ASSERT_TRUE(window().isWindowModified());
    }
};

// The plan item masks' set with the count of its three items made 0xFFFFFFF0: a small file
// whose reader once counted on past the end of its stream for a minute.
QByteArray withAHugeMaskCount(const SmallProject& saved)
{
    QByteArray bytes = saved.bytesOf(QStringLiteral("user_interface_state.dolk"));
    // The object's tag, the set's tag and its count of three.
    const QByteArray set = QByteArray::fromHex("0208" "0009" "00000003");
    const qsizetype at = bytes.indexOf(set);
    if (at < 0 || bytes.indexOf(set, at + 1) >= 0)
        return QByteArray();
    qToBigEndian<quint32>(0xFFFFFFF0u, bytes.data() + at + 4);
    return saved.with([&](auto& entries) { entries[std::size_t(saved.entry(QStringLiteral("user_interface_state.dolk")))].second = bytes; });
}

// The scene's particle system with its picture of 3 x 2 pixels made 23,040 x 23,040 (2 GiB
// of ARGB pixels), its 24 bytes kept: a record of some forty bytes that once had the open
// make the whole picture before it looked at them.
QByteArray withAHugeParticlePicture(const SmallProject& saved)
{
    QByteArray bytes = saved.bytesOf(QStringLiteral("static_scene.dolk"));
    // Width, height, format 5 and the count of the pixels' bytes.
    const QByteArray picture = QByteArray::fromHex("00000003" "00000002" "00000005" "00000018");
    const qsizetype at = bytes.indexOf(picture);
    if (at < 0 || bytes.indexOf(picture, at + 1) >= 0)
        return QByteArray();
    qToBigEndian<quint32>(23040, bytes.data() + at);
    qToBigEndian<quint32>(23040, bytes.data() + at + 4);
    return saved.with([&](auto& entries) { entries[std::size_t(saved.entry(QStringLiteral("static_scene.dolk")))].second = bytes; });
}

// Files that open as if they were a project while what they should hold is gone, each
// opened over the open, changed project: refused naming the file, the open project kept.
TEST_F(DamagedDatabaseFilesGuiTest, ADatabaseThatLostItsDataIsRefusedNamingTheFile)
{
    SmallProject saved;
    ASSERT_NO_FATAL_FAILURE(saveASmallProjectAndChangeIt(saved));
    const QString damaged = QStringLiteral("a file of its project database is missing or damaged: ");
    const QString part = QStringLiteral("a part of its project database is damaged: ");
    const auto replaced = [&](const char* file, const char* by) {
        return saved.with([&](auto& entries) {
            entries[std::size_t(saved.entry(QString::fromLatin1(file)))].second = saved.bytesOf(QString::fromLatin1(by));
        });
    };
    const auto folderFor = [&](const char* file, bool holdingAFile) {
        return saved.with([&](auto& entries) {
            const QString name = entries[std::size_t(saved.entry(QString::fromLatin1(file)))].first;
            entries.erase(entries.begin() + saved.entry(QString::fromLatin1(file)));
            entries.emplace_back(name + QLatin1Char('/'), QByteArray());
            if (holdingAFile)
                entries.emplace_back(name + QStringLiteral("/0.dolk"), saved.bytesOf(QString::fromLatin1(file)));
        });
    };
    struct Row
    {
        const char* what;
        QByteArray file;
        QString reason;
        const char* picture = nullptr;
        bool handedToTheProgram = false;
    };
    const Row rows[] = {
        {"universe.dolk holding group.dolk's bytes", replaced("universe.dolk", "group.dolk"),
         part + "universe.dolk holds data that belongs in another file", "open_refused_objects_of_another_file"},
        {"static_scene.dolk holding universe.dolk's bytes", replaced("static_scene.dolk", "universe.dolk"),
         part + "static_scene.dolk holds data that belongs in another file"},
        {"an empty folder named universe.dolk", folderFor("universe.dolk", false),
         damaged + "universe.dolk is not a file"},
        {"a folder named universe.dolk holding a file", folderFor("universe.dolk", true),
         damaged + "universe.dolk is not a file"},
        {"the database folder holding only its description",
         saved.with([&](auto& entries) {
             const QString folder = saved.folderOf(QStringLiteral(".pellix_project"));
             std::erase_if(entries, [&](const auto& entry) {
                 return entry.first.startsWith(folder + QLatin1Char('/'))
                     && entry.first != folder + QStringLiteral("/.pellix_project");
             });
         }),
         damaged + ".pellix_project is its only file: all its data files are missing"},
        {"the plan item masks' count 0xFFFFFFF0", withAHugeMaskCount(saved),
         damaged + "user_interface_state.dolk ends before its content does, so it was cut short"},
        {"the plan item masks' count 0xFFFFFFF0, the file handed to the program", withAHugeMaskCount(saved),
         damaged + "user_interface_state.dolk ends before its content does, so it was cut short", nullptr, true},
        {"the particle system's picture made 23,040 x 23,040 pixels", withAHugeParticlePicture(saved),
         damaged + "static_scene.dolk ends before its content does, so it was cut short"},
    };
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        ASSERT_FALSE(row.file.isEmpty());
        const QString path = m_dir.filePath(QStringLiteral("damaged %1.vnproj").arg(&row - rows));
        ASSERT_TRUE(writeFile(path, row.file));
        m_pictureName = row.picture ? QString::fromLatin1(row.picture) : QString();
        EXPECT_EXIT(child_process_outcome::endWithTheOutcome(
                        [&] {
                            expectTheDamagedFileRefused(path, QString::fromLatin1(kCannotBeRead), {row.reason},
                                                        row.handedToTheProgram);
                        }),
                    ::testing::ExitedWithCode(0), "");
    }
}

} // namespace
} // namespace damaged_database_gui_test
