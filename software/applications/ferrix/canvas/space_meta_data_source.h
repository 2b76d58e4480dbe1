#pragma once

#include <cstdint>
#include <vector>

#include <QtCore/QObject>
#include <QtGui/QColor>

// What lists, delegates and canvas items read of the spaces of the plan: each space's
// colour, nesting depth, the colours of the spaces around it and its place in the order of
// spaces. The engine's space metadata answers; until a project has spaces to answer for,
// every space is unknown. GUI thread only.
class SpaceMetaDataSource : public QObject
{
    Q_OBJECT

public:
    // The order of a space not in the metadata: after every real space (a project holds
    // at most 30).
    static constexpr uint32_t UNKNOWN_ORDER = 30;

    explicit SpaceMetaDataSource(QObject* parent = nullptr) : QObject(parent) {}

    // Resolved through the application palette; defaultColour() for an unknown space.
    virtual QColor colour(int32_t spaceId) const = 0;
    // Parent steps up to the root space; 0 for an unknown space.
    virtual uint32_t depth(int32_t spaceId) const = 0;
    // Position in the depth-first order of spaces; UNKNOWN_ORDER for an unknown space.
    virtual uint32_t order(int32_t spaceId) const = 0;
    // The colours of the enclosing spaces, outermost first; empty for an unknown space or
    // one at the top.
    virtual std::vector<QColor> outline(int32_t spaceId) const = 0;
    virtual QColor defaultColour() const = 0;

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

    QColor colour(int32_t) const override { return defaultColour(); }
    uint32_t depth(int32_t) const override { return 0; }
    uint32_t order(int32_t) const override { return UNKNOWN_ORDER; }
    std::vector<QColor> outline(int32_t) const override { return {}; }
    // The application palette's colour for objects without a colour of their own.
    QColor defaultColour() const override;
};
