#include <benchmark/benchmark.h>

#include <string>

#include <QtGui/QImage>
#include <QtGui/QStandardItemModel>
#include <QtWidgets/QApplication>
#include <QtWidgets/QScrollBar>

#include "appengine/compiled_resources.h"
#include "theme_preferences.h"
#include "gui_application.h"
#include "widgets/style/tagging_delegate.h"
#include "widgets/tags_view.h"
#include "appengine/style/zelvo_app_theme.h"

namespace tags_view_benchmark {

constexpr int groupCount = 100;
constexpr int tagsPerGroup = 100;

// A model whose reset the benchmark can announce.
class ResettableModel : public QStandardItemModel
{
public:
    void announceReset()
    {
        beginResetModel();
        endResetModel();
    }
};

// The tagging delegate with fixed sizes: what the view's own layout costs, without the
// measuring of every label that the delegate's size hints do.
class FixedSizeTaggingDelegate : public TaggingDelegate
{
public:
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const override
    {
        return arrayIdOf(index) == TAG_SET_ARRAY ? QSize(200, 44) : QSize(150, 44);
    }
};

// 100 tag sets of 100 tags each (10,000 chips), a few carried and one hovered, in a view
// of the tagging panel's size.
struct TagsViewFixture
{
    explicit TagsViewFixture(int mode, bool fixedSizes = false)
    {
        for (int s = 0; s < groupCount; ++s) {
            auto* set = new QStandardItem(QStringLiteral("Tag set %1").arg(s + 1));
            set->setData(46u, Tagging::ArrayIdRole);
            set->setData(int(s % 3 == 0 ? Qt::PartiallyChecked : Qt::Unchecked), Tagging::TagStateRole);
            QList<QStandardItem*> tags;
            for (int t = 0; t < tagsPerGroup; ++t) {
                auto* tag = new QStandardItem(QStringLiteral("Tag %1 of set %2").arg(t + 1).arg(s + 1));
                tag->setData(47u, Tagging::ArrayIdRole);
                tag->setData(int(t % 7 == 0 ? Qt::Checked : t % 11 == 0 ? Qt::PartiallyChecked : Qt::Unchecked),
                             Tagging::TagStateRole);
                tag->setData(t == 5, Tagging::HoverRole);
                tags << tag;
            }
            set->appendRows(tags);
            model.appendRow(set);
        }
        view.setItemDelegate(fixedSizes ? &fixedSizeDelegate : &delegate);
        view.setLayoutMode(mode);
        view.setModel(&model);
        view.resize(460, 700);
        view.show();
    }

    // The application comes before the theme and the widgets.
    bool started = (ensureGuiApplication(), registerCompiledResources(), true);
    ThemePreferences preferences;
    ZelvoAppTheme theme{&preferences};
    ResettableModel model;
    TaggingDelegate delegate;
    FixedSizeTaggingDelegate fixedSizeDelegate;
    TagsView view;
};

void BM_TagsViewLayoutAfterReset(benchmark::State& state)
{
    TagsViewFixture fixture(int(state.range(0)), state.range(1) != 0);
    for (auto _ : state) {
        state.PauseTiming();
        fixture.model.announceReset();
        state.ResumeTiming();
        benchmark::DoNotOptimize(fixture.view.groups().size());
    }
    state.SetLabel(std::string(state.range(0) == TagsView::TopHeaders ? "top headers" : "side headers") +
                   (state.range(1) != 0 ? ", fixed size hints" : ", measured labels") + ", 10,000 chips in 100 groups");
}
// The second argument 1 leaves the labels unmeasured.
BENCHMARK(BM_TagsViewLayoutAfterReset)
    ->Args({TagsView::SideHeaders, 0})
    ->Args({TagsView::TopHeaders, 0})
    ->Args({TagsView::SideHeaders, 1})
    ->Args({TagsView::TopHeaders, 1})
    ->Unit(benchmark::kMillisecond);

void BM_TagsViewPageRepaint(benchmark::State& state)
{
    TagsViewFixture fixture(int(state.range(0)));
    QWidget* viewport = fixture.view.viewport();
    QImage page(viewport->size(), QImage::Format_ARGB32_Premultiplied);
    QScrollBar* bar = fixture.view.verticalScrollBar();
    fixture.view.groups();
    for (auto _ : state) {
        const int next = bar->value() + bar->pageStep();
        bar->setValue(next > bar->maximum() ? 0 : next);
        viewport->render(&page);
        benchmark::DoNotOptimize(page.constBits());
    }
    state.SetLabel("one full page of the tags view per iteration");
}
BENCHMARK(BM_TagsViewPageRepaint)->Arg(TagsView::SideHeaders)->Arg(TagsView::TopHeaders)->Unit(benchmark::kMillisecond);

} // namespace tags_view_benchmark
