#include "models/cloud_site_model.h"

#include <algorithm>

#include "core/natural_compare.h"

CloudSiteModel::CloudSiteModel(QObject* parent) : QAbstractListModel(parent) {}

CloudSiteModel::~CloudSiteModel() = default;

int CloudSiteModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_sites.size());
}

QVariant CloudSiteModel::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Cloud::Site& site = m_sites[size_t(index.row())];
    switch (role) {
    case Qt::DisplayRole:
        return site.name;
    case SiteIdRole:
        return site.id;
    case Qt::CheckStateRole:
        return QVariant::fromValue(site.id == m_currentSite ? Qt::Checked : Qt::Unchecked);
    default:
        return {};
    }
}

Qt::ItemFlags CloudSiteModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return QAbstractListModel::flags(index);
    return QAbstractListModel::flags(index) | Qt::ItemIsUserCheckable;
}

bool CloudSiteModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::CheckStateRole ||
        !checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return false;
    const QString& id = m_sites[size_t(index.row())].id;
    if (Qt::CheckState(value.toInt()) == Qt::Checked) {
        if (id == m_currentSite)
            return false;
        m_currentSite = id;
    } else {
        if (id != m_currentSite)
            return false;
        m_currentSite.clear();
    }
    announceCurrentSite();
    return true;
}

void CloudSiteModel::setSites(const std::vector<Cloud::Site>& sites)
{
    beginResetModel();
    m_sites = sites;
    std::sort(m_sites.begin(), m_sites.end(), [](const Cloud::Site& a, const Cloud::Site& b) {
        return naturalCompareLoose(a.name, b.name) < 0;
    });
    endResetModel();
}

void CloudSiteModel::setCurrentSite(const QString& siteId)
{
    if (siteId == m_currentSite)
        return;
    m_currentSite = siteId;
    announceCurrentSite();
}

void CloudSiteModel::announceCurrentSite()
{
    if (!m_sites.empty())
        emit dataChanged(index(0, 0), index(rowCount() - 1, 0), {Qt::CheckStateRole});
    emit currentSiteChanged(m_currentSite);
}
