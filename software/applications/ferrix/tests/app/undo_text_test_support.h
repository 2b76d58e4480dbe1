#pragma once

#include <gtest/gtest.h>

#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtGui/QAction>

#include "korvel_widgets/commands/undo_manager.h"

// The one capitalisation of the program's undo texts, which most of them had: title case.
// Each word starts with a capital but for the short joining words after the first (a, and,
// of, to, ...); a quoted name, a placeholder and a word with capitals of its own ("sACN")
// stand as they are.
namespace undo_text_test {

inline ::testing::AssertionResult inTitleCase(const QString& text)
{
    static const QSet<QString> joining = {QStringLiteral("a"),    QStringLiteral("an"),  QStringLiteral("the"),
                                          QStringLiteral("and"),  QStringLiteral("or"),  QStringLiteral("of"),
                                          QStringLiteral("to"),   QStringLiteral("for"), QStringLiteral("from"),
                                          QStringLiteral("in"),   QStringLiteral("on"),  QStringLiteral("with"),
                                          QStringLiteral("by"),   QStringLiteral("at"),  QStringLiteral("as"),
                                          QStringLiteral("into")};
    const QStringList words = text.split(QLatin1Char(' '));
    bool quoted = false;
    for (int i = 0; i < words.size(); ++i) {
        const QString& word = words[i];
        if (word.startsWith(QLatin1Char('\'')) || word.startsWith(QLatin1Char('"')))
            quoted = true;
        const bool asItStands = quoted || word.isEmpty() || word.contains(QLatin1Char('%')) || !word[0].isLetter()
                                || word.mid(1) != word.mid(1).toLower();
        if (word.endsWith(QLatin1Char('\'')) || word.endsWith(QLatin1Char('"')))
            quoted = false;
        if (asItStands)
            continue;
        const QString bare = word.endsWith(QLatin1Char(':')) ? word.chopped(1) : word;
        const bool small = i > 0 && joining.contains(bare.toLower());
        if (small ? bare != bare.toLower() : !word[0].isUpper())
            return ::testing::AssertionFailure() << '"' << text.toStdString() << "\" at \"" << word.toStdString() << '"';
    }
    return ::testing::AssertionSuccess();
}

// The window's Undo action offers the step by its text, which keeps the one capitalisation.
inline ::testing::AssertionResult undoOffers(const UndoManager& undo, const QString& step)
{
    const QString offered = undo.undoAction() ? undo.undoAction()->text() : QString();
    if (offered != QStringLiteral("Undo ") + step)
        return ::testing::AssertionFailure() << "Undo offers \"" << offered.toStdString() << '"';
    return inTitleCase(step);
}

} // namespace undo_text_test
