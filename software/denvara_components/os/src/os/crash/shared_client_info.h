#pragma once

#include <cstddef>
#include <cstdint>

#include <QString>
#include <QUuid>

// The block of shared memory in which the application describes itself, and
// later its open project, to the crash monitor. The monitor reads it only
// after a crash, so it is written without a lock. Texts are UTF-8, zero
// padded, and stored only when strictly shorter than their field; integers
// are little-endian.
class SharedClientInfo
{
public:
    static constexpr size_t SIZE = 436;
    // The key is this prefix followed by the process id in decimal.
    static constexpr const char* KEY_PREFIX = "SvgocsMRYql_";
    // "Dolk" read from the highest byte.
    static constexpr uint32_t MAGIC = 0x446F6C6B;
    static constexpr uint8_t LAYOUT_MARK = 2;

    enum class Field
    {
        ApplicationName,
        DisplayName,
        OrganisationName,
        ProjectExtension,
        ArchiveFileName,
        SoftwareVersion,
        SourceRevision,
        Magic,
        ProjectUuid,
        LayoutMark,
        ProjectPath,
        Padding,
    };

    struct Span
    {
        size_t offset;
        size_t size;
    };
    static Span span(Field field);

    // What the application writes once it has launched.
    struct LaunchInfo
    {
        QString applicationName;  // the name set on the application object
        QString displayName;      // the product's display name
        QString organisationName;
        QString projectExtension; // e.g. "vnproj"
        QString archiveFileName;  // the archive content file in a project, "archive.dolk"
        uint8_t versionMajor = 0;
        uint8_t versionMinor = 0;
        uint8_t versionPatch = 0;
        uint8_t versionStage = 0;
        QString sourceRevision;
    };

    // A view of the block's bytes; with null every write does nothing and
    // every read gives an empty value.
    explicit SharedClientInfo(uint8_t* block) : m_block(block) {}

    bool isValid() const { return m_block != nullptr; }

    // Writes every field up to and including the layout mark (the source revision is
    // cleared first) and clears the project fields.
    void writeLaunchInfo(const LaunchInfo& info);
    // Clears the project fields and writes them again; a null UUID or an empty
    // path leaves its field zero.
    void setOpenProject(const QUuid& uuid, const QString& path);
    void clearOpenProject();

    // False (field unchanged) when the text does not fit.
    bool writeText(Field field, const QString& text);
    QString text(Field field) const;
    QUuid projectUuid() const;
    uint32_t magic() const;

private:
    uint8_t* m_block;
};

// The key of a process's block.
QString sharedClientInfoKey(qint64 processId);
