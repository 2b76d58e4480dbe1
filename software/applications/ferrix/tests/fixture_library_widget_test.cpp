/*
 * Drives the fixture library widget with real mouse events and checks the effect on the fixture
 * painter, which holds the type being painted. The types come from the archive: populate() fills
 * the application's shared type model from it, and the widget shows that model as a sorted list or
 * an empty note on a separate page. Whether populate() runs before or after a widget is built
 * matters, because the widget chooses its page when the list changes and not when it is
 * constructed. The engine, the painter and the drag hooks come from the base test class.
 */
#include <QtCore/QDir>
#include <QtTest/QAbstractItemModelTester>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QStackedWidget>

#include "fixture_painter_test_support.h"
#include "models/fixture_model_model.h"
#include "models/zelvo_application_models.h"
#include "widgets/fixture_library_widget.h"

namespace fixture_library_widget_test {
namespace {

using fixture_painter_test::FixturePainterTest;

class FixtureLibraryWidgetTest : public FixturePainterTest
{
protected:
    // This is the application's one shared model, not a copy, so filling it affects every widget
    // built on the same application models.
    FixtureModelModel& types() { return *engine->workspaceServices().applicationModels()->fixtureModels(); }
    // Searches the view's own model, because its sorted rows differ from those of types() and
    // visualRect() accepts only indexes of the view's model. An unknown name gives an invalid
    // index.
    QModelIndex rowOf(FixtureLibraryWidget& widget, const QString& name)
    {
        const QAbstractItemModel* model = widget.view()->model();
        for (int row = 0; row < model->rowCount(); ++row)
            if (model->index(row, 0).data().toString() == name)
                return model->index(row, 0);
        return {};
    }
    // Needs a widget that is shown on its list page, since the click position comes from the
    // laid-out row. The event goes to the viewport, which is where item views receive the mouse.
    // flush() runs before the caller looks at the painter.
    void click(FixtureLibraryWidget& widget, const QModelIndex& index)
    {
        const QPoint at = widget.view()->visualRect(index).center();
        QTest::mouseClick(widget.view()->viewport(), Qt::LeftButton, {}, at);
        flush();
    }
    // The widget's own delegate draws from the painter alone, so a probe over the same
    // painter shows what it draws without casting the widget's delegate to another type.
    bool drawnSelected(FixtureLibraryWidget& widget, const QModelIndex& index)
    {
        EXPECT_NE(qobject_cast<FixtureLibraryDelegate*>(widget.view()->itemDelegate()), nullptr);
        // The using declarations make the protected initStyleOption() callable from the test and
        // take over the constructors. Nothing is overridden, so the probe behaves like the real
        // delegate.
        struct Probe : FixtureLibraryDelegate
        {
            using FixtureLibraryDelegate::FixtureLibraryDelegate;
            using FixtureLibraryDelegate::initStyleOption;
        };
        const Probe probe(painter);
        // A fresh option carries no state flags, so a selected flag found afterwards was set by
        // the delegate and does not come from the view's selection.
        QStyleOptionViewItem option;
        probe.initStyleOption(&option, index);
        EXPECT_FALSE(option.state & QStyle::State_HasFocus);
        return option.state & QStyle::State_Selected;
    }
};

TEST_F(FixtureLibraryWidgetTest, ShowsTheEmptyTextUntilTheListFirstChanges)
{
    FixtureLibraryWidget widget(engine->canvasServices().fixturePainter(),
                                engine->workspaceServices().applicationModels());
    EXPECT_EQ(widget.pages()->currentIndex(), 0) << "no choice at construction";
    EXPECT_EQ(widget.emptyLabel()->text(), QStringLiteral("The fixture library is empty."));
    EXPECT_FALSE(widget.emptyLabel()->isEnabled());
    // Attached while the list is still empty, so it checks the signals of the first fill as well.
    QAbstractItemModelTester tester(widget.view()->model(), QAbstractItemModelTester::FailureReportingMode::Fatal);

    // The widget already exists at this point, so it sees the list change and must move from the
    // note on page 0 to the list on page 1.
    types().populate();
    ASSERT_GT(types().rowCount(), 0);
    EXPECT_EQ(widget.pages()->currentIndex(), 1);
    EXPECT_TRUE(widget.view()->model()->flags(widget.view()->model()->index(0, 0)) & Qt::ItemIsDragEnabled);
    // Sorted by name.
    QStringList names;
    for (int row = 0; row < widget.view()->model()->rowCount(); ++row)
        names << widget.view()->model()->index(row, 0).data().toString();
    QStringList sorted = names;
    sorted.sort();
    EXPECT_EQ(names, sorted);

    // Cuts the first widget off from the shared model, so that only the second one reacts to the
    // removal below.
    QObject::disconnect(&types(), nullptr, &widget, nullptr);
    FixtureLibraryWidget other(engine->canvasServices().fixturePainter(),
                               engine->workspaceServices().applicationModels());
    QSignalSpy reset(&types(), &QAbstractItemModel::modelReset);
    fixture_commands_test::inContext([] {
        // The types are collected before the first one is removed, so the archive is not changed
        // while the iterator is still running over it.
        std::vector<Archive::ConstObjectPtr<FixtureModel>> all;
        for (auto it = Archive::iterate<FixtureModel>(); it.advance();)
            all.push_back(Archive::get<FixtureModel>(it->objectId()));
        for (const auto& type : all)
            Archive::remove(FixtureModel::ARRAY_ID, type);
    });
    // Reads the now empty archive into the model again, which is what brings the removal to the
    // widgets.
    types().populate();
    EXPECT_EQ(types().rowCount(), 0);
    EXPECT_EQ(other.pages()->currentIndex(), 0) << "the last type gone, the note is back";
}

TEST_F(FixtureLibraryWidgetTest, ClicksStartSwitchAndStopPainting)
{
    types().populate();
    FixtureLibraryWidget widget(engine->canvasServices().fixturePainter(),
                                engine->workspaceServices().applicationModels());
    widget.resize(240, 300);
    // The list was filled before the widget existed, so no change has moved it off the note. The
    // list page is chosen by hand to make the rows clickable.
    widget.pages()->setCurrentIndex(1);
    widget.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&widget));
    const QModelIndex bar = rowOf(widget, QStringLiteral("Bar"));
    const QModelIndex wash = rowOf(widget, QStringLiteral("Wash"));
    ASSERT_TRUE(bar.isValid() && wash.isValid());

