#include <gtest/gtest.h>

#include <memory>

#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMenu>
#include <QtWidgets/QProgressBar>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

#include "appengine/style/zelvo_style.h"
#include "kit_test_support.h"
#include "widgets/overlay/zelvo_message_overlay_dialog.h"
#include "widgets/overlay/zelvo_overlay_dialog.h"
#include "widgets/overlay/zelvo_progress_overlay_widget.h"
#include "widgets/zelvo_header_label.h"

namespace overlay_dialogs_test {
namespace {

using Button = QDialogButtonBox::StandardButton;

// A shown window that counts the keys that reach it.
class HostWindow : public QWidget
{
public:
    HostWindow()
    {
        resize(520, 340);
        show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(this));
    }
    QList<int> keys;

protected:
    void keyPressEvent(QKeyEvent* event) override { keys.append(event->key()); }
};

QVariant standard(Button button)
{
    return QVariant::fromValue(button);
}

using kit_test::renderAt;

// A window with something to dim behind an overlay.
struct FormWindow : HostWindow
{
    FormWindow()
    {
        auto* layout = new QVBoxLayout(this);
        auto* header = new ZelvoHeaderLabel;
        header->setTitle(QStringLiteral("Lobby walls"));
        header->setSubtitle(QStringLiteral("Twelve fixtures, two groups"));
        layout->addWidget(header);
        layout->addWidget(new QLineEdit(QStringLiteral("Evening warm white")));
        layout->addWidget(new QPushButton(QStringLiteral("Apply")));
        layout->addStretch();
    }
};

} // namespace

TEST(ZelvoOverlayWidget, DimsTheHostAndCentresARoundedFrameOverIt)
{
    HostWindow host;
    ZelvoOverlayWidget overlay(&host);
    overlay.frame()->setFixedSize(160, 90);
    overlay.show();

    auto* grid = qobject_cast<QGridLayout*>(overlay.layout());
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->indexOf(overlay.frame()), grid->indexOf(grid->itemAtPosition(1, 1)->widget()));
    EXPECT_EQ((QList<int>{grid->columnStretch(0), grid->columnStretch(1), grid->columnStretch(2)}),
              (QList<int>{3, 4, 3}));
    EXPECT_EQ((QList<int>{grid->rowStretch(0), grid->rowStretch(1), grid->rowStretch(2)}), (QList<int>{1, 0, 1}));
    EXPECT_TRUE(overlay.windowFlags() & Qt::SubWindow);

    // Outside the frame the overlay is black at a quarter opacity; the host shows through.
    const QImage dim = kit_test::renderAtUnitScale(&overlay);
    EXPECT_EQ(dim.pixelColor(2, 2), QColor(0, 0, 0, 64));

    // The frame is the style's rounded frame of radius 6 in the palette's colours.
    EXPECT_EQ(ZelvoOverlayFrame::RADIUS, 6);
    QImage expected(overlay.frame()->size(), QImage::Format_ARGB32_Premultiplied);
    expected.fill(Qt::transparent);
    {
        QPainter painter(&expected);
        painter.setRenderHint(QPainter::Antialiasing);
        const QPalette palette = overlay.frame()->palette();
        ZelvoStyle::drawFrame(&painter, expected.rect(), QPen(palette.color(QPalette::AlternateBase)),
                              palette.brush(QPalette::Window), 6);
    }
    const QImage frame = kit_test::renderAtUnitScale(overlay.frame());
    EXPECT_EQ(frame, expected);
    EXPECT_EQ(frame.pixelColor(0, 0).alpha(), 0) << "the corner is rounded";

    // A resized host keeps the overlay over it all and the frame in the middle.
    for (const QSize size : {QSize(700, 500), QSize(300, 200)}) {
        host.resize(size);
        QCoreApplication::processEvents();
        EXPECT_EQ(overlay.geometry(), QRect(QPoint(), size));
        EXPECT_NEAR(overlay.frame()->geometry().center().y(), overlay.rect().center().y(), 1) << size.height();
    }
}

