#pragma once

#include <memory>

#include <QtCore/QObject>

#include <boost/multi_index/member.hpp>
#include <boost/multi_index/ordered_index.hpp>
#include <boost/multi_index_container.hpp>

#include "processor/report_parser.h"

// The processor configuration of the open project: the entries of an integration report,
// found by href or by type. The engine keeps one for the life of the application and
// empties it whenever a project closes.
class NarvConfigurationManager : public QObject
{
    Q_OBJECT

public:
    struct ByHref
    {
    };
    struct ByType
    {
    };
    using Configuration = boost::multi_index_container<
        ReportObject,
        boost::multi_index::indexed_by<
            boost::multi_index::ordered_non_unique<boost::multi_index::tag<ByHref>,
                                                   boost::multi_index::member<ReportObject, QString, &ReportObject::href>>,
            boost::multi_index::ordered_non_unique<
                boost::multi_index::tag<ByType>,
                boost::multi_index::member<ReportObject, ReportObjectType, &ReportObject::type>>>>;

    explicit NarvConfigurationManager(QObject* parent = nullptr);
    ~NarvConfigurationManager() override;

    const Configuration& configuration() const { return *config; }
    // Empties the configuration without announcing it.
    void clear();

signals:
    void configurationChanged();

private:
    std::unique_ptr<Configuration> config;
};
