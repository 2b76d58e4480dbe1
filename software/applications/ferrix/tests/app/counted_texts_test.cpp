#include <gtest/gtest.h>

#include <map>
#include <set>
#include <vector>

#include <QtCore/QDirIterator>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QRegularExpression>
#include <QtCore/QXmlStreamReader>

// Every text the program counts with %n is in the shipped English translation with its
// singular and plural: a text missing there shows "1 device(s)" to the user. The texts are
// read from the sources as the translation tools read them; the folders and the file
// come from the build (COUNTED_TEXTS_SOURCE_ROOT, COUNTED_TEXTS_SHIPPED_TS).
namespace counted_texts_test {
namespace {

struct Literal
{
    qsizetype start = 0;
    QString text;
};

// The sources with comments blanked out (offsets kept) and their string literals, adjacent
// literals joined as the compiler joins them.
struct LexedSource
{
    QString code;
    std::vector<Literal> literals;
};

LexedSource lex(const QString& source)
{
    LexedSource lexed{source, {}};
    QString& code = lexed.code;
    const qsizetype size = code.size();
    qsizetype lastEnd = -1;
    for (qsizetype i = 0; i < size;) {
        const QChar c = code.at(i);
        const QChar next = i + 1 < size ? code.at(i + 1) : QChar();
        if (c == QLatin1Char('/') && next == QLatin1Char('/')) {
            while (i < size && code.at(i) != QLatin1Char('\n'))
                code[i++] = QLatin1Char(' ');
        } else if (c == QLatin1Char('/') && next == QLatin1Char('*')) {
            const qsizetype end = code.indexOf(QStringLiteral("*/"), i + 2);
            const qsizetype stop = end < 0 ? size : end + 2;
            for (; i < stop; ++i) {
                if (code.at(i) != QLatin1Char('\n'))
                    code[i] = QLatin1Char(' ');
            }
        } else if (c == QLatin1Char('R') && next == QLatin1Char('"')) {
            // A raw string: skipped whole, never a translated text here.
            const qsizetype open = code.indexOf(QLatin1Char('('), i + 2);
            if (open < 0)
                break;
            const QString closing = QLatin1Char(')') + code.mid(i + 2, open - i - 2) + QLatin1Char('"');
            const qsizetype end = code.indexOf(closing, open);
            i = end < 0 ? size : end + closing.size();
        } else if (c == QLatin1Char('\'') && i > 0 && code.at(i - 1).isLetterOrNumber()) {
            // A digit separator (10'000).
            ++i;
        } else if (c == QLatin1Char('\'')) {
            for (++i; i < size && code.at(i) != QLatin1Char('\''); ++i) {
                if (code.at(i) == QLatin1Char('\\'))
                    ++i;
            }
            ++i;
        } else if (c == QLatin1Char('"')) {
            const qsizetype start = i;
            QString text;
            for (++i; i < size && code.at(i) != QLatin1Char('"'); ++i) {
                if (code.at(i) == QLatin1Char('\\') && i + 1 < size) {
                    ++i;
                    const QChar escaped = code.at(i);
                    text += escaped == QLatin1Char('n') ? QChar(QLatin1Char('\n')) : escaped;
                    continue;
                }
                text += code.at(i);
            }
            ++i;
            const bool adjacent = lastEnd >= 0 && !lexed.literals.empty() &&
                                  code.mid(lastEnd, start - lastEnd).trimmed().isEmpty();
            if (adjacent)
                lexed.literals.back().text += text;
            else
                lexed.literals.push_back({start, text});
            lastEnd = i;
        } else {
            ++i;
        }
    }
    return lexed;
}

// The context the translation tools give a text at the offset; empty where the call hands
// the text to a helper that names its context itself.
QString contextAt(const LexedSource& source, qsizetype offset, const QString& fileName)
{
    const QString before = source.code.mid(qMax<qsizetype>(0, offset - 300), qMin<qsizetype>(offset, 300));
    static const QRegularExpression named(QStringLiteral(R"re((\w+)\(\s*"([\w:]+)"\s*,\s*$)re"));
    if (const QRegularExpressionMatch match = named.match(before); match.hasMatch())
        return match.captured(2);
    static const QRegularExpression objectTr(QStringLiteral(R"re(QObject::tr\(\s*$)re"));
    if (objectTr.match(before).hasMatch())
        return QStringLiteral("QObject");
    static const QRegularExpression qmlTr(QStringLiteral(R"re(\bqsTr\(\s*$)re"));
    if (qmlTr.match(before).hasMatch())
        return QFileInfo(fileName).completeBaseName();
    static const QRegularExpression memberTr(QStringLiteral(R"re(\b(tr|QT_TR_N?_NOOP)\(\s*$)re"));
    if (!memberTr.match(before).hasMatch())
        return QString();
    // The class of the member function the call is in: the last definition at the start of
    // a line before it.
    static const QRegularExpression definition(QStringLiteral(R"re((?m)^[\w][\w:<>,\*& ]*?\b(\w+)::~?\w+\s*\()re"));
    QString owner;
    for (QRegularExpressionMatchIterator it = definition.globalMatch(source.code.left(offset)); it.hasNext();)
        owner = it.next().captured(1);
    return owner;
}

// The counted texts of the translation file by context, those with two non-empty forms.
std::map<QString, std::set<QString>> countedTextsOf(const QString& path, QString& error)
{
    std::map<QString, std::set<QString>> texts;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error = file.errorString();
        return texts;
    }
    QXmlStreamReader xml(&file);
    QString context;
    QString source;
    int forms = 0;
    bool numerus = false;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            if (xml.name() == QLatin1String("name"))
                context = xml.readElementText();
            else if (xml.name() == QLatin1String("message")) {
                numerus = xml.attributes().value(QLatin1String("numerus")) == QLatin1String("yes");
                source.clear();
                forms = 0;
            } else if (xml.name() == QLatin1String("source"))
                source = xml.readElementText();
            else if (xml.name() == QLatin1String("numerusform") && !xml.readElementText().isEmpty())
                ++forms;
        } else if (xml.isEndElement() && xml.name() == QLatin1String("message") && numerus && forms >= 2) {
            texts[context].insert(source);
        }
    }
    if (xml.hasError())
        error = xml.errorString();
    return texts;
}

