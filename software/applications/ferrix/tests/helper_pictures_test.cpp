/*
 * Puts one helper with eight page kinds, and separately a column of cards, on screen in each theme
 * that forEachTheme supplies, and saves pictures at pixel ratios 1 and 2. GalleryHelper builds its
 * pages under ids 0 to 7, and the first test walks those ids in order, checking the current page,
 * its size and the button widths before it takes the pictures. The helper is drawn through its
 * parent ProjectWindow, so the pictures hold the window behind it as well. The page ids, the order
 * of the names array and the picture names depend on each other and must change together.
 */
#include <gtest/gtest.h>

#include <QtGui/QStandardItemModel>
#include <QtGui/QTextDocument>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QProgressBar>
#include <QtWidgets/QPushButton>

#include "kit_test_support.h"
#include "widgets/lazily_loaded_document.h"
#include "widgets/util/helper/card_widgets.h"
#include "widgets/util/helper/helper_login_widget.h"
#include "widgets/util/helper/helper_pages.h"
#include "widgets/util/helper/helper_widget.h"
#include "widgets/zelvo_header_label.h"

namespace helper_pictures_test {
namespace {

// Lets a page give its buttons either as enumerators cast to int and joined with |, or as a plain
// number. A plain number is tied to the enumerator values, so renumbering HelperNavigation would
// silently change the buttons of the pages that use one.
HelperNavigationMask navigation(int bits)
{
    return HelperNavigationMask(bits);
}

// Draws the widget into an image with ratio times as many pixels each way: a 900 by 620 window at
// ratio 2 gives 1800 by 1240.
QImage renderAt(QWidget* widget, qreal ratio)
{
    QImage image(widget->size() * ratio, QImage::Format_ARGB32_Premultiplied);
    // Must come before render, so that the painter works in the widget's own units and scales up.
    // Without it, the ratio 2 picture would hold the widget at normal size in its top left
    // quarter.
    image.setDevicePixelRatio(ratio);
    // A new QImage has uninitialised pixels, so whatever the widget leaves unpainted would
    // otherwise show up as noise.
    image.fill(Qt::transparent);
    widget->render(&image);
    return image;
}

// A window with something to dim behind the helper.
class ProjectWindow : public QWidget
{
public:
    ProjectWindow()
    {
        auto* layout = new QVBoxLayout(this);
        auto* header = new ZelvoHeaderLabel;
        header->setTitle(QStringLiteral("Lobby walls"));
        header->setSubtitle(QStringLiteral("Twelve fixtures, two groups"));
        // The layout gives the widgets added to it this window as their parent, which is why they
        // are created without one.
        layout->addWidget(header);
        layout->addWidget(new QLineEdit(QStringLiteral("Evening warm white")));
        layout->addWidget(new QPushButton(QStringLiteral("Apply")));
        layout->addStretch();
        resize(900, 620);
    }
};

class Document : public AbstractDocumentProvider
{
public:
    Document()
    {
        m_document.setHtml(QStringLiteral(
            "<h3>What's new</h3><p>Scenes can now be <b>tagged</b> from the browser, and the schedule shows "
            "sunrise and sunset for the project's location.</p><ul><li>Faster canvas painting</li>"
            "<li>Helpers remember the last folder</li></ul>"));
    }
    QString title() const override { return QStringLiteral("Release notes"); }
    QString subtitle() const override { return QStringLiteral("Version 4.2"); }
    // Points into this object, so the pointer is valid only as long as the Document lives.
    QTextDocument* document() override { return &m_document; }

private:
    QTextDocument m_document;
};

// One page of each kind, with checkpoints on three of them.
class GalleryHelper : public HelperWidget
{
public:
    // Adds the pages first and the checkpoints last, because a checkpoint looks up its page by id.
    // The members declared below are already constructed when this body runs, so their addresses
    // can be handed to the pages here.
    explicit GalleryHelper(QWidget* parent) : HelperWidget(parent)
    {
        setTitle(QStringLiteral("Configure Canvas"));
        setSizeFactor(0.75);
        auto* info = new HelperInfoPage(this);
        info->setTitle(QStringLiteral("Welcome"));
        info->setSubtitle(QStringLiteral("This helper sets up the canvas and its background images."));
        info->setButtonMask(navigation(int(HelperNavigation::Next) | int(HelperNavigation::Cancel)));
        addPage(0, info);

        auto* menu = new HelperMenuPage(this);
        menu->setTitle(QStringLiteral("Backgrounds"));
        menu->setSubtitle(QStringLiteral("Choose what to do next"));
        menu->setItems({{QStringLiteral("Add a background image"), QStringLiteral("From a PNG, JPEG or SVG file"), 1, 1},
                        {QStringLiteral("Arrange images"), QStringLiteral("Move, scale and order the images"), 1, 2},
                        {QStringLiteral("Canvas properties"), QString(), 0, 3}});
        menu->setButtonMask(navigation(13));
        addPage(1, menu);

        // One model serves both the list page and the tree page, so a row added here appears in
        // the pictures of both.
        model.appendRow(new QStandardItem(QStringLiteral("Ground floor plan.png")));
        model.appendRow(new QStandardItem(QStringLiteral("Lobby elevation.svg")));
        model.appendRow(new QStandardItem(QStringLiteral("Garden.jpg")));
        auto* list = new HelperListPage(this);
        list->setTitle(QStringLiteral("Images"));
        list->setSubtitle(QStringLiteral("The canvas shows these, bottom first"));
        list->setModel(&model);
        list->setButtonMask(navigation(int(HelperNavigation::Back) | int(HelperNavigation::Next) |
                                       int(HelperNavigation::Cancel) | int(HelperNavigation::Home)));
        addPage(2, list);

        auto* tree = new HelperTreePage(this);
        tree->setTitle(QStringLiteral("Fixture types"));
        tree->setModel(&model);
        tree->setButtonMask(navigation(13));
        addPage(3, tree);

        auto* file = new HelperFileBrowserPage(this);
        file->setTitle(QStringLiteral("Choose an image"));
        file->setSubtitle(QStringLiteral("PNG, JPEG or SVG"));
        file->setButtonMask(navigation(int(HelperNavigation::Back) | int(HelperNavigation::Next) |
                                       int(HelperNavigation::Cancel)));
        addPage(4, file);

        // No title is set on this page; the provider passed in carries its own title and subtitle.
        auto* document = new HelperDocumentPage(this, &notes);
        document->setButtonMask(navigation(12));
        document->setFinishButtonText(QStringLiteral("Close"));
        addPage(5, document);

        auto* progress = new HelperProgressPage(this);
        progress->setTitle(QStringLiteral("Importing the image"));
        progress->setSubtitle(QStringLiteral("Reading Ground floor plan.png"));
        // The range goes first, so that 4 is a valid value within it; the bar then stands at 40
        // percent.
        progress->progressBar()->setRange(0, 10);
        progress->progressBar()->setValue(4);
        progress->setButtonMask(navigation(8));
        addPage(6, progress);

        // This page is put together by hand from a plain HelperPage, so it needs its own layout
        // and header, where the other pages only set a title or take a provider.
        auto* login = new HelperPage(this);
        auto* loginLayout = new QVBoxLayout(login);
        loginLayout->setContentsMargins(0, 0, 0, 0);
        auto* header = new ZelvoHeaderLabel(login);
        header->setTitle(QStringLiteral("Sign in to the remote site"));
        loginLayout->addWidget(header);
        loginWidget = new HelperLoginWidget(login);
        loginWidget->setUsername(QStringLiteral("ana@example.com"));
        loginWidget->setErrorText(QStringLiteral("The user name or password is wrong."));
        loginLayout->addWidget(loginWidget, 1);
        login->setButtonMask(navigation(int(HelperNavigation::Back) | int(HelperNavigation::Next) |
                                        int(HelperNavigation::Cancel)));
        addPage(7, login);

        // The text callbacks keep the bare character pointers and may run after this constructor
        // has returned. That works for string literals, which last for the whole program; a
        // pointer into a temporary string would dangle.
        const auto checkpoint = [this](int id, const char* title, const char* description) {
            return HelperCheckpoint{page(id), [title] { return QString::fromLatin1(title); },
                                    [description] { return QString::fromLatin1(description); }};
        };
        setCheckpoints({checkpoint(0, "Start", "What the helper does"),
                        checkpoint(2, "Images", "The background images"),
                        checkpoint(4, "Import", "Add a picture file")});
    }

