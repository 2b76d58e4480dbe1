/*
 * Checks the patterns for host names and addresses, documents that load when first requested, and
 * the strategy that decides how a length is displayed. The pattern and unit tests walk tables of
 * inputs with expected results and name the failing row. The document tests script a loader
 * through its fields, call the base class, then read back how often and under which cursor it ran.
 * Their steps depend on order, because a request on an empty document loads again and the counts
 * add up. The cursor checks and the spin boxes need a Qt application object that exists before the
 * tests run.
 */
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtGui/QGuiApplication>
#include <QtGui/QRegularExpressionValidator>
#include <QtTest/QSignalSpy>

#include "appengine/host_address_patterns.h"
#include "appengine/zelvo_length_strategy.h"
#include "korvel_widgets/input/length_spin_box.h"
#include "widgets/lazily_loaded_document.h"

namespace {

// hasMatch() is also true for a match inside a longer text, so the result covers the whole text
// only because the expressions passed in anchor themselves. The rows with a leading space or a
// trailing "x" would fail if an anchor were lost.
bool matchesWhole(const QRegularExpression& expression, const QString& text)
{
    return expression.match(text).hasMatch();
}

// A document whose loading is scripted: it records each load, fills the document from the
// given text, and throws when asked to.
class ScriptedDocument : public LazilyLoadedDocument
{
public:
    QString title() const override { return QStringLiteral("Scripted"); }
    bool isAvailable() const override { return true; }
    void load(QTextDocument& document) override
    {
        // Counted before the possible throw, so a failed load is included in the total.
        ++loads;
        // overrideCursor() is null when no override is set; the arrow then stands for "no wait
        // cursor".
        const QCursor* cursor = QGuiApplication::overrideCursor();
        cursorWhileLoading = cursor ? cursor->shape() : Qt::ArrowCursor;
        if (fail)
            throw std::runtime_error("unreadable");
        // With no text the document is left untouched, which lets a test play a load that succeeds
        // but brings nothing.
        if (!text.isEmpty())
            document.setPlainText(text);
    }

    int loads = 0;
    Qt::CursorShape cursorWhileLoading = Qt::ArrowCursor;
    bool fail = false;
    QString text;
};

// WriteOnly truncates, so a second call replaces the earlier content. The file is closed when the
// function returns, so a reader opened afterwards sees all the bytes. A failed open or a short
// write gives false.
bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace

TEST(HostAddressPatterns, DecideWhatCountsAsAHostNameOrAnAddress)
{
    struct Case
    {
        const char* text;
        bool hostName;
        bool hostAddress;
    };
    // A single label such as "localhost" is refused by both patterns. A port is accepted only by
    // the address pattern, and the colon must then be followed by a number in range.
    const Case cases[] = {
        {"localhost", false, false},
        {"controller.local", true, true},
        {"controller.local:8080", false, true},
        {"controller.local:", false, false},
        {"controller.local.", false, false},
        {"-controller.local", false, false},
        {"controller-.local", false, false},
        {"controller.-site-.local", true, true},
        {"Controller.LOCAL", true, true},
        {"contrôleur.local", false, false},
        {"192.168.1.10", true, true},
        {"192.168.1.10:6454", false, true},
        // All-digit labels make a host name, whatever their values.
        {"999.1.1.1", true, true},
        {"001.002.003.004", true, true},
        {"1.2.3", true, true},
        {"controller.local:8080x", false, false},
        {" controller.local", false, false},
        {"", false, false},
        // A port can be connected to only from 1 to 65535.
        {"controller.local:0", false, false},
        {"controller.local:000", false, false},
        {"controller.local:1", false, true},
        {"controller.local:0080", false, true},
        {"10.0.0.1:65535", false, true},
        {"10.0.0.1:65536", false, false},
        {"10.0.0.1:70000", false, false},
        {"10.0.0.1:99999", false, false},
        {"10.0.0.1:123456", false, false},
    };
    const QRegularExpression name = hostNameRegex();
    const QRegularExpression address = hostAddressRegex();
    // An invalid expression matches nothing, so without this stop the rows expecting false would
    // pass for the wrong reason.
    ASSERT_TRUE(name.isValid()) << name.errorString().toStdString();
    ASSERT_TRUE(address.isValid()) << address.errorString().toStdString();
    // With no options set, the patterns must accept "Controller.LOCAL" by themselves; code that
    // copies only the pattern string loses nothing.
    EXPECT_EQ(name.patternOptions(), QRegularExpression::NoPatternOption);
    EXPECT_EQ(address.patternOptions(), QRegularExpression::NoPatternOption);
    for (const Case& c : cases) {
        const QString text = QString::fromUtf8(c.text);
        EXPECT_EQ(matchesWhole(name, text), c.hostName) << c.text;
        EXPECT_EQ(matchesWhole(address, text), c.hostAddress) << c.text;
    }
    // Every port from 1 to 65535 is taken, and nothing on either side.
    for (int port = 0; port <= 66000; ++port) {
        // The loop passes both edges: 0 and 65536 are refused, 1 and 65535 accepted. The assertion
        // stops at the first wrong port instead of reporting hundreds.
        const bool accepted = matchesWhole(address, QStringLiteral("10.0.0.1:%1").arg(port));
        ASSERT_EQ(accepted, port >= 1 && port <= 65535) << port;
    }
}

TEST(HostAddressPatterns, AValidatorAcceptsTypingWhileAFullMatchIsStillPossible)
{
    QRegularExpressionValidator names(hostNameRegex());
    QRegularExpressionValidator addresses(hostAddressRegex());
    struct Case
    {
        const char* text;
        QValidator::State name;
        QValidator::State address;
    };
    // Intermediate means more typing could still complete a match. "controller.local:" can still
    // become an address but never a name, and 6553 is already a valid port, while a further 6
    // makes 65536, which no typing can repair.
    const Case cases[] = {
        {"contr", QValidator::Intermediate, QValidator::Intermediate},
        {"controller.", QValidator::Intermediate, QValidator::Intermediate},
        {"controller.local", QValidator::Acceptable, QValidator::Acceptable},
        {"controller.local:", QValidator::Invalid, QValidator::Intermediate},
        {"controller.local:6553", QValidator::Invalid, QValidator::Acceptable},
        {"controller.local:65536", QValidator::Invalid, QValidator::Invalid},
        {"-", QValidator::Invalid, QValidator::Invalid},
    };
    for (const Case& c : cases) {
        // validate() takes both arguments by non-const reference, so each row needs its own
        // modifiable copies.
        QString text = QString::fromUtf8(c.text);
        int position = int(text.size());
        EXPECT_EQ(names.validate(text, position), c.name) << c.text;
        EXPECT_EQ(addresses.validate(text, position), c.address) << c.text;
    }
}

TEST(LazilyLoadedDocument, LoadsOnceUnderTheWaitCursorAndRetriesWhileEmpty)
{
    ScriptedDocument document;
    EXPECT_TRUE(document.subtitle().isEmpty());
    // The first request triggers the load; the script has no text yet, so the document comes back
    // empty.
    QTextDocument* shown = document.document();
    EXPECT_TRUE(shown->isEmpty());
    EXPECT_EQ(document.loads, 1);
    EXPECT_EQ(document.cursorWhileLoading, Qt::WaitCursor);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);

