/*
 * Builds one window holding a sample of many standard widgets and grabs it as a picture under the
 * dark and then the light theme. The test changes the stored preference, the theme object follows
 * it, and only then is a new gallery built, since its icons and title fonts are fetched while it
 * is being built. The checks are few: the picture must exist and its background must have the
 * palette's window colour. Everything else in the picture is left to the viewer's eye.
 */
#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtGui/QAction>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QFrame>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QProgressBar>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QSlider>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QToolBar>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QTreeWidget>

#include "appengine/style/zelvo_style.h"
#include "theme_test_support.h"

using theme_test::MemoryPreferences;
using theme_test::ThemeStateGuard;

namespace {

// One of every standard widget the style draws, enabled and disabled, with the title font
// and some themed icons.
std::unique_ptr<QWidget> makeGallery()
{
    // The returned pointer owns the whole tree. The widgets below are created without a parent,
    // and the grid, which is installed on the gallery, gives them one when they are added. A
    // widget that is created but never added would leak.
    auto gallery = std::make_unique<QWidget>();
    gallery->setAutoFillBackground(true);
    auto* grid = new QGridLayout(gallery.get());
    int row = 0;
    // Puts one or two widgets on the next grid row. A missing right widget leaves its cell empty,
    // and the row still advances.
    auto add = [&](QWidget* left, QWidget* right = nullptr) {
        grid->addWidget(left, row, 0);
        if (right)
            grid->addWidget(right, row, 1);
        ++row;
    };

    auto* title = new QLabel(QStringLiteral("Widget gallery"));
    title->setFont(ZelvoStyle::titleFont());
    auto* subtitle = new QLabel(QStringLiteral("Subtitle and small text"));
    subtitle->setFont(ZelvoStyle::subtitleFont());
    add(title, subtitle);

    auto* push = new QPushButton(ZelvoAppTheme::icon(QStringLiteral("add")), QStringLiteral("Add fixture"));
    auto* pushDisabled = new QPushButton(QStringLiteral("Disabled"));
    pushDisabled->setEnabled(false);
    add(push, pushDisabled);

    auto* check = new QCheckBox(QStringLiteral("Checked"));
    check->setChecked(true);
    auto* partial = new QCheckBox(QStringLiteral("Partial"));
    partial->setTristate(true);
    // The partial state belongs to a tristate box, so the box is made tristate first.
    partial->setCheckState(Qt::PartiallyChecked);
    add(check, partial);
    auto* unchecked = new QCheckBox(QStringLiteral("Unchecked"));
    auto* checkDisabled = new QCheckBox(QStringLiteral("Disabled"));
    checkDisabled->setChecked(true);
    checkDisabled->setEnabled(false);
    add(unchecked, checkDisabled);

    auto* radio = new QRadioButton(QStringLiteral("Radio on"));
    radio->setChecked(true);
    auto* radioOff = new QRadioButton(QStringLiteral("Radio off"));
    // Radio buttons with the same parent exclude each other by default. Taking this one out of
    // that rule keeps its off state independent of the button beside it.
    radioOff->setAutoExclusive(false);
    add(radio, radioOff);

    auto* edit = new QLineEdit(QStringLiteral("Line edit"));
    auto* placeholder = new QLineEdit;
    placeholder->setPlaceholderText(QStringLiteral("Placeholder"));
    add(edit, placeholder);

    auto* combo = new QComboBox;
    combo->addItems({QStringLiteral("Combo box"), QStringLiteral("Second")});
    auto* spin = new QSpinBox;
    spin->setValue(42);
    add(combo, spin);

    auto* progress = new QProgressBar;
    progress->setValue(60);
    auto* progressEmpty = new QProgressBar;
    progressEmpty->setValue(0);
    add(progress, progressEmpty);

    auto* slider = new QSlider(Qt::Horizontal);
    slider->setValue(30);
    auto* scroll = new QScrollBar(Qt::Horizontal);
    scroll->setRange(0, 100);
    // The page step sets the slider's length against range plus page: 20 of 120, so about a sixth
    // of the bar.
    scroll->setPageStep(20);
    scroll->setValue(40);
    add(slider, scroll);

    auto* tabs = new QTabWidget;
    tabs->addTab(new QLabel(QStringLiteral("First page")), QStringLiteral("Scenes"));
    tabs->addTab(new QLabel(QStringLiteral("Second page")), QStringLiteral("Spaces"));
    tabs->setMinimumHeight(90);
    auto* list = new QListWidget;
    list->addItems({QStringLiteral("Item one"), QStringLiteral("Item two"), QStringLiteral("Item three")});
    // The middle row is current, so the picture shows a selected item with an unselected one on
    // either side.
    list->setCurrentRow(1);
    list->setMaximumHeight(90);
    add(tabs, list);

    auto* toolBar = new QToolBar;
    for (const char* icon : {"undo", "redo", "snap", "zoom_in", "zoom_out", "settings"}) {
        QAction* action = toolBar->addAction(ZelvoAppTheme::icon(QString::fromLatin1(icon),
                                                                 {{QIcon::Normal, QIcon::Off}, {QIcon::Normal, QIcon::On}}),
                                             QString::fromLatin1(icon));
        // Only "snap" can be toggled, and the next line checks exactly the actions that can be.
        // The tool bar therefore shows one pressed button among plain ones.
        action->setCheckable(QLatin1String(icon) == QLatin1String("snap"));
        action->setChecked(action->isCheckable());
    }
    // Index 2 is "snap", so the separator falls between "redo" and "snap". The index has to follow
    // any change to the order of the names above.
    toolBar->insertSeparator(toolBar->actions().value(2));
    auto* tree = new QTreeWidget;
    tree->setHeaderHidden(true);
    auto* parent = new QTreeWidgetItem(tree, {QStringLiteral("Group")});
    new QTreeWidgetItem(parent, {QStringLiteral("Fixture")});
    auto* closed = new QTreeWidgetItem(tree, {QStringLiteral("Closed group")});
    // The closed group needs a child, or there would be nothing to expand and no closed branch to
    // draw beside the open one.
    closed->addChild(new QTreeWidgetItem({QStringLiteral("x")}));
    parent->setExpanded(true);
    tree->setMaximumHeight(80);
    add(toolBar, tree);

    auto* frame = new QFrame;
    frame->setFrameShape(QFrame::StyledPanel);
    frame->setMinimumHeight(30);
    auto* line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    add(frame, line);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Discard | QDialogButtonBox::Cancel);
    // Placed by hand because add() fills single cells only, while the button row spans both
    // columns.
    grid->addWidget(buttons, row++, 0, 1, 2);
    // The width is fixed and the height comes from the layout, so the hint is read after the last
    // widget has been added.
    gallery->resize(560, gallery->sizeHint().height());
    return gallery;
}

} // namespace

