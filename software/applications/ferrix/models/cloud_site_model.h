#pragma once

#include <vector>

#include <QtCore/QAbstractListModel>
#include <QtCore/QString>

#include "cloud/cloud_types.h"

// The remote sites the user's account reaches, sorted by name, of which at most one is
// chosen with its check box. Empty until the service has answered. GUI thread only.
class CloudSiteModel : public QAbstractListModel
{
    Q_OBJECT

public:
    static constexpr int SiteIdRole = Qt::UserRole + 1;

    explicit CloudSiteModel(QObject* parent = nullptr);
    ~CloudSiteModel() override;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

    void setSites(const std::vector<Cloud::Site>& sites);
    const std::vector<Cloud::Site>& sites() const { return m_sites; }
    void setCurrentSite(const QString& siteId);
    const QString& currentSite() const { return m_currentSite; }

signals:
    void currentSiteChanged(QString siteId);

private:
    void announceCurrentSite();

    std::vector<Cloud::Site> m_sites;
    QString m_currentSite;
};
