#include "models/fixture_library_errors_model.h"

#include "fixture_library/fixture_library.h"

namespace fixture_library_errors_model_detail {

// Read afresh for every role; an annotation of another type goes through Qt's
// conversions, and one that does not convert is a file problem without a name.
FixtureLibrary::LoadErrorLocation locationOf(const QVariant& annotation)
{
    const QMetaType type = QMetaType::fromType<FixtureLibrary::LoadErrorLocation>();
    if (annotation.metaType() == type)
        return annotation.value<FixtureLibrary::LoadErrorLocation>();
    QVariant converted = annotation;
    if (annotation.isValid() && converted.convert(type))
        return converted.value<FixtureLibrary::LoadErrorLocation>();
    return {};
}

} // namespace fixture_library_errors_model_detail

FixtureLibraryErrorsModel::FixtureLibraryErrorsModel() : QAbstractListModel(nullptr) {}

void FixtureLibraryErrorsModel::setErrors(const std::vector<Message>& messages)
{
    beginResetModel();
    m_messages = messages;
    endResetModel();
}

int FixtureLibraryErrorsModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_messages.size());
}

QVariant FixtureLibraryErrorsModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || !checkIndex(index, CheckIndexOption::IndexIsValid))
        return {};
    const Message& message = m_messages[size_t(index.row())];
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole: {
        const auto location = fixture_library_errors_model_detail::locationOf(message.second);
        return location.internal ? tr("Internal error: %1").arg(location.location) : location.location;
    }
    case FileRole: {
        const auto location = fixture_library_errors_model_detail::locationOf(message.second);
        return location.internal ? QVariant() : QVariant(location.location);
    }
    case MessageRole:
        return message.first;
    case InternalRole:
        return fixture_library_errors_model_detail::locationOf(message.second).internal;
    default:
        return {};
    }
}
