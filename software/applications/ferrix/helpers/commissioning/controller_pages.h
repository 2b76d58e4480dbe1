#pragma once

#include <memory>

#include <QtCore/QPointer>
#include <QtGui/QIcon>

#include "helpers/commissioning/node_predicates.h"
#include "output/node_key.h"
#include "widgets/util/helper/helper_pages.h"

class CardButton;
class IPAddressEdit;
class IpConfigurationWidget;
class NodeConfigurationChecklist;
class NodeController;
class NodeEditor;
class NodeWatcher;
class QButtonGroup;
class QDateEdit;
class QEventLoop;
class QGridLayout;
class QLabel;
class QRadioButton;
class QTimeEdit;
class QTimer;
class ZelvoHeaderLabel;
class ZelvoSubtitleLabel;
class ZelvoTitleLabel;
class ZelvoMessageOverlayDialog;

// The pages that act on one controller (or remote device) a helper has already chosen.
// None of them changes the project.

// The controller's IPv4 settings (DHCP or address, mask and gateway, and two DNS servers),
// edited as the editor's pending copy: each entry copies the current settings; forward and
// Finish send a change (after checking it: a bad address is named in a message and its
// field marked, and the page stays); Back and Cancel drop it. Valid only with a change.
class ConfigureDeviceNetworkPage : public HelperPage
{
    Q_OBJECT

public:
    ConfigureDeviceNetworkPage(HelperWidget* helper, NodeEditor& editor);
    ~ConfigureDeviceNetworkPage() override;

    // Checks the pending address, mask and gateway; a gateway outside the subnet becomes
    // the address itself. On a fault: the message, the field marked, false.
    bool validateSettings();
    // The message text for one error bit of checkIpv4Config; empty for others.
    static QString errorText(int errorBit);

    bool isValid() const override;
    QString invalidReason() const override;
    void pageEntered() override;
    bool pageLeft(HelperLeaveReason reason) override;
    void retranslateUi() override;

    IpConfigurationWidget* ipWidget() const { return m_ip; }
    IPAddressEdit* dnsEdit(int index) const { return m_dns[index]; }
    QLabel* differentNetworkLabel() const { return m_differentNetwork; }
    QWidget* dnsBox() const { return m_dnsBox; }

protected:
    void hideEvent(QHideEvent* event) override;

private:
    void edited();
    void updateDifferentNetworkText();
    void alignLabels();

    NodeEditor& m_editor;
    ZelvoTitleLabel* m_title;
    IpConfigurationWidget* m_ip;
    QWidget* m_dnsBox;
    QLabel* m_dnsLabels[2];
    IPAddressEdit* m_dns[2];
    QLabel* m_differentNetwork;
    QPointer<ZelvoMessageOverlayDialog> m_message;
};

// What must be done to a controller before it can be used: a card per task that applies
// (security, network, firmware), each ticked when done. activated() asks the owner to fix
// the first outstanding task; it fires only for that task's card and only while the
// controller is on the local network. Valid when the checklist is complete.
class ConfigureNodeChecklistPage : public HelperPage
{
    Q_OBJECT

public:
    ConfigureNodeChecklistPage(HelperWidget* helper, NodeConfigurationChecklist& checklist, NodeWatcher& watcher);

    bool isValid() const override;
    // The first task still to do, in the words of its card; or that the controller is offline.
    QString invalidReason() const override;
    void updateIcons() override;
    void retranslateUi() override;

    // The card of task 1, 2 or 4; null for others.
    CardButton* taskButton(uint32_t task) const;
    QLabel* offlineLabel() const { return m_offline; }
    ZelvoHeaderLabel* header() const { return m_header; }

signals:
    void activated();

private:
    void onStateChanged();
    void updateTexts();
    QString offlineText() const;
    QString taskCaption(uint32_t task, bool failing) const;

    NodeConfigurationChecklist& m_checklist;
    NodeWatcher& m_watcher;
    ZelvoHeaderLabel* m_header;
    CardButton* m_buttons[3];
    QLabel* m_offline;
    QIcon m_checkmark;
    QIcon m_checkmarkActive;
};

// The controller's clock: what it shows and what it should show (refreshed every second
// while the page is shown), set automatically to the computer's time or by hand, when the
// page is left forward or with Finish. A refused setting keeps the page.
class SetNodeClockPage : public HelperPage
{
    Q_OBJECT

public:
    SetNodeClockPage(HelperWidget* helper, NodeWatcher& watcher);

    void updateTimes();

    void pageEntered() override;
    bool pageLeft(HelperLeaveReason reason) override;
    void retranslateUi() override;

