#pragma once

#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include <QtCore/QObject>
#include <QtGui/QFont>
#include <QtGui/QStaticText>
#include <QtWidgets/QWidget>

#include "korvel_widgets/widgets/translatable_widget.h"
#include "widgets/util/helper/helper_types.h"

// A page of a helper that the checkpoint column names, with its title and one-line
// description. The texts are asked for whenever they are shown, so they follow the
// language.
struct HelperCheckpoint
{
    HelperPageHandle page = nullptr;
    std::function<QString()> title;
    std::function<QString()> description;
};

// The checkpoints of a helper and how far the user has come through them.
class HelperCheckpoints : public QObject
{
    Q_OBJECT

public:
    enum State
    {
        Passed = 0,
        Current = 1,
        Unreached = 2,
    };

    explicit HelperCheckpoints(QObject* parent = nullptr);

    // Every state becomes Unreached.
    void setCheckpoints(std::vector<HelperCheckpoint> checkpoints);
    // From the pages of the helper's history, oldest first: checkpoints count in their own
    // order only, and the one whose page is the last of the history is Current.
    void updateProgress(const std::vector<HelperPageHandle>& history);

    std::optional<State> stateOf(HelperPageHandle page) const;
    // The pages of the checkpoints from the first unreached one up to, not including, the
    // target; empty when the target is no checkpoint.
    std::vector<HelperPageHandle> unreachedBefore(HelperPageHandle target) const;
    // The page of the last checkpoint that is not Unreached; null when there is none.
    HelperPageHandle lastReached() const;

    const HelperCheckpoint* checkpoint(int index) const;
    HelperPageHandle pageAt(int index) const;
    State stateAt(int index) const { return m_entries.at(size_t(index)).second; }
    int count() const { return int(m_entries.size()); }

signals:
    void checkpointsReset();
    void progressChanged();

private:
    std::vector<std::pair<HelperCheckpoint, State>> m_entries;
};

// The column at a helper's left that lists its checkpoints on a track showing how far the
// user has come. A click on a checkpoint asks the helper to go there.
class HelperCheckpointWidget : public TranslatableWidget<QWidget, Ui::NoForm>
{
    Q_OBJECT

public:
    HelperCheckpointWidget(HelperCheckpoints* model, QWidget* parent = nullptr);

    void retranslateUi() override;
    QSize minimumSizeHint() const override;
    QSize sizeHint() const override { return minimumSizeHint(); }

    HelperPageHandle hovered() const { return m_hovered; }
    // The height of one checkpoint's row, in pixels.
    int rowHeight() const;

signals:
    void checkpointClicked(HelperPageHandle page);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void rebuild();
    int scaled(double length) const;
    int textWidth() const { return m_textWidth; }
    int titleLineHeight() const;
    int descriptionHeight() const;
    int dotOffset() const;
    double trackX() const;
    int textAreaLeft() const;

    HelperCheckpoints* m_model;
    std::vector<std::pair<QString, QStaticText>> m_labels;
    HelperPageHandle m_hovered = nullptr;
    QFont m_titleFont;
    QFont m_descriptionFont;
    int m_textInset = 4;
    int m_rowMargin = 4;
    int m_trackMargin = 12;
    int m_trackWidth = 5;
    double m_dotRadius = 6.5;
    int m_textWidth = 0;
};
