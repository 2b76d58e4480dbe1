#pragma once

#include <QtCore/QList>

#include <vector>

#include "appengine/services/editing_context.h"
#include "appengine/services/helper_context.h"
#include "output/universe_address.h"
#include "property_models/configure_outputs_property_model.h"
#include "stream/bitvector.h"
#include "widgets/object_view_widget.h"
#include "widgets/style/abstract_zelvo_item_delegate.h"
#include "widgets/util/helper/helper_page.h"

class DeviceServices;
class QCheckBox;
class QLabel;
class QSpinBox;
class SpinBoxRefusal;
class UniverseFilterModel;
class UniverseRangeEdit;
class ZelvoTitleLabel;

// Grows the id set so that the id fits and sets it; negative ids are passed over. The id
// sets of the outputs helper hold every id a project may have, however many that is.
void setGrowingBit(bitvector& set, int64_t id);

// A universe row: Art-Net universes by net, sub-net, universe and port address, the
// others by the number users see; below, how many channels are patched on it.
class UniverseItemDelegate : public AbstractZelvoItemDelegate
{
    Q_OBJECT

public:
    explicit UniverseItemDelegate(QObject* parent = nullptr);

    void updateStyleOption(CardStyle& card, const QModelIndex& index) const override;

    // "Net 18 Sub-Net 3 Universe 4 (Port 4660)".
    static QString artNetText(uint32_t portAddress);
};

// What the outputs helper's list pages share: the words of their actions, their title and
// the question before a delete.
class OutputListActionTexts : public ObjectViewActionInterface
{
public:
    void setAddActionText(QAction* action) override;
    void setDeleteActionText(QAction* action) override;
    void setSettingsActionText(QAction* action) override;

    // "%1 Outputs", or "There are no %1 outputs" for a list without rows.
    static QString listTitle(uint32_t protocolKind, bool hasRows);
    // Asks whether to delete the one output of the name, or the count of outputs with the
    // text of several ("Do you want to delete %1 outputs?"); true for Delete.
    static bool confirmDelete(HelperPage* page, size_t count, const QString& name, const QString& severalText);
    // The title over the view on the page; Edit hidden, Settings shown, Delete disabled
    // until something is selected.
    static void layOutListPage(HelperPage* page, ZelvoTitleLabel* title, ObjectViewWidget* view);
};

// The project's universes of one protocol, with Delete for Art-Net and sACN, Add (which
// the helper answers with the protocol's creation page) and Settings.
class UniverseHelperPage : public HelperPage, public OutputListActionTexts
{
    Q_OBJECT

public:
    UniverseHelperPage(HelperWidget* helper, const HelperContext<DeviceServices>& context, OutputDriverType protocol);
    ~UniverseHelperPage() override;

    OutputDriverType protocol() const { return m_protocol; }
    // Art-Net and sACN universes are added and deleted here; DMX outputs are fixed.
    bool isEditable() const;

    void retranslateUi() override;
    void pageEntered() override;
    void setDeleteActionText(QAction* action) override;

    ObjectViewWidget* listView() const { return m_view; }
    UniverseFilterModel* model() const { return m_model; }
    ZelvoTitleLabel* titleLabel() const { return m_title; }
    const bitvector& selectedUniverses() const { return m_selected; }

signals:
    void addUniverses();

private:
    void updateTitleAndActions();
    void onSelectionChanged();
    void deleteSelectedUniverses();

    EditingContext m_editing;
    OutputDriverType m_protocol;
    ZelvoTitleLabel* m_title;
    ObjectViewWidget* m_view;
    UniverseFilterModel* m_model;
    bitvector m_selected;
};

class DmxUniverseHelperPage : public UniverseHelperPage
{
    Q_OBJECT

public:
    DmxUniverseHelperPage(HelperWidget* helper, const HelperContext<DeviceServices>& context)
        : UniverseHelperPage(helper, context, OutputDriverType::Dmx)
    {
    }
};

class ArtNetUniverseHelperPage : public UniverseHelperPage
{
    Q_OBJECT

public:
    ArtNetUniverseHelperPage(HelperWidget* helper, const HelperContext<DeviceServices>& context)
        : UniverseHelperPage(helper, context, OutputDriverType::ArtNet)
    {
    }
};

class SacnUniverseHelperPage : public UniverseHelperPage
{
    Q_OBJECT

public:
    SacnUniverseHelperPage(HelperWidget* helper, const HelperContext<DeviceServices>& context)
        : UniverseHelperPage(helper, context, OutputDriverType::Sacn)
    {
    }
};

// What the two creation pages share: the typed list of universes, parsed on every edit
// into addresses, and the message when all of them exist already.
class CreateUniverseHelperPage : public HelperPage
{
    Q_OBJECT

public:
    CreateUniverseHelperPage(HelperWidget* helper, int16_t kind);

    bool isValid() const override;
    QString invalidReason() const override;
    bool pageLeft(HelperLeaveReason reason) override;

    const QList<UniverseAddress>& addresses() const { return m_addresses; }
    bool allExist() const { return m_allExist; }
    UniverseRangeEdit* rangeEdit() const { return m_rangeEdit; }
    QLabel* errorLabel() const { return m_error; }
    ZelvoTitleLabel* titleLabel() const { return m_title; }

protected:
    // Parses the text again; false when the list is what it was.
    bool parse();
    void updateErrorText();
    void retranslateCommon(const QString& title);

    ZelvoTitleLabel* m_title;
    QLabel* m_universesLabel;
    UniverseRangeEdit* m_rangeEdit;
    QLabel* m_error;
    QList<UniverseAddress> m_addresses;
    bool m_allExist = false;
};

// New Art-Net universes: typed as port addresses and ranges, or picked as one universe or
// a whole sub-net with the net, sub-net and universe boxes.
class CreateArtNetUniverseHelperPage : public CreateUniverseHelperPage
{
    Q_OBJECT

public:
    explicit CreateArtNetUniverseHelperPage(HelperWidget* helper);

    // Also waits while a box shows no number of its range, or just refused a key past it.
    bool isValid() const override;
    QString invalidReason() const override;
    void retranslateUi() override;
    void pageEntered() override;
    bool pageLeft(HelperLeaveReason reason) override;

    QSpinBox* netBox() const { return m_net; }
    QSpinBox* subNetBox() const { return m_subNet; }
    QSpinBox* universeBox() const { return m_universe; }
    QCheckBox* wholeSubNetBox() const { return m_wholeSubNet; }
    // Under the net, sub-net and universe box: which numbers it takes, when it cannot take
    // what was typed.
    QLabel* refusalLabel(const QSpinBox* box) const;

private:
    void onTextEdited();
    void onBoxesChanged();
    void followAddresses();
    // What the box's refusal says: empty while it is blank (it stands for several addresses)
    // or disabled.
    QString rangeText(const QSpinBox* box, const QLabel* caption) const;

    QLabel* m_netLabel;
    QLabel* m_subNetLabel;
    QLabel* m_universeLabel;
    QSpinBox* m_net;
    QSpinBox* m_subNet;
    QSpinBox* m_universe;
    QCheckBox* m_wholeSubNet;
    std::vector<SpinBoxRefusal*> m_refusals;
};

// New sACN universes, typed as numbers and ranges from 1.
class CreateSacnUniverseHelperPage : public CreateUniverseHelperPage
{
    Q_OBJECT

public:
    explicit CreateSacnUniverseHelperPage(HelperWidget* helper);

    void retranslateUi() override;
    void pageEntered() override;
};