    // Still empty: asked again, it loads again.
    EXPECT_EQ(document.document(), shown);
    EXPECT_EQ(document.loads, 2);

    // An exception out of the load leaves no wait cursor behind.
    document.fail = true;
    EXPECT_THROW(document.document(), std::runtime_error);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);

    document.fail = false;
    document.text = QStringLiteral("What is new");
    EXPECT_EQ(document.document()->toPlainText(), QStringLiteral("What is new"));
    EXPECT_EQ(document.document()->toPlainText(), QStringLiteral("What is new"));
    // Two empty loads, one that threw and one that filled the document make four; the last request
    // found text and loaded nothing.
    EXPECT_EQ(document.loads, 4);
}

TEST(LazilyLoadedDocument, ReloadFillsAgainAndReloadIfLoadedLeavesAnEmptyDocumentAlone)
{
    ScriptedDocument document;
    document.text = QStringLiteral("first");
    // Not yet shown: left for its first request.
    document.reloadIfLoaded();
    EXPECT_EQ(document.loads, 0);
    EXPECT_EQ(document.document()->toPlainText(), QStringLiteral("first"));
    ASSERT_EQ(document.loads, 1);

    document.text = QStringLiteral("second");
    // The document now holds text, so this reloads at once, without waiting for the next request.
    document.reloadIfLoaded();
    EXPECT_EQ(document.loads, 2);
    EXPECT_EQ(document.cursorWhileLoading, Qt::WaitCursor);
    EXPECT_EQ(document.document()->toPlainText(), QStringLiteral("second"));

    // A reload clears first, so a load that adds nothing leaves the document empty.
    document.text.clear();
    document.reload();
    // The count is read before document() is called again, since that request finds the document
    // empty and loads once more.
    EXPECT_EQ(document.loads, 3);
    EXPECT_TRUE(document.document()->isEmpty());

    document.fail = true;
    document.text = QStringLiteral("third");
    EXPECT_THROW(document.reload(), std::runtime_error);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr) << "no wait cursor is left behind";
}

