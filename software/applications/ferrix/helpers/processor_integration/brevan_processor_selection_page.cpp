/*
 * Keeps three things in step: the check mark in the list's proxy model, the processor serial in
 * the wizard's shared model, and what the page shows. A check the user makes goes through
 * onCheckedProcessorChanged into the shared model, and pageEntered carries the stored serial back
 * the other way. Row changes and the controller's status both end in a choice between card and
 * list, made from the two flags on the card. invalidReason reads the same flags, so they are set
 * before validityChanged goes out.
 */
#include "helpers/processor_integration/brevan_processor_selection_page.h"

#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QListView>

#include "helpers/processor_integration/brevan_processor_integration_helper_model.h"
#include "helpers/processor_integration/missing_hardware_card_label.h"
#include "korvel_widgets/widgets/shrink_wrapped_views.h"
#include "models/brevan_processor_integration_proxy_model.h"
#include "widgets/style/checked_item_delegate.h"
#include "widgets/zelvo_header_label.h"

BrevanProcessorSelectionPage::BrevanProcessorSelectionPage(HelperWidget* helper, int requireOnlineProcessor,
                                                           BrevanProcessorIntegrationHelperModel& model)
    : HelperPage(helper)
    , m_model(model)
    , m_requireOnlineProcessor(requireOnlineProcessor)
    , m_listModel(new BrevanProcessorIntegrationProxyModel(*model.processorTableModel(), this))
{
    setObjectName(QStringLiteral("BrevanProcessorSelectionPage"));
    connect(m_listModel, &BrevanProcessorIntegrationProxyModel::checkedProcessorChanged, this,
            &BrevanProcessorSelectionPage::onCheckedProcessorChanged);
    // Qt calls slots in the order they were connected, so the shared model holds the new serial
    // before listeners ask isValid. This one also fires while the page is hidden, when the slot
    // above returns early.
    connect(m_listModel, &BrevanProcessorIntegrationProxyModel::checkedProcessorChanged, this,
            &HelperPage::validityChanged);
    for (auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
        connect(m_listModel, signal, this, &BrevanProcessorSelectionPage::updateListVisibility);
    connect(m_listModel, &QAbstractItemModel::modelReset, this, &BrevanProcessorSelectionPage::updateListVisibility);

    m_title = new ZelvoTitleLabel(this);
    m_missingLabel = new MissingHardwareCardLabel(this);
    m_missingLabel->setObjectName(QStringLiteral("missingHardwareLabel"));
    m_missingLabel->cardStyle().flags |= CardStyle::Decoration | CardStyle::DetailedText;
    m_delegate = new CheckedItemDelegate(this);
    m_delegate->secondTextRole = BrevanProcessorIntegrationProxyModel::StatusRole;
    m_delegate->card.flags |= CardStyle::DetailedText;
    m_listView = new QListView(this);
    m_listView->setObjectName(QStringLiteral("processorList"));
    m_listView->setFrameShape(QFrame::NoFrame);
    m_listView->setMouseTracking(true);
    // The choice is the check mark the proxy model keeps, so the view's own selection stays off.
    m_listView->setSelectionMode(QAbstractItemView::NoSelection);
    m_listView->setItemDelegate(m_delegate);
    m_listView->setModel(m_listModel);
    m_stack = new ShrinkWrappedStackedWidget(this);
    m_stack->addWidget(m_missingLabel);
    m_stack->addWidget(m_listView);
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->addWidget(m_title);
    m_layout->addWidget(m_stack);
    m_layout->addStretch(1);
    setFocusProxy(m_stack);

    connect(&m_model, &BrevanProcessorIntegrationHelperModel::controllerOnlineStatusChanged, this,
            &BrevanProcessorSelectionPage::onControllerOnlineChanged);
    connect(&m_model, &BrevanProcessorIntegrationHelperModel::processorOnlineStatusChanged, this,
            &HelperPage::validityChanged);
    m_delegate->loadIcons();
    // The signals only report later changes, so the first state is set by hand. The rows are
    // counted first because onControllerOnlineChanged leaves noProcessors alone when the
    // controller is offline.
    updateListVisibility();
    onControllerOnlineChanged();
}

BrevanProcessorSelectionPage::~BrevanProcessorSelectionPage() = default;

int BrevanProcessorSelectionPage::selectedDeviceType() const
{
    return m_listModel->checkedDeviceType();
}

void BrevanProcessorSelectionPage::retranslateUi()
{
    m_title->setText(tr("Connect NARV Processor"));
    m_missingLabel->updateText();
}

bool BrevanProcessorSelectionPage::isValid() const
{
    return m_requireOnlineProcessor == 0 || m_model.isProcessorOnline();
}

QString BrevanProcessorSelectionPage::invalidReason() const
{
    if (isValid())
        return QString();
    // With the controller online and no rows, the subtitle is empty and the card's main text is
    // the reason; with the controller offline it is the longer subtitle.
    if (m_missingLabel->noController || m_missingLabel->noProcessors) {
        const QString& detail = m_missingLabel->cardStyle().subtitle;
        return detail.isEmpty() ? m_missingLabel->text() : detail;
    }
    const QString serial = m_listModel->checkedSerial();
    if (serial.isEmpty())
        return tr("Choose a processor first.");
    return tr("Processor %1 is offline: choose one that is online.").arg(serial);
}

void BrevanProcessorSelectionPage::updateIcons()
{
    m_delegate->loadIcons();
    // An item view paints its rows on the viewport, so that is the widget to repaint.
    m_listView->viewport()->update();
}

void BrevanProcessorSelectionPage::pageEntered()
{
    if (m_model.processorSerial().isNull())
        m_listModel->clearCheck();
    else
        m_listModel->checkSerial(m_model.processorSerial());
}

bool BrevanProcessorSelectionPage::pageLeft(HelperLeaveReason reason)
{
    if (reason == HelperLeaveReason::Cancel || reason == HelperLeaveReason::Home) {
        // Clearing the check can write to the shared model's serial through
        // onCheckedProcessorChanged while the page is visible, so the reload comes last and has
        // the final word.
        m_listModel->clearCheck();
        m_model.reloadProcessorSerial();
    }
    return true;
}

void BrevanProcessorSelectionPage::updateListVisibility()
{
    const bool hasRows = m_listModel->rowCount() > 0;
    m_missingLabel->noProcessors = !hasRows;
    m_missingLabel->updateText();
    // Without a controller the card stays whatever the list holds.
    const bool showList = hasRows && !m_missingLabel->noController;
    m_stack->setCurrentWidget(showList ? static_cast<QWidget*>(m_listView) : m_missingLabel);
    // The list shares the spare height with the stretch at the end of the layout; the card gets
    // factor 0 and leaves that height to the stretch below it.
    m_layout->setStretchFactor(m_stack, showList ? 1 : 0);
    // The reason a disabled Next gives names what the card says is missing.
    emit validityChanged();
}

void BrevanProcessorSelectionPage::onControllerOnlineChanged()
{
    m_missingLabel->noController = !m_model.isControllerOnline();
    m_missingLabel->updateText();
    if (m_model.isControllerOnline()) {
        updateListVisibility();
    } else {
        m_stack->setCurrentWidget(m_missingLabel);
        emit validityChanged();
    }
}

void BrevanProcessorSelectionPage::onCheckedProcessorChanged()
{
    // A check that changes while the page is hidden must not replace the shared serial, from which
    // pageEntered restores the check.
    if (!isVisible())
        return;
    m_model.setProcessorSerial(m_listModel->checkedSerial());
    emit validityChanged();
}
