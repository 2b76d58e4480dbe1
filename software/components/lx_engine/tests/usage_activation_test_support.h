#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "appengine/usage_tracker.h"
#include "archive/archive_access.h"
#include "archive/edit_context.h"
#include "archive/project_database.h"
#include "archive/typed_access.h"
#include "os/log_dispatch.h"

namespace usage_activation_test {

// A current project database that holds no usage records yet, as a project that has just
// been opened; the objects of a test are stored and committed before activation.
class ActivationFixture : public ::testing::Test
{
protected:
    void SetUp() override { open(Archive::projectArrayDescriptors()); }

    void TearDown() override { close(); }

    // Replaces the database by one with the given arrays.
    void open(const Archive::ArrayDescriptorList& arrays)
    {
        close();
        m_previous = Archive::currentDatabase();
        m_database = Archive::createDatabase(Archive::projectDatabaseDescriptor(), arrays);
        Archive::setCurrentDatabase(m_database);
    }

    void close()
    {
        if (m_database == Archive::NO_DATABASE)
            return;
        Archive::setCurrentDatabase(m_previous);
        Archive::destroyDatabase(m_database);
        m_database = Archive::NO_DATABASE;
    }

    // The project's arrays with one capacity changed.
    static Archive::ArrayDescriptorList arraysWithCapacity(Archive::ArrayId arrayId, int32_t capacity)
    {
        Archive::ArrayDescriptorList arrays = Archive::projectArrayDescriptors();
        for (Archive::ArrayDescriptor& array : arrays)
            if (array.arrayId == arrayId)
                array.capacity = capacity;
        return arrays;
    }

    // Runs f in a committed edit context.
    template <class F>
    static void inContext(F&& f)
    {
        Archive::EditContext context;
        f();
        context.commit();
    }

    // Adds a copy of the object, at the id or the first free one, in the caller's context.
    template <class T>
    static Archive::ObjectId add(const T& object, Archive::ObjectId id = Archive::INVALID_OBJECT)
    {
        auto copy = Archive::ObjectPtr<T>::fromNewObject(new T(object), 0, 0);
        Archive::add(Archive::arrayOf<T>(), id, copy);
        return id;
    }

    // Stores one object in a context of its own.
    template <class T>
    static Archive::ObjectId store(const T& object, Archive::ObjectId id = Archive::INVALID_OBJECT)
    {
        Archive::ObjectId stored = id;
        inContext([&] { stored = add(object, id); });
        return stored;
    }

    // The activation step: a context, the rebuild, the commit.
    static void activate() { inContext([] { UsageTracker::activateProject(); }); }

    static int32_t countOf(const std::map<int32_t, int32_t>& counts, int32_t feature)
    {
        const auto it = counts.find(feature);
        return it == counts.end() ? 0 : it->second;
    }
    static int32_t inUse(int32_t feature)
    {
        return countOf(UsageTracker::committedRecord<GuiFeatureUsage>()->inUseCounts, feature);
    }
    static int32_t noted(int32_t feature)
    {
        return countOf(UsageTracker::committedRecord<GuiFeatureUsage>()->notedCounts, feature);
    }

    Archive::DatabaseId m_database = Archive::NO_DATABASE;
    Archive::DatabaseId m_previous = Archive::NO_DATABASE;
};

// The runtime log lines written while it lives.
class LogCapture
{
public:
    LogCapture() { addLogSink(sink()); }
    ~LogCapture() { removeLogSink(sink()); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<std::string>& lines() const { return m_lines; }
    // The lines that contain the text.
    std::vector<std::string> linesWith(const std::string& text) const
    {
        std::vector<std::string> result;
        for (const std::string& line : m_lines)
            if (line.find(text) != std::string::npos)
                result.push_back(line);
        return result;
    }

private:
    LogSink sink() { return LogSink{&LogCapture::receive, this}; }
    static void receive(int32_t, int64_t, const char* text, void* self)
    {
        static_cast<LogCapture*>(self)->m_lines.emplace_back(text);
    }

    std::vector<std::string> m_lines;
};

} // namespace usage_activation_test
