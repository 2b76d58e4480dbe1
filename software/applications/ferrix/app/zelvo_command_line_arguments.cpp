/*
 * Declares the program's options to a QCommandLineParser and reads their values back from it on
 * request. Both constructors register the options through setUp, since the parser knows only what
 * was added before it runs. The project path alone is worked out during parsing and stored.
 */
#include "app/zelvo_command_line_arguments.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace {

// Takes and returns a copy, so the flag is set before setUp hands the option to the parser, which
// keeps its own copy.
QCommandLineOption hiddenOption(QCommandLineOption option)
{
    option.setFlags(QCommandLineOption::HiddenFromHelp);
    return option;
}

} // namespace

ZelvoCommandLineArguments::ZelvoCommandLineArguments()
    : m_developer({QStringLiteral("d"), QStringLiteral("developer")},
                  QCoreApplication::translate("ZelvoCommandLineArguments", "Enable developer mode.")),
      m_language(QStringLiteral("lang"),
                 QCoreApplication::translate("ZelvoCommandLineArguments", "An IETF BCP 47 language tag e.g. en-GB."),
                 QStringLiteral("tag")),
      m_flavour(hiddenOption(QCommandLineOption(
          {QStringLiteral("f"), QStringLiteral("flavour")},
          QCoreApplication::translate("ZelvoCommandLineArguments", "Enable flavour <flavour>."),
          QStringLiteral("flavour")))),
      m_themeRcc(hiddenOption(QCommandLineOption(
          QStringLiteral("theme_rcc"),
          QCoreApplication::translate("ZelvoCommandLineArguments", "<path> to theme override RCC file."),
          QStringLiteral("path"))))
{
    setUp();
}

ZelvoCommandLineArguments::ZelvoCommandLineArguments(const QCoreApplication& application)
    : ZelvoCommandLineArguments()
{
    m_parser.process(application);
    // Reached only with a valid command line, as process ends the program otherwise.
    resolveProjectFile();
}

void ZelvoCommandLineArguments::setUp()
{
    m_parser.addHelpOption();
    m_parser.addPositionalArgument(
        QStringLiteral("project"), QCoreApplication::translate("ZelvoCommandLineArguments", "Project file to open."),
        QString());
    m_parser.addOption(m_developer);
    m_parser.addOption(m_language);
    m_parser.addOption(m_flavour);
    m_parser.addOption(m_themeRcc);
}

bool ZelvoCommandLineArguments::parse(const QStringList& arguments)
{
    const bool parsed = m_parser.parse(arguments);
    // Runs after a failed parse too, so a path from an earlier list does not linger.
    resolveProjectFile();
    return parsed;
}

bool ZelvoCommandLineArguments::developer() const
{
    return m_parser.isSet(m_developer);
}

QString ZelvoCommandLineArguments::language() const
{
    QString tag = m_parser.value(m_language);
    tag.replace(QLatin1Char('-'), QLatin1Char('_'));
    return tag;
}

QString ZelvoCommandLineArguments::flavour() const
{
    // Empty when absent, and the last value if repeated. Developer mode is not checked here.
    return m_parser.value(m_flavour);
}

QString ZelvoCommandLineArguments::themeRcc() const
{
    return m_parser.value(m_themeRcc);
}

void ZelvoCommandLineArguments::resolveProjectFile()
{
    const QStringList positional = m_parser.positionalArguments();
    const QString path = positional.isEmpty() ? QString() : positional.first();
    // An empty argument counts as no project. Started in /tmp, "shows/a" becomes "/tmp/shows/a";
    // the file need not exist.
    m_projectFile = path.isEmpty() ? QString() : QFileInfo(path).absoluteFilePath();
}