    // Smaller than the 900 by 620 of ProjectWindow, so a helper of this size leaves part of the
    // window in view.
    QSize preferredSize() const override { return QSize(560, 380); }

    // The list and tree pages are given a pointer to this model, not a copy of it.
    QStandardItemModel model;
    Document notes;
    HelperLoginWidget* loginWidget = nullptr;
};

} // namespace

TEST(HelperPictures, EveryPageKindInBothThemesAtTwoScales)
{
    // A failed ASSERT inside the lambda returns from the lambda alone, not from the test body.
    kit_test::forEachTheme([](const QString& theme) {
        ProjectWindow window;
        ASSERT_TRUE(kit_test::showActive(&window));
        // Declared after the window that is its parent, so it is destroyed first and takes itself
        // off the window's children. In the reverse order the window would try to delete an object
        // on the stack.
        GalleryHelper helper(&window);
        helper.show();
        // Indexed by page id, so the order must match the addPage calls in GalleryHelper.
        const char* names[] = {"info", "menu", "list", "tree", "file", "document", "progress", "login"};
        for (int id = 0; id < 8; ++id) {
            // Page 0 gets no call, which checks that the helper opens on it. Page 2 goes through
            // showPage and the rest through a sequence of one id, so both ways of changing page
            // are covered.
            if (id == 2)
                helper.showPage(2);
            else if (id != 0)
                helper.showPageSequence({id});
            // Lets pending layout and show events run, so that the sizes checked below are those
            // of the new page.
            QCoreApplication::processEvents();
            EXPECT_EQ(helper.currentPage(), helper.page(id));
            EXPECT_FALSE(helper.page(id)->size().isEmpty()) << names[id];
            for (QPushButton* button : {helper.backButton(), helper.nextButton(), helper.finishButton(),
                                        helper.cancelButton(), helper.homeButton()}) {
                // A button narrower than its size hint would cut off its text. Hidden buttons are
                // skipped, as their width says nothing about the page shown.
                if (button->isVisible()) {
                    EXPECT_GE(button->width(), button->sizeHint().width()) << names[id] << " " << button->text().toStdString();
                }
            }
            // Gives two pictures a page, so sixteen a theme; the ratio prints as 1 or 2, and the
            // first page's names start with helper_info and end in x1 and x2.
            for (qreal ratio : {1.0, 2.0})
                korvel::test::saveReviewPicture(
                    renderAt(&window, ratio),
                    QStringLiteral("helper_%1_%2_x%3").arg(QLatin1String(names[id]), theme).arg(ratio));
        }
    });
}

TEST(HelperPictures, CardsInBothThemes)
{
    kit_test::forEachTheme([](const QString& theme) {
        QWidget panel;
        auto* layout = new QVBoxLayout(&panel);
        auto* plain = new CardButton(&panel);
        plain->setText(QStringLiteral("Arrange images"));
        auto* detailed = new CardButton(&panel);
        detailed->setText(QStringLiteral("Add a background image"));
        detailed->cardStyle().subtitle = QStringLiteral("From a PNG, JPEG or SVG file");
        // Adds to the flags already set instead of replacing them, so the card's defaults stay in
        // force.
        detailed->cardStyle().flags |= CardStyle::DetailedText | CardStyle::Arrow;
        auto* disabled = new CardButton(&panel);
        disabled->setText(QStringLiteral("Canvas properties"));
        disabled->cardStyle().flags |= CardStyle::Arrow;
        disabled->setEnabled(false);
        auto* label = new CardLabel(&panel);
        label->setText(QStringLiteral("Ground floor plan.png"));
        // The list type is spelled out because the pointers are of two classes, CardButton and
        // CardLabel, from which no common element type would be deduced.
        for (QWidget* card : std::initializer_list<QWidget*>{plain, detailed, disabled, label})
            layout->addWidget(card);
        // Has to follow the addWidget calls, since the height comes from the size hint of the
        // filled layout.
        panel.resize(360, panel.sizeHint().height());
        ASSERT_TRUE(kit_test::showActive(&panel));
        for (qreal ratio : {1.0, 2.0})
            korvel::test::saveReviewPicture(renderAt(&panel, ratio),
                                            QStringLiteral("helper_cards_%1_x%2").arg(theme).arg(ratio));
    });
}

} // namespace helper_pictures_test
