#pragma once

class QString;

// Translated names, built on first use so that each table keeps the language in force
// then. Any number outside the table gives an empty text.
// Weekday 0 Sunday ... 6 Saturday.
const QString& dayNames(int weekday);
const QString& dayAbbreviations(int weekday);
// Month 0 January ... 11 December.
const QString& monthNames(int month);