TEST(ZelvoMessageOverlayDialog, EnterAndEscapeTakeTheOnlyAcceptingAndRejectingButton)
{
    struct Row
    {
        const char* name;
        std::function<void(ZelvoMessageOverlayDialog&)> build;
        QVariant enter;
        QVariant escape;
    };
    const Row rows[] = {
        {"Ok and Cancel", [](auto& d) { d.setStandardButtons(Button::Ok | Button::Cancel); }, standard(Button::Ok),
         standard(Button::Cancel)},
        {"Yes and No", [](auto& d) { d.setStandardButtons(Button::Yes | Button::No); }, QVariant(), QVariant()},
        {"two accepting buttons",
         [](auto& d) {
             d.addButton(QStringLiteral("Keep"), QDialogButtonBox::AcceptRole, 1);
             d.addButton(QStringLiteral("Replace"), QDialogButtonBox::AcceptRole, 2);
         },
         QVariant(), QVariant()},
        {"registered values",
         [](auto& d) {
             d.addButton(Button::Save, QStringLiteral("save"));
             d.addButton(QStringLiteral("Leave"), QDialogButtonBox::RejectRole, 7);
             d.addButton(QStringLiteral("Remove"), QDialogButtonBox::DestructiveRole, 9);
         },
         QStringLiteral("save"), 7},
        {"custom buttons forgotten",
         [](auto& d) {
             d.addButton(QStringLiteral("Keep"), QDialogButtonBox::AcceptRole, 1);
             d.setStandardButtons(Button::Ok);
         },
         standard(Button::Ok), QVariant()},
    };
    for (const Row& row : rows) {
        HostWindow host;
        ZelvoMessageOverlayDialog dialog(&host);
        dialog.setVisible(false);
        row.build(dialog);
        QSignalSpy finished(&dialog, &ZelvoOverlayDialog::finished);
        for (const auto& [key, expected] : {std::pair{Qt::Key_Return, row.enter}, std::pair{Qt::Key_Escape, row.escape}}) {
            finished.clear();
            dialog.show();
            QTest::keyClick(&dialog, key);
            if (expected.isValid()) {
                ASSERT_EQ(finished.size(), 1) << row.name << " " << key;
                EXPECT_EQ(finished[0][0].value<QVariant>(), expected) << row.name << " " << key;
                EXPECT_FALSE(dialog.isVisible()) << row.name;
            } else {
                EXPECT_EQ(finished.size(), 0) << row.name << " " << key;
                EXPECT_TRUE(dialog.isVisible()) << row.name;
            }
        }
    }
}

TEST(ZelvoMessageOverlayDialog, AClickGivesTheValueTheStandardButtonOrTheButton)
{
    HostWindow host;
    ZelvoMessageOverlayDialog dialog(&host);
    dialog.setVisible(false);
    dialog.setTitle(QStringLiteral("Remove the group?"));
    QPushButton* retry = dialog.addButton(Button::Retry);
    QPushButton* later = dialog.addButton(QStringLiteral("Later"), QDialogButtonBox::ActionRole);
    QPushButton* now = dialog.addButton(QStringLiteral("Now"), QDialogButtonBox::ActionRole, QVariant());
    dialog.addButton(Button::Retry, 5); // a second Retry, with a value
    EXPECT_EQ(dialog.buttonResult(retry), standard(Button::Retry)) << "an invalid value registers nothing";
    EXPECT_EQ(dialog.buttonResult(later).value<QAbstractButton*>(), later);
    EXPECT_EQ(dialog.buttonResult(nullptr), QVariant());
    EXPECT_TRUE(dialog.header()->subtitleLabel()->isHidden()) << "no text, no empty line";

    // A later value replaces an earlier one.
    QPushButton* close = dialog.addButton(Button::Close, 1);
    dialog.addButton(QStringLiteral("unused"), QDialogButtonBox::HelpRole);
    QSignalSpy finished(&dialog, &ZelvoOverlayDialog::finished);
    dialog.show();
    now->click();
    close->click();
    ASSERT_EQ(finished.size(), 2);
    EXPECT_EQ(finished[0][0].value<QVariant>().value<QAbstractButton*>(), now);
    EXPECT_EQ(finished[1][0].value<QVariant>(), QVariant(1));
}