// Renders the gallery in both themes; with FERRIX_REVIEW_DIR set the pictures are kept
// there for a look by eye.
TEST(ZelvoStyleGallery, EveryStandardWidgetRendersInBothThemes)
{
    // Declared first and so destroyed last, after the theme and the preferences it reads are gone.
    const ThemeStateGuard guard;
    MemoryPreferences preferences(QStringLiteral("dark"));
    ZelvoAppTheme theme(&preferences);
    const QString folder = qEnvironmentVariable("FERRIX_REVIEW_DIR");
    for (const char* name : {"dark", "light"}) {
        // The preferences must change before the gallery is built, or its icons would come from
        // the previous theme.
        preferences.setValue(0, QString::fromLatin1(name));
        const std::unique_ptr<QWidget> gallery = makeGallery();
        gallery->show();
        const QImage picture = gallery->grab().toImage();
        // Stops here on a null picture, since the next check reads a pixel from it.
        ASSERT_FALSE(picture.isNull()) << name;
        // Pixel (2, 2) lies close to the corner, in the layout's margin, where no widget covers
        // the background.
        EXPECT_EQ(picture.pixelColor(2, 2), QApplication::palette().color(QPalette::Window)) << name;
        // An unset variable and an empty one both read as an empty string, and then nothing is
        // written.
        if (!folder.isEmpty())
            picture.save(QDir(folder).filePath(QStringLiteral("style_gallery_%1.png").arg(QLatin1String(name))));
    }
}
