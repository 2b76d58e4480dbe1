/*
 * Exercises the support widget's grid of cards: which cards a given edition gets, what clicking
 * them opens, and how their texts and colours change. The tests build a flavour holding the help
 * addresses and a fixture holding the help services, then construct the widget from both and let
 * pending events run before looking at it. Flavour and fixture are declared ahead of the widget,
 * so they outlive it. Clicked addresses are read back from a URL recorder, and the walkthroughs
 * dialog is answered from a timer because the click that opens it does not return until it closes.
 */
#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtWidgets/QApplication>
#include <QtGui/QPainter>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QGridLayout>

#include "app/walkthrough/library_walkthroughs.h"
#include "appengine/orvane_flavour_definition.h"
#include "appengine/services/help_services.h"
#include "appengine/walkthrough/walkthrough_library.h"
#include "helpers/help_center/help_center_helper.h"
#include "kit_test_support.h"
#include "url_open_recorder.h"
#include "widgets/landing/support_widget.h"

namespace support_widget_test {
namespace {

// An edition with the help addresses a test names.
class CardFlavour : public FlavourDefinition
{
public:
    CardFlavour(const QString& help, const QString& support, const QString& feedback = QString())
        : FlavourDefinition(new OrvaneRotaryDialProperties, nullptr, Links{QUrl(help), QUrl(support)})
    {
        // The links passed to the base hold only manual and support, so the mail address is set
        // separately; left empty, it yields no "Send Feedback" card.
        setFeedbackAddress(feedback);
    }
    uint8_t kind() const override { return Orvane; }
    void initialiseGuiFeatures(GuiFeatures&) const override {}
};

// The cards of a support widget by cell, as "row,column title".
QStringList cardsByCell(SupportWidget& widget)
{
    QStringList cards;
    // The widget's top layout has to be a grid whose items are all push buttons, since the cast of
    // each item below is unchecked.
    auto* grid = qobject_cast<QGridLayout*>(widget.layout());
    // Cells are read row by row, so the list is in reading order and a cell without an item is
    // skipped. A support card in the second row's first column gives "1,0 Online Support".
    for (int row = 0; row < grid->rowCount(); ++row)
        for (int column = 0; column < grid->columnCount(); ++column)
            if (QLayoutItem* item = grid->itemAtPosition(row, column))
                cards << QStringLiteral("%1,%2 %3")
                             .arg(row)
                             .arg(column)
                             .arg(static_cast<QPushButton*>(item->widget())->text());
    return cards;
}

// What the widget and its walkthroughs helper read: the program's walkthroughs, and the
// object a chosen walkthrough is posted to (none is chosen here).
struct Fixture
{
    // Declared before the help services, whose initialiser takes the addresses of this member and
    // the receiver; they are therefore also destroyed after it.
    WalkthroughLibrary walkthroughs{libraryWalkthroughs(WalkthroughHost())};
    QObject walkthroughReceiver;
    HelpServices help{HelpServices::Members{.walkthroughLibrary = &walkthroughs,
                                            .walkthroughReceiver = &walkthroughReceiver,
                                            .showWalkthroughs = &showWalkthroughs}};
};

constexpr const char* HELP = "https://help.example.org/manual/Home.htm";
constexpr const char* SUPPORT = "https://www.example.org/support/";

} // namespace

TEST(SupportWidget, CardsFillTwoColumnsAndSkipWhatTheEditionLacks)
{
    // A missing or refused address leaves no gap: the later cards move up. With a manual, "Online
    // Support" sits at 1,0; without one it takes 0,1. A manual address that is not https counts as
    // no manual.
    const struct Row
    {
        const char* name;
        const char* help;
        const char* feedback;
        QStringList cards;
    } rows[] = {
        {"all but feedback", HELP, "",
         {"0,0 Walkthroughs", "0,1 Online Manual", "1,0 Online Support"}},
        {"no manual", "", "", {"0,0 Walkthroughs", "0,1 Online Support"}},
        {"with feedback", HELP, "feedback@example.org",
         {"0,0 Walkthroughs", "0,1 Online Manual", "1,0 Send Feedback", "1,1 Online Support"}},
        {"manual over plain http", "http://help.example.org/", "", {"0,0 Walkthroughs", "0,1 Online Support"}},
        {"manual as a local file", "file:///etc/passwd", "", {"0,0 Walkthroughs", "0,1 Online Support"}},
    };
    for (const Row& row : rows) {
        const CardFlavour flavour(QString::fromLatin1(row.help), QString::fromLatin1(SUPPORT),
                                  QString::fromLatin1(row.feedback));
        Fixture fixture;
        SupportWidget widget(flavour, fixture.help);
        widget.show();
        QCoreApplication::processEvents();
        EXPECT_EQ(cardsByCell(widget), row.cards) << row.name;
        // A default QMargins is zero on all four sides, so the cards reach the widget's edges.
        EXPECT_EQ(widget.layout()->contentsMargins(), QMargins()) << row.name;
    }
}

TEST(SupportWidget, CardsOpenOnlyHttpsAndMailAddressesWithTheMailboxEncoded)
{
    // The schemes the widget must refuse are listed beside the accepted ones, so that opening one
    // of them would show up in the recorder too.
    UrlOpenRecorder recorder({QStringLiteral("https"), QStringLiteral("mailto"), QStringLiteral("http"),
                              QStringLiteral("file"), QStringLiteral("javascript")});
    // Characters that would add a recipient or a body to the mail stay part of the mailbox.
    const QString address = QStringLiteral("feedback@example.org?cc=other@example.net&body=x%20y");
    const CardFlavour flavour(QString::fromLatin1(HELP), QString::fromLatin1(SUPPORT), address);
    Fixture fixture;
    SupportWidget widget(flavour, fixture.help);
    widget.show();
    QCoreApplication::processEvents();
    // Manual, feedback and support, in that order; the indices below rely on both the count and
    // the order.
    ASSERT_EQ(widget.urlButtons().size(), 3);
    for (SupportWidget::UrlButton* button : widget.urlButtons())
        button->click();
    ASSERT_EQ(recorder.opened.size(), 3);
    EXPECT_EQ(recorder.opened[0], QUrl(QString::fromLatin1(HELP)));
    EXPECT_EQ(recorder.opened[2], QUrl(QString::fromLatin1(SUPPORT)));
    const QUrl mail = recorder.opened[1];
    EXPECT_EQ(mail.scheme(), QStringLiteral("mailto"));
    EXPECT_FALSE(mail.hasQuery());
    // Fully decoded, the path gives back the configured text unchanged, including its literal
    // "%20".
    EXPECT_EQ(mail.path(QUrl::FullyDecoded), address);
    // The "?" becomes %3F, so no query starts there, and the "%" of "%20" becomes %25, giving
    // "x%2520y". The "=", "&" and "@" may stand unencoded in a path.
    EXPECT_EQ(mail.toEncoded(), QByteArray("mailto:feedback@example.org%3Fcc=other@example.net&body=x%2520y"));

    // Emptied so that the later checks see only what the refused addresses and the walkthroughs
    // card open.
    recorder.opened.clear();
    for (const char* refused : {"http://example.org/", "file:///tmp/x", "javascript:alert(1)", "https://", "mailto:",
                                "ftp://example.org/", ""})
        EXPECT_EQ(widget.addUrlButton(QUrl(QString::fromLatin1(refused)), [] { return QStringLiteral("x"); }, {}),
                  nullptr)
            << refused;
    EXPECT_EQ(widget.urlButtons().size(), 3) << "no cell was taken";
    EXPECT_TRUE(recorder.opened.isEmpty());

    // The Walkthroughs card runs the walkthroughs helper over its window until it is closed,
    // then destroys it.
    QPointer<WalkthroughsHelper> shown;
    bool wasModal = false;
    // Must be queued before the click, which blocks in the dialog's event loop; the zero timer
    // fires inside that loop. The references it captures are still alive then.
    QTimer::singleShot(0, &widget, [&] {
        shown = widget.findChild<WalkthroughsHelper*>();
        if (shown) {
            wasModal = shown->isVisible() && shown->isModal();
            shown->reject();
        } else if (QWidget* modal = QApplication::activeModalWidget()) {
            // If some other modal window came up instead, closing it lets the click return, and
            // the test fails on wasModal rather than hanging.
            modal->close();
        }
    });
    widget.walkthroughsButton()->click();
    EXPECT_TRUE(wasModal);
    EXPECT_TRUE(shown.isNull()) << "destroyed once it returned";
    EXPECT_EQ(widget.findChild<WalkthroughsHelper*>(), nullptr);
    EXPECT_TRUE(recorder.opened.isEmpty());
}

// Help services that cannot show the walkthroughs (a pane built without the engine) leave
// the card off, saying so, rather than a card that opens nothing.
TEST(SupportWidget, TheWalkthroughsCardIsOffWhereNothingShowsThem)
{
    const CardFlavour flavour(QString::fromLatin1(HELP), QString::fromLatin1(SUPPORT));
    SupportWidget widget(flavour, HelpServices(HelpServices::Members{}));
    widget.show();
    QCoreApplication::processEvents();
    EXPECT_FALSE(widget.walkthroughsButton()->isEnabled());
    EXPECT_TRUE(widget.walkthroughsButton()->toolTip().contains(QStringLiteral("not available")));
    // A click on a disabled button does nothing, so no modal loop starts and no timer is needed
    // here.
    widget.walkthroughsButton()->click();
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST(SupportWidget, TextsFollowTheLanguageAndCardsTheTheme)
{
    const CardFlavour flavour(QString::fromLatin1(HELP), QString::fromLatin1(SUPPORT));
    Fixture fixture;
    SupportWidget widget(flavour, fixture.help);
    // The button gets a function that reads this variable by reference, so a later change to it
    // stands in for a new translation.
    QString title = QStringLiteral("Lighting forum");
    SupportWidget::UrlButton* forum = widget.addUrlButton(
        QUrl(QStringLiteral("https://forum.example.org/")), [&title] { return title; },
        [] { return QStringLiteral("Ask other designers"); });
    ASSERT_NE(forum, nullptr);
    widget.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(forum->text(), title);
    EXPECT_TRUE(forum->toolTip().contains(QStringLiteral("Ask other designers")));
    EXPECT_TRUE(widget.walkthroughsButton()->toolTip().contains(QStringLiteral("Step-by-step instructions")));
    // Without feedback, the three built-in cards fill 0,0 to 1,0, and the added one takes the next
    // free cell.
    EXPECT_EQ(cardsByCell(widget).last(), QStringLiteral("1,1 Lighting forum"));

    title = QStringLiteral("Forum der Lichtplaner");
    QEvent change(QEvent::LanguageChange);
    // Changing the variable does not touch the button; the language event makes it ask for its
    // texts again. sendEvent delivers at once, so no event processing is needed before the checks.
    QCoreApplication::sendEvent(forum, &change);
    EXPECT_EQ(forum->text(), title);
    EXPECT_TRUE(forum->toolTip().contains(title));

    // Starts as an invalid colour, which differs from any real one, so the first theme passes;
    // after that each theme must differ from the one before.
    QColor previous;
    kit_test::forEachTheme([&](const QString& theme) {
        // Fetched inside the callback, because the application palette changes with the theme.
        const QPalette application = QApplication::palette();
        for (QPushButton* card : {widget.walkthroughsButton(), static_cast<QPushButton*>(forum)}) {
            EXPECT_EQ(card->palette().color(QPalette::Button), application.color(QPalette::Base)) << theme.toStdString();
            EXPECT_EQ(card->palette().color(QPalette::ButtonText), application.color(QPalette::Text))
                << theme.toStdString();
        }
        EXPECT_NE(widget.walkthroughsButton()->palette().color(QPalette::Button), previous) << "recoloured at once";
        previous = widget.walkthroughsButton()->palette().color(QPalette::Button);
    });
}

TEST(SupportWidget, PicturesInBothThemesAtTwoScales)
{
    const CardFlavour flavour(QString::fromLatin1(HELP), QString::fromLatin1(SUPPORT),
                              QStringLiteral("feedback@example.org"));
    Fixture fixture;
    kit_test::forEachTheme([&](const QString& theme) {
        QWidget pane;
        pane.setAutoFillBackground(true);
        auto* layout = new QVBoxLayout(&pane);
        // Adding it to the layout makes the pane its parent, so it is deleted with the pane at the
        // end of each theme.
        auto* widget = new SupportWidget(flavour, fixture.help);
        layout->addWidget(widget);
        pane.resize(520, pane.sizeHint().height());
        pane.show();
        QCoreApplication::processEvents();
        for (QPushButton* card : widget->findChildren<QPushButton*>())
            EXPECT_GE(card->width(), card->sizeHint().width()) << card->text().toStdString() << " is cut";
        for (qreal ratio : {1.0, 2.0}) {
            // The image is sized in device pixels and its ratio set to match, so the pane still
            // draws in logical coordinates: at ratio 2 the 520 wide pane fills 1040 pixels.
            QImage image(pane.size() * ratio, QImage::Format_ARGB32_Premultiplied);
            image.setDevicePixelRatio(ratio);
            // A new QImage has uninitialised pixels, so it is cleared before the pane is drawn
            // into it.
            image.fill(Qt::transparent);
            pane.render(&image);
            korvel::test::saveReviewPicture(image, QStringLiteral("support_cards_%1_x%2").arg(theme).arg(ratio));
        }
    });
}

} // namespace support_widget_test
