#pragma once

#include <QtCore/QList>
#include <QtCore/QtGlobal>

class InStream;
class OutStream;

// The list of 32-bit numbers that ends an object folder's stream form: a QList value
// (tag 31) of uint32. The reader replaces what the list held.
InStream& readObjectFolderNumberList(InStream& in, QList<quint32>& numbers);
void writeObjectFolderNumberList(OutStream& out, const QList<quint32>& numbers);
