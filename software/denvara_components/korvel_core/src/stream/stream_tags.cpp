/*
 * Holds the table that pairs each stream value kind's number with its registered name and hands it
 * out as a view. The table has static storage, so the returned span stays valid for the whole run.
 */
#include "stream/stream_tags.h"

namespace StreamTag {

namespace names {
// Position and tag part ways after Uuid: Pair has tag 16 but sits at index 15, as no entry has tag
// 15. Look entries up by their tag field, not by index.
constexpr KindName kValueKindNames[] = {
    {Int32, "int32"},       {Int16, "int16"},         {Int8, "int8"},
    {UInt32, "uint32"},     {UInt16, "uint16"},       {UInt8, "uint8"},
    {Vector, "vector"},     {List, "list"},           {Map, "map"},
    {Set, "set"},           {Float, "float"},         {Double, "double"},
    {Bool, "bool"},         {String, "string"},       {Uuid, "QUuid"},
    {Pair, "pair"},         {Point, "QPoint"},        {Null, "NULL"},           {Bitset, "bitset"},
    {Hash, "QHash"},        {ByteArray, "QByteArray"}, {QtDateTime, "QDateTime"},
    {QtDate, "QDate"},      {Bitvector, "bitvector"}, {QtTime, "QTime"},
    {Rect, "QRect"},        {Size, "QSize"},          {UInt64, "uint64"},
    {PointF, "QPointF"},    {SizeF, "QSizeF"},        {QtList, "QList"},
    {Variant, "QVariant"},  {StringList, "QStringList"}, {Array, "array"},
    {DateTime, "DateTime"}, {Int64, "int64"},         {Optional, "optional"},
    {RectF, "QRectF"},      {StdVariant, "variant"},
};
} // namespace names

std::span<const KindName> valueKindNames()
{
    return names::kValueKindNames;
}

} // namespace StreamTag
