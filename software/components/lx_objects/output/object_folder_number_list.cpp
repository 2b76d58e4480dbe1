#include "output/object_folder_number_list.h"

#include "stream/stream_containers.h"

InStream& readObjectFolderNumberList(InStream& in, QList<quint32>& numbers)
{
    return in >> numbers;
}

void writeObjectFolderNumberList(OutStream& out, const QList<quint32>& numbers)
{
    out << numbers;
}
