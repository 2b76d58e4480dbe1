/*
 * Exercises a checkable button that shows and hides the widgets registered with it, then its size,
 * palette and drawing. Clicks and keys change both the checked state and the widgets, while
 * setChecked changes the state alone, so the two can differ for a while. The drawing tests compare
 * pixels of a collapsed and an expanded grab, with the area split into a square for the arrow, a
 * gap and the label.
 */
#include <gtest/gtest.h>

#include <QCommonStyle>
#include <QFontMetrics>
#include <QLabel>
#include <QStyleFactory>

#include "input_test_support.h"
#include "korvel_widgets/painting/painting_utils.h"
#include "korvel_widgets/widgets/progressive_disclosure_button.h"
#include "review_pictures.h"

namespace disclosure_test {

using input_test::click;
using input_test::sendKey;

// The host owns the button and the labels, and showing it last shows them too, so a label that is
// hidden later was hidden by the button. There is no layout, so the button has to be given its
// size by hand.
struct DisclosureFixture : ::testing::Test
{
    QWidget host;
    ProgressiveDisclosureButton* button = new ProgressiveDisclosureButton(&host);
    QLabel* first = new QLabel(QStringLiteral("first"), &host);
    QLabel* second = new QLabel(QStringLiteral("second"), &host);

    DisclosureFixture()
    {
        button->setText(QStringLiteral("Advanced"));
        button->resize(button->sizeHint());
        host.show();
    }
};

TEST_F(DisclosureFixture, RegisteredWidgetsFollowClicksAndKeysButNotSetChecked)
{
    EXPECT_TRUE(button->isCheckable());
    EXPECT_FALSE(button->isChecked());
    button->addDisclosedWidget(first);
    EXPECT_FALSE(first->isVisible()); // hidden at once while collapsed
    // Registering a widget twice keeps one entry.
    button->addDisclosedWidget(first);
    EXPECT_EQ(button->disclosedWidgets().size(), 1);

    click(button, QPoint(5, 5));
    EXPECT_TRUE(button->isChecked());
    EXPECT_TRUE(first->isVisible());

    // Registration while expanded shows the widget.
    second->hide();
    button->addDisclosedWidget(second);
    EXPECT_TRUE(second->isVisible());

    // setChecked alone changes the arrow, not the widgets.
    button->setChecked(false);
    EXPECT_TRUE(first->isVisible());
    EXPECT_TRUE(second->isVisible());

    button->setFocus();
    // setChecked(false) left the labels visible, so this key press only brings the state back in
    // line with them. The next click then collapses both, which shows that the widgets follow the
    // new state and are not simply flipped.
    sendKey(button, Qt::Key_Space, QStringLiteral(" "));
    EXPECT_TRUE(button->isChecked());
    click(button, QPoint(5, 5));
    EXPECT_FALSE(first->isVisible());
    EXPECT_FALSE(second->isVisible());
}

TEST_F(DisclosureFixture, DestroyedWidgetsLeaveTheSet)
{
    button->addDisclosedWidget(first);
    button->addDisclosedWidget(second);
    delete first;
    first = nullptr;
    // The button drops a widget as soon as it is destroyed, without being told by its owner.
    EXPECT_EQ(button->disclosedWidgets(), QList<QWidget*>{second});
    click(button, QPoint(5, 5)); // would touch a dangling pointer otherwise
    EXPECT_TRUE(second->isVisible());
}

TEST_F(DisclosureFixture, SizeHintIsSpacingTextAndASquareArrow)
{
    const QFontMetrics metrics(button->font());
    // Width is the scaled spacing, the text and a square arrow as wide as the font is high. With a
    // spacing of 2, a text of 60 and a height of 16 that makes 78 by 16.
    const QSize expected(int(std::lround(Korvel::dpiScaled(2))) + metrics.horizontalAdvance(button->text()) + metrics.height(),
                         metrics.height());
    EXPECT_EQ(button->sizeHint(), expected);
    EXPECT_EQ(button->minimumSizeHint(), expected);
    EXPECT_EQ(button->sizePolicy().verticalPolicy(), QSizePolicy::Fixed);
    EXPECT_EQ(button->sizePolicy().horizontalPolicy(), QSizePolicy::Preferred);
}

TEST_F(DisclosureFixture, LabelKeepsTheWindowTextLookAcrossStyleChanges)
{
    // Two colour groups are compared, because a style change could reset the disabled colours
    // while the active ones still match.
    const auto windowTextLook = [this] {
        const QPalette palette = button->palette();
        return palette.color(QPalette::Active, QPalette::ButtonText) == palette.color(QPalette::Active, QPalette::WindowText)
               && palette.color(QPalette::Disabled, QPalette::ButtonText)
                      == palette.color(QPalette::Disabled, QPalette::WindowText);
    };
    EXPECT_TRUE(windowTextLook());
    std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("Fusion")));
    // QWidget::setStyle does not take ownership, so the unique_ptr keeps the style alive while it
    // is in use.
    button->setStyle(fusion.get());
    EXPECT_TRUE(windowTextLook());
    // The button outlives the local style object, so it is detached from it before that object is
    // destroyed.
    button->setStyle(nullptr);
}

// Counts dark pixels in a column range of a picture.
int darkPixels(const QImage& image, int fromX, int toX)
{
    // The end column is not counted, and a range wider than the picture is cut at its edge. Dark
    // means below 128 on qGray's scale of 0 to 255.
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = fromX; x < toX && x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 128)
                ++count;
    return count;
}

TEST_F(DisclosureFixture, ArrowSitsInALeadingSquareAndTheTextAfterIt)
{
    QPalette palette = host.palette();
    // On a white background the dark pixels can come only from the arrow and the label.
    palette.setColor(QPalette::Window, Qt::white);
    host.setPalette(palette);
    host.setAutoFillBackground(true);
    host.resize(200, 40);
    button->resize(button->sizeHint());
    const int h = button->height();
    // The label begins after the arrow's square and the scaled spacing; with a height of 16 and a
    // spacing of 2 that is column 18, and columns 16 and 17 must stay empty.
    const int labelStart = h + int(std::lround(Korvel::dpiScaled(2)));

    // Taken before the click, since both states are drawn by the same button and the picture is a
    // copy.
    const QImage collapsed = button->grab().toImage();
    korvel::test::saveReviewPicture(button, QStringLiteral("disclosure_collapsed"));
    button->click();
    const QImage expanded = button->grab().toImage();
    korvel::test::saveReviewPicture(button, QStringLiteral("disclosure_expanded"));

    EXPECT_GT(darkPixels(collapsed, 0, h), 0);
    EXPECT_GT(darkPixels(collapsed, labelStart, collapsed.width()), 10);
    // The arrow turns; the label stays.
    EXPECT_NE(collapsed.copy(0, 0, h, h), expanded.copy(0, 0, h, h));
    EXPECT_EQ(collapsed.copy(labelStart, 0, collapsed.width() - labelStart, h),
              expanded.copy(labelStart, 0, expanded.width() - labelStart, h));
    // Nothing of the label bleeds into the gap before it.
    EXPECT_EQ(darkPixels(collapsed, h, labelStart), 0);
}

} // namespace disclosure_test
