// The menu of tag-set kinds that can be added: its order, and a kind at its limit shown
// disabled with the reason.
#include <gtest/gtest.h>

#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

#include "commands/tag_deletion_commands.h"
#include "configure_tags_test_support.h"
#include "helpers/configure_tags/select_behaviour_page.h"
#include "review_pictures.h"
#include "widgets/style/card_style.h"
#include "widgets/util/helper/card_widgets.h"
#include "widgets/util/helper/helper_undo_manager.h"
#include "widgets/util/helper/helper_widget.h"

namespace select_behaviour_page_test {
namespace {

using configure_tags_test::ConfigureTagsModelsTest;
using Type = TagSet::Type;

// Page 0 is a plain HelperPage and the page under test is page 1, so a test can leave the menu and
// enter it again.
class SelectBehaviourPageTest : public ConfigureTagsModelsTest
{
protected:
    void SetUp() override
    {
        ConfigureTagsModelsTest::SetUp();
        window.resize(900, 700);
        window.show();
        helper = std::make_unique<HelperWidget>(std::make_unique<HelperUndoManager>(context->undoManager), &window);
        helper->addPage(0, new HelperPage(helper.get()));
        page = new SelectBehaviourPage(helper.get());
        page->setButtonMask(HelperNavigationMask(HelperNavigation::Back));
        helper->addPage(1, page);
        helper->undoManager()->activate();
        helper->show();
    }

    void TearDown() override
    {
        // The helper was built on the undo manager of context, so it is destroyed before the base
        // class tears its own set-up down.
        helper.reset();
        ConfigureTagsModelsTest::TearDown();
    }

    // Finds the card by its kind wrapped in a QVariant, the same form in which activated reports
    // the chosen kind.
    CardButton* card(Type kind) const { return page->button(QVariant::fromValue(kind)); }

    QWidget window;
    // The helper is also a Qt child of window. Declared after it, it is destroyed first and leaves
    // the window's children; in the reverse order both the window and this pointer would delete
    // it.
    std::unique_ptr<HelperWidget> helper;
    SelectBehaviourPage* page = nullptr;
};

TEST_F(SelectBehaviourPageTest, KindsAreOfferedInOrderAndTheDialOnlyOnce)
{
    // The dial has to exist before the page is shown, because the page settles which cards are
    // enabled when it is entered.
    const auto dial = makeSet(Type::RotaryDial);
    ASSERT_TRUE(helper->showPage(1));
    const std::vector<std::pair<Type, const char*>> expected = {
        {Type::DayNight, "Day or night"}, {Type::TwentyFourHourRhythm, "24-hour rhythm"},
        {Type::OpeningTimes, "Opening times"}, {Type::TypeOfDay, "Type of day"}, {Type::Season, "Season"},
        {Type::RotaryDial, "Rotary dial"}, {Type::Custom, "Custom"}};
    ASSERT_EQ(page->count(), int(expected.size()));
    // Starting at -1 lets a first card at y 0 pass the strict comparison.
    int previousY = -1;
    for (const auto& [kind, name] : expected) {
        CardButton* button = card(kind);
        ASSERT_NE(button, nullptr) << name;
        EXPECT_EQ(button->text(), QString::fromLatin1(name));
        EXPECT_GT(button->y(), previousY) << name << " comes after the one before";
        previousY = button->y();
        EXPECT_EQ(button->isEnabled(), kind != Type::RotaryDial) << name;
    }
    EXPECT_EQ(card(Type::RotaryDial)->cardStyle().subtitle, QStringLiteral("Already added to the project"));
    EXPECT_EQ(card(Type::DayNight)->cardStyle().subtitle, QStringLiteral("Activated by the position of the sun"));
    EXPECT_FALSE(page->availableKinds().test(uint8_t(Type::RotaryDial)));
    korvel::test::saveReviewPicture(helper.get(), QStringLiteral("select_behaviour_page"));

    QSignalSpy chosen(page, &HelperMenuPage::activated);
    QTest::mouseClick(card(Type::Season), Qt::LeftButton);
    ASSERT_EQ(chosen.count(), 1);
    // The signal's argument is itself a QVariant, so the value is taken out in two steps: first
    // the variant, then the TagSet::Type inside it.
    EXPECT_EQ(chosen.takeFirst().at(0).value<QVariant>().value<TagSet::Type>(), Type::Season);

    // One bit per tag set id, so the dial's id must be below 40.
    bitvector sets(40);
    sets.set(dial);
    ASSERT_TRUE(undo().push(new DeleteTagSetCommand(sets, context->editing)));
    EXPECT_FALSE(card(Type::RotaryDial)->isEnabled()) << "until the page is entered again";
    // Going to page 0 and back makes page 1 work out its kinds again, and the deleted dial can
    // then be added once more.
    ASSERT_TRUE(helper->showPage(0));
    ASSERT_TRUE(helper->showPage(1));
    EXPECT_TRUE(card(Type::RotaryDial)->isEnabled());
    EXPECT_NE(card(Type::RotaryDial)->cardStyle().subtitle, QStringLiteral("Already added to the project"));
}

} // namespace
} // namespace select_behaviour_page_test
