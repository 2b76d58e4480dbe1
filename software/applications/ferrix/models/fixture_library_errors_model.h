#pragma once

#include <utility>
#include <vector>

#include <QtCore/QAbstractListModel>
#include <QtCore/QString>
#include <QtCore/QVariant>

// The problems the fixture library reported while it loaded at start-up, one row each,
// with where each arose (a FixtureLibrary::LoadErrorLocation in the annotation). Filled
// once by the engine and kept for the life of the program.
class FixtureLibraryErrorsModel : public QAbstractListModel
{
    Q_OBJECT

public:
    // A message and its annotation, as the library's message handler collects them.
    using Message = std::pair<QString, QVariant>;

    enum Role
    {
        FileRole = Qt::UserRole,
        MessageRole = Qt::UserRole + 1,
        InternalRole = Qt::UserRole + 2,
    };

    FixtureLibraryErrorsModel();

    // Replaces every row in one model reset.
    void setErrors(const std::vector<Message>& messages);
    const std::vector<Message>& messages() const { return m_messages; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    std::vector<Message> m_messages;
};
