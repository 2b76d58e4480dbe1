#include "kinet_library/kinet_power_supply_library.h"

#include "kinet_library/kinet_roles.h"

#include <set>
#include <string>

#include <QFile>
#include <QRegularExpression>
#include <QTextStream>

#include <boost/tokenizer.hpp>

#include "archive/typed_access.h"
#include "core/natural_compare.h"

namespace {

// Splits one table line into trimmed fields: "," separates, '"' quotes, '\' escapes.
// False for a line the splitter cannot read (an unbalanced quote, a trailing escape).
bool splitTableLine(const QString& line, std::vector<QString>& fields)
{
    const std::string text = line.toStdString();
    // The splitter reads a quote left open to the end of the line as a field; such a line
    // is as damaged as one that ends in an escape, so both are refused.
    bool quoted = false;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\')
            ++i;
        else if (text[i] == '"')
            quoted = !quoted;
    }
    if (quoted)
        return false;
    using Separator = boost::escaped_list_separator<char>;
    try {
        boost::tokenizer<Separator> tokens(text, Separator('\\', ',', '"'));
        for (const std::string& token : tokens)
            fields.push_back(QString::fromStdString(token).trimmed());
    } catch (const boost::escaped_list_error&) {
        return false;
    }
    return true;
}

// The prefixes one field lists: one, an inclusive range, or none.
void addSerialPrefixes(const QString& field, std::set<uint16_t>& prefixes)
{
    static const QRegularExpression pattern(QStringLiteral("0x([0-9a-fA-F]{4,4})(?:-0x([0-9a-fA-F]{4,4}))?"));
    const QRegularExpressionMatch match = pattern.match(field);
    if (!match.hasMatch())
        return;
    const uint32_t first = match.captured(1).toUInt(nullptr, 16);
    const uint32_t last = match.capturedLength(2) > 0 ? match.captured(2).toUInt(nullptr, 16) : first;
    for (uint32_t prefix = first; prefix <= last; ++prefix)
        prefixes.insert(uint16_t(prefix));
}

} // namespace

KinetPowerSupplyLibrary::KinetPowerSupplyLibrary(const QString& resourcePath)
{
    QFile file(resourcePath);
    if (file.open(QIODevice::ReadOnly)) {
        load(file);
        file.close();
    }
}

KinetPowerSupplyLibrary::~KinetPowerSupplyLibrary() = default;

QString KinetPowerSupplyLibrary::normalisedName(const QString& name)
{
    static const QRegularExpression other(QStringLiteral("[^a-z0-9]"));
    return name.toLower().remove(other);
}

void KinetPowerSupplyLibrary::load(QIODevice& device)
{
    beginResetModel();
    m_types.clear();
    m_rowsBySerialPrefix.clear();
    m_rowsByName.clear();
    m_builtInCount = 0;

    QTextStream in(&device);
    int lineNumber = 0;
    QString line;
    while (in.readLineInto(&line)) {
        ++lineNumber;
        if (line.isEmpty() || line.startsWith(QStringLiteral("//")))
            continue;
        std::vector<QString> fields;
        if (!splitTableLine(line.trimmed(), fields)) {
            // A line the splitter cannot read costs that line only, never the library.
            qWarning("KiNET power-supply table: line %d skipped (unbalanced quote or trailing escape)", lineNumber);
            continue;
        }
        if (fields.size() < 4)
            continue;
        KinetPowerSupplyType type;
        type.name = fields[0];
        type.portCount = fields[1].toUInt();
        type.protocolVersion = uint8_t(fields[2].toUInt());
        type.chromasic = fields[3].toInt() != 0;
        std::set<uint16_t> prefixes;
        for (size_t i = 4; i < fields.size(); ++i)
            addSerialPrefixes(fields[i], prefixes);

        const QString normalised = normalisedName(type.name);
        if (m_rowsByName.count(normalised))
            continue;
        const int row = int(m_types.size());
        m_types.push_back(type);
        for (uint16_t prefix : prefixes)
            m_rowsBySerialPrefix[prefix] = row;
        m_rowsByName[normalised] = row;
    }
    m_builtInCount = int(m_types.size());
    endResetModel();
}

int KinetPowerSupplyLibrary::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_types.size());
}

const KinetPowerSupplyType* KinetPowerSupplyLibrary::typeAt(int row) const
{
    return row >= 0 && size_t(row) < m_types.size() ? &m_types[size_t(row)] : nullptr;
}

QVariant KinetPowerSupplyLibrary::data(const QModelIndex& index, int role) const
{
    const KinetPowerSupplyType* type = index.isValid() ? typeAt(index.row()) : nullptr;
    if (!type)
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case KinetRole::NameRole:
        return type->name;
    case KinetRole::PortCountRole:
        return uint(type->portCount);
    case KinetRole::ProtocolVersionRole:
        return int(type->protocolVersion);
    case KinetRole::ChromasicRole:
        return type->chromasic;
    default:
        return {};
    }
}

QModelIndex KinetPowerSupplyLibrary::find(const QString& name) const
{
    const auto found = m_rowsByName.find(normalisedName(name));
    return found == m_rowsByName.end() ? QModelIndex() : index(found->second);
}

QModelIndex KinetPowerSupplyLibrary::findBySerialPrefix(uint16_t prefix) const
{
    const auto found = m_rowsBySerialPrefix.find(prefix);
    return found == m_rowsBySerialPrefix.end() ? QModelIndex() : index(found->second);
}

void KinetPowerSupplyLibrary::addProjectTypes()
{
    auto it = Archive::iterate<KinetPowerSupply>();
    while (it.advance()) {
        KinetPowerSupplyType type;
        type.name = it->typeName();
        type.portCount = it->portCount();
        type.protocolVersion = it->protocolVersion();
        type.chromasic = it->chromasic();
        const QString normalised = normalisedName(type.name);
        if (m_rowsByName.count(normalised))
            continue;
        const int row = int(m_types.size());
        beginInsertRows(QModelIndex(), row, row);
        m_types.push_back(type);
        m_rowsByName[normalised] = row;
        endInsertRows();
    }
}

void KinetPowerSupplyLibrary::removeProjectTypes()
{
    if (int(m_types.size()) <= m_builtInCount)
        return;
    beginRemoveRows(QModelIndex(), m_builtInCount, int(m_types.size()) - 1);
    m_types.resize(size_t(m_builtInCount));
    for (auto it = m_rowsByName.begin(); it != m_rowsByName.end();) {
        if (it->second >= m_builtInCount)
            it = m_rowsByName.erase(it);
        else
            ++it;
    }
    endRemoveRows();
}

KinetPowerSupplyLibrarySortProxy::KinetPowerSupplyLibrarySortProxy(QObject* parent) : QSortFilterProxyModel(parent)
{
    sort(0, Qt::AscendingOrder);
    setDynamicSortFilter(true);
}

bool KinetPowerSupplyLibrarySortProxy::lessThan(const QModelIndex& left, const QModelIndex& right) const
{
    return naturalCompareStrict(left.data(Qt::DisplayRole).toString(), right.data(Qt::DisplayRole).toString()) < 0;
}
