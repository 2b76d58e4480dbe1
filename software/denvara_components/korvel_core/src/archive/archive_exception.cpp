/*
 * Gives the object database its error type: a code with the object, array and database ids it
 * concerns. The code becomes text in two ways: what() formats the numbers in fixed English, while
 * errorMessage looks up a sentence that went through Qt's translator. raiseAsFileDamage works
 * inside a catch handler and turns unrelated exceptions into a file open error that carries their
 * text as damage.
 */
#include "archive/archive_exception.h"

#include <cstdio>
#include <exception>
#include <map>
#include <new>

#include <QObject>

#include "stream/version_exception.h"

namespace Archive {

namespace detail_archive_exception {

struct ErrorText
{
    int32_t code;
    const char* text;
};

// The message of every code. Some texts repeat on purpose: later codes reused
// earlier wording, and saved translations depend on the texts as they stand.
constexpr ErrorText ErrorTexts[] = {
    {0, QT_TR_NOOP("Internal error")},
    {1, QT_TR_NOOP("Commit failure")},
    {2, QT_TR_NOOP("Database already present")},
    {3, QT_TR_NOOP("Database not present")},
    {4, QT_TR_NOOP("Database not initialised")},
    {5, QT_TR_NOOP("File open error")},
    {6, QT_TR_NOOP("Unknown array")},
    {7, QT_TR_NOOP("File save error")},
    {8, QT_TR_NOOP("Array not present")},
    {9, QT_TR_NOOP("Array load error")},
    {10, QT_TR_NOOP("Recover ID failed")},
    {11, QT_TR_NOOP("Swap error")},
    {12, QT_TR_NOOP("Find error")},
    {13, QT_TR_NOOP("Edit transaction already started")},
    {14, QT_TR_NOOP("Edit transaction not started")},
    {15, QT_TR_NOOP("Edit transaction calling transponders")},
    {16, QT_TR_NOOP("ID allocation failed on add")},
    {17, QT_TR_NOOP("Added object already exists")},
    {18, QT_TR_NOOP("Sequence number mismatch on add")},
    {19, QT_TR_NOOP("Removed invalid object")},
    {20, QT_TR_NOOP("Sequence number mismatch on remove")},
    {21, QT_TR_NOOP("Restored object has pending edits")},
    {22, QT_TR_NOOP("Restored object already exists")},
    {23, QT_TR_NOOP("Restored invalid object")},
    {24, QT_TR_NOOP("ID allocation failed on restore")},
    {25, QT_TR_NOOP("Replaced object has pending edits")},
    {26, QT_TR_NOOP("Replaced invalid object")},
    {27, QT_TR_NOOP("Sequence number mismatch on replace")},
    {28, QT_TR_NOOP("Directory number already used")},
    {29, QT_TR_NOOP("Restored invalid object")},
    {30, QT_TR_NOOP("Directory number already used")},
    {31, QT_TR_NOOP("Directory number not used")},
    {32, QT_TR_NOOP("Archive object not already present")},
    {33, QT_TR_NOOP("Not recording edits")},
};

// Filled once, on first use, so that the texts pass through the translator.
const std::map<int32_t, QString>& messageTable()
{
    // The translator must be installed before the first call: the texts are translated once and
    // keep that language afterwards.
    static const std::map<int32_t, QString> table = [] {
        std::map<int32_t, QString> messages;
        for (const ErrorText& entry : ErrorTexts)
            messages.emplace(entry.code, QObject::tr(entry.text));
        return messages;
    }();
    return table;
}

} // namespace detail_archive_exception

// The base gets an empty text because what() builds the message from the fields when asked.
archive_exception::archive_exception(int32_t code, ObjectId objectId, ArrayId arrayId, DatabaseId databaseId)
    : std::runtime_error("")
    , m_code(code)
    , m_databaseId(databaseId)
    , m_arrayId(arrayId)
    , m_objectId(objectId)
{
}

archive_exception::archive_exception(const archive_exception& other) = default;
archive_exception& archive_exception::operator=(const archive_exception& other) = default;
archive_exception::~archive_exception() = default;

// The returned text belongs to this exception and lasts until the next what() call on it or its
// destruction. Ids print as unsigned, so a database id of -1 shows as 4294967295; even the longest
// values fit the buffer.
const char* archive_exception::what() const noexcept
{
    char buffer[128];
    std::snprintf(buffer, sizeof buffer, "Archive error %d (ObjId %u, ArrayId %u, dbId %u)", m_code,
                  static_cast<unsigned>(m_objectId), static_cast<unsigned>(m_arrayId),
                  static_cast<unsigned>(m_databaseId));
    try {
        m_description = buffer;
    } catch (...) {
        // Storing the text may allocate, and an exception leaving a noexcept function would end
        // the process.
        return "Archive error";
    }
    return m_description.c_str();
}

// Call only while an exception is being handled: the bare throw below ends the process when there
// is none.
void raiseAsFileDamage(DatabaseId databaseId, ArrayId arrayId)
{
    archive_exception damage(ErrorCode::FileOpenError, INVALID_OBJECT, arrayId, databaseId);
    try {
        throw;
    } catch (const archive_exception&) {
        // Keeps its own code and ids; the arguments are not applied. This handler must precede the
        // std::exception one, which would also match.
        throw;
    } catch (const version_exception&) {
        throw;
    } catch (const std::bad_alloc&) {
        damage.setDamage(OutOfMemoryDamage);
    } catch (const std::exception& error) {
        damage.setDamage(error.what());
    } catch (...) {
    }
    // An exception not derived from std::exception arrives here with no damage text set.
    throw damage;
}

QString errorMessage(int32_t code)
{
    const auto& table = detail_archive_exception::messageTable();
    const auto it = table.find(code);
    // Codes outside the table, such as 34, end here.
    if (it == table.end())
        return QObject::tr("Unknown error");
    return it->second;
}

} // namespace Archive
