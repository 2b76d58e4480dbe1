#pragma once

#include <cstdint>

#include <QtCore/QPointer>
#include <QtCore/QString>

#include "widgets/util/helper/helper_page.h"
#include "widgets/util/helper/helper_pages.h"

class CardButton;
class ConfigureControllerHelperModel;
class InformationPopupButton;
class IPAddressEdit;
class NodeEditor;
class QComboBox;
class QLabel;
class QTimer;
class SwitchControl;
class ZelvoMessageOverlayDialog;
class ZelvoTitleLabel;

// The clock topic of the configure-controller helper: setting the time once, and the time
// server. Each entry carries the id of the helper page it opens; the time shown keeps
// running every half second while the page is shown.
class ConfigureControllerClockPage : public HelperMenuPage
{
    Q_OBJECT

public:
    static constexpr int SET_CLOCK_ITEM = 12;
    static constexpr int SNTP_ITEM = 14;

    ConfigureControllerClockPage(HelperWidget* helper, ConfigureControllerHelperModel& model);

    void retranslateUi() override;
    void updateTime();
    QTimer* timer() const { return m_timer; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void updateSntp();

    ConfigureControllerHelperModel& m_model;
    QTimer* m_timer;
};

// Whether the controller takes its time from a time server, which one and how often. The
// edit is the editor's pending settings record: Finish sends it (a refusal keeps the page
// and says that nothing changed),
// Back and Cancel drop it. Valid with a change, and never with SNTP on but no server.
class ConfigureControllerSntpPage : public HelperPage
{
    Q_OBJECT

public:
    ConfigureControllerSntpPage(HelperWidget* helper, NodeEditor& editor);

    bool isValid() const override;
    QString invalidReason() const override;
    void pageEntered() override;
    bool pageLeft(HelperLeaveReason reason) override;
    void retranslateUi() override;

    SwitchControl* sntpSwitch() const { return m_switch; }
    IPAddressEdit* serverEdit() const { return m_server; }
    QComboBox* intervalBox() const { return m_interval; }
    QLabel* serverLabel() const { return m_serverLabel; }
    // Why the last Commit changed nothing, while it is shown.
    ZelvoMessageOverlayDialog* messageOverlay() const { return m_message.data(); }

protected:
    void hideEvent(QHideEvent* event) override;

private:
    void showServerWidgets(bool shown);
    void fillIntervals();

    NodeEditor& m_editor;
    ZelvoTitleLabel* m_title;
    QLabel* m_question;
    SwitchControl* m_switch;
    QLabel* m_serverLabel;
    IPAddressEdit* m_server;
    QLabel* m_intervalLabel;
    QComboBox* m_interval;
    QPointer<ZelvoMessageOverlayDialog> m_message;
};

// The controller's internal storage: its state and size, and formatting it (asked first;
// the controller reboots afterwards, which the helper waits for on formatStarted()).
class ConfigureControllerStoragePage : public HelperPage
{
    Q_OBJECT

public:
    ConfigureControllerStoragePage(HelperWidget* helper, ConfigureControllerHelperModel& model);

    // The status line of a storage state; empty for a ready (or unknown) one.
    static QString statusText(int state);

    void pageEntered() override;
    void retranslateUi() override;
    // Asks, and on consent sends the format request; nothing visible when it cannot go.
    void format();

    QWidget* statusRow() const { return m_statusRow; }
    QLabel* statusLabel() const { return m_status; }
    InformationPopupButton* statusInfo() const { return m_statusInfo; }
    QLabel* capacityLabel() const { return m_capacity; }
    CardButton* formatCard() const { return m_format; }

signals:
    void formatStarted();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void refresh();
    void wrapFormatText();

    ConfigureControllerHelperModel& m_model;
    ZelvoTitleLabel* m_title;
    QWidget* m_statusRow;
    QLabel* m_status;
    InformationPopupButton* m_statusInfo;
    QLabel* m_capacity;
    CardButton* m_format;
    QString m_formatText;
};

// The controller's hardware watchdog and log level, edited and sent like the time server.
class ConfigureControllerAdvancedPage : public HelperPage
{
    Q_OBJECT

public:
    ConfigureControllerAdvancedPage(HelperWidget* helper, NodeEditor& editor);

    bool isValid() const override;
    QString invalidReason() const override;
    void pageEntered() override;
    bool pageLeft(HelperLeaveReason reason) override;
    void retranslateUi() override;

    SwitchControl* watchdogSwitch() const { return m_watchdog; }
    QComboBox* levelBox() const { return m_level; }
    InformationPopupButton* watchdogInfo() const { return m_watchdogInfo; }
    InformationPopupButton* levelInfo() const { return m_levelInfo; }
    // Why the last Commit changed nothing, while it is shown.
    ZelvoMessageOverlayDialog* messageOverlay() const { return m_message.data(); }

protected:
    void hideEvent(QHideEvent* event) override;

private:
    NodeEditor& m_editor;
    ZelvoTitleLabel* m_title;
    QLabel* m_watchdogQuestion;
    InformationPopupButton* m_watchdogInfo;
    SwitchControl* m_watchdog;
    QLabel* m_levelLabel;
    InformationPopupButton* m_levelInfo;
    QComboBox* m_level;
    QPointer<ZelvoMessageOverlayDialog> m_message;
};
