#include "os/crash/shared_client_info.h"

#include <cstring>

namespace shared_client_info_detail {

struct FieldRow
{
    SharedClientInfo::Field field;
    size_t offset;
    size_t size;
};

// The block's layout, in byte order.
constexpr FieldRow layout[] = {
    {SharedClientInfo::Field::ApplicationName, 0, 32},
    {SharedClientInfo::Field::DisplayName, 32, 32},
    {SharedClientInfo::Field::OrganisationName, 64, 16},
    {SharedClientInfo::Field::ProjectExtension, 80, 8},
    {SharedClientInfo::Field::ArchiveFileName, 88, 32},
    {SharedClientInfo::Field::SoftwareVersion, 120, 4},
    {SharedClientInfo::Field::SourceRevision, 124, 32},
    {SharedClientInfo::Field::Magic, 156, 4},
    {SharedClientInfo::Field::ProjectUuid, 160, 16},
    {SharedClientInfo::Field::LayoutMark, 176, 1},
    {SharedClientInfo::Field::ProjectPath, 177, 256},
    {SharedClientInfo::Field::Padding, 433, 3},
};

static_assert(layout[std::size(layout) - 1].offset + layout[std::size(layout) - 1].size == SharedClientInfo::SIZE);

} // namespace shared_client_info_detail

SharedClientInfo::Span SharedClientInfo::span(Field field)
{
    for (const auto& row : shared_client_info_detail::layout) {
        if (row.field == field)
            return {row.offset, row.size};
    }
    return {0, 0};
}

bool SharedClientInfo::writeText(Field field, const QString& text)
{
    if (!m_block)
        return false;
    const Span where = span(field);
    const QByteArray utf8 = text.toUtf8();
    if (size_t(utf8.size()) >= where.size)
        return false;
    std::memset(m_block + where.offset, 0, where.size);
    std::memcpy(m_block + where.offset, utf8.constData(), size_t(utf8.size()));
    return true;
}

QString SharedClientInfo::text(Field field) const
{
    if (!m_block)
        return {};
    const Span where = span(field);
    const char* start = reinterpret_cast<const char*>(m_block + where.offset);
    return QString::fromUtf8(start, qsizetype(strnlen(start, where.size)));
}

void SharedClientInfo::writeLaunchInfo(const LaunchInfo& info)
{
    if (!m_block)
        return;
    writeText(Field::ApplicationName, info.applicationName);
    writeText(Field::DisplayName, info.displayName);
    writeText(Field::OrganisationName, info.organisationName);
    writeText(Field::ProjectExtension, info.projectExtension);
    writeText(Field::ArchiveFileName, info.archiveFileName);

    uint8_t* version = m_block + span(Field::SoftwareVersion).offset;
    version[0] = info.versionMajor;
    version[1] = info.versionMinor;
    version[2] = info.versionPatch;
    version[3] = info.versionStage;

    // A revision too long for its field leaves it empty rather than naming another build.
    const Span revision = span(Field::SourceRevision);
    std::memset(m_block + revision.offset, 0, revision.size);
    writeText(Field::SourceRevision, info.sourceRevision);

    uint8_t* magic = m_block + span(Field::Magic).offset;
    for (int i = 0; i < 4; ++i)
        magic[i] = uint8_t(MAGIC >> (8 * i));

    m_block[span(Field::LayoutMark).offset] = LAYOUT_MARK;
    // No project is open yet.
    clearOpenProject();
}

void SharedClientInfo::clearOpenProject()
{
    if (!m_block)
        return;
    for (Field field : {Field::ProjectUuid, Field::ProjectPath}) {
        const Span where = span(field);
        std::memset(m_block + where.offset, 0, where.size);
    }
}

void SharedClientInfo::setOpenProject(const QUuid& uuid, const QString& path)
{
    if (!m_block)
        return;
    clearOpenProject();
    if (!uuid.isNull()) {
        const QByteArray bytes = uuid.toRfc4122();
        std::memcpy(m_block + span(Field::ProjectUuid).offset, bytes.constData(), 16);
    }
    if (!path.isEmpty())
        writeText(Field::ProjectPath, path);
}

QUuid SharedClientInfo::projectUuid() const
{
    if (!m_block)
        return {};
    const char* start = reinterpret_cast<const char*>(m_block + span(Field::ProjectUuid).offset);
    return QUuid::fromRfc4122(QByteArrayView(start, 16));
}

uint32_t SharedClientInfo::magic() const
{
    if (!m_block)
        return 0;
    const uint8_t* bytes = m_block + span(Field::Magic).offset;
    return uint32_t(bytes[0]) | (uint32_t(bytes[1]) << 8) | (uint32_t(bytes[2]) << 16) | (uint32_t(bytes[3]) << 24);
}

QString sharedClientInfoKey(qint64 processId)
{
    return QString::fromLatin1(SharedClientInfo::KEY_PREFIX) + QString::number(processId);
}
