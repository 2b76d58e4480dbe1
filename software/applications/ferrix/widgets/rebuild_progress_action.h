#pragma once

#include <QtWidgets/QWidgetAction>

class QTimeLine;
class QTimer;

// The tool-bar action of the scene editor that shows a spinning arc while the background
// builder recomputes frames. Short rebuilds never show it: it becomes visible only when the
// builder stays busy longer than half a second. The owner calls setBusy whenever the
// builder's busy state changes.
class RebuildProgressAction : public QWidgetAction
{
    Q_OBJECT

public:
    static constexpr int SHOW_DELAY_MS = 500;
    // One turn per second, in sixteenths of a degree.
    static constexpr int TURN_MS = 1000;
    static constexpr int FULL_TURN = 5760;

    explicit RebuildProgressAction(QObject* parent);
    ~RebuildProgressAction() override;

    void setBusy(bool busy);

protected:
    QWidget* createWidget(QWidget* parent) override;

private:
    void onChanged();

    QTimer* m_showTimer;
    QTimeLine* m_animation;
};
