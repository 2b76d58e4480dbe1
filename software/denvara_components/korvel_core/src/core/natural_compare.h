#pragma once

#include <QtCore/QString>

// Natural order of names shown in lists: runs of digits compare as numbers (or, after a
// leading zero, digit by digit as fractions), white space that both texts hold at the same
// place is skipped, and letter case matters or not as the caller says.
//
// The answer is -1 when a sorts before b, 0 when the two are equal in natural order and 1
// when a sorts after b. Texts end at their end or at a null character, which sorts below
// every other character, so a prefix sorts first.

enum class NaturalCase
{
    // Compare the upper-case forms of the characters.
    Insensitive = 0,
    // Compare the characters themselves.
    Sensitive = 1,
};

// Any mode other than 0 compares as case-sensitive.
int naturalCompare(const QString& a, const QString& b, int caseMode);
// Letter case matters.
int naturalCompareStrict(const QString& a, const QString& b);
// Letter case is ignored.
int naturalCompareLoose(const QString& a, const QString& b);
