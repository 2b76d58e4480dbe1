#include <gtest/gtest.h>

#include <map>
#include <set>

#include <QtCore/QDirIterator>
#include <QtCore/QFile>
#include <QtCore/QRegularExpression>
#include <QtGui/QIcon>
#include <QtGui/QImage>
#include <QtGui/QPixmap>

#include "appengine/style/zelvo_app_theme.h"
#include "kit_test_support.h"

// Every picture the program names in its sources must be drawn in both themes. The names
// are read from the source tree at run time, so that a drawing asked for later is held to
// the same rule without this test being told of it.

namespace {

// Where a name was asked for, for the failure message.
using Requests = std::map<QString, std::set<QString>>;

struct SourceRequests
{
    Requests themeIcons;    // base names handed to the theme's icon lookups
    Requests platformIcons; // names handed to QIcon::fromTheme
    Requests files;         // resource paths of pictures
};

// The text between the parenthesis at `open` and the one that closes it.
QString argumentsFrom(const QString& text, qsizetype open)
{
    int depth = 0;
    for (qsizetype i = open; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('('))
            ++depth;
        else if (text[i] == QLatin1Char(')') && --depth == 0)
            return text.mid(open + 1, i - open - 1);
    }
    return {};
}

QStringList literalsIn(const QString& text)
{
    static const QRegularExpression literal(QStringLiteral(R"re("((?:[^"\\]|\\.)*)")re"));
    QStringList found;
    for (const QRegularExpressionMatch& match : literal.globalMatch(text))
        found.append(match.captured(1));
    return found;
}

// Stored values that name pictures of the touch panels' own resources, which the panels
// draw and this program only keeps.
bool isStationResource(const QString& path)
{
    return path.startsWith(QLatin1String("qrc:/default_clock_"));
}

void readFile(const QString& path, const QString& shown, SourceRequests& requests)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QString text = QString::fromUtf8(file.readAll());

    // ZelvoAppTheme::icon and iconPath, the lookups lower floors are handed ("themeIcon")
    // and the mode icons of the state machine: every literal in their arguments is a name
    // (the mode and state pairs are enumerators).
    static const QRegularExpression themeCall(
        QStringLiteral(R"re(\b(?:ZelvoAppTheme::icon|ZelvoAppTheme::iconPath|themeIcon|modeIcon)\s*\()re"));
    for (const QRegularExpressionMatch& match : themeCall.globalMatch(text)) {
        for (const QString& name : literalsIn(argumentsFrom(text, match.capturedEnd() - 1)))
            requests.themeIcons[name].insert(shown);
    }
    static const QRegularExpression themeProperty(
        QStringLiteral(R"re(setProperty\("themeIcon",\s*(?:QStringLiteral\()?"([^"]+)")re"));
    for (const QRegularExpressionMatch& match : themeProperty.globalMatch(text))
        requests.themeIcons[match.captured(1)].insert(shown);

    static const QRegularExpression platformCall(QStringLiteral(R"re(\bQIcon::fromTheme\s*\()re"));
    for (const QRegularExpressionMatch& match : platformCall.globalMatch(text)) {
        for (const QString& name : literalsIn(argumentsFrom(text, match.capturedEnd() - 1)))
            requests.platformIcons[name].insert(shown);
    }

    // A template ("%1") names no one file; the places that fill one in name their parts
    // to the lookups above.
    static const QRegularExpression picture(
        QStringLiteral(R"re("((?:ovnr|korvel|qrc)?:/[^"%*]+\.(?:svg|png|jpg|jpeg|gif|ico))")re"));
    for (const QRegularExpressionMatch& match : picture.globalMatch(text)) {
        if (!isStationResource(match.captured(1)))
            requests.files[match.captured(1)].insert(shown);
    }
}

// The program's own sources: tests, benchmarks and fuzz targets ask for pictures of their
// own making, such as names that must not resolve.
SourceRequests readSources()
{
    const QString root = QStringLiteral(FERRIX_TEST_SOFTWARE_SOURCE_DIR);
    SourceRequests requests;
    QDirIterator it(root, {QStringLiteral("*.cpp"), QStringLiteral("*.h"), QStringLiteral("*.qml")}, QDir::Files,
                    QDirIterator::Subdirectories);
    static const QRegularExpression skipped(QStringLiteral("/(tests|benchmarks|fuzz)/"));
    while (it.hasNext()) {
        const QString path = it.next();
        const QString shown = path.mid(root.size() + 1);
        if (!skipped.match(QLatin1Char('/') + shown).hasMatch())
            readFile(path, shown, requests);
    }
    return requests;
}

std::string askedBy(const std::set<QString>& files)
{
    QStringList list(files.begin(), files.end());
    return list.join(QStringLiteral(", ")).toStdString();
}

// The path as the program opens it: a QML "qrc:" address is a resource path.
QString openedPath(const QString& path)
{
    return path.startsWith(QLatin1String("qrc:")) ? path.mid(3) : path;
}

} // namespace

TEST(RequestedPictures, EveryPictureTheSourcesNameIsDrawnInBothThemes)
{
    const SourceRequests requests = readSources();
    // The scan must see the program's own lookups, or it checks nothing: these are asked for
    // by the main window's actions and the network view's cards.
    ASSERT_TRUE(requests.themeIcons.count(QStringLiteral("log_out"))) << FERRIX_TEST_SOFTWARE_SOURCE_DIR;
    ASSERT_TRUE(requests.themeIcons.count(QStringLiteral("cloud_connected")));
    ASSERT_TRUE(requests.files.count(QStringLiteral("ovnr:/images/kuvg4.png")));

    kit_test::forEachTheme([&](const QString& theme) {
        for (const auto& [name, where] : requests.themeIcons) {
            const QIcon icon = ZelvoAppTheme::icon(name);
            EXPECT_FALSE(icon.isNull() || icon.pixmap(24, 24).isNull())
                << "theme icon \"" << name.toStdString() << "\" is not drawn in " << theme.toStdString()
                << " (asked for in " << askedBy(where) << ")";
        }
        for (const auto& [path, where] : requests.files) {
            const QString opened = openedPath(path);
            EXPECT_FALSE(!QFile::exists(opened) || QIcon(opened).pixmap(24, 24).isNull())
                << "picture " << path.toStdString() << " is missing in " << theme.toStdString() << " (asked for in "
                << askedBy(where) << ")";
        }
    });
    // The platform's icon theme holds only the desktop's standard names (with a hyphen,
    // "edit-undo"), shown beside their text in menus; the program's own drawings come from
    // its theme, which QIcon::fromTheme does not search.
    for (const auto& [name, where] : requests.platformIcons)
        EXPECT_TRUE(name.contains(QLatin1Char('-')))
            << "\"" << name.toStdString() << "\" is asked of the platform's icon theme, which does not hold it ("
            << askedBy(where) << "); use the application theme";
}
