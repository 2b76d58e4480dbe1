#pragma once

#include <vector>

#include <QtCore/QObject>
#include <QtGui/QColor>

#include "archive/archive_ids.h"

// What lists, delegates and canvas items read of the spaces of the plan: each space's
// colour, nesting depth, the colours of the spaces around it and its place in the order of
// spaces. The engine's SpaceMetaData answers; tests and the time before a project is open
// use other answers. GUI thread only.
class SpaceMetaDataSource : public QObject
{
    Q_OBJECT

public:
    // The order of a space not in the metadata: past the last of the 30 spaces a project
    // can hold, so it sorts after every real space.
    static constexpr int UNKNOWN_ORDER = 30;

    explicit SpaceMetaDataSource(QObject* parent = nullptr) : QObject(parent) {}

    // Resolved through the application palette; invalid for a space not in the metadata.
    virtual QColor colour(Archive::ObjectId spaceId) const = 0;
    // The colours of the enclosing spaces, outermost first; empty for the project space and
    // for a space not in the metadata.
    virtual const std::vector<QColor>& parentColours(Archive::ObjectId spaceId) const = 0;
    // Position in the depth-first order of spaces; UNKNOWN_ORDER for a space not in the metadata.
    virtual int order(Archive::ObjectId spaceId) const = 0;
    // The spaces on the path up to the project space, both included (1 for the project
    // space); 0 for a space not in the metadata.
    virtual int depth(Archive::ObjectId spaceId) const = 0;
    // What lists show for an object outside every known space: the colour of an object
    // without a colour of its own.
    virtual QColor defaultColour() const;

signals:
    // After the colours of the spaces were recomputed.
    void coloursChanged();
    // After the order of the spaces was recomputed.
    void orderChanged();
};

// The answers while nothing is known of any space.
class NoSpaceMetaData : public SpaceMetaDataSource
{
    Q_OBJECT

public:
    using SpaceMetaDataSource::SpaceMetaDataSource;

    QColor colour(Archive::ObjectId) const override { return {}; }
    const std::vector<QColor>& parentColours(Archive::ObjectId) const override;
    int order(Archive::ObjectId) const override { return UNKNOWN_ORDER; }
    int depth(Archive::ObjectId) const override { return 0; }
};