TEST(LazilyLoadedDocument, AnHtmlFileIsReadAsUtf8WhenItIsThere)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("release_notes.html"));
    LazilyLoadedHtmlDocumentFromFile notes(QStringLiteral("Release notes"), path);
    EXPECT_EQ(notes.title(), QStringLiteral("Release notes"));
    EXPECT_TRUE(notes.subtitle().isEmpty());

    // Missing: nothing to show, and another try each time.
    EXPECT_FALSE(notes.isAvailable());
    EXPECT_TRUE(notes.document()->isEmpty());

    // The literal is split after \x9f because a hex escape takes in every hex digit that follows,
    // and the "e" would become part of it.
    ASSERT_TRUE(writeFile(path, QByteArray("<html><body><h1>Gr\xc3\xbc\xc3\x9f" "e</h1><p>Fixed &amp; faster.</p>"
                                           "</body></html>")));
    EXPECT_TRUE(notes.isAvailable());
    const QString text = notes.document()->toPlainText();
    EXPECT_TRUE(text.startsWith(QStringLiteral("Grüße"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Fixed & faster."))) << text.toStdString();

    // Loaded: a later change of the file is not read again.
    ASSERT_TRUE(writeFile(path, "<p>Other</p>"));
    EXPECT_EQ(notes.document()->toPlainText(), text);

    // A folder is no file.
    LazilyLoadedHtmlDocumentFromFile folderDocument(QStringLiteral("Folder"), folder.path());
    EXPECT_FALSE(folderDocument.isAvailable());
    EXPECT_TRUE(folderDocument.document()->isEmpty());
}

TEST(ZelvoLengthStrategy, DecidesUnitDecimalsAndSuffixFromTheStoredUnit)
{
    using Korvel::LengthUnit;
    struct Case
    {
        LengthUnit unit;
        LengthUnit shownUnit;
        int decimals;
        const char* suffix;
    };
    const Case cases[] = {
        {LengthUnit::Millimeters, LengthUnit::Millimeters, 0, "mm"},
        {LengthUnit::Centimeters, LengthUnit::Centimeters, 1, "cm"},
        {LengthUnit::Meters, LengthUnit::Meters, 3, "m"},
        {LengthUnit::Feet, LengthUnit::Feet, 2, "ft"},
        {LengthUnit::Inches, LengthUnit::Inches, 0, "\u2033"},
        {LengthUnit::None, LengthUnit::Centimeters, 0, ""},
    };
    ZelvoLengthStrategy strategy;
    QSignalSpy changes(&strategy, &Korvel::LengthStrategy::unitChanged);
    EXPECT_EQ(strategy.unit(), LengthUnit::Centimeters);
    // A new strategy already stores None, although unit() reports centimetres, so setting None
    // changes nothing and emits no signal.
    EXPECT_FALSE(strategy.setUnit(LengthUnit::None));
    EXPECT_EQ(changes.count(), 0);
    for (const Case& c : cases) {
        // The spy keeps signals from earlier rows, so each row compares against its own starting
        // count.
        const int before = int(changes.count());
        EXPECT_TRUE(strategy.setUnit(c.unit)) << int(c.unit);
        EXPECT_EQ(changes.count(), before + 1);
        EXPECT_FALSE(strategy.setUnit(c.unit)) << int(c.unit);
        EXPECT_EQ(changes.count(), before + 1);
        EXPECT_EQ(strategy.unit(), c.shownUnit) << int(c.unit);
        EXPECT_EQ(strategy.decimals(), c.decimals) << int(c.unit);
        EXPECT_EQ(strategy.unitSuffix(), QString::fromUtf8(c.suffix)) << int(c.unit);
    }
}

TEST(ZelvoLengthStrategy, SharedLengthEditorsFollowItsUnit)
{
    auto strategy = std::make_shared<ZelvoLengthStrategy>();
    LengthSpinBox first(strategy);
    LengthSpinBox second(strategy);
    first.setRange(0, 100000);
    second.setRange(0, 100000);
    strategy->setUnit(Korvel::LengthUnit::Meters);
    first.setValueSilently(12345);
    second.setValueSilently(250);
    // Values are whole millimetres: 12345 shows as 12.345m, and 250 as 0.25m with the trailing
    // zero of its three decimals dropped.
    EXPECT_EQ(first.spinBox()->text(), QStringLiteral("12.345m"));
    EXPECT_EQ(second.spinBox()->text(), QStringLiteral("0.25m"));
    strategy->setUnit(Korvel::LengthUnit::Centimeters);
    EXPECT_EQ(first.spinBox()->text(), QStringLiteral("1234.5cm"));
    // No unit: centimetres, whole, without a suffix.
    strategy->setUnit(Korvel::LengthUnit::None);
    EXPECT_EQ(second.spinBox()->text(), QStringLiteral("25"));
    // Whole centimetres cannot show 1234.5, yet the value keeps its last millimetres: a unit
    // change alters the display only.
    EXPECT_EQ(first.value(), 12345);
}