    click(widget, bar);
    // The painter returns a null pointer while no type is being painted, so the pointer is
    // asserted before it is dereferenced.
    ASSERT_NE(painter->fixtureModelKey(), nullptr);
    EXPECT_EQ(*painter->fixtureModelKey(), fixture_commands_test::BAR_KEY);
    EXPECT_TRUE(drawnSelected(widget, bar));
    EXPECT_FALSE(drawnSelected(widget, wash));

    // Clicking another type while painting switches straight over, with no click needed to stop
    // first. Only a click on the type already being painted stops.
    click(widget, wash);
    ASSERT_NE(painter->fixtureModelKey(), nullptr);
    EXPECT_EQ(*painter->fixtureModelKey(), WASH_KEY) << "switched to the other type";

    click(widget, wash);
    EXPECT_EQ(painter->fixtureModelKey(), nullptr) << "a second click stops";
    EXPECT_FALSE(drawnSelected(widget, wash));
}

TEST_F(FixtureLibraryWidgetTest, ADragHandsTheTypeToThePainterAndNamesAreShortenedInTheMiddle)
{
    types().populate();
    FixtureLibraryWidget widget(engine->canvasServices().fixturePainter(),
                                engine->workspaceServices().applicationModels());
    widget.pages()->setCurrentIndex(1);
    const QModelIndex bar = rowOf(widget, QStringLiteral("Bar"));
    // Stays empty if the callback never runs or if the painter has no type at that moment, so the
    // one assertion further down covers both failures.
    std::optional<FixtureModelKey> dragged;
    script = [&](QMimeData*) {
        // The key is copied during the drag, because the painter's pointer need not stay valid
        // once the drag has ended.
        if (const FixtureModelKey* key = painter->fixtureModelKey())
            dragged = *key;
    };
    longDrag = true;
    widget.resize(240, 320);
    widget.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&widget));
    QWidget* viewport = widget.view()->viewport();
    const QPoint at = widget.view()->visualRect(bar).center();
    QTest::mousePress(viewport, Qt::LeftButton, {}, at);
    // The moves reach one, two and three times the drag distance, so the pointer clearly passes
    // the threshold below which Qt treats the gesture as a click.
    for (int step = 1; step <= 3; ++step)
        QTest::mouseMove(viewport, at + QPoint(0, step * QApplication::startDragDistance()));
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, at + QPoint(0, 3 * QApplication::startDragDistance()));
    ASSERT_TRUE(dragged);
    EXPECT_EQ(*dragged, fixture_commands_test::BAR_KEY);

    CardStyle card;
    auto* delegate = qobject_cast<FixtureLibraryDelegate*>(widget.view()->itemDelegate());
    ASSERT_NE(delegate, nullptr);
    // Calls the delegate directly, with no painting involved. Eliding in the middle keeps both the
    // start and the end of a long name readable, where names of similar types often differ.
    delegate->updateStyleOption(card, bar);
    EXPECT_EQ(card.elideMode, Qt::ElideMiddle);
}

// The review picture: the library with a painted type and a long name, written where
// FERRIX_REVIEW_DIR points.
TEST_F(FixtureLibraryWidgetTest, RendersAFilledLibraryForReview)
{
    // The long name is added to the archive before populate(), otherwise it would be missing from
    // the picture.
    fixture_commands_test::inContext([] {
        addType(FixtureModelKey(3, 9, 0), QStringLiteral("Linear wall grazer RGBW 1200 mm narrow optic"), ModelClassLed,
                {{{0, 4}}});
    });
    FixtureLibraryWidget widget(engine->canvasServices().fixturePainter(),
                                engine->workspaceServices().applicationModels());
    // Run after the widget is built, so the widget switches to its list page by itself.
    types().populate();
    widget.resize(220, 260);
    painter->startFromLibrary(fixture_commands_test::BAR_KEY, false);
    flush();
    QApplication::processEvents();
    // grab() renders the widget without showing it, so no exposed window is needed here.
    const QImage picture = widget.grab().toImage();
    EXPECT_FALSE(picture.isNull());
    // Without the variable nothing is written, and the test only checks that the widget renders to
    // a non-null picture.
    if (const QString folder = qEnvironmentVariable("FERRIX_REVIEW_DIR"); !folder.isEmpty()) {
        EXPECT_TRUE(picture.save(QDir(folder).filePath(QStringLiteral("fixture_library_widget.png"))));
    }
    // The widget must also be constructible with neither a painter nor application models. This
    // part runs with or without the variable; only the picture depends on it.
    FixtureLibraryWidget empty(nullptr, nullptr);
    empty.resize(220, 120);
    if (const QString folder = qEnvironmentVariable("FERRIX_REVIEW_DIR"); !folder.isEmpty()) {
        EXPECT_TRUE(empty.grab().save(QDir(folder).filePath(QStringLiteral("fixture_library_widget_empty.png"))));
    }
}

} // namespace
} // namespace fixture_library_widget_test