TEST(ZelvoMessageOverlayDialog, ClosingTheWindowCancelsAndOtherKeysReachTheHost)
{
    HostWindow host;
    ZelvoMessageOverlayDialog dialog(&host);
    dialog.setVisible(false);
    dialog.setStandardButtons(Button::Ok | Button::Cancel);
    QSignalSpy finished(&dialog, &ZelvoOverlayDialog::finished);
    dialog.show();
    QTest::keyClick(&dialog, Qt::Key_F5);
    EXPECT_EQ(host.keys, QList<int>{Qt::Key_F5});

    EXPECT_FALSE(host.close());
    EXPECT_TRUE(host.isVisible());
    ASSERT_EQ(finished.size(), 1);
    EXPECT_EQ(finished[0][0].value<QVariant>(), standard(Button::Cancel));
    EXPECT_TRUE(host.close()) << "with the dialog gone the window closes again";
}

TEST(ZelvoOverlayDialog, PlainDialogEndsEmptyOnEnterAndEscapeAndClosesOnlyTheHostsMenus)
{
    HostWindow host;
    HostWindow other;
    host.show();
    other.show();
    QMenu hostMenu(&host);
    hostMenu.addAction(QStringLiteral("Rename"));
    QMenu otherMenu(&other);
    otherMenu.addAction(QStringLiteral("Copy"));
    hostMenu.popup(host.mapToGlobal(QPoint(10, 10)));
    otherMenu.popup(other.mapToGlobal(QPoint(10, 10)));
    ASSERT_TRUE(hostMenu.isVisible());

    ZelvoOverlayDialog dialog(&host);
    dialog.setVisible(false);
    QSignalSpy finished(&dialog, &ZelvoOverlayDialog::finished);
    dialog.show();
    EXPECT_FALSE(hostMenu.isVisible()) << "the host's menu would float over the dimmed host";
    EXPECT_TRUE(otherMenu.isVisible()) << "another window's menu stays";
    otherMenu.hide();

    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape}) {
        finished.clear();
        dialog.show();
        QTest::keyClick(&dialog, key);
        ASSERT_EQ(finished.size(), 1) << key;
        EXPECT_FALSE(finished[0][0].value<QVariant>().isValid()) << key;
        EXPECT_FALSE(dialog.isVisible()) << key;
        EXPECT_TRUE(host.keys.isEmpty()) << "the dialog took " << key;
    }
}

TEST(ExecOverlayDialog, ReturnsWhatDoneGaveOrNothingWhenTheDialogWentAnotherWay)
{
    HostWindow host;
    auto* dialog = new ZelvoMessageOverlayDialog(&host);
    dialog->setVisible(false);
    dialog->setStandardButtons(Button::Ok | Button::Cancel);

    // Ended from a timer while the caller waits.
    QTimer::singleShot(0, dialog, [dialog] { dialog->buttonBox()->button(Button::Ok)->click(); });
    EXPECT_EQ(execOverlayDialog(dialog), standard(Button::Ok));
    EXPECT_FALSE(dialog->isVisible());

    // The result of the earlier run is not given again for a dialog hidden without done.
    QTimer::singleShot(0, dialog, [dialog] { dialog->hide(); });
    EXPECT_EQ(execOverlayDialog(dialog), QVariant());

    // Escape from the user.
    QTimer::singleShot(0, dialog, [dialog] { QTest::keyClick(dialog, Qt::Key_Escape); });
    EXPECT_EQ(execOverlayDialog(dialog), standard(Button::Cancel));

    // A dialog that cannot be shown, over a hidden host, does not hold the caller.
    host.hide();
    EXPECT_EQ(execOverlayDialog(dialog), QVariant());
    EXPECT_EQ(execOverlayDialog(nullptr), QVariant());
    delete dialog;
}