    QRadioButton* automaticButton() const { return m_automatic; }
    QRadioButton* manualButton() const { return m_manual; }
    QTimeEdit* timeEdit() const { return m_timeEdit; }
    QDateEdit* dateEdit() const { return m_dateEdit; }
    ZelvoSubtitleLabel* currentTimeLabel() const { return m_currentValue; }
    ZelvoSubtitleLabel* expectedTimeLabel() const { return m_expectedValue; }
    QLabel* noteLabel() const { return m_note; }
    QWidget* noteBox() const { return m_noteBox; }
    QTimer* timer() const { return m_timer; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void onManualToggled(bool manual);

    NodeWatcher& m_watcher;
    ZelvoTitleLabel* m_title;
    QLabel* m_currentLabel;
    ZelvoSubtitleLabel* m_currentValue;
    QLabel* m_expectedLabel;
    ZelvoSubtitleLabel* m_expectedValue;
    QWidget* m_noteBox;
    QLabel* m_note;
    QRadioButton* m_automatic;
    QRadioButton* m_manual;
    QButtonGroup* m_group;
    QLabel* m_timeLabel;
    QTimeEdit* m_timeEdit;
    QLabel* m_dateLabel;
    QDateEdit* m_dateEdit;
    QTimer* m_timer;
    QPointer<ZelvoMessageOverlayDialog> m_message;
};

// Sends a firmware image to the target while the page is current, with its progress. The
// owner sets the target before showing the page and reads result() after complete(): 0
// success, 1 timed out, 2 connection failed, 3 remote error, 5 cancelled (also for a
// missing, empty or unreadable file, which is reported before anything is sent), other
// codes the table's own refusals, and NotStarted when the table would not begin the
// transfer, with notStartedReason() saying why. Leaving back or with Cancel cancels the
// transfer.
class ReloadFirmwarePage : public HelperProgressPage
{
    Q_OBJECT

public:
    // Outside the table's transfer codes: nothing was sent.
    static constexpr int NotStarted = -1;

    ReloadFirmwarePage(HelperWidget* helper, NodeController& controller, const QString& firmwarePath);

    void setTarget(const NodeKey& key) { m_target = key; }
    const NodeKey& target() const { return m_target; }
    const QString& firmwarePath() const { return m_path; }
    int result() const { return m_result; }
    // Why the last attempt did not start: the target is gone, on the wrong network or busy
    // with another transfer; null after an attempt that started.
    const QString& notStartedReason() const { return m_notStartedReason; }
    // The progress units of a file size for a target model: kilobytes, half-kilobytes for
    // the remote devices of models 109, 110 and 114.
    static uint64_t progressUnits(const NodeKey& target, int64_t size);

    void run(ProgressHandler& handler) override;
    bool pageLeft(HelperLeaveReason reason) override;

private:
    QString refusalText() const;

    NodeController& m_controller;
    NodeKey m_target;
    QString m_path;
    int m_result = 2;
    QString m_notStartedReason;
    QPointer<QEventLoop> m_loop;
};

// The outcome of a transfer: "Upload Succeeded" with Finish, or "Upload Failed" with the
// reason, Retry (Next, enabled while the target is found) and Cancel. While Retry is off a
// line under the reason says that it waits for the target.
class UploadFinishedPage : public HelperPage
{
    Q_OBJECT

public:
    UploadFinishedPage(HelperWidget* helper, NodeWatcher& watcher);

    // A failure's reason, when given, replaces the failure text of the code.
    void setResult(int result, const QString& reason = QString());
    int result() const { return m_result; }
    virtual QString successText() const { return QString(); }
    // The subtitle of a failure code; null for codes that leave the subtitle as it was.
    static QString failureText(int result);

    bool isValid() const override;
    // Retry is off while the target is gone: it waits until the target is found again.
    QString invalidReason() const override;
    void retranslateUi() override;
    ZelvoHeaderLabel* header() const { return m_header; }
    // Under the reason while Retry is off: what it waits for, as its tool tip says.
    QLabel* retryNote() const { return m_retryNote; }

protected:
    // The subtitle of a failure; null leaves the subtitle as it was. By default the
    // failure text of the result.
    virtual QString failureSubtitle() const { return failureText(m_result); }
    // Whether that subtitle already says that Retry waits for the target, so that no line
    // under it says it again.
    virtual bool subtitleSaysRetryWaits() const { return false; }

private:
    void updateTexts();
    void updateRetryNote();

    NodeWatcher& m_watcher;
    ZelvoHeaderLabel* m_header;
    QLabel* m_retryNote;
    int m_result = 3;
    QString m_reason;
};

// Waits, without blocking the interface, until its predicate holds: it tests it about
// every 10 ms while current and completes as soon as it is true. There is no time-out;
// Back and Cancel end the wait. The owner sets the texts and installs the predicate
// (replacing one, also while waiting, destroys the former) before showing the page.
class WaitForPredicatePage : public HelperProgressPage
{
    Q_OBJECT

public:
    explicit WaitForPredicatePage(HelperWidget* helper);
    ~WaitForPredicatePage() override;

    void setMainText(const QString& text) { m_mainText = text; }
    void setDetailText(const QString& text) { m_detailText = text; }
    const QString& mainText() const { return m_mainText; }
    const QString& detailText() const { return m_detailText; }
    void setPredicate(std::unique_ptr<Predicate::AbstractPredicate> predicate) { m_predicate = std::move(predicate); }
    Predicate::AbstractPredicate* predicate() const { return m_predicate.get(); }

    void run(ProgressHandler& handler) override;

private:
    QString m_mainText;
    QString m_detailText;
    std::unique_ptr<Predicate::AbstractPredicate> m_predicate;
};
