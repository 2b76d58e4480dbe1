#pragma once

#include <cstdint>
#include <initializer_list>
#include <type_traits>
#include <utility>
#include <vector>

#include <QtCore/QList>
#include <QtCore/QVariant>
#include <QtCore/qcontainerfwd.h>
#include <QtCore/QtGlobal>

#include "stream/bitvector.h"

struct DateTime;
class QByteArray;
class QDate;
class QDateTime;
class QPoint;
class QPointF;
class QRect;
class QRectF;
class QSize;
class QSizeF;
class QString;
class QTime;
class QUuid;

static_assert(sizeof(long) == 8, "the extra 64-bit overloads assume an LP64 platform");

// The object input stream every persistent class reads itself from: one typed read per
// value kind, tag framing, raw bytes, the stream version and the context values handed
// down by whoever drives the load. BinaryInStream and TextInStream implement it. A read
// that runs past the end of the stream raises the stream's read error there and then, so
// a reader never goes on with values the stream does not hold.
class InStream
{
public:
    static constexpr uint16_t UNKNOWN_VERSION = 0xFFFF;

    InStream() = default;
    InStream(const InStream&) = delete;
    InStream& operator=(const InStream&) = delete;

    virtual ~InStream();
    virtual bool isOpen() const = 0;

    // The plain 64-bit aliases of this platform (int64_t, uint64_t, size_t) are `long`;
    // they share the stream form of qint64 and quint64.
    virtual InStream& operator>>(long& value);
    virtual InStream& operator>>(unsigned long& value);
    virtual InStream& operator>>(DateTime& value);
    virtual InStream& operator>>(bitvector& value);
    virtual InStream& operator>>(QStringList& value) = 0;
    virtual InStream& operator>>(QVariant& value) = 0;
    virtual InStream& operator>>(QSizeF& value) = 0;
    virtual InStream& operator>>(QSize& value) = 0;
    virtual InStream& operator>>(QRectF& value) = 0;
    virtual InStream& operator>>(QRect& value) = 0;
    virtual InStream& operator>>(QTime& value) = 0;
    virtual InStream& operator>>(QDate& value) = 0;
    virtual InStream& operator>>(QDateTime& value) = 0;
    virtual InStream& operator>>(QUuid& value) = 0;
    virtual InStream& operator>>(QByteArray& value) = 0;
    virtual InStream& operator>>(QPointF& value) = 0;
    virtual InStream& operator>>(QPoint& value) = 0;
    virtual InStream& operator>>(QString& value) = 0;
    virtual InStream& operator>>(bool& value) = 0;
    virtual InStream& operator>>(double& value) = 0;
    virtual InStream& operator>>(float& value) = 0;
    virtual InStream& operator>>(quint8& value) = 0;
    virtual InStream& operator>>(quint16& value) = 0;
    virtual InStream& operator>>(quint32& value) = 0;
    virtual InStream& operator>>(quint64& value) = 0;
    virtual InStream& operator>>(qint8& value) = 0;
    virtual InStream& operator>>(qint16& value) = 0;
    virtual InStream& operator>>(qint32& value) = 0;
    virtual InStream& operator>>(qint64& value) = 0;

    // Consumes the opening tag of the given type and raises an error if the next tag is
    // another one.
    virtual void openTag(int tag) = 0;
    virtual void closeTag(int tag) = 0;
    virtual void readRaw(char* buffer, qint64 count) = 0;
    // The type number of the next opening tag, left unconsumed.
    virtual int peekTag() = 0;

    // At least as many bytes as are still to come (an upper bound); what counts read from
    // the stream are checked against before anything is sized by them.
    virtual qint64 bytesLeft() const = 0;

    // Raises the stream's read error unless count items of at least minBytesEach bytes
    // each can still follow. Every count read from a stream goes through here.
    void checkCount(quint64 count, quint64 minBytesEach = 1) const;
    // The count of a list that follows (32-bit unless a layout says otherwise), read and
    // checked as above: how every reader takes a count before it loops, sizes or reserves
    // by it. minBytesEach is the fewest bytes one item takes in either stream form.
    template <typename Count = quint32>
    Count readCount(quint64 minBytesEach = 1)
    {
        static_assert(std::is_integral_v<Count> && std::is_unsigned_v<Count>, "a count is an unsigned number");
        Count count = 0;
        *this >> count;
        checkCount(quint64(count), minBytesEach);
        return count;
    }

    // The bytes of a block whose size the stream gives as a product (a width times a height
    // times the bytes of a pixel, a length times an element's size, planes times their
    // bytes), checked as a count is before anything of that size is made: raises the
    // stream's read error when the product overflows or is more than can still follow.
    // How every reader takes a size before it makes anything of it, as it takes a count
    // through readCount.
    quint64 checkSize(std::initializer_list<quint64> factors) const;

    // Framed values nest no deeper than this; a stream that claims more is damaged, and
    // following it would only exhaust the stack.
    static constexpr int MAX_TAG_DEPTH = 1024;

    // 0xFFFF until a header has been read, then the version stored in the stream.
    uint16_t version() const { return m_version; }
    void setVersion(uint16_t version) { m_version = version; }

    // Values that the code driving a load hands to the object readers; a null QVariant
    // for an index never set.
    QVariant contextValue(int index) const;
    void setContextValue(int index, const QVariant& value);

protected:
    // Called by the concrete forms as they consume opening and closing tags.
    void enterTag();
    void leaveTag();
    void resetTagDepth() { m_tagDepth = 0; }

private:
    uint16_t m_version = UNKNOWN_VERSION;
    int m_tagDepth = 0;
    // Few entries at scattered indexes (some far above 0xFFFF), so kept as pairs rather
    // than a list as long as the highest index.
    std::vector<std::pair<int, QVariant>> m_contextValues;
};