TEST(ExecOverlayDialog, EndsWithNothingWhenTheHostGoesWhileItWaits)
{
    auto* host = new HostWindow;
    QPointer<ZelvoOverlayDialog> dialog = new ZelvoOverlayDialog(host);
    dialog->setVisible(false);
    QTimer::singleShot(0, host, [host] { delete host; });
    EXPECT_EQ(execOverlayDialog(dialog), QVariant());
    EXPECT_TRUE(dialog.isNull()) << "the host took its dialog along";

    // Deleted on its own, with a result stored before.
    HostWindow other;
    dialog = new ZelvoOverlayDialog(&other);
    dialog->setVisible(false);
    QTimer::singleShot(0, dialog, [&dialog] {
        dialog->setResult(3);
        delete dialog.data();
    });
    EXPECT_EQ(execOverlayDialog(dialog), QVariant());
}

TEST(FindDialogHostWidget, StopsAtTheWindowOrTheOverlayAround)
{
    HostWindow window;
    auto* page = new QWidget(&window);
    auto* field = new QLineEdit(page);
    ZelvoOverlayDialog overlay(&window);
    auto* inner = new QPushButton(overlay.frame());
    QWidget loose;
    EXPECT_EQ(findDialogHostWidget(field), &window);
    EXPECT_EQ(findDialogHostWidget(&window), &window);
    EXPECT_EQ(findDialogHostWidget(inner), &overlay);
    EXPECT_EQ(findDialogHostWidget(&loose), &loose);
    EXPECT_EQ(findDialogHostWidget(nullptr), nullptr);
}

TEST(ZelvoProgressOverlayWidget, ShowsWhileWorkRemainsAndScalesLargeCountsIntoTheBar)
{
    HostWindow host;
    ZelvoProgressOverlayWidget overlay(&host);
    EXPECT_FALSE(overlay.isVisible());

    overlay.setText(QStringLiteral("Opening project"), QStringLiteral("Reading fixtures"));
    overlay.setProgress(0, 0);
    EXPECT_TRUE(overlay.isVisible()) << "busy";
    EXPECT_EQ(overlay.bar()->maximum(), 0);
    EXPECT_EQ(overlay.geometry(), host.rect());

    const quint64 half = quint64(1) << 40;
    overlay.setProgress(half, half * 2);
    EXPECT_TRUE(overlay.isVisible());
    EXPECT_GT(overlay.bar()->maximum(), 0);
    EXPECT_EQ(overlay.bar()->value() * 2, overlay.bar()->maximum()) << "half of the bar";

    overlay.setProgress(5, 3);
    EXPECT_TRUE(overlay.isVisible()) << "more done than there is changes nothing";
    EXPECT_EQ(overlay.bar()->maximum(), 3);

    overlay.setProgress(3, 3);
    EXPECT_FALSE(overlay.isVisible());
    EXPECT_TRUE(overlay.title().isEmpty());
    EXPECT_TRUE(overlay.text().isEmpty());

    struct Row
    {
        quint64 done, total;
        int value, maximum;
    } rows[] = {
        {0, 0, 0, 0},
        {7, 10, 7, 10},
        {0x7fffffff, 0x7fffffff, 0x7fffffff, 0x7fffffff},
        {quint64(1) << 31, quint64(1) << 32, 1 << 29, 1 << 30},
        {~quint64(0), ~quint64(0), 0x7fffffff, 0x7fffffff},
        {~quint64(0), 10, 0x7fffffff, 10},
        {1, ~quint64(0), 0, 0x7fffffff},
    };
    for (const Row& row : rows)
        EXPECT_EQ(ZelvoProgressOverlayWidget::barRange(row.done, row.total), std::make_pair(row.value, row.maximum))
            << row.done << " of " << row.total;
}

