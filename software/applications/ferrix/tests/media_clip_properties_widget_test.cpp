/*
 * Drives the media clip page from both ends: facts and names flow from selected clips through the
 * engine's shared property model into labels and fields, and typed names flow back through the
 * model onto the undo stack. The fixture lays out a temporary project folder with resource files
 * and ready-made fact files, and points the metadata provider at it. A test that wants facts adds
 * its clips, then stores the resources, then selects, because storing scans the folder as it is at
 * that moment. One test swaps in a recording model to see the bare values the page sends.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <vector>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtGui/QAction>
#include <QtGui/QImage>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>

#include "appengine/zelvo_selection_manager.h"
#include "archive/typed_access.h"
#include "command_test_support.h"
#include "kit_test_support.h"
#include "output/media_clip.h"
#include "property_model_test_support.h"
#include "property_models/media_clip_property_model.h"
#include "review_pictures.h"
#include "ru_dev/media_meta_data_provider.h"
#include "widgets/properties/media_clip_properties_widget.h"
#include "widgets/properties_widget.h"
#include "widgets/zelvo_progressive_disclosure_button.h"

namespace media_clip_properties_widget_test {
namespace {

using Model = MediaClipPropertyModel;

// The formatters are static, so they run here without a page or an engine. Bit rates come in as
// thousands of bits per second: 12345.0 divided by 1000 is 12.345, shown rounded to two places as
// 12.35 Mbps. The duration 3723450 ms splits into 3600000 for one hour, 120000 for two minutes,
// 3000 for three seconds and 450 ms, which is 45 hundredths.
TEST(MediaClipFactTexts, DurationRatesAndMissingFacts)
{
    using namespace std::chrono_literals;
    // The last rows feed an invalid variant, which has to give no text rather than a zero with a
    // unit. QString compares null and empty as equal, so either passes.
    const struct
    {
        QString shown;
        QString expected;
    } rows[] = {
        {MediaClipPropertiesWidget::frameRateText(29.97), QStringLiteral("29.97 fps")},
        {MediaClipPropertiesWidget::frameRateText(25.0), QStringLiteral("25.00 fps")},
        {MediaClipPropertiesWidget::bitRateText(8000.0), QStringLiteral("8.00 Mbps")},
        {MediaClipPropertiesWidget::bitRateText(12345.0), QStringLiteral("12.35 Mbps")},
        {MediaClipPropertiesWidget::durationText(QVariant::fromValue(4000ms)), QStringLiteral("00:00:04.00")},
        {MediaClipPropertiesWidget::durationText(QVariant::fromValue(3723450ms)), QStringLiteral("01:02:03.45")},
        // A duration handed over as a plain number of milliseconds.
        {MediaClipPropertiesWidget::durationText(QVariant(qlonglong(1500))), QStringLiteral("00:00:01.50")},
        {MediaClipPropertiesWidget::durationText(QVariant()), QString()},
        {MediaClipPropertiesWidget::frameRateText(QVariant()), QString()},
        {MediaClipPropertiesWidget::bitRateText(QVariant()), QString()},
    };
    // The expected text is streamed because the rows share one assertion, and the row at fault
    // could not be told otherwise.
    for (const auto& row : rows)
        EXPECT_EQ(row.shown, row.expected) << row.expected.toStdString();
}

// Remembers what the page hands over, for the edits the real model would refuse.
class RecordingModel : public AbstractPropertyModel
{
public:
    // Only the name has a value. The invalid variants for the other ids are what the page also
    // gets from the real model for a clip without facts.
    QVariant value(int propertyId) const override
    {
        return propertyId == Model::Name ? QVariant(QStringLiteral("Intro")) : QVariant();
    }
    // Notes the edit and then refuses it. Nothing is stored and no signal is emitted, so value()
    // keeps answering Intro whatever was sent.
    bool setValue(int propertyId, const QVariant& value) override
    {
        sent.emplace_back(propertyId, value);
        return false;
    }
    QList<int> propertyIds() const override { return {0, 1, 2, 3, 4, 5}; }

    // Kept in the order of the calls, so the size also tells whether one key press was sent more
    // than once.
    std::vector<std::pair<int, QVariant>> sent;
};

// The page is built on the engine's own property models, so a test can select through the engine,
// edit through the page and check through model() or the archive, all on the same state.
class MediaClipPropertiesWidgetTest : public property_model_test::EngineModelTest
{
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp skips the test body, but TearDown still runs; resetting a page
        // that was never built does nothing.
        ASSERT_TRUE(work.isValid());
        ASSERT_TRUE(QDir().mkpath(work.filePath(QStringLiteral("resources"))));
        ASSERT_TRUE(QDir().mkpath(work.filePath(QStringLiteral("media_images"))));
        // The provider has to know the folder before a clip is selected, as it looks for the fact
        // files there.
        engine.libraryServices().mediaMetaDataProvider()->setProjectFolder(work.path());
        page = std::make_unique<MediaClipPropertiesWidget>(*engine.workspaceServices().propertyModels());
        page->resize(320, 400);
        page->show();
    }
    void TearDown() override
    {
        // The page goes first, while the models it was given still exist. The provider is reset
        // before the temporary folder is deleted together with the fixture.
        page.reset();
        engine.libraryServices().mediaMetaDataProvider()->reset();
    }

    Model& model() { return *models().mediaClipPropertyModel(); }

    // A clip whose file is a project resource; with metadata, the provider's cache beside
    // the project holds its facts, so no file is decoded.
    Archive::ObjectId addClip(const QString& name, const MediaMetaData* metadata = nullptr)
    {
        // This one id ties the parts together: it names the resource file, it is the stem of the
        // cached fact files, and the clip refers to it. Both spellings below carry braces, since
        // toString() adds them by default.
        const QUuid resource = QUuid::createUuid();
        QFile file(work.filePath(QStringLiteral("resources/") + resource.toString()));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        // No decoder can get facts from this content, so whatever facts a test sees were taken
        // from the cache files.
        file.write("not a media file");
        file.close();
        if (metadata) {
            const QString stem = work.filePath(QStringLiteral("media_images/") + resource.toString(QUuid::WithBraces));
            QImage thumbnail(4, 4, QImage::Format_RGB32);
            thumbnail.fill(Qt::black);
            EXPECT_TRUE(thumbnail.save(stem + QStringLiteral("_thumbnail.png")));
            // The file is closed and flushed when it goes out of scope at the end of this block,
            // so the facts are complete on disk before the clip is created.
            QFile info(stem + QStringLiteral("_clipinfo.json"));
            EXPECT_TRUE(info.open(QIODevice::WriteOnly));
            info.write(metadata->toJson().toJson());
        }
        // The handle lives only inside the lambda, so the id is carried out for the test to select
        // and look up by.
        Archive::ObjectId id = Archive::INVALID_OBJECT;
        inContext([&] {
            auto clip = Archive::create<MediaClip>();
            clip->id.setName(name);
            clip->mediaResource = resource;
            id = clip.objectId();
        });
        return id;
    }
    void storeResources()
    {
        // Registers whatever lies in the resources folder at this moment and marks each entry as
        // used by media clips. A clip added after this call has no entry, so clips whose facts are
        // to be shown must be added before it.
        inContext([this] {
            auto* resources = new command_test::TestResources();
            resources->scanFolder(work.filePath(QStringLiteral("resources")));
            for (const ResourceEntry& entry : resources->entries())
                resources->setResourceUse(entry.uuid, ResourceUsage::MediaClips, true);
            Archive::ObjectId id = 27;
            auto handle = Archive::ObjectPtr<command_test::TestResources>::fromNewObject(resources);
            Archive::add(37, id, handle);
        });
    }
    void select(std::initializer_list<Archive::ObjectId> ids)
    {
        // Replaces the selection instead of adding to it. The clips are then selected one at a
        // time in list order, so the page passes through every partial selection on its way to the
        // last one.
        engine.editingContext().selectionManager()->clearArray(MediaClip::ARRAY_ID);
        for (const Archive::ObjectId id : ids)
            engine.editingContext().selectionManager()->selectObject(MediaClip::ARRAY_ID, id, SelectionManager::Select);
    }
    static MediaMetaData fullHd()
    {
        MediaMetaData data;
        data.format = QStringLiteral("h264");
        data.width = 1920;
        data.height = 1080;
        // 83450 ms is one minute and 23.45 seconds, which the page shows as 00:01:23.45.
        data.duration = 83450;
        data.frameRate = 29.97;
        data.bitrate = 8000.0;
        return data;
    }

    // Declared before the page, so that the folder is also the later of the two to be destroyed.
    QTemporaryDir work;
    std::unique_ptr<MediaClipPropertiesWidget> page;
};

TEST_F(MediaClipPropertiesWidgetTest, TheFactsOfTheClipAreShownReadOnlyUnderTheOpenDisclosure)
{
    const MediaMetaData facts = fullHd();
    const Archive::ObjectId clip = addClip(QStringLiteral("Waves"), &facts);
    storeResources();
    select({clip});
    EXPECT_EQ(page->nameEditor()->text(), QStringLiteral("Waves"));
    EXPECT_TRUE(page->nameEditor()->placeholderText().isEmpty());
    EXPECT_EQ(page->formatLabel()->text(), QStringLiteral("h264"));
    EXPECT_EQ(page->resolutionLabel()->text(), QStringLiteral("1920x1080"));
    EXPECT_EQ(page->durationLabel()->text(), QStringLiteral("00:01:23.45"));
    EXPECT_EQ(page->frameRateLabel()->text(), QStringLiteral("29.97 fps"));
    EXPECT_EQ(page->bitRateLabel()->text(), QStringLiteral("8.00 Mbps"));

    EXPECT_TRUE(page->disclosureButton()->isChecked());
    // isVisibleTo() asks whether the panel would show if the page did, so the result depends on
    // the disclosure and not on the state of the window.
    EXPECT_TRUE(page->metaDataPanel()->isVisibleTo(page.get()));
    page->disclosureButton()->click();
    EXPECT_FALSE(page->metaDataPanel()->isVisibleTo(page.get()));

    EXPECT_TRUE(page->leadingActions().isEmpty());
    // Compares pointers: the page offers the model's own action, so its enabled state, shortcuts
    // and tool tip have a single source.
    EXPECT_EQ(page->trailingActions(), QList<QAction*>{model().action(Model::Delete)});
    EXPECT_TRUE(model().action(Model::Delete)->toolTip().contains(QStringLiteral("Delete the selected media")));

    // A clip without facts empties them.
    const Archive::ObjectId bare = addClip(QStringLiteral("Still being read"));
    // This clip was added after the resources were stored and has no fact files. Selecting it
    // straight after a filled clip shows that the old texts are removed and not merely left
    // unwritten.
    select({bare});
    EXPECT_TRUE(page->formatLabel()->text().isEmpty());
    EXPECT_TRUE(page->durationLabel()->text().isEmpty());
    EXPECT_TRUE(page->bitRateLabel()->text().isEmpty());

}

// A picture has a size but no length or frame rate, though the decoder gives it one frame.
TEST_F(MediaClipPropertiesWidgetTest, APictureShowsNoDurationOrFrameRate)
{
    MediaMetaData picture;
    picture.format = QStringLiteral("png");
    picture.width = 640;
    picture.height = 480;
    // One frame at 25 frames per second lasts 1000 / 25 = 40 ms. With the content also given as
    // video, these values alone look like a very short clip, and the page must still treat it as a
    // picture.
    picture.duration = 40;
    picture.frameRate = 25.0;
    picture.content = MediaMetaData::VIDEO;
    MediaMetaData oneFrameJpeg = picture;
    // The same facts under another format name, so the rule has to hold for more than png.
    oneFrameJpeg.format = QStringLiteral("mjpeg");
    const MediaMetaData moving = fullHd();
    const Archive::ObjectId clips[] = {addClip(QStringLiteral("Poster"), &picture),
                                       addClip(QStringLiteral("Photo"), &oneFrameJpeg),
                                       addClip(QStringLiteral("Waves"), &moving)};
    storeResources();
    for (const Archive::ObjectId still : {clips[0], clips[1]}) {
        select({still});
        EXPECT_EQ(page->resolutionLabel()->text(), QStringLiteral("640x480")) << still;
        // A closed disclosure would hide these labels as well. Nothing closes it in this test, and
        // the moving clip below shows the same labels visible.
        EXPECT_FALSE(page->durationLabel()->isVisibleTo(page.get())) << still;
        EXPECT_FALSE(page->frameRateLabel()->isVisibleTo(page.get())) << still;
    }
    select({clips[2]});
    EXPECT_TRUE(page->durationLabel()->isVisibleTo(page.get())) << "a moving clip shows them again";
    EXPECT_TRUE(page->frameRateLabel()->isVisibleTo(page.get()));
    EXPECT_EQ(page->frameRateLabel()->text(), QStringLiteral("29.97 fps"));
}

TEST_F(MediaClipPropertiesWidgetTest, ANameRenamesEveryClipAndDefaultNamesArePlaceholders)
{
    const Archive::ObjectId intro = addClip(QStringLiteral("Intro"));
    const Archive::ObjectId outro = addClip(QStringLiteral("Outro"));
    select({intro, outro});
    // The model has no common value to give for differing names, and the page turns that into an
    // empty field.
    EXPECT_TRUE(page->nameEditor()->text().isEmpty()) << "the clips' names differ";

    page->nameEditor()->setFocus();
    QTest::keyClicks(page->nameEditor(), QStringLiteral("Loop"));
    QTest::keyClick(page->nameEditor(), Qt::Key_Return);
    EXPECT_EQ(Archive::get<MediaClip>(intro)->id.name(), QStringLiteral("Loop"));
    EXPECT_EQ(Archive::get<MediaClip>(outro)->id.name(), QStringLiteral("Loop"));
    // Four letters and Return make one undo step for both clips: typing alone commits nothing, and
    // the clips are renamed together.
    EXPECT_EQ(stack().count(), 1) << "one rename of both";
    EXPECT_EQ(page->nameEditor()->text(), QStringLiteral("Loop"));

    // An empty name brings back the default names, which the model marks as suggestions.
    page->nameEditor()->clear();
    // The field held Loop, so emptying it is a change for Return to commit. On a field that was
    // empty because the names differ, Return changes nothing, as the next test checks.
    QTest::keyClick(page->nameEditor(), Qt::Key_Return);
    EXPECT_EQ(stack().count(), 2);
    ASSERT_TRUE(model().flags(Model::Name).testFlag(AbstractPropertyModel::Placeholder));
    EXPECT_TRUE(page->nameEditor()->text().isEmpty());
    EXPECT_FALSE(page->nameEditor()->placeholderText().isEmpty());
    // The model gives the default name as an ordinary value. Its Placeholder flag is what makes
    // the page show that value greyed instead of as text.
    EXPECT_EQ(page->nameEditor()->placeholderText(), model().value(Model::Name).toString());
}

// Different names of the clips' own are no suggestion: the field is empty and greys nothing,
// not even the default name that showed for the clips selected before.
TEST_F(MediaClipPropertiesWidgetTest, DifferentNamesLeaveTheFieldEmptyWithoutASuggestion)
{
    const Archive::ObjectId unnamed = addClip(QString());
    const Archive::ObjectId intro = addClip(QStringLiteral("Intro"));
    const Archive::ObjectId outro = addClip(QStringLiteral("Outro"));
    select({unnamed});
    ASSERT_FALSE(page->nameEditor()->placeholderText().isEmpty()) << "a default name is shown greyed";

    // Checks model and page together: an invalid value without the flag must leave both the text
    // and the placeholder empty, yet keep the field open for typing.
    const auto expectNoSuggestion = [this](const char* what) {
        EXPECT_FALSE(model().value(Model::Name).isValid()) << what;
        EXPECT_FALSE(model().flags(Model::Name).testFlag(AbstractPropertyModel::Placeholder)) << what;
        EXPECT_TRUE(page->nameEditor()->text().isEmpty()) << what;
        EXPECT_TRUE(page->nameEditor()->placeholderText().isEmpty()) << what;
        EXPECT_TRUE(page->nameEditor()->isEnabled()) << what << ": typing a name renames them all";
    };
    select({intro, outro});
    expectNoSuggestion("two names of their own");
    // Brings the greyed default name back first, so that the next selection has an old placeholder
    // to get rid of.
    select({unnamed});
    select({unnamed, intro});
    expectNoSuggestion("a default name beside a name of its own");

    // Return on the empty field confirms nothing: every clip keeps its own name.
    select({intro, outro});
    page->show();
    page->nameEditor()->setFocus();
    QTest::keyClick(page->nameEditor(), Qt::Key_Return);
    EXPECT_EQ(Archive::get<MediaClip>(intro)->id.name(), QStringLiteral("Intro"));
    EXPECT_EQ(Archive::get<MediaClip>(outro)->id.name(), QStringLiteral("Outro"));
    page->close();
}

TEST_F(MediaClipPropertiesWidgetTest, ReturnSendsTheNameEvenWhenItIsUnchanged)
{
    // The real model could turn down an unchanged name without a trace; here the call itself is
    // counted.
    RecordingModel recording;
    page->setPropertyModel(&recording);
    EXPECT_EQ(page->nameEditor()->text(), QStringLiteral("Intro"));
    page->nameEditor()->setFocus();
    QTest::keyClick(page->nameEditor(), Qt::Key_Return);
    ASSERT_EQ(recording.sent.size(), 1u);
    EXPECT_EQ(recording.sent[0].first, int(Model::Name));
    EXPECT_EQ(recording.sent[0].second.toString(), QStringLiteral("Intro"));
    EXPECT_EQ(page->nameEditor()->text(), QStringLiteral("Intro")) << "a refused name stays as typed";
    // The recording model dies at the end of this body, while the page lives until TearDown, so
    // the page has to let go of it here.
    page->setPropertyModel(nullptr);
}

// The page as the properties panel shows it, filled, in both themes at 96 DPI.
TEST_F(MediaClipPropertiesWidgetTest, MediaClipPagePicture)
{
    const MediaMetaData facts = fullHd();
    const Archive::ObjectId clip = addClip(QStringLiteral("Ocean waves, slow"), &facts);
    storeResources();
    // Drops the fixture's page, so that the one built for each theme is the only one following the
    // selection.
    page.reset();
    kit_test::forEachTheme([&](const QString& theme) {
        auto* shown = new MediaClipPropertiesWidget(*engine.workspaceServices().propertyModels());
        PropertiesContainerWidget container(shown);
        container.resize(PropertiesWidget::panelWidth(container.style()), 360);
        container.show();
        // Clears and selects anew in every round, so each new page sees the selection change after
        // it is shown.
        select({clip});
        // Lets pending layout and paint events run before the picture is taken.
        QApplication::processEvents();
        EXPECT_EQ(shown->frameRateLabel()->text(), QStringLiteral("29.97 fps"));
        korvel::test::saveReviewPicture(&container, QStringLiteral("media_clip_properties_") + theme);
    });
}

} // namespace
} // namespace media_clip_properties_widget_test