TEST(CountedTexts, EveryCountedTextHasItsSingularAndPluralInTheShippedEnglish)
{
    QString error;
    const std::map<QString, std::set<QString>> shipped = countedTextsOf(QStringLiteral(COUNTED_TEXTS_SHIPPED_TS), error);
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    std::set<QString> anyContext;
    for (const auto& [context, texts] : shipped)
        anyContext.insert(texts.begin(), texts.end());

    int counted = 0;
    QDirIterator files(QStringLiteral(COUNTED_TEXTS_SOURCE_ROOT),
                       {QStringLiteral("*.cpp"), QStringLiteral("*.h"), QStringLiteral("*.qml"), QStringLiteral("*.js")},
                       QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = files.next();
        // Tests, benchmarks and fuzzers show no text to a user.
        if (path.contains(QLatin1String("/tests/")) || path.contains(QLatin1String("/fuzz/")))
            continue;
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
        const LexedSource source = lex(QString::fromUtf8(file.readAll()));
        for (const Literal& literal : source.literals) {
            if (!literal.text.contains(QLatin1String("%n")))
                continue;
            ++counted;
            const QString context = contextAt(source, literal.start, path);
            bool found = false;
            if (context.isEmpty()) {
                found = anyContext.contains(literal.text);
            } else {
                // A class inside a namespace is known by its qualified name.
                for (const auto& [shippedContext, texts] : shipped) {
                    if ((shippedContext == context || shippedContext.endsWith(QLatin1String("::") + context)) &&
                        texts.contains(literal.text))
                        found = true;
                }
            }
            const int line = int(source.code.left(literal.start).count(QLatin1Char('\n'))) + 1;
            EXPECT_TRUE(found) << path.toStdString() << ":" << line << " context \"" << context.toStdString()
                               << "\": \"" << literal.text.toStdString() << "\"";
        }
    }
    EXPECT_GT(counted, 40) << "the sources were read";
}

// The reading of the sources itself, on a few lines that show its rules.
TEST(CountedTexts, TheSourceReaderFindsTheTextsAndTheirContexts)
{
    const QString source = QStringLiteral(
        "// tr(\"%n in a comment\")\n"
        "QString Page::text(int n)\n"
        "{\n"
        "    return tr(\"%n item(s) \"\n"
        "              \"left\", nullptr, n) + QCoreApplication::translate(\"Other\", \"%n more\", nullptr, n)\n"
        "           + QObject::tr(\"%n thing(s)\", \"\", n) + helperText(\"%n row(s)\", n) + R\"(%n raw)\";\n"
        "}\n");
    const LexedSource lexed = lex(source);
    std::vector<std::pair<QString, QString>> found;
    for (const Literal& literal : lexed.literals) {
        if (literal.text.contains(QLatin1String("%n")))
            found.emplace_back(contextAt(lexed, literal.start, QStringLiteral("page.cpp")), literal.text);
    }
    const std::vector<std::pair<QString, QString>> expected{
        {QStringLiteral("Page"), QStringLiteral("%n item(s) left")},
        {QStringLiteral("Other"), QStringLiteral("%n more")},
        {QStringLiteral("QObject"), QStringLiteral("%n thing(s)")},
        {QString(), QStringLiteral("%n row(s)")},
    };
    EXPECT_EQ(found, expected);
}

} // namespace
} // namespace counted_texts_test
