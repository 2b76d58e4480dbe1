#include "os/file_system/file_utils.h"

#include <QCoreApplication>
#include <QString>
#include <iterator>

namespace detail_file_utils {

// Indexed by QFileDevice::FileError.
constexpr const char* ErrorTexts[] = {
    QT_TRANSLATE_NOOP("FileUtils", "No error occurred"),
    QT_TRANSLATE_NOOP("FileUtils", "An error occurred when reading from the file"),
    QT_TRANSLATE_NOOP("FileUtils", "An error occurred when writing to the file"),
    QT_TRANSLATE_NOOP("FileUtils", "A fatal error occurred"),
    QT_TRANSLATE_NOOP("FileUtils", "Out of resources"),
    QT_TRANSLATE_NOOP("FileUtils", "The file could not be opened"),
    QT_TRANSLATE_NOOP("FileUtils", "The operation was aborted"),
    QT_TRANSLATE_NOOP("FileUtils", "A timeout occurred"),
    QT_TRANSLATE_NOOP("FileUtils", "An unspecified error occurred"),
    QT_TRANSLATE_NOOP("FileUtils", "The file could not be removed"),
    QT_TRANSLATE_NOOP("FileUtils", "The file could not be renamed"),
    QT_TRANSLATE_NOOP("FileUtils", "The position in the file could not be changed"),
    QT_TRANSLATE_NOOP("FileUtils", "The file could not be resized"),
    QT_TRANSLATE_NOOP("FileUtils", "The file could not be accessed"),
    QT_TRANSLATE_NOOP("FileUtils", "The file could not be copied"),
};

constexpr const char* UnknownErrorText = QT_TRANSLATE_NOOP("FileUtils", "Unknown error");

} // namespace detail_file_utils

QString FileUtils::errorString(int code)
{
    using namespace detail_file_utils;
    const char* text = code >= 0 && code < static_cast<int>(std::size(ErrorTexts)) ? ErrorTexts[code] : UnknownErrorText;
    return QCoreApplication::translate("FileUtils", text);
}
