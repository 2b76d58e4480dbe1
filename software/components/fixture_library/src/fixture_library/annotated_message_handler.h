#pragma once

#include <utility>
#include <vector>

#include <QtCore/QString>
#include <QtCore/QVariant>

// A sink for the messages of a long operation, each with an annotation that says where
// it arose (the fixture library passes a FixtureLibrary::LoadErrorLocation).
class AnnotatedMessageHandler
{
public:
    virtual ~AnnotatedMessageHandler() = default;
    // A message without an annotation; the default hands it on with an invalid one.
    virtual void report(const QString& message) { reportAnnotated(message, QVariant()); }
    virtual void reportAnnotated(const QString& message, const QVariant& annotation) = 0;
};

// The messages collected by a MultipleAnnotatedMessageHandler, in the order reported; a
// message reported without an annotation holds an invalid QVariant.
class AnnotatedMessageList
{
public:
    using Entry = std::pair<QString, QVariant>;

    const std::vector<Entry>& messages() const { return m_messages; }

protected:
    std::vector<Entry> m_messages;
};

// Keeps every message with its annotation, in the order reported, for a list to show once
// the operation has ended. One per operation, on the caller's stack.
class MultipleAnnotatedMessageHandler : public AnnotatedMessageList, public AnnotatedMessageHandler
{
public:
    MultipleAnnotatedMessageHandler() = default;
    MultipleAnnotatedMessageHandler(const MultipleAnnotatedMessageHandler&) = delete;
    MultipleAnnotatedMessageHandler& operator=(const MultipleAnnotatedMessageHandler&) = delete;

    void report(const QString& message) override { m_messages.emplace_back(message, QVariant()); }
    void reportAnnotated(const QString& message, const QVariant& annotation) override
    {
        m_messages.emplace_back(message, annotation);
    }
};
