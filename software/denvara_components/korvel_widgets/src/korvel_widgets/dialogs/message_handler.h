#pragma once

#include <QString>
#include <QVariant>

// The sink to which long operations report problems for the user.
class MessageHandler
{
public:
    virtual ~MessageHandler() = default;
    virtual void report(const QString& message) = 0;
    // The leading argument is for handlers that annotate messages; this one ignores it.
    virtual void report(const QVariant& annotation, const QString& message);
};

// Shows each report in a modal message box over the active window: the title, the text,
// and the reported message as informative text.
class MessageBoxMessageHandler : public MessageHandler
{
public:
    MessageBoxMessageHandler(const QString& title, const QString& text) : m_title(title), m_text(text) {}

    using MessageHandler::report;
    void report(const QString& message) override;

    const QString& title() const { return m_title; }
    const QString& text() const { return m_text; }
    void setText(const QString& text) { m_text = text; }

private:
    QString m_title;
    QString m_text;
};
