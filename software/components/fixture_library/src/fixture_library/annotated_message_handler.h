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
    virtual void reportAnnotated(const QString& message, const QVariant& annotation) = 0;
};

// Keeps every message with its annotation, in the order reported, for a list to show.
class MultipleAnnotatedMessageHandler : public AnnotatedMessageHandler
{
public:
    void reportAnnotated(const QString& message, const QVariant& annotation) override
    {
        m_messages.emplace_back(message, annotation);
    }

    const std::vector<std::pair<QString, QVariant>>& messages() const { return m_messages; }

private:
    std::vector<std::pair<QString, QVariant>> m_messages;
};
