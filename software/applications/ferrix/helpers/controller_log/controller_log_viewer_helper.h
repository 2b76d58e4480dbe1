#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include <QtCore/QByteArray>
#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QTimer>

#include "appengine/services/helper_context.h"
#include "comms/node_watcher.h"
#include "output/node_key.h"
#include "widgets/util/helper/helper_page.h"
#include "widgets/util/helper/helper_pages.h"
#include "widgets/util/helper/helper_widget.h"

class DeviceServices;
class NodeController;
class NodeLoginPage;
class QAction;
class QPlainTextEdit;
class QTextDocument;
class QToolBar;
class ZelvoTitleLabel;

// The text lines of a controller's log, from the bytes it streamed. An entry starts at
// 0x07; bytes 3..5 hold the controller's UTC offset in minutes plus 1440 and bytes 6..14 the
// entry's time in seconds since 1970 (both hexadecimal); the message follows, up to the
// next 0x07 found from three bytes after the entry's start.
//
// Bytes are cut into entries in the order they arrived, so an entry that came in two
// chunks stays whole; each entry belongs to the chunk it started in, and later chunks are
// shown first.
class ControllerLogText
{
public:
    void append(const QByteArray& chunk);
    void clear();
    bool isEmpty() const { return m_bytes.isEmpty(); }
    const QByteArray& bytes() const { return m_bytes; }

    // Every entry's line, later chunks first; empty when the bytes hold no 0x07.
    QString render() const;
    // One entry's line head and message (the entry's bytes from its 0x07 on).
    static QString entryLine(QByteArrayView entry);

private:
    QByteArray m_bytes;
    // Where each chunk starts in m_bytes, in arrival order.
    std::vector<qsizetype> m_chunkStarts;
};

// What the log viewer shows and streams for one controller. Its two delays (rendering
// after a chunk, leaving "receiving" after a start) run on a clock that tests may replace.
class ControllerLogViewerHelperModel : public QObject
{
    Q_OBJECT

public:
    enum State
    {
        Idle = 0,
        Receiving = 1,
        Received = 2,
        Stopped = 3,
    };
    using Clock = std::function<int64_t()>;
    static constexpr int RENDER_DELAY_MS = 100;
    static constexpr int RECEIVING_DELAY_MS = 1000;

    ControllerLogViewerHelperModel(NodeController& controller, const NodeKey& key, QObject* parent = nullptr);
    ~ControllerLogViewerHelperModel() override;

    NodeWatcher& watcher() { return m_watcher; }
    NodeController& nodeController() { return m_controller; }
    int state() const { return m_state; }
    QTextDocument* document() const { return m_document; }
    QAction* clearAction() const { return m_clearAction; }
    const ControllerLogText& text() const { return m_text; }

    void setStreaming(bool on);
    void clearLog();
    void render();
    bool isEmpty() const;
    // Counts rebuilds of the document (for benchmarks and tests of coalescing).
    int renderCount() const { return m_renderCount; }

    // Milliseconds of a monotonic clock; the default is the steady clock.
    void setClock(Clock clock);
    // Runs the delays that are due by the clock; the model's timer calls it too.
    void advance();
    bool isRenderPending() const { return m_renderDue.has_value(); }

    void retranslateUi();
    void updateIcons();

    // Takes one chunk of the controller's log (what nodeLogMessage delivers).
    void receive(const NodeKey& key, const QByteArray& bytes);

signals:
    void stateChanged();

private:
    void setState(int state);
    void scheduleTimer();

    NodeController& m_controller;
    NodeWatcher m_watcher;
    int m_state = Idle;
    ControllerLogText m_text;
    QTextDocument* m_document;
    QTimer m_timer;
    Clock m_clock;
    std::optional<int64_t> m_renderDue;
    std::optional<int64_t> m_receivingDue;
    QAction* m_clearAction;
    int m_renderCount = 0;
};

// Why the log cannot be viewed, or nothing once it can.
class ControllerLogViewerStartPage : public HelperInfoPage
{
    Q_OBJECT

public:
    ControllerLogViewerStartPage(HelperWidget* helper, ControllerLogViewerHelperModel& model);

    bool isValid() const override;
    // The subtitle's words, which say why the log cannot be viewed.
    QString invalidReason() const override { return isValid() ? QString() : subtitleText(); }
    void retranslateUi() override;
    void refresh();

private:
    QString subtitleText() const;

    ControllerLogViewerHelperModel& m_model;
};

// The streamed log, with "Clear log..." above it; streaming runs while the page is current.
class ControllerLogViewerPage : public HelperPage
{
    Q_OBJECT

public:
    ControllerLogViewerPage(HelperWidget* helper, ControllerLogViewerHelperModel& model);

    void pageEntered() override;
    bool pageLeft(HelperLeaveReason reason) override;
    void retranslateUi() override;

    ZelvoTitleLabel* title() const { return m_title; }
    QToolBar* toolBar() const { return m_toolBar; }
    QPlainTextEdit* view() const { return m_view; }

private:
    void update();

    ControllerLogViewerHelperModel& m_model;
    ZelvoTitleLabel* m_title;
    QToolBar* m_toolBar;
    QPlainTextEdit* m_view;
};

// Shows the running log of the project's controller and clears it, after a login when the
// session needs one. Makes no project edit.
class ControllerLogViewerHelper : public HelperWidget
{
    Q_OBJECT

public:
    enum PageId
    {
        START_PAGE = 0,
        LOG_PAGE = 1,
        LOGIN_PAGE = 2,
    };

    using Services = DeviceServices;

    ControllerLogViewerHelper(const HelperContext<DeviceServices>& context, const QString& controllerIdentifier,
                              QWidget* parent = nullptr);
    ~ControllerLogViewerHelper() override;

    bool initialise() override;
    void retranslateUi() override;
    void updateIcons() override;

    ControllerLogViewerHelperModel& model() { return m_model; }
    ControllerLogViewerStartPage* startPage() const { return m_start; }
    ControllerLogViewerPage* logPage() const { return m_log; }
    NodeLoginPage* loginPage() const { return m_login; }

    // Asks for confirmation, then clears the log or asks for a login first.
    void confirmClear();

private:
    void followController();

    ControllerLogViewerHelperModel m_model;
    ControllerLogViewerStartPage* m_start;
    ControllerLogViewerPage* m_log;
    NodeLoginPage* m_login;
};
