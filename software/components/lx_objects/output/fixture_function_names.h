#pragma once

#include <QtCore/QString>
#include <QtCore/QStringList>

// The names of the built-in fixture functions, indexed by function code: 0 "Intensity",
// 4 "Colour Temperature", 5 "Amber", 6 "White" among them. Codes without a built-in name
// have an empty entry. Built once, on first use, and never changed.
const QStringList& fixtureFunctionNames();
// The name of one code; empty for a code without a built-in name.
QString fixtureFunctionName(uint32_t functionId);
