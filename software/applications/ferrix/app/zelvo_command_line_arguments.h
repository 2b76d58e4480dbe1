#pragma once

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QString>
#include <QStringList>

class QCoreApplication;

// The program's command line, read once while the application object is constructed:
// developer mode, a language, an edition and a theme override (the last two hidden from
// the help and honoured only in developer mode) and the project file to open.
//
// The application constructor lets QCommandLineParser::process end the process on an
// unknown option, a missing value or --help. Tests parse an argument list instead.
class ZelvoCommandLineArguments
{
public:
    // Parses the application's arguments; ends the process on errors and on --help.
    explicit ZelvoCommandLineArguments(const QCoreApplication& application);
    // Parses the given list (first entry: the program) without ending the process; false
    // with the parser's error text when it is not a valid command line.
    ZelvoCommandLineArguments();
    bool parse(const QStringList& arguments);

    bool developer() const;
    // The "lang" value with every "-" replaced by "_"; empty when absent.
    QString language() const;
    QString flavour() const;
    QString themeRcc() const;
    // The first positional argument; the others are ignored. A relative path is taken
    // from the folder the program was started in, fixed when the line is parsed: the
    // launch later makes the application's own folder the current one.
    QString projectFile() const { return m_projectFile; }

    QString errorText() const { return m_parser.errorText(); }
    QString helpText() const { return m_parser.helpText(); }

private:
    void setUp();
    void resolveProjectFile();

    QCommandLineOption m_developer;
    QCommandLineOption m_language;
    QCommandLineOption m_flavour;
    QCommandLineOption m_themeRcc;
    QCommandLineParser m_parser;
    QString m_projectFile;
};
