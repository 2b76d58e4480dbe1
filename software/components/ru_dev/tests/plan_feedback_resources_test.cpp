/*
 * Checks how gobo pictures are found in three folders, cut to a disc and kept by slot name, and
 * how a slot name splits into a base and a rotation overlay. Pictures are written into a temporary
 * tree, prepare() reads them, and picture() then hands out what is held. A name that was looked
 * for without success is remembered, so a file added later shows up after forget() and another
 * prepare().
 */
#include <QtCore/QDir>
#include <QtCore/QTemporaryDir>
#include <QtGui/QImage>
#include <gtest/gtest.h>

#include "ru_dev/plan/plan_feedback_resources.h"

namespace plan_feedback_resources_test {

// ASSERT_TRUE needs a function returning void, and its failure leaves just this helper; the
// calling test goes on.
void writePicture(const QString& path, const QColor& colour, const QSize& size = QSize(32, 32))
{
    // QImage::save does not create folders, and SetUp merely names them.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QImage image(size, QImage::Format_ARGB32);
    image.fill(colour);
    ASSERT_TRUE(image.save(path));
}

class PlanFeedbackResourcesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_root.isValid());
        m_resources.setFolders(path("system"), path("user"), path("downloads"));
    }
    QString path(const QString& relative) const { return m_root.path() + QLatin1Char('/') + relative; }

    QTemporaryDir m_root;
    PlanFeedbackResources m_resources;
};

// The folders are given in the order a name is looked for; each picture is scaled to the
// gobo's size and cut to its disc, and the overlays and the disc are drawn at that size.
TEST_F(PlanFeedbackResourcesTest, PreparedSlotsAreReadFromTheFirstFolderThatHasThemAndCutToTheDisc)
{
    for (const QImage* image : {&m_resources.overlays[0], &m_resources.overlays[1], &m_resources.overlays[2],
                                &m_resources.disc})
        EXPECT_EQ(image->size(), QSize(PlanFeedbackResources::GOBO_SIZE, PlanFeedbackResources::GOBO_SIZE));
    EXPECT_NE(m_resources.overlays[PlanFeedbackResources::Forward], m_resources.overlays[PlanFeedbackResources::Backward]);

    // The two pictures of the same name differ in colour, so the centre pixel tells which folder
    // was read.
    writePicture(path("user/Stars.png"), Qt::red);
    writePicture(path("downloads/Stars.png"), Qt::green);
    writePicture(path("downloads/Moon.png"), Qt::blue, QSize(128, 64));
    // Lies in the root, beside the three folders, so "../escape" would reach it if names could
    // climb out.
    writePicture(path("escape.png"), Qt::yellow);
    m_resources.prepare({QStringLiteral("Stars"), QStringLiteral("Moon >>"), QStringLiteral("Nothing"),
                         QStringLiteral("../escape"), QString()});

    ASSERT_EQ(m_resources.pixmaps.count(QStringLiteral("Stars")), 1u);
    const QImage stars = m_resources.pixmaps.at(QStringLiteral("Stars")).toImage().convertToFormat(QImage::Format_ARGB32);
    const int size = PlanFeedbackResources::GOBO_SIZE;
    EXPECT_EQ(stars.size(), QSize(size, size));
    EXPECT_EQ(stars.pixel(size / 2, size / 2), QColor(Qt::red).rgba()) << "the user's library before the downloads";
    EXPECT_EQ(qAlpha(stars.pixel(1, 1)), 0) << "outside the disc";

    // A rotating slot is its base with the mark, made when it is prepared.
    EXPECT_EQ(m_resources.rotated.count(QStringLiteral("Moon >>")), 1u);
    EXPECT_EQ(m_resources.pixmaps.count(QStringLiteral("Moon")), 1u);
    const QImage moon = m_resources.pixmaps.at(QStringLiteral("Moon")).toImage();
    // At 128 by 64 the picture fills the full width but half the height, from size / 4 to 3 * size
    // / 4. The point at size / 8 is above it yet inside the disc, so the disc's cut cannot be what
    // makes it transparent.
    EXPECT_EQ(qAlpha(moon.pixel(size / 2, size / 8)), 0) << "a wide picture keeps its shape, centred";
    const QPixmap* made = &m_resources.rotated.at(QStringLiteral("Moon >>"));
    // Comparing addresses shows that the picture made by prepare() is handed out, not an equal one
    // made anew.
    EXPECT_EQ(&m_resources.picture(QStringLiteral("Moon >>")), made);

    // Names without a file are looked for once and keep nothing; none leaves the folders.
    EXPECT_EQ(m_resources.pictureFiles.at(QStringLiteral("Nothing")), QString());
    EXPECT_EQ(m_resources.pictureFiles.at(QStringLiteral("../escape")), QString());
    EXPECT_TRUE(m_resources.picture(QStringLiteral("Nothing")).isNull());
    EXPECT_TRUE(m_resources.picture(QStringLiteral("../escape")).isNull());
    // Stars and Moon; the marked Moon is held in rotated, and failed names add no entry.
    EXPECT_EQ(m_resources.pixmaps.size(), 2u);

    // A picture that arrives later is read once the resources forget what they read.
    writePicture(path("system/Nothing.png"), Qt::white);
    m_resources.prepare({QStringLiteral("Nothing")});
    // The file exists by now, but the remembered failure still answers for the name.
    EXPECT_TRUE(m_resources.picture(QStringLiteral("Nothing")).isNull());
    m_resources.forget();
    EXPECT_TRUE(m_resources.rotated.empty());
    m_resources.prepare({QStringLiteral("Nothing")});
    EXPECT_FALSE(m_resources.picture(QStringLiteral("Nothing")).isNull());
}

TEST(PlanFeedbackResourcesSplit, OnlyTheThreeRotationWordsAfterABlankMakeARotatingSlot)
{
    // The base may hold blanks itself, as "Gobo 2" does, but may not be empty, so " >>" is no
    // rotating slot. Where nothing is split off, the base is empty and the overlay -1.
    const struct
    {
        const char* name;
        const char* base;
        int overlay;
    } rows[] = {
        {"Stars <>", "Stars", PlanFeedbackResources::Oscillating},
        {"Stars >>", "Stars", PlanFeedbackResources::Forward},
        {"Gobo 2 <<", "Gobo 2", PlanFeedbackResources::Backward},
        {"Stars>>", "", -1},
        {"Stars spin>", "", -1},
        {"Stars >", "", -1},
        {" >>", "", -1},
        {"", "", -1},
    };
    for (const auto& row : rows) {
        const QString name = QString::fromUtf8(row.name);
        const auto [base, overlay] = PlanFeedbackResources::splitRotation(name);
        EXPECT_EQ(overlay, row.overlay) << row.name;
        EXPECT_EQ(base.toString(), QString::fromUtf8(row.base)) << row.name;
    }
}

} // namespace plan_feedback_resources_test