// An open passes its texts on again before every step; only a change may repaint them,
// since the operation holds the event loop and each repaint is made at once. The bar's
// repaints stop at the frame: the dimmed window beneath is not painted again.
TEST(ZelvoProgressOverlayWidget, RepaintsOnlyItsTextsAndBarAndOnlyWhenTheyChange)
{
    HostWindow host;
    ZelvoProgressOverlayWidget overlay(&host);
    overlay.setText(QStringLiteral("Opening project"), QStringLiteral("Reading fixtures"));
    overlay.setProgress(0, 10);
    ASSERT_TRUE(overlay.isVisible());
    QLabel* subtitle = nullptr;
    for (QLabel* label : overlay.findChildren<QLabel*>()) {
        if (label->text() == QStringLiteral("Reading fixtures"))
            subtitle = label;
    }
    ASSERT_NE(subtitle, nullptr);

    struct PaintCounter : QObject
    {
        int paints = 0;
        bool eventFilter(QObject*, QEvent* event) override
        {
            paints += event->type() == QEvent::Paint;
            return false;
        }
    } counter, beneath, bar;
    subtitle->installEventFilter(&counter);
    host.installEventFilter(&beneath);
    overlay.installEventFilter(&beneath);
    const_cast<QProgressBar*>(overlay.bar())->installEventFilter(&bar);

    for (quint64 step = 1; step < 10; ++step) {
        overlay.setText(QStringLiteral("Opening project"), QStringLiteral("Reading fixtures"));
        overlay.setProgress(step, 10);
    }
    EXPECT_EQ(counter.paints, 0) << "the same texts again";
    EXPECT_GE(bar.paints, 1) << "the bar moves as it goes";
    EXPECT_EQ(beneath.paints, 0) << "the window and its dim are left as they were";

    overlay.setText(QStringLiteral("Opening project"), QStringLiteral("Reading the patch"));
    EXPECT_GE(counter.paints, 1);
    EXPECT_EQ(overlay.text(), QStringLiteral("Reading the patch"));
    overlay.setText(QStringLiteral("Closing project"), QStringLiteral("Reading the patch"));
    EXPECT_EQ(overlay.title(), QStringLiteral("Closing project"));
}

TEST(OverlayDialogPictures, EachOverlayOverAWindowInBothThemesAtTwoScales)
{
    kit_test::forEachTheme([](const QString& theme) {
        FormWindow window;
        ZelvoMessageOverlayDialog question(&window);
        question.setVisible(false);
        question.setTitle(QStringLiteral("Save changes to \"Lobby\"?"));
        question.setText(QStringLiteral("Your changes to the project will be lost if you do not save them."));
        question.setStandardButtons(Button::Save | Button::Discard | Button::Cancel);
        question.show();
        QCoreApplication::processEvents();
        EXPECT_GE(question.frame()->width(), question.frame()->sizeHint().width()) << "nothing is cut";
        for (qreal ratio : {1.0, 2.0})
            korvel::test::saveReviewPicture(renderAt(&window, ratio),
                                            QStringLiteral("overlay_message_%1_x%2").arg(theme).arg(ratio));
        question.hide();

        ZelvoProgressOverlayWidget progress(&window);
        progress.setText(QStringLiteral("Opening project"), QStringLiteral("Reading fixtures"));
        progress.setProgress(3, 8);
        QCoreApplication::processEvents();
        for (qreal ratio : {1.0, 2.0})
            korvel::test::saveReviewPicture(renderAt(&window, ratio),
                                            QStringLiteral("overlay_progress_%1_x%2").arg(theme).arg(ratio));
    });
}

} // namespace overlay_dialogs_test
