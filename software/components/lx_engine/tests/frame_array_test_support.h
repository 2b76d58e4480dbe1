#pragma once

// A project database with CMY fixtures placed on a pixel matrix, a frame array and a
// timeline whose one element renders into it, for the frame-array renderers' tests.

#include <gtest/gtest.h>

#include <vector>

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include "archive/archive_access.h"
#include "archive/edit_context.h"
#include "archive/project_database.h"
#include "archive/typed_access.h"
#include "framebuilding/frame_array_files.h"
#include "framebuilding/timeline_builder.h"
#include "output/fix_or_group_key.h"
#include "output/fixture.h"
#include "output/fixture_element.h"
#include "output/fixture_model.h"
#include "output/frame_array.h"
#include "output/pixel_matrix.h"
#include "programming/timeline.h"

namespace frame_array_test {

template <class T>
void addObject(Archive::ObjectId id, T* object)
{
    auto handle = Archive::ObjectPtr<T>::fromNewObject(object);
    Archive::add(T::ARRAY_ID, id, handle);
}

inline Parameter rangeParameter(uint16_t low, uint16_t high, bool inverted = false)
{
    Parameter p;
    p.ranges.push_back(ParamRange(low, high, QString(), inverted ? ParamRange::Inverted : 0));
    return p;
}

// An element type mixing colour through cyan, magenta and yellow with the given ranges.
inline FixtureModelElement cmyElement(ParamRange cyan, ParamRange magenta, ParamRange yellow,
                                      uint16_t flags = FixtureModelElement::CmyMixing)
{
    FixtureModelElement e;
    e.flags = flags;
    Parameter c, m, y;
    c.ranges = {cyan};
    m.ranges = {magenta};
    y.ranges = {yellow};
    e.parameters[FixtureModelElement::Cyan] = c;
    e.parameters[FixtureModelElement::Magenta] = m;
    e.parameters[FixtureModelElement::Yellow] = y;
    return e;
}

class FrameArrayDatabase : public ::testing::Test
{
protected:
    static constexpr Archive::ObjectId MATRIX_ID = 2;
    static constexpr Archive::ObjectId FRAME_ARRAY_ID = 3;
    static constexpr Archive::ObjectId TIMELINE_ID = 4;
    // The full-range type.
    static constexpr Archive::ObjectId FULL_TYPE = 1;

    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_previous = Archive::currentDatabase();
        m_database = Archive::createDatabase(Archive::projectDatabaseDescriptor(), Archive::projectArrayDescriptors());
        Archive::setCurrentDatabase(m_database);
        FrameArrayFiles::closeAll();
        TimelineBuilder::initialise(m_dir.path());
        m_folder = TimelineBuilder::folder();
    }

    void TearDown() override
    {
        TimelineBuilder::shutdown();
        FrameArrayFiles::closeAll();
        Archive::setCurrentDatabase(m_previous);
        Archive::destroyDatabase(m_database);
    }

    static void addType(Archive::ObjectId id, const FixtureModelElement& element)
    {
        auto* model = new FixtureModel();
        model->elements.push_back(element);
        addObject(id, model);
    }

    // A fixture of one element of the type.
    static void addFixture(Archive::ObjectId fixtureId, Archive::ObjectId typeId, Archive::ObjectId elementId)
    {
        auto* fixture = new Fixture();
        fixture->fixtureType = typeId;
        fixture->elementIds = {elementId};
        addObject(fixtureId, fixture);
        auto* element = new FixtureElement();
        element->set(fixtureId, 0);
        addObject(elementId, element);
    }

    // A width x height matrix with one full-range element at every pixel, a frame array and
    // a timeline whose element 0 of the kind renders into it. Fixture ids from 10,
    // element ids from 100, pixel by pixel in row order. The kind is named for the reader;
    // the value carries it.
    void buildMatrix(int width, int height, int32_t /*kind*/, const ParameterValue& value, int32_t durationMs = 10000)
    {
        Archive::EditContext context;
        addType(FULL_TYPE, cmyElement(ParamRange(0, 255), ParamRange(0, 255), ParamRange(0, 255)));
        auto* matrix = new PixelMatrix();
        matrix->setSize(QSize(width, height));
        int n = 0;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x, ++n) {
                addFixture(Archive::ObjectId(10 + n), FULL_TYPE, Archive::ObjectId(100 + n));
                matrix->addFixture(PixmatFixtureInfo(uint32_t(10 + n), uint32_t(100 + n), QPoint(x, y)));
            }
        addObject(MATRIX_ID, matrix);
        auto* frameArray = new FrameArray(FrameArray::PIXEL_MATRIX_ARRAY, MATRIX_ID);
        addObject(FRAME_ARRAY_ID, frameArray);
        auto* timeline = new Timeline();
        timeline->setLength(100000);
        TimelineEl el;
        el.value = value;
        el.linkedRows.insert(FixOrGroupKey::make(FixOrGroupKey::Kind::PixelMatrix, uint16_t(MATRIX_ID)));
        TimelineChangeKeys keys;
        timeline->addElement(el, 0, durationMs, 0, 0, 0, int32_t(FRAME_ARRAY_ID), keys);
        addObject(TIMELINE_ID, timeline);
        context.commit();
    }

    QString mainFile() const
    {
        return FrameArrayFiles::fileName(m_folder, Archive::get<FrameArray>(FRAME_ARRAY_ID)->fileUuid(-1), false);
    }

    QByteArray mainBytes() const
    {
        QFile file(mainFile());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    const Timeline& timeline() const
    {
        m_timeline = Archive::get<Timeline>(TIMELINE_ID);
        return *m_timeline;
    }

    QTemporaryDir m_dir;
    QString m_folder;
    Archive::DatabaseId m_database = Archive::NO_DATABASE;
    Archive::DatabaseId m_previous = Archive::NO_DATABASE;
    mutable Archive::ConstObjectPtr<Timeline> m_timeline;
};

} // namespace frame_array_test
