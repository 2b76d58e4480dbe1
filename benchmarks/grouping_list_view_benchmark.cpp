/*
 * Times a grouped list of 10,000 rows in two ways: building its layout again after a model reset,
 * and painting it one page at a time. Both benchmarks construct a ShownList before the timed loop,
 * so the application, theme, model and first show stay out of the figures. From there the view
 * pulls row texts and group names out of the model through data().
 */
#include <benchmark/benchmark.h>

#include <vector>

#include <QtCore/QAbstractListModel>
#include <QtGui/QImage>
#include <QtWidgets/QScrollBar>

#include "appengine/compiled_resources.h"
#include "widgets/grouping_list_view.h"
#include "widgets/style/grouped_universe_item_delegate.h"
#include "appengine/style/zelvo_app_theme.h"
#include "gui_application.h"
#include "theme_preferences.h"

namespace grouping_list_view_benchmark {

// With 10,000 rows and 100 groups the division in data() comes out even, and the product row *
// groupCount peaks at 999,900, well within int.
constexpr int listRows = 10000;
constexpr int groupCount = 100;
constexpr int groupRole = Qt::UserRole + 11;

// Universes named as the patch page names them, 100 to a protocol group; the texts are
// made once so that the figures are the view's, not the model's.
class UniverseRows : public QAbstractListModel
{
public:
    UniverseRows()
    {
        // The row number is split into a high part and two 4-bit parts: row 9999 becomes "Art-Net
        // 39/0/15 (9999)".
        for (int row = 0; row < listRows; ++row)
            m_names.append(QStringLiteral("Art-Net %1/%2/%3 (%4)").arg(row >> 8).arg(row >> 4 & 15).arg(row & 15).arg(row));
        for (int group = 0; group < groupCount; ++group)
            m_groups.append(QStringLiteral("Controller %1").arg(group + 1));
    }

    void resetRows()
    {
        beginResetModel();
        endResetModel();
    }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : int(m_names.size());
    }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (role == Qt::DisplayRole)
            return m_names[index.row()];
        // Rows of one group are contiguous: row 250 gives 250 * 100 / 10000 = 2, which is
        // "Controller 3".
        if (role == groupRole)
            return m_groups[index.row() * groupCount / int(m_names.size())];
        return QVariant();
    }

private:
    QStringList m_names;
    QStringList m_groups;
};

// Made before the members that need the application and its resources.
struct GuiReady
{
    GuiReady()
    {
        ensureGuiApplication();
        registerCompiledResources();
    }
};

struct ShownList
{
    ShownList()
    {
        view.setGroupRole(groupRole);
        view.setItemDelegate(&delegate);
        view.setModel(&rows);
        view.resize(320, 700);
        view.show();
    }

    // Declaration order matters: gui is built first because widgets need a running application,
    // and view comes last so that it is destroyed before the delegate and model it only points to.
    GuiReady gui;
    ThemePreferences preferences;
    ZelvoAppTheme theme{&preferences};
    UniverseRows rows;
    GroupedUniverseItemDelegate delegate;
    GroupingListView view;
};

void BM_GroupingListViewLayoutAfterReset(benchmark::State& state)
{
    ShownList list;
    for (auto _ : state) {
        // The reset drops the layout; the geometry update that follows builds it again.
        list.rows.resetRows();
        benchmark::DoNotOptimize(list.view.contentSize());
    }
    if (list.view.groups().size() != std::size_t(groupCount))
        state.SkipWithError("the rows did not form their groups");
    state.SetLabel("10,000 rows in 100 groups, reset and laid out per iteration");
}
BENCHMARK(BM_GroupingListViewLayoutAfterReset)->Unit(benchmark::kMillisecond);

void BM_GroupingListViewPageRepaint(benchmark::State& state)
{
    ShownList list;
    QWidget* viewport = list.view.viewport();
    QImage page(viewport->size(), QImage::Format_ARGB32_Premultiplied);
    QScrollBar* bar = list.view.verticalScrollBar();
    for (auto _ : state) {
        // A step past the maximum returns to the top; otherwise the bar would stay at its end and
        // the same page would be painted again and again.
        const int next = bar->value() + bar->pageStep();
        bar->setValue(next > bar->maximum() ? 0 : next);
        viewport->render(&page);
        benchmark::DoNotOptimize(page.constBits());
    }
    state.SetLabel("one page of grouped universe rows and headers per iteration");
}
BENCHMARK(BM_GroupingListViewPageRepaint)->Unit(benchmark::kMillisecond);

} // namespace grouping_list_view_benchmark
